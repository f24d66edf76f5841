// The thunderstorm sky: its flicker patterns, the screen-cover strip and its buffers shared by every
// sky, the big flash taking over the level's lighting and giving it back, the chance drawn whether or
// not a flash can be big, the front total clamped for the extra pass, the landscape lit by the flashes
// behind the view in the extra pass, and the interval change.
#include <string.h>

#include <functional>

#include "../BurstEffects/burst_support.h"
#include "Effects/CLightningSkyEffect.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "qexp_LightningSkyEffect.h"

namespace {

class Sky : public bursttest::BurstTest {
 protected:
  void SetUp() override {
    BurstTest::SetUp();
    Level();
    level->noofSharedVerts3D = 1024;
    level->sharedVerts3D.Create(BVERTTYPE_SINGLE, level->noofSharedVerts3D);
  }
  void TearDown() override {
    for (CLightningSkyEffect* s : skies_) delete s;
    skies_.clear();
    BurstTest::TearDown();
  }
  /// A sky of its own tuning, fixed up; deleted by the fixture unless the test does it.
  CLightningSkyEffect* Make(const std::function<void(CECLightningSkyEffect&)>& tune = {}) {
    CLightningSkyEffect* s = new ("File", 0, 0x1001) CLightningSkyEffect();
    s->crc = bkStringLwrCRC("sky", 0);
    s->InitNode();
    s->sector = sector;
    CECLightningSkyEffect* t = Tune<CECLightningSkyEffect>(s);
    if (tune) tune(*t);
    s->PostLoadFixup(world, 0);
    skies_.push_back(s);
    return s;
  }
  void Forget(CLightningSkyEffect* s) {
    for (size_t i = 0; i < skies_.size(); ++i)
      if (skies_[i] == s) skies_.erase(skies_.begin() + (long)i);
    delete s;
  }
  /// A directional light the big flashes drive.
  CFWorldNodeLight* Light() {
    return Add(new ("File", 0, 0x1001) CFWorldNodeLight(), "storm light");
  }
  /// Updates until a flash starts in some slot; the slot.
  static SLightningSkyEffectFlash* UntilAFlash(CLightningSkyEffect* s) {
    for (int i = 0; i < 200; ++i) {
      s->Update();
      for (int k = 0; k < s->m_nNumFlashes; ++k)
        if (!s->m_pFlashes[k].finished) return &s->m_pFlashes[k];
    }
    return nullptr;
  }
  std::vector<CLightningSkyEffect*> skies_;
};

}  // namespace

TEST_F(Sky, TenSeededPatternsOfAtMost255EndAtTheirLastLitSample) {
  bmVanillaSRand(7);
  CLightningSkyEffect* s = Make();
  ASSERT_NE(CLightningSkyEffect::s_pFlickerPatterns, nullptr);
  SLightningSkyEffectFlickerPattern again[LIGHTNINGSKYEFFECT_NUM_FLICKER_PATTERNS];
  bmVanillaSRand(7);
  bmVanillaRand();  // the first timer draw of the fix-up
  LightningSkyEffect_PrecalculateFlickerPatterns(again);
  EXPECT_EQ(memcmp(again, CLightningSkyEffect::s_pFlickerPatterns, sizeof again), 0) << "from the seeded generator";
  EXPECT_EQ(sizeof again, 840u);
  int full = 0;
  for (const SLightningSkyEffectFlickerPattern& p : again) {
    ASSERT_GT(p.numSamplesUsed, 0);
    ASSERT_LE(p.numSamplesUsed, 79);
    EXPECT_NE(p.samples[p.numSamplesUsed - 1], 0);
    for (int i = p.numSamplesUsed; i < 80; ++i) EXPECT_EQ(p.samples[i], 0) << i;
    for (int i = 0; i < p.numSamplesUsed; ++i) full += p.samples[i] == 255;
  }
  EXPECT_GT(full, 0) << "overlapping bursts reach full brightness, stored as 255";
  (void)s;
}

