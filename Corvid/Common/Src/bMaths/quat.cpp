// Quaternion conversions, arithmetic and interpolation, and the constant quaternions.
#include "bMaths/quat.h"

#include <math.h>
#include <string.h>

#include "bMaths/matrix.h"
#include "bMaths/vector.h"

// Converts quaternions to and from matrices, Euler angles, axis-angle rotations and directions,
// and multiplies and interpolates them. A quaternion is stored as x, y, z, w, and bmQuatRotation
// turns it into a 3 x 3 rotation for row vectors, on which the matrix, axis, direction and Euler
// readers build. In the other direction bmVanillaMatrixToQuat must use the same signs. The
// interpolators first pick the sign of src2 that gives the shorter arc. Unit length is expected of
// the quaternions passed in.
const TBQuaternion bIdentityQuaternion = {0.0f, 0.0f, 0.0f, 1.0f};
const TBQuaternion bUpQuaternion = {-0.71f, 0.0f, 0.0f, 0.71f};
const TBQuaternion bDownQuaternion = {0.71f, 0.0f, 0.0f, 0.71f};
const TBQuaternion qZtoY = {0.707107f, 0.0f, 0.0f, 0.707107f};

static inline float bmDot4(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

static inline void bmCopy4(float* dest, const float* src) { memmove(dest, src, 4 * sizeof(float)); }

// --- Quaternion to matrix ---

// The nine elements of M(q), from the doubled components computed once.
static void bmQuatRotation(float r[3][3], const float* q) {
  const float x = q[0], y = q[1], z = q[2], w = q[3];
  const float x2 = x + x, y2 = y + y, z2 = z + z;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  // These signs put -sin in [0][1] for a positive Z angle, opposite to bmVanillaMatZRotation;
  // bmVanillaMatrixToQuat and the negations in bmQuatToEuler depend on them. For a half turn about
  // Z, zz = 2 and wz = 0, so [0][0] = [1][1] = -1.
  r[0][0] = 1.0f - (yy + zz), r[0][1] = xy - wz, r[0][2] = xz + wy;
  r[1][0] = xy + wz, r[1][1] = 1.0f - (xx + zz), r[1][2] = yz - wx;
  r[2][0] = xz - wy, r[2][1] = yz + wx, r[2][2] = 1.0f - (xx + yy);
}

static void bmWrite33(TBMatrix dest, const float r[3][3], int transposed) {
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) dest[i][j] = transposed ? r[j][i] : r[i][j];
}

static void bmWriteAffineRest(TBMatrix dest) {
  dest[0][3] = dest[1][3] = dest[2][3] = 0.0f;
  dest[3][0] = dest[3][1] = dest[3][2] = 0.0f;
  dest[3][3] = 1.0f;
}

// Writes only the 3 x 3 part; row 3 and column 3 of dest keep their values, so a translation
// already there survives.
void bmVanillaQuatToMatrix33(TBMatrix dest, const float* src) {
  float r[3][3];
  bmQuatRotation(r, src);
  bmWrite33(dest, r, 0);
}

void bmVanillaQuatToMatrix(TBMatrix dest, const float* src) {
  bmVanillaQuatToMatrix33(dest, src);
  bmWriteAffineRest(dest);
}

void bmVanillaQuatInvToMatrix33(TBMatrix dest, const float* src) {
  float r[3][3];
  bmQuatRotation(r, src);
  // The transpose is the inverse only for a unit quaternion, whose matrix is a pure rotation.
  bmWrite33(dest, r, 1);
}

void bmVanillaQuatInvToMatrix(TBMatrix dest, const float* src) {
  bmVanillaQuatInvToMatrix33(dest, src);
  bmWriteAffineRest(dest);
}

void bmVanillaQuatToMatrix33(TBMatrix dest, TBMatrix inverse, const float* src) {
  float r[3][3];
  bmQuatRotation(r, src);
  bmWrite33(dest, r, 0);
  bmWrite33(inverse, r, 1);
}

void bmVanillaQuatToMatrix(TBMatrix dest, TBMatrix inverse, const float* src) {
  bmVanillaQuatToMatrix33(dest, inverse, src);
  bmWriteAffineRest(dest);
  bmWriteAffineRest(inverse);
}

