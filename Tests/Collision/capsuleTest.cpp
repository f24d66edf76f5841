// The moving capsules' tests, upright and oriented: planes, boxes and other capsules at the start.
#include <gtest/gtest.h>
#include <math.h>

#include "bCollision/collAACapsule.h"
#include "bCollision/collCapsule.h"

namespace {

void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
  EXPECT_EQ(v[3], 1.0f) << what;
}

_TBCollisionAACapsule Capsule(float x, float y, float z, float r, float h) { return {{x, y, z, 1}, r, h}; }

}  // namespace

TEST(AACapsule, AgainstPlane) {
  const _TBCollisionPlane ground = {{0, 1, 0, 0}};
  _TBCollision r[2] = {};
  // lying in the ground up to its top sphere: both ends touch, bottom first
  const _TBCollisionAACapsule deep = Capsule(0, -0.5f, 0, 1, 1);
  ASSERT_EQ(bcCollideAACapsulePlane(&deep, &ground, nullptr, nullptr, nullptr, 0x1F, r, 2), 2);
  ExpectVec(r[0].impact, 0, -0.5f, 0, "the bottom centre, in the solid half");
  EXPECT_FLOAT_EQ(r[0].penetration, 1.5f);
  ExpectVec(r[1].impact, 0, 0, 0, "the top centre's foot on the plane");
  EXPECT_FLOAT_EQ(r[1].penetration, 0.5f);
  EXPECT_EQ(bcCollideAACapsulePlane(&deep, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_FLOAT_EQ(r[0].penetration, 1.5f);
  const _TBCollisionAACapsule standing = Capsule(0, 1, 0, 1, 2);
  const float motion[4] = {1, 0, 0, 1};
  ASSERT_EQ(bcCollideAACapsulePlane(&standing, &ground, motion, nullptr, nullptr, 0x1F, r, 2), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  EXPECT_FLOAT_EQ(r[0].penetration, 0.0f);
}

TEST(AACapsule, AgainstCapsules) {
  const _TBCollisionAACapsule a = Capsule(0, 0, 0, 1, 2);
  const struct {
    const char* name;
    _TBCollisionAACapsule b;
    int records;
    float pen;
  } cases[] = {
      {"parallel, 2 apart", Capsule(2, 0, 0, 1, 2), 1, 0},
      {"parallel, 2.001 apart", Capsule(2.001f, 0, 0, 1, 2), 0, 0},
      {"end to end", Capsule(0, 3, 0, 0.5f, 1), 1, 0.5f},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideAACapsuleAACapsule(&a, &c.b, nullptr, nullptr, nullptr, 0x1F, r, 1), c.records) << c.name;
    if (c.records) {
      EXPECT_NEAR(r[0].penetration, c.pen, 1e-5f) << c.name;
    }
  }
  // crossing cores: a unit normal of the plane of both cores, penetration the sum of the radii
  const _TBCollisionCapsule lying = {{-1, 1, 0, 1}, {0, 0, -0.70710678f, 0.70710678f}, 0.5f, 2};
  _TBCollisionLine core;
  bcLineFromCapsule(&core, &lying);
  _TBCollisionCapsule across = lying;
  if (core.end[0] < 0) across.base[0] = 1;  // the core runs through (0, 1, 0) either way
  _TBCollision r[1] = {};
  ASSERT_EQ(bcCollideAACapsuleCapsule(&a, &across, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_NEAR(fabsf(r[0].normal[2]), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(r[0].penetration, 1.5f);
}

TEST(AACapsule, AgainstBox) {
  const _TBCollisionAABox box = {{-1, -1, -1, 1}, {1, 1, 1, 1}};
  _TBCollision r[4] = {};
  // the core pierces the box: the segment's contact, deeper by the radius
  const _TBCollisionAACapsule pierce = Capsule(0, 0.5f, 0, 0.25f, 2);
  ASSERT_EQ(bcCollideAACapsuleAABox(&pierce, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "out through the top face");
  EXPECT_FLOAT_EQ(r[0].penetration, 0.75f);
  // standing beside a box edge: the side against the nearest edge
  const _TBCollisionAACapsule edge = Capsule(1.3f, -0.5f, 1.3f, 0.5f, 1);
  ASSERT_EQ(bcCollideAACapsuleAABox(&edge, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 0.70710678f, 0, 0.70710678f, "from the vertical edge");
  EXPECT_NEAR(r[0].penetration, 0.5f - 0.3f * sqrtf(2.0f), 1e-5f);
  const _TBCollisionAACapsule clear = Capsule(2, -0.5f, 2, 0.5f, 1);
  EXPECT_EQ(bcCollideAACapsuleAABox(&clear, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 0);
  // its side against the middle of a face, far from every edge: the face's contact
  const _TBCollisionAACapsule face = Capsule(1.3f, -0.5f, 0, 0.5f, 1);
  ASSERT_EQ(bcCollideAACapsuleAABox(&face, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 1, 0, 0, "out of the +x face");
  EXPECT_NEAR(r[0].penetration, 0.2f, 1e-5f);
  ExpectVec(r[0].impact, 0.8f, 0, 0, "the capsule's side");
  const float motion[4] = {0, 0, 3, 1};
  ASSERT_EQ(bcCollideAACapsuleAABox(&face, &box, motion, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
}

TEST(Capsule, AgainstPlaneAndCapsules) {
  const _TBCollisionPlane ground = {{0, 1, 0, 0}};
  // lying along x (its local +y turned onto the x axis), a little into the ground
  _TBCollisionCapsule lying = {{-1, 0.25f, 0, 1}, {0, 0, -0.70710678f, 0.70710678f}, 0.5f, 2};
  _TBCollision r[2] = {};
  ASSERT_EQ(bcCollideCapsulePlane(&lying, &ground, nullptr, nullptr, nullptr, 0x1F, r, 2), 2);
  ExpectVec(r[0].impact, -1, 0, 0, "the base's foot first");
  EXPECT_FLOAT_EQ(r[0].penetration, 0.25f);
  EXPECT_NEAR(fabsf(r[1].impact[0] + 1), 2.0f, 1e-5f);  // then the other end's foot
  EXPECT_EQ(bcCollideCapsulePlane(&lying, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  // hanging upside down: the base is far above the plane, the other end reaches it
  const _TBCollisionCapsule hanging = {{0, 3, 0, 1}, {1, 0, 0, 0}, 0.5f, 2.8f};
  ASSERT_EQ(bcCollideCapsulePlane(&hanging, &ground, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].impact, 0, 0, 0, "the lower end's foot");
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  // two lying capsules side by side, 1 apart with radii 0.5: exactly touching cores count
  _TBCollisionCapsule beside = lying;
  beside.base[2] = 1.0f;
  ASSERT_EQ(bcCollideCapsuleCapsule(&lying, &beside, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  EXPECT_NEAR(r[0].penetration, 0.0f, 1e-5f);
  ExpectVec(r[0].normal, 0, 0, -1, "from B's core towards A's");
  const _TBCollisionAACapsule upright = {{0, -1, 0, 1}, 0.5f, 3};
  _TBCollisionLine core;
  bcLineFromCapsule(&core, &lying);
  _TBCollisionCapsule across = lying;
  across.base[0] = core.end[0] < core.start[0] ? 1.0f : -1.0f;  // its core passes through the upright one's
  ASSERT_EQ(bcCollideCapsuleAACapsule(&across, &upright, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  EXPECT_NEAR(r[0].penetration, 1.0f, 1e-5f);  // crossing cores
  EXPECT_NEAR(fabsf(r[0].normal[2]), 1.0f, 1e-5f);
}

TEST(AACapsule, SupportPointAndTriangle) {
  const _TBCollisionAACapsule cap = Capsule(0, 0, 0, 1, 2);
  const struct {
    float vy, y;
  } band[] = {{0.0f, 1.0f}, {0.01f, 1.01f}, {-0.01f, -0.01f}, {0.0100001f, 2.0100001f}};
  for (const auto& b : band) {
    const float h = sqrtf(1.0f - b.vy * b.vy);
    const float v[3] = {h, b.vy, 0};
    float p[4];
    bFurthestAACapsulePointAlongVector(p, v, &cap);
    EXPECT_NEAR(p[1], b.y, 1e-6f) << b.vy;
  }
  // sunk 0.1 into a wide horizontal triangle: the vertical axis wins, then snaps to the face
  const _TBCollisionTriangle ground = {{{-5, 0, -5, 1}, {-5, 0, 5, 1}, {5, 0, -5, 1}}, {0, 1, 0, 1}};
  const _TBCollisionAACapsule sunk = Capsule(-1, 0.9f, -1, 1, 2);
  _TBCollision r[1] = {};
  ASSERT_EQ(bcCollideAACapsuleTriangle(&sunk, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "the face");
  EXPECT_EQ(r[0].info3D.trianglePart2, EBTRIANGLEPART_PLANE);
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  ExpectVec(r[0].impact, -1, -0.1f, -1, "the capsule's lowest point");
  const _TBCollisionAACapsule clear = Capsule(-1, 1.1f, -1, 1, 2);
  EXPECT_EQ(bcCollideAACapsuleTriangle(&clear, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
  // beside the triangle's edge 0 (x = -5), leaning in: an edge contact
  const _TBCollisionAACapsule beside = Capsule(-5.5f, -0.5f, 0, 1, 2);
  ASSERT_EQ(bcCollideAACapsuleTriangle(&beside, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_NEAR(r[0].penetration, 0.5f, 1e-5f);
  ExpectVec(r[0].normal, -1, 0, 0, "away from the edge");
}

TEST(Capsule, AgainstTriangle) {
  // lying along x, sunk 0.1 into a horizontal triangle: the face, from the capsule's own frame
  const _TBCollisionTriangle ground = {{{-5, 0, -5, 1}, {-5, 0, 5, 1}, {5, 0, -5, 1}}, {0, 1, 0, 1}};
  const _TBCollisionCapsule lying = {{-1, 0.4f, -1, 1}, {0, 0, -0.70710678f, 0.70710678f}, 0.5f, 1};
  const float motion[4] = {0.5f, 0, 0, 1}, centre[4] = {7, 7, 7, 1};
  _TBCollision r[1] = {};
  ASSERT_EQ(bcCollideCapsuleTriangle(&lying, &ground, motion, nullptr, centre, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  EXPECT_EQ(r[0].info3D.trianglePart2, EBTRIANGLEPART_PLANE);
  ExpectVec(r[0].normal, 0, 1, 0, "the face");
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  EXPECT_NEAR(r[0].impact[1], -0.1f, 1e-5f);
  ExpectVec(r[0].position, 7, 7, 7, "the world reference point");
}
