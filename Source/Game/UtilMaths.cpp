/*
 * Turns, projects and clamps vectors, quaternions and angles given as plain float arrays, keeping
 * no state between calls. The quaternion blends and rotations go through the engine's maths
 * functions, while projections, nearest points and angle wrapping are worked out here. Results go
 * to the caller's arrays, and the guards for short quaternions and zero-length segments avoid a
 * division by zero. Angles are in radians.
 */
#include "UtilMaths.h"

#include <math.h>

#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/vector.h"

static const float kPi = 3.14159265358979f;
static const float kTwoPi = 6.28318530717959f;

void QuatSlerpSafe(float* o_dest, const float* i_src1, const float* i_src2, float i_t) {
  TBQuaternion temp;
  bmVanillaQuatSlerp(temp, i_src1, i_src2, i_t);
  for (int i = 0; i < 4; ++i) o_dest[i] = temp[i];
}

float QuatSlerpAtFixedSpeedSafe(float* o_dest, const float* i_src1, const float* i_src2, float i_t) {
  TBQuaternion temp;
  const float angle = bmVanillaQuatSlerpAtFixedSpeed(temp, i_src1, i_src2, i_t);
  for (int i = 0; i < 4; ++i) o_dest[i] = temp[i];
  return angle;
}

// The length is taken before anything is written, so out may be in. A sum that is not a number
// fails the comparison and gives the identity too.
void QuatNormSafe(float* out, const float* in) {
  const float sq = in[0] * in[0] + in[1] * in[1] + in[2] * in[2] + in[3] * in[3];
  if (sq > 1e-6f) {
    const float len = sqrtf(sq);
    for (int i = 0; i < 4; ++i) out[i] = in[i] / len;
  } else {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
  }
}

// Without repair the search ends at the first small component and changes nothing; with repair it
// goes through all four.
int QuatHasSmallValues(float* o_src, int i_boRepair, float i_fThreshold) {
  int found = 0;
  for (int i = 0; i < 4; ++i) {
    if (fabsf(o_src[i]) < i_fThreshold && o_src[i] != 0.0f) {
      if (!i_boRepair) return 1;
      o_src[i] = 0.0f;
      found = 1;
    }
  }
  return found;
}

float QuatXAngle(const float* q) {
  const float s = q[0] * q[0] + q[3] * q[3];
  if (s == 0.0f) return 0.0f;
  // q and -q are the same rotation; flipping the sign for negative w keeps the result within half
  // a turn either way. For x = w = 0.7071, s is 1 and the result 2 asin 0.7071 = pi / 2.
  const float x = q[3] < 0.0f ? -q[0] : q[0];
  return 2.0f * asinf(x / sqrtf(s));
}

float QuatYAngle(const float* q) {
  return atan2f(-2.0f * (q[0] * q[2] - q[3] * q[1]), 1.0f - 2.0f * (q[0] * q[0] + q[1] * q[1]));
}

static void AddRotation(float* io_quat, float x, float y, float z, float angle) {
  const TBVector axisAngle = {x, y, z, angle};
  TBQuaternion rotation;
  bmVanillaRotationToQuat(rotation, axisAngle);
  bmVanillaQuatMultiply(io_quat, io_quat, rotation);
}

void QuatYAdd(float* io_quat, float i_angleRadians) { AddRotation(io_quat, 0.0f, 1.0f, 0.0f, i_angleRadians); }

void QuatZAdd(float* io_quat, float i_angleRadians) { AddRotation(io_quat, 0.0f, 0.0f, 1.0f, i_angleRadians); }

static float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void GetProjectionOfVectorOntoPlane(float* o_vProjection, const float* v, const float* n) {
  const float d = Dot3(v, n);
  for (int i = 0; i < 3; ++i) o_vProjection[i] = v[i] - n[i] * d;
}

