// The screen overlays: the halftone's strength, registration and batch callbacks, the old film's
// seeded lines and blemishes, the star field's box ahead of the camera, and their tuning classes.
#include <gtest/gtest.h>

#include <math.h>

#include "Cameras/CCutsceneManager.h"
#include "qexp_OldFilmEffect.h"
#include "qexp_StarFieldEffect.h"
#include "qexp_ZipatoneEffect.h"
#include "qexp_ZipatoneEffectLevel1.h"
#include "qexp_ZipatoneEffectLevel2.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Effects/FxOldFilm.h"
#include "Effects/FxStarField.h"
#include "Effects/FxZipatone.h"
#include "effect_support.h"
#include "qexpEntityClassTypes.h"

namespace {

// Sets up a 640 by 480 screen and a camera, then builds one overlay at a time, hands it a tuning
// class and fixes it up before stepping, updating or drawing it. The halftone is also driven
// through its static batch callbacks, which find their instance in a static slot filled by the
// fixup. Those slots, the render states and the global game data are shared beyond a single
// effect, so the order of setting up, calling and clearing matters. Results are read from the
// effects' fields, the render state table or captured draws.
class Overlays : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    feSystem->halfXRes = 320.0f, feSystem->halfYRes = 240.0f;
    LookThroughCamera();
  }
  template <class C>
  C* Class() {
    // InitEntityClass runs here, before a test overwrites single fields, so the fields a test
    // leaves alone keep what the class itself sets.
    C* c = new ("File", 0, 0x1001) C();
    c->InitEntityClass();
    return c;
  }
  /// A halftone of that level, fixed up.
  CFxZipatone* Zipatone(int level) {
    CFxZipatone* z = Add(new ("File", 0, 0x1001) CFxZipatone(), "Dots");
    CECZipatoneEffect* c = Class<CECZipatoneEffect>();
    // The level must be in place before PostLoadFixup, which uses it to choose the slot to
    // register in or to warn. A level of -1 registers nowhere and suits tests that only step the
    // effect.
    c->level = (EPSEZipatoneLevel)level;
    z->entityClass = c;
    z->PostLoadFixup(world, 0);
    return z;
  }
  // The context is a level number carried in the pointer argument, not an address; -1 selects the
  // effects' level, which draws the instance in slot 0. Both callbacks run inside one capture, so
  // draws of either are returned.
  std::vector<effecttest::Prim> Callbacks(int context) {
    dtest::Capture c(1 << 16);
    CFxZipatone::RenderCallback_StartBatch(world, (void*)(intptr_t)context);
    CFxZipatone::RenderCallback_EndBatch(world, (void*)(intptr_t)context);
    c.End();
    return effecttest::Draws(c);
  }
  void TearDown() override {
    // The slots are static and outlast the test, so a halftone left in one would still be found by
    // the next test's callbacks.
    CFxZipatone::s_pxFxZipatoneInstance[0] = CFxZipatone::s_pxFxZipatoneInstance[1] = nullptr;
    EffectTest::TearDown();
  }
};

}  // namespace

TEST_F(Overlays, TheTuningClassesDefaultsAndLevels) {
  // The class names count from 1 but the levels from 0: Level1 holds level 0 and Level2 level 1.
  // The base class does not count as its own parent, hence the 0 in its last column.
  struct Case {
    CFEntityClass* (*factory)();
    unsigned int dotTexture;
    int level;
    int childOf312;
  } cases[] = {
      {EntityClassFactory_ZipatoneEffect, 0x4E9136FEu, 0, 0},
      {EntityClassFactory_ZipatoneEffectLevel1, 0x6EEA9A0Eu, 0, 1},
      {EntityClassFactory_ZipatoneEffectLevel2, 0x948E434Eu, 1, 1},
  };
  for (const Case& c : cases) {
    CFEntityClass* made = c.factory();
    // The cast gives null if a factory makes some other class, which the assertion catches before
    // the fields are read.
    const CECZipatoneEffect* z = dynamic_cast<CECZipatoneEffect*>(made);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->dotTexture.resourceCrc, c.dotTexture) << z->classIdent;
    EXPECT_EQ(z->level, c.level) << z->classIdent;
    EXPECT_EQ(z->HasParentClass((EFEntityClassId)EFENTITYCLASSID_ZIPATONE_EFFECT), c.childOf312) << z->classIdent;
    delete made;
  }
  CFEntityClass* made = EntityClassFactory_OldFilmEffect();
  const CECOldFilmEffect* f = static_cast<CECOldFilmEffect*>(made);
  const unsigned int want[6] = {0x2B69D284u, 0x679AF501u, 0x8489B5CBu, 0x2E0D0BCCu, 0x2ACC167Bu, 0x59DA3914u};
  const TFAssetRef* refs[6] = {&f->brownTexture,    &f->glowTexture,     &f->blemishTexture1,
                               &f->blemishTexture2, &f->blemishTexture3, &f->blemishTextureHair};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(refs[i]->resourceCrc, want[i]) << i;
  EXPECT_EQ(f->maxLineAlpha, 55);
  delete made;
}

