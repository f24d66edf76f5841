// The hot-rod smoke: the streak's growth and run-off, its noise, the particles' speed, size and fade,
// what is drawn with too few sections or no streak texture, finishing without particles, the shared
// envelopes, and the tuning it mends or refuses (a growth or end time of 0, an unresolved spline, a
// frame count without a frame grid).
#include <math.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "../GameActions/script_support.h"
#include "../Textures/texfix.h"
#include "Effects/Envelope.h"
#include "Effects/FxHotRodSmoke.h"
#include "Game/CLoopArray.h"
#include "Game/CNoiseGenerator.h"
#include "LevelObjects/CSplineBase.h"
#include "feCore/CFTextureResource.h"
#include "qexp_HotRodSmokeEffect.h"

namespace {

// Fixture for smokes that share one spline and one streak texture. A test builds a smoke with
// Make, which runs the fixup, then starts it with SwitchOn, steps it with Run and reads its state
// or its drawing with Sections and Frame. Frame needs the buffer that SetUp creates.
class Smoke : public bursttest::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    CNoiseGenerator::Init();
    Level();
    // The smoke draws into the current level's shared buffer.
    level->noofSharedVerts3D = 4096;
    level->sharedVerts3D.Create(BVERTTYPE_SINGLE, level->noofSharedVerts3D);
    // 1000 units straight along +z from the smoke's origin.
    spline = Add(new ("File", 0, 0x1001) CSplineBase(), "smokepath");
    gametest::StraightSpline(spline, {{0, 0, 0}, {0, 0, 1000}});
    qftools::TextureDesc d;
    d.format = qftools::kTexRGBA8;
    d.frames.push_back(texfix::Pattern(8, 8));
    // The same id goes into streakTexture.resourceCrc in Make, which also sets clientPtr by hand,
    // so the tuning's id and pointer agree.
    texture = new ("File", 0, 0x1001) CFTextureResource(0, 0x5EA4u);
    texture->texturePtr = texfix::HeapTexture(d);
    texture->noofFrames = 1;
  }
  void TearDown() override {
    // The texture memory was put into the resource by hand, so it is freed by hand. The pointer is
    // cleared before Release so that the resource never holds a freed texture.
    bDeleteTexture(texture->texturePtr);
    texture->texturePtr = nullptr;
    texture->Release();
    BurstTest::TearDown();
  }
  /// A smoke at (0, 0, 500) along the spline with 8 particles and, unless asked not to, a streak
  /// texture; tuned, fixed up and not started.
  CFxHotRodSmoke* Make(const std::function<void(CECHotRodSmokeEffect&)>& tune = {}, bool streak = true) {
    const float at[3] = {0.0f, 0.0f, 500.0f};
    CFxHotRodSmoke* s = Add(new ("File", 0, 0x1001) CFxHotRodSmoke(), "smoke", at);
    CECHotRodSmokeEffect* t = Tune<CECHotRodSmokeEffect>(s);
    t->spline.nodeCrc = spline->crc, t->spline.nodePtr = spline;
    t->particleTexture.resourceCrc = 0;
    t->maxNumParticles = 8;
    if (streak) t->streakTexture.resourceCrc = 0x5EA4u, t->streakTexture.clientPtr = texture;
    // The caller's tuning comes after the defaults, so it can override them, and before the fixup,
    // which is where bad values are mended and logged. A test of those messages must therefore
    // capture the log around Make itself.
    if (tune) tune(*t);
    s->duration = 100.0f;
    s->PostLoadFixup(world, fFirstFixupPassNumber);
    return s;
  }
  /// The primitives one drawing of the smoke sends, the level's buffer made free first.
  std::vector<qftest::StreamPrim> Frame(CFxHotRodSmoke* s) {
    level->sharedVerts3D.Flip();
    qftest::Stream stream;
    s->Render_Foreground(nullptr);
    return stream.Prims();
  }
  // -1 means that there is no section array at all, 0 that the array is there but empty.
  static int Sections(CFxHotRodSmoke* s) { return s->m_pxSections ? s->m_pxSections->GetSize() : -1; }
  /// Frames until the smoke finishes (at most 600).
  int RunToEnd(CFxHotRodSmoke* s) {
    // A result of 600 can mean that the limit was reached, not that the smoke finished.
    int frames = 0;
    while (!s->Flag(FEFFECTFLAG_FINISHED) && frames < 600) Run(s, 1), ++frames;
    return frames;
  }
  CSplineBase* spline = nullptr;
  CFTextureResource* texture = nullptr;
};

}  // namespace

