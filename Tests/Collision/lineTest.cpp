// The segment's pair tests and shared geometry: closest points, planes, points, lines, triangles, boxes,
// spheres, capsules, cylinders and cones.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bCollision/collLine.h"
#include "bMaths/maths.h"

namespace {

// Both ends get w = 1. The bounds test further down fills its segments by hand because it needs
// other values of w.
_TBCollisionLine Line(float x0, float y0, float z0, float x1, float y1, float z1) {
  return {{x0, y0, z0, 1}, {x1, y1, z1, 1}};
}

// Reads four floats, so v must not be a three-element array. x, y and z may be off by 1e-5, but w
// must be exactly 1: a result that leaves w unwritten fails even when its direction or place is
// right.
void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
  EXPECT_EQ(v[3], 1.0f) << what;
}

// Corner order decides which way the face looks: the normal is the cross product of the first two
// edges, so swapping two corners turns it round. The corners must not lie on one line, or there is
// no direction to normalise.
_TBCollisionTriangle Triangle(const float (*v)[3]) {
  _TBCollisionTriangle t;
  for (int i = 0; i < 3; i++) {
    for (int k = 0; k < 3; k++) t.verts[i][k] = v[i][k];
    t.verts[i][3] = 1;
  }
  float e0[3], e1[3];
  for (int k = 0; k < 3; k++) e0[k] = v[1][k] - v[0][k], e1[k] = v[2][k] - v[1][k];
  // The second edge starts at corner 1, not corner 0; the product is the same, since the two
  // choices differ by e0, whose cross product with itself is zero. For kGround, e0 = (0, 0, 10)
  // and e1 = (10, 0, -10) give (0, 100, 0), which normalises to straight up.
  float n[4] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0], 1};
  bmVanillaVectorNorm(t.normal, n);
  t.normal[3] = 1;
  return t;
}

// The ground triangle y = 0 facing up (winding as seen from above).
const float kGround[3][3] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, -5}};

}  // namespace

// Where parallel segments overlap, a whole stretch is equally near, and the expected answer is its
// middle: 0..2 against 1..3 share 1..2, hence 1.5, whichever way the second one runs. A maximum of
// 0 sets no limit; with a limit of 1, a distance of 2 comes back as -1.
TEST(Line, SegmentSegmentClosestPoint) {
  const struct {
    _TBCollisionLine a, b;
    float maximum;
    float p1[3], p2[3], dist;
  } cases[] = {
      {Line(0, 0, 0, 2, 0, 0), Line(1, 1, -1, 1, 1, 1), 0, {1, 0, 0}, {1, 1, 0}, 1},     // skew, both inside
      {Line(0, 0, 0, 1, 0, 0), Line(3, 1, 0, 3, 2, 0), 0, {1, 0, 0}, {3, 1, 0}, sqrtf(5.0f)},  // both past an end
      {Line(0, 0, 0, 2, 0, 0), Line(3, 0, 0, 1, 0, 0), 0, {1.5f, 0, 0}, {1.5f, 0, 0}, 0},  // collinear overlap
      {Line(0, 0, 0, 2, 0, 0), Line(1, 0, 0, 3, 0, 0), 0, {1.5f, 0, 0}, {1.5f, 0, 0}, 0},  // ... the other way
      {Line(0, 0, 0, 1, 0, 0), Line(0, 2, 0, 1, 2, 0), 1, {0.5f, 0, 0}, {0.5f, 2, 0}, -1},  // beyond the maximum
      {Line(0, 0, 0, 1, 0, 0), Line(0, 2, 0, 1, 2, 0), 0, {0.5f, 0, 0}, {0.5f, 2, 0}, 2},   // no maximum
  };
  for (const auto& c : cases) {
    float p1[4], p2[4];
    EXPECT_FLOAT_EQ(bcSegmentSegmentClosestPoint(p1, p2, &c.a, &c.b, c.maximum), c.dist);
    // The points are compared in the -1 case too: both are still written when the distance exceeds
    // the maximum.
    for (int k = 0; k < 3; k++) {
      EXPECT_NEAR(p1[k], c.p1[k], 1e-5f);
      EXPECT_NEAR(p2[k], c.p2[k], 1e-5f);
    }
  }
}

