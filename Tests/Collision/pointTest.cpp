// The moving point's pair tests: start checks against every kind, and the sweeps along its path.
#include <gtest/gtest.h>
#include <math.h>

#include "bCollision/collPoint.h"
#include "bMaths/maths.h"

namespace {

// Only x, y and z get a tolerance. The fourth component must be exactly 1, so a vector written
// with w left at zero fails even when its direction is right. The checks are EXPECT, so one call
// reports all wrong components at once.
void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
  EXPECT_EQ(v[3], 1.0f) << what;
}

// w defaults to 1 and is a parameter so that a test can build two points differing in nothing
// else.
_TBCollisionPoint Pt(float x, float y, float z, float w = 1) { return {{x, y, z, w}}; }

// The ground triangle y = 0 facing up, its edge 1 along x + z = 0.
_TBCollisionTriangle Ground() {
  // The face covers the side where x + z is negative: (-1, -1) lies over it, (1, 1) lies beyond
  // edge 1. The cases below choose x and z by that sum.
  return {{{-5, 0, -5, 1}, {-5, 0, 5, 1}, {5, 0, -5, 1}}, {0, 1, 0, 1}};
}

}  // namespace

TEST(Point, AgainstPlaneAndPoint) {
  // The fourth component is the plane's distance along its normal, so this plane is y = 2.
  const _TBCollisionPlane ground = {{0, 1, 0, 2}};
  const float down[4] = {0, -1, 0, 1};
  // The end of the path counts as part of it: from y = 3 a drop of 1 just reaches the plane at
  // time 1, while from 3.5 it stops at 2.5 and reports nothing.
  const struct {
    _TBCollisionPoint p;
    const float* motion;
    int records;
    float time;
  } cases[] = {{Pt(0, 2, 0), nullptr, 1, 0}, {Pt(0, 3, 0), down, 1, 1}, {Pt(0, 3.5f, 0), down, 0, 0}};
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollidePointPlane(&c.p, &ground, c.motion, nullptr, nullptr, 0x1F, r, 1), c.records);
    if (c.records) {
      EXPECT_FLOAT_EQ(r[0].time, c.time);
    }
  }
  _TBCollision r[1] = {};
  const _TBCollisionPoint a = Pt(1, 2, 3), same = Pt(1, 2, 3), otherW = Pt(1, 2, 3, 0);
  EXPECT_EQ(bcCollidePointPoint(&a, &same, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  // Coincident points give no direction to push along, so the fixed default normal is expected.
  ExpectVec(r[0].normal, 0, 0, 1, "defaultNormal");
  // Same x, y and z but w 0 against 1: the coincidence test takes in all four components.
  EXPECT_EQ(bcCollidePointPoint(&a, &otherW, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
  const _TBCollisionPoint ahead = Pt(3, 2, 3);
  const float motion[4] = {4, 0, 0, 1};
  ASSERT_EQ(bcCollidePointPoint(&a, &ahead, motion, nullptr, nullptr, 0x1F, r, 1), 1);
  // The gap is 2 and the motion 4, so they meet halfway.
  EXPECT_FLOAT_EQ(r[0].time, 0.5f);
  ExpectVec(r[0].normal, -1, 0, 0, "against the motion");
}

TEST(Point, AgainstLine) {
  const _TBCollisionLine alongZ = {{0, 0, 0, 1}, {0, 0, 2, 1}}, alongX = {{0, 0, 0, 1}, {2, 0, 0, 1}};
  // A resting point on the segment has no offset from it to serve as a normal, so the expected
  // normal depends on the segment's direction alone, which is why the two lines differ.
  const struct {
    const _TBCollisionLine* l;
    _TBCollisionPoint p;
    int records;
    float n[3];
  } cases[] = {
      {&alongZ, Pt(0, 0, 1), 1, {1, 0, 0}},
      {&alongX, Pt(1, 0, 0), 1, {0, -1, 0}},
      {&alongX, Pt(0, 0, 0), 1, {0, -1, 0}},  // a closed segment holds its start
      {&alongX, Pt(2, 0, 0), 1, {0, -1, 0}},  // and its end
      {&alongX, Pt(1, 0.1f, 0), 0, {}},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollidePointLine(&c.p, c.l, nullptr, nullptr, nullptr, 0x1F, r, 1), c.records) << c.p.position[0];
    if (c.records) ExpectVec(r[0].normal, c.n[0], c.n[1], c.n[2], "normal");
  }
  // a point moving across the segment
  const _TBCollisionPoint above = Pt(1, 2, 0);
  const float down[4] = {0, -4, 0, 1};
  _TBCollision r[1] = {};
  ASSERT_EQ(bcCollidePointLine(&above, &alongX, down, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_FLOAT_EQ(r[0].time, 0.5f);
  ExpectVec(r[0].normal, 0, 1, 0, "against the motion across the line");
  // The position is the mover's own at the time of contact: y = 2 - 4 * 0.5 = 0.
  ExpectVec(r[0].position, 1, 0, 0, "position");
}

TEST(Point, AgainstTriangle) {
  const _TBCollisionTriangle t = Ground();
  const float down[4] = {0, -2, 0, 1}, up[4] = {0, 2, 0, 1};
  // The first two rows bracket the resting tolerance: 0.001 off the face touches, 0.003 does not.
  // The edge 1 rows have x + z = 0 exactly, so a path through the edge must count as a hit from
  // both sides. From below ny is -1: a swept normal faces the mover, not along the triangle's
  // stored normal.
  const struct {
    const char* name;
    _TBCollisionPoint p;
    const float* motion;
    int records;
    float time, ny;
  } cases[] = {
      {"0.001 off the face", Pt(-1, 0.001f, -1), nullptr, 1, 0, 1},
      {"0.003 off the face", Pt(-1, 0.003f, -1), nullptr, 0, 0, 0},
      {"off the face's edge", Pt(1, 0, 1), nullptr, 0, 0, 0},
      {"dropping onto the face", Pt(-1, 1, -1), down, 1, 0.5f, 1},
      {"through edge 1 from above", Pt(0.5f, 1, -0.5f), down, 1, 0.5f, 1},
      {"through edge 1 from below", Pt(0.5f, -1, -0.5f), up, 1, 0.5f, -1},
      {"beside the face", Pt(1, 1, 1), down, 0, 0, 0},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollidePointTriangle(&c.p, &t, c.motion, nullptr, nullptr, 0x1F, r, 1), c.records) << c.name;
    if (!c.records) continue;
    EXPECT_FLOAT_EQ(r[0].time, c.time) << c.name;
    EXPECT_FLOAT_EQ(r[0].normal[1], c.ny) << c.name;
    // Neither a resting contact nor one met along the path carries the at-start flag.
    EXPECT_EQ(r[0].flags, 0u) << c.name;
  }
  // the vertical form agrees with the general one
  const _TBCollisionPoint probe = Pt(-2, 3, -1);
  const float probeDown[4] = {0, -5, 0, 1};
  _TBCollision v[1] = {}, g[1] = {};
  ASSERT_EQ(bCollideFastPointTriangleMovingVertical(&probe, &t, probeDown, nullptr, nullptr, 0x1F, v, 1), 1);
  ASSERT_EQ(bCollideFastPointTriangleMoving2(&probe, &t, probeDown, nullptr, nullptr, 0x1F, g, 1), 1);
  // Falling 5 from y = 3 reaches the face after 3 / 5 of the motion.
  EXPECT_FLOAT_EQ(v[0].time, 0.6f);
  EXPECT_FLOAT_EQ(v[0].time, g[0].time);
  // A point has no extent, so its impact and its position at contact coincide.
  ExpectVec(v[0].impact, -2, 0, -1, "impact");
  ExpectVec(v[0].position, -2, 0, -1, "position");
}

TEST(Point, AgainstBoxes) {
  const _TBCollisionAABox box = {{-1, -5, -5, 1}, {1, 5, 5, 1}};
  _TBCollision r[2] = {};
  const _TBCollisionPoint centre = Pt(0, 0, 0), outside = Pt(0, 7, 0), above = Pt(0, 7, 0);
  ASSERT_EQ(bcCollidePointAABox(&centre, &box, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, -1, 0, 0, "a tie between the x faces goes to min x");
  // The x faces are 1 away and the others 5, so the shallowest way out is along x.
  EXPECT_FLOAT_EQ(r[0].penetration, 1.0f);
  // The inside flag reverses the test: a point within the box is no contact, one outside it is.
  EXPECT_EQ(bcCollidePointAABox(&centre, &box, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_INSIDE, r, 2), 0);
  ASSERT_EQ(bcCollidePointAABox(&outside, &box, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_INSIDE, r, 2), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "the face it is out beyond");
  // The depth is signed, 5 - 7 = -2, negative because the point is beyond the face.
  EXPECT_FLOAT_EQ(r[0].penetration, -2.0f);
  // swept straight down through the box: entry first
  const float down[4] = {0, -14, 0, 1};
  ASSERT_EQ(bcCollidePointAABox(&above, &box, down, nullptr, nullptr, 0x1F, r, 2), 2);
  EXPECT_FLOAT_EQ(r[0].time, 2.0f / 14.0f);
  ExpectVec(r[0].normal, 0, 1, 0, "entry, facing the mover");
  // The path leaves through the bottom face, whose outward normal is down, yet the record has up,
  // since both records oppose the motion.
  ExpectVec(r[1].normal, 0, 1, 0, "exit, facing the mover");
  ExpectVec(r[0].position, 0, 5, 0, "position");
  // an oriented box turned a quarter about y
  const _TBCollisionBox turned = {{0, 0, 0, 1}, {0, 0.70710678f, 0, 0.70710678f}, {1, 5, 5, 1}};
  const _TBCollisionPoint nearX = Pt(4.5f, 0, 0);
  // The turn carries the half size 5 from z to x, so x = 4.5 is 0.5 deep. Unturned, the box would
  // end at x = 1 and miss.
  ASSERT_EQ(bcCollidePointBox(&nearX, &turned, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  // Only the axis is checked; the sign of the normal is left open.
  EXPECT_NEAR(fabsf(r[0].normal[0]), 1.0f, 1e-5f);
  EXPECT_NEAR(r[0].penetration, 0.5f, 1e-5f);
}

TEST(Point, AgainstRoundKinds) {
  const _TBCollisionSphere sphere = {{{0, 0, 0, 1}}, 1};
  const _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, 1, 2};
  const _TBCollisionAACone cone = {{0, 0, 0, 1}, 1, 2};
  const _TBCollisionAACapsule cap = {{0, 0, 0, 1}, 1, 2};
  _TBCollision r[2] = {};
  const _TBCollisionPoint onAxis = Pt(0, 1, 0), top = Pt(0.2f, 1.9f, 0), beside = Pt(0.5f, 1, 0);
  ASSERT_EQ(bcCollidePointAACone(&onAxis, &cone, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, 0, 1, "defaultNormal on the axis");
  ASSERT_EQ(bcCollidePointAACylinder(&onAxis, &cyl, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  // At mid-height the wall, top and base are all 1 away, and this normal shows the wall taking the
  // tie.
  ExpectVec(r[0].normal, 0, 0, 1, "defaultNormal on the axis");
  ASSERT_EQ(bcCollidePointAACylinder(&top, &cyl, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, 1, 0, "near the top");
  // The top is 2 - 1.9 = 0.1 away and the wall 0.8, so the top wins.
  EXPECT_NEAR(r[0].penetration, 0.1f, 1e-5f);
  ASSERT_EQ(bcCollidePointAACapsule(&beside, &cap, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 1, 0, 0, "beside the core");
  // Depth is the radius less the distance to the core, 1 - 0.5.
  EXPECT_FLOAT_EQ(r[0].penetration, 0.5f);
  const _TBCollisionPoint low = Pt(0, -0.5f, 0);
  ASSERT_EQ(bcCollidePointAACapsule(&low, &cap, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  // Below the core's start the nearest core point is the base itself, so the normal turns from
  // sideways to straight down.
  ExpectVec(r[0].normal, 0, -1, 0, "below the core");
  // straight through the sphere: entry first, both normals against the motion
  const _TBCollisionPoint left = Pt(-2, 0, 0);
  const float across[4] = {4, 0, 0, 1};
  ASSERT_EQ(bcCollidePointSphere(&left, &sphere, across, nullptr, nullptr, 0x1F, r, 2), 2);
  // Moving 4 from x = -2 crosses x = -1 at 0.25 and x = 1 at 0.75.
  EXPECT_FLOAT_EQ(r[0].time, 0.25f);
  EXPECT_FLOAT_EQ(r[1].time, 0.75f);
  EXPECT_LT(r[0].normal[0], 0.0f);
  EXPECT_LT(r[1].normal[0], 0.0f);
  // With room for one record, the entry is the one kept.
  EXPECT_EQ(bcCollidePointSphere(&left, &sphere, across, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_FLOAT_EQ(r[0].time, 0.25f);
  // through the cylinder's wall and out of its top
  const float rising[4] = {2, 4, 0, 1};
  const _TBCollisionPoint side = Pt(-1.5f, 0.5f, 0);
  // At time 0.25 the point is at (-1, 1.5), on the wall below the top. At 0.375 it is at (-0.75,
  // 2), still within the radius, so it leaves by the top and not the far wall.
  ASSERT_EQ(bcCollidePointAACylinder(&side, &cyl, rising, nullptr, nullptr, 0x1F, r, 2), 2);
  ExpectVec(r[0].normal, -1, 0, 0, "the wall, facing the mover");
  EXPECT_FLOAT_EQ(r[0].time, 0.25f);
  ExpectVec(r[1].normal, 0, -1, 0, "the top from inside, facing the mover");
}

TEST(Point, NoMotionSweepsNothing) {
  const _TBCollisionSphere sphere = {{{0, 0, 0, 1}}, 1};
  const _TBCollisionAABox box = {{-1, -1, -1, 1}, {1, 1, 1, 1}};
  const _TBCollisionLine line = {{-1, 0, 0, 1}, {1, 0, 0, 1}};
  const _TBCollisionPoint far = Pt(3, 0, 0), in = Pt(0.5f, 0, 0), off = Pt(0, 1, 0);
  // A zero motion is not the same as a null one: it selects the moving tests, which must cope with
  // a path of no length and no direction.
  const float none[4] = {0, 0, 0, 1};
  _TBCollision r[2] = {};
  EXPECT_EQ(bcCollidePointSphere(&far, &sphere, none, nullptr, nullptr, 0x1F, r, 2), 0);
  EXPECT_EQ(bcCollidePointAABox(&far, &box, none, nullptr, nullptr, 0x1F, r, 2), 0);
  EXPECT_EQ(bcCollidePointLine(&off, &line, none, nullptr, nullptr, 0x1F, r, 2), 0);
  EXPECT_EQ(bcCollidePointPoint(&far, &in, none, nullptr, nullptr, 0x1F, r, 2), 0);
  // Cleared so that the flag checked below can only come from the next call.
  r[0].flags = 0;
  ASSERT_EQ(bcCollidePointSphere(&in, &sphere, none, nullptr, nullptr, 0x1F, r, 2), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);  // the start check as for any moving test
  EXPECT_FLOAT_EQ(r[0].penetration, 0.5f);
}
