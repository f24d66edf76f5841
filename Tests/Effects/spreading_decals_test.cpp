// The very advanced decals: growth to nothing and the restart in the same place, the fade over the
// last share of the longest life, restart's children as spots rather than generators, generators
// laying decals by their delays, and the feet stained only by a decal just above the ground under the
// player.
#include <functional>

#include "grime_support.h"
#include "Effects/CDecalSystemVeryAdvanced.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_DecalSystemVeryAdvanced.h"

namespace {

// Make attaches the tuning, then the children, then runs the fix-up passes, so a test gets a
// system that is ready to use. Living and FirstLiving read the decal slots directly and treat a
// life of 0 or more as living. A dead decal has a negative life.
class SpreadingDecals : public effecttest::GrimeTest {
 protected:
  /// A system of 8 decals of size 0.5 with its own tuning, children added by kids, fixed up.
  CDecalSystemVeryAdvanced* Make(const std::function<void(CECDecalSystemVeryAdvanced&)>& tune,
                                 const std::function<void(CDecalSystemVeryAdvanced*)>& kids = {}) {
    auto* s = Add(new ("File", 0, 0x1001) CDecalSystemVeryAdvanced(), ("decals" + std::to_string(n_++)).c_str());
    auto* t = new ("File", 0, 0x1001) CECDecalSystemVeryAdvanced();
    // Runs before the assignments below, so nothing it sets can overwrite the test's values.
    t->InitEntityClass();
    t->numDecals = 8;
    t->decalSize = 0.5f;
    // Comes after the count and size, so a test can replace them, as the footprint test does with
    // a size of 30.
    tune(*t);
    s->entityClass = t;
    // The children must be attached before the passes run: tests read their decals and generators
    // straight after Make.
    if (kids) kids(s);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(world, pass);
    return s;
  }
  CFWorldNodeRefPoint* Spot(CFWorldNode* parent, float x) {
    const float at[3] = {x, 0.0f, 0.0f};
    return Add(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), ("spot" + std::to_string(n_++)).c_str(), at, parent);
  }
  // A life of exactly 0 counts, since that is a decal laid this frame.
  static int Living(const CDecalSystemVeryAdvanced* s) {
    int n = 0;
    for (int i = 0; i < s->m_nNumDecals; ++i) n += s->m_aDecalArray[i].fLife60ths >= 0.0f;
    return n;
  }
  // Returns null when no slot is living, so callers check Living first.
  static const CAdvancedDecal* FirstLiving(const CDecalSystemVeryAdvanced* s) {
    for (int i = 0; i < s->m_nNumDecals; ++i)
      if (s->m_aDecalArray[i].fLife60ths >= 0.0f) return &s->m_aDecalArray[i];
    return nullptr;
  }
  // Shared by Make and Spot, so no two nodes of one test get the same name.
  int n_ = 0;
};

}  // namespace

// Size 0.5 shrinking by 1 a second reaches 0 after 0.5 s, which is 30 frames of 1/60 s.
TEST_F(SpreadingDecals, AShrinkingDecalDiesInHalfASecondAndRestartPutsAFreshOneInItsPlace) {
  for (int restart : {0, 1}) {
    SCOPED_TRACE(restart);
    CDecalSystemVeryAdvanced* s = Make([&](CECDecalSystemVeryAdvanced& t) {
      t.sizeDelta = -1.0f;
      t.restart = (char)restart;
    });
    const float at[4] = {5.0f, 0.0f, 7.0f, 1.0f}, up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_NE(s->AddDecal(at, up, 1, 0, 0.3f, 0), nullptr);
    // One frame short of the end: 0.5 - 29/60 leaves about 0.017.
    Step(s, 29);
    ASSERT_EQ(Living(s), 1) << "alive before half a second";
    EXPECT_NEAR(FirstLiving(s)->fSize, 0.5f - 29.0f / 60.0f, 1e-4f);
    // Frame 31, one past the end, so rounding at exactly 30 cannot decide the result.
    Step(s, 2);
    // The setting doubles as the expected count: 0 leaves nothing, 1 leaves the replacement.
    ASSERT_EQ(Living(s), restart) << "dead after it";
    if (restart) {
      const CAdvancedDecal* d = FirstLiving(s);
      // A new decal has lost a frame or two of growth at most (0.5 - 2/60 = 0.467), while the old
      // one would be at 0 or less.
      EXPECT_GT(d->fSize, 0.45f) << "a fresh decal, not the old one";
      EXPECT_EQ(d->vPos[0], 5.0f);
      EXPECT_EQ(d->vPos[2], 7.0f) << "in the same place";
      EXPECT_EQ(d->boFlip, 1) << "with its flip";
      // The 0.3 passed to AddDecal is not carried over to the replacement.
      EXPECT_EQ(d->fAngle, 0.0f);
    }
  }
}

