// Geometry against segments and lines, 2D crossings, and inertia tensors.
#include <string.h>

#include "mathsTestUtil.h"

// Checks closest points, distances, 2D crossings and inertia tensors against tables of worked
// cases. Several output arrays are filled with marker values beforehand, so that a component which
// a call must leave alone can be told from one it writes. The tensor table is run twice per body
// type, with bit 0 of flags clear and set, which exchanges the Y and Z moments, and ExpectTensor
// then checks all sixteen elements. The last test builds on that by shifting a sphere's tensor and
// summing two of them.
TEST(Geom, ClosestPointOnOriginSegment) {
  // The segment runs from the origin to this point; w is 3 so that a copy of the end point can be
  // recognised.
  const float e[4] = {10, 0, 0, 3};
  struct {
    float p[4];
    float t;
    float closest[4];
  } const cases[] = {
      {{-3, 4, 0, 1}, 0.0f, {0, 0, 0, 1}},   // before the start
      {{13, 4, 0, 1}, 1.0f, {10, 0, 0, 3}},  // beyond the end: e with its w
      {{5, 2, 0, 1}, 0.5f, {5, 0, 0, -9}},   // inside: w untouched
  };
  for (const auto& c : cases) {
    float closest[4] = {7, 7, 7, -9};
    // The parameter is p . e / |e|^2 held to 0..1: 50 / 100 gives 0.5, -30 / 100 becomes 0 and 130
    // / 100 becomes 1.
    EXPECT_FLOAT_EQ(bmGeomGetClosestPointOnOriginLineSegment(e, c.p, closest), c.t);
    EXPECT_TRUE(FloatsNear(closest, c.closest, 4, 0.0f));
  }
  // A zero-length segment is its start point, never 0 / 0.
  const float zero[4] = {0, 0, 0, 1}, p[4] = {1, 2, 3, 1};
  float closest[4];
  // A NaN from dividing by the zero length would fail this, as NaN equals nothing.
  EXPECT_EQ(bmGeomGetClosestPointOnOriginLineSegment(zero, p, closest), 0.0f);
  const float origin[4] = {0, 0, 0, 1};
  EXPECT_TRUE(FloatsNear(closest, origin, 4, 0.0f));
}

TEST(Geom, DistanceFromCollisionLineAndInfiniteLine) {
  _TBCollisionLine line = {{1, 1, 1, 1}, {11, 1, 1, 1}};
  struct {
    float p[4];
    // For (-2, 5, 1) the segment's nearest point is its start, 3 and 4 away, so 5; the infinite
    // line passes straight below, so 4.
    float segment, infinite;
    float closestSeg[3], closestInf[3];
  } const cases[] = {
      {{-2, 5, 1, 1}, 5.0f, 4.0f, {1, 1, 1}, {-2, 1, 1}},
      {{14, 5, 1, 1}, 5.0f, 4.0f, {11, 1, 1}, {14, 1, 1}},
      {{6, 3, 1, 1}, 2.0f, 2.0f, {6, 1, 1}, {6, 1, 1}},
  };
  for (const auto& c : cases) {
    float closest[4] = {0, 0, 0, -5};
    EXPECT_FLOAT_EQ(bmGeomDistanceFromLine(&line, c.p, closest), c.segment);
    EXPECT_TRUE(FloatsNear(closest, c.closestSeg, 3, 1e-6f));
    // The distance calls write x, y and z only.
    EXPECT_EQ(closest[3], -5.0f);
    EXPECT_FLOAT_EQ(bmGeomDistanceFromInfiniteLine(&line, c.p, closest), c.infinite);
    EXPECT_TRUE(FloatsNear(closest, c.closestInf, 3, 1e-6f));
  }
  // Degenerate lines: the start point.
  _TBCollisionLine point = {{1, 1, 1, 1}, {1, 1, 1, 1}};
  const float p[4] = {4, 5, 1, 1};
  float closest[4];
  // From (1, 1, 1) to (4, 5, 1) is 3 and 4, so 5; with no direction to project on, both calls fall
  // back to the start.
  EXPECT_FLOAT_EQ(bmGeomDistanceFromLine(&point, p, closest), 5.0f);
  EXPECT_FLOAT_EQ(bmGeomDistanceFromInfiniteLine(&point, p, closest), 5.0f);
  EXPECT_TRUE(FloatsNear(closest, point.start, 3, 0.0f));

  // The direction has length 2 on purpose: the projection must divide by its square. (q - base) .
  // dir = 6, 6 / 4 = 1.5, and 1.5 * dir reaches y = 3.
  const float dir[4] = {0, 2, 0, 0}, base[4] = {1, 0, 0, 1}, q[4] = {5, 3, 0, 1};
  float foot[4] = {0, 0, 0, 8};
  bmGeomGetClosestPointOnInfiniteLine(base, dir, q, foot);
  const float expected[4] = {1, 3, 0, 8};
  EXPECT_TRUE(FloatsNear(foot, expected, 4, 0.0f));
}