TEST_F(Sky, TheStripIs42VerticesRewrittenByTheFirstTwoUpdatesAndNothingIsDrawnBeforeTheFirst) {
  CLightningSkyEffect* s = Make();
  EXPECT_EQ(CLightningSkyEffect::ScreenCoverVertexCount(), 42);
  EXPECT_EQ(CLightningSkyEffect::s_initFullScreenVertexBuffers, 2);
  for (_TBVertexBuffer* b : CLightningSkyEffect::s_pFullScreenVertexBuffers) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->noofVertices, 42);
    memset(b->verts, 0, 42u * sizeof(_TBPrimVertex));
  }
  EXPECT_TRUE(Drawn([&] {
                s->Render_Background(nullptr);
                s->Render_Foreground(nullptr);
                s->Render_Extra(nullptr);
              }).empty())
      << "nothing before the first update";
  s->Update();
  for (_TBVertexBuffer* b : CLightningSkyEffect::s_pFullScreenVertexBuffers) {
    const _TBPrimVertex* v = (const _TBPrimVertex*)b->verts;
    EXPECT_EQ(v[0].x, -640.0f);
    EXPECT_EQ(v[41].x, 640.0f);
    EXPECT_GT(v[41].y, 0.0f);
    EXPECT_EQ(v[40].y, -v[41].y);
    EXPECT_EQ(v[7].z, 1.0f);
  }
  EXPECT_EQ(CLightningSkyEffect::s_initFullScreenVertexBuffers, 1);
  s->Update();
  memset(CLightningSkyEffect::s_pFullScreenVertexBuffers[1]->verts, 0, 42u * sizeof(_TBPrimVertex));
  s->Update();
  EXPECT_EQ(((const _TBPrimVertex*)CLightningSkyEffect::s_pFullScreenVertexBuffers[1]->verts)[0].x, 0.0f) << "only two rewrites";
}

TEST_F(Sky, ThePatternsAndBuffersAreSharedAndFreedByTheLastSky) {
  CLightningSkyEffect* a = Make();
  _TBVertexBuffer* first = CLightningSkyEffect::s_pFullScreenVertexBuffers[0];
  const SLightningSkyEffectFlickerPattern* patterns = CLightningSkyEffect::s_pFlickerPatterns;
  CLightningSkyEffect* b = Make();
  b->PostLoadFixup(world, 0);
  EXPECT_EQ(CLightningSkyEffect::s_pFullScreenVertexBuffers[0], first) << "no new set per fix-up";
  EXPECT_EQ(CLightningSkyEffect::s_pFlickerPatterns, patterns);
  Forget(a);
  ASSERT_EQ(CLightningSkyEffect::s_pFlickerPatterns, patterns) << "the other sky still flickers with them";
  ASSERT_EQ(CLightningSkyEffect::s_pFullScreenVertexBuffers[0], first);
  SLightningSkyEffectFlash* f = UntilAFlash(b);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->pFlickerPattern - patterns >= 0 && f->pFlickerPattern - patterns < 10, true);
  for (int i = 0; i < 3; ++i) b->Update();
  Forget(b);
  EXPECT_EQ(CLightningSkyEffect::s_pFlickerPatterns, nullptr);
  for (_TBVertexBuffer* v : CLightningSkyEffect::s_pFullScreenVertexBuffers) EXPECT_EQ(v, nullptr);
}

