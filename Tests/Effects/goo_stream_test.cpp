// The goo stream: a jet that never reaches the floor, the far jet of longer steps and its fewest
// sections (one at least), a jet of no sections, the reach's wobble at an even pressure, the impact
// effects and the decals laid only while the jet is seen, and the knock-back box taken without the
// pressure's scale.
#include <math.h>

#include <functional>

#include "Effects/CDecalSystemAdvanced.h"
#include "Effects/CFxGloopStream.h"
#include "grime_support.h"
#include "qexp_GloopStreamEffect.h"

namespace {

using effecttest::Prim;

/// A decal system that counts the decals it is asked for.
class CountingDecals : public CDecalSystemAdvanced {
 public:
  // Returns null as though no decal had been made, so a stream using it has to manage without the
  // result.
  CAdvancedDecal* AddDecal(float const* pos, float const*, int, int, float, int) override {
    ++adds;
    // The coordinates are copied, so that a test can still read them after the caller's array is
    // gone.
    for (int i = 0; i < 3; ++i) last[i] = pos[i];
    return nullptr;
  }
  int adds = 0;
  float last[3] = {0, 0, 0};
};

// Makes goo streams at (0, 0, 100) that are already fixed up and switched on when a test gets
// them, so later changes to visibility or distance take effect at the next Update.
class GooStreams : public effecttest::GrimeTest {
 protected:
  void SetUp() override {
    GrimeTest::SetUp();
    LookThroughCamera();
  }
  CFxGloopStream* Make(const std::function<void(CECGloopStreamEffect&)>& tune = {}) {
    const float at[3] = {0.0f, 0.0f, 100.0f};
    // The counter gives each stream its own name, as some tests make several in one world.
    CFxGloopStream* g = Add(new ("File", 0, 0x1001) CFxGloopStream(), ("goo" + std::to_string(n_++)).c_str(), at);
    CECGloopStreamEffect* t = Tune<CECGloopStreamEffect>(g);
    // The splash link is cleared before the test's tuning runs, so a stream has a splash only
    // where a test asks for one.
    t->splashParticleEffect.nodeCrc = 0, t->splashParticleEffect.nodePtr = nullptr;
    if (tune) tune(*t);
    // The node keeps two transforms, and the next one is placed here as well so that both start
    // from the same point.
    for (int i = 0; i < 3; ++i) g->nextTransform->position[i] = at[i];
    g->duration = 1000.0f;
    g->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    g->PostLoadFixup(world, fFirstFixupPassNumber);
    g->SwitchOn();
    return g;
  }
  int n_ = 0;
};

}  // namespace

TEST_F(GooStreams, AJetThatNeverReachesTheFloorDrawsEverySectionAndDrivesNoImpact) {
  auto* decals = Add(new ("File", 0, 0x1001) CountingDecals(), "decals");
  auto* splash = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "splash");
  CFxGloopStream* g = Make([&](CECGloopStreamEffect& t) {
    t.heightAboveFloor = 1e6f;
    t.decalSystem.nodeCrc = decals->crc, t.decalSystem.nodePtr = decals;
    t.splashParticleEffect.nodeCrc = splash->crc, t.splashParticleEffect.nodePtr = splash;
  });
  // The jet counts as seen, so the absence of decals below can only come from its missing the
  // floor.
  g->pollFlags.visibleThisFrame = 1;
  Step(g, 30);
  EXPECT_FALSE(g->m_boEndPosValid);
  EXPECT_EQ(g->m_nNumSections, 20);
  EXPECT_EQ(decals->adds, 0);
  EXPECT_EQ(splash->transform->position[0], 0.0f);
  EXPECT_EQ(splash->transform->position[1], 0.0f);
  const std::vector<Prim> prims = Rendered(g);
  ASSERT_EQ(prims.size(), 1u);
  // Two vertices for each of the 20 sections.
  EXPECT_EQ(prims[0].vertices.size(), 40u);
  EXPECT_EQ(prims[0].op, 0x98);
}

