// Helpers shared by the body sources.
#pragma once
#include <math.h>

#include "bCollision/body.h"
#include "bMaths/maths.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "colInternal.h"

namespace bbody {

/// out = v times the 3 x 3 part of m (w = 1), summed in the order of bmGCMatMultiply33Vector2 so that
/// both give the same bits; written here so that the body and solver loops need no call per product.
inline void Turn33(float* out, const TBMatrix m, const float* v) {
  const float x = v[0], y = v[1], z = v[2];
  const float r0 = x * m[0][0] + y * m[1][0] + z * m[2][0];
  const float r1 = x * m[0][1] + y * m[1][1] + z * m[2][1];
  const float r2 = x * m[0][2] + y * m[1][2] + z * m[2][2];
  out[0] = r0, out[1] = r1, out[2] = r2, out[3] = 1.0f;
}
/// v turned from body to world space (x, y, z; w = 1).
inline void ToWorld(const _TBBody* body, float* out, const float* v) {
  Turn33(out, body->orientationMatrix, v);
}
/// v turned from world to body space (x, y, z; w = 1).
inline void ToBody(const _TBBody* body, float* out, const float* v) {
  Turn33(out, body->invOrientationMatrix, v);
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
inline void Apply33(float* out, const TBMatrix m, const float* v) { Turn33(out, m, v); }
/// fminf without the call for two numbers (of two that compare equal, such as 0 and -0, the second, as
/// the host's gives them); a NaN goes to the library.
inline float Lower(float a, float b) { return a == a && b == b ? (a < b ? a : b) : fminf(a, b); }
/// Components within +- the simulation's minSpeed become 0 (nothing outside a simulation).
void SnapToMinSpeed(const _TBBody* body, float* v);
/// The exponent-halving square root estimate refined by one Newton step.
float ApproxSqrt(float x);
/// Recomputes R and R^-1 from the orientation.
void UpdateOrientationMatrices(_TBBody* body);

}  // namespace bbody
