// Matrix builders, in-place changes and the portable products and transforms.
#include "bMaths/matrix.h"

#include <math.h>
#include <string.h>

// Builds 4 x 4 matrices, changes them, and multiplies them with each other and with vectors.
// Vectors are rows multiplied from the left, so row 3 carries the translation, column 3 feeds w,
// and the leftmost factor of a product acts on a point first. The rotation builders end in
// bmSetRotation, which also fills in the affine rest; the other functions work on the elements
// directly.
const TBMatrix bIdentityMatrix = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f},
                                  {0.0f, 0.0f, 0.0f, 1.0f}};
const TBMatrix bZeroMatrix = {};

// Writes a rotation's nine elements; column 3 of rows 0-2 = 0 and row 3 = (0, 0, 0, 1).
static void bmSetRotation(TBMatrix m, float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                          float m21, float m22) {
  m[0][0] = m00, m[0][1] = m01, m[0][2] = m02, m[0][3] = 0.0f;
  m[1][0] = m10, m[1][1] = m11, m[1][2] = m12, m[1][3] = 0.0f;
  m[2][0] = m20, m[2][1] = m21, m[2][2] = m22, m[2][3] = 0.0f;
  m[3][0] = 0.0f, m[3][1] = 0.0f, m[3][2] = 0.0f, m[3][3] = 1.0f;
}

// --- Building matrices ---

void bmVanillaMatTranslate(TBMatrix mat, float x, float y, float z) {
  memcpy(mat, bIdentityMatrix, sizeof(TBMatrix));
  mat[3][0] = x;
  mat[3][1] = y;
  mat[3][2] = z;
}

void bmVanillaMatScale(TBMatrix mat, float x, float y, float z) {
  memset(mat, 0, sizeof(TBMatrix));
  mat[0][0] = x;
  mat[1][1] = y;
  mat[2][2] = z;
  mat[3][3] = 1.0f;
}

// A positive angle turns +Y towards +Z: at 90 degrees row 1, the image of the Y axis, becomes (0,
// 0, 1). The quaternion builders turn the opposite way for the same angle.
void bmVanillaMatXRotation(TBMatrix mat, float radians) {
  const float c = cosf(radians), s = sinf(radians);
  bmSetRotation(mat, 1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
}

void bmVanillaMatYRotation(TBMatrix mat, float radians) {
  const float c = cosf(radians), s = sinf(radians);
  bmSetRotation(mat, c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
}

void bmVanillaMatZRotation(TBMatrix mat, float radians) {
  const float c = cosf(radians), s = sinf(radians);
  bmSetRotation(mat, c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The several-axis builders write the closed forms of the products R_C . R_B . R_A directly.

void bmVanillaMatXYRotation(TBMatrix dest, float x, float y) {
  // The product is R_Y . R_X, so a point is turned about Y first and then about X: the last letter
  // of the name acts first.
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y);
  bmSetRotation(dest, cy, sx * sy, -cx * sy, 0.0f, cx, sx, sy, -sx * cy, cx * cy);
}

void bmVanillaMatYXRotation(TBMatrix dest, float x, float y) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y);
  bmSetRotation(dest, cy, 0.0f, -sy, sx * sy, cx, sx * cy, cx * sy, -sx, cx * cy);
}

// R_Z . R_Y . R_X, with Z acting on points first. Element [2][0] is the bare sine of y, which
// bmVanillaMatFactorXYZ reads back as the middle angle, so the two must change together.
void bmVanillaMatXYZRotation(TBMatrix dest, float x, float y, float z) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  bmSetRotation(dest, cy * cz, cx * sz + sx * sy * cz, sx * sz - cx * sy * cz,  //
                -cy * sz, cx * cz - sx * sy * sz, sx * cz + cx * sy * sz,       //
                sy, -sx * cy, cx * cy);
}

