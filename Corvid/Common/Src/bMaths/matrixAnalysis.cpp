// Factoring rotations into Euler angles, the small linear solve, affine inverses and decomposition.
#include <float.h>
#include <math.h>

#include "bMaths/matrix.h"
#include "bMaths/quat.h"

// --- Euler factoring ---

// The middle angle lies strictly inside this bound in the general case; within 0.0005 of +-pi/2 the
// matrix is at a gimbal pole.
#define BM_FACTOR_POLE_LIMIT 1.5702964f

// asinf with the element clamped through the two fixed results, so slight numerical drift still factors.
static float bmFactorMiddle(float element) {
  if (element > 1.0f) return 1.5707964f;
  if (element < -1.0f) return -1.5707964f;
  return asinf(element);
}

static inline void bmStore(float* out, float value) {
  if (out) *out = value;
}

static inline int bmAtPole(float middle) { return !(middle > -BM_FACTOR_POLE_LIMIT && middle < BM_FACTOR_POLE_LIMIT); }

int bmVanillaMatFactorXYZ(const TBMatrix mat, float* xRot, float* yRot, float* zRot) {
  const float y = bmFactorMiddle(mat[2][0]);
  bmStore(yRot, y);
  if (!bmAtPole(y)) {
    bmStore(xRot, atan2f(-mat[2][1], mat[2][2]));
    bmStore(zRot, atan2f(-mat[1][0], mat[0][0]));
    return 1;
  }
  // Z (applied to points first) is set to 0 and X takes the whole combined turn.
  const float x = atan2f(mat[0][1], mat[1][1]);
  bmStore(xRot, y > 0.0f ? x : -x);
  bmStore(zRot, 0.0f);
  return 0;
}

int bmVanillaMatFactorYXZ(const TBMatrix mat, float* xRot, float* yRot, float* zRot) {
  const float x = bmFactorMiddle(-mat[2][1]);
  bmStore(xRot, x);
  if (!bmAtPole(x)) {
    bmStore(yRot, atan2f(mat[2][0], mat[2][2]));
    bmStore(zRot, atan2f(mat[0][1], mat[1][1]));
    return 1;
  }
  bmStore(yRot, x > 0.0f ? atan2f(mat[1][0], mat[0][0]) : atan2f(-mat[1][0], mat[0][0]));
  bmStore(zRot, 0.0f);
  return 0;
}

int bmVanillaMatFactorYZX(const TBMatrix mat, float* xRot, float* yRot, float* zRot) {
  const float z = bmFactorMiddle(mat[0][1]);
  bmStore(zRot, z);
  if (!bmAtPole(z)) {
    bmStore(xRot, atan2f(-mat[2][1], mat[1][1]));
    bmStore(yRot, atan2f(-mat[0][2], mat[0][0]));
    return 1;
  }
  const float y = atan2f(mat[1][2], mat[2][2]);
  bmStore(yRot, z > 0.0f ? y : -y);
  bmStore(xRot, 0.0f);
  return 0;
}

int bmVanillaMatFactorZXY(const TBMatrix mat, float* xRot, float* yRot, float* zRot) {
  const float x = bmFactorMiddle(mat[1][2]);
  bmStore(xRot, x);
  if (!bmAtPole(x)) {
    bmStore(yRot, atan2f(-mat[0][2], mat[2][2]));
    bmStore(zRot, atan2f(-mat[1][0], mat[1][1]));
    return 1;
  }
  const float z = atan2f(mat[2][0], mat[0][0]);
  bmStore(zRot, x > 0.0f ? z : -z);
  bmStore(yRot, 0.0f);
  return 0;
}

// --- Solving x . A = b ---

void bmVanillaMatrix33Solve(const TBMatrix A, float* x, const float* b) {
  const float b0 = b[0], b1 = b[1], b2 = b[2];
  const float d0 = 1.0f / A[0][0], d1 = 1.0f / A[1][1], d2 = 1.0f / A[2][2];
  float x0 = b0 * d0, x1 = b1 * d1, x2 = b2 * d2;
  // Two Gauss-Seidel sweeps, each using the newest values.
  for (int sweep = 0; sweep < 2; sweep++) {
    x0 = (b0 - A[1][0] * x1 - A[2][0] * x2) * d0;
    x1 = (b1 - A[0][1] * x0 - A[2][1] * x2) * d1;
    x2 = (b2 - A[0][2] * x0 - A[1][2] * x1) * d2;
  }
  x[0] = x0;
  x[1] = x1;
  x[2] = x2;
}

// --- Inverses ---