TEST_F(GooStreams, FarAwayTheJetTakesFewerLongerStepsAndNeverNone) {
  // The count shrinks with distance: to 0.6 at 1250, so 20 gives 12 and 4 gives 2.4, cut to 2; to
  // 0.2 at 2500, so 20 gives 4 and 3 gives 0.6, raised to 1. The step is the full count divided by
  // the reduced one, so the jet keeps its length: 4 steps of 5 cover the same 20.
  const struct Row {
    int sections;
    float distance;
    int approx;
    float step;
  } rows[] = {
      {20, 100.0f, 20, 1.0f}, {20, 2500.0f, 4, 5.0f}, {20, 1250.0f, 12, 20.0f / 12.0f}, {3, 2500.0f, 1, 3.0f}, {4, 1250.0f, 2, 2.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.sections << " sections at " << r.distance);
    CFxGloopStream* g = Make([&](CECGloopStreamEffect& t) {
      t.numSections = (unsigned char)r.sections;
      t.heightAboveFloor = 1e6f;
    });
    g->pollFlags.visibleThisFrame = 1;
    // The distance is kept squared, and is set after Make so that this Update is the one that
    // works with it.
    g->sqrCurRenderDistance = r.distance * r.distance;
    g->Update();
    EXPECT_EQ(g->m_nNumSectionsApprox, r.approx);
    // Point 0 is the nozzle, so the z of point 1 is the length of one step, along -z.
    EXPECT_NEAR(g->m_avPositions[1][2], -r.step, 1e-4f);
    // Runs over the full count and not the reduced one, so the points beyond the shortened jet
    // have to be finite too.
    for (int i = 0; i < r.sections; ++i) EXPECT_TRUE(isfinite(g->m_avPositions[i][1])) << i;
  }
  // Far away a jet that reaches the floor crosses it after about a fifth of its points.
  CFxGloopStream* near = Make();
  // Read without an Update: Make already leaves the stream with its crossing worked out.
  const int nearCount = near->m_nNumSections;
  CFxGloopStream* far = Make();
  far->pollFlags.visibleThisFrame = 1;
  far->sqrCurRenderDistance = 3000.0f * 3000.0f;
  far->Update();
  EXPECT_TRUE(far->m_boEndPosValid);
  EXPECT_LT(far->m_nNumSections, nearCount);
  // The two extra sections leave room for rounding and for the section in which the jet crosses
  // the floor.
  EXPECT_LE(far->m_nNumSections, nearCount / 5 + 2);

  CFxGloopStream* none = Make([](CECGloopStreamEffect& t) { t.numSections = 0; });
  none->pollFlags.visibleThisFrame = 1;
  none->Update();
  EXPECT_TRUE(Rendered(none).empty()) << "a jet of no sections draws nothing";
}

TEST_F(GooStreams, AnEvenPressureStillWobblesTheReachByATenth) {
  // With equal limits the pressure itself stays at 20, so whatever movement is left is the wobble:
  // a tenth of 20 either way, 18 to 22.
  CFxGloopStream* g = Make([](CECGloopStreamEffect& t) { t.minimumPressure = t.maximumPressure = 20.0f; });
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 120; ++i) {
    g->Update();
    lo = fminf(lo, g->m_fXZSpeed), hi = fmaxf(hi, g->m_fXZSpeed);
    // The reach is applied as the z scale of the next transform, so the jet's own points stay
    // unscaled and have to be multiplied by it to give world positions.
    EXPECT_EQ(g->nextTransform->scale[2], g->m_fXZSpeed);
  }
  EXPECT_GE(lo, 18.0f - 1e-3f);
  EXPECT_LE(hi, 22.0f + 1e-3f);
  EXPECT_GT(hi - lo, 3.5f) << "it swings nearly the whole tenth either way";
}

