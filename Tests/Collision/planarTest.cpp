// The planar tests: distances, turning positions, and points, segments and circles meeting in the plane.
#include <gtest/gtest.h>
#include <math.h>

#include "bCollision/collision2d.h"

namespace {

constexpr float kPi = 3.14159265f;

_TBCollisionLine2D Seg(float x0, float y0, float x1, float y1) {
  _TBCollisionLine2D l;
  l.start[0] = x0, l.start[1] = y0, l.end[0] = x1, l.end[1] = y1;
  return l;
}

}  // namespace

TEST(Planar, PerpPointLineDistIsPositiveOnTheRight) {
  const _TBCollisionLine2D x = Seg(0, 0, 1, 0), none = Seg(2, 2, 2, 2);
  const struct {
    const _TBCollisionLine2D* line;
    float px, py, expected;
  } cases[] = {{&x, 0, 1, -1}, {&x, 0, -1, 1}, {&x, 5, -2, 2}, {&none, 0, 1, 0}};
  for (const auto& c : cases) {
    const float p[2] = {c.px, c.py};
    EXPECT_FLOAT_EQ(perpPointLineDist(p, c.line), c.expected) << c.px << ", " << c.py;
  }
}

TEST(Planar, NewPosTurnsThenMoves) {
  const float src[2] = {1, 0}, origin[2] = {0, 0}, motion[2] = {3, 4};
  float dest[2];
  bcNewPos(dest, src, nullptr, kPi / 2, origin, 1.0f);
  EXPECT_NEAR(dest[0], 0.0f, 1e-6f);
  EXPECT_NEAR(dest[1], 1.0f, 1e-6f);
  bcNewPos(dest, src, motion, kPi / 2, origin, 0.0f);
  EXPECT_EQ(dest[0], 1.0f);
  EXPECT_EQ(dest[1], 0.0f);
  bcNewPos(dest, src, motion, 0.0f, nullptr, 0.5f);
  EXPECT_FLOAT_EQ(dest[0], 2.5f);
  EXPECT_FLOAT_EQ(dest[1], 2.0f);
}

TEST(Planar, TurningPointCrossesASegmentOncePerTurn) {
  // The point (1, 0) turns 2.5 pi about the origin; a radial segment crosses its circle once.
  const struct {
    float angle;
    int records;
    float t0, t1;
  } cases[] = {
      {0.3f, 2, 0.3f / (2.5f * kPi), (0.3f + 2 * kPi) / (2.5f * kPi)},  // a quarter turn ahead: reached twice
      {kPi, 1, 0.4f, 0.0f},                                              // half a turn ahead: once
  };
  for (const auto& c : cases) {
    const float qx = cosf(c.angle), qy = sinf(c.angle);
    const _TBCollisionLine2D seg = Seg(0.5f * qx, 0.5f * qy, 1.5f * qx, 1.5f * qy);
    _TBCollisionPoint2D p;
    p.position[0] = 1, p.position[1] = 0;
    const float centre[2] = {0, 0};
    _TBCollision r[4] = {};
    const int n = bcCollidePointLine2D(&p, &seg, nullptr, 2.5f * kPi, centre, 0x1F, r, 4);
    ASSERT_EQ(n, c.records) << c.angle;
    EXPECT_NEAR(r[0].time, c.t0, 1e-4f);
    if (n > 1) {
      EXPECT_NEAR(r[1].time, c.t1, 1e-4f);
    }
    EXPECT_NEAR(r[0].impact[0], qx, 1e-4f);
    EXPECT_NEAR(r[0].impact[1], qy, 1e-4f);
  }
}

TEST(Planar, PointAgainstCircle) {
  _TBCollisionCircle2D circle;
  circle.centre[0] = circle.centre[1] = 0, circle.radius = 1;
  const struct {
    float px, py, mx, my;
    int flags, records;
    unsigned int startFlag;
    float t0, t1;
  } cases[] = {
      {-2, 0, 4, 0, 0x1F, 2, 0, 0.25f, 0.75f},                      // straight through: entry first
      {1, 0, 1, 0, 0x1F, 1, BCOLLRESULT_ATSTART, 0.0f, 0.0f},        // leaving from the rim
      {0.5f, 0, 0.1f, 0, 0x1F, 0, 0, 0, 0},                          // inside a shell, going nowhere near
      {0.5f, 0, 0.1f, 0, 0x1F | BCOLLFLAG_SOLID, 1, BCOLLRESULT_ATSTART, 0, 0},  // inside a solid
  };
  for (const auto& c : cases) {
    _TBCollisionPoint2D p;
    p.position[0] = c.px, p.position[1] = c.py;
    const float motion[2] = {c.mx, c.my};
    _TBCollision r[2] = {};
    ASSERT_EQ(bcCollidePointCircle2D(&p, &circle, motion, 0.0f, nullptr, c.flags, r, 2), c.records) << c.px;
    if (!c.records) continue;
    EXPECT_EQ(r[0].flags, c.startFlag);
    EXPECT_FLOAT_EQ(r[0].time, c.t0);
    if (c.records > 1) {
      EXPECT_FLOAT_EQ(r[1].time, c.t1);
      EXPECT_LT(r[0].normal[0], 0.0f);  // both normals face against the motion
      EXPECT_LT(r[1].normal[0], 0.0f);
    }
  }
}