TEST_F(Sky, ABigFlashSwapsTheLevelsLightingAndGivesItBack) {
  CFWorldNodeLight* light = Light();
  // The light is the level's own too: it is lit and turned again as it was when the flash ends.
  light->SetColour(70, 80, 100);
  ASSERT_NE(light->transform, nullptr);
  CFTransform* turn = light->nextTransform ? light->nextTransform : light->transform;
  const float tipped[4] = {0.5f, 0.0f, 0.0f, 0.8660254f};
  memcpy(turn->orientation, tipped, sizeof tipped);
  TFLightingRig* levelRig = world->CreateLightingRig(1, 0);
  level->globalLightingRig = levelRig;
  level->m_xAmbientCol[0] = 40, level->m_xAmbientCol[1] = 50, level->m_xAmbientCol[2] = 60, level->m_xAmbientCol[3] = 127;
  CLightningSkyEffect* s = Make([&](CECLightningSkyEffect& t) {
    t.bigFlashChance = 1.0f;
    t.directionalLight.nodeCrc = light->crc;
    t.maxFlashes = 1;  // one flash at a time: the level gets its lighting back between them
  });
  ASSERT_NE(s->m_pxLightingRig, nullptr);
  SLightningSkyEffectFlash* f = UntilAFlash(s);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->bigFlash);
  EXPECT_EQ(level->globalLightingRig, s->m_pxLightingRig);
  EXPECT_EQ(level->m_boOverrideAmbient, 1);
  EXPECT_EQ(level->m_xAmbientCol[0] + level->m_xAmbientCol[1] + level->m_xAmbientCol[2], 0);
  EXPECT_EQ(level->m_xAmbientCol[3], 127) << "alpha unchanged";
  EXPECT_TRUE(s->TestVisibility(nullptr, nullptr));
  EXPECT_TRUE(f->visible) << "a big flash is always drawn";
  const int frames = f->pFlickerPattern->numSamplesUsed;
  for (int i = 0; i < frames && !f->finished; ++i) s->Update();
  EXPECT_GT(s->m_fBigFlashLightRGB, 0.0f);
  EXPECT_EQ(light->r, (int)(0.8f * s->m_fBigFlashLightRGB)) << "the flash drives the light";
  EXPECT_NE(memcmp(turn->orientation, tipped, sizeof tipped), 0) << "turned towards the flash";
  s->Update();
  ASSERT_TRUE(f->finished);
  EXPECT_EQ(level->globalLightingRig, levelRig);
  EXPECT_EQ(light->r, 70);
  EXPECT_EQ(light->g, 80);
  EXPECT_EQ(light->b, 100);
  EXPECT_EQ(memcmp(turn->orientation, tipped, sizeof tipped), 0) << "the light's own turn back";
  EXPECT_EQ(level->m_boOverrideAmbient, 0);
  EXPECT_EQ(level->m_xAmbientCol[0], 40);
  EXPECT_EQ(level->m_xAmbientCol[2], 60);
  Forget(s);
  EXPECT_EQ(level->globalLightingRig, levelRig);
  level->globalLightingRig = nullptr;
  bkHeapFree(levelRig);
}

TEST_F(Sky, TheChanceIsDrawnWhetherOrNotAFlashCanBeBig) {
  // Without a light no flash is big, whatever the chance: the flashes are the same as with chance 0.
  std::vector<float> seen[2];
  const float chances[2] = {0.0f, 1.0f};
  for (int r = 0; r < 2; ++r) {
    bmVanillaSRand(3);
    CLightningSkyEffect* s = Make([&](CECLightningSkyEffect& t) { t.bigFlashChance = chances[r]; });
    SLightningSkyEffectFlash* f = UntilAFlash(s);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->bigFlash);
    seen[r].assign(&f->vertPositions[0][0], &f->vertPositions[0][0] + 32);
    seen[r].push_back((float)bmVanillaRand());
    Forget(s);
  }
  EXPECT_EQ(seen[0], seen[1]);

  // With a light, chance 0 still makes no flash big.
  CFWorldNodeLight* light = Light();
  bmVanillaSRand(5);
  CLightningSkyEffect* s = Make([&](CECLightningSkyEffect& t) {
    t.bigFlashChance = 0.0f;
    t.directionalLight.nodeCrc = light->crc;
  });
  UntilAFlash(s);
  EXPECT_EQ(level->globalLightingRig, nullptr) << "chance 0: no flash is big";
}

