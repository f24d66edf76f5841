// The matrix library. Conventions (restated from mathsTypes.h because every caller depends on them):
//   - m[i][j]: i is the row, j the column.
//   - Points are row vectors on the left: p' = p . M; translation in row 3; rows 0, 1, 2 are the X (right),
//     Y (up) and Z (forward) axes; a left-handed frame; radians.
//   - Builders: a positive angle about X turns +Y toward +Z, about Y +Z toward +X, about Z +X toward +Y.
//   - bmGCMatMultiply44(dest, src1, src2): dest = src2 . src1 as arrays, so src2 acts on points FIRST.
//
// Single-axis rotations (c, s = cosf, sinf of the angle):
//   X: rows (1, 0, 0), (0, c, s), (0, -s, c)
//   Y: rows (c, 0, -s), (0, 1, 0), (s, 0, c)
//   Z: rows (c, s, 0), (-s, c, 0), (0, 0, 1)
// A builder whose name lists the axes A, B, C makes R_C . R_B . R_A as arrays: a point is rotated about
// the LAST-named axis first. Angles are always passed as x, y, z whatever the order.
//
// Name parts: Vanilla = portable form; GC = the platform form of the hot operations (same results as the
// portable twin, except where a function names a difference in the use of w); 44 = the whole matrix;
// 33 = the upper-left 3 x 3 only (w neither used nor written); Vector = in place; Vector2 = to a separate
// destination (which may be the source); WithW = the vector's own w is used; Pre / Post = applied to
// points before / after the given matrix.
//
// Unless a function says otherwise, a destination may be the same array as a source.
#pragma once
#include "bMaths/mathsTypes.h"

// --- Building matrices (all sixteen elements written unless noted) ---
/// Identity with row 3 = (x, y, z, 1).
void bmVanillaMatTranslate(TBMatrix mat, float x, float y, float z);
/// Diagonal (x, y, z, 1), all else 0.
void bmVanillaMatScale(TBMatrix mat, float x, float y, float z);
/// Rotation about X (table above).
void bmVanillaMatXRotation(TBMatrix mat, float radians);
/// Rotation about Y (table above): maps forward (0, 0, 1) to (sin, 0, cos).
void bmVanillaMatYRotation(TBMatrix mat, float radians);
/// Rotation about Z (table above).
void bmVanillaMatZRotation(TBMatrix mat, float radians);
/// R_Y . R_X: a point is rotated about Y, then about X.
void bmVanillaMatXYRotation(TBMatrix dest, float x, float y);
/// R_X . R_Y: a point is rotated about X, then about Y.
void bmVanillaMatYXRotation(TBMatrix dest, float x, float y);
/// R_Z . R_Y . R_X (Z first).
void bmVanillaMatXYZRotation(TBMatrix dest, float x, float y, float z);
/// R_Y . R_Z . R_X (Y first).
void bmVanillaMatXZYRotation(TBMatrix dest, float x, float y, float z);
/// R_Z . R_X . R_Y (Z first).
void bmVanillaMatYXZRotation(TBMatrix dest, float x, float y, float z);
/// R_X . R_Z . R_Y (X first).
void bmVanillaMatYZXRotation(TBMatrix dest, float x, float y, float z);
/// R_Y . R_X . R_Z (Y first).
void bmVanillaMatZXYRotation(TBMatrix dest, float x, float y, float z);
/// R_X . R_Y . R_Z (X first).
void bmVanillaMatZYXRotation(TBMatrix dest, float x, float y, float z);
/// Diagonal (scale x, y, z, 1) with row 3 = (trans x, y, z, 1).
void bmVanillaMatTransScale(TBMatrix dest, const float* trans, const float* scale);
/// The 3 x 3 of orientation (not transposed), column 3 of rows 0-2 = 0, row 3 = (x, y, z, 1). When dest
/// is orientation itself only m[3][0], m[3][1], m[3][2] are written.
void bmVanillaMatTransOr(TBMatrix dest, float xTrans, float yTrans, float zTrans, const TBMatrix orientation);
/// As bmVanillaMatTransOr with rows 0, 1, 2 of the 3 x 3 scaled by xScale, yScale, zScale: scale first,
/// then rotation, then translation. All sixteen elements are written, also in place.
void bmVanillaMatTransOrScale(TBMatrix dest, float xTrans, float yTrans, float zTrans, const TBMatrix orientation,
                              float xScale, float yScale, float zScale);

