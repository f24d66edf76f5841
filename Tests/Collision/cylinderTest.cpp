// The moving upright cylinder's tests: its support point, planes and other upright cylinders.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bCollision/collAACylinder.h"

namespace {

_TBCollisionAACylinder Cylinder(float x, float y, float z, float r, float h) { return {{x, y, z, 1}, r, h}; }

}  // namespace

TEST(AACylinder, SupportPoint) {
  const _TBCollisionAACylinder c = Cylinder(0, 0, 0, 1, 2);
  const struct {
    float v[3], expected[3];
  } cases[] = {
      {{0.01f, 1, 0}, {0, 2, 0}},                                   // v.x^2 + v.z^2 = 0.0001: the axis end
      {{sqrtf(0.0002f), 1, 0}, {1, 2, 0}},                          // 0.0002: the rim
      {{0.6f, -1, 0.8f}, {0.6f, 0, 0.8f}},                          // downwards: the bottom rim
  };
  for (const auto& t : cases) {
    float p[4];
    bFurthestAACylinderPointAlongVector(p, t.v, &c);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], t.expected[k], 1e-5f) << t.v[0];
  }
}

TEST(AACylinder, AgainstPlane) {
  const _TBCollisionPlane ground = {{0, 1, 0, 0}};
  _TBCollision r[1] = {};
  const _TBCollisionAACylinder onIt = Cylinder(0, 0, 0, 1, 2), into = Cylinder(0, -0.5f, 0, 1, 2);
  EXPECT_EQ(bcCollideAACylinderPlane(&onIt, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
  ASSERT_EQ(bcCollideAACylinderPlane(&into, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_FLOAT_EQ(r[0].penetration, 0.5f);
  EXPECT_FLOAT_EQ(r[0].impact[1], -0.5f);
}

TEST(AACylinder, AgainstUprightCylinder) {
  const _TBCollisionAACylinder a = Cylinder(0, 0, 0, 1, 2);
  const struct {
    const char* name;
    _TBCollisionAACylinder b;
    int records;
    float n[3], pen;
  } cases[] = {
      {"coaxial, tall overlap", Cylinder(0, -1, 0, 0.5f, 4), 1, {1, 0, 0}, 1.5f},
      {"coaxial, shallow overlap", Cylinder(0, 1.8f, 0, 0.5f, 4), 1, {0, -1, 0}, 0.2f},
      {"side by side", Cylinder(1.9f, 0, 0, 1, 2), 1, {-1, 0, 0}, 0.1f},
      {"apart", Cylinder(2.1f, 0, 0, 1, 2), 0, {}, 0},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideAACylinderAACylinder(&a, &c.b, nullptr, nullptr, nullptr, 0x1F, r, 1), c.records) << c.name;
    if (!c.records) continue;
    for (int k = 0; k < 3; k++) EXPECT_NEAR(r[0].normal[k], c.n[k], 1e-5f) << c.name;
    EXPECT_NEAR(r[0].penetration, c.pen, 1e-5f) << c.name;
  }
}

TEST(AACylinder, AgainstTriangle) {
  // The cylinder of radius 1 from y 0 to 2 about the y axis.
  const _TBCollisionAACylinder c = {{0, 0, 0, 1}, 1.0f, 2.0f};
  struct Case {
    const char* name;
    float v[3][3];
    int count;
    float penetration, normal[3];
  } cases[] = {
      // a wide floor just under the top, facing up: the cylinder goes down out of it
      {"floor inside the top", {{-5, 1.8f, -5}, {-5, 1.8f, 5}, {5, 1.8f, 5}}, 1, 0.2f, {0, -1, 0}},
      // the same floor just under the bottom: the cylinder goes up
      {"floor under the bottom", {{-5, 0.1f, -5}, {-5, 0.1f, 5}, {5, 0.1f, 5}}, 1, 0.1f, {0, 1, 0}},
      {"floor above", {{-5, 2.1f, -5}, {-5, 2.1f, 5}, {5, 2.1f, 5}}, 0, 0, {0, 0, 0}},
      // a wall at x 0.9 facing -x: the cylinder is pushed back along -x (flat ends, so no rounding)
      {"wall inside the side", {{0.9f, -1, -5}, {0.9f, 5, 0}, {0.9f, -1, 5}}, 1, 0.1f, {-1, 0, 0}},
      {"wall beside", {{1.05f, -1, -5}, {1.05f, 5, 0}, {1.05f, -1, 5}}, 0, 0, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    _TBCollisionTriangle t;
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) t.verts[i][j] = k.v[i][j];
      t.verts[i][3] = 1.0f;
    }
    float e1[3], e2[3];
    for (int j = 0; j < 3; j++) e1[j] = t.verts[1][j] - t.verts[0][j], e2[j] = t.verts[2][j] - t.verts[1][j];
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int j = 0; j < 3; j++) t.normal[j] = n[j] / len;
    t.normal[3] = 1.0f;
    _TBCollision r[2];
    memset(r, 0, sizeof(r));
    const int got = bcCollideAACylinderTriangle(&c, &t, nullptr, nullptr, nullptr, 0x1F, r, 2);
    ASSERT_EQ(got, k.count) << k.name;
    if (!got) continue;
    EXPECT_NEAR(r[0].penetration, k.penetration, 1e-4f) << k.name;
    for (int j = 0; j < 3; j++) EXPECT_NEAR(r[0].normal[j], k.normal[j], 1e-4f) << k.name;
  }
}

TEST(AACylinder, ClosestPointToAPoint) {
  const _TBCollisionAACylinder c = {{0, 1, 0, 1}, 2.0f, 3.0f};
  const struct {
    float p[3], closest[3];
    int inside;
  } cases[] = {
      {{0.5f, 2, 0.5f}, {0.5f, 2, 0.5f}, 1},  // inside
      {{4, 2, 0}, {2, 2, 0}, 0},              // beside: onto the wall
      {{0, 9, 1}, {0, 4, 1}, 0},              // above: onto the top
      {{0, -3, 6}, {0, 1, 2}, 0},             // below and beside: onto the bottom rim
  };
  for (const auto& k : cases) {
    const float p[4] = {k.p[0], k.p[1], k.p[2], 1.0f};
    float q[4];
    EXPECT_EQ(bClosestAACylinderPointToPoint(q, p, &c), k.inside);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(q[j], k.closest[j], 1e-5f) << k.p[0] << ", " << k.p[1];
  }
}