TEST(Planar, LineAgainstLine) {
  const _TBCollisionLine2D b = Seg(-1, 0, 1, 0);
  _TBCollision r[2] = {};
  // parallel segments never intersect at rest, even overlapping
  const _TBCollisionLine2D along = Seg(-0.5f, 0, 0.5f, 0);
  EXPECT_EQ(bcCollideLineLine2D(&along, &b, nullptr, 0.0f, nullptr, 0x1F, r, 2), 0);
  // crossing: A's start 0.5 from B's line, its end 1.5 on the other side
  const _TBCollisionLine2D a = Seg(0, 0.5f, 0, -1.5f);
  ASSERT_EQ(bcCollideLineLine2D(&a, &b, nullptr, 0.0f, nullptr, 0x1F, r, 2), 1);
  EXPECT_FLOAT_EQ(r[0].impact[0], 0.0f);
  EXPECT_FLOAT_EQ(r[0].impact[1], 0.0f);  // a quarter of the way along A
  EXPECT_FLOAT_EQ(r[0].penetration, 0.5f);
  EXPECT_FLOAT_EQ(r[0].normal[1], -1.0f);  // towards the side of A's farther end
  // a slanted segment above B moving down onto it: its lower end first, then its upper end
  const _TBCollisionLine2D high = Seg(-0.5f, 1, 0.5f, 2);
  const float down[2] = {0, -2};
  ASSERT_EQ(bcCollideLineLine2D(&high, &b, down, 0.0f, nullptr, 0x1F, r, 2), 2);
  EXPECT_FLOAT_EQ(r[0].time, 0.5f);
  EXPECT_FLOAT_EQ(r[1].time, 1.0f);
  EXPECT_FLOAT_EQ(r[0].normal[1], 1.0f);
  EXPECT_FLOAT_EQ(r[0].impact[0], -0.5f);
}

TEST(Planar, LineAgainstCircle) {
  _TBCollisionCircle2D circle;
  circle.centre[0] = circle.centre[1] = 0, circle.radius = 1;
  const _TBCollisionLine2D through = Seg(-2, 0, 2, 0);
  _TBCollision r[2] = {};
  ASSERT_EQ(bcCollideLineCircle2D(&through, &circle, nullptr, 0.0f, nullptr, 0x1F, r, 2), 2);
  EXPECT_FLOAT_EQ(r[0].impact[0], 1.0f);  // farther along the segment's direction first
  EXPECT_FLOAT_EQ(r[1].impact[0], -1.0f);
  const _TBCollisionLine2D inside = Seg(-0.2f, 0.1f, 0.2f, 0.1f);
  EXPECT_EQ(bcCollideLineCircle2D(&inside, &circle, nullptr, 0.0f, nullptr, 0x1F, r, 2), 0);
  ASSERT_EQ(bcCollideLineCircle2D(&inside, &circle, nullptr, 0.0f, nullptr, 0x1F | BCOLLFLAG_SOLID, r, 2), 1);
  EXPECT_FLOAT_EQ(r[0].impact[1], 0.1f);  // the midpoint
  EXPECT_FLOAT_EQ(r[0].normal[1], 1.0f);
}

TEST(Planar, CircleAgainstCircleReportsBothCrossings) {
  _TBCollisionCircle2D a, b;
  a.centre[0] = 1, a.centre[1] = 0, a.radius = 1;
  b.centre[0] = 0, b.centre[1] = 0, b.radius = 1;
  _TBCollision r[2] = {};
  r[0].u = r[1].u = -100.0f;
  const int flags = 0x1F | BCOLLFLAG_ALLCONTACTS | BCOLLFLAG_ANGLE2D;
  ASSERT_EQ(bcCollideCircleCircle2D(&a, &b, nullptr, 0.0f, nullptr, flags, r, 2), 2);
  for (int i = 0; i < 2; i++) {
    EXPECT_NEAR(r[i].impact[0], 0.5f, 1e-5f);
    EXPECT_NEAR(fabsf(r[i].impact[1]), sqrtf(0.75f), 1e-5f);
    EXPECT_NE(r[i].u, -100.0f);
    EXPECT_FLOAT_EQ(r[i].penetration, 1.0f);
  }
  EXPECT_NEAR(r[0].impact[1], -r[1].impact[1], 1e-5f);
  EXPECT_EQ(bcCollideCircleCircle2D(&a, &b, nullptr, 0.0f, nullptr, flags, r, 1), 1);
}
