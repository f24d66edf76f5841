// The super-nova effect: the first update, the intensity, held and faded rays, the scrolling texture,
// the explosion's stages, the strips drawn and a switched-off glow's end.
#include "Effects/CSuperNovaEffect.h"
#include "burst_support.h"

namespace {

using bursttest::BurstTest;

// Steps a super-nova effect frame by frame and reads its state and the primitives it draws. Make
// tunes and fixes up the effect, the test then switches it on, Run advances it and Frame captures
// one foreground draw. The first update after SwitchOn only initialises and leaves the clock
// alone, so the tests spend one update before they measure or overwrite anything. The tuning
// member follows the most recent Make, so a test with two effects loses sight of the first one's
// tuning through it.
class SuperNova : public BurstTest {
 protected:
  /// A burst at (0, 2, 100) with its own tuning; set hands the tuning over before the fix-up.
  CSuperNovaEffect* Make(const std::function<void(CECSuperNovaEffect&)>& set = {}, bool neverEnding = true) {
    const float at[3] = {0.0f, 2.0f, 100.0f};
    CSuperNovaEffect* n = Add(new ("File", 0, 0x1001) CSuperNovaEffect(), "nova", at);
    tuning = Tune<CECSuperNovaEffect>(n);
    // The default argument is an empty function, and calling an empty std::function throws.
    if (set) set(*tuning);
    n->SetFlag(FEFFECTFLAG_NEVERENDING, neverEnding);
    // The fix-up comes last because it works from the finished tuning: with explosion set to 1,
    // dontShrinkRays already reads 1 when Make returns.
    n->PostLoadFixup(world, 0);
    return n;
  }
  std::vector<qftest::StreamPrim> Frame(CSuperNovaEffect* n) {
    return Drawn([&] { n->Render_Foreground(nullptr); });
  }
  // Records the explosion's stages. The effect takes a plain function and a context pointer, so
  // the static Call casts the context back to this object, which has to live as long as the effect
  // may call it.
  struct Hooked {
    std::vector<ESuperNovaCallbackReason> reasons;
    static void Call(void* c, ESuperNovaCallbackReason r) { static_cast<Hooked*>(c)->reasons.push_back(r); }
  };
  CECSuperNovaEffect* tuning = nullptr;
};

}  // namespace

