// The electricity effect: its straight and winding bolts, its ribbon, its bounds and its checked
// segment count.
#include <math.h>

#include "effect_support.h"
#include "frRuntime/CFWorldNodeElectricityEffect.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// Builds bolts between two nodes of the test world. The tests then read the computed points from
// positions, or the drawn ribbon through Rendered.
class Electricity : public EffectTest {
 protected:
  /// A bolt from a node at from to a node at to (static ends unless asked).
  template <class F>
  CFWorldNodeElectricityEffect* Bolt(F tune, const float* from, const float* to, bool movingEnd = false) {
    // Each bolt's ends have names of their own.
    const std::string na = "start" + std::to_string(bolts), nb = "end" + std::to_string(bolts++);
    // The two ends go into the world before the bolt's fixup, and the tuning refers to them by
    // crc. Distinct names keep a test's second bolt from picking up the ends of its first.
    CFWorldNode* a = Add(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), na.c_str(), from);
    CFWorldNode* b = Add(new ("File", 0, 0x1001) CFWorldNodeAdvanced(EFWORLDNODETYPE_PROP, EFWORLDNODESUBTYPE_FIRST), nb.c_str(), to);
    a->nodeFlags.isStatic = 1;
    // One end that is not static is enough to make the bolt's bounds volatile.
    b->nodeFlags.isStatic = movingEnd ? 0 : 1;
    auto* e = Add(new ("File", 0, 0x1001) CFWorldNodeElectricityEffect(), "bolt");
    e->nodeFlags.isStatic = 1;
    auto* t = Tune<CECDefaultSingleElectricityEffect>(e);
    // A plain start: a straight thin bolt of eight segments, each test setting what it looks at.
    t->numberOfSegments = 8;
    t->startWidth = t->middleWidth = t->endWidth = 0.1f;
    t->arcWaveLength = t->arcTime = 1.0f;
    t->arcAmplitude = t->flicker = 0.0f;
    t->startNode.nodeCrc = a->crc;
    t->endNode.nodeCrc = b->crc;
    // Runs after the plain values, so a test overrides just what it needs, and before
    // PostLoadFixup, after which the number of points is already settled.
    tune(t);
    e->duration = 100.0f;
    e->PostLoadFixup(world, 0);
    e->SwitchOn();
    return e;
  }
  int bolts = 0;
  // The ends lie 2 apart along x, so point i of n on a straight bolt is at x = -1 + 2 * i / (n -
  // 1), with y = 0 and z = 10.
  const float from[3] = {-1.0f, 0.0f, 10.0f};
  const float to[3] = {1.0f, 0.0f, 10.0f};
};

