// The moving boxes, upright and oriented: against planes, against each other, and the tests of the
// other kinds they are built on.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "bCollision/collAABox.h"
#include "bCollision/collBox.h"
#include "bCollision/collPoint.h"
#include "bMaths/maths.h"
#include "../../Corvid/Common/Src/bCollision/colTestInternal.h"
#include "../../Corvid/Common/Src/bCollision/colWide512.h"

namespace {

void ExpectVec(const float* v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v[0], x, 1e-5f) << what;
  EXPECT_NEAR(v[1], y, 1e-5f) << what;
  EXPECT_NEAR(v[2], z, 1e-5f) << what;
  EXPECT_EQ(v[3], 1.0f) << what;
}

_TBCollisionAABox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return {{x0, y0, z0, 1}, {x1, y1, z1, 1}};
}

_TBCollisionBox OBox(float x, float y, float z, float hx, float hy, float hz, float yAngle = 0.0f) {
  _TBCollisionBox b = {{x, y, z, 1}, {0, 0, 0, 1}, {hx, hy, hz, 0}};
  if (yAngle != 0.0f) bmVanillaQuatYRotation(b.orientation, yAngle);
  return b;
}

const _TBCollisionPlane kGround = {{0, 1, 0, 0}};

}  // namespace

TEST(AABox, AgainstPlane) {
  const _TBCollisionAABox resting = Box(0, 0, 0, 1, 1, 1);
  _TBCollision r[8] = {};
  ASSERT_EQ(bcCollideAABoxPlane(&resting, &kGround, nullptr, nullptr, nullptr, 0x1F, r, 8), 1);
  EXPECT_EQ(r[0].penetration, 0.0f);
  EXPECT_EQ(r[0].time, 0.0f);
  EXPECT_EQ(r[0].flags, 0u);
  // every bottom corner, in corner order, capped at the records given
  ASSERT_EQ(bcCollideAABoxPlane(&resting, &kGround, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_ALLCONTACTS, r, 8), 4);
  ExpectVec(r[0].impact, 0, 0, 0, "corner 0");
  ExpectVec(r[1].impact, 1, 0, 0, "corner 1");
  ExpectVec(r[2].impact, 0, 0, 1, "corner 4");
  ExpectVec(r[3].impact, 1, 0, 1, "corner 5");
  EXPECT_EQ(bcCollideAABoxPlane(&resting, &kGround, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_ALLCONTACTS, r, 3), 3);

  const _TBCollisionAABox above = Box(0, 1, 0, 1, 2, 1);
  const float quat[4] = {0, 0.38268343f, 0, 0.92387953f};
  const struct {
    const char* name;
    float motion[4];
    const float* rotation;
    int records;
    float time;
  } cases[] = {
      {"parallel", {3, 0, 1, 1}, nullptr, 0, 0},
      {"away", {0, 2, 0, 1}, nullptr, 0, 0},
      {"too short", {0, -0.5f, 0, 1}, nullptr, 0, 0},
      {"turning and moving, not touching", {0, -2, 0, 1}, quat, 0, 0},
      {"onto the plane", {0, -2, 0, 1}, nullptr, 1, 0.5f},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(bcCollideAABoxPlane(&above, &kGround, c.motion, c.rotation, nullptr, 0x1F, r, 2), c.records) << c.name;
    if (c.records) {
      EXPECT_FLOAT_EQ(r[0].time, c.time) << c.name;
      EXPECT_EQ(r[0].flags, 0u) << c.name;
      ExpectVec(r[0].impact, 1, 0, 1, "the deepest corner (max where the normal is 0) where it meets the plane");
      ExpectVec(r[0].position, 0, 0, 0, "the box's min moved along");
    }
  }
}