TEST_F(SuperNova, AFullArcLeavesTheAngleAndTheFirstUpdateOnlyInitialises) {
  CSuperNovaEffect* n = Make();
  n->SwitchOn();
  std::vector<float> angles;
  // Taken before the first update, so that the comparison below shows the update did not draw the
  // spokes afresh.
  for (int i = 0; i < 5; ++i) angles.push_back(n->m_axSpokes[i].m_fAngle);
  const float clock = n->timeRunningSeconds;
  Run(n, 1);
  EXPECT_EQ(n->m_xFlags.m_boIsInitialised, 1u);
  EXPECT_EQ(n->m_fAngle, 0.0f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(n->m_axSpokes[i].m_fAngle, angles[(size_t)i]) << "not initialised again";
  EXPECT_EQ(n->timeRunningSeconds, clock) << "the first update runs nothing else";
  // The whole word is compared, which also shows that no flag other than the initialised one is
  // set.
  EXPECT_EQ(n->m_xFlags.m_unAllFlags, 0x80000000u) << "the top bit";
}

TEST_F(SuperNova, HalfTheIntensityOnFiveSpokesLetsSpokesNoughtAndOneStartNewLives) {
  CSuperNovaEffect* n = Make();
  n->SwitchOn();
  Run(n, 1);
  const float half = 0.5f;
  EXPECT_EQ(n->UserFunction4(const_cast<float*>(&half)), 1);
  // Half of five spokes is 2.5, cut down to 2.
  EXPECT_EQ(n->m_nNumSpokesToUse, 2);
  // A null argument counts as an intensity of 0, which leaves no spoke to use.
  EXPECT_EQ(n->UserFunction4(nullptr), 1);
  EXPECT_EQ(n->m_nNumSpokesToUse, 0);
  // The null call left the count at 0, so the half is set again before the lives are tested.
  n->UserFunction4(const_cast<float*>(&half));
  // Every spoke at the start of a life: only the first two may begin one.
  for (int i = 0; i < 5; ++i) n->m_axSpokes[i].m_fTimeT = 0.0f, n->m_axSpokes[i].m_fDelay = 0.0f;
  n->m_axSpokes[3].m_fTimeT = 0.3f;  // a living spoke finishes its life
  Run(n, 2);
  // Spokes 0 and 1 are within the count and start, spoke 3 was already living, and spokes 2 and 4
  // stay at 0.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(n->m_axSpokes[i].m_fTimeT > 0.0f, i < 2 || i == 3) << i;
  EXPECT_GT(n->m_axSpokes[3].m_fTimeT, 0.3f);
}

// The fade covers the second half of the duration. With 4 s, the colour is whole up to 2 s, about
// half at 3 s and gone at 4 s. The runs add up to 119 + 60 + 58 + 3 = 240 counted frames of 1/60
// s.
TEST_F(SuperNova, HeldRaysStayAtFullLengthAndAFadeOffReachesBlackOrClearAtTheEnd) {
  CSuperNovaEffect* n = Make([](CECSuperNovaEffect& s) { s.dontShrinkRays = 1, s.fadeOff = 1; }, false);
  n->duration = 4.0f;
  n->SwitchOn();
  Run(n, 1);
  Run(n, 119, 1.0f / 60.0f);  // 2 s less a frame
  // A held ray's time stops at 0.5, the point of full length, instead of running on into the
  // shrinking half.
  for (int i = 0; i < 5; ++i) EXPECT_LE(n->m_axSpokes[i].m_fTimeT, 0.5f);
  EXPECT_EQ(n->m_xInnerCol.r, 255) << "not faded before half the duration";
  Run(n, 60);
  // 179 frames are 2.98 s, so (4 - 2.98) / 2 leaves about 0.51 of the colour.
  EXPECT_NEAR(n->m_fAlphaT, 0.5f, 0.02f);
  EXPECT_NEAR(n->m_xInnerCol.r, 127, 4);
  Run(n, 58);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(n->m_axSpokes[i].m_fTimeT, 0.5f) << "held at full length, no new life";
  Run(n, 3);  // the clock at 4 s (the first update ran no clock)
  EXPECT_EQ(n->m_xInnerCol.r, 0) << "black at 4 s";
  EXPECT_EQ(n->m_xInnerCol.a, 127) << "the rays keep their alpha";
  // The glow fades its alpha instead.
  CSuperNovaEffect* g = Make([](CECSuperNovaEffect& s) { s.type = EPSESUPER_NOVA_EFFECT_TYPE_GLOW, s.fadeOff = 1; }, false);
  g->duration = 4.0f;
  g->SwitchOn();
  Run(g, 1);
  Run(g, 240);
  EXPECT_EQ(g->m_xInnerCol.a, 0);
  EXPECT_EQ(g->m_xInnerCol.r, 255);
}

// One update moves the start by speed / 60, here 0.1. From 0.95 it reaches 1.05 and wraps to 0.05,
// and from -0.95 it reaches -1.05 and wraps to -0.05, so the sign is kept.
TEST_F(SuperNova, TheScrollingVStartWrapsBothWays) {
  const struct {
    float speed, start, after;
  } rows[] = {{6.0f, 0.95f, 0.05f}, {-6.0f, -0.95f, -0.05f}};
  for (const auto& r : rows) {
    CSuperNovaEffect* n = Make([&](CECSuperNovaEffect& s) { s.textureScrollSpeed = r.speed; });
    n->SwitchOn();
    Run(n, 1);
    // Set after the initialising update, so that the next one is the first to scroll it.
    n->m_fVStart = r.start;
    Run(n, 1);
    EXPECT_NEAR(n->m_fVStart, r.after, 1e-5f) << r.speed;
    n->Delete();
  }
}

TEST_F(SuperNova, RaysAndGlowsDrawOneStripOfTheirSize) {
  const struct {
    int type, spokes;
    // A ray has 4 vertices and each gap between two rays adds 2 joining ones, so 5 rays take 20 +
    // 8 = 28. A glow has 2 per spoke and repeats the first pair to close the ring: 7 spokes take
    // 14 + 2 = 16.
    size_t verts;
  } rows[] = {{EPSESUPER_NOVA_EFFECT_TYPE_RAY, 5, 6 * 5 - 2}, {EPSESUPER_NOVA_EFFECT_TYPE_RAY, 1, 4},
              {EPSESUPER_NOVA_EFFECT_TYPE_GLOW, 7, 2 * 7 + 2}, {EPSESUPER_NOVA_EFFECT_TYPE_RAY, 0, 0},
              {EPSESUPER_NOVA_EFFECT_TYPE_GLOW, 0, 0}};
  for (const auto& r : rows) {
    CSuperNovaEffect* n = Make([&](CECSuperNovaEffect& s) { s.type = (EPSESuperNovaEffectType)r.type, s.numSpokes = (unsigned char)r.spokes; });
    n->SwitchOn();
    // Without their start delays the spokes are all alive by the time of the draw.
    for (int i = 0; i < r.spokes; ++i) n->m_axSpokes[i].m_fDelay = 0.0f;
    Run(n, 3);
    const std::vector<qftest::StreamPrim> prims = Frame(n);
    if (r.verts == 0) {
      EXPECT_TRUE(prims.empty()) << r.type;
      n->Delete();
      continue;
    }
    ASSERT_EQ(prims.size(), 1u) << r.type << " " << r.spokes;
    EXPECT_EQ(prims[0].op, GX_TRIANGLESTRIP);
    ASSERT_EQ(prims[0].verts.size(), r.verts) << r.type << " " << r.spokes;
    if (r.type == EPSESUPER_NOVA_EFFECT_TYPE_RAY && r.spokes > 1) {
      // Vertices 0 to 3 are the first ray and 4 and 5 lead to the second, which starts at 6. They
      // have no alpha, so the strip runs on without a visible bridge.
      EXPECT_EQ(prims[0].verts[4].rgba[3], 0) << "the joins are clear";
      EXPECT_EQ(prims[0].verts[5].rgba[3], 0);
      EXPECT_EQ(prims[0].verts[5].x, prims[0].verts[6].x) << "the next spoke's first vertex";
    }
    if (r.type == EPSESUPER_NOVA_EFFECT_TYPE_GLOW) {
      EXPECT_EQ(prims[0].verts[r.verts - 2].x, prims[0].verts[0].x) << "the ring closes";
      EXPECT_EQ(prims[0].verts[r.verts - 1].y, prims[0].verts[1].y);
    }
    n->Delete();
  }
}

TEST_F(SuperNova, AnExplosionRunsStartShrinkExplodeSwellAndEnd) {
  CSuperNovaEffect* n = Make([](CECSuperNovaEffect& s) { s.explosion = 1; });
  EXPECT_EQ(tuning->dontShrinkRays, 1) << "an explosion holds its rays";
  EXPECT_EQ(tuning->startStagger, 0.05f);
  Hooked hook;
  n->m_pCallback = Hooked::Call, n->m_pCallbackContext = &hook;
  n->SwitchOn();
  Run(n, 1);
  int frames = 0;
  std::vector<float> scales;
  // The draw belongs in the loop because the explosion's start condition is tested while drawing.
  // The limit of 2000 frames ends the loop if the effect does not stop by itself.
  while (!n->Flag(FEFFECTFLAG_SHUTTINGDOWN | FEFFECTFLAG_FINISHED) && frames < 2000) {
    Frame(n);
    Run(n, 1);
    scales.push_back(n->transform->scale[0]);
    ++frames;
  }
  // An assertion rather than an expectation, since the lines below index the three entries.
  ASSERT_EQ(hook.reasons.size(), 3u);
  EXPECT_EQ(hook.reasons[0], ESUPER_NOVA_EXPLODE_START);
  EXPECT_EQ(hook.reasons[1], ESUPER_NOVA_EXPLODE);
  EXPECT_EQ(hook.reasons[2], ESUPER_NOVA_EXPLODE_END);
  const float least = *std::min_element(scales.begin(), scales.end());
  EXPECT_LE(least, tuning->shrinkMin);
  // The scale is stepped once a frame and may pass the minimum before the stage changes, here by
  // less than 3 percent.
  EXPECT_GT(least, tuning->shrinkMin * 0.97f);
  EXPECT_GE(scales.back(), tuning->scaleMax);
  // The last recorded value is the x scale, so this checks that y swelled with it.
  EXPECT_EQ(n->transform->scale[1], scales.back());
  EXPECT_TRUE(n->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "switched itself off";
  EXPECT_TRUE(n->Flag(FEFFECTFLAG_FINISHED)) << "a never-ending burst too";
  Run(n, 5);
  EXPECT_EQ(hook.reasons.size(), 3u) << "the end is told once";
  // No spokes: the explosion condition (0 of 0) holds at the first draw.
  CSuperNovaEffect* none = Make([](CECSuperNovaEffect& s) { s.explosion = 1, s.numSpokes = 0; });
  none->SwitchOn();
  Run(none, 1);
  EXPECT_TRUE(Frame(none).empty());
  EXPECT_EQ(none->m_boExplodeStarted, 1);
}

TEST_F(SuperNova, ASwitchedOffBurstFinishesWhenItsLastLifeEndsRaysAndGlowsAlike) {
  for (int type : {EPSESUPER_NOVA_EFFECT_TYPE_RAY, EPSESUPER_NOVA_EFFECT_TYPE_GLOW}) {
    // Equal shortest and longest times take the chance out of a life's length, so each one lasts
    // 0.5 s.
    CSuperNovaEffect* n = Make([&](CECSuperNovaEffect& s) { s.type = (EPSESuperNovaEffectType)type, s.minSpokeTime = s.maxSpokeTime = 0.5f; });
    EXPECT_TRUE(n->Flag(FEFFECTFLAG_DOSHUTDOWNPHASE)) << "a never-ending burst winds down itself";
    n->SwitchOn();
    Run(n, 10);
    n->SwitchOff();
    // 15 updates make about 0.25 s, half a life. The 40 that follow take the burst well past the
    // 0.5 s a life started before the switch-off can last.
    Run(n, 5);
    EXPECT_FALSE(n->Flag(FEFFECTFLAG_FINISHED)) << type << ": its lives run on";
    Run(n, 40);
    EXPECT_TRUE(n->Flag(FEFFECTFLAG_FINISHED)) << type << ": no new lives once switched off";
    n->Delete();
  }
}
