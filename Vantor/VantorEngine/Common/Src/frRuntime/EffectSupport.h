// Small helpers the effect kinds share: vector arithmetic on four-float points, the one-step square
// root of the camera distance, rotation by a node's orientation, colour packing, and the writer that
// assembles vertices in the locked-cache scratch and copies them to the shared vertex buffer in blocks.
#pragma once
#include <math.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/timer.h"
#include "bMaths/quat.h"
#include "feCore/fColour.h"

namespace feffect {

inline void Set(float* d, float x, float y, float z) { d[0] = x, d[1] = y, d[2] = z, d[3] = 1.0f; }
inline void Copy(float* d, const float* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 1.0f; }
inline float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross(float* d, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  d[0] = x, d[1] = y, d[2] = z;
}
/// d = unit(s); the zero vector stays zero.
inline float Unit(float* d, const float* s) {
  const float len = sqrtf(Dot(s, s));
  const float k = len > 0.0f ? 1.0f / len : 0.0f;
  d[0] = s[0] * k, d[1] = s[1] * k, d[2] = s[2] * k;
  return len;
}

/// The square root from the exponent-halving estimate and one Newton step.
inline float ApproxSqrt(float x) {
  if (x <= 0.0f) return 0.0f;
  unsigned int bits;
  memcpy(&bits, &x, 4);
  bits = (bits >> 1) + (127u << 22);
  float y;
  memcpy(&y, &bits, 4);
  return 0.5f * (y + x / y);
}

/// v rotated by the orientation quaternion q (row vectors: v x M).
inline void Rotate(float* d, const float* q, const float* v) {
  TBMatrix m;
  bmVanillaQuatToMatrix33(m, q);
  float out[3];
  for (int j = 0; j < 3; ++j) out[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
  d[0] = out[0], d[1] = out[1], d[2] = out[2];
}

inline void PackColour(unsigned char* rgba, const TFColour& c, int alpha) {
  rgba[0] = c.r, rgba[1] = c.g, rgba[2] = c.b, rgba[3] = (unsigned char)alpha;
}

/// Vertices assembled in the locked-cache scratch (when there is one, straight into the buffer
/// otherwise) and copied out in blocks, each copy waited for before the scratch is reused.
class VertexWriter {
 public:
  VertexWriter(_TBPrimVertex* destIn, int blockIn) : dest(destIn), block(blockIn) {
    scratch = (bLockedCache && block * (int)sizeof(_TBPrimVertex) <= 16 * 1024) ? (_TBPrimVertex*)bLockedCache : nullptr;
  }
  _TBPrimVertex* Next() {
    if (!scratch) return &dest[written++];
    if (inScratch == block) Flush();
    return &scratch[inScratch++];
  }
  /// The last vertex handed out (there must be one).
  _TBPrimVertex* Last() { return scratch ? &scratch[inScratch - 1] : &dest[written - 1]; }
  void Flush() {
    if (!scratch || !inScratch) return;
    bkSRAMReadToMemory(dest + written, scratch, (unsigned int)(inScratch * sizeof(_TBPrimVertex)));
    bkSRAMWait();
    written += inScratch;
    inScratch = 0;
  }
  int Scratched() const { return inScratch; }
  /// Vertices handed out so far, copied or not.
  int Count() const { return written + inScratch; }

 private:
  _TBPrimVertex* dest;
  _TBPrimVertex* scratch;
  int block;
  int written = 0;
  int inScratch = 0;
};

}  // namespace feffect
