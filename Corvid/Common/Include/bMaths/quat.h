// Quaternion operations over caller-owned float arrays (x, y, z, w). For a rotation by a about a unit
// axis: (x, y, z) = sin(a/2) * axis, w = cos(a/2). An axis-angle rotation is 4 floats: x, y, z, angle.
//
// The matrix of a quaternion, M(q), is
//   row 0 = (1 - 2(y^2 + z^2), 2xy - 2wz,          2xz + 2wy)
//   row 1 = (2xy + 2wz,         1 - 2(x^2 + z^2),  2yz - 2wx)
//   row 2 = (2xz - 2wy,         2yz + 2wx,          1 - 2(x^2 + y^2))
// A point p is rotated to p . M(q) (row vectors, mathsTypes.h); the rows are the rotated right, up and
// forward axes. M of angle a about an axis equals the matrix builder of -a about that axis, so a
// positive quaternion angle about Y turns +Z toward -X. bmVanillaQuatMultiply(dest, q1, q2) = q1 (x) q2
// with M(q1 (x) q2) = M(q1) . M(q2): q1 acts first (bmGCMatMultiply44 takes its operands the other way).
//
// Unless a function says otherwise, a destination may be the same array as a source.
#pragma once
#include "bMaths/mathsTypes.h"

// --- Quaternion to matrix and axes ---
/// dest = M(src), column 3 of rows 0-2 = 0, row 3 = (0, 0, 0, 1).
void bmVanillaQuatToMatrix(TBMatrix dest, const float* src);
/// Only the upper 3 x 3 of dest = M(src); the other seven elements are not written.
void bmVanillaQuatToMatrix33(TBMatrix dest, const float* src);
/// dest = the transpose of M(src) (the inverse rotation), full 4 x 4.
void bmVanillaQuatInvToMatrix(TBMatrix dest, const float* src);
/// Only the upper 3 x 3, transposed.
void bmVanillaQuatInvToMatrix33(TBMatrix dest, const float* src);
/// dest = M(src) and inverse = its transpose, both full 4 x 4, in one pass.
void bmVanillaQuatToMatrix(TBMatrix dest, TBMatrix inverse, const float* src);
/// dest = M(src) and inverse = its transpose, the 3 x 3 parts only.
void bmVanillaQuatToMatrix33(TBMatrix dest, TBMatrix inverse, const float* src);
/// dest = row 0 of M(src) (the right axis), dest w = 1.
void bmVanillaQuatToRightVector(float* dest, const float* src);
/// dest = row 1 of M(src) (the up axis), dest w = 1.
void bmVanillaQuatToUpVector(float* dest, const float* src);
/// dest = row 2 of M(src) (the forward axis), dest w = 1.
void bmVanillaQuatToForwardVector(float* dest, const float* src);
/// dest = minus row 2 of M(src) (the facing direction), dest w = 1; tilt (may be NULL) = asinf of m[0][1],
/// the height of the right axis.
void bmVanillaQuatToDirection(float* dest, const float* src, float* tilt);

// --- Building quaternions ---
/// The quaternion of src's upper 3 x 3 rotation (orthonormal expected); the one that made the matrix or
/// its negation.
void bmVanillaMatrixToQuat(float* dest, const TBMatrix src);
/// (sin(r/2), 0, 0, cos(r/2)).
void bmVanillaQuatXRotation(float* quat, float radians);
/// (0, sin(r/2), 0, cos(r/2)).
void bmVanillaQuatYRotation(float* quat, float radians);
/// (0, 0, sin(r/2), cos(r/2)).
void bmVanillaQuatZRotation(float* quat, float radians);
/// For the order A, B, C of the name: quat = q_C (x) q_B (x) q_A of the axis quaternions of x, y, z. Its
/// matrix equals the matrix builder of the same order at (-x, -y, -z).
void bmVanillaEulerToQuatXYZ(float* quat, float x, float y, float z);
void bmVanillaEulerToQuatYXZ(float* quat, float x, float y, float z);
void bmVanillaEulerToQuatYZX(float* quat, float x, float y, float z);
void bmVanillaEulerToQuatZXY(float* quat, float x, float y, float z);
void bmVanillaEulerToQuatZYX(float* quat, float x, float y, float z);
/// From axis-angle {x, y, z, angle}: (sin(h) axis, cos(h)) with h = angle / 2; the axis is not normalised.
void bmVanillaRotationToQuat(float* dest, const float* src);
/// The axis-angle of src: angle 0..2pi, a unit axis; a quaternion with zero sine gets the axis (0, 1, 0).
void bmVanillaQuatToRotation(float* dest, const float* src);
/// The orientation whose forward axis is -direction / |direction|, rolled by tilt about that axis (with
/// tilt 0 the right axis is horizontal).
void bmVanillaDirectionToQuat(float* quat, const float* direction, float tilt);
/// The orientation whose forward axis is -direction / |direction| and whose up axis is as near upApprox as
/// possible. With upApprox NULL (pass nullptr: a literal 0 would also match the tilt form), a direction
/// pointing straight up or down gives bUpQuaternion or bDownQuaternion.
void bmVanillaDirectionToQuat(float* quat, const float* direction, const float* upApprox);
/// qZtoY (x) bmVanillaDirectionToQuat(direction, tilt): the orientation whose up axis (row 1) is
/// direction / |direction|.
void bmVanillaYDirectionToQuat(float* quat, const float* direction, float tilt);
/// The Euler angles of quat for bmVanillaEulerToQuat of the same order: M(quat) factored by the
/// bmVanillaMatFactor of that order, each angle then negated. The angles come back unchanged while the
/// middle angle lies inside +-(pi/2 - 0.0005). Each angle output may be NULL.
void bmVanillaQuatToEulerXYZ(const float* quat, float* x, float* y, float* z);
void bmVanillaQuatToEulerYXZ(const float* quat, float* x, float* y, float* z);
void bmVanillaQuatToEulerYZX(const float* quat, float* x, float* y, float* z);
void bmVanillaQuatToEulerZXY(const float* quat, float* x, float* y, float* z);