// Row n is where the rotation takes axis n, so the identity gives (0, 0, 1) for row 2. That is the
// opposite of the direction bmVanillaQuatToDirection returns, which is -Z turned.
static void bmQuatRow(float* dest, const float* src, int row) {
  float r[3][3];
  bmQuatRotation(r, src);
  dest[0] = r[row][0];
  dest[1] = r[row][1];
  dest[2] = r[row][2];
  dest[3] = 1.0f;
}

void bmVanillaQuatToRightVector(float* dest, const float* src) { bmQuatRow(dest, src, 0); }
void bmVanillaQuatToUpVector(float* dest, const float* src) { bmQuatRow(dest, src, 1); }
void bmVanillaQuatToForwardVector(float* dest, const float* src) { bmQuatRow(dest, src, 2); }

void bmVanillaQuatToDirection(float* dest, const float* src, float* tilt) {
  float r[3][3];
  bmQuatRotation(r, src);
  dest[0] = -r[2][0];
  dest[1] = -r[2][1];
  dest[2] = -r[2][2];
  dest[3] = 1.0f;
  if (tilt) {
    // A unit quaternion's element lies in [-1, 1]; rounding may step just outside, which would make NaN.
    const float e = r[0][1] > 1.0f ? 1.0f : (r[0][1] < -1.0f ? -1.0f : r[0][1]);
    *tilt = asinf(e);
  }
}

// --- Building quaternions ---

void bmVanillaMatrixToQuat(float* dest, const TBMatrix src) {
  const float m00 = src[0][0], m01 = src[0][1], m02 = src[0][2];
  const float m10 = src[1][0], m11 = src[1][1], m12 = src[1][2];
  const float m20 = src[2][0], m21 = src[2][1], m22 = src[2][2];
  // For a rotation the trace is 4w^2 - 1, so tr > 0 makes s = 2w larger than 1 and the division
  // harmless. k is then 1 / (4w), and each difference of mirrored elements is 4w times one
  // component.
  const float tr = m00 + m11 + m22;
  float x, y, z, w;
  if (tr > 0.0f) {
    const float s = sqrtf(tr + 1.0f);
    const float k = 0.5f / s;
    w = s * 0.5f;
    x = (m21 - m12) * k;
    y = (m02 - m20) * k;
    z = (m10 - m01) * k;
  } else {
    int largest;  // 0 X, 1 Y, 2 Z
    if (m11 > m00)
      largest = m22 > m11 ? 2 : 1;
    else
      largest = m22 > m00 ? 2 : 0;
    // With w small, the largest diagonal element marks the largest of x, y and z, whose square is
    // at least 1/4, so s is at least 1. A half turn about X has the diagonal (1, -1, -1): s = 2, x
    // = 1 and the rest are 0.
    if (largest == 0) {
      const float s = sqrtf(m00 - (m11 + m22) + 1.0f);
      const float k = 0.5f / s;
      x = s * 0.5f;
      w = (m21 - m12) * k;
      y = (m10 + m01) * k;
      z = (m20 + m02) * k;
    } else if (largest == 1) {
      const float s = sqrtf(m11 - (m22 + m00) + 1.0f);
      const float k = 0.5f / s;
      y = s * 0.5f;
      w = (m02 - m20) * k;
      z = (m21 + m12) * k;
      x = (m01 + m10) * k;
    } else {
      const float s = sqrtf(m22 - (m00 + m11) + 1.0f);
      const float k = 0.5f / s;
      z = s * 0.5f;
      w = (m10 - m01) * k;
      x = (m02 + m20) * k;
      y = (m12 + m21) * k;
    }
  }
  dest[0] = x, dest[1] = y, dest[2] = z, dest[3] = w;
}

void bmVanillaQuatXRotation(float* quat, float radians) {
  const float h = radians * 0.5f;
  quat[0] = sinf(h), quat[1] = 0.0f, quat[2] = 0.0f, quat[3] = cosf(h);
}

