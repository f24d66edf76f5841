// Helpers shared by the body sources.
#pragma once
#include "bCollision/body.h"
#include "bMaths/maths.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "colInternal.h"

namespace bbody {

/// v turned from body to world space (x, y, z; w = 1).
inline void ToWorld(const _TBBody* body, float* out, const float* v) {
  float t[4] = {v[0], v[1], v[2], 1.0f};
  bmGCMatMultiply33Vector2(out, body->orientationMatrix, t);
  out[3] = 1.0f;
}
/// v turned from world to body space (x, y, z; w = 1).
inline void ToBody(const _TBBody* body, float* out, const float* v) {
  float t[4] = {v[0], v[1], v[2], 1.0f};
  bmGCMatMultiply33Vector2(out, body->invOrientationMatrix, t);
  out[3] = 1.0f;
}
/// out = a x b (w = 1).
inline void Cross(float* out, const float* a, const float* b) {
  float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = 1.0f;
}
/// out = v times the 3 x 3 part of m (w = 1).
inline void Apply33(float* out, const TBMatrix m, const float* v) {
  float t[4] = {v[0], v[1], v[2], 1.0f};
  bmGCMatMultiply33Vector2(out, m, t);
  out[3] = 1.0f;
}
/// Components within +- the simulation's minSpeed become 0 (nothing outside a simulation).
void SnapToMinSpeed(const _TBBody* body, float* v);
/// The exponent-halving square root estimate refined by one Newton step.
float ApproxSqrt(float x);
/// Recomputes R and R^-1 from the orientation.
void UpdateOrientationMatrices(_TBBody* body);

}  // namespace bbody
