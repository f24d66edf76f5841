// Small vector helpers of the world's collision, contact and response code (x, y, z unless said).
#pragma once
#include "colInternal.h"

namespace bsim {
using bcol::AddScaled;
using bcol::Copy4;
using bcol::Dot;
using bcol::Set4;

/// dest = a - b, w = 1.
inline void Sub(float* dest, const float* a, const float* b) {
  Set4(dest, a[0] - b[0], a[1] - b[1], a[2] - b[2], 1.0f);
}
/// dest = a x b, w = 1 (dest may be a or b).
inline void Cross(float* dest, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  Set4(dest, x, y, z, 1.0f);
}
/// dest = a * s, w = 1.
inline void Scale(float* dest, const float* a, float s) { Set4(dest, a[0] * s, a[1] * s, a[2] * s, 1.0f); }
inline bool IsMovable(const _TBBody* b) { return b && (b->flags & BBODYFLAG_MOVABLE); }
}  // namespace bsim