// The adjugate of the 3 x 3 part times r, then the translation; in is fully read before dest is
// written, so dest may be in.
static void bmWriteAffineInverse(TBMatrix dest, const TBMatrix in, float r) {
  const float m00 = in[0][0], m01 = in[0][1], m02 = in[0][2];
  const float m10 = in[1][0], m11 = in[1][1], m12 = in[1][2];
  const float m20 = in[2][0], m21 = in[2][1], m22 = in[2][2];
  const float m30 = in[3][0], m31 = in[3][1], m32 = in[3][2];
  float d[3][3];
  d[0][0] = (m11 * m22 - m12 * m21) * r;
  d[0][1] = -(m01 * m22 - m02 * m21) * r;
  d[0][2] = (m01 * m12 - m02 * m11) * r;
  d[1][0] = -(m10 * m22 - m12 * m20) * r;
  d[1][1] = (m00 * m22 - m02 * m20) * r;
  d[1][2] = -(m00 * m12 - m02 * m10) * r;
  d[2][0] = (m10 * m21 - m11 * m20) * r;
  d[2][1] = -(m00 * m21 - m01 * m20) * r;
  d[2][2] = (m00 * m11 - m01 * m10) * r;
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) dest[i][j] = d[i][j];
    dest[i][3] = 0.0f;
  }
  for (int j = 0; j < 3; j++) dest[3][j] = -(m30 * d[0][j] + m31 * d[1][j] + m32 * d[2][j]);
  dest[3][3] = 1.0f;
}

int bmVanillaMatInverse(TBMatrix dest, const TBMatrix in) {
  const float terms[6] = {
      in[0][0] * in[1][1] * in[2][2],  in[0][1] * in[1][2] * in[2][0],  in[0][2] * in[1][0] * in[2][1],
      -in[0][2] * in[1][1] * in[2][0], -in[0][1] * in[1][0] * in[2][2], -in[0][0] * in[1][2] * in[2][1],
  };
  float pos = 0.0f, neg = 0.0f;
  for (int i = 0; i < 6; i++) {
    if (terms[i] > 0.0f)
      pos += terms[i];
    else
      neg += terms[i];
  }
  const float det = pos + neg;
  // Relative to the size of the terms, so a uniformly tiny but regular matrix still inverts.
  if (det == 0.0f || fabsf(det / (pos - neg)) < 1e-15f) return 0;
  bmWriteAffineInverse(dest, in, 1.0f / det);
  return 1;
}

void bmVanillaMatInverseNonSingular(TBMatrix dest, const TBMatrix in) {
  const float det = in[0][2] * in[1][0] * in[2][1] + in[0][0] * in[1][1] * in[2][2] + in[0][1] * in[1][2] * in[2][0] -
                    in[0][2] * in[1][1] * in[2][0] - in[0][1] * in[1][0] * in[2][2] - in[0][0] * in[1][2] * in[2][1];
  bmWriteAffineInverse(dest, in, 1.0f / det);
}

// --- Decomposition ---

static inline float bmDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Length of v; v is normalised when the length is at least FLT_MIN.
static float bmNormaliseRow(float* v) {
  const float len = sqrtf(bmDot3(v, v));
  if (len >= FLT_MIN)
    for (int i = 0; i < 3; i++) v[i] = v[i] / len;
  return len;
}

void bmVanillaMatDecompose(const TBMatrix mat, float* pos, float* scale, float* orientation) {
  float r0[3] = {mat[0][0], mat[0][1], mat[0][2]};
  float r1[3] = {mat[1][0], mat[1][1], mat[1][2]};
  float r2[3] = {mat[2][0], mat[2][1], mat[2][2]};
  const float px = mat[3][0], py = mat[3][1], pz = mat[3][2];

  float sx = bmNormaliseRow(r0);
  const float d01 = bmDot3(r0, r1);
  for (int i = 0; i < 3; i++) r1[i] = r1[i] - d01 * r0[i];
  float sy = bmNormaliseRow(r1);
  const float d02 = bmDot3(r0, r2);
  for (int i = 0; i < 3; i++) r2[i] = r2[i] - d02 * r0[i];
  const float d12 = bmDot3(r1, r2);
  for (int i = 0; i < 3; i++) r2[i] = r2[i] - d12 * r1[i];
  float sz = bmNormaliseRow(r2);

  const float cross[3] = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2], r1[0] * r2[1] - r1[1] * r2[0]};
  if (bmDot3(r0, cross) < 0.0f) {
    // A mirroring matrix: the rotation is taken from the negated rows, the mirror goes into the scales.
    sx = -sx, sy = -sy, sz = -sz;
    for (int i = 0; i < 3; i++) r0[i] = -r0[i], r1[i] = -r1[i], r2[i] = -r2[i];
  }

  pos[0] = px, pos[1] = py, pos[2] = pz, pos[3] = 1.0f;
  scale[0] = sx, scale[1] = sy, scale[2] = sz, scale[3] = 1.0f;
  TBMatrix rot;
  for (int j = 0; j < 3; j++) rot[0][j] = r0[j], rot[1][j] = r1[j], rot[2][j] = r2[j];
  bmVanillaMatrixToQuat(orientation, rot);
}
