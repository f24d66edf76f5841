// The shared operations on records and geometry.
#include <math.h>
#include <string.h>

#include "bMaths/maths.h"
#include "pairHarness.h"

namespace {

::testing::AssertionResult Near3(const float* a, const float* b, float tol = 1e-5f) {
  for (int k = 0; k < 3; k++)
    if (!(fabsf(a[k] - b[k]) <= tol))
      return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") vs (" << b[0] << ", "
                                           << b[1] << ", " << b[2] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(CollisionShared, Constants) {
  EXPECT_EQ(bcEpsilon, 0.002f);
  EXPECT_EQ(bcSquaredEpsilon, 0.1f);
  EXPECT_EQ(bcMinimumMotion, 0.0002f);
  EXPECT_EQ(bcMinimumMotionInternal, 0.0001f);
  EXPECT_EQ(bcMinimumSize, 0.00001f);
  const float n[4] = {0, 0, 1, 1};
  EXPECT_EQ(memcmp(defaultNormal, n, sizeof(n)), 0);
}

TEST(CollisionShared, OrderCollisionsByPenetration) {
  const struct {
    float in[3];
    int n, maxFirst;
    float out[3];
  } cases[] = {
      {{1, 3, 2}, 3, 1, {3, 2, 1}},
      {{1, 3, 2}, 3, 0, {1, 2, 3}},
      {{5, 3, 2}, 1, 0, {5, 3, 2}},  // a single record is left alone
      {{2, 2, 1}, 3, 0, {1, 2, 2}},
  };
  for (const auto& c : cases) {
    _TBCollision r[3];
    memset(r, 0, sizeof(r));
    for (int i = 0; i < 3; i++) {
      r[i].penetration = c.in[i];
      r[i].u = c.in[i];  // the whole record travels with its key
    }
    bcOrderCollisions(r, c.n, c.maxFirst);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(r[i].penetration, c.out[i]) << i;
      EXPECT_EQ(r[i].u, c.out[i]) << i;
    }
  }
}

TEST(CollisionShared, CopyAndMoveRecords) {
  _TBCollision r[4];
  for (int i = 0; i < 4; i++) {
    memset(&r[i], 0, sizeof(r[i]));
    r[i].time = (float)i;
  }
  bMoveCollisions(&r[1], &r[0], 3);  // overlapping ranges
  EXPECT_EQ(r[1].time, 0.0f);
  EXPECT_EQ(r[2].time, 1.0f);
  EXPECT_EQ(r[3].time, 2.0f);
  bCopyCollisions(&r[0], &r[2], 2);
  EXPECT_EQ(r[0].time, 1.0f);
  EXPECT_EQ(r[1].time, 2.0f);
}

TEST(CollisionShared, IntersectLinePlane) {
  const _TBCollisionPlane plane = {{0, 1, 0, 2}};  // y = 2
  const struct {
    float start[4], end[4];
    int hit;
    float point[3];
  } cases[] = {
      {{0, 2, 0, 1}, {0, 5, 0, 1}, 0, {0, 0, 0}},    // start on the plane, end in front: no crossing
      {{0, 0, 0, 1}, {4, 2, 0, 1}, 1, {4, 2, 0}},    // start behind, end on the plane: the end
      {{0, 0, 0, 1}, {0, 4, 8, 1}, 1, {0, 2, 4}},    // through the middle
      {{0, -1, 0, 1}, {0, 1, 0, 1}, 0, {0, 0, 0}},   // both behind
  };
  for (const auto& c : cases) {
    float p[4] = {-7, -7, -7, -7};
    EXPECT_EQ(bcIntersectLinePlane(p, &plane, c.start, c.end), c.hit);
    if (c.hit) {
      EXPECT_TRUE(Near3(p, c.point));
    }
  }
}

TEST(CollisionShared, Reflections) {
  const float up[4] = {0, 1, 0, 1};
  const struct {
    float v[3];
    float e;
    float out[3];
  } cases[] = {
      {{0, -2, 0}, 0.5f, {0, 1, 0}},
      {{0, 2, 0}, 0.5f, {0, 2, 0}},   // already leaving
      {{3, 0, 0}, 1.0f, {3, 0, 0}},   // along the surface
      {{1, -1, 0}, 0.0f, {1, 0, 0}},  // restitution 0 removes the normal part
      {{1, -1, 0}, 1.0f, {1, 1, 0}},  // 1 mirrors it
  };
  for (const auto& c : cases) {
    float v[4] = {c.v[0], c.v[1], c.v[2], 1};
    bcReflectVelocity(v, up, c.e);
    EXPECT_TRUE(Near3(v, c.out));
    // the same remainder as a motion from an impact point
    const float impact[4] = {10, 20, 30, 1};
    const float end[4] = {10 + c.v[0], 20 + c.v[1], 30 + c.v[2], 1};
    float d[4];
    bcReflectImpact(d, end, impact, up, c.e);
    EXPECT_TRUE(Near3(d, c.out));
  }
}

TEST(CollisionShared, AxisLinesOfCylindersConesAndCapsules) {
  // 90 degrees about Z turns the local +Y axis onto world -X (a quaternion turns the other way to the
  // matrix builder), whatever the form the axis is read from
  TBQuaternion q;
  bmVanillaQuatZRotation(q, 1.5707964f);
  TBVector up;
  bmVanillaQuatToUpVector(up, q);
  const struct {
    const float* orientation;
    float adjust;
  } cases[] = {{bIdentityQuaternion, 0.0f}, {bIdentityQuaternion, 1.0f}, {q, 0.0f}, {q, 1.0f}};
  for (const auto& c : cases) {
    _TBCollisionCylinder cyl = {{1, 2, 3, 1}, {}, 0.5f, 4.0f};
    memcpy(cyl.orientation, c.orientation, sizeof(TBQuaternion));
    float axis[4];
    bmVanillaQuatToUpVector(axis, c.orientation);
    _TBCollisionLine line;
    bcLineFromCylinder(&line, &cyl, c.adjust);
    const float k = c.adjust * 0.5f;
    float start[3], end[3];
    for (int i = 0; i < 3; i++) {
      start[i] = cyl.base[i] + axis[i] * k;
      end[i] = cyl.base[i] + axis[i] * (4.0f - k);
    }
    EXPECT_TRUE(Near3(line.start, start));
    EXPECT_TRUE(Near3(line.end, end));
    _TBCollisionCone cone;
    memcpy(&cone, &cyl, sizeof(cone));
    _TBCollisionLine coneLine;
    bcLineFromCone(&coneLine, &cone, c.adjust);
    EXPECT_TRUE(Near3(coneLine.start, start));
    EXPECT_TRUE(Near3(coneLine.end, end));
  }
  _TBCollisionCapsule cap = {{1, 2, 3, 1}, {}, 0.5f, 4.0f};
  memcpy(cap.orientation, q, sizeof(q));
  _TBCollisionLine line;
  bcLineFromCapsule(&line, &cap);
  const float end[3] = {1 + 4 * up[0], 2 + 4 * up[1], 3 + 4 * up[2]};
  EXPECT_TRUE(Near3(line.start, cap.base));
  EXPECT_TRUE(Near3(line.end, end));
  EXPECT_NEAR(fabsf(up[0]), 1.0f, 1e-5f);  // the turn is not the identity
}

TEST(CollisionShared, TranslateCollisionInfoByFlags) {
  TBMatrix m;
  bmVanillaMatZRotation(m, 1.5707964f);  // +X to +Y
  m[3][0] = 10;
  const struct {
    int flags;
    float impact[3], normal[3], position[3];
  } cases[] = {
      {BCOLLFLAG_NORMAL, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}},
      {BCOLLFLAG_IMPACT | BCOLLFLAG_POSITION, {10, 1, 0}, {1, 0, 0}, {10, 1, 0}},
  };
  for (const auto& c : cases) {
    _TBCollision r[2];
    for (auto& rec : r) {
      const float x[4] = {1, 0, 0, 5};
      memcpy(rec.impact, x, sizeof(x));
      memcpy(rec.normal, x, sizeof(x));
      memcpy(rec.position, x, sizeof(x));
    }
    bTranslateCollisionInfo(m, c.flags, r, 1, 1);
    EXPECT_TRUE(Near3(r[1].impact, c.impact));
    EXPECT_TRUE(Near3(r[1].normal, c.normal));
    EXPECT_TRUE(Near3(r[1].position, c.position));
    EXPECT_EQ(r[0].impact[0], 1.0f);  // outside the range: untouched
    if (c.flags & BCOLLFLAG_IMPACT) {
      EXPECT_EQ(r[1].impact[3], 1.0f);
    }
  }
}

