// The moving upright cylinder's tests: its support point, planes and other upright cylinders.
#include <gtest/gtest.h>
#include <math.h>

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