TEST(AABox, AgainstAABox) {
  const _TBCollisionAABox a = Box(0, 0, 0, 2, 2, 2);
  const float apart[4] = {-3, 0, 0, 1};
  const float r2 = 0.70710678f;
  const struct {
    const char* name;
    _TBCollisionAABox b;
    const float* motion;
    float pen;
    float n[3];
  } cases[] = {
      {"a shared face", Box(2, 0, 0, 4, 2, 2), nullptr, 0, {-1, 0, 0}},
      {"overlapping while moving apart", Box(1.5f, 0, 0, 4, 2, 2), apart, 0.5f, {-1, 0, 0}},
      {"over one edge: a unit normal", Box(1.5f, -1, -1, 3, 0.5f, 3), nullptr, 0.5f, {-r2, r2, 0}},
      {"wholly inside: out along the least overlap", Box(-1, -1, -1, 2.5f, 3, 3), nullptr, 2, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    _TBCollision r[1] = {};
    ASSERT_EQ(bcCollideAABoxAABox(&a, &c.b, c.motion, nullptr, nullptr, 0x1F, r, 1), 1) << c.name;
    EXPECT_FLOAT_EQ(r[0].penetration, c.pen) << c.name;
    ExpectVec(r[0].normal, c.n[0], c.n[1], c.n[2], c.name);
    EXPECT_EQ(r[0].flags, c.motion ? (unsigned)BCOLLRESULT_ATSTART : 0u) << c.name;
  }
  // A inside B with the same centre: the default normal; raw, the per-axis normal is left as it is
  const _TBCollisionAABox big = Box(-1, -1, -1, 3, 3, 3), over = Box(1.5f, -1, -1, 3, 0.5f, 3);
  _TBCollision r[1] = {};
  ASSERT_EQ(bcCollideAABoxAABox(&a, &big, nullptr, nullptr, nullptr, 0x1F, r, 1), 1);
  ExpectVec(r[0].normal, defaultNormal[0], defaultNormal[1], defaultNormal[2], "coincident centres");
  ASSERT_EQ(bcCollideAABoxAABox(&a, &over, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_RAWNORMAL, r, 1), 1);
  ExpectVec(r[0].normal, -1, 1, 0, "raw");
  const _TBCollisionAABox far = Box(2.01f, 0, 0, 4, 2, 2);
  EXPECT_EQ(bcCollideAABoxAABox(&a, &far, nullptr, nullptr, nullptr, 0x1F, r, 1), 0);
}

TEST(AABox, AnUnturnedBoxIsAnAABoxAndATinySphereAPoint) {
  const _TBCollisionAABox a = Box(0, 0, 0, 2, 2, 2);
  const struct {
    _TBCollisionAABox b;
  } cases[] = {{Box(1.5f, 0.5f, 0.5f, 3.5f, 1.5f, 1.5f)}, {Box(0.5f, 1.8f, 0.5f, 1.5f, 4, 1.5f)}};
  for (const auto& c : cases) {
    _TBCollisionBox ob;
    for (int k = 0; k < 3; k++) {
      ob.position[k] = (c.b.min[k] + c.b.max[k]) * 0.5f;
      ob.halfSize[k] = (c.b.max[k] - c.b.min[k]) * 0.5f;
    }
    ob.position[3] = 1;
    ob.orientation[0] = ob.orientation[1] = ob.orientation[2] = 0;
    ob.orientation[3] = 1;
    _TBCollision r1[1] = {}, r2[1] = {};
    ASSERT_EQ(bcCollideAABoxAABox(&a, &c.b, nullptr, nullptr, nullptr, 0x1F, r1, 1), 1);
    ASSERT_EQ(bcCollideAABoxBox(&a, &ob, nullptr, nullptr, nullptr, 0x1F, r2, 1), 1);
    EXPECT_NEAR(r1[0].penetration, r2[0].penetration, 1e-5f);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(r1[0].normal[k], r2[0].normal[k], 1e-5f);
  }
  // a sphere of radius 0 is its centre point, turn and all
  const _TBCollisionSphere dot = {{{1, 2.5f, 1, 1}}, 0.0f};
  const _TBCollisionPoint p = {{1, 2.5f, 1, 1}};
  const float motion[4] = {0, 1, 0, 1}, turn[4] = {0, 0.38268343f, 0, 0.92387953f};
  _TBCollision r1[2] = {}, r2[2] = {};
  const int n1 = bcCollideAABoxSphere(&a, &dot, motion, turn, nullptr, 0x1F, r1, 2);
  const int n2 = bcCollideAABoxPoint(&a, &p, motion, turn, nullptr, 0x1F, r2, 2);
  ASSERT_EQ(n1, n2);
  ASSERT_EQ(n1, 1);
  EXPECT_FLOAT_EQ(r1[0].time, r2[0].time);
  EXPECT_FLOAT_EQ(r1[0].time, 0.5f);
}

TEST(Box, AgainstPlane) {
  const _TBCollisionBox turned = OBox(0, 1, 0, 1, 1, 1, 0.78539816f);
  _TBCollision r[8] = {};
  // at rest on the plane: the bottom corners, turned back into the world
  ASSERT_EQ(bcCollideBoxPlane(&turned, &kGround, nullptr, nullptr, nullptr, 0x1F | BCOLLFLAG_ALLCONTACTS, r, 8), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(r[i].impact[1], 0.0f, 1e-5f);
    EXPECT_NEAR(sqrtf(r[i].impact[0] * r[i].impact[0] + r[i].impact[2] * r[i].impact[2]), 1.41421356f, 1e-5f);
    EXPECT_EQ(r[i].flags, 0u);
  }
  const float motion[4] = {1, 0, 0, 1};
  ASSERT_EQ(bcCollideBoxPlane(&turned, &kGround, motion, nullptr, nullptr, 0x1F, r, 8), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  // above the plane and moving into it: the time the box reaches it, not a start contact
  const _TBCollisionBox above = OBox(0, 2, 0, 1, 1, 1, 0.3f);
  const float down[4] = {0.5f, -2, 0, 1};
  ASSERT_EQ(bcCollideBoxPlane(&above, &kGround, down, nullptr, nullptr, 0x1F, r, 8), 1);
  EXPECT_FLOAT_EQ(r[0].time, 0.5f);
  EXPECT_EQ(r[0].flags, 0u);
  ExpectVec(r[0].position, 0.25f, 1, 0, "the position once it arrives");
  EXPECT_NEAR(r[0].impact[1], 0.0f, 1e-5f);  // the corner where it meets the plane
  ExpectVec(r[0].normal, 0, 1, 0, "the plane's normal");
  // turning only, not touching
  const float turn[4] = {0, 0.38268343f, 0, 0.92387953f};
  EXPECT_EQ(bcCollideBoxPlane(&above, &kGround, nullptr, turn, nullptr, 0x1F, r, 8), 0);
}

TEST(Box, AgainstBoxesAndBounds) {
  // two boxes turned 45 degrees about Y, overlapping: one record in world space
  const _TBCollisionBox a = OBox(0, 0, 0, 1, 1, 1, 0.78539816f), b = OBox(2.2f, 0, 0, 1, 1, 1, 0.78539816f);
  _TBCollision r[4] = {};
  ASSERT_EQ(bcCollideBoxBox(&a, &b, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
  ExpectVec(r[0].position, 0, 0, 0, "the first box's position");
  // the faces are parallel: the overlap along A's face axis, 2 - 2.2 cos 45
  EXPECT_NEAR(r[0].penetration, 2.0f - 2.2f * 0.70710678f, 1e-4f);
  ExpectVec(r[0].normal, -0.70710678f, 0, 0.70710678f, "A's face axis in the world, from B towards A");
  EXPECT_GT(r[0].impact[0], 0.5f);  // between the two
  const float motion[4] = {0, 1, 0, 1};
  const _TBCollisionAABox beside = Box(1, -1, -1, 3, 1, 1);
  ASSERT_EQ(bcCollideBoxAABox(&a, &beside, motion, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_EQ(r[0].flags, (unsigned)BCOLLRESULT_ATSTART);
  // bounds: exact at rest, the bounding sphere's cube over a step
  _TBCollisionBox c = OBox(0, 0, 0, 1, 2, 3);
  bmVanillaQuatZRotation(c.orientation, 1.57079633f);
  _TBCollisionAABox box;
  bcBoxGetStaticBounds(&c, &box);
  ExpectVec(box.max, 2, 1, 3, "extents (2, 1, 3)");
  const _TBCollisionBox flat = OBox(1, 1, 1, 3, 4, 0, 0.7f);
  bcBoxGetBounds(&flat, &box, nullptr, nullptr, nullptr);
  ExpectVec(box.min, -4, -4, -4, "the cube of half side 5");
  ExpectVec(box.max, 6, 6, 6, "the cube of half side 5");
}

// The box tests' wide forms (where the CPU has them) against their baseline forms over many poses: apart,
// touching over faces, over edges and corners, stacked near alignment, each through the box pair, the
// upright box against a turned one and the turned one against it, for the field sets the world asks for
// and the quick yes-or-no of a moving test, in the AVX2 form and (where the CPU has it) its AVX-512 copy.
// Every record must have the same bits.
TEST(Box, WideFormsGiveTheBaselineBits) {
  if (!bcol::wideBoxTests) GTEST_SKIP() << "no AVX2 on this CPU: only the baseline forms run";
  unsigned int seed = 2024;
  auto random = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * ((float)(seed >> 8) / (float)(1u << 24));
  };
  auto turn = [&](float* q, float most) {
    const float x = random(-1, 1), y = random(-1, 1), z = random(-1, 1), angle = random(-most, most);
    const float l = sqrtf(x * x + y * y + z * z), s = sinf(angle / 2) / l;
    q[0] = x * s, q[1] = y * s, q[2] = z * s, q[3] = cosf(angle / 2);
  };
  const int flagSets[] = {0x56, 0x1F, 0x1F | BCOLLFLAG_RAWNORMAL, 0x1F | BCOLLFLAG_BOOLEAN, BCOLLFLAG_NORMAL};
  struct Run {
    int n[3];
    _TBCollision r[3][4];
  };
  const bool has512 = bcol::wide512;
  auto run = [&](bool wide, bool w512, const _TBCollisionBox& a, const _TBCollisionBox& b, const float* motion,
                 int flags) {
    bcol::wideBoxTests = wide, bcol::wide512 = w512;
    Run out;
    memset(&out, 0x5A, sizeof(out));
    _TBCollisionAABox upright;
    for (int k = 0; k < 3; k++) {
      upright.min[k] = a.position[k] - a.halfSize[k];
      upright.max[k] = a.position[k] + a.halfSize[k];
    }
    upright.min[3] = upright.max[3] = 1;
    out.n[0] = bcCollideBoxBox(&a, &b, motion, nullptr, nullptr, flags, out.r[0], 4);
    out.n[1] = bcCollideAABoxBox(&upright, &b, nullptr, nullptr, nullptr, flags & ~BCOLLFLAG_BOOLEAN, out.r[1], 4);
    out.n[2] = bcCollideBoxAABox(&b, &upright, motion, nullptr, nullptr, flags, out.r[2], 4);
    return out;
  };
  int touching = 0;
  for (int i = 0; i < 4000; i++) {
    SCOPED_TRACE(i);
    _TBCollisionBox a = OBox(0, 0, 0, random(0.1f, 2), random(0.1f, 2), random(0.1f, 2));
    _TBCollisionBox b = OBox(random(-2, 2), random(-2, 2), random(-2, 2), random(0.1f, 2), random(0.1f, 2),
                             random(0.1f, 2));
    if (i % 2) {
      // A cube resting on another, nearly aligned, as in a stack.
      a = OBox(random(-0.05f, 0.05f), 0.5f, random(-0.05f, 0.05f), 0.5f, 0.5f, 0.5f);
      b = OBox(random(-0.4f, 0.4f), random(1.48f, 1.5f), random(-0.4f, 0.4f), 0.5f, 0.5f, 0.5f);
      turn(a.orientation, 0.05f);
      turn(b.orientation, 0.05f);
    } else {
      turn(a.orientation, 3.14159265f);
      turn(b.orientation, 3.14159265f);
    }
    const float motion[4] = {random(-1, 1), random(-1, 1), random(-1, 1), 1};
    const int flags = flagSets[(i / 2) % 5];
    const float* m = i % 3 == 0 ? motion : nullptr;
    const Run base = run(false, false, a, b, m, flags);
    const Run wide[2] = {run(true, false, a, b, m, flags), run(true, has512, a, b, m, flags)};
    for (int w = 0; w < 2; w++)
      for (int t = 0; t < 3; t++) {
        EXPECT_EQ(base.n[t], wide[w].n[t]) << "test " << t << (w ? ", AVX-512" : ", AVX2");
        EXPECT_EQ(memcmp(base.r[t], wide[w].r[t], sizeof(base.r[t])), 0) << "test " << t << (w ? ", AVX-512" : ", AVX2");
      }
    touching += base.n[0] > 0;
  }
  bcol::wideBoxTests = true, bcol::wide512 = has512;
  EXPECT_GT(touching, 1500) << "most poses touch";
}

// An upright box poking into the underside of a larger turned one: the turned box's face gives the least
// overlap, and the point is the upright box's deepest corner in it, taken into the turned box along each
// of its axes where the corner lies beyond that side (a box narrower than the corner's reach).
TEST(Box, TheUprightCornerIsTakenIntoTheTurnedBoxWhoseFaceWins) {
  const _TBCollisionAABox upright = Box(-0.3f, -0.3f, -0.3f, 0.3f, 0.3f, 0.3f);
  const struct {
    float halfZ;
    float impact[3];
    const char* what;
  } cases[] = {
      {1.0f, {0.3f, 0.3f, -0.3f}, "the corner lies within the turned box"},
      {0.2f, {0.3f, 0.3f, -0.2f}, "the corner is taken in to the turned box's side across z"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    _TBCollisionBox turned = OBox(0, 1.25f, 0, 1, 1, k.halfZ);
    bmVanillaQuatZRotation(turned.orientation, 0.17453293f);
    _TBCollision r[4] = {};
    ASSERT_EQ(bcCollideAABoxBox(&upright, &turned, nullptr, nullptr, nullptr, 0x1F, r, 4), 1);
    // The turned box's underside, 10 degrees about z, from it towards the upright box.
    ExpectVec(r[0].normal, -0.17364818f, -0.98480775f, 0, "the turned box's face axis");
    ExpectVec(r[0].impact, k.impact[0], k.impact[1], k.impact[2], "the point");
  }
}