TEST_F(Electricity, TwoSegmentsAreAStraightRibbonBetweenTheEndWidths) {
  auto* e = Bolt(
      [](CECDefaultSingleElectricityEffect* t) {
        t->numberOfSegments = 2;
        // The middle width, amplitude and flicker are large on purpose: with two points none of
        // them may show in the ribbon.
        t->startWidth = 0.25f, t->middleWidth = 5.0f, t->endWidth = 0.5f;
        t->arcAmplitude = 3.0f, t->flicker = 2.0f;
        t->colour = TFColour{10, 20, 30, 40};
      },
      from, to);
  // An unchanged seed after the step proves that no random number was drawn.
  const unsigned int seed = bHoldRand;
  Step(e, 1);
  EXPECT_EQ(bHoldRand, seed) << "two points have no inner point to jitter";
  std::vector<Prim> prims = Rendered(e);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
  ASSERT_EQ(prims[0].vertices.size(), 4u);
  // Columns are x, y, u and v. Each end gives two vertices, offset by minus and plus its width, so
  // the ribbon is twice the given width across: 0.5 at the start and 1 at the end. u runs across
  // the ribbon.
  const float expected[4][4] = {{-1, -0.25f, 0, 0.5f}, {-1, 0.25f, 1, 0.5f}, {1, -0.5f, 0, 0.5f}, {1, 0.5f, 1, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    const _TBPrimVertex& v = prims[0].vertices[i];
    EXPECT_NEAR(v.x, expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(v.y, expected[i][1], 1e-5f) << i;
    EXPECT_NEAR(v.z, 10.0f, 1e-5f) << i;
    EXPECT_EQ(v.u, expected[i][2]) << i;
    EXPECT_EQ(v.v, expected[i][3]) << i;
    EXPECT_EQ(v.rgba[0], 10);
    EXPECT_EQ(v.rgba[3], 40);
  }
}

TEST_F(Electricity, WithoutAmplitudeOrFlickerTheBoltIsStraight) {
  // The segment count is the number of points: five points leave four gaps of 0.5, giving x = -1,
  // -0.5, 0, 0.5 and 1.
  auto* e = Bolt([](CECDefaultSingleElectricityEffect* t) { t->numberOfSegments = 5; }, from, to);
  Step(e, 3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(e->positions[i][0], -1.0f + 0.5f * (float)i, 1e-5f) << i;
    EXPECT_EQ(e->positions[i][1], 0.0f) << i;
    EXPECT_EQ(e->positions[i][2], 10.0f) << i;
  }
}

TEST_F(Electricity, AnAmplitudeWindsAHelixTurningOncePerArcTime) {
  auto* e = Bolt(
      [](CECDefaultSingleElectricityEffect* t) {
        t->numberOfSegments = 6;
        t->arcAmplitude = 0.5f;
        t->arcTime = 2.0f;
        t->arcWaveLength = 1.0f;
      },
      from, to);
  // Poses the bolt at an exact clock. The zero time step keeps Update from moving the clock on
  // from the value just set.
  auto snapshot = [&](float clock) {
    e->timeRunningSeconds = clock;
    CFSystem::deltaTSeconds = 0.0f;
    e->Update();
    std::vector<float> p;
    for (int i = 0; i < 6; ++i)
      for (int c = 0; c < 3; ++c) p.push_back(e->positions[i][c]);
    return p;
  };
  // With an arc time of 2 s, clocks 1 s apart are half a turn apart and clocks 2 s apart a whole
  // turn.
  const std::vector<float> start = snapshot(0.3f);
  const std::vector<float> half = snapshot(1.3f);
  const std::vector<float> turn = snapshot(2.3f);
  // Only the inner points 1 to 4 wind; points 0 and 5 stay on the end nodes, as checked after the
  // loop. Six points over a length of 2 are 0.4 apart.
  for (int i = 1; i < 5; ++i) {
    const float x = -1.0f + 0.4f * (float)i;
    const float dy = start[i * 3 + 1], dz = start[i * 3 + 2] - 10.0f;
    EXPECT_NEAR(start[i * 3], x, 1e-5f) << "the helix turns about the line, point " << i;
    EXPECT_NEAR(sqrtf(dy * dy + dz * dz), 0.5f, 1e-5f) << "at the amplitude, point " << i;
    EXPECT_NEAR(half[i * 3 + 1], -dy, 1e-4f) << "half a turn later, point " << i;
    EXPECT_NEAR(half[i * 3 + 2] - 10.0f, -dz, 1e-4f) << i;
    EXPECT_NEAR(turn[i * 3 + 1], dy, 1e-4f) << "a whole turn later, point " << i;
    EXPECT_NEAR(turn[i * 3 + 2] - 10.0f, dz, 1e-4f) << i;
  }
  EXPECT_EQ(start[0], -1.0f);
  // Index 15 is the x of point 5, as each point takes three floats.
  EXPECT_EQ(start[15], 1.0f);
}

TEST_F(Electricity, StaticEndsKeepFixedBoundsAndAMovingEndMakesThemVolatile) {
  auto* still = Bolt([](CECDefaultSingleElectricityEffect*) {}, from, to);
  // No step is taken first: the flag is already decided when Bolt returns.
  EXPECT_FALSE(still->nodeFlags.volatileBounds);
  still->CalculateBounds();
  EXPECT_NEAR(still->bounds.xMin, -1.0f, 1e-5f);
  EXPECT_NEAR(still->bounds.xMax, 1.0f, 1e-5f);
  EXPECT_NEAR(still->bounds.zMax, 10.0f, 1e-5f);
  // The radius is the distance from the origin to either end, sqrt(101) or about 10.05, not half
  // the bolt's length.
  EXPECT_NEAR(still->boundingRadius, sqrtf(1.0f + 100.0f), 1e-4f);
  auto* moving = Bolt([](CECDefaultSingleElectricityEffect*) {}, from, to, true);
  EXPECT_TRUE(moving->nodeFlags.volatileBounds);
}

TEST_F(Electricity, ABoltThatDoesNotFitInTheBufferIsDropped) {
  // The old buffer is released before a smaller one is created, and the world's count is kept
  // equal to the new size.
  world->sharedVerts3D.Destroy();
  world->noofSharedVerts3D = 7;
  world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 7);
  // Four points take two vertices each. With one vertex too few the whole bolt is left out, not
  // shortened to the three points that would fit.
  auto* e = Bolt([](CECDefaultSingleElectricityEffect* t) { t->numberOfSegments = 4; }, from, to);
  Step(e, 1);
  EXPECT_TRUE(Rendered(e).empty()) << "8 vertices needed, 7 free";
}

TEST_F(Electricity, SegmentCountsBelowTwoAreRaisedWithAWarning) {
  struct Case {
    // The cases lie on both sides of the limit: -5, 0 and 1 become 2, while 2 and 9 are kept
    // without a warning.
    int given, expected;
  } cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {9, 9}};
  for (const Case& c : cases) {
    CECDefaultSingleElectricityEffect t;
    t.numberOfSegments = c.given;
    // Captured afresh for each case, so that one case's warning cannot count for the next.
    testing::internal::CaptureStderr();
    const int changed = CFWorldNodeElectricityEffect::CheckTuning(&t, 0x42u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.numberOfSegments, c.expected) << c.given;
    // The return value is the number of changes made, here 1 or 0.
    EXPECT_EQ(changed, c.given < 2 ? 1 : 0) << c.given;
    EXPECT_EQ(log.find("WARNING") != std::string::npos, c.given < 2) << c.given;
  }
  // And a bolt built from such a tuning draws its two points.
  auto* e = Bolt([](CECDefaultSingleElectricityEffect* t) { t->numberOfSegments = 1; }, from, to);
  EXPECT_EQ(e->noofPoints, 2);
  Step(e, 1);
  std::vector<Prim> prims = Rendered(e);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].vertices.size(), 4u);
}

}  // namespace