float GetClosestPointOnLineSegment(float* vPoint, const float* start, const float* end, const float* target) {
  const float d[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
  const float toTarget[3] = {target[0] - start[0], target[1] - start[1], target[2] - start[2]};
  // k and lengthSq are compared before dividing. From (0,0,0) to (10,0,0) with target (4,3,0), k
  // is 40 and lengthSq 100, so t is 0.4 and the point (4,0,0).
  const float k = Dot3(d, toTarget);
  const float lengthSq = Dot3(d, d);
  if (k < 0.0f) {
    for (int i = 0; i < 4; ++i) vPoint[i] = start[i];
    return 0.0f;
  }
  if (k > lengthSq) {
    for (int i = 0; i < 4; ++i) vPoint[i] = end[i];
    return 1.0f;
  }
  // k <= lengthSq here, so a zero-length segment has k = 0 and is caught below.
  const float t = lengthSq > 0.0f ? k / lengthSq : 0.0f;
  for (int i = 0; i < 3; ++i) vPoint[i] = start[i] + d[i] * t;
  return t;
}

int MovePointTowardsPoint(float* vPoint, const float* vTargetPoint, float fDistance) {
  const float d[3] = {vTargetPoint[0] - vPoint[0], vTargetPoint[1] - vPoint[1], vTargetPoint[2] - vPoint[2]};
  const float distSq = Dot3(d, d);
  if (distSq < fDistance * fDistance) {
    for (int i = 0; i < 4; ++i) vPoint[i] = vTargetPoint[i];
    return 1;
  }
  // From the origin towards (3,4,0) with distance 1, distSq is 25 and scale 0.2, which gives
  // (0.6,0.8,0).
  const float scale = fDistance / sqrtf(distSq);
  for (int i = 0; i < 3; ++i) vPoint[i] += d[i] * scale;
  return 0;
}

float Aabs(float angle) {
  if (angle >= -kPi && angle <= kPi) return angle;
  // Truncating towards zero treats both signs alike: 7 gives n = 1 and about 0.717, -7 gives n =
  // -1 and about -0.717.
  const float n = angle > kPi ? truncf((angle + kPi) / kTwoPi) : truncf((angle - kPi) / kTwoPi);
  return angle - kTwoPi * n;
}

static void Cross3(float* out, const float* a, const float* b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

int MatLookAt(TBMatrix o_mat, const float* i_forwards, const float* i_up, int i_backwards) {
  TBVector f = {i_forwards[0], i_forwards[1], i_forwards[2], 0.0f};
  if (i_backwards)
    for (int i = 0; i < 3; ++i) f[i] = -f[i];
  TBVector right = {0.0f, 0.0f, 0.0f, 0.0f};
  // Up (0,1,0) and forwards (0,0,1) give right (1,0,0). Up is normalised but not straightened, so
  // i_up must be perpendicular to i_forwards for a true rotation.
  Cross3(right, i_up, f);
  TBVector up = {i_up[0], i_up[1], i_up[2], 0.0f};
  bmVanillaVectorNorm(o_mat[0], right);
  bmVanillaVectorNorm(o_mat[1], up);
  bmVanillaVectorNorm(o_mat[2], f);
  o_mat[0][3] = o_mat[1][3] = o_mat[2][3] = 0.0f;
  o_mat[3][0] = o_mat[3][1] = o_mat[3][2] = 0.0f;
  o_mat[3][3] = 1.0f;
  return 1;
}

void DirectionToMatrix(TBMatrix o_mat, const float* v, float i_fRoll) {
  float yaw = atan2f(v[2], v[0]) + kPi * 0.5f;
  // The sum lies between -pi / 2 and 3 pi / 2, so one turn taken off is enough.
  if (yaw > kPi) yaw -= kTwoPi;
  const float pitch = atan2f(v[1], sqrtf(v[0] * v[0] + v[2] * v[2]));
  bmVanillaMatYXZRotation(o_mat, pitch, -yaw, i_fRoll);
}