TEST_F(Overlays, HalftoneStrengthFollowsTheCamera) {
  // In a step of 0.1 s the strength rises by at most 0.05 or falls by at most 0.2, and stops at
  // its target: 0.5 becomes 0.55, 1.0 becomes 0.8, and 0.3 stops at 0.25. The direction with y =
  // 0.2 has a cosine about 0.000002 below 1, and the one with y = 0.0447 about a ten-millionth
  // below; the latter aims at 0.9, so the fall from 1 ends there.
  struct Case {
    const char* name;
    float prevDir[3];  // the view direction at the last update (length 100); the camera looks down +z
    float moved;       // since the last update
    float from, want;  // strength after 0.1 s
  } cases[] = {
      {"a still camera brings the dots back at 0.5 a second", {0, 0, 100}, 0, 0.5f, 0.55f},
      {"a still camera stops at 1", {0, 0, 100}, 0, 0.98f, 1.0f},
      {"a turn aims at 0.25, reached at 2 a second", {0, 0.2f, 99.9998f}, 0, 1.0f, 0.8f},
      {"a turn stops at 0.25", {0, 0.2f, 99.9998f}, 0, 0.3f, 0.25f},
      {"a move of 0.05 aims at 0.5", {0, 0, 100}, 0.05f, 1.0f, 0.8f},
      {"a turn of a ten-millionth of the cosine aims at 0.9", {0, 0.0447f, 99.99999f}, 0, 1.0f, 0.9f},
  };
  for (const Case& c : cases) {
    CFxZipatone* z = Zipatone(-1);
    for (int i = 0; i < 3; ++i) z->m_vPrevCamDir[i] = c.prevDir[i];
    for (int i = 0; i < 3; ++i) z->m_vPrevCamPos[i] = camera->transform->position[i];
    // The camera stays where it is; shifting the remembered position back makes the next step see
    // a move of that length.
    z->m_vPrevCamPos[0] -= c.moved;
    z->m_xAlpha.m_value = c.from;
    Step(z, 1, 0.1f);
    EXPECT_NEAR(z->m_xAlpha.m_value, c.want, 0.02f) << c.name;
    // The step stores the current view direction, again at length 100, for the next comparison.
    EXPECT_FLOAT_EQ(z->m_vPrevCamDir[2], 100.0f) << c.name;
  }
}

TEST_F(Overlays, HalftoneColoursAreRewrittenOnlyAfterAChangeAbove1In127) {
  CFxZipatone* z = Zipatone(-1);
  for (int i = 0; i < 3; ++i) z->m_vPrevCamDir[i] = i == 2 ? 100.0f : 0.0f, z->m_vPrevCamPos[i] = camera->transform->position[i];
  // 1/127 is about 0.0079, so a change of 0.004 is too small to rewrite the vertices.
  z->m_xAlpha.m_value = 0.996f;  // comes back to 1: a change of 0.004
  Step(z, 1, 0.1f);
  EXPECT_EQ(z->m_xVerts[0].rgba[0], 24) << "unchanged";
  EXPECT_EQ(z->m_fPrevAlpha, 1.0f);
  z->m_xAlpha.m_value = 0.5f;
  Step(z, 1, 0.1f);  // 0.55
  // 24 * 0.55 is 13.2, cut to 13. Only the colour fades; the vertex alpha stays at 127.
  EXPECT_EQ(z->m_xVerts[0].rgba[0], (int)(24 * 0.55f));
  EXPECT_EQ(z->m_xVerts[3].rgba[3], 127);
}