// The fade covers the second half of 240 frames, so it starts at 120. The expected alphas fit 127
// less the whole part of the loss: at frame 150, 127 x 30/120 = 31.75, and 127 - 31 = 96.
TEST_F(SpreadingDecals, ADecalFadesOverTheLastShareOfItsLifeAndDiesAtItsEnd) {
  CDecalSystemVeryAdvanced* s = Make([](CECDecalSystemVeryAdvanced& t) {
    t.lifetime = 4.0f;
    t.startFadeOffFraction = 0.5f;
  });
  EXPECT_EQ(s->m_fLifetime60ths, 240.0f);
  const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f}, up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  CAdvancedDecal* d = s->AddDecal(at, up, 0, 0, 0.0f, 0);
  ASSERT_NE(d, nullptr);
  const struct {
    int frames;
    int alpha;  // -1: dead
  } rows[] = {{60, 127}, {120, 127}, {150, 96}, {180, 64}, {239, 2}, {240, -1}};
  int done = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.frames);
    // Rows hold total frames since the decal was laid and only the difference is stepped, so they
    // must stay in ascending order.
    Step(s, r.frames - done);
    done = r.frames;
    if (r.alpha < 0) {
      // The slot is still readable after death; its negative life is the sign.
      EXPECT_LT(d->fLife60ths, 0.0f);
    } else {
      ASSERT_GE(d->fLife60ths, 0.0f);
      EXPECT_EQ(d->nAlpha, r.alpha);
    }
  }
}

TEST_F(SpreadingDecals, RestartMakesChildrenDecalSpotsOtherwiseTheyAreGeneratorsOnTheirDelays) {
  CDecalSystemVeryAdvanced* spots = Make([](CECDecalSystemVeryAdvanced& t) { t.restart = 1; },
                                         [&](CDecalSystemVeryAdvanced* s) {
                                           Spot(s, 10.0f);
                                           Spot(s, 20.0f);
                                         });
  EXPECT_EQ(spots->m_nNumGenerators, 0);
  EXPECT_EQ(spots->m_axGenerators, nullptr);
  EXPECT_EQ(Living(spots), 2) << "one decal on each spot at once";

  CDecalSystemVeryAdvanced* gens = Make(
      [](CECDecalSystemVeryAdvanced& t) {
        // Equal limits leave no room for a random delay: each generator waits 0.5 s, or 30 frames.
        t.generatorMinimumDelay = 0.5f;
        t.generatorMaximumDelay = 0.5f;
      },
      [&](CDecalSystemVeryAdvanced* s) {
        Spot(s, 10.0f);
        Spot(s, 20.0f);
        Spot(s, 30.0f);
      });
  ASSERT_EQ(gens->m_nNumGenerators, 3);
  EXPECT_EQ(Living(gens), 0);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(gens->m_axGenerators[i].m_fDelay, 0.5f);
  Step(gens, 29);
  EXPECT_EQ(Living(gens), 0);
  Step(gens, 2);
  EXPECT_EQ(Living(gens), 3) << "each generator lays one when its delay runs out";
  // 61 frames in all, just past the second release at 60. The six decals still fit the 8 slots.
  Step(gens, 30);
  EXPECT_EQ(Living(gens), 6);
}

// The ground is at height 50 under a player at x = 100, and decals are 30 in size. A sideways
// offset of 20 is therefore within reach and 40 is not.
TEST_F(SpreadingDecals, OnlyADecalJustAboveTheGroundUnderThePlayerStainsTheFeet) {
  const struct Row {
    const char* what;
    EPSEFootprintType type;
    bool onGround;
    float decalHeight, decalX;
    EPSEFootprintType trail;
  } rows[] = {
      {"10 above, under the feet", EPSEFOOTPRINT_TYPE_OIL, true, 10.0f, 0.0f, EPSEFOOTPRINT_TYPE_OIL},
      {"water", EPSEFOOTPRINT_TYPE_WATER, true, 10.0f, 20.0f, EPSEFOOTPRINT_TYPE_WATER},
      {"60 above", EPSEFOOTPRINT_TYPE_OIL, true, 60.0f, 0.0f, EPSEFOOTPRINT_TYPE_NONE},
      {"below the ground", EPSEFOOTPRINT_TYPE_OIL, true, -5.0f, 0.0f, EPSEFOOTPRINT_TYPE_NONE},
      {"beyond its size", EPSEFOOTPRINT_TYPE_OIL, true, 10.0f, 40.0f, EPSEFOOTPRINT_TYPE_NONE},
      {"in the air", EPSEFOOTPRINT_TYPE_OIL, false, 10.0f, 0.0f, EPSEFOOTPRINT_TYPE_NONE},
      {"a system of no trail", EPSEFOOTPRINT_TYPE_NONE, true, 10.0f, 0.0f, EPSEFOOTPRINT_TYPE_NONE},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Without the reset, a stain from an earlier row would still be there in a row that expects
    // none.
    player->m_eTrailType = EPSEFOOTPRINT_TYPE_NONE;
    StandOn(r.onGround, 100.0f, 50.0f, 0.0f);
    CDecalSystemVeryAdvanced* s = Make([&](CECDecalSystemVeryAdvanced& t) {
      t.footprintTrailType = r.type;
      t.decalSize = 30.0f;
    });
    const float at[4] = {100.0f + r.decalX, 50.0f + r.decalHeight, 0.0f, 1.0f}, up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_NE(s->AddDecal(at, up, 0, 0, 0.0f, 0), nullptr);
    // Called on this system alone, so the systems left from earlier rows have no part in the
    // result.
    s->Update();
    EXPECT_EQ(player->m_eTrailType, r.trail);
  }
}