// The segment's direction is (1, 2, -2), of length 3, which must become the cylinder's height. Its
// start must come back as the base; the end passes through the cylinder's rotation and is allowed
// a wider error.
TEST(Line, CylinderFromLineInvertsLineFromCylinder) {
  const _TBCollisionLine l = Line(1, 2, 3, 2, 4, 1);
  _TBCollisionCylinder c;
  bCylinderFromLine(&c, &l, 0.5f);
  _TBCollisionLine back;
  bcLineFromCylinder(&back, &c, 0.0f);
  ExpectVec(back.start, 1, 2, 3, "start");
  for (int k = 0; k < 3; k++) EXPECT_NEAR(back.end[k], l.end[k], 1e-4f);
  EXPECT_FLOAT_EQ(c.height, 3.0f);
  // m and n are perpendicular and 1 apart. p runs parallel to m at a distance of 3 yet the
  // expected result is 0, so a 0 from bLineLineDist does not by itself mean that the lines meet.
  const _TBCollisionLine m = Line(0, 0, 0, 1, 0, 0), n = Line(0, 1, 0, 0, 1, 1), p = Line(0, 3, 0, 2, 3, 0);
  EXPECT_FLOAT_EQ(bLineLineDist(&m, &n), 1.0f);
  EXPECT_FLOAT_EQ(bLineLineDist(&m, &p), 0.0f);  // parallel
}

// The plane is y = 0, facing up. A resting end's penetration is its depth below the plane, so y =
// -2 gives 2. In a sweep the time is the fraction of the motion used: from y = 1 with a motion of
// -4 the lower end lands at 0.25, while from y = 5 it only gets down to 1 and misses.
TEST(Line, AgainstPlane) {
  _TBCollisionPlane ground = {{0, 1, 0, 0}};
  const float turn[4] = {0, 0.38268343f, 0, 0.92387953f};
  const float down[4] = {0, -4, 0, 1};
  const struct {
    _TBCollisionLine l;
    const float *motion, *rotation;
    int max, records;
    // pen1 is read only when two records are expected; in the other rows its 0 is filler.
    float t0, pen0, pen1;
  } cases[] = {
      {Line(0, -1, 0, 0, -2, 0), nullptr, nullptr, 2, 2, 0, 1, 2},  // both ends behind: start, then end
      {Line(0, -1, 0, 0, -2, 0), nullptr, nullptr, 1, 1, 0, 1, 0},  // the start's alone
      {Line(0, 1, 0, 0, -2, 0), nullptr, nullptr, 2, 1, 0, 2, 0},   // the end's alone
      {Line(0, 1, 0, 0, 3, 0), nullptr, turn, 2, 0, 0, 0, 0},       // turning: not swept
      {Line(0, 1, 0, 0, 3, 0), down, nullptr, 2, 1, 0.25f, 0, 0},   // the lower end lands first
      {Line(0, 5, 0, 0, 7, 0), down, nullptr, 2, 0, 0, 0, 0},       // short of the plane
  };
  for (const auto& c : cases) {
    _TBCollision r[2] = {};
    ASSERT_EQ(bcCollideLinePlane(&c.l, &ground, c.motion, c.rotation, nullptr, 0x1F, r, c.max), c.records);
    if (!c.records) continue;
    EXPECT_FLOAT_EQ(r[0].time, c.t0);
    EXPECT_FLOAT_EQ(r[0].penetration, c.pen0);
    ExpectVec(r[0].normal, 0, 1, 0, "normal");
    if (c.records > 1) {
      EXPECT_FLOAT_EQ(r[1].penetration, c.pen1);
    }
  }
}