// --- Changing matrices ---
/// mat = R_Y(radians) . mat: the rotation acts on points first, in the matrix's own frame; row 3 stays.
void bmVanillaMatCombineYRotation(TBMatrix mat, float radians);
/// mat = R_Z(radians) . mat: the rotation acts on points first, in the matrix's own frame; row 3 stays.
void bmVanillaMatCombineZRotation(TBMatrix mat, float radians);
/// Rows 0, 1, 2 (all four columns) of src times scale x, y, z; row 3 copied: the scale acts before src.
void bmVanillaMatPreApplyScale(TBMatrix dest, const TBMatrix src, const float* scale);
/// Columns 0, 1, 2 of every row times scale x, y, z; column 3 copied: the scale acts after src.
void bmVanillaMatPostApplyScale(TBMatrix dest, const TBMatrix src, const float* scale);
/// dest[i][j] = src[i][j] + trans[j] * src[i][3] for j = 0..2: the translation acts after src. Column 3 of
/// dest is not written (a separate dest keeps what it held there).
void bmVanillaMatPostApplyTrans(TBMatrix dest, const TBMatrix src, const float* trans);

// --- Products and transforms ---
/// dest = src2 . src1 as arrays (src2 acts first), all sixteen elements; dest may be src1 and/or src2.
void bmGCMatMultiply44(TBMatrix dest, const TBMatrix src1, const TBMatrix src2);
/// src1 = src2 . src1 (src2 acts first, then the old src1); src2 may be src1.
void bmGCMatMultiply44(TBMatrix src1, const TBMatrix src2);
/// The same product as bmGCMatMultiply44 for operands without alignment; dest must be a third array.
void bmVanillaMatMultiplyUnaligned44(TBMatrix dest, const TBMatrix src1, const TBMatrix src2);
/// vec = vec . mat over four components, with vec's own w, in place.
void bmGCMatMultiplyVector(const TBMatrix mat, float* vec);
/// The same as bmGCMatMultiplyVector.
void bmVanillaMatMultiplyVectorWithW(const TBMatrix mat, float* vec);
/// dest[0..3] = vec . mat with vec's own w (so row 3 is scaled by vec[3]).
void bmGCMatMultiplyVector2(float* dest, const TBMatrix mat, const float* vec);
/// dest[0..3] = (vec x, y, z, 1) . mat: w is taken as 1 and vec[3] is not read. Equals
/// bmGCMatMultiplyVector2 only when vec[3] = 1.
void bmVanillaMatMultiplyVector2(float* dest, const TBMatrix mat, const float* vec);
/// vec x, y, z = (vec x, y, z) . the upper 3 x 3 of mat; vec[3] untouched.
void bmGCMatMultiply33Vector(const TBMatrix mat, float* vec);
/// dest x, y, z = (vec x, y, z) . the upper 3 x 3 of mat; dest[3] untouched.
void bmGCMatMultiply33Vector2(float* dest, const TBMatrix mat, const float* vec);
/// The same as bmGCMatMultiply33Vector2.
void bmVanillaMatMultiply33Vector2(float* dest, const TBMatrix mat, const float* vec);
/// dest[i][j] = src[j][i]; in place allowed.
void bmGCMatTranspose(TBMatrix dest, const TBMatrix src);

// --- Analysis ---
/// The Euler angles of mat's rotation part for the builder of the same order: given back to that builder
/// they rebuild the matrix. Returns 1 when unique; 0 at a gimbal pole (middle angle within 0.0005 of
/// +-pi/2), where the angle applied to points first is set to 0 and the remaining one takes the whole
/// combined turn. Each output pointer may be NULL.
int bmVanillaMatFactorXYZ(const TBMatrix mat, float* xRot, float* yRot, float* zRot);
int bmVanillaMatFactorYXZ(const TBMatrix mat, float* xRot, float* yRot, float* zRot);
int bmVanillaMatFactorYZX(const TBMatrix mat, float* xRot, float* yRot, float* zRot);
int bmVanillaMatFactorZXY(const TBMatrix mat, float* xRot, float* yRot, float* zRot);
/// x[0..2] approximately solving x . (upper 3 x 3 of A) = b by two Gauss-Seidel sweeps: exact for a
/// diagonal A, good for strongly diagonal ones (inertia tensors). A zero diagonal element gives inf/NaN.
void bmVanillaMatrix33Solve(const TBMatrix A, float* x, const float* b);
/// dest = the inverse of in's affine part (in's column 3 is ignored); returns 1. Returns 0 and leaves
/// dest untouched when the 3 x 3 part is singular (relative test on the determinant).
int bmVanillaMatInverse(TBMatrix dest, const TBMatrix in);
/// dest = the inverse of in's affine part without a singularity test (a singular input gives inf/NaN).
void bmVanillaMatInverseNonSingular(TBMatrix dest, const TBMatrix in);
/// pos = (m[3][0], m[3][1], m[3][2], 1); scale = (sx, sy, sz, 1) from the Gram-Schmidt rows; orientation =
/// the quaternion of the orthonormalised rows. A mirroring matrix gives all three scales negative.
void bmVanillaMatDecompose(const TBMatrix mat, float* pos, float* scale, float* orientation);