TEST_F(Overlays, OnlyLevels0And1Register) {
  struct Case {
    int level;
    int slot;  // -1: none
    bool warned;
  } cases[] = {{-1, -1, false}, {0, 0, false}, {1, 1, false}, {2, -1, true}, {5, -1, true}, {-7, -1, true}};
  // -1 means unregistered by choice and is silent, while other values outside 0 and 1 also
  // register nowhere but log a warning.
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    CFxZipatone* z = Zipatone(c.level);
    const std::string log = testing::internal::GetCapturedStderr();
    for (int s = 0; s < 2; ++s)
      EXPECT_EQ(CFxZipatone::s_pxFxZipatoneInstance[s], s == c.slot ? z : nullptr) << c.level << " slot " << s;
    EXPECT_EQ(log.find("WARNING") != std::string::npos, c.warned) << c.level;
    // Deleting the halftone must empty its slot, or the callbacks would go on using a freed
    // object.
    delete z;
    EXPECT_EQ(CFxZipatone::s_pxFxZipatoneInstance[0], nullptr);
    EXPECT_EQ(CFxZipatone::s_pxFxZipatoneInstance[1], nullptr);
  }
}

TEST_F(Overlays, ANumberedLevelLocksItsStatesBetweenItsCallbacksAndDrawsTheFadedQuad) {
  CFxZipatone* z = Zipatone(1);
  CFxZipatone::RenderCallback_StartBatch(world, (void*)1);
  // Both calls ask for the opposite of what the start callback set, so the values read back show
  // whether the lock held.
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 0, 0);
  bdSetRenderState(EPSERENDERSTATE_ALPHABLENDENABLE, 1, 0);
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_ZWRITE][0], 1u) << "the props drawn next keep the states";
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_ALPHABLENDENABLE][0], 0u);
  // Capturing starts after the first callback, so the single draw found below belongs to the end
  // callback.
  dtest::Capture c(1 << 16);
  CFxZipatone::RenderCallback_EndBatch(world, (void*)1);
  c.End();
  // This change must take effect, which shows that the end callback released the lock.
  bdSetRenderState(EPSERENDERSTATE_ALPHATEST, EPSEALPHATESTMODE_ALWAYS, 0);
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_ALPHATEST][0], (unsigned int)EPSEALPHATESTMODE_ALWAYS) << "unlocked";
  const std::vector<effecttest::Prim> draws = effecttest::Draws(c);
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0].vertices.size(), 4u);
  EXPECT_EQ(draws[0].vertices[3].rgba[0], 24);
  EXPECT_FLOAT_EQ(draws[0].vertices[3].u, 32.0f);
  // 32 * 240 / 320 is 24 repeats down against 32 across, the screen's own proportions, so the dots
  // are not stretched.
  EXPECT_FLOAT_EQ(draws[0].vertices[3].v, 32.0f * 240.0f / 320.0f);
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_ALPHABLENDMODE][0], (unsigned int)EPSEALPHABLENDMODE_INVERSESUBTRACTIVE);
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_FRAMEWRITE][0], 1u) << "every channel again after the quad";
  (void)z;
}

