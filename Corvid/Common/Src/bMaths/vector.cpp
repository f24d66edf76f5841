// Vector operations and the constant vectors.
#include "bMaths/vector.h"

#include <float.h>
#include <math.h>
#include <string.h>

// Operates on plain float arrays, giving lengths, blends, line and plane geometry, axis rotations
// and variants that use only components 0 and 2. Squared-distance functions feed both the exact
// and the approximate root, and the segment and infinite-line distances share one projection step.
// The line intersection falls back on the infinite-line distance when it has no usable common
// perpendicular. Lengths below FLT_MIN count as zero and are caught before a division. The
// constant vectors carry 1 in their fourth component, which the three-component functions neither
// read nor write.
const TBVector bIdentityVector = {0.0f, 0.0f, 0.0f, 1.0f};
const TBVector bXAxisVector = {1.0f, 0.0f, 0.0f, 1.0f};
const TBVector bNegXAxisVector = {-1.0f, 0.0f, 0.0f, 1.0f};
const TBVector bYAxisVector = {0.0f, 1.0f, 0.0f, 1.0f};
const TBVector bNegYAxisVector = {0.0f, -1.0f, 0.0f, 1.0f};
const TBVector bZAxisVector = {0.0f, 0.0f, 1.0f, 1.0f};
const TBVector bNegZAxisVector = {0.0f, 0.0f, -1.0f, 1.0f};

static inline float bmDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The cheap square root: halve the exponent by integer arithmetic on the float's pattern, then one
// Newton step. The estimate is never below the true root, so the result is never too small.
float bmApproxSqrt(float q) {
  int bits;
  memcpy(&bits, &q, sizeof bits);
  // Subtracting the pattern of 1.0f makes the shift halve the exponent around zero, so inputs
  // below 1 depend on an arithmetic right shift of a negative int. For q = 2 the estimate is 1.5
  // and the Newton step gives about 1.41667. For q = 0 the estimate is a tiny positive number, so
  // the division is defined and the result is tiny rather than exactly 0.
  bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
  float e;
  memcpy(&e, &bits, sizeof e);
  return (q / e + e) * 0.5f;
}

// --- Lengths and distances ---

float bmVanillaVectorNorm(float* dest, const float* src) {
  const float len = sqrtf(bmDot3(src, src));
  // Dividing by such a length could overflow, so the result is a zero vector and a return of 0,
  // which callers can test. Otherwise the length before normalising is returned: {3, 0, 4} gives 5
  // and {0.6, 0, 0.8}.
  if (len < FLT_MIN) {
    dest[0] = dest[1] = dest[2] = 0.0f;
    return 0.0f;
  }
  const float inv = 1.0f / len;
  dest[0] = src[0] * inv;
  dest[1] = src[1] * inv;
  dest[2] = src[2] * inv;
  return len;
}

float bmVanillaVectorNorm4(float* dest, const float* src) {
  const float len = sqrtf(src[0] * src[0] + src[1] * src[1] + src[2] * src[2] + src[3] * src[3]);
  if (len < FLT_MIN) {
    // The degenerate result is {0, 0, 0, 1}, equal to bIdentityVector, rather than all zeros.
    dest[0] = dest[1] = dest[2] = 0.0f;
    dest[3] = 1.0f;
    return 0.0f;
  }
  const float inv = 1.0f / len;
  dest[0] = src[0] * inv;
  dest[1] = src[1] * inv;
  dest[2] = src[2] * inv;
  dest[3] = src[3] * inv;
  return len;
}

float bmVanillaVectorSquaredDistance(const float* src1, const float* src2) {
  const float dx = src1[0] - src2[0], dy = src1[1] - src2[1], dz = src1[2] - src2[2];
  return dx * dx + dy * dy + dz * dz;
}

float bmVanillaVectorDistance(const float* src1, const float* src2) {
  return sqrtf(bmVanillaVectorSquaredDistance(src1, src2));
}

float bmVanillaVectorDistanceApprox(const float* src1, const float* src2) {
  return bmApproxSqrt(bmVanillaVectorSquaredDistance(src1, src2));
}