TEST(Geom, LineLine2DCrossings) {
  struct {
    const char* name;
    _TBCollisionLine2D a, b;
    // Shared end points count as a crossing. Parallel, overlapping and zero-length segments give 0
    // even where they share points: (1, 1) lies on the diagonal of the last case.
    int expected;
  } const cases[] = {
      {"crossing", {{0, 0}, {2, 0}}, {{1, -1}, {1, 1}}, 1},
      {"touching at an end", {{0, 0}, {2, 0}}, {{2, 0}, {3, 5}}, 1},
      {"collinear overlap", {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, 0},
      {"parallel", {{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}, 0},
      {"missing beyond the end", {{0, 0}, {2, 0}}, {{3, -1}, {3, 1}}, 0},
      {"missing before the start", {{0, 0}, {2, 0}}, {{1, 1}, {1, 2}}, 0},
      {"crossing with a negative cross product", {{0, 0}, {2, 2}}, {{2, 0}, {0, 2}}, 1},
      {"degenerate", {{1, 1}, {1, 1}}, {{0, 0}, {2, 2}}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bmGeomLineLine2D(&c.a, &c.b), c.expected) << c.name;
    // Swapping the segments flips the sign of the cross product and exchanges their parameters, so
    // each case tests both signs and both range checks.
    EXPECT_EQ(bmGeomLineLine2D(&c.b, &c.a), c.expected) << c.name << " (swapped)";
  }
}

static void ExpectTensor(const TBMatrix moi, float ixx, float iyy, float izz, const char* name) {
  // The tolerance allows for table entries that are rounded to three decimals, such as 12.333 for
  // 74 / 6.
  EXPECT_NEAR(moi[0][0], ixx, 2e-3f) << name;
  EXPECT_NEAR(moi[1][1], iyy, 2e-3f) << name;
  EXPECT_NEAR(moi[2][2], izz, 2e-3f) << name;
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
      if (i != j) {
        // Negative zero is expected here; comparing with 0 alone would not tell it from +0, hence
        // signbit.
        EXPECT_TRUE(moi[i][j] == 0.0f && signbit(moi[i][j])) << name << " off-diagonal " << i << j;
      }
  for (int i = 0; i < 3; i++) EXPECT_EQ(moi[i][3], 0.0f) << name;
  for (int j = 0; j < 3; j++) EXPECT_EQ(moi[3][j], 0.0f) << name;
  EXPECT_EQ(moi[3][3], 1.0f) << name;
}

TEST(Inertia, EveryBodyTypeGivesItsTensor) {
  // All four differ, so a formula that takes the wrong dimension gives a wrong number: the box has
  // m (l l + h h) / 12 = 12.333 about X, but m (w w + h h) / 12 = 9.667 about Y.
  const float m = 2, w = 3, l = 5, h = 7;
  // 4.5 + 4.167 = 8.667 across the axis and 9 along it; w serves as the radius, l as the length,
  // and h plays no part.
  const float cylA = m * w * w / 4 + m * l * l / 12, cylAxial = m * w * w / 2;
  const float shellB = m * w * w / 2 + m * l * l / 12, shellAxial = m * w * w;
  struct {
    EBBodyType type;
    const char* name;
    // The xx, yy and zz moments. With the bit clear the long axis is Z, with it set Y, so the last
    // two entries change places.
    float clear[3];  // flags bit 0 clear
    float set[3];    // flags bit 0 set
  } const cases[] = {
      {EBBODY_POINT, "point", {0.0001f, 0.0001f, 0.0001f}, {0.0001f, 0.0001f, 0.0001f}},
      {EBBODY_LINE, "line", {0.0001f, 1.5f, 1.5f}, {1.5f, 0.0001f, 1.5f}},
      {EBBODY_AACYLINDER, "aacylinder", {cylA, cylA, cylAxial}, {cylA, cylAxial, cylA}},
      {EBBODY_CYLINDER, "cylinder", {cylA, cylA, cylAxial}, {cylA, cylAxial, cylA}},
      {EBBODY_AACONE, "aacone", {cylA, cylA, cylAxial}, {cylA, cylAxial, cylA}},
      {EBBODY_CONE, "cone", {cylA, cylA, cylAxial}, {cylA, cylAxial, cylA}},
      {EBBODY_AACYLINDER_SHELL, "aacylinder shell", {shellB, shellB, shellAxial}, {shellB, shellAxial, shellB}},
      {EBBODY_CYLINDER_SHELL, "cylinder shell", {shellB, shellB, shellAxial}, {shellB, shellAxial, shellB}},
      {EBBODY_AACAPSULE_SHELL, "aacapsule shell", {shellB, shellB, shellAxial}, {shellB, shellAxial, shellB}},
      {EBBODY_CAPSULE_SHELL, "capsule shell", {shellB, shellB, shellAxial}, {shellB, shellAxial, shellB}},
      {EBBODY_AACONE_SHELL, "aacone shell", {shellB, shellB, shellAxial}, {shellB, shellAxial, shellB}},
      {EBBODY_CONE_SHELL, "cone shell", {shellB, shellB, shellAxial}, {shellB, shellAxial, shellB}},
      {EBBODY_BOX, "box", {12.333f, 9.667f, 5.667f}, {12.333f, 5.667f, 9.667f}},
      {EBBODY_AABOX, "aabox", {12.333f, 9.667f, 5.667f}, {12.333f, 5.667f, 9.667f}},
      {EBBODY_BOX_SHELL, "box shell", {12.333f, 9.667f, 5.667f}, {12.333f, 5.667f, 9.667f}},
      {EBBODY_AABOX_SHELL, "aabox shell", {12.333f, 9.667f, 5.667f}, {12.333f, 5.667f, 9.667f}},
      {EBBODY_SPHERE, "sphere", {7.2f, 7.2f, 7.2f}, {7.2f, 7.2f, 7.2f}},
      {EBBODY_SPHERE_SHELL, "sphere shell", {12.0f, 12.0f, 12.0f}, {12.0f, 12.0f, 12.0f}},
      {EBBODY_CAPSULE, "capsule", {16.495f, 16.495f, 8.2f}, {16.495f, 8.2f, 16.495f}},
      {EBBODY_AACAPSULE, "aacapsule", {16.495f, 16.495f, 8.2f}, {16.495f, 8.2f, 16.495f}},
  };
  for (const auto& c : cases) {
    TBMatrix moi;
    // Every byte 0x7F makes huge floats, so an element the call fails to write cannot pass for 0
    // or 1.
    memset(moi, 0x7F, sizeof moi);
    bmSetMomentOfInertia(moi, c.type, m, w, l, h, 0);
    ExpectTensor(moi, c.clear[0], c.clear[1], c.clear[2], c.name);
    // Filled again, or the first call's tensor could hide elements that the second does not write.
    memset(moi, 0x7F, sizeof moi);
    bmSetMomentOfInertia(moi, c.type, m, w, l, h, 1);
    ExpectTensor(moi, c.set[0], c.set[1], c.set[2], c.name);
  }
}

TEST(Inertia, ShapesWithoutAFormulaLeaveTheTensor) {
  const EBBodyType none[] = {EBBODY_TRIANGLE, EBBODY_PLANE,        EBBODY_BOUNDEDPLANE, EBBODY_MESH,
                             EBBODY_COMBINED, EBBODY_TRIANGLELIST, EBBODY_USER,         EBBODY_NONE,
                             EBBODY_ALWAYS,   EBBODY_SPHERELIST};
  for (EBBodyType type : none) {
    TBMatrix moi, before;
    // Sixteen different values, so that any write, even of 0 or 1, changes at least one of them
    // unless it hits its own value.
    for (int k = 0; k < 16; k++) (&moi[0][0])[k] = (float)k;
    memcpy(before, moi, sizeof moi);
    bmSetMomentOfInertia(moi, type, 2, 3, 5, 7, 0);
    EXPECT_EQ(memcmp(moi, before, sizeof moi), 0) << type;
  }
}

TEST(Inertia, ParallelAxisSum) {
  const float offset[4] = {1, 2, 3, 1};
  float ixx, iyy, izz, ixy, ixz, iyz;
  // Each moment is mass times the squares of the other two offsets: ixx = 2 * (4 + 9) = 26. Each
  // product is minus mass times its two offsets: ixy = -2 * 1 * 2 = -4.
  bmGetOffsetMomentOfInertia(&ixx, &iyy, &izz, &ixy, &ixz, &iyz, offset, 2.0f);
  EXPECT_FLOAT_EQ(ixx, 26.0f);
  EXPECT_FLOAT_EQ(iyy, 20.0f);
  EXPECT_FLOAT_EQ(izz, 10.0f);
  EXPECT_FLOAT_EQ(ixy, -4.0f);
  EXPECT_FLOAT_EQ(ixz, -6.0f);
  EXPECT_FLOAT_EQ(iyz, -12.0f);

  // Two spheres of mass 2 and radius 3 at +-offset: the products of inertia cancel, the moments add up.
  TBMatrix sphere, total;
  bmSetMomentOfInertia(sphere, EBBODY_SPHERE, 2, 3, 0, 0, 0);
  // The call adds to what total already holds, so the sum has to start from zero.
  memcpy(total, bZeroMatrix, sizeof total);
  total[3][3] = 5.0f;  // row and column 3 are not touched
  total[0][3] = 6.0f;
  sphere[0][1] = sphere[1][0] = 100.0f;  // the part's own off-diagonal elements are not used
  bmAddMomentOfInertia(total, offset, sphere, 2.0f);
  // Only the offset term arrives here; had the sphere's 100 been used, this would be 96.
  EXPECT_FLOAT_EQ(total[0][1], -4.0f);
  EXPECT_FLOAT_EQ(total[1][0], -4.0f);
  EXPECT_FLOAT_EQ(total[2][1], -12.0f);
  const float negOffset[4] = {-1, -2, -3, 1};
  bmAddMomentOfInertia(total, negOffset, sphere, 2.0f);
  // Each sphere brings its own 7.2 plus the 26 from its offset; squares make both offsets count
  // alike.
  EXPECT_FLOAT_EQ(total[0][0], 2 * (7.2f + 26.0f));
  EXPECT_FLOAT_EQ(total[1][1], 2 * (7.2f + 20.0f));
  EXPECT_FLOAT_EQ(total[2][2], 2 * (7.2f + 10.0f));
  EXPECT_FLOAT_EQ(total[0][1], -8.0f);  // same sign: x y keeps its sign under negation
  // Both parts give -2 * 1 * 3 = -6, because negating x and z together leaves their product
  // unchanged.
  EXPECT_FLOAT_EQ(total[0][2], -12.0f);
  EXPECT_EQ(total[3][3], 5.0f);
  EXPECT_EQ(total[0][3], 6.0f);
}
