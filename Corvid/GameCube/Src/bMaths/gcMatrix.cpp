// The platform forms of the hottest matrix operations: the 4 x 4 product, the point and direction
// transforms and the transpose. On this processor they are plain arithmetic laid out row by row (each
// result row is a sum of source rows, which the compiler turns into vector operations), reading every
// input before writing so that a destination may be a source. The sums run in the same order as the
// portable forms, so both give the same results to the bit.
#include "bMaths/matrix.h"

// out = first . second as arrays: row i of out is the sum of second's rows weighted by first's row i.
static inline void bmGCMul44(TBMatrix out, const TBMatrix first, const TBMatrix second) {
  float a[4][4], b[4][4];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) a[i][j] = first[i][j], b[i][j] = second[i][j];
  for (int i = 0; i < 4; i++) {
    float row[4];
    for (int j = 0; j < 4; j++) row[j] = a[i][0] * b[0][j];
    for (int j = 0; j < 4; j++) row[j] = row[j] + a[i][1] * b[1][j];
    for (int j = 0; j < 4; j++) row[j] = row[j] + a[i][2] * b[2][j];
    for (int j = 0; j < 4; j++) row[j] = row[j] + a[i][3] * b[3][j];
    for (int j = 0; j < 4; j++) out[i][j] = row[j];
  }
}

// src2 acts on points first: dest = src2 . src1.
void bmGCMatMultiply44(TBMatrix dest, const TBMatrix src1, const TBMatrix src2) { bmGCMul44(dest, src2, src1); }

void bmGCMatMultiply44(TBMatrix src1, const TBMatrix src2) { bmGCMul44(src1, src2, src1); }

void bmGCMatMultiplyVector(const TBMatrix mat, float* vec) { bmGCMatMultiplyVector2(vec, mat, vec); }

void bmGCMatMultiplyVector2(float* dest, const TBMatrix mat, const float* vec) {
  const float x = vec[0], y = vec[1], z = vec[2], w = vec[3];
  float r[4];
  for (int j = 0; j < 4; j++) r[j] = x * mat[0][j];
  for (int j = 0; j < 4; j++) r[j] = r[j] + y * mat[1][j];
  for (int j = 0; j < 4; j++) r[j] = r[j] + z * mat[2][j];
  for (int j = 0; j < 4; j++) r[j] = r[j] + w * mat[3][j];
  for (int j = 0; j < 4; j++) dest[j] = r[j];
}

void bmGCMatMultiply33Vector(const TBMatrix mat, float* vec) { bmGCMatMultiply33Vector2(vec, mat, vec); }

void bmGCMatMultiply33Vector2(float* dest, const TBMatrix mat, const float* vec) {
  const float x = vec[0], y = vec[1], z = vec[2];
  float r[3];
  for (int j = 0; j < 3; j++) r[j] = x * mat[0][j];
  for (int j = 0; j < 3; j++) r[j] = r[j] + y * mat[1][j];
  for (int j = 0; j < 3; j++) r[j] = r[j] + z * mat[2][j];
  // The fourth component is left as it is.
  for (int j = 0; j < 3; j++) dest[j] = r[j];
}

void bmGCMatTranspose(TBMatrix dest, const TBMatrix src) {
  float t[4][4];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) t[j][i] = src[i][j];
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) dest[i][j] = t[i][j];
}