void bmVanillaQuatYRotation(float* quat, float radians) {
  const float h = radians * 0.5f;
  quat[0] = 0.0f, quat[1] = sinf(h), quat[2] = 0.0f, quat[3] = cosf(h);
}

void bmVanillaQuatZRotation(float* quat, float radians) {
  const float h = radians * 0.5f;
  quat[0] = 0.0f, quat[1] = 0.0f, quat[2] = sinf(h), quat[3] = cosf(h);
}

// The Euler forms write the closed forms of q_C (x) q_B (x) q_A from the half-angle sines and cosines.
struct TBHalfAngles {
  float cx, sx, cy, sy, cz, sz;
};

static TBHalfAngles bmHalfAngles(float x, float y, float z) {
  const float hx = x * 0.5f, hy = y * 0.5f, hz = z * 0.5f;
  return {cosf(hx), sinf(hx), cosf(hy), sinf(hy), cosf(hz), sinf(hz)};
}

// q_Z (x) q_Y (x) q_X, the factor order of bmVanillaMatXYZRotation, but the matrix of the result
// equals that builder's with all three angles negated. The other orders use the same products and
// differ only in their signs.
void bmVanillaEulerToQuatXYZ(float* quat, float x, float y, float z) {
  const TBHalfAngles a = bmHalfAngles(x, y, z);
  quat[0] = a.cz * a.sx * a.cy - a.sz * a.cx * a.sy;
  quat[1] = a.cz * a.cx * a.sy + a.sz * a.sx * a.cy;
  quat[2] = a.sz * a.cx * a.cy - a.cz * a.sx * a.sy;
  quat[3] = a.cz * a.cx * a.cy + a.sz * a.sx * a.sy;
}

void bmVanillaEulerToQuatYXZ(float* quat, float x, float y, float z) {
  const TBHalfAngles a = bmHalfAngles(x, y, z);
  quat[0] = a.cz * a.sx * a.cy - a.sz * a.cx * a.sy;
  quat[1] = a.cz * a.cx * a.sy + a.sz * a.sx * a.cy;
  quat[2] = a.sz * a.cx * a.cy + a.cz * a.sx * a.sy;
  quat[3] = a.cz * a.cx * a.cy - a.sz * a.sx * a.sy;
}

void bmVanillaEulerToQuatYZX(float* quat, float x, float y, float z) {
  const TBHalfAngles a = bmHalfAngles(x, y, z);
  quat[0] = a.cz * a.sx * a.cy - a.sz * a.cx * a.sy;
  quat[1] = a.cz * a.cx * a.sy - a.sz * a.sx * a.cy;
  quat[2] = a.sz * a.cx * a.cy + a.cz * a.sx * a.sy;
  quat[3] = a.cz * a.cx * a.cy + a.sz * a.sx * a.sy;
}

void bmVanillaEulerToQuatZXY(float* quat, float x, float y, float z) {
  const TBHalfAngles a = bmHalfAngles(x, y, z);
  quat[0] = a.cz * a.sx * a.cy + a.sz * a.cx * a.sy;
  quat[1] = a.cz * a.cx * a.sy - a.sz * a.sx * a.cy;
  quat[2] = a.sz * a.cx * a.cy - a.cz * a.sx * a.sy;
  quat[3] = a.cz * a.cx * a.cy + a.sz * a.sx * a.sy;
}

void bmVanillaEulerToQuatZYX(float* quat, float x, float y, float z) {
  const TBHalfAngles a = bmHalfAngles(x, y, z);
  quat[0] = a.cz * a.sx * a.cy + a.sz * a.cx * a.sy;
  quat[1] = a.cz * a.cx * a.sy - a.sz * a.sx * a.cy;
  quat[2] = a.sz * a.cx * a.cy + a.cz * a.sx * a.sy;
  quat[3] = a.cz * a.cx * a.cy - a.sz * a.sx * a.sy;
}

void bmVanillaRotationToQuat(float* dest, const float* src) {
  // src holds the axis in elements 0 to 2 and the angle in radians in element 3. The axis must
  // have unit length, or the quaternion will not. A quarter turn about Z gives (0, 0, 0.707,
  // 0.707).
  const float h = src[3] * 0.5f;
  const float s = sinf(h), c = cosf(h);
  const float x = src[0], y = src[1], z = src[2];
  dest[0] = s * x, dest[1] = s * y, dest[2] = s * z, dest[3] = c;
}