// A point lying on a resting segment gives no direction to separate along, so a fixed
// perpendicular is expected, and which one depends on the segment's own direction.
TEST(Line, AgainstPointAndPointLikeLine) {
  const _TBCollisionLine vertical = Line(0, 0, 0, 0, 0, 2), along = Line(0, 0, 0, 3, 0, 0);
  _TBCollisionPoint p = {{0, 0, 1, 1}}, q = {{1, 0, 0, 1}};
  _TBCollision r[2] = {};
  ASSERT_EQ(bcCollideLinePoint(&vertical, &p, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 1, 0, 0, "a segment along z");
  ASSERT_EQ(bcCollideLinePoint(&along, &q, nullptr, nullptr, nullptr, 0x1F, r, 2), 1);
  ExpectVec(r[0].normal, 0, -1, 0, "a segment along x");
  // a B shorter than the minimum size on every axis is a point
  const _TBCollisionLine dot = Line(1, 0, 0, 1.000001f, 0, 0);
  // The segment starts 0.5 below the point and rises by 1, so it arrives halfway through the step.
  // The dot starts exactly at q, which is why the line test and the point test must agree on it.
  const float motion[4] = {0, 1, 0, 1};
  const _TBCollisionLine a = Line(0, -0.5f, 0, 2, -0.5f, 0);
  _TBCollision r2[2] = {};
  const int n1 = bcCollideLineLine(&a, &dot, motion, nullptr, nullptr, 0x1F, r, 2);
  const int n2 = bcCollideLinePoint(&a, &q, motion, nullptr, nullptr, 0x1F, r2, 2);
  ASSERT_EQ(n1, n2);
  ASSERT_EQ(n1, 1);
  EXPECT_FLOAT_EQ(r[0].time, r2[0].time);
  EXPECT_NEAR(r[0].time, 0.5f, 1e-5f);
  ExpectVec(r[0].impact, 1, 0, 0, "impact");
  ExpectVec(r[0].normal, 0, -1, 0, "normal against the motion");
}

TEST(Line, AgainstLine) {
  const _TBCollisionLine b = Line(-1, 0, 0, 1, 0, 0);
  const struct {
    _TBCollisionLine a;
    float motion[4];
    // motion is an array and so never null; this flag decides whether the call gets it or a null
    // pointer, which is how a resting segment is asked for.
    bool moving;
    int records;
    float time, impact[3];
  } cases[] = {
      {Line(0, -1, 0, 0, 1, 0), {}, false, 1, 0, {0, 0, 0}},          // crossing in their plane
      {Line(0, -1, 1, 0, 1, 1), {}, false, 0, 0, {}},                 // passing above
      {Line(0, -1, 1, 0, 1, 1), {0, 0, -2, 1}, true, 1, 0.5f, {0, 0, 0}},  // swept down onto B
      {Line(0, -1, 1, 0, 1, 1), {0, 0, 2, 1}, true, 0, 0, {}},        // moving away
  };
  // In the swept row the segment starts at z = 1 and moves by -2, so it meets B at time 0.5. The
  // normal must then point back towards +z, the side it came from.
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideLineLine(&c.a, &b, c.moving ? c.motion : nullptr, nullptr, nullptr, 0x1F, r, 1), c.records);
    if (!c.records) continue;
    EXPECT_FLOAT_EQ(r[0].time, c.time);
    ExpectVec(r[0].impact, c.impact[0], c.impact[1], c.impact[2], "impact");
    if (c.moving) {
      EXPECT_GT(r[0].normal[2], 0.9f);  // against the motion
    }
  }
}

