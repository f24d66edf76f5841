// Helpers shared by the joint sources.
#pragma once
#include <float.h>
#include <math.h>

#include "bCollision/joint.h"
#include "bKernel/heap.h"
#include "bMaths/maths.h"
#include "colInternal.h"

namespace bjoint {

using bcol::Copy4;
using bcol::Dot;
using bcol::Set4;

constexpr float kNoLimit = FLT_MAX;
inline bool Limited(float v) { return v != FLT_MAX; }

inline void* Alloc(unsigned int size) { return bkHeapAlloc(size, "File", 0, 0x2009); }

inline void Vec(float* out, float x, float y, float z) { Set4(out, x, y, z, 1.0f); }
/// out = a + b * s (w = 1).
inline void Mad(float* out, const float* a, const float* b, float s) {
  Vec(out, a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s);
}
inline void Sub(float* out, const float* a, const float* b) { Vec(out, a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
inline void Add(float* out, const float* a, const float* b) { Vec(out, a[0] + b[0], a[1] + b[1], a[2] + b[2]); }
inline void Scale(float* out, const float* a, float s) { Vec(out, a[0] * s, a[1] * s, a[2] * s); }
inline void Cross(float* out, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  Vec(out, x, y, z);
}
inline float Length(const float* v) { return sqrtf(Dot(v, v)); }
/// v / |v|; a zero vector stays zero.
inline void Normalise(float* out, const float* v) {
  const float l = Length(v);
  if (l > 0) Scale(out, v, 1.0f / l);
  else Vec(out, 0, 0, 0);
}
/// out = v times the 3 x 3 part of m (w = 1).
inline void Apply33(float* out, const TBMatrix m, const float* v) {
  float t[4] = {v[0], v[1], v[2], 1.0f};
  bmGCMatMultiply33Vector2(out, m, t);
  out[3] = 1.0f;
}
/// A body-frame vector in world orientation (a copy without the body).
inline void ToWorld(const _TBBody* b, float* out, const float* v) {
  if (b) Apply33(out, b->orientationMatrix, v);
  else Vec(out, v[0], v[1], v[2]);
}
/// A world-orientation vector in the body's frame (a copy without the body).
inline void ToBody(const _TBBody* b, float* out, const float* v) {
  if (b) Apply33(out, b->invOrientationMatrix, v);
  else Vec(out, v[0], v[1], v[2]);
}
/// The body's position (0 without a body).
inline const float* PositionOf(const _TBBody* b) {
  static const float zero[4] = {0, 0, 0, 1};
  return b ? b->position : zero;
}
inline bool Asleep(const _TBBody* b) { return b && (b->state & BBODYSTATE_DISABLED); }
inline bool Movable(const _TBBody* b) { return b && (b->flags & BBODYFLAG_MOVABLE); }

/// The pair P = normalize(Z x v), Q = P x v; P = X, Q = Y when v lies along Z.
void Perp(const float* v, float* P, float* Q);
/// v turned about the unit axis by angle radians.
void TurnAbout(float* out, const float* v, const float* axis, float angle);
/// A body1-frame vector carried into body2's frame.
void Carry(const _TBBody* body1, const _TBBody* body2, float* out, const float* v);
/// Frees the sub-joint's param, paramRot and paramTwist blocks.
void FreeBlocks(_TBJoint* joint);
/// The whole joint's storage released after a failed creation (blocks and heap records).
void Abandon(_TBJoint* first, int count);

}  // namespace bjoint