TEST_F(Smoke, ASectionEveryTenthOfTheGrowthTimeFullAfterItThenRunOffWithinTheEndTime) {
  CFxHotRodSmoke* s = Make([](CECHotRodSmokeEffect& t) { t.maxNumParticles = 0; });
  ASSERT_TRUE(s->StreakExists());
  s->SwitchOn();
  Run(s, 1);
  EXPECT_EQ(Sections(s), 1) << "one at once";
  // Five frames after the first section are 0.083 s, short of the 0.1 s spacing. The two after
  // them make it 0.117 s, past one spacing but not two.
  Run(s, 5);
  EXPECT_EQ(Sections(s), 1);
  Run(s, 2);
  EXPECT_EQ(Sections(s), 2) << "then one every 0.1 s";
  // Starts at 8 for the 1 + 5 + 2 frames already run.
  int frames = 8;
  while (s->m_boGrowing && frames < 200) Run(s, 1), ++frames;
  EXPECT_NEAR(frames / 60.0f, 1.0f, 3.0f / 60.0f) << "full after about the growth time";
  const int full = Sections(s);
  // Even if each 0.1 s spacing took seven frames, sections at frames 1, 8, ... 57 would make nine
  // within the second.
  EXPECT_GE(full, 9);
  Run(s, 30);
  EXPECT_EQ(Sections(s), full) << "a full streak stays where it is";
  s->SwitchOff();
  const int ending = RunToEnd(s);
  // 0.6 s is 36 frames at 60 a second, with one to spare.
  EXPECT_LE(ending, 37) << "run off within the end time of 0.6 s";
  EXPECT_EQ(Sections(s), 0);
  EXPECT_EQ(s->m_boEnding, 0);
}

TEST_F(Smoke, ASectionHalfwayMovesAtMostFifteenAnAxisWithNoiseFromTheStart) {
  CFxHotRodSmoke* s = Make([](CECHotRodSmokeEffect& t) { t.maxNumParticles = 0, t.positionNoiseStartT = 0.0f; });
  s->SwitchOn();
  float worst = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    Run(s, 1);
    for (int k = 0; k < Sections(s); ++k) {
      const float t = *(float*)s->m_pxSections->GetYoungest(k);
      // A section that crosses the spline in about a second moves some 0.017 a frame, so a window
      // 0.04 wide catches it on its way past the middle.
      if (fabsf(t - 0.5f) > 0.02f) continue;
      float on[4];
      s->PointAt(t, on);
      // Position 0 is the streak's source, so section k is at k + 1. The noise limit grows with t,
      // and dividing by t lets sections at 0.48 and 0.52 be held to the same bound of 30.
      for (int c = 0; c < 3; ++c) worst = fmaxf(worst, fabsf(s->m_avSectionPositions[k + 1][c] - on[c]) / t);
    }
  }
  EXPECT_GT(worst, 0.0f) << "the noise moves the sections";
  EXPECT_LE(worst, 30.0f + 1e-3f) << "t x 30 at most: 15 halfway";
}

TEST_F(Smoke, AParticleGoesFasterAtTheStartSlowsToATenthAndGoesAtTheEnd) {
  // The speed falls evenly from 1.5 to 1 by 0.3, then to 0.1 at 1. At 0.99 that is 0.1 + 0.9 x
  // 0.01 / 0.7 = 0.113.
  const struct {
    float t, speed;  // of the base speed
  } rows[] = {{0.0f, 1.5f}, {0.15f, 1.25f}, {0.3f, 1.0f}, {0.99f, 0.1f + 0.9f * 0.01f / 0.7f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.t);
    CFxHotRodSmoke* s = Make({}, false);
    s->EmitParticle();
    CFxHotRodSmokeParticle& p = s->m_axParticles[0];
    ASSERT_TRUE(p.IsActive());
    EXPECT_FLOAT_EQ(p.m_fTSpeed, 1.0f);
    p.m_fSplineT = r.t;
    // The particle is emitted without SwitchOn, so the finished flag is cleared by hand for Run to
    // move it.
    s->SetFlag(FEFFECTFLAG_FINISHED, 0);
    s->m_boGrowing = 0;  // nothing new emitted
    // With a base speed of 1, the distance moved divided by this short step is the speed factor
    // itself.
    Run(s, 1, 0.001f);
    EXPECT_NEAR((p.m_fSplineT - r.t) / 0.001f, r.speed, 1e-3f);
  }
  CFxHotRodSmoke* s = Make({}, false);
  s->EmitParticle();
  // The speed here is about 0.1, so one frame adds some 0.0017 and carries the particle past 1.
  s->m_axParticles[0].m_fSplineT = 0.9999f;
  s->SetFlag(FEFFECTFLAG_FINISHED, 0);
  s->m_boGrowing = 0;
  Run(s, 1);
  EXPECT_FALSE(s->m_axParticles[0].IsActive()) << "at 1 it goes";
}