TEST(Line, AgainstTriangle) {
  const _TBCollisionTriangle t = Triangle(kGround);
  _TBCollision r[3] = {};
  // Both ends lie in the plane, so the segment does not pass from one side to the other and no
  // contact is expected.
  const _TBCollisionLine lying = Line(-1, 0, -1, 1, 0, -1);
  EXPECT_EQ(bcCollideLineTriangle(&lying, &t, nullptr, nullptr, nullptr, 0x1F, r, 3), 0);
  // The start is 1 above the face and the end 3 below, so pushing the start through is the shorter
  // way out. The nearest edge, x + z = 0, is sqrt(2) away, further than 1, so the face and not an
  // edge sets the normal.
  const _TBCollisionLine through = Line(-1, 1, -1, -1, -3, -1);
  ASSERT_EQ(bcCollideLineTriangle(&through, &t, nullptr, nullptr, nullptr, 0x1F, r, 3), 1);
  ExpectVec(r[0].impact, -1, 0, -1, "crossing");
  EXPECT_FLOAT_EQ(r[0].penetration, 1.0f);  // the shallow start
  ExpectVec(r[0].normal, 0, -1, 0, "the push that takes the shallow start through the face");
  // a tilted segment dropping onto the face: its lower end lands first
  const _TBCollisionLine tilted = Line(-1, 2, -1, 0, 1, -1);
  const float down[4] = {0, -4, 0, 1};
  // The end at y = 1 falls by 4 and lands at 0.25, the start at y = 2 at 0.5. Only these two
  // records, in order of time, are checked; a third is allowed.
  const int n = bcCollideLineTriangle(&tilted, &t, down, nullptr, nullptr, 0x1F, r, 3);
  ASSERT_GE(n, 2);
  EXPECT_FLOAT_EQ(r[0].time, 0.25f);
  ExpectVec(r[0].impact, 0, 0, -1, "the end's contact first");
  EXPECT_FLOAT_EQ(r[1].time, 0.5f);
}