void bmVanillaQuatToRotation(float* dest, const float* src) {
  const float c = src[3] > 1.0f ? 1.0f : (src[3] < -1.0f ? -1.0f : src[3]);
  const float h = acosf(c);
  const float s = sinf(h);
  float axis[3] = {0.0f, 1.0f, 0.0f};
  if (s != 0.0f) {
    axis[0] = src[0] / s, axis[1] = src[1] / s, axis[2] = src[2] / s;
    // Near w = 1 the sine carries a large relative error, so the axis is brought to unit length
    // again.
    const float len = sqrtf(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (len != 0.0f) axis[0] = axis[0] / len, axis[1] = axis[1] / len, axis[2] = axis[2] / len;
  }
  dest[0] = axis[0], dest[1] = axis[1], dest[2] = axis[2], dest[3] = h + h;
}

void bmVanillaDirectionToQuat(float* quat, const float* direction, float tilt) {
  // a is the heading, with -Z as 0: direction (1, 0, 0) gives pi/2, and (-1, 0, 0) gives 3 pi/2,
  // which the loop brings to -pi/2. Only ratios of the elements count, so direction may have any
  // nonzero length.
  float a = atan2f(direction[2], direction[0]) + 1.5707964f;
  while (a > 3.1415927f) a -= 6.2831855f;
  const float p = atan2f(direction[1], sqrtf(direction[0] * direction[0] + direction[2] * direction[2]));
  TBMatrix m;
  // With these angles minus row 2 is (cos p sin a, sin p, -cos p cos a), the direction itself,
  // which is what bmVanillaQuatToDirection reads back.
  bmVanillaMatYXZRotation(m, p, -a, tilt);
  bmVanillaMatrixToQuat(quat, m);
}

static inline void bmCross3(float* dest, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  dest[0] = x, dest[1] = y, dest[2] = z;
}

void bmVanillaDirectionToQuat(float* quat, const float* direction, const float* upApprox) {
  float f[3];
  bmVanillaVectorNorm(f, direction);
  // The vertical tests look at the normalised direction, so that a direction of any length that points
  // straight up or down is recognised, and a slanted long one is not taken for vertical.
  if (!upApprox) {
    if (f[1] > 0.9999f) {
      bmCopy4(quat, bUpQuaternion);
      return;
    }
    if (f[1] < -0.9999f) {
      bmCopy4(quat, bDownQuaternion);
      return;
    }
  }
  // Row 2 of the matrix points backwards, hence the negation. Without upApprox, the direction (0,
  // 0, -1) gives f = (0, 0, 1), r = (1, 0, 0) and u = (0, 1, 0), the identity.
  f[0] = -f[0], f[1] = -f[1], f[2] = -f[2];
  float r[3];
  if (upApprox) {
    bmCross3(r, upApprox, f);
  } else if (fabsf(f[1]) > 0.999f) {
    r[0] = 0.0f, r[1] = f[2], r[2] = -f[1];  // f x (1, 0, 0)
  } else {
    r[0] = f[2], r[1] = 0.0f, r[2] = -f[0];  // (0, 1, 0) x f
  }
  bmVanillaVectorNorm(r, r);
  float u[3];
  // f and r are perpendicular unit vectors, so u needs no normalising. Taking f x r, not r x f,
  // keeps the rows a rotation instead of a mirror.
  bmCross3(u, f, r);
  TBMatrix m;
  for (int j = 0; j < 3; j++) m[0][j] = r[j], m[1][j] = u[j], m[2][j] = f[j];
  bmVanillaMatrixToQuat(quat, m);
}

void bmVanillaYDirectionToQuat(float* quat, const float* direction, float tilt) {
  float q[4];
  bmVanillaDirectionToQuat(q, direction, tilt);
  // qZtoY acts on vectors first and takes +Y to -Z, which q then turns to the direction, so the
  // result's up vector is the direction.
  bmVanillaQuatMultiply(quat, qZtoY, q);
}

typedef int (*TBMatFactorFn)(const TBMatrix, float*, float*, float*);

static void bmQuatToEuler(TBMatFactorFn factor, const float* quat, float* x, float* y, float* z) {
  TBMatrix m;
  bmVanillaQuatToMatrix33(m, quat);
  // The factoring reads only the 3 x 3 part, so the rest of m can stay unset. Its return value is
  // dropped: at a gimbal pole one angle is 0 and the others carry the whole turn.
  factor(m, x, y, z);
  // The quaternion turns the other way from the matrix builders.
  if (x) *x = -*x;
  if (y) *y = -*y;
  if (z) *z = -*z;
}

void bmVanillaQuatToEulerXYZ(const float* quat, float* x, float* y, float* z) {
  bmQuatToEuler(bmVanillaMatFactorXYZ, quat, x, y, z);
}
void bmVanillaQuatToEulerYXZ(const float* quat, float* x, float* y, float* z) {
  bmQuatToEuler(bmVanillaMatFactorYXZ, quat, x, y, z);
}
void bmVanillaQuatToEulerYZX(const float* quat, float* x, float* y, float* z) {
  bmQuatToEuler(bmVanillaMatFactorYZX, quat, x, y, z);
}
void bmVanillaQuatToEulerZXY(const float* quat, float* x, float* y, float* z) {
  bmQuatToEuler(bmVanillaMatFactorZXY, quat, x, y, z);
}

// --- Arithmetic and vectors ---

void bmVanillaQuatMultiply(float* dest, const float* src1, const float* src2) {
  // The matrix of the product is M(src1) . M(src2), so src1 turns a vector first. Both are copied
  // before dest is written, because bmVanillaQuatCMulAdd passes dest as src1.
  const float x1 = src1[0], y1 = src1[1], z1 = src1[2], w1 = src1[3];
  const float x2 = src2[0], y2 = src2[1], z2 = src2[2], w2 = src2[3];
  dest[0] = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
  dest[1] = w1 * y2 + y1 * w2 + z1 * x2 - x1 * z2;
  dest[2] = w1 * z2 + z1 * w2 + x1 * y2 - y1 * x2;
  dest[3] = w1 * w2 - (x1 * x2 + y1 * y2 + z1 * z2);
}

void bmVanillaQuatNorm(float* dest, const float* source) { bmVanillaQuatNormInline(dest, source); }

void bmVanillaQuatNormApprox(float* dest, const float* source) { bmVanillaQuatNorm(dest, source); }

// |a + b|^2 against |a - b|^2 decides which of b and -b lies on the shorter arc from a.
static inline float bmSumSq(const float* a, const float* b, float sign) {
  float r = 0.0f;
  for (int i = 0; i < 4; i++) {
    const float d = a[i] + sign * b[i];
    r += d * d;
  }
  return r;
}

float bmVanillaQuatDot(const float* src1, const float* src2) {
  // q and -q are the same rotation, so the sign is dropped and the size of the dot product
  // returned.
  const float d = bmDot4(src1, src2);
  return bmSumSq(src1, src2, 1.0f) > bmSumSq(src1, src2, -1.0f) ? d : -d;
}

void bmVanillaQuatCMulAdd(float* dest, const float* src, float factor) {
  float rot[4], q[4];
  bmVanillaQuatToRotation(rot, src);
  rot[3] *= factor;
  bmVanillaRotationToQuat(q, rot);
  bmVanillaQuatMultiply(dest, dest, q);
}

void bmVanillaQuatRotateVector(const float* q, float* v) {
  float r[3][3];
  bmQuatRotation(r, q);
  const float x = v[0], y = v[1], z = v[2];
  for (int j = 0; j < 3; j++) v[j] = x * r[0][j] + y * r[1][j] + z * r[2][j];
}

void bmVanillaQuatRotateVector2(float* dest, const float* q, const float* v) {
  const float w = v[3];
  float t[4] = {v[0], v[1], v[2], w};
  bmVanillaQuatRotateVector(q, t);
  dest[0] = t[0], dest[1] = t[1], dest[2] = t[2], dest[3] = 1.0f;
}

// --- Interpolation ---

// b = src2, or -src2 when that lies on the shorter arc from src1 (a tie negates).
static void bmShorterArc(float* b, const float* src1, const float* src2) {
  // Without this, two nearly equal rotations stored with opposite signs would be joined by almost
  // a full turn.
  const float sign = bmSumSq(src1, src2, -1.0f) >= bmSumSq(src1, src2, 1.0f) ? -1.0f : 1.0f;
  for (int i = 0; i < 4; i++) b[i] = sign * src2[i];
}

void bmVanillaQuatSlerp(float* dest, const float* src1, const float* src2, float t) {
  float a[4], b[4];
  bmCopy4(a, src1);
  bmShorterArc(b, src1, src2);
  const float c = bmDot4(a, b);
  float k0, k1;
  // bmShorterArc keeps c from going below 0, apart from rounding, so omega is at most about 90
  // degrees and s is not near zero here. For c = 0.5 and t = 0.5, omega is 60 degrees and both
  // weights are 0.577.
  if (1.0f - c > 1e-5f) {
    const float omega = acosf(c);
    const float s = sinf(omega);
    k0 = sinf((1.0f - t) * omega) / s;
    k1 = sinf(t * omega) / s;
  } else {
    // Nearly equal orientations: the sines would divide by almost nothing.
    k0 = 1.0f - t;
    k1 = t;
  }
  for (int i = 0; i < 4; i++) dest[i] = k0 * a[i] + k1 * b[i];
}

void bmVanillaQuatSlerpApprox(float* dest, const float* src1, const float* src2, float t) {
  float lo[4], hi[4];
  bmCopy4(lo, src1);
  bmShorterArc(hi, src1, src2);
  float tLo = 0.0f, tHi = 1.0f;
  for (int i = 0; i < 3; i++) {
    float mid[4];
    for (int k = 0; k < 4; k++) mid[k] = lo[k] + hi[k];
    bmVanillaQuatNormApprox(mid, mid);
    const float tMid = (tLo + tHi) * 0.5f;
    if (t > tMid) {
      bmCopy4(lo, mid);
      tLo = tMid;
    } else {
      bmCopy4(hi, mid);
      tHi = tMid;
    }
  }
  // Three halvings leave an interval of 1/8, so the factor 8 must follow the loop count. t = 0.3
  // ends between 0.25 and 0.375 and gives f = 0.4.
  const float f = (t - tLo) * 8.0f;
  bmVanillaVectorCombine4(dest, lo, 1.0f - f, hi, f);
  bmVanillaQuatNormApprox(dest, dest);
}

void bmVanillaQuatLerp(float* dest, const float* src1, const float* src2, float t) {
  const float s = bmSumSq(src1, src2, -1.0f) >= bmSumSq(src1, src2, 1.0f) ? -1.0f : 1.0f;
  const float u = 1.0f - t, ts = t * s;
  float r[4];
  // The weighted sum cuts across the arc and comes out short between the ends, so it is normalised
  // afterwards; the turning speed is not constant over t.
  for (int i = 0; i < 4; i++) r[i] = u * src1[i] + ts * src2[i];
  bmVanillaQuatNormApprox(dest, r);
}

void bmVanillaQuatLerpApprox(float* dest, const float* src1, const float* src2, float t) {
  bmVanillaQuatLerp(dest, src1, src2, t);
}

// Steps from src1 towards src2 by at most speed radians and returns the whole angle between them
// before the step. A quarter turn with speed 0.5 gives g = 1.571 and t = 0.318. Once g is within
// speed, src2 is copied, which also keeps g = 0 out of the division as long as speed is not
// negative.
float bmVanillaQuatSlerpAtFixedSpeed(float* dest, const float* src1, const float* src2, float speed) {
  float c = bmVanillaQuatDot(src1, src2);
  c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
  const float g = fabsf(2.0f * acosf(c));
  if (g > speed)
    bmVanillaQuatSlerp(dest, src1, src2, speed / g);
  else
    bmCopy4(dest, src2);
  return g;
}