TEST_F(Smoke, AParticleGrowsFromTwoFifthsToTwiceItsSizeAndFadesFromTheFadeoutStart) {
  // Equal limits take the chance out of the size, so the half side is 10 times the size envelope.
  CFxHotRodSmoke* s = Make([](CECHotRodSmokeEffect& t) { t.particleSizeMin = t.particleSizeMax = 10.0f; }, false);
  s->SwitchOn();
  s->m_boGrowing = 0;
  s->EmitParticle();
  // From 0.8 the alpha falls evenly to 0 at 1: at 0.9 half of 127 is 63.5, cut to 63. The size
  // goes from 1.5 to 2 times over the same stretch, so 0.9 gives 17.5.
  const struct {
    float t, size;
    int alpha;  // of the start colours' 127, faded from 0.8
  } rows[] = {{0.0f, 4.0f, 127}, {0.6f, 10.0f, 127}, {0.8f, 15.0f, 127}, {0.9f, 17.5f, 63}, {0.99f, 19.75f, 6}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.t);
    // The place is set directly and no Run follows, so each row draws exactly this point of the
    // journey.
    s->m_axParticles[0].m_fSplineT = r.t;
    const std::vector<qftest::StreamPrim> prims = Frame(s);
    ASSERT_EQ(prims.size(), 1u) << "no streak: the particles only";
    ASSERT_EQ(prims[0].verts.size(), 4u);
    float lo = 1e9f, hi = -1e9f;
    for (const qftest::StreamVertex& v : prims[0].verts) lo = fminf(lo, v.x), hi = fmaxf(hi, v.x);
    EXPECT_NEAR((hi - lo) / 2.0f, r.size, 0.02f) << "the half side";
    const qftest::StreamVertex& bottom = bursttest::QuadSource(prims[0], 0);
    EXPECT_NEAR(bottom.rgba[3], r.alpha, 1);
    // Red goes from 255 to 32: at 0.6 it is 102 + 19.2, cut to 121.
    EXPECT_EQ(bottom.rgba[0], (int)(255.0f * (1.0f - r.t) + 32.0f * r.t)) << "the bottom colour on its way";
  }
}

TEST_F(Smoke, TheRibbonNeedsTwoSectionsAndTheRingAStreakTexture) {
  CFxHotRodSmoke* none = Make([](CECHotRodSmokeEffect& t) { t.maxNumParticles = 0; }, false);
  EXPECT_EQ(none->m_pxSections, nullptr);
  EXPECT_EQ(none->m_avSectionPositions, nullptr);
  CFxHotRodSmoke* s = Make([](CECHotRodSmokeEffect& t) { t.maxNumParticles = 0; });
  s->SwitchOn();
  Run(s, 1);
  ASSERT_EQ(Sections(s), 1);
  EXPECT_TRUE(Frame(s).empty()) << "one section: no ribbon";
  Run(s, 7);
  ASSERT_EQ(Sections(s), 2);
  const std::vector<qftest::StreamPrim> prims = Frame(s);
  ASSERT_EQ(prims.size(), 1u);
  // Each point along the ribbon gives two vertices, one for each edge, with u 0 and 1 across it;
  // three points make six.
  EXPECT_EQ(prims[0].verts.size(), 6u) << "the source and two sections";
  EXPECT_EQ(prims[0].verts[0].u, 0.0f);
  EXPECT_EQ(prims[0].verts[1].u, 1.0f);
}

TEST_F(Smoke, WithoutParticlesItFinishesAsSoonAsTheStreakIsDone) {
  CFxHotRodSmoke* s = Make([](CECHotRodSmokeEffect& t) { t.maxNumParticles = 0; });
  EXPECT_EQ(s->m_axParticles, nullptr);
  s->SwitchOn();
  Run(s, 20);
  s->SwitchOff();
  Run(s, 1);
  EXPECT_FALSE(s->Flag(FEFFECTFLAG_FINISHED)) << "the streak still runs off";
  // One frame of the 0.6 s end time has already gone in the Run above, which leaves 36 where the
  // growth test allows 37.
  EXPECT_LE(RunToEnd(s), 36);
  // With particles in flight it waits for them as well.
  CFxHotRodSmoke* p = Make();
  p->SwitchOn();
  Run(p, 20);
  p->SwitchOff();
  // By the speed table a whole journey takes about 2 s at base speed 1, so a particle emitted in
  // the first 20 frames is still flying long after the streak's 36.
  const int frames = RunToEnd(p);
  EXPECT_GT(frames, 36) << "the last particles finish their journey";
  for (int i = 0; i < p->m_nNumParticles; ++i) EXPECT_FALSE(p->m_axParticles[i].IsActive());
}

