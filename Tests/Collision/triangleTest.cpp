// The moving triangle: its geometry, against planes, other triangles and boxes.
#include <gtest/gtest.h>
#include <math.h>

#include "bCollision/collAABox.h"
#include "bCollision/collTriangle.h"

namespace {

void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
}

_TBCollisionTriangle Tri(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz) {
  _TBCollisionTriangle t = {{{ax, ay, az, 1}, {bx, by, bz, 1}, {cx, cy, cz, 1}}, {0, 0, 0, 1}};
  bcCalculateTriangleNormal(&t);
  return t;
}

const _TBCollisionPlane kGround = {{0, 1, 0, 0}};

}  // namespace

TEST(Triangle, Geometry) {
  // clamping onto the triangle (0,0,0), (0,0,2), (2,0,0), facing +Y
  const _TBCollisionTriangle t = Tri(0, 0, 0, 0, 0, 2, 2, 0, 0);
  ExpectVec(t.normal, 0, 1, 0, "the unit normal of (V1 - V0) x (V2 - V1)");
  const struct {
    const char* name;
    float p[3];
    float q[3];
  } cases[] = {
      {"above the middle: onto the plane", {0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}},
      {"beyond edge 1: onto V1-V2", {2, 1, 2}, {1, 0, 1}},
      {"beyond vertex 0: V0", {-1, -1, -1}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    float p[4] = {c.p[0], c.p[1], c.p[2], 1};
    bcClampPointToTriangle(&t, p);
    ExpectVec(p, c.q[0], c.q[1], c.q[2], c.name);
  }
  // ties of the furthest vertex go to vertex 1 over vertex 0
  const _TBCollisionTriangle flat = Tri(0, 1, 0, 1, 1, 0, 0, 0, 1);
  const float up[4] = {0, 1, 0, 1};
  float p[4];
  EXPECT_EQ(bFurthestTrianglePointAlongVector(p, up, &flat), 1);
  const float motion[4] = {1, -2, 0, 1};
  _TBCollisionAABox box;
  bcTriangleGetBounds(&t, &box, motion, nullptr, nullptr);
  ExpectVec(box.min, 0, -2, 0, "lowered by 2");
  ExpectVec(box.max, 3, 0, 2, "raised by 1");
}

TEST(Triangle, AgainstPlane) {
  const _TBCollisionTriangle below = Tri(0, -1, 0, 0, -2, 1, 1, -3, 0);
  const float motion[4] = {1, 0, 0, 1};
  const float turn[4] = {0, 0.38268343f, 0, 0.92387953f};
  _TBCollision r[4] = {};
  ASSERT_EQ(bcCollideTrianglePlane(&below, &kGround, nullptr, nullptr, nullptr, 0x1F, r, 4), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(r[i].penetration, (float)(i + 1)) << "vertex " << i;
    EXPECT_EQ(r[i].flags, 0u);
    EXPECT_EQ(r[i].time, 0.0f);
  }
  EXPECT_EQ(bcCollideTrianglePlane(&below, &kGround, nullptr, nullptr, nullptr, 0x1F, r, 2), 2);
  EXPECT_FLOAT_EQ(r[1].penetration, 2.0f);
  ASSERT_EQ(bcCollideTrianglePlane(&below, &kGround, motion, nullptr, nullptr, 0x1F, r, 4), 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(r[i].flags, (unsigned)BCOLLRESULT_ATSTART) << "vertex " << i;
  EXPECT_EQ(bcCollideTrianglePlane(&below, &kGround, motion, nullptr, nullptr, 0x1F | BCOLLFLAG_BOOLEAN, r, 4), 1);

  const _TBCollisionTriangle above = Tri(0, 2, 0, 0, 3, 1, 1, 4, 0);
  EXPECT_EQ(bcCollideTrianglePlane(&above, &kGround, motion, nullptr, nullptr, 0x1F, r, 4), 0) << "parallel";
  EXPECT_EQ(bcCollideTrianglePlane(&above, &kGround, nullptr, turn, nullptr, 0x1F, r, 4), 0) << "turning";
  const float down[4] = {0, -4, 0, 1};
  ASSERT_EQ(bcCollideTrianglePlane(&above, &kGround, down, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_FLOAT_EQ(r[0].time, 0.5f);
  ExpectVec(r[0].impact, 0, 0, 0, "the lowest vertex moved by (0, -2, 0)");
  EXPECT_EQ(r[0].penetration, 0.0f);
  EXPECT_EQ(r[0].flags, 0u);
}

TEST(Triangle, AgainstTriangle) {
  // two triangles crossing like the links of a chain: each pierces the other once
  const _TBCollisionTriangle a = Tri(-1, 0, -1, -1, 0, 1, 2, 0, 0);
  const _TBCollisionTriangle b = Tri(0, -1, 0, 0, 2, 0, 0, -1, 2);
  _TBCollision r[4] = {};
  const int n = bcCollideTriangleTriangle(&a, &b, nullptr, nullptr, nullptr, 0x1F, r, 4);
  ASSERT_GE(n, 1);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(r[i].time, 0.0f);
    EXPECT_NEAR(r[i].impact[0], 0.0f, 1e-5f) << "on the plane x = 0 of the other";
  }
  // apart and moving into each other: the earliest swept contact
  const _TBCollisionTriangle c = Tri(0, 1, 0, 0, 1, 1, 1, 1, 0);
  const _TBCollisionTriangle d = Tri(0, 0, -1, 0, 0, 1, 1, 0, 0);
  const float down[4] = {0, -2, 0, 1};
  ASSERT_GE(bcCollideTriangleTriangle(&c, &d, down, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_NEAR(r[0].time, 0.5f, 1e-5f);
  EXPECT_EQ(bcCollideTriangleTriangle(&c, &d, nullptr, nullptr, nullptr, 0x1F, r, 4), 0);
}

TEST(Triangle, AgainstAABox) {
  const _TBCollisionAABox box = {{-1, -1, -1, 1}, {1, 1, 1, 1}};
  _TBCollision r[8] = {};
  // lying on the top face: touching, depth 0, the face
  const _TBCollisionTriangle onTop = Tri(-0.5f, 1, -0.5f, -0.5f, 1, 0.5f, 0.5f, 1, -0.5f);
  ASSERT_EQ(bcCollideTriangleAABox(&onTop, &box, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].penetration, 0.0f);
  ExpectVec(r[0].normal, 0, 1, 0, "from the box towards the triangle");
  // a triangle tilted 5 degrees off the top face, the box behind it: a best axis within 0.985 of the
  // triangle's normal becomes that normal exactly
  const float s = sinf(0.0872665f), co = cosf(0.0872665f);
  const _TBCollisionTriangle tilted = Tri(-3, 0.99f - 3 * s, 0, 0, 0.99f, 3, 3 * co, 0.99f + 3 * s, 0);
  ASSERT_EQ(bcCollideTriangleAABox(&tilted, &box, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].info3D.trianglePart1, EBTRIANGLEPART_PLANE);
  ExpectVec(r[0].normal, tilted.normal[0], tilted.normal[1], tilted.normal[2], "the triangle's own normal");
  // a box resting on a large triangle: the corners below the plane and over the face, or the deepest
  // corner clamped onto the triangle
  const _TBCollisionTriangle floor = Tri(-10, -0.9f, -10, -10, -0.9f, 20, 20, -0.9f, -10);
  ASSERT_EQ(bcCollideTriangleAABox(&floor, &box, nullptr, nullptr, nullptr, 0x1F, r, 8), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(r[i].info3D.trianglePart1, EBTRIANGLEPART_PLANE);
    EXPECT_NEAR(r[i].penetration, 0.1f, 1e-5f);
    EXPECT_EQ(r[i].impact[1], -1.0f);
  }
  ASSERT_EQ(bcCollideTriangleAABox(&floor, &box, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].info3D.trianglePart1, EBTRIANGLEPART_PLANE);
  EXPECT_NEAR(r[0].impact[1], -0.9f, 1e-5f);
  // the box's test of the other order names the triangle's feature on side 2
  ASSERT_EQ(bcCollideAABoxTriangle(&box, &floor, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  EXPECT_EQ(r[0].info3D.trianglePart1, EBTRIANGLEPART_UNKNOWN);
  EXPECT_EQ(r[0].info3D.trianglePart2, EBTRIANGLEPART_PLANE);
  ExpectVec(r[0].normal, 0, 1, 0, "from the triangle towards the box");
  // a triangle beside the box
  const _TBCollisionTriangle beside = Tri(1.1f, -1, 0, 1.1f, 1, 0, 1.1f, 0, 1);
  EXPECT_EQ(bcCollideTriangleAABox(&beside, &box, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
}
