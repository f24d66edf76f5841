// The spark effect: bursts into free slots, the screen rings behind each streak, the shared strip,
// a full vertex buffer and the checked tuning.
#include "effect_support.h"
#include "frRuntime/CFWorldNodeSparkEffect.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// Emits sparks under a plain, predictable tuning and counts the slots in use, the stored positions
// and the vertices drawn. Effect builds a switched-on effect, Step moves it on by frames, and
// Rendered returns the primitives it draws. Live and RingPoints read the spark slots directly, to
// tell what is stored from what is drawn.
class Sparks : public EffectTest {
 protected:
  template <class F>
  CFWorldNodeSparkEffect* Effect(F tune) {
    const float pos[3] = {0.0f, 0.0f, 10.0f};
    auto* e = Add(new ("File", 0, 0x1001) CFWorldNodeSparkEffect(), "sparks", pos);
    auto* t = Tune<CECDefaultSparkEffect>(e);
    // A plain start: one speed, size, life and colour (half-range bytes) for every spark.
    t->sparkColour = TFColour{127, 127, 127, 127};
    t->speedVar = t->sparkLifeVar = t->initSparkSizeVar = t->sparkFade = 0.0f;
    t->sparkSize = 1.0f;
    t->sparkLife = 100.0f;
    t->speed = 0.5f;
    t->gravity[1] = 0.0f;
    // Longer than any test here runs (300 frames are 5 s), so the burst of the first step is the
    // only one unless a test shortens this.
    t->releaseTime = 100.0f;
    // Runs after the plain values, so a test can override them, and before the fixup, so the fixup
    // sees the result.
    tune(t);
    e->duration = 1000.0f;
    e->PostLoadFixup(world, 0);
    e->SwitchOn();
    return e;
  }
  static int Live(const CFWorldNodeSparkEffect* e) {
    int n = 0;
    // A slot is in use while its life is above zero.
    for (int i = 0; i < e->noofSparks; ++i) n += e->sparks[i].life > 0.0f;
    return n;
  }
  static int RingPoints(const _TFSpark& s, int length) {
    // The length is added before the remainder is taken because the newest index may have wrapped
    // below the oldest. With first 1, last 3 and length 5 this gives (1 - 3 + 5) % 5 + 1 = 4, the
    // points 3, 4, 0 and 1.
    return ((int)s.firstPos - (int)s.lastPos + length) % length + 1;
  }
};

TEST_F(Sparks, ABurstLargerThanTheFreeSlotsFillsThemAndDropsTheRest) {
  auto* e = Effect([](CECDefaultSparkEffect* t) {
    t->noofSparks = 3;
    t->releaseNumber = 5;
  });
  Step(e, 1);
  EXPECT_EQ(Live(e), 3);
}

TEST_F(Sparks, AStreakNeedsTwoRingPointsAndSpansAtMostTheRing) {
  auto* e = Effect([](CECDefaultSparkEffect* t) {
    t->noofSparks = 1;
    t->sparkLength = 5;
  });
  e->sparkFlags |= FSPARKEFFECTFLAG_MANUALUPDATE;  // emitted, never moved: one ring point
  Step(e, 1);
  ASSERT_EQ(Live(e), 1);
  EXPECT_EQ(RingPoints(e->sparks[0], 5), 1);
  EXPECT_TRUE(Rendered(e).empty()) << "no length yet";

  e->sparkFlags &= ~FSPARKEFFECTFLAG_MANUALUPDATE;
  std::vector<size_t> sizes;
  for (int frame = 0; frame < 6; ++frame) {
    Step(e, 1);
    std::vector<Prim> prims = Rendered(e);
    // A ring with n points gives 2 x (n - 1) vertices: 4 for three points, 8 for a full ring of
    // five. Nothing drawn is noted as 0.
    sizes.push_back(prims.empty() ? 0 : prims[0].vertices.size());
    if (!prims.empty()) {
      EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
    }
  }
  // Two points give one pair of vertices (too few to draw), then one more pair a frame, up to the
  // ring's four segments.
  EXPECT_EQ(sizes, (std::vector<size_t>{0, 4, 6, 8, 8, 8}));
  std::vector<Prim> prims = Rendered(e);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].vertices.front().v, 0.0f) << "the newest point";
  EXPECT_FLOAT_EQ(prims[0].vertices.back().v, 1.0f) << "the oldest drawn point, (length - 2) steps on";
}

