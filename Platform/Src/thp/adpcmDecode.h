// One sample of the console's 4-bit ADPCM, shared by the movie decoder and the mixer's voices:
// nibble x 2^scale plus the prediction from the two latest samples with an 11-bit fixed-point
// coefficient pair, shifted arithmetically with no rounding term (the format has none), clamped.
#pragma once
#include "sdk/types.h"

static inline s16 PLAdpcmDecodeSample(int nibble, u32 scale, s32 c1, s32 c2, s32* h1, s32* h2) {
  if (nibble >= 8) nibble -= 16;
  s64 v = ((s64)nibble * ((s64)1 << scale) * 2048 + (s64)c1 * *h1 + (s64)c2 * *h2) >> 11;
  const s16 s = (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  *h2 = *h1;
  *h1 = s;
  return s;
}