TEST(Line, AgainstBoxes) {
  const _TBCollisionAABox box = {{-1, -1, -1, 1}, {1, 1, 1, 1}};
  _TBCollision r[4] = {};
  // The start is already inside, so only the exit at x = 1 is recorded. Its depth of 0.75 is the
  // stretch from x = 0.25 to that face.
  const _TBCollisionLine out = Line(0.25f, 0, 0, 3, 0, 0);
  ASSERT_EQ(bcCollideLineAABox(&out, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].normal, 1, 0, 0, "exit face");
  EXPECT_FLOAT_EQ(r[0].penetration, 0.75f);
  const _TBCollisionLine through = Line(-3, 0, 0, 3, 0, 0);
  ASSERT_EQ(bcCollideLineAABox(&through, &box, nullptr, nullptr, nullptr, 0x1F, r, 4), 2);
  ExpectVec(r[0].normal, -1, 0, 0, "min face first");
  ExpectVec(r[1].normal, 1, 0, 0, "then max");
  // the oriented box turned a quarter about y: its records come back turned, position at the world start
  const _TBCollisionBox turned = {{0, 0, 0, 1}, {0, 0.70710678f, 0, 0.70710678f}, {2, 1, 1, 1}};
  // The quarter turn lays the half size of 2 along world z, so the segment enters at z = -2 and
  // ends in the centre without leaving. It touches before moving, hence the start flag even though
  // a motion is given.
  const _TBCollisionLine along = Line(0, 0, -3, 0, 0, 0);
  const float motion[4] = {0, 0, 1, 1};
  ASSERT_EQ(bcCollideLineBox(&along, &turned, motion, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  ExpectVec(r[0].impact, 0, 0, -2, "entry through the long side");
  EXPECT_NEAR(r[0].normal[2], -1.0f, 1e-5f);
  ExpectVec(r[0].position, 0, 0, -3, "position");
  _TBCollisionAABox bounds;
  const float m[4] = {-1, 0, 2, 1};
  // The bounds cover the segment both before and after the motion: z runs from -3 to 0 at first
  // and from -1 to 2 afterwards, so the box spans -3 to 2.
  bcLineGetBounds(&along, &bounds, m, nullptr, nullptr);
  ExpectVec(bounds.min, -1, 0, -3, "min");
  ExpectVec(bounds.max, 0, 0, 2, "max");
}

TEST(Line, AgainstSphere) {
  const _TBCollisionSphere s = {{{0, 0, 0, 1}}, 1};
  _TBCollision r[3] = {};
  const int all = 0x1F | BCOLLFLAG_ALLCONTACTS;
  const _TBCollisionLine ending = Line(-3, 0.6f, 0, 0, 0.6f, 0);
  ASSERT_EQ(bcCollideLineSphere(&ending, &s, nullptr, nullptr, nullptr, all, r, 3), 1);
  ExpectVec(r[0].impact, -0.8f, 0.6f, 0, "entry");
  ExpectVec(r[0].normal, -0.8f, 0.6f, 0, "(Q - c) / R");
  // A segment wholly inside never crosses the surface and gives nothing, unless the solid flag
  // makes the interior count; the contact is then its midpoint.
  const _TBCollisionLine inside = Line(-0.2f, 0.1f, 0, 0.2f, 0.1f, 0);
  EXPECT_EQ(bcCollideLineSphere(&inside, &s, nullptr, nullptr, nullptr, all, r, 3), 0);
  ASSERT_EQ(bcCollideLineSphere(&inside, &s, nullptr, nullptr, nullptr, all | BCOLLFLAG_SOLID, r, 3), 1);
  ExpectVec(r[0].impact, 0, 0.1f, 0, "midpoint");
  // Without the all-contacts flag, entry and exit become one record. The chord's nearest point is
  // the centre itself, which gives no outward direction, so a fixed one across the segment is
  // expected.
  const _TBCollisionLine centre = Line(-2, 0, 0, 2, 0, 0);
  ASSERT_EQ(bcCollideLineSphere(&centre, &s, nullptr, nullptr, nullptr, 0x1F, r, 3), 1);
  ExpectVec(r[0].normal, 0, 0, -1, "through the centre");
  // the middle of a moving segment sweeps across a small sphere
  const _TBCollisionSphere small = {{{0, 0, 0, 1}}, 0.25f};
  // The ends pass 2 away from the centre on either side, so testing them alone would miss the
  // sphere. The middle has to fall from y = 1 to 0.25, and 0.75 of a motion of 2 is 0.375.
  const _TBCollisionLine side = Line(-2, 1, 0, 2, 1, 0);
  const float down[4] = {0, -2, 0, 1};
  ASSERT_EQ(bcCollideLineSphere(&side, &small, down, nullptr, nullptr, 0x1F, r, 3), 1);
  EXPECT_NEAR(r[0].time, 0.375f, 1e-4f);
  ExpectVec(r[0].impact, 0, 0.25f, 0, "the top of the sphere");
}

TEST(Line, AgainstCapsules) {
  // The core runs from y = 0 to 2 with radius 1, so the capsule reaches from -1 to 3. Position is
  // the lower end of the core, not the middle, and the three segments below pick out the wall, the
  // lower cap and both tips in turn.
  const _TBCollisionAACapsule cap = {{0, 0, 0, 1}, 1, 2};
  _TBCollision r[4] = {};
  const _TBCollisionLine wall = Line(-3, 1, 0, 3, 1, 0);
  ASSERT_EQ(bcCollideLineAACapsuleFull(&wall, &cap, nullptr, nullptr, nullptr, 0x1F, r, 4), 2);
  for (int i = 0; i < 2; i++) EXPECT_EQ(r[i].normal[1], 0.0f);
  const _TBCollisionLine low = Line(-3, -0.5f, 0, 3, -0.5f, 0);
  const int n = bcCollideLineAACapsuleFull(&low, &cap, nullptr, nullptr, nullptr, 0x1F, r, 4);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; i++) EXPECT_LT(r[i].impact[1], 0.0f);
  const _TBCollisionLine axis = Line(0, -3, 0, 0, 5, 0);
  ASSERT_EQ(bcCollideLineAACapsuleFull(&axis, &cap, nullptr, nullptr, nullptr, 0x1F, r, 4), 2);
  EXPECT_FLOAT_EQ(r[0].impact[1], -1.0f);
  EXPECT_FLOAT_EQ(r[1].impact[1], 3.0f);
  // closest approach: one record, the depth of the segment in the capsule
  const _TBCollisionLine near = Line(-3, 1, 0.5f, 3, 1, 0.5f);
  ASSERT_EQ(bcCollideLineAACapsule(&near, &cap, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_FLOAT_EQ(r[0].penetration, 0.5f);
  ExpectVec(r[0].normal, 0, 0, 1, "from the core");
  // This segment cuts the core, so its distance is 0 and its depth the whole radius. No direction
  // follows from that, so only the normal's length is checked.
  ASSERT_EQ(bcCollideLineAACapsule(&wall, &cap, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_FLOAT_EQ(r[0].penetration, 1.0f);
  EXPECT_NEAR(sqrtf(r[0].normal[0] * r[0].normal[0] + r[0].normal[1] * r[0].normal[1] +
                    r[0].normal[2] * r[0].normal[2]),
              1.0f, 1e-5f);  // a segment through the core still has a unit normal
}

// Both shapes stand on y = 0, reach y = 2 and have radius 1. The top disc is recorded before the
// bottom one even for a segment going up, and its penetration is how far the lower end lies below
// it: 2 - (-1) = 3. The wall pass likewise lists its exit at +x first.
TEST(Line, AgainstCylindersAndCones) {
  const _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, 1, 2};
  const _TBCollisionAACone cone = {{0, 0, 0, 1}, 1, 2};
  const int all = 0x1F | BCOLLFLAG_ALLCONTACTS;
  const struct {
    const char* name;
    _TBCollisionLine l;
    int flags, max, records;
    // A pen0 of 0 means the depth is not checked, not that it must be zero.
    float n0[3], n1[3], pen0;
  } cases[] = {
      {"vertical pass, all contacts", Line(0.2f, -1, 0, 0.2f, 3, 0), all, 2, 2, {0, 1, 0}, {0, -1, 0}, 3},
      {"slanted pass, max 2", Line(0.5f, 3, 0, 0.5f, -1, 0.5f), 0x1F, 2, 2, {0, 1, 0}, {0, -1, 0}, 3},
      // the chord runs from (0.5, 2, 0.125) to (0.5, 0, 0.375); its nearest point to the axis is its top
      {"slanted pass reduced", Line(0.5f, 3, 0, 0.5f, -1, 0.5f), 0x1F, 3, 1, {0.9701425f, 0, 0.2425356f}, {},
       1 - sqrtf(0.25f + 0.015625f)},
      {"wall pass", Line(-3, 1, 0.5f, 3, 1, 0.5f), all, 4, 2, {sqrtf(0.75f), 0, 0.5f}, {-sqrtf(0.75f), 0, 0.5f}, 0},
      {"wall pass reduced", Line(-3, 1, 0.5f, 3, 1, 0.5f), 0x1F, 4, 1, {0, 0, 1}, {}, 0.5f},
      {"above the top", Line(-3, 2.5f, 0, 3, 2.5f, 0), 0x1F, 4, 0, {}, {}, 0},
      {"ending inside through the top", Line(0.2f, 3, 0, 0.2f, 1.5f, 0), 0x1F, 4, 1, {0, 1, 0}, {}, 0.5f},
      {"side wall only", Line(0.2f, -1, 0, 0.2f, 3, 0), 0x1F | BCOLLFLAG_NOCAPS, 4, 0, {}, {}, 0},
  };
  for (const auto& c : cases) {
    _TBCollision r[4] = {}, rc[4] = {};
    const int n = bcCollideLineAACylinder(&c.l, &cyl, nullptr, nullptr, nullptr, c.flags, r, c.max);
    ASSERT_EQ(n, c.records) << c.name;
    ASSERT_EQ(bcCollideLineAACone(&c.l, &cone, nullptr, nullptr, nullptr, c.flags, rc, c.max), n) << c.name;
    // The whole arrays are compared, unused slots included, so both have to start zeroed.
    EXPECT_EQ(memcmp(r, rc, sizeof(r)), 0) << c.name << ": the cone as its cylinder";
    if (!n) continue;
    ExpectVec(r[0].normal, c.n0[0], c.n0[1], c.n0[2], c.name);
    if (c.pen0) {
      EXPECT_NEAR(r[0].penetration, c.pen0, 1e-5f) << c.name;
    }
    if (n > 1) ExpectVec(r[1].normal, c.n1[0], c.n1[1], c.n1[2], c.name);
  }
  // the oriented cylinder lying along x: a pass along its axis meets the two discs
  _TBCollisionCylinder lying = {{0, 0, 0, 1}, {{0, 0, -0.70710678f, 0.70710678f}}, 1, 2};
  // The axis is asked of the cylinder rather than written down, so the test does not depend on
  // which way the quaternion turns. dir spans the height of 2, so dir / 2 is a unit vector and the
  // pass sticks out by a full height beyond each disc.
  _TBCollisionLine probe;
  bcLineFromCylinder(&probe, &lying, 0.0f);
  const float dir[3] = {probe.end[0] - probe.start[0], probe.end[1] - probe.start[1], probe.end[2] - probe.start[2]};
  const _TBCollisionLine pass = Line(-dir[0], -dir[1], -dir[2], 2 * dir[0], 2 * dir[1], 2 * dir[2]);
  _TBCollision r[4] = {};
  const float motion[4] = {0, 0.1f, 0, 1};
  ASSERT_EQ(bcCollideLineCylinder(&pass, &lying, motion, nullptr, nullptr, all, r, 4), 2);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  for (int k = 0; k < 3; k++) {
    EXPECT_NEAR(r[0].normal[k], dir[k] / 2, 1e-4f);  // the far disc faces along the axis
    EXPECT_NEAR(r[0].impact[k], dir[k], 1e-4f);
  }
  ExpectVec(r[0].position, -dir[0], -dir[1], -dir[2], "the world start, not the frame's");
}

namespace {

// A plain == would not do here: it calls NaN different from itself and -0 equal to +0, and the
// test below must tell exactly those apart.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof(float)) == 0; }

}  // namespace

// A segment's bounds keep its start on an axis where the end does not lie beyond it: an end of NaN, or
// -0 against +0, leaves the start; a NaN start stays. w is 1 whatever the ends carry.
TEST(LineBounds, OddEndsKeepTheStart) {
  const float nan = NAN;
  const struct {
    float start[4], end[4];
    float min[3], max[3];
  } cases[] = {
      {{1, 2, 3, 1}, {-1, 5, 3, 1}, {-1, 2, 3}, {1, 5, 3}},
      {{1, 2, 3, 7}, {4, -2, 0, nan}, {1, -2, 0}, {4, 2, 3}},
      {{1, 2, 3, 1}, {nan, 2, -4, 1}, {1, 2, -4}, {1, 2, 3}},
      {{nan, 0, 0, 1}, {1, 0, 0, 1}, {nan, 0, 0}, {nan, 0, 0}},
      {{0.0f, -0.0f, 0, 1}, {-0.0f, 0.0f, 0, 1}, {0.0f, -0.0f, 0}, {0.0f, -0.0f, 0}},
  };
  for (const auto& c : cases) {
    _TBCollisionLine line;
    // All four floats are copied, so the odd w values of 7 and NaN reach the call.
    memcpy(line.start, c.start, sizeof(c.start));
    memcpy(line.end, c.end, sizeof(c.end));
    _TBCollisionAABox box;
    bcLineGetStaticBounds(&line, &box);
    // The end replaces a bound only if it compares as smaller or larger. Comparisons with NaN are
    // false and -0 equals +0, so in those cases the start's own bits must come through in both min
    // and max.
    for (int k = 0; k < 3; k++) {
      EXPECT_TRUE(SameBits(box.min[k], c.min[k])) << "min " << k << " of the segment from " << c.start[0];
      EXPECT_TRUE(SameBits(box.max[k], c.max[k])) << "max " << k << " of the segment from " << c.start[0];
    }
    EXPECT_EQ(box.min[3], 1.0f);
    EXPECT_EQ(box.max[3], 1.0f);
  }
}
