// Capsules and cylinders against boxes, oriented boxes, planes and each other: the separating axes that
// win, the contact each reports, and the frames the oriented pairs are solved in.
#include <gtest/gtest.h>
#include <math.h>

#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bMaths/maths.h"

namespace {

constexpr float kS = 0.70710678f;
// Quaternions turning local +Y onto +X, onto +Z, and a quarter turn about Y.
const float kYtoX[4] = {0, 0, kS, kS};
const float kYtoZ[4] = {-kS, 0, 0, kS};
const float kQuarterY[4] = {0, kS, 0, kS};

void ExpectVec(const float* v, float x, float y, float z, const char* what, float tol = 1e-5f) {
  EXPECT_NEAR(v[0], x, tol) << what;
  EXPECT_NEAR(v[1], y, tol) << what;
  EXPECT_NEAR(v[2], z, tol) << what;
  EXPECT_EQ(v[3], 1.0f) << what;
}

const _TBCollisionAABox kUnitBox = {{-1, -1, -1, 1}, {1, 1, 1, 1}};

_TBCollisionCapsule Capsule(float x, float y, float z, const float* q, float r, float h) {
  _TBCollisionCapsule c = {{x, y, z, 1}, {q[0], q[1], q[2], q[3]}, r, h};
  return c;
}
_TBCollisionCylinder Cylinder(float x, float y, float z, const float* q, float r, float h) {
  _TBCollisionCylinder c;
  c.base[0] = x, c.base[1] = y, c.base[2] = z, c.base[3] = 1;
  for (int k = 0; k < 4; k++) c.orientation[k] = q[k];
  c.radius = r;
  c.height = h;
  return c;
}

const float kNoTurn[4] = {0, 0, 0, 1};

}  // namespace

TEST(RoundAgainstBox, TheTurnsPointWhereTheTestsExpect) {
  _TBCollisionCapsule c = Capsule(0, 0, 0, kYtoX, 1, 2);
  _TBCollisionLine core;
  bcLineFromCapsule(&core, &c);
  ExpectVec(core.end, 2, 0, 0, "+Y onto +X");
  c = Capsule(0, 0, 0, kYtoZ, 1, 2);
  bcLineFromCapsule(&core, &c);
  ExpectVec(core.end, 0, 0, 2, "+Y onto +Z");
}