TEST_F(Overlays, TheEffectsLevelDrawsUnfadedAndALevelWithoutAnInstanceNothing) {
  EXPECT_TRUE(Callbacks(-1).empty());
  EXPECT_TRUE(Callbacks(1).empty());
  // Registers in slot 0 only, so context -1 now draws while context 1 still finds its slot empty.
  Zipatone(0);
  EXPECT_TRUE(Callbacks(1).empty()) << "level 1 has no instance";
  const std::vector<effecttest::Prim> draws = Callbacks(-1);
  ASSERT_EQ(draws.size(), 2u) << "the alpha clear, then the quad";
  const effecttest::Prim& quad = draws.back();
  ASSERT_EQ(quad.vertices.size(), 4u);
  // Twice the 24 of a numbered level, and not scaled by the strength.
  EXPECT_EQ(quad.vertices[0].rgba[0], 48);
  EXPECT_FLOAT_EQ(quad.vertices[3].u, 20.0f);
  bdSetRenderState(EPSERENDERSTATE_ZWRITE, 1, 0);
  EXPECT_EQ(bRenderState.renderState[BDRENDERSTATE_ZWRITE][0], 1u) << "the effects level locks nothing";
}

namespace {

/// The old film's lines and blemishes after frames of a seeded run.
std::vector<float> OldFilmRun(Overlays* t, CFxOldFilm* f, int frames) {
  // Each line and each blemish adds one value in every frame, 0 when inactive, so two runs can be
  // compared entry by entry. Position and shape or alpha are summed, so a difference in either
  // normally shows.
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    f->Update();
    for (const OldLineData& l : f->m_lines) out.push_back(l.m_isLineActive ? l.m_xPosition + l.m_lineVerts[5].y : 0.0f);
    for (const OldBlemishData& b : f->m_blemishes) out.push_back(b.m_isActive ? b.m_verts[0].x + (float)b.m_alpha : 0.0f);
  }
  (void)t;
  return out;
}

}  // namespace

TEST_F(Overlays, OldFilmRunsFollowTheSeed) {
  CECOldFilmEffect* c = Class<CECOldFilmEffect>();
  c->blemishFrequency = 0.5f;
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    // Seeded before the film is made, so that random numbers drawn during its construction and
    // fixup repeat as well.
    bmVanillaSRand(7);
    CFxOldFilm* f = Add(new ("File", 0, 0x1001) CFxOldFilm(), "Film");
    f->entityClass = c;
    f->PostLoadFixup(world, 0);
    EXPECT_EQ(f->foregroundPriority, 95);
    f->StartLine();
    run = OldFilmRun(this, f, 200);
    // Both films share one tuning class, which the test deletes itself; the film must not keep a
    // pointer to it.
    f->entityClass = nullptr;
  }
  EXPECT_EQ(runs[0], runs[1]);
  int blemishes = 0;
  // Counts nonzero entries of lines and blemishes together, which rules out two runs that agree
  // only because nothing was ever active.
  for (float v : runs[0]) blemishes += v != 0.0f;
  EXPECT_GT(blemishes, 0);
  delete c;
}

TEST_F(Overlays, OldFilmLinesTurnAt20AndAMaximumAlphaOf0GivesAlpha0) {
  CECOldFilmEffect* c = Class<CECOldFilmEffect>();
  c->maxLineAlpha = 0;
  c->blemishFrequency = 0.0f;
  CFxOldFilm* f = Add(new ("File", 0, 0x1001) CFxOldFilm(), "Film");
  f->entityClass = c;
  f->PostLoadFixup(world, 0);
  f->StartLine();
  // The long life keeps the lines from ending during the 2000 updates, and 19.5 starts them just
  // under the turning speed of 20.
  for (OldLineData& l : f->m_lines) l.m_lifeSpan = 1e9f, l.m_speed = 19.5f;
  bool turnedDown = false, turnedUp = false;
  for (int i = 0; i < 2000; ++i) {
    f->UpdateLines();
    const OldLineData& l = f->m_lines[0];
    ASSERT_LE(fabsf(l.m_speed), 20.0f);
    if (l.m_speed == 20.0f) turnedDown |= !l.m_isAccelerating;
    // The lower turn counts only after the upper one, so passing needs a full swing from 20 down
    // to -20.
    if (l.m_speed == -20.0f) turnedUp |= turnedDown && l.m_isAccelerating;
    ASSERT_EQ(l.m_lineAlpha, 0);
  }
  EXPECT_TRUE(turnedDown);
  EXPECT_TRUE(turnedUp);
  f->entityClass = nullptr;
  delete c;
}

