// The moving cones, upright and oriented: projection and support point, planes, boxes, other cones
// (as their enclosing cylinders) and the cylinder entries.
#include <gtest/gtest.h>
#include <math.h>

#include "bCollision/collAACone.h"
#include "bCollision/collCone.h"
#include "bMaths/maths.h"

namespace {

void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
}

_TBCollisionCone Cone(float x, float y, float z, float r, float h) { return {{x, y, z, 1}, {0, 0, 0, 1}, r, h}; }

const _TBCollisionPlane kGround = {{0, 1, 0, 0}};

}  // namespace

TEST(AACone, ProjectionAndSupportPoint) {
  const _TBCollisionAACone c = {{1, 2, 3, 1}, 1, 0.5f};
  float lo, hi;
  const float up[4] = {0, 1, 0, 1}, down[4] = {0, -1, 0, 1};
  bProjectAAConeOntoVector(&lo, &hi, &c, up);
  EXPECT_FLOAT_EQ(lo, 2.0f);
  EXPECT_FLOAT_EQ(hi, 2.5f);
  bProjectAAConeOntoVector(&lo, &hi, &c, down);
  EXPECT_FLOAT_EQ(lo, -2.5f);
  EXPECT_FLOAT_EQ(hi, -2.0f);
  const struct {
    const char* name;
    float v[4];
    float p[3];
  } cases[] = {
      // the rim lies further along (0.6, 0.8, 0) than the apex: 0.6 x 1 against 0.8 x 0.5
      {"the rim, further than the apex", {0.6f, 0.8f, 0, 1}, {2, 2, 3}},
      {"the apex", {0.1f, 0.99498744f, 0, 1}, {1, 2.5f, 3}},
      {"straight down: base", {0, -1, 0, 1}, {1, 2, 3}},
      {"down and sideways: the rim", {0, -0.6f, 0.8f, 1}, {1, 2, 4}},
  };
  for (const auto& k : cases) {
    float p[4];
    bFurthestAAConePointAlongVector(p, k.v, &c);
    ExpectVec(p, k.p[0], k.p[1], k.p[2], k.name);
  }
  // the oriented cone along its own axis: [u . base, u . base + height], half width 0
  _TBCollisionCone o = Cone(1, 2, 3, 2, 5);
  bmVanillaQuatXRotation(o.orientation, 0.6f);
  TBMatrix m;
  bmVanillaQuatToMatrix33(m, o.orientation);
  const float u[4] = {m[1][0], m[1][1], m[1][2], 1};
  EXPECT_NEAR(bProjectConeOntoVector(&lo, &hi, &o, u), 0.0f, 1e-5f);
  const float ub = u[0] * 1 + u[1] * 2 + u[2] * 3;
  EXPECT_NEAR(lo, ub, 1e-5f);
  EXPECT_NEAR(hi, ub + 5, 1e-5f);
  _TBCollisionAABox box;
  bcConeGetBounds(&o, &box, nullptr, nullptr, nullptr);
  ExpectVec(box.min, -4, -3, -2, "the cube of half side 5 about base");
  ExpectVec(box.max, 6, 7, 8, "the cube of half side 5 about base");
}