// --- Arithmetic and vectors ---
/// dest = src1 (x) src2 (Hamilton product; src1 acts first). dest may also be a source.
void bmVanillaQuatMultiply(float* dest, const float* src1, const float* src2);
/// dest = source / |source|; a zero quaternion gives (0, 0, 0, 1).
void bmVanillaQuatNorm(float* dest, const float* source);
/// The same as bmVanillaQuatNorm (identical results).
void bmVanillaQuatNormApprox(float* dest, const float* source);
/// bmVanillaQuatNorm in line, for callers that normalise in a loop over many bodies (the same bits: the
/// square length summed in the same order, and the four quotients taken together, each the one
/// division).
inline void bmVanillaQuatNormInline(float* dest, const float* source) {
  typedef float QuatLanes __attribute__((vector_size(16)));
  const float sq = source[0] * source[0] + source[1] * source[1] + source[2] * source[2] + source[3] * source[3];
  if (sq > 0.0f) {
    const float len = __builtin_sqrtf(sq);
    QuatLanes q;
    __builtin_memcpy(&q, source, sizeof(q));
    const QuatLanes unit = q / (QuatLanes){len, len, len, len};
    __builtin_memcpy(dest, &unit, sizeof(unit));
  } else {
    __builtin_memcpy(dest, bIdentityQuaternion, sizeof(TBQuaternion));
  }
}
/// The four-component dot product along the shorter arc: |d|, except that an exactly perpendicular pair
/// gives -0.
float bmVanillaQuatDot(const float* src1, const float* src2);
/// dest = (dest as it was) (x) (src with its rotation angle multiplied by factor); dest may be src.
void bmVanillaQuatCMulAdd(float* dest, const float* src, float factor);
/// v x, y, z = (v x, y, z) . M(q); v w untouched.
void bmVanillaQuatRotateVector(const float* q, float* v);
/// dest x, y, z = (v x, y, z) . M(q), dest w = 1.
void bmVanillaQuatRotateVector2(float* dest, const float* q, const float* v);

// --- Interpolation (t is not clamped) ---
/// Spherical interpolation from src1 (t = 0) to src2 (t = 1) along the shorter arc (src2 negated when
/// that is nearer; a tie negates); linear for nearly equal orientations; not renormalised.
void bmVanillaQuatSlerp(float* dest, const float* src1, const float* src2, float t);
/// A cheaper slerp: three bisections and a final normalised linear step; within about 2e-4 of the exact
/// slerp inside [0, 1], exact at 0, 0.5 and 1.
void bmVanillaQuatSlerpApprox(float* dest, const float* src1, const float* src2, float t);
/// Normalised linear interpolation along the shorter arc.
void bmVanillaQuatLerp(float* dest, const float* src1, const float* src2, float t);
/// The same as bmVanillaQuatLerp (identical results).
void bmVanillaQuatLerpApprox(float* dest, const float* src1, const float* src2, float t);
/// Turns from src1 toward src2 by at most speed radians: returns the angle g between them; when g is
/// greater than speed dest = the slerp by speed / g, otherwise dest = src2 unchanged.
float bmVanillaQuatSlerpAtFixedSpeed(float* dest, const float* src1, const float* src2, float speed);