TEST(RoundAgainstBox, CapsuleAgainstAxisAlignedBox) {
  const struct {
    const char* name;
    _TBCollisionCapsule a;
    float normal[3], pen, impact[3];
  } cases[] = {
      // standing on the top face: Y wins with the bottom's overlap; the impact is the lowest point
      {"standing on the top face", Capsule(0.2f, 1.2f, 0, kNoTurn, 0.5f, 1), {0, 1, 0}, 0.3f, {0.2f, 0.7f, 0}},
      // lying along X and sunk deeper than its radius: u x X has no length and is skipped, and the core's
      // point nearest the box centre lies inside the box, so that axis is skipped too; a unit normal wins
      {"lying along X, sunk deep", Capsule(-1, 0.6f, 0, kYtoX, 0.5f, 2), {0, 1, 0}, 0.9f, {0, 0.1f, 0}},
      // beside the +x face, leaning on it
      {"beside the +x face", Capsule(1.4f, -0.5f, 0.2f, kNoTurn, 0.5f, 1), {1, 0, 0}, 0.1f, {0.9f, 0, 0.2f}},
  };
  for (const auto& c : cases) {
    _TBCollision r[2] = {};
    ASSERT_EQ(bcCollideCapsuleAABox(&c.a, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 2), 1) << c.name;
    ExpectVec(r[0].normal, c.normal[0], c.normal[1], c.normal[2], c.name);
    EXPECT_NEAR(r[0].penetration, c.pen, 1e-5f) << c.name;
    ExpectVec(r[0].impact, c.impact[0], c.impact[1], c.impact[2], c.name);
    EXPECT_EQ(r[0].time, 0.0f);
    ExpectVec(r[0].position, c.a.base[0], c.a.base[1], c.a.base[2], c.name);
  }
  // a gap above the box on the capsule's own axis, and one the cross axes find beside a corner edge
  const _TBCollisionCapsule above = Capsule(0, 1.6f, 0, kNoTurn, 0.5f, 1);
  const _TBCollisionCapsule pastEdge = Capsule(1.5f, 0, 1.5f, kNoTurn, 0.6f, 1);
  _TBCollision r[1] = {};
  EXPECT_EQ(bcCollideCapsuleAABox(&above, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
  EXPECT_EQ(bcCollideCapsuleAABox(&pastEdge, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
}

TEST(RoundAgainstBox, OrientedBoxesAreSolvedInTheirFrame) {
  // A box of half size (2, 1, 0.5) turned a quarter about Y reaches 2 along z and 0.5 along x.
  _TBCollisionBox box = {{0, 0, 0, 1}, {kQuarterY[0], kQuarterY[1], kQuarterY[2], kQuarterY[3]}, {2, 1, 0.5f, 1}};
  const float motion[4] = {0, -1, 0, 1};
  // a capsule standing on it at z 1.5: on the box only if its turn is taken the right way
  const _TBCollisionAACapsule cap = {{0, 1.2f, 1.5f, 1}, 0.5f, 1};
  _TBCollision r[4] = {};
  ASSERT_EQ(bcCollideAACapsuleBox(&cap, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "the top face");
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  ExpectVec(r[0].impact, 0, 0.7f, 1.5f, "the capsule's lowest point");
  EXPECT_EQ(r[0].flags, 0u);
  // the same pair moving: a start contact, and the boolean form stops there with nothing but its flag
  ASSERT_EQ(bcCollideAACapsuleBox(&cap, &box, motion, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  r[0].penetration = -7.0f;
  ASSERT_EQ(bcCollideAACapsuleBox(&cap, &box, motion, nullptr, nullptr, 0x1F | BCOLLFLAG_BOOLEAN, r, 4), 1);
  EXPECT_EQ(r[0].penetration, -7.0f);
  // 1.5 along x it lies clear of the box
  const _TBCollisionAACapsule beside = {{1.5f, 1.2f, 0, 1}, 0.5f, 1};
  EXPECT_EQ(bcCollideAACapsuleBox(&beside, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 0);
  // the upright cylinder in the same place: one record at most, as deep
  const _TBCollisionAACylinder cyl = {{0, 0.7f, 1.5f, 1}, 0.5f, 1};
  ASSERT_EQ(bcCollideAACylinderBox(&cyl, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "the top face");
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  EXPECT_EQ(bcCollideAACylinderBox(&cyl, &box, nullptr, nullptr, nullptr, 0x1F, r, 0), 0);
  // an oriented cylinder lying along x, on the box at z 1.5
  const _TBCollisionCylinder lying = Cylinder(-0.3f, 1.4f, 1.5f, kYtoX, 0.5f, 0.6f);
  ASSERT_EQ(bcCollideCylinderBox(&lying, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "the top face");
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
}

TEST(RoundAgainstBox, CylinderAgainstAxisAlignedBox) {
  _TBCollision r[1] = {};
  // standing on the top face: its own axis wins, the impact the box corner along the normal
  const _TBCollisionCylinder standing = Cylinder(0.2f, 0.7f, 0.1f, kNoTurn, 0.5f, 1);
  ASSERT_EQ(bcCollideCylinderAABox(&standing, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "up");
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  ExpectVec(r[0].impact, -1, 1, -1, "the corner");
  // the upright cylinder's test is the same
  const _TBCollisionAACylinder upright = {{0.2f, 0.7f, 0.1f, 1}, 0.5f, 1};
  _TBCollision u[1] = {};
  ASSERT_EQ(bcCollideAACylinderAABox(&upright, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, u, 1), 1);
  EXPECT_EQ(u[0].penetration, r[0].penetration);
  // lying along X sunk deeper than its radius: u x X is skipped, the cross axis u x Z wins with a unit normal
  const _TBCollisionCylinder sunk = Cylinder(-1.5f, 0.6f, 0, kYtoX, 0.5f, 3);
  ASSERT_EQ(bcCollideCylinderAABox(&sunk, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "up");
  EXPECT_NEAR(r[0].penetration, 0.9f, 1e-5f);
  // lying along Z across the box's edge at x = y = 1: a cross axis wins and the impact lies on the
  // cylinder's surface, near the edge
  const _TBCollisionCylinder across = Cylinder(1.2f, 1.2f, -2, kYtoZ, 0.5f, 4);
  ASSERT_EQ(bcCollideCylinderAABox(&across, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  const float dx = r[0].impact[0] - 1.2f, dy = r[0].impact[1] - 1.2f;
  EXPECT_NEAR(sqrtf(dx * dx + dy * dy), 0.5f, 1e-4f) << "on the surface";
  EXPECT_LT(hypotf(r[0].impact[0] - 1, r[0].impact[1] - 1), 0.5f) << "near the edge";
  EXPECT_GE(r[0].impact[2], -1.0f);
  EXPECT_LE(r[0].impact[2], 1.0f);
  const _TBCollisionCylinder clear = Cylinder(1.6f, 1.6f, -2, kYtoZ, 0.5f, 4);
  EXPECT_EQ(bcCollideCylinderAABox(&clear, &kUnitBox, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
}

TEST(RoundAgainstRound, OrientedCylinderAgainstPlane) {
  const _TBCollisionPlane ground = {{0, 1, 0, 0}};
  const float down[4] = {0, -1, 0, 1};
  // the exact case stands upright (a turn of a quarter rounds its lowest point off the plane)
  const _TBCollisionCylinder onIt = Cylinder(-1, 0, 2, kNoTurn, 0.5f, 2);
  _TBCollision r0[1] = {};
  EXPECT_EQ(bcCollideCylinderPlane(&onIt, &ground, down, nullptr, nullptr, 0x1F, r0, 1), 0) << "base on the plane";
  const struct {
    const char* name;
    float y;
    const float* motion;
    int count;
    unsigned flags;
  } cases[] = {
      {"above it, moving into it", 0.6f, down, 0, 0},
      {"touching at rest, moving", 0.4f, down, 1, BCOLLRESULT_ATSTART},
      {"touching, static", 0.4f, nullptr, 1, 0},
  };
  for (const auto& c : cases) {
    const _TBCollisionCylinder lying = Cylinder(-1, c.y, 2, kYtoX, 0.5f, 2);
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideCylinderPlane(&lying, &ground, c.motion, nullptr, nullptr, 0x1F, r, 1), c.count) << c.name;
    if (!c.count) continue;
    EXPECT_EQ(r[0].flags, c.flags) << c.name;
    ExpectVec(r[0].normal, 0, 1, 0, c.name);
    EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f) << c.name;
    EXPECT_NEAR(r[0].impact[1], -0.1f, 1e-5f) << c.name;
    EXPECT_NEAR(r[0].impact[2], 2.0f, 1e-5f) << c.name;
  }
}

TEST(RoundAgainstRound, CylindersAndCapsules) {
  _TBCollision r[2] = {};
  // side by side, both turned alike: the upright pair's answer, turned
  const _TBCollisionCylinder a = Cylinder(0, 0, 0, kYtoX, 1, 2);
  _TBCollisionCylinder b = a;
  float offset[4] = {1.9f, 0, 0, 1};  // 1.9 across the axes, in the cylinders' own frame
  TBMatrix m;
  bmVanillaQuatToMatrix33(m, kYtoX);
  bmGCMatMultiply33Vector2(b.base, m, offset);
  b.base[3] = 1.0f;
  ASSERT_EQ(bcCollideCylinderCylinder(&a, &b, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  ExpectVec(r[0].normal, -b.base[0] / 1.9f, -b.base[1] / 1.9f, -b.base[2] / 1.9f, "from B's axis to A's");
  // an upright cylinder against an oriented one standing upright: the third axis is skipped, the impact
  // the middle of the closest points of the two axes
  const _TBCollisionAACylinder up = {{0, 0, 0, 1}, 1, 2};
  const _TBCollisionCylinder tall = Cylinder(1.9f, 1, 0, kNoTurn, 1, 4);
  ASSERT_EQ(bcCollideAACylinderCylinder(&up, &tall, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, -1, 0, 0, "side by side");
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  EXPECT_NEAR(r[0].impact[0], 0.95f, 1e-5f);
  EXPECT_GE(r[0].impact[1], 1.0f);
  EXPECT_LE(r[0].impact[1], 2.0f);
  // an upright capsule above the cylinder: the vertical overlap of its bottom sphere wins
  const _TBCollisionAACapsule over = {{0.5f, 3.2f, 0, 1}, 1.5f, 1};
  ASSERT_EQ(bcCollideAACylinderAACapsule(&up, &over, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, -1, 0, "down, away from the capsule");
  EXPECT_NEAR(r[0].penetration, 0.3f, 1e-5f);
  ExpectVec(r[0].impact, 0.25f, 2.6f, 0, "between the top centre and the sphere centre");
  const _TBCollisionAACapsule high = {{0.5f, 3.6f, 0, 1}, 1.5f, 1};
  EXPECT_EQ(bcCollideAACylinderAACapsule(&up, &high, nullptr, nullptr, nullptr, 0x1F, r, 2), 0);
  // the capsule beside the cylinder at its height: the horizontal axis, impact on the cylinder's wall
  const _TBCollisionAACapsule side = {{1.8f, 0.5f, 0, 1}, 1, 1};
  ASSERT_EQ(bcCollideAACylinderAACapsule(&up, &side, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, -1, 0, 0, "away from the capsule");
  EXPECT_NEAR(r[0].penetration, 0.2f, 1e-5f);
  ExpectVec(r[0].impact, 1, 1, 0, "on the wall, mid-way up the shared height");
  // the oriented cylinder against the same capsule, turned by nothing, and the capsule's own test of the
  // pair: the same contact, the normal the other way
  const _TBCollisionCylinder same = Cylinder(0, 0, 0, kNoTurn, 1, 2);
  ASSERT_EQ(bcCollideCylinderAACapsule(&same, &side, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, -1, 0, 0, "the same");
  EXPECT_NEAR(r[0].penetration, 0.2f, 1e-5f);
  ASSERT_EQ(bcCollideAACapsuleCylinder(&side, &same, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 1, 0, 0, "the other way");
  // a lying capsule crossing over the upright cylinder's top
  const _TBCollisionCapsule bar = Capsule(-2, 2.4f, 0, kYtoX, 0.5f, 4);
  ASSERT_EQ(bcCollideAACylinderCapsule(&up, &bar, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, -1, 0, "down");
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  ASSERT_EQ(bcCollideCapsuleAACylinder(&bar, &up, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "up");
}

TEST(RoundAgainstRound, TheCylinderKeepsTheVerticalAxisOnATriangleAndTheCapsuleSnaps) {
  // All three vertices at one height: the vertical axis names the highest vertex, P1 winning the tie
  // with P0, and keeps its place against the equally deep face normal.
  const _TBCollisionTriangle ground = {{{-5, 0, -5, 1}, {-5, 0, 5, 1}, {5, 0, -5, 1}}, {0, 1, 0, 1}};
  const _TBCollisionAACylinder cyl = {{-1, -0.1f, -1, 1}, 1, 2};
  _TBCollision r[1] = {};
  ASSERT_EQ(bcCollideAACylinderTriangle(&cyl, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].info3D.trianglePart2, EBTRIANGLEPART_VERT1);
  ExpectVec(r[0].normal, 0, 1, 0, "up");
  const _TBCollisionAACapsule cap = {{-1, 0.9f, -1, 1}, 1, 2};
  ASSERT_EQ(bcCollideAACapsuleTriangle(&cap, &ground, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].info3D.trianglePart2, EBTRIANGLEPART_PLANE);
}

TEST(RoundAgainstRound, TheCapsuleSnapsToTheFaceOnlyBeyondTheThreshold) {
  // Sunk 0.1 into a level triangle whose stored normal leans: the vertical axis wins, and its product
  // with the stored normal is that normal's y.
  const struct {
    float ny;
    int part;
  } cases[] = {{0.985f, EBTRIANGLEPART_VERT1}, {0.9851f, EBTRIANGLEPART_PLANE}};
  for (const auto& c : cases) {
    const float nx = sqrtf(1.0f - c.ny * c.ny);
    const _TBCollisionTriangle level = {{{0, 0, -5, 1}, {-5, 0, 5, 1}, {5, 0, 5, 1}}, {nx, c.ny, 0, 1}};
    const _TBCollisionAACapsule cap = {{0, 0.9f, 0, 1}, 1, 2};
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideAACapsuleTriangle(&cap, &level, nullptr, nullptr, nullptr, 0x1F, r, 1), 1) << c.ny;
    EXPECT_EQ(r[0].info3D.trianglePart2, c.part) << c.ny;
    EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f) << c.ny;
  }
}