float bmVanillaVectorScaleToLength(float* dest, const float* src, float length) {
  const float len = sqrtf(bmDot3(src, src));
  // A vector without direction cannot be stretched, so it is copied unchanged. The return value is
  // the old length, not the requested one: {3, 0, 4} scaled to 10 becomes {6, 0, 8} and returns 5.
  if (len < FLT_MIN) {
    dest[0] = src[0];
    dest[1] = src[1];
    dest[2] = src[2];
    return 0.0f;
  }
  const float f = length / len;
  dest[0] = src[0] * f;
  dest[1] = src[1] * f;
  dest[2] = src[2] * f;
  return len;
}

float bmVanillaVectorScaleToLength(float* src, float length) { return bmVanillaVectorScaleToLength(src, src, length); }

float bmVanillaAngleBetweenVectors(const float* vector1, const float* vector2) {
  float n1[3], n2[3];
  bmVanillaVectorNorm(n1, vector1);
  bmVanillaVectorNorm(n2, vector2);
  const float c = bmDot3(n1, n2);
  // Rounding can push the dot product of two unit vectors just past 1 or -1, where acosf would
  // return NaN. A zero-length input normalises to zeros, so c is 0 and the angle comes out as
  // pi/2.
  if (c > 1.0f) return 0.0f;
  if (c < -1.0f) return 3.1415927f;
  return acosf(c);
}

// --- Blending ---

void bmVanillaVectorLerp(float* dest, const float* src1, const float* src2, float t) {
  // t is not clamped: 0 gives src1, 1 gives src2, and values outside that range extrapolate.
  const float u = 1.0f - t;
  for (int i = 0; i < 3; i++) dest[i] = u * src1[i] + t * src2[i];
}

void bmVanillaVectorLerp4(float* dest, const float* src1, const float* src2, float t) {
  const float u = 1.0f - t;
  for (int i = 0; i < 4; i++) dest[i] = u * src1[i] + t * src2[i];
}

void bmVanillaVectorCombine(float* dest, const float* src1, float factor1, const float* src2, float factor2) {
  // The factors are independent and need not add up to 1. Each component is read before it is
  // written, which is what lets the in-place overload pass src1 as dest.
  for (int i = 0; i < 3; i++) dest[i] = src1[i] * factor1 + src2[i] * factor2;
}

void bmVanillaVectorCombine(float* src1, float factor1, const float* src2, float factor2) {
  bmVanillaVectorCombine(src1, src1, factor1, src2, factor2);
}

void bmVanillaVectorCombine4(float* dest, const float* src1, float factor1, const float* src2, float factor2) {
  for (int i = 0; i < 4; i++) dest[i] = src1[i] * factor1 + src2[i] * factor2;
}

// --- Lines and planes ---

static inline void bmCross3(float* dest, const float* a, const float* b) {
  // All three components are computed before the first write, so dest may be a or b.
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  dest[0] = x;
  dest[1] = y;
  dest[2] = z;
}

int bmVanillaVectorIntersectInfiniteLines(const float* start1, const float* end1, const float* start2,
                                          const float* end2, float* d, float* t, float* s) {
  const float d1[3] = {end1[0] - start1[0], end1[1] - start1[1], end1[2] - start1[2]};
  const float d2[3] = {end2[0] - start2[0], end2[1] - start2[1], end2[2] - start2[2]};
  float n[3];
  bmCross3(n, d1, d2);
  const float q = bmDot3(n, n);
  // Parallel lines, or a line of zero length, have no usable common perpendicular. t and s then
  // stay unwritten, and d receives the distance of start2 from the first line.
  if (q < FLT_MIN) {
    if (d) *d = bmVanillaVectorDistanceFromInfiniteLine(start1, end1, start2, nullptr);
    return 0;
  }
  if (t || s) {
    const float w[3] = {start2[0] - start1[0], start2[1] - start1[1], start2[2] - start1[2]};
    float c[3];
    // t and s are fractions of start1-end1 and start2-end2 at the closest points, and may lie
    // outside 0 to 1. For (0,0,0)-(2,0,0) and (1,-1,3)-(1,1,3), n is (0,0,4), q is 16 and c is
    // (4,4,0), so t = s = 8/16 = 0.5 and d = 12/4 = 3.
    bmCross3(c, n, w);
    // Read both parameters before writing: an output may share storage with an input.
    const float tv = bmDot3(d2, c) / q;
    const float sv = bmDot3(d1, c) / q;
    if (t) *t = tv;
    if (s) *s = sv;
  }
  if (d) {
    const float dw[3] = {start1[0] - start2[0], start1[1] - start2[1], start1[2] - start2[2]};
    *d = fabsf(bmDot3(dw, n)) / sqrtf(q);
  }
  return 1;
}