void bmVanillaMatXZYRotation(TBMatrix dest, float x, float y, float z) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  bmSetRotation(dest, cy * cz, sx * sy + cx * cy * sz, sx * cy * sz - cx * sy,  //
                -sz, cx * cz, sx * cz,                                          //
                sy * cz, cx * sy * sz - sx * cy, cx * cy + sx * sy * sz);
}

// R_Z . R_X . R_Y. bmVanillaMatFactorYXZ recovers x from -[2][1], and bmVanillaDirectionToQuat
// uses this order so that its tilt acts before the pitch and the heading.
void bmVanillaMatYXZRotation(TBMatrix dest, float x, float y, float z) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  bmSetRotation(dest, cy * cz + sx * sy * sz, cx * sz, sx * cy * sz - sy * cz,  //
                sx * sy * cz - cy * sz, cx * cz, sy * sz + sx * cy * cz,        //
                cx * sy, -sx, cx * cy);
}

void bmVanillaMatYZXRotation(TBMatrix dest, float x, float y, float z) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  bmSetRotation(dest, cy * cz, sz, -sy * cz,                                     //
                sx * sy - cx * cy * sz, cx * cz, sx * cy + cx * sy * sz,         //
                cx * sy + sx * cy * sz, -sx * cz, cx * cy - sx * sy * sz);
}

void bmVanillaMatZXYRotation(TBMatrix dest, float x, float y, float z) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  bmSetRotation(dest, cy * cz - sx * sy * sz, cy * sz + sx * sy * cz, -cx * sy,  //
                -cx * sz, cx * cz, sx,                                           //
                sy * cz + sx * cy * sz, sy * sz - sx * cy * cz, cx * cy);
}

void bmVanillaMatZYXRotation(TBMatrix dest, float x, float y, float z) {
  const float cx = cosf(x), sx = sinf(x), cy = cosf(y), sy = sinf(y), cz = cosf(z), sz = sinf(z);
  bmSetRotation(dest, cy * cz, cy * sz, -sy,                                     //
                sx * sy * cz - cx * sz, cx * cz + sx * sy * sz, sx * cy,         //
                sx * sz + cx * sy * cz, cx * sy * sz - sx * cz, cx * cy);
}

void bmVanillaMatTransScale(TBMatrix dest, const float* trans, const float* scale) {
  // Read before bmVanillaMatScale clears dest, so trans may point into dest.
  const float t0 = trans[0], t1 = trans[1], t2 = trans[2];
  bmVanillaMatScale(dest, scale[0], scale[1], scale[2]);
  dest[3][0] = t0;
  dest[3][1] = t1;
  dest[3][2] = t2;
}

void bmVanillaMatTransOr(TBMatrix dest, float xTrans, float yTrans, float zTrans, const TBMatrix orientation) {
  // When both are the same matrix, only the translation is replaced; the 3 x 3 part and column 3
  // stay as they were.
  if (dest != orientation) {
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) dest[i][j] = orientation[i][j];
      dest[i][3] = 0.0f;
    }
    dest[3][3] = 1.0f;
  }
  dest[3][0] = xTrans;
  dest[3][1] = yTrans;
  dest[3][2] = zTrans;
}

void bmVanillaMatTransOrScale(TBMatrix dest, float xTrans, float yTrans, float zTrans, const TBMatrix orientation,
                              float xScale, float yScale, float zScale) {
  const float scale[3] = {xScale, yScale, zScale};
  for (int i = 0; i < 3; i++) {
    // Scaling whole rows makes the scale act along the unrotated axes, before the orientation
    // turns them.
    for (int j = 0; j < 3; j++) dest[i][j] = orientation[i][j] * scale[i];
    dest[i][3] = 0.0f;
  }
  dest[3][0] = xTrans;
  dest[3][1] = yTrans;
  dest[3][2] = zTrans;
  dest[3][3] = 1.0f;
}

// --- Changing matrices ---