TEST_F(GooStreams, DecalsAreLaidOnlyWhileTheJetIsSeenOneADelayAndTheSplashFollowsTheImpact) {
  auto* decals = Add(new ("File", 0, 0x1001) CountingDecals(), "decals");
  auto* splash = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "splash");
  auto* second = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "second");
  CFxGloopStream* g = Make([&](CECGloopStreamEffect& t) {
    t.decalSystem.nodeCrc = decals->crc, t.decalSystem.nodePtr = decals;
    t.splashParticleEffect.nodeCrc = splash->crc, t.splashParticleEffect.nodePtr = splash;
    t.splashParticleEffect2.nodeCrc = second->crc, t.splashParticleEffect2.nodePtr = second;
    t.secondParticleEffectYOffset = 7.0f;
    t.decalDelay = 0.25f;
  });
  ASSERT_TRUE(g->m_boEndPosValid);
  // The priorities are counted up from the decal system's: the jet one above it, the splash two.
  EXPECT_EQ(g->foregroundPriority, decals->foregroundPriority + 1) << "the jet draws over its decals";
  EXPECT_EQ(splash->foregroundPriority, decals->foregroundPriority + 2);
  // A whole second unseen lays nothing, and it is not made up for later: the next second gives 1 /
  // 0.25 = 4 decals, not 8.
  g->pollFlags.visibleThisFrame = 0;
  Step(g, 60);
  EXPECT_EQ(decals->adds, 0) << "unseen";
  g->pollFlags.visibleThisFrame = 1;
  Step(g, 60);
  EXPECT_EQ(decals->adds, 4) << "one a quarter second";
  EXPECT_NEAR(decals->last[1], -100.0f, 1e-3f) << "on the floor under the node";
  EXPECT_EQ(splash->transform->position[1], -100.0f);
  // The second effect takes the same impact height plus its offset: -100 + 7 = -93.
  EXPECT_EQ(second->transform->position[1], -93.0f);
  // m_vEndPos is measured before the scale, so its z is multiplied by the current reach and added
  // to the node's z of 100.
  EXPECT_NEAR(splash->transform->position[2], 100.0f + g->m_vEndPos[2] * g->m_fXZSpeed, 1e-2f)
      << "where the jet, stretched by the pressure, crosses the floor";
}

TEST_F(GooStreams, TheKnockBackBoxIsTakenWithoutThePressuresScale) {
  CFxGloopStream* g = Make([](CECGloopStreamEffect& t) {
    t.heightAboveFloor = 1e6f;  // the whole jet: the box runs 19 steps times the reach
    t.minimumPressure = t.maximumPressure = 20.0f;
    t.pressureCycleTime = 5.0f;
  });
  // At a reach of 18 to 22 the 19 steps end 342 to 418 in front of the nozzle. The player at 200
  // is inside and at 600 outside, though scaling the box a second time would take 600 in as well.
  const struct Row {
    const char* what;
    float z;
    bool hit;
  } rows[] = {
      {"inside the box", 100.0f - 200.0f, true},
      {"beyond the box, inside it once scaled", 100.0f - 600.0f, false},
      {"behind the nozzle", 100.0f + 50.0f, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PlacePlayer(0.0f, -50.0f, r.z);
    // Hits from the row before are dropped, so the count belongs to this one Update.
    player->hits.clear();
    g->Update();
    ASSERT_GE(g->bounds.zMin, -19.0f * 22.1f);
    ASSERT_LE(g->bounds.zMin, -19.0f * 17.9f);
    EXPECT_EQ(player->hits.size(), r.hit ? 1u : 0u);
    if (r.hit) {
      EXPECT_EQ(player->hits[0].type, EPSEHIT_TYPE_ENEMY_GENERAL);
      // The impact takes the player's z but stays at the height of the nozzle, although the player
      // is placed 50 lower.
      EXPECT_NEAR(player->hits[0].impact[2], r.z, 1e-3f) << "on the jet's axis beside the player";
      EXPECT_NEAR(player->hits[0].impact[1], 0.0f, 1e-3f);
    }
    EXPECT_TRUE(g->transform->flags.scale) << "the scale flag is set again";
  }
}