TEST_F(Sky, TheFrontTotalIsClampedTo768AndTheExtraPassUsesTheClampedValue) {
  CLightningSkyEffect* s = Make([](CECLightningSkyEffect& t) { t.maxFlashes = 8; });
  s->Update();
  // Eight bright flashes straight ahead: 8 x 255 over the clamp.
  for (int i = 0; i < 8; ++i) {
    SLightningSkyEffectFlash& f = s->m_pFlashes[i];
    memset(&f, 0, sizeof f);
    f.pFlickerPattern = &CLightningSkyEffect::s_pFlickerPatterns[0];
    f.position[2] = 1.0f, f.position[3] = 1.0f;
  }
  SLightningSkyEffectFlickerPattern& p = CLightningSkyEffect::s_pFlickerPatterns[0];
  const SLightningSkyEffectFlickerPattern saved = p;
  p.samples[0] = 255;
  ASSERT_TRUE(s->TestVisibility(nullptr, nullptr));
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(s->m_pFlashes[i].frontLight);
  // The camera looks a little up, so the landscape darkening runs in the extra pass.
  camera->transform->orientation[0] = 0.0f;
  bViewInfo.invRotMatrix[2][1] = 0.3f;
  level->sharedVerts3D.Flip();
  const std::vector<qftest::StreamPrim> fg = Drawn([&] { s->Render_Foreground(nullptr); });
  EXPECT_EQ(s->m_frontFlashTotalStrength, 768) << "the field keeps the clamped value";
  ASSERT_EQ(fg.size(), 3u) << "the glows, the full-sky tint and the alpha clear";
  EXPECT_EQ(fg[0].verts.size(), 32u);
  EXPECT_EQ(fg[1].verts.size(), 42u);
  EXPECT_EQ(fg[1].verts[0].rgba[2], 118) << "the full tint at the clamp";
  EXPECT_EQ(fg[2].verts.size(), 4u);
  const std::vector<qftest::StreamPrim> extra = Drawn([&] { s->Render_Extra(nullptr); });
  ASSERT_EQ(extra.size(), 1u) << "the darkening only: nothing behind";
  // g = 0.3 / 0.6: half the darkening colour at the clamped total (with the full 2040 it would overflow).
  EXPECT_EQ(extra[0].verts[0].rgba[0], 81);
  p = saved;
}

TEST_F(Sky, FlashesBehindTheViewLightTheLandscapeInTheExtraPassAfterTheFrontPass) {
  CLightningSkyEffect* s = Make([](CECLightningSkyEffect& t) { t.maxFlashes = 8; });
  s->Update();
  // Two bright flashes straight behind the camera, the other slots finished.
  for (int i = 0; i < 8; ++i) {
    SLightningSkyEffectFlash& f = s->m_pFlashes[i];
    memset(&f, 0, sizeof f);
    f.pFlickerPattern = &CLightningSkyEffect::s_pFlickerPatterns[0];
    f.position[2] = -1.0f, f.position[3] = 1.0f;
    f.finished = i >= 2;
  }
  SLightningSkyEffectFlickerPattern& p = CLightningSkyEffect::s_pFlickerPatterns[0];
  const SLightningSkyEffectFlickerPattern saved = p;
  p.samples[0] = 255;
  ASSERT_TRUE(s->TestVisibility(nullptr, nullptr));
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(s->m_pFlashes[i].visible);
    ASSERT_TRUE(s->m_pFlashes[i].rearLight);
  }
  // The world's order of passes: background, foreground, extra.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    Drawn([&] { s->Render_Background(nullptr); });
    EXPECT_EQ(s->m_rearFlashTotalStrength, 510) << "summed afresh in each background pass";
    const std::vector<qftest::StreamPrim> fg = Drawn([&] { s->Render_Foreground(nullptr); });
    EXPECT_EQ(s->m_rearFlashTotalStrength, 510) << "the front pass sums no rear light and keeps it";
    ASSERT_EQ(fg.size(), 1u) << "no full-sky tint: the alpha clear alone";
    EXPECT_EQ(fg[0].verts.size(), 4u);
    const std::vector<qftest::StreamPrim> extra = Drawn([&] { s->Render_Extra(nullptr); });
    ASSERT_EQ(extra.size(), 1u) << "the landscape flash alone: nothing in front";
    ASSERT_EQ(extra[0].verts.size(), 42u);
    // k = 510 / 768 of 65536: the landscape flash colour (25, 25, 60) scaled by it.
    for (const qftest::StreamVertex& v : extra[0].verts) {
      EXPECT_EQ(v.rgba[0], 16);
      EXPECT_EQ(v.rgba[1], 16);
      EXPECT_EQ(v.rgba[2], 39);
      EXPECT_EQ(v.rgba[3], 127);
    }
  }
  p = saved;
}

TEST_F(Sky, SetIntervalsKeepsTheRunningTimer) {
  CLightningSkyEffect* s = Make();
  s->Update();
  const float timer = s->m_flashTimer;
  s->SetIntervals(5.0f, 5.0f);
  EXPECT_EQ(s->m_flashTimer, timer);
  for (int i = 0; i < 200 && s->m_flashTimer >= 0.0f; ++i) s->Update();
  s->Update();
  EXPECT_NEAR(s->m_flashTimer, 5.0f - 1.0f / 60.0f, 1e-4f) << "the next start draws from the new range";
}
