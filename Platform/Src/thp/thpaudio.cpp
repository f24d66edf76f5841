// THP audio tracks: the console's 4-bit ADPCM, one block of frames per channel, decoded to
// interleaved 16-bit pairs.
#include <string.h>

#include "sdk/thp.h"
#include "adpcmDecode.h"

namespace {

const u32 kSamplesPerFrame = 14;
const u32 kBytesPerFrame = 8;

u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }
s16 Be16s(const u8* p) { return (s16)(u16)((u32)p[0] << 8 | p[1]); }

// Bytes of ADPCM data for n samples: whole frames and a short last frame.
u64 PackedSize(u64 n) {
  const u64 rest = n % kSamplesPerFrame;
  return n / kSamplesPerFrame * kBytesPerFrame + (rest ? 1 + (rest + 1) / 2 : 0);
}

// Decodes one channel's n samples into every second slot of out (stride 2). The predictor indices
// have been checked against the coefficient table.
void DecodeChannel(const u8* data, u32 n, const s16 coef[16], s16 yn1, s16 yn2, s16* out) {
  s32 h1 = yn1, h2 = yn2;
  u32 done = 0;
  while (done < n) {
    const u8 ps = *data++;
    const u32 pred = ps >> 4, scale = ps & 15;
    const s32 c1 = coef[pred * 2], c2 = coef[pred * 2 + 1];
    const u32 count = n - done < kSamplesPerFrame ? n - done : kSamplesPerFrame;
    for (u32 i = 0; i < count; ++i) {
      const u8 b = data[i / 2];
      const int nib = (i & 1) ? (b & 15) : (b >> 4);
      out[(size_t)(done + i) * 2] = PLAdpcmDecodeSample(nib, scale, c1, c2, &h1, &h2);
    }
    data += (count + 1) / 2;
    done += count;
  }
}

}  // namespace

extern "C" {

s32 THPAudioDecode(s16* audioBuffer, const void* audioFrame, s32 flag, u32 frameSize, u32 channels,
                   u32 maxPairs) {
  if (!audioBuffer || !audioFrame || flag != 0 || channels < 1 || channels > 2) return -1;
  const u8* p = (const u8*)audioFrame;
  const u64 header = 8 + 36 * (u64)channels;
  if (frameSize < header) return -1;
  const u32 channelSize = Be32(p);
  const u32 samples = Be32(p + 4);
  if (samples > maxPairs || samples > 0x7FFFFFFFu || PackedSize(samples) > channelSize) return -1;
  if (header + (u64)channelSize * channels > frameSize) return -1;

  s16 coef[2][16];
  s16 hist[2][2];
  for (u32 c = 0; c < channels; ++c) {
    for (int i = 0; i < 16; ++i) coef[c][i] = Be16s(p + 8 + c * 32 + i * 2);
    hist[c][0] = Be16s(p + 8 + channels * 32 + c * 4);
    hist[c][1] = Be16s(p + 8 + channels * 32 + c * 4 + 2);
  }
  // Each channel is checked before anything is written, so a bad track leaves the buffer as it was.
  for (u32 c = 0; c < channels; ++c) {
    const u8* d = p + header + (u64)c * channelSize;
    for (u64 at = 0; at < PackedSize(samples); at += kBytesPerFrame)
      if ((d[at] >> 4) >= 8) return -1;
  }
  for (u32 c = 0; c < channels; ++c)
    DecodeChannel(p + header + (u64)c * channelSize, samples, coef[c], hist[c][0], hist[c][1], audioBuffer + c);
  if (channels == 1)
    for (u32 i = 0; i < samples; ++i) audioBuffer[(size_t)i * 2 + 1] = audioBuffer[(size_t)i * 2];
  return (s32)samples;
}

}  // extern "C"
