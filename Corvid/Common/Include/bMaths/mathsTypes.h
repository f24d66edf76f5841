// The value types of the maths module and the conventions that the whole system relies on.
//
// Matrices (TBMatrix) are 4 x 4 floats m[i][j], the first index i the row 0..3, the second index j
// the column 0..3; as a flat array the element m[i][j] is at 4i + j.
//
//  1. Points are ROW vectors multiplied on the left: p' = p . M, that is
//       p'[j] = p[0]*m[0][j] + p[1]*m[1][j] + p[2]*m[2][j] + p[3]*m[3][j];  a point has p[3] = 1.
//  2. Row 3 holds the translation (m[3][0], m[3][1], m[3][2]) = (x, y, z), m[3][3] = 1 in an affine
//     matrix. Rows 0, 1 and 2 are the images of the X, Y and Z axes: X is right, Y is up, Z is forward.
//     Column 3 of rows 0 to 2 is 0 in an affine matrix; only projection matrices use it.
//  3. X right, Y up, Z forward: the frame is LEFT-HANDED.
//  4. Angles are radians everywhere.
//  5. Matrix builders: a positive angle about X turns +Y toward +Z, about Y turns +Z toward +X, about
//     Z turns +X toward +Y.
//  6. Product order: bmGCMatMultiply44(dest, src1, src2) computes dest[i][j] = sum_k src2[i][k]*src1[k][j],
//     as arrays dest = src2 . src1: a point is transformed by src2 FIRST and by src1 second.
//  7. Quaternions turn the other way: the matrix of the quaternion of angle a about an axis equals the
//     matrix builder of angle -a about that axis. bmVanillaQuatMultiply(dest, q1, q2) = q1 (x) q2 and
//     M(q1 (x) q2) = M(q1) . M(q2): q1 acts on points first (the opposite operand order to the matrices).
//
// Vectors (TBVector) are x, y, z, w; the 3-vector operations read and write only x, y and z.
// Quaternions (TBQuaternion) are x, y, z, w with (x, y, z) = sin(a/2) * axis and w = cos(a/2).
// Every value is owned by the caller; no operation of the module allocates or keeps state (apart from
// the shared random generator, see scalar.h).
#pragma once

typedef float TBMatrix[4][4];
typedef float TBVector[4];
typedef float TBVector2D[2];
typedef float TBQuaternion[4];

// --- Constants (read-only) ---
/// The 4 x 4 identity matrix.
extern const TBMatrix bIdentityMatrix;
/// Sixteen zeros.
extern const TBMatrix bZeroMatrix;
/// (0, 0, 0, 1).
extern const TBVector bIdentityVector;
/// The axes, each with w = 1: (1, 0, 0, 1), (-1, 0, 0, 1), (0, 1, 0, 1), (0, -1, 0, 1), (0, 0, 1, 1), (0, 0, -1, 1).
extern const TBVector bXAxisVector, bNegXAxisVector, bYAxisVector, bNegYAxisVector, bZAxisVector, bNegZAxisVector;
/// (0, 0, 0, 1).
extern const TBQuaternion bIdentityQuaternion;
/// The orientations of a direction straight up, (-0.71, 0, 0, 0.71), and straight down, (0.71, 0, 0, 0.71).
/// 0.71 rather than 0.7071: their length is 1.0041, kept so for every caller that compares against them.
extern const TBQuaternion bUpQuaternion, bDownQuaternion;
/// (0.707107, 0, 0, 0.707107): its matrix maps +Z onto +Y.
extern const TBQuaternion qZtoY;