TEST(CollisionShared, RotateAroundPoint) {
  TBQuaternion q;
  bmVanillaQuatYRotation(q, 3.1415927f);
  const float point[4] = {1, 0, 1, 1};
  float v[4] = {2, 5, 1, 1};
  bcRotateAroundPointByQuat(v, v, point, q);  // half a turn about a vertical axis through point
  const float expected[3] = {0, 5, 1};
  EXPECT_TRUE(Near3(v, expected));
}

TEST(CollisionShared, Projections) {
  const _TBCollisionAABox box = {{-1, 0, 2, 1}, {3, 2, 4, 1}};
  const float v[3] = {1, -2, 0};
  float lo, hi;
  bProjectAABoxOntoVector(&lo, &hi, &box, v);
  EXPECT_FLOAT_EQ(lo, -1 - 4);  // corners: x from -1 to 3, -2y from -4 to 0
  EXPECT_FLOAT_EQ(hi, 3 - 0);
  _TBCollisionTriangle tri = {{{0, 0, 0, 1}, {0, 3, 0, 1}, {0, -1, 0, 1}}, {0, 0, 1, 1}};
  bProjectTriangleOntoVector(&lo, &hi, &tri, v);
  EXPECT_FLOAT_EQ(lo, -6);
  EXPECT_FLOAT_EQ(hi, 2);
  _TBCollisionAACapsule cap = {{0, 1, 0, 1}, 0.5f, 2.0f};
  bProjectAACapsuleOntoVector(&lo, &hi, &cap, v);  // the core from y 1 to 3 gives -2 to -6
  EXPECT_FLOAT_EQ(lo, -6.5f);
  EXPECT_FLOAT_EQ(hi, -1.5f);
}