TEST_F(Overlays, StarCountsAreLimitedToTheArray) {
  struct Case {
    short asked;
    int got;
  } cases[] = {{500, 300}, {300, 300}, {200, 200}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    CFxStarField* s = Add(new ("File", 0, 0x1001) CFxStarField(), "Stars");
    CECStarFieldEffect* t = Class<CECStarFieldEffect>();
    t->noofStars = c.asked;
    s->entityClass = t;
    // The star field takes its count in the last fixup pass, whereas the film and the halftone are
    // set up here with pass 0.
    s->PostLoadFixup(world, fLastFixupPassNumber);
    EXPECT_EQ(s->m_noofStars, c.got) << c.asked;
    s->Update();
  }
}

TEST_F(Overlays, AStarExactlyTheBoxSizeAwayStaysAndOneBeyondIsPlacedAgain) {
  CFxStarField* s = Add(new ("File", 0, 0x1001) CFxStarField(), "Stars");
  CECStarFieldEffect* t = Class<CECStarFieldEffect>();
  t->noofStars = 2;
  t->fieldSize = 100.0f;
  s->entityClass = t;
  s->PostLoadFixup(world, fLastFixupPassNumber);
  // The forward point: 100 ahead of the camera at (0, 2, 0), looking down +z.
  const float c[3] = {0.0f, 2.0f, 100.0f};
  // Star 0 is exactly 100 from the forward point along x and star 1 is 100.5 away along y. They
  // are written after the fixup, so its own placement does not replace them.
  const float put[2][3] = {{c[0] + 100.0f, c[1], c[2]}, {c[0], c[1] - 100.5f, c[2]}};
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) s->m_stars[i][k] = put[i][k];
  s->Update();
  // Compared exactly, since a star that stays must not be touched at all.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(s->m_stars[0][k], put[0][k]) << "the star on the box's face stays";
  for (int k = 0; k < 3; ++k) EXPECT_LE(fabsf(s->m_stars[1][k] - c[k]), 50.0f) << "placed within half the box";
  EXPECT_EQ(s->m_verts[1].rgba[0], 120);
  EXPECT_EQ(s->m_verts[1].rgba[3], 70);
}

TEST_F(Overlays, ACutsceneMakesTheBrownQuadOpaque) {
  CECOldFilmEffect* c = Class<CECOldFilmEffect>();
  c->brownAlpha = 40;
  CFxOldFilm* f = Add(new ("File", 0, 0x1001) CFxOldFilm(), "Film");
  f->entityClass = c;
  f->PostLoadFixup(world, 0);
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  // A manager is made only if the resident data came without one; own remembers that the test has
  // to delete it.
  CCutsceneManager* own = resident->m_pxCutsceneManager ? nullptr : new ("File", 0, 0x1001) CCutsceneManager();
  if (own) resident->m_pxCutsceneManager = own;
  struct Case {
    ECutsceneState state;
    int alpha;
  } cases[] = {{ECUTSCENESTATE_INACTIVE, 40}, {ECUTSCENESTATE_PLAYING, 127}, {ECUTSCENESTATE_AUDIOSEEK, 127}};
  // The inactive state draws with the tuned alpha of 40; playing and seeking audio both force 127.
  for (const Case& k : cases) {
    resident->m_pxCutsceneManager->m_cutsceneState = k.state;
    const std::vector<effecttest::Prim> draws = Rendered(f);
    ASSERT_FALSE(draws.empty());
    ASSERT_EQ(draws[0].vertices.size(), 4u) << "the brown quad first";
    EXPECT_EQ(draws[0].vertices[0].rgba[3], k.alpha) << (int)k.state;
    EXPECT_EQ(draws[0].vertices[0].rgba[0], 100);
  }
  resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_INACTIVE;
  if (own) {
    // Detached before it is deleted, so the resident data holds no pointer to a freed manager when
    // it is destroyed in turn.
    resident->m_pxCutsceneManager = nullptr;
    delete own;
  }
  // The global is cleared first, so that nothing run later can reach the deleted data through it.
  g_globalData.m_pxResidentData = nullptr;
  delete resident;
}