TEST(Cone, AgainstPlane) {
  const float motion[4] = {0, -1, 0, 1};
  _TBCollisionCone apexDown = Cone(0, 2.9f, 0, 1, 3);
  bmVanillaQuatXRotation(apexDown.orientation, 3.14159265f);
  const struct {
    const char* name;
    _TBCollisionCone cone;
    const float* motion;
    int records;
    float pen;
    float impact[3];
  } cases[] = {
      {"standing with base on the plane", Cone(0, 0, 0, 1, 2), nullptr, 0, 0, {0, 0, 0}},
      {"lowered by 0.1", Cone(0, -0.1f, 0, 1, 2), nullptr, 1, 0.1f, {0, -0.1f, 0}},
      {"on its apex", apexDown, nullptr, 1, 0.1f, {0, -0.1f, 0}},
      {"moving, touching at rest", Cone(0, -0.1f, 0, 1, 2), motion, 1, 0.1f, {0, -0.1f, 0}},
      {"moving, not touching at rest", Cone(0, 0.5f, 0, 1, 2), motion, 0, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    _TBCollision r[2] = {};
    ASSERT_EQ(bcCollideConePlane(&c.cone, &kGround, c.motion, nullptr, nullptr, 0x1F, r, 2), c.records) << c.name;
    if (!c.records) continue;
    EXPECT_NEAR(r[0].penetration, c.pen, 1e-5f) << c.name;
    ExpectVec(r[0].impact, c.impact[0], c.impact[1], c.impact[2], c.name);
    EXPECT_EQ(r[0].flags, c.motion ? (unsigned)BCOLLRESULT_ATSTART : 0u) << c.name;
    _TBCollisionAACone upright = {{c.cone.base[0], c.cone.base[1], c.cone.base[2], 1}, c.cone.radius, c.cone.height};
    if (c.cone.orientation[3] == 1.0f) {
      EXPECT_EQ(bcCollideAAConePlane(&upright, &kGround, c.motion, nullptr, nullptr, 0x1F, r, 2), 1) << c.name;
    }
  }
}

TEST(Cone, AgainstBoxesAndCones) {
  // at most one record against a box, upright or turned
  const _TBCollisionAABox box = {{-1, -1, -1, 1}, {1, 1, 1, 1}};
  _TBCollisionBox obox = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 0}};
  bmVanillaQuatYRotation(obox.orientation, 0.5f);
  const _TBCollisionAACone sunk = {{0, 0.8f, 0, 1}, 0.5f, 1};
  _TBCollision r[4] = {};
  ASSERT_EQ(bcCollideAAConeAABox(&sunk, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].penetration, 0.2f, 1e-5f);
  ExpectVec(r[0].normal, 0, 1, 0, "out through the top face");
  ExpectVec(r[0].impact, 0, 0.8f, 0, "the centre of the base disc, deepest in the box");
  ASSERT_EQ(bcCollideAAConeBox(&sunk, &obox, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].penetration, 0.2f, 1e-5f);
  // lying on its side along a box edge, 0.42 from it with radius 0.4: only the cone's axis and the
  // box's three are tried, and none of them separates
  _TBCollisionCone lying = Cone(1.3f, 1.3f, -1, 0.4f, 2);
  bmVanillaQuatXRotation(lying.orientation, 1.57079633f);
  EXPECT_EQ(bcCollideConeAABox(&lying, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);

  // two upright cones as their enclosing cylinders: the rims miss, the cylinders overlap by 0.1
  const _TBCollisionAACone a = {{0, 0, 0, 1}, 1, 2}, b = {{1.9f, 1, 0, 1}, 1, 2};
  ASSERT_EQ(bcCollideAAConeAACone(&a, &b, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  ExpectVec(r[0].normal, -1, 0, 0, "along the horizontal axis");
  const _TBCollisionCone ob = Cone(1.9f, 1, 0, 1, 2);
  ASSERT_EQ(bcCollideAAConeCone(&a, &ob, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  const _TBCollisionCone oa = Cone(0, 0, 0, 1, 2);
  ASSERT_EQ(bcCollideConeCone(&oa, &ob, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  // against an upright cylinder the cone is the cylinder of its fields
  const _TBCollisionAACylinder cyl = {{1.9f, 1, 0, 1}, 1, 2};
  _TBCollision r2[1] = {};
  ASSERT_EQ(bcCollideAAConeAACylinder(&a, &cyl, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  ASSERT_EQ(bcCollideAACylinderAACylinder((const _TBCollisionAACylinder*)&a, &cyl, nullptr, nullptr, nullptr, 0x1F,
                                          r2, 1),
            1);
  EXPECT_EQ(r[0].penetration, r2[0].penetration);
}