// The shared part of the segment and line distances: projection of point onto the direction start-end.
// Returns 0 (and leaves the outputs) for a zero-length line.
static int bmProjectOntoLine(const float* start, const float* end, const float* point, float* u, float* len,
                             float* proj, float* toPointSq) {
  const float dir[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
  *len = sqrtf(bmDot3(dir, dir));
  // u, proj and toPointSq are still unset here, so callers must test the result before reading
  // them.
  if (*len < FLT_MIN) return 0;
  const float inv = 1.0f / *len;
  u[0] = dir[0] * inv;
  u[1] = dir[1] * inv;
  u[2] = dir[2] * inv;
  const float sp[3] = {point[0] - start[0], point[1] - start[1], point[2] - start[2]};
  *proj = bmDot3(sp, u);
  *toPointSq = bmDot3(sp, sp);
  return 1;
}

static void bmCopy4(float* dest, const float* src) {
  // Four floats are copied, so a start or end point needs a readable fourth component whenever
  // closestPoint is given.
  if (dest) memmove(dest, src, 4 * sizeof(float));
}

// The perpendicular distance from the projection, guarded so that float error never takes the
// square root of a negative number.
static float bmPerpendicular(float toPointSq, float proj) {
  const float p2 = proj * proj;
  return p2 >= toPointSq ? 0.0f : sqrtf(toPointSq - p2);
}

float bmVanillaVectorDistanceFromLineSection(const float* start, const float* end, const float* point,
                                             float* closestPoint) {
  float u[3], len, proj, toPointSq;
  // The short-circuit keeps proj from being read when the projection failed; a zero-length section
  // is treated as its start point.
  if (!bmProjectOntoLine(start, end, point, u, &len, &proj, &toPointSq) || proj <= 0.0f) {
    // The distance is taken before the copy, because closestPoint may be the same array as point.
    const float r = bmVanillaVectorDistance(point, start);
    bmCopy4(closestPoint, start);
    return r;
  }
  if (proj >= len) {
    const float r = bmVanillaVectorDistance(point, end);
    bmCopy4(closestPoint, end);
    return r;
  }
  // For the section (0,0,0)-(10,0,0) and point (4,3,0), proj is 4 and toPointSq is 25, so the
  // distance is sqrt(25 - 16) = 3 and the closest point is (4,0,0).
  const float r = bmPerpendicular(toPointSq, proj);
  // Only three components are written here, whereas the end-point cases also overwrite the fourth.
  if (closestPoint) {
    closestPoint[0] = start[0] + u[0] * proj;
    closestPoint[1] = start[1] + u[1] * proj;
    closestPoint[2] = start[2] + u[2] * proj;
  }
  return r;
}

float bmVanillaVectorDistanceFromInfiniteLine(const float* start, const float* end, const float* point,
                                              float* closestPoint) {
  float u[3], len, proj, toPointSq;
  if (!bmProjectOntoLine(start, end, point, u, &len, &proj, &toPointSq)) {
    const float r = bmVanillaVectorDistance(point, start);
    bmCopy4(closestPoint, start);
    return r;
  }
  // proj is not limited to the section, so the closest point may lie before start or beyond end.
  const float r = bmPerpendicular(toPointSq, proj);
  if (closestPoint) {
    closestPoint[0] = start[0] + u[0] * proj;
    closestPoint[1] = start[1] + u[1] * proj;
    closestPoint[2] = start[2] + u[2] * proj;
  }
  return r;
}

void bmVanillaVectorGetPlaneContainingPoints(float* dest, const float* point1, const float* point2,
                                             const float* point3) {
  const float a[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
  const float b[3] = {point3[0] - point1[0], point3[1] - point1[1], point3[2] - point1[2]};
  float n[3];
  bmCross3(n, a, b);
  bmVanillaVectorNorm(n, n);
  // Points p on the plane satisfy dot(n, p) = dest[3], with no sign change. (0,5,0), (0,5,1),
  // (1,5,0) give {0, 1, 0, 5}; swapping the last two points flips the normal. Collinear points
  // give four zeros.
  const float w = bmDot3(n, point1);
  dest[0] = n[0];
  dest[1] = n[1];
  dest[2] = n[2];
  dest[3] = w;
}

// --- Rotations ---

void bmVanillaVectorRotateX(float* dest, const float* src, float xrads) {
  const float c = cosf(xrads), s = sinf(xrads);
  // Both inputs are saved before dest is written, since the in-place overload passes the same
  // array twice.
  const float y = src[1], z = src[2];
  dest[0] = src[0];
  dest[1] = c * y - s * z;
  dest[2] = s * y + c * z;
}

void bmVanillaVectorRotateX(float* src, float xrads) { bmVanillaVectorRotateX(src, src, xrads); }

void bmVanillaVectorRotateY(float* dest, const float* src, float yrads) {
  const float c = cosf(yrads), s = sinf(yrads);
  const float x = src[0], z = src[2];
  dest[0] = c * x + s * z;
  dest[1] = src[1];
  dest[2] = c * z - s * x;
}

void bmVanillaVectorRotateY(float* src, float yrads) { bmVanillaVectorRotateY(src, src, yrads); }

void bmVanillaVectorRotateZ(float* dest, const float* src, float zrads) {
  const float c = cosf(zrads), s = sinf(zrads);
  const float x = src[0], y = src[1];
  // A positive quarter turn takes {1, 0, 0} to {0, -1, 0}, while RotateX takes {0, 1, 0} to {0, 0,
  // 1}.
  dest[0] = c * x + s * y;
  dest[1] = c * y - s * x;
  dest[2] = src[2];
}

void bmVanillaVectorRotateXY(float* dest, const float* src, float xrads, float yrads) {
  // X is applied first and Y then turns that result in place; swapping the calls gives a different
  // rotation.
  bmVanillaVectorRotateX(dest, src, xrads);
  bmVanillaVectorRotateY(dest, dest, yrads);
}

void bmVanillaVectorRotateXY(float* src, float xrads, float yrads) { bmVanillaVectorRotateXY(src, src, xrads, yrads); }

void bmVanillaVectorRotateYZ(float* dest, const float* src, float yrads, float zrads) {
  bmVanillaVectorRotateY(dest, src, yrads);
  bmVanillaVectorRotateZ(dest, dest, zrads);
}

// --- The ground plane ---

float bmVectorXZSquaredDistance(const float* src1, const float* src2) {
  const float dx = src1[0] - src2[0], dz = src1[2] - src2[2];
  return dx * dx + dz * dz;
}

float bmVectorXZDistance(const float* src1, const float* src2) { return sqrtf(bmVectorXZSquaredDistance(src1, src2)); }

float bmVectorXZDistanceApprox(const float* src1, const float* src2) {
  return bmApproxSqrt(bmVectorXZSquaredDistance(src1, src2));
}

float bmVectorXZNorm(float* dest, const float* src) {
  const float len = sqrtf(src[0] * src[0] + src[2] * src[2]);
  if (len < FLT_MIN) {
    // dest[1] is left as it was, here and in the normal case, so a separate dest needs its height
    // set by the caller.
    dest[0] = dest[2] = 0.0f;
    return 0.0f;
  }
  const float x = src[0], z = src[2];
  dest[0] = x / len;
  dest[2] = z / len;
  return len;
}

float bmVectorXZScaleToLength(float* src, float length) {
  const float len = sqrtf(src[0] * src[0] + src[2] * src[2]);
  // A vector too short to scale stays unchanged, and its tiny length is returned as measured, not
  // rounded to 0.
  if (len >= FLT_MIN) {
    const float f = length / len;
    src[0] *= f;
    src[2] *= f;
  }
  return len;
}

void bmVectorXZLerp(float* dest, const float* src1, const float* src2, float t) {
  const float u = 1.0f - t;
  // Component 1 is skipped, so blending in place keeps the height already in dest.
  dest[0] = u * src1[0] + t * src2[0];
  dest[2] = u * src1[2] + t * src2[2];
}
