// Vector operations.
#include <float.h>

#include "mathsTestUtil.h"

// Checks the vector functions on small worked examples, with random vectors where a matrix builder
// can supply the answer. Vectors have four floats, but many functions work on x, y, z alone, so
// destinations start with an odd value in w that shows whether it was written. The normalising and
// scaling functions return the length the source had before, and several tests feed them zero
// vectors. Other tests cover distances to lines, angles, planes, rotations and blends.
TEST(Vector, NormOfZeroGivesZeroAndLeavesW) {
  const float zero[4] = {0.0f, 0.0f, 0.0f, 7.0f};
  float dest[4] = {9.0f, 9.0f, 9.0f, 5.0f};
  EXPECT_EQ(bmVanillaVectorNorm(dest, zero), 0.0f);
  const float expected[4] = {0.0f, 0.0f, 0.0f, 5.0f};
  EXPECT_TRUE(FloatsNear(dest, expected, 4, 0.0f));

  const float zero4[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // The four-component form cannot leave w alone. For a zero source it writes 0, 0, 0, 1, which is
  // still of unit length.
  EXPECT_EQ(bmVanillaVectorNorm4(dest, zero4), 0.0f);
  const float expected4[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(FloatsNear(dest, expected4, 4, 0.0f));
}

TEST(Vector, NormInPlaceReturnsTheLength) {
  float v[4] = {3.0f, 0.0f, 4.0f, 2.0f};
  // Source and destination are the same array. The length covers x, y, z only: sqrt(9 + 16) = 5,
  // with the 2 in w neither counted nor scaled.
  EXPECT_FLOAT_EQ(bmVanillaVectorNorm(v, v), 5.0f);
  const float expected[4] = {0.6f, 0.0f, 0.8f, 2.0f};
  EXPECT_TRUE(FloatsNear(v, expected, 4, 1e-7f));
  float v4[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_FLOAT_EQ(bmVanillaVectorNorm4(v4, v4), 2.0f);
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  EXPECT_TRUE(FloatsNear(v4, half, 4, 0.0f));
}

TEST(Vector, ScaleToLengthScalesOrCopiesAZeroSource) {
  const float src[4] = {3.0f, 0.0f, 4.0f, 1.0f};
  float dest[4] = {0.0f, 0.0f, 0.0f, 9.0f};
  // Returns the old length 5, not the requested 10. The factor is 10 / 5 = 2, and w keeps its 9.
  EXPECT_FLOAT_EQ(bmVanillaVectorScaleToLength(dest, src, 10.0f), 5.0f);
  const float expected[4] = {6.0f, 0.0f, 8.0f, 9.0f};
  EXPECT_TRUE(FloatsNear(dest, expected, 4, 1e-6f));

  const float tiny[4] = {1e-39f, 0.0f, 0.0f, 1.0f};
  // The square of 1e-39 underflows to 0 in float, so the vector counts as having no length and is
  // copied unscaled.
  EXPECT_EQ(bmVanillaVectorScaleToLength(dest, tiny, 10.0f), 0.0f);
  EXPECT_EQ(dest[0], 1e-39f);

  float inPlace[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The in-place overload must leave a zero vector at zero and not divide by its length.
  EXPECT_EQ(bmVanillaVectorScaleToLength(inPlace, 3.0f), 0.0f);
  EXPECT_EQ(inPlace[0], 0.0f);
}

// These functions take lengths and distances from x and z alone, and y and w of the destination
// stay as they were.
TEST(Vector, GroundPlaneOperationsLeaveY) {
  float v[4] = {3.0f, 5.0f, 4.0f, 1.0f};
  EXPECT_FLOAT_EQ(bmVectorXZScaleToLength(v, 10.0f), 5.0f);
  const float scaled[4] = {6.0f, 5.0f, 8.0f, 1.0f};
  EXPECT_TRUE(FloatsNear(v, scaled, 4, 1e-6f));

  const float src[4] = {3.0f, 5.0f, 4.0f, 1.0f};
  float dest[4] = {0.0f, -2.0f, 0.0f, 7.0f};
  EXPECT_FLOAT_EQ(bmVectorXZNorm(dest, src), 5.0f);
  const float norm[4] = {0.6f, -2.0f, 0.8f, 7.0f};
  EXPECT_TRUE(FloatsNear(dest, norm, 4, 1e-7f));

  const float a[4] = {0.0f, 100.0f, 0.0f, 1.0f}, b[4] = {3.0f, -50.0f, 4.0f, 1.0f};
  // The heights differ by 150, yet the distance is the 3-4-5 result of x and z.
  EXPECT_FLOAT_EQ(bmVectorXZDistance(a, b), 5.0f);
  EXPECT_FLOAT_EQ(bmVectorXZSquaredDistance(a, b), 25.0f);
  EXPECT_NEAR(bmVectorXZDistanceApprox(a, b), 5.0f, 5.0f * 0.002f);
  float lerp[4] = {0.0f, 42.0f, 0.0f, 0.0f};
  bmVectorXZLerp(lerp, a, b, 0.5f);
  const float half[4] = {1.5f, 42.0f, 2.0f, 0.0f};
  EXPECT_TRUE(FloatsNear(lerp, half, 4, 0.0f));
}

TEST(Vector, ApproximateDistanceMatchesItsWorkedValues) {
  const float o[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float three[4] = {3.0f, 0.0f, 0.0f, 1.0f}, two[4] = {0.0f, 2.0f, 0.0f, 1.0f};
  EXPECT_NEAR(bmVanillaVectorDistanceApprox(o, three), 3.0025f, 1e-6f);
  EXPECT_EQ(bmVanillaVectorDistanceApprox(o, two), 2.0f);
  // Equal points give a tiny positive number, not 0, so a result of this function must not be
  // tested against zero.
  EXPECT_NEAR(bmVanillaVectorDistanceApprox(o, o), 4.07e-20f, 0.01e-20f);
  // Never too small, at most about 0.18 % too large.
  for (float q = 0.01f; q < 1000.0f; q *= 1.01f) {
    const float p[4] = {sqrtf(q), 0.0f, 0.0f, 1.0f};
    const float approx = bmVanillaVectorDistanceApprox(o, p), exact = sqrtf(q);
    EXPECT_GE(approx, exact * (1.0f - 1e-6f)) << q;
    EXPECT_LE(approx, exact * 1.0019f) << q;
  }
}

TEST(Vector, InfiniteLinesMeetOrAreParallel) {
  const float s1[4] = {0, 0, 0, 1}, e1[4] = {2, 0, 0, 1};
  const float s2[4] = {1, 1, -1, 1}, e2[4] = {1, 1, 1, 1};
  float d = -1, t = -1, s = -1;
  // Returning 1 means that there is one nearest pair of points, not that the lines touch. Here the
  // points are (1, 0, 0) and (1, 1, 0), each halfway along its line, 1 apart.
  EXPECT_EQ(bmVanillaVectorIntersectInfiniteLines(s1, e1, s2, e2, &d, &t, &s), 1);
  EXPECT_FLOAT_EQ(d, 1.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_EQ(bmVanillaVectorIntersectInfiniteLines(s1, e1, s2, e2, nullptr, nullptr, nullptr), 1);

  const float s3[4] = {0, 3, 0, 1}, e3[4] = {5, 3, 0, 1};
  d = -1, t = -1, s = -1;
  // Parallel lines have no single nearest pair: the distance is still written, but t and s keep
  // their -1.
  EXPECT_EQ(bmVanillaVectorIntersectInfiniteLines(s1, e1, s3, e3, &d, &t, &s), 0);
  EXPECT_FLOAT_EQ(d, 3.0f);
  EXPECT_EQ(t, -1.0f);
  EXPECT_EQ(s, -1.0f);
}

TEST(Vector, DistanceFromSegmentAndLine) {
  // The different w values, 11 and 12, show which end point was copied into closest.
  const float start[4] = {0, 0, 0, 11}, end[4] = {10, 0, 0, 12};
  struct {
    float point[4];
    float segment;
    float closest[4];
    float line;
  } const cases[] = {
      {{-3, 4, 0, 1}, 5.0f, {0, 0, 0, 11}, 4.0f},    // before the start: the start, w copied
      {{13, 4, 0, 1}, 5.0f, {10, 0, 0, 12}, 4.0f},   // beyond the end: the end, w copied
      {{5, 2, 0, 1}, 2.0f, {5, 0, 0, -99}, 2.0f},    // inside: w untouched
  };
  for (const auto& c : cases) {
    float closest[4] = {0, 0, 0, -99};
    EXPECT_FLOAT_EQ(bmVanillaVectorDistanceFromLineSection(start, end, c.point, closest), c.segment);
    EXPECT_TRUE(FloatsNear(closest, c.closest, 4, 1e-6f));
    EXPECT_FLOAT_EQ(bmVanillaVectorDistanceFromLineSection(start, end, c.point, nullptr), c.segment);
    EXPECT_FLOAT_EQ(bmVanillaVectorDistanceFromInfiniteLine(start, end, c.point, closest), c.line);
    // The line runs along X, so the foot of the perpendicular has the point's own x, even at -3 or
    // 13.
    EXPECT_FLOAT_EQ(closest[0], c.point[0]);  // the foot lies beyond the ends too
  }
  // A zero-length segment is its start point.
  const float p[4] = {3, 4, 0, 1};
  float closest[4];
  EXPECT_FLOAT_EQ(bmVanillaVectorDistanceFromLineSection(start, start, p, closest), 5.0f);
  EXPECT_TRUE(FloatsNear(closest, start, 4, 0.0f));
  // Without a direction the line also shrinks to its start point, and the distance is 5 by 3-4-5.
  EXPECT_FLOAT_EQ(bmVanillaVectorDistanceFromInfiniteLine(start, start, p, closest), 5.0f);
}

TEST(Vector, PointOnTheSegmentNeverGivesNaN) {
  // The perpendicular's square may come out a hair negative in float; the distance is then 0, never
  // NaN. (The subtraction of two squares costs precision: a few thousandths at a distance of 8.)
  const float start[4] = {0.1f, 0.2f, 0.3f, 1}, end[4] = {7.7f, 3.3f, -1.9f, 1};
  for (float t = 0.05f; t < 1.0f; t += 0.05f) {
    float p[4];
    bmVanillaVectorLerp(p, start, end, t);
    const float d = bmVanillaVectorDistanceFromLineSection(start, end, p, nullptr);
    // A comparison with NaN is false, so d >= 0 rejects it as well as negative values.
    EXPECT_TRUE(d >= 0.0f && d < 1e-2f) << t << " " << d;
  }
}

TEST(Vector, AngleBetweenVectors) {
  const float x[4] = {1, 0, 0, 1}, negx[4] = {-2, 0, 0, 1}, y[4] = {0, 3, 0, 1}, zero[4] = {0, 0, 0, 1};
  EXPECT_FLOAT_EQ(bmVanillaAngleBetweenVectors(x, negx), 3.1415927f);
  EXPECT_FLOAT_EQ(bmVanillaAngleBetweenVectors(x, y), BM_HALFPI);
  // A zero vector has no direction. The result is then a quarter turn, as for perpendicular
  // vectors.
  EXPECT_FLOAT_EQ(bmVanillaAngleBetweenVectors(zero, x), BM_HALFPI);
  EXPECT_FLOAT_EQ(bmVanillaAngleBetweenVectors(zero, zero), BM_HALFPI);
  EXPECT_EQ(bmVanillaAngleBetweenVectors(y, y), 0.0f);
}

TEST(Vector, PlaneThroughThreePoints) {
  const float p1[4] = {0, 0, 5, 1}, p2[4] = {1, 0, 5, 1}, p3[4] = {0, 1, 5, 1};
  float plane[4];
  bmVanillaVectorGetPlaneContainingPoints(plane, p1, p2, p3);
  // The normal comes first, then its dot product with a point of the plane: 0, 0, 1 and 5. A point
  // p lies on the plane when normal . p equals the fourth value.
  const float expected[4] = {0, 0, 1, 5};
  EXPECT_TRUE(FloatsNear(plane, expected, 4, 0.0f));
  // Now all three points lie on one line and fix no plane, so all four values become 0.
  const float q3[4] = {2, 0, 5, 1};
  bmVanillaVectorGetPlaneContainingPoints(plane, p1, p2, q3);
  const float none[4] = {0, 0, 0, 0};
  EXPECT_TRUE(FloatsNear(plane, none, 4, 0.0f));
}

// The X and Y rotations turn the same way as the matrix builders, the Z rotation the opposite way.
// A caller replacing one by the other must negate the Z angle.
TEST(Vector, RotationsFollowTheirSense) {
  const float x[4] = {1, 0, 0, 7}, z[4] = {0, 0, 1, 7}, y[4] = {0, 1, 0, 7};
  float r[4] = {0, 0, 0, -1};
  bmVanillaVectorRotateZ(r, x, BM_HALFPI);
  const float negY[4] = {0, -1, 0, -1};  // opposite to the matrix builder; w not written
  EXPECT_TRUE(FloatsNear(r, negY, 4, 1e-6f));
  TBMatrix m;
  bmVanillaMatZRotation(m, BM_HALFPI);
  float mx[4] = {1, 0, 0, 1};
  bmGCMatMultiplyVector(m, mx);
  const float posY[4] = {0, 1, 0, 1};
  EXPECT_TRUE(FloatsNear(mx, posY, 4, 1e-6f));

  bmVanillaVectorRotateY(r, z, BM_HALFPI);
  const float posX[4] = {1, 0, 0, -1};
  EXPECT_TRUE(FloatsNear(r, posX, 4, 1e-6f));
  bmVanillaVectorRotateX(r, y, BM_HALFPI);
  const float posZ[4] = {0, 0, 1, -1};  // like bmVanillaMatXRotation: +Y toward +Z
  EXPECT_TRUE(FloatsNear(r, posZ, 4, 1e-6f));

  // X first, then Y: +Y goes to +Z, then +Z to +X.
  float v[4] = {0, 1, 0, 3};
  bmVanillaVectorRotateXY(v, BM_HALFPI, BM_HALFPI);
  const float xy[4] = {1, 0, 0, 3};
  EXPECT_TRUE(FloatsNear(v, xy, 4, 1e-6f));
  // Y first, then Z: +Z goes to +X, then +X to -Y.
  bmVanillaVectorRotateYZ(r, z, BM_HALFPI, BM_HALFPI);
  // The same r is used again: its w is still -1, as the sources' 7 is not copied.
  EXPECT_TRUE(FloatsNear(r, negY, 4, 1e-6f));
}

// Covers X and Y only, since the Z rotation has the opposite sense. Three components are compared
// because byVector's w is never set.
TEST(Vector, RotationsEqualTheMatrixBuilders) {
  TestRandom rng(7);
  for (int i = 0; i < 50; i++) {
    const float a = rng.Next(-6.0f, 6.0f);
    const float v[4] = {rng.Next(-5, 5), rng.Next(-5, 5), rng.Next(-5, 5), 1.0f};
    float byVector[4], byMatrix[4];
    TBMatrix m;
    bmVanillaVectorRotateX(byVector, v, a);
    bmVanillaMatXRotation(m, a);
    bmGCMatMultiply33Vector2(byMatrix, m, v);
    EXPECT_TRUE(FloatsNear(byVector, byMatrix, 3, 1e-5f));
    bmVanillaVectorRotateY(byVector, v, a);
    bmVanillaMatYRotation(m, a);
    bmGCMatMultiply33Vector2(byMatrix, m, v);
    EXPECT_TRUE(FloatsNear(byVector, byMatrix, 3, 1e-5f));
  }
}

TEST(Vector, BlendsAndCombinations) {
  const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  float d[4] = {0, 0, 0, -1};
  // x is 1 + 0.25 * (5 - 1) = 2, and w keeps its -1.
  bmVanillaVectorLerp(d, a, b, 0.25f);
  const float lerp[4] = {2, 3, 4, -1};
  EXPECT_TRUE(FloatsNear(d, lerp, 4, 0.0f));
  // Goes past b: 1 + 1.5 * 4 = 7. This form also blends w, giving 10, which the three-component
  // calls below then leave in place.
  bmVanillaVectorLerp4(d, a, b, 1.5f);  // not clamped
  const float lerp4[4] = {7, 8, 9, 10};
  EXPECT_TRUE(FloatsNear(d, lerp4, 4, 0.0f));
  bmVanillaVectorCombine(d, a, 2.0f, b, -1.0f);
  const float comb[4] = {-3, -2, -1, 10};
  EXPECT_TRUE(FloatsNear(d, comb, 4, 0.0f));
  // Scales d itself and adds a: 0.5 * -3 + 1 = -0.5. It builds on the result of the call before.
  bmVanillaVectorCombine(d, 0.5f, a, 1.0f);
  const float combIn[4] = {-0.5f, 1, 2.5f, 10};
  EXPECT_TRUE(FloatsNear(d, combIn, 4, 0.0f));
  bmVanillaVectorCombine4(d, a, 1.0f, b, 1.0f);
  const float comb4[4] = {6, 8, 10, 12};
  EXPECT_TRUE(FloatsNear(d, comb4, 4, 0.0f));
  // Three differences of 4 give 3 * 16 = 48; counting w would give 64.
  EXPECT_FLOAT_EQ(bmVanillaVectorSquaredDistance(a, b), 48.0f);
  EXPECT_FLOAT_EQ(bmVanillaVectorDistance(a, b), sqrtf(48.0f));
}