TEST_F(Sparks, SparksShareOneStripJoinedByInvisibleVertices) {
  auto* e = Effect([](CECDefaultSparkEffect* t) {
    t->noofSparks = 2;
    t->releaseNumber = 2;
    t->sparkLength = 3;
    t->releaseAngVarX = 90.0f;
  });
  Step(e, 4);
  std::vector<Prim> prims = Rendered(e);
  ASSERT_EQ(prims.size(), 1u);
  const std::vector<_TBPrimVertex>& v = prims[0].vertices;
  ASSERT_EQ(v.size(), 10u) << "two sparks of four, two joining copies";
  // Vertex 4 repeats the end of the first spark and vertex 5 the start of the second, both with
  // alpha 0, so the strip passes from one to the other unseen.
  EXPECT_EQ(v[4].x, v[3].x);
  EXPECT_EQ(v[4].rgba[3], 0);
  EXPECT_EQ(v[5].x, v[6].x);
  EXPECT_EQ(v[5].rgba[3], 0);
  EXPECT_EQ(v[3].rgba[3], 127);
}

TEST_F(Sparks, DrawingStopsWhenTheBufferCannotHoldAWholeSpark) {
  // The shared buffer is replaced before the effect exists, and the count is changed along with
  // it. A ring of four points takes 6 vertices, which leaves 5 of the 11: too few for a second
  // spark even without joins.
  world->sharedVerts3D.Destroy();
  world->noofSharedVerts3D = 11;
  world->sharedVerts3D.Create(BVERTTYPE_SINGLE, 11);
  auto* e = Effect([](CECDefaultSparkEffect* t) {
    t->noofSparks = 2;
    t->releaseNumber = 2;
    t->sparkLength = 4;
  });
  Step(e, 5);
  std::vector<Prim> prims = Rendered(e);
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].vertices.size(), 6u) << "one spark; the second needs 8 more and its joins";
}

TEST_F(Sparks, ASwitchedOffEffectFinishesWhenItsLastSparkDies) {
  auto* e = Effect([](CECDefaultSparkEffect* t) {
    t->noofSparks = 2;
    t->sparkLife = 0.05f;
  });
  Step(e, 1);
  ASSERT_EQ(Live(e), 1);
  // The spark outlives the switch-off: 0.05 s is three frames, so the three steps below bring it
  // to its end.
  e->SwitchOff();
  Step(e, 3);
  EXPECT_EQ(Live(e), 0);
  EXPECT_TRUE(e->Flag(FEFFECTFLAG_FINISHED));
}

TEST_F(Sparks, TuningValuesItCannotUseAreBroughtIntoRangeWithAWarning) {
  struct Case {
    int length;
    float releaseTime;
    int expectLength;
    float expectReleaseTime;
  } cases[] = {
      {0, 0.1f, 3, 0.1f},    {2, 0.1f, 3, 0.1f},      {3, 0.1f, 3, 0.1f},         {127, 0.1f, 127, 0.1f},
      {128, 0.1f, 127, 0.1f}, {1000, 0.1f, 127, 0.1f}, {8, 0.0f, 8, 1.0f / 60.0f}, {8, -2.0f, 8, 1.0f / 60.0f},
  };
  for (const Case& c : cases) {
    CECDefaultSparkEffect t;
    t.sparkLength = c.length;
    t.releaseTime = c.releaseTime;
    testing::internal::CaptureStderr();
    const int changed = CFWorldNodeSparkEffect::CheckTuning(&t, 0x77u);
    const std::string log = testing::internal::GetCapturedStderr();
    // Ties the return value and the log to a real change: lengths 3 and 127 are the limits
    // themselves and must pass silently, while a release time of 0 or -2 becomes one frame, 1/60
    // s.
    const bool expectChange = c.length != c.expectLength || c.releaseTime != c.expectReleaseTime;
    EXPECT_EQ(t.sparkLength, c.expectLength) << c.length;
    EXPECT_EQ(t.releaseTime, c.expectReleaseTime) << c.length;
    EXPECT_EQ(changed != 0, expectChange) << c.length;
    EXPECT_EQ(log.find("WARNING") != std::string::npos, expectChange) << c.length;
  }
}

TEST_F(Sparks, ARingOfTheLongestLengthWrapsItsOldestIndex) {
  auto* e = Effect([](CECDefaultSparkEffect* t) {
    t->noofSparks = 1;
    t->sparkLength = 127;
  });
  // More than twice round a ring of 127, so both indices have wrapped and the ring is full.
  Step(e, 300);
  const _TFSpark& s = e->sparks[0];
  EXPECT_GE(s.lastPos, 0);
  EXPECT_LT(s.lastPos, 127);
  EXPECT_EQ(RingPoints(s, 127), 127);
}

}  // namespace