void bmVanillaMatCombineYRotation(TBMatrix mat, float radians) {
  // Multiplies by the Y rotation from the left, so the new turn acts on points before what mat
  // already does, and the translation in row 3 stays put. Rows 0 and 2 mix, so both old values are
  // read before either is written.
  const float c = cosf(radians), s = sinf(radians);
  for (int j = 0; j < 4; j++) {
    const float r0 = mat[0][j], r2 = mat[2][j];
    mat[0][j] = c * r0 - s * r2;
    mat[2][j] = s * r0 + c * r2;
  }
}

void bmVanillaMatCombineZRotation(TBMatrix mat, float radians) {
  const float c = cosf(radians), s = sinf(radians);
  for (int j = 0; j < 4; j++) {
    const float r0 = mat[0][j], r1 = mat[1][j];
    mat[0][j] = c * r0 + s * r1;
    mat[1][j] = -s * r0 + c * r1;
  }
}

// Scale . src: the scale acts first and the translation is untouched. A translation of 5 under a
// scale of 2 stays 5 here but becomes 10 in bmVanillaMatPostApplyScale.
void bmVanillaMatPreApplyScale(TBMatrix dest, const TBMatrix src, const float* scale) {
  const float sc[3] = {scale[0], scale[1], scale[2]};
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 4; j++) dest[i][j] = src[i][j] * sc[i];
  for (int j = 0; j < 4; j++) dest[3][j] = src[3][j];
}

// src . Scale: the scale acts last, so row 3 is scaled too. Column 3 is copied unscaled because it
// yields w, not a position.
void bmVanillaMatPostApplyScale(TBMatrix dest, const TBMatrix src, const float* scale) {
  const float sc[3] = {scale[0], scale[1], scale[2]};
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 3; j++) dest[i][j] = src[i][j] * sc[j];
    dest[i][3] = src[i][3];
  }
}

void bmVanillaMatPostApplyTrans(TBMatrix dest, const TBMatrix src, const float* trans) {
  const float t[3] = {trans[0], trans[1], trans[2]};
  for (int i = 0; i < 4; i++) {
    // A row gains the translation in proportion to its w. In an affine matrix w is 0 in rows 0 to
    // 2 and 1 in row 3, so only row 3 moves.
    const float w = src[i][3];
    for (int j = 0; j < 3; j++) dest[i][j] = src[i][j] + t[j] * w;
  }
}

// --- Portable products and transforms ---
// The sums run k = 0..3 in order so that the platform forms, which use the same order, give the same
// results to the bit.

void bmVanillaMatMultiplyUnaligned44(TBMatrix dest, const TBMatrix src1, const TBMatrix src2) {
  // The result is src2 . src1, so src2 acts on points first. dest is written while both sources
  // are still being read, so it must not overlap either.
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      dest[i][j] = src2[i][0] * src1[0][j] + src2[i][1] * src1[1][j] + src2[i][2] * src1[2][j] +
                   src2[i][3] * src1[3][j];
}

void bmVanillaMatMultiplyVectorWithW(const TBMatrix mat, float* vec) {
  const float x = vec[0], y = vec[1], z = vec[2], w = vec[3];
  for (int j = 0; j < 4; j++) vec[j] = x * mat[0][j] + y * mat[1][j] + z * mat[2][j] + w * mat[3][j];
}

void bmVanillaMatMultiplyVector2(float* dest, const TBMatrix mat, const float* vec) {
  const float x = vec[0], y = vec[1], z = vec[2];
  // w is taken as 1: row 3 is added unscaled (1 * m equals m exactly, as in the platform form).
  for (int j = 0; j < 4; j++) dest[j] = x * mat[0][j] + y * mat[1][j] + z * mat[2][j] + mat[3][j];
}

void bmVanillaMatMultiply33Vector2(float* dest, const TBMatrix mat, const float* vec) {
  // There is no row 3 term, so a translation has no effect, which suits directions and offsets.
  // Only three elements of dest are written.
  const float x = vec[0], y = vec[1], z = vec[2];
  for (int j = 0; j < 3; j++) dest[j] = x * mat[0][j] + y * mat[1][j] + z * mat[2][j];
}