TEST_F(Smoke, TheFourEnvelopesAreBuiltOnceAndFreedWithTheLastSmoke) {
  // The count is shared by all smokes, so the test needs those of earlier tests to be gone
  // already. Its own two are made without Add, so that it decides when each is deleted.
  ASSERT_EQ(CFxHotRodSmoke::EnvelopeUsers(), 0);
  CFxHotRodSmoke* a = new ("File", 0, 0x1001) CFxHotRodSmoke();
  Util_CEnvelope* width = CFxHotRodSmoke::ms_pxSplineWidthEnvelope;
  ASSERT_NE(width, nullptr);
  CFxHotRodSmoke* b = new ("File", 0, 0x1001) CFxHotRodSmoke();
  EXPECT_EQ(CFxHotRodSmoke::ms_pxSplineWidthEnvelope, width);
  EXPECT_EQ(CFxHotRodSmoke::EnvelopeUsers(), 2);
  EXPECT_FLOAT_EQ(CFxHotRodSmoke::ms_pxSplineAlphaEnvelope->GetValue(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(CFxHotRodSmoke::ms_pxParticleSizeEnvelope->GetValue(0.8f), 1.5f);
  // One user is left, so the same envelopes must stay; only the second delete brings the count to
  // 0 and clears the pointers.
  delete a;
  EXPECT_EQ(CFxHotRodSmoke::ms_pxSplineWidthEnvelope, width);
  delete b;
  EXPECT_EQ(CFxHotRodSmoke::ms_pxSplineWidthEnvelope, nullptr);
  EXPECT_EQ(CFxHotRodSmoke::ms_pxParticleSpeedEnvelope, nullptr);
  EXPECT_EQ(CFxHotRodSmoke::EnvelopeUsers(), 0);
}

TEST_F(Smoke, ZeroTimesAreRaisedToAFrameAndAnUnresolvedSplineLeavesItInert) {
  CFxHotRodSmoke* s = nullptr;
  std::string log = Log([&] { s = Make([](CECHotRodSmokeEffect& t) { t.growthTime = 0.0f, t.endTime = -1.0f; }); });
  EXPECT_NE(log.find("growthTime"), std::string::npos) << log;
  EXPECT_NE(log.find("endTime"), std::string::npos) << log;
  // A growth time of one frame takes a section from start to end in a single step.
  EXPECT_FLOAT_EQ(s->Tuning()->growthTime, 1.0f / 60.0f);
  s->SwitchOn();
  Run(s, 10);
  EXPECT_EQ(Sections(s), 1) << "the first section reaches the end at once and the streak is full";
  EXPECT_EQ(s->m_boGrowing, 0);
  for (float c : s->m_avSectionPositions[1]) EXPECT_TRUE(isfinite(c));
  s->SwitchOff();
  EXPECT_LE(RunToEnd(s), 10);

  CFxHotRodSmoke* lost = nullptr;
  log = Log([&] {
    // An id with no node behind it: the spline is named but was not found.
    lost = Make([](CECHotRodSmokeEffect& t) { t.spline.nodeCrc = 0x1234u, t.spline.nodePtr = nullptr; });
  });
  EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
  EXPECT_TRUE(lost->IsInert());
  log = Log([&] {
    lost->SwitchOn();
    Run(lost, 10);
    EXPECT_TRUE(Frame(lost).empty());
  });
  EXPECT_EQ(log, "") << "one warning only";
  // 0 and not -1: the streak texture was given, so the section array exists, but an inert smoke
  // never fills it.
  EXPECT_EQ(Sections(lost), 0);
}

TEST_F(Smoke, AFrameCountWithoutAGridDrawsTheWholeTexture) {
  // Two frames lie side by side and 16 make a grid of 4 by 4, a quarter each way. 3 and 0 have no
  // grid and fall back to the whole texture, as 1 does.
  const struct {
    int frames;
    float uMax, vMax;
  } rows[] = {{1, 1.0f, 1.0f}, {2, 0.5f, 1.0f}, {3, 1.0f, 1.0f}, {0, 1.0f, 1.0f}, {16, 0.25f, 0.25f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.frames);
    CFxHotRodSmoke* s = Make([&](CECHotRodSmokeEffect& t) { t.numberOfParticleFrames = (unsigned char)r.frames; }, false);
    s->SwitchOn();
    s->m_boGrowing = 0;
    s->EmitParticle();
    // Frame 0 starts at the texture's origin, so the far corner's u and v are the size of one
    // cell.
    s->m_axParticles[0].m_nTextureFrame = 0;
    const std::vector<qftest::StreamPrim> prims = Frame(s);
    ASSERT_EQ(prims.size(), 1u);
    const qftest::StreamVertex& last = bursttest::QuadSource(prims[0], 3);
    EXPECT_FLOAT_EQ(last.u, r.uMax);
    EXPECT_FLOAT_EQ(last.v, r.vMax);
  }
}
