// The glow: ring sizes brought within one draw, the colour layer alone drawn additively with its alpha
// following the strength, the fade by size on screen, switching off without a fade, the intensity, the
// lag behind a moving node, alternating spins and the emission of radiating discs.
#include <math.h>

#include <functional>

#include "effect_support.h"
#include "Effects/CGlowEffect.h"
#include "Game/CLoopArray.h"
#include "bDisplay/view.h"
#include "qexp_GlowEffect.h"

namespace {

using effecttest::Prim;

// Each test builds glow nodes, steps them and reads back the vertices they draw or the discs they
// hold. Tuning goes in through Make before PostLoadFixup, because the ring sizes are settled and
// logged during that pass; the messages stay in log_ until the next Make. At then sets the size on
// screen by hand and renders, so a test controls how strongly the glow is drawn without having to
// place it at a matching distance.
class Glows : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
  }
  /// A glow at (0, 2, 1000) with its own tuning, fixed up and never ending.
  CGlowEffect* Make(const std::function<void(CECGlowEffect&)>& tune = {}) {
    const float at[3] = {0.0f, 2.0f, 1000.0f};
    CGlowEffect* g = Add(new ("File", 0, 0x1001) CGlowEffect(), "glow", at);
    CECGlowEffect* t = Tune<CECGlowEffect>(g);
    if (tune) tune(*t);
    g->duration = 1000.0f;
    g->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    // The capture surrounds the fixup alone, so an empty log_ means that the fixup accepted the
    // tuning as given.
    testing::internal::CaptureStderr();
    g->PostLoadFixup(world, fFirstFixupPassNumber);
    log_ = testing::internal::GetCapturedStderr();
    return g;
  }
  std::vector<Prim> At(CGlowEffect* g, float size) {
    g->m_fSizeOnScreen = size;
    return Rendered(g);
  }
  // Takes the strongest vertex, so weaker ones in the same primitive do not matter; a primitive
  // without vertices gives 0.
  static int MaxAlpha(const Prim& p) {
    int m = 0;
    for (const _TBPrimVertex& v : p.vertices) m = v.rgba[3] > m ? v.rgba[3] : m;
    return m;
  }
  std::string log_;
};

}  // namespace

// Four full discs of four vertices each make the 16 checked at the end, so 9 and 7 both come down
// to 4, while rings showing the top half alone may hold 5. A colour count of 0 is raised to 1, but
// an alpha count of 0 or less leaves the alpha ring out altogether.
TEST_F(Glows, RingSizesAreBroughtWithinOneDrawAndLogged) {
  const struct {
    int alpha, rgb;
    char topHalf;
    int alphaRing, rgbRing;  // 0: no alpha ring
    bool logged;
  } rows[] = {
      {1, 1, 0, 1, 1, false}, {4, 4, 0, 4, 4, false}, {9, 7, 0, 4, 4, true},
      {9, 9, 1, 5, 5, true},  {0, 0, 0, 0, 1, true},  {-3, 2, 0, 0, 2, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.alpha << " " << r.rgb << " " << (int)r.topHalf);
    CGlowEffect* g = Make([&](CECGlowEffect& t) {
      t.numAlphaDiscs = r.alpha, t.numRGBDiscs = r.rgb, t.topHalfOnly = r.topHalf;
      t.alphaRadiationSpeed = t.rgbRadiationSpeed = 2.0f;  // the rings fill up
      t.alphaRotationSpeed = 1.0f;
    });
    EXPECT_EQ(!log_.empty(), r.logged) << log_;
    if (r.alphaRing) {
      ASSERT_NE(g->m_pxAlphaDiscs, nullptr);
      EXPECT_EQ(g->m_pxAlphaDiscs->m_totalArraySize, r.alphaRing);
    } else {
      EXPECT_EQ(g->m_pxAlphaDiscs, nullptr);
    }
    ASSERT_NE(g->m_pxRGBDiscs, nullptr);
    // m_totalArraySize is the ring's capacity, whereas GetSize counts the discs in it now: one,
    // straight after the fixup.
    EXPECT_EQ(g->m_pxRGBDiscs->m_totalArraySize, r.rgbRing);
    EXPECT_EQ(g->m_pxRGBDiscs->GetSize(), 1) << "room for the disc always emitted";
    Step(g, 30);
    for (const Prim& p : At(g, 1.0f)) EXPECT_LE(p.vertices.size(), 16u);
  }
}

TEST_F(Glows, WithoutAnAlphaLayerTheColourLayerIsAddedWithItsAlphaFollowingTheStrength) {
  CGlowEffect* g = Make([](CECGlowEffect& t) { t.numAlphaDiscs = 0; });
  const float min = 0.055f;
  // The strength rises from 0 at the smallest size to 65536 at 0.05 above it. At 0.025 above it is
  // 32768, and 32768 >> 9 is 64, less one 63; at 0.0125 it is 16384, giving 31. At 0.06 it is held
  // at 65536, giving 127.
  const struct {
    float size;
    int alpha;
  } rows[] = {{min + 0.06f, 127}, {min + 0.025f, (32768 >> 9) - 1}, {min + 0.0125f, (16384 >> 9) - 1}, {min + 0.0005f, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    const std::vector<Prim> p = At(g, r.size);
    ASSERT_EQ(p.size(), 1u) << "no alpha pass";
    ASSERT_EQ(p[0].vertices.size(), 4u);
    EXPECT_EQ(p[0].op, 0x80) << "one quad";
    EXPECT_NEAR(MaxAlpha(p[0]), r.alpha, 1);
  }
  g->m_fSizeOnScreen = 0.0f;
  g->transform->position[2] = 1e6f;
  EXPECT_FALSE(g->TestVisibility(nullptr, nullptr)) << "below the smallest size on screen";
  EXPECT_LT(g->m_fSizeOnScreen, min);
  // Back at its first distance the glow has to pass the test again, so being too small hides it
  // only while it is far away.
  g->transform->position[2] = 1000.0f;
  EXPECT_TRUE(g->TestVisibility(nullptr, nullptr));

  float half = 0.5f;
  g->UserFunction4(&half);
  // A size of 1 is far beyond the fade range, so the intensity alone sets the alpha: half of 65536
  // shifted down by 9 is 64, less one 63.
  EXPECT_EQ(MaxAlpha(At(g, 1.0f)[0]), 63);
  g->UserFunction4(nullptr);
  EXPECT_EQ(MaxAlpha(At(g, 1.0f)[0]), 0) << "no intensity: invisible";
}

TEST_F(Glows, SwitchedOffWithoutAFadeItVanishesAtOnceElseItFades) {
  for (float fade : {0.0f, 0.4f}) {
    SCOPED_TRACE(fade);
    CGlowEffect* g = Make([&](CECGlowEffect& t) { t.fadeOutTime = fade; });
    // Make marks the glow as never ending; that is undone here because the test waits for it to
    // finish.
    g->SetFlag(FEFFECTFLAG_NEVERENDING, 0);
    g->SwitchOn();
    // Half a second gets the fade-in over with; a strength still rising would blur the fade-out
    // measured below.
    Step(g, 30);
    ASSERT_FALSE(g->m_boStartingUp) << "the fade-in is over";
    ASSERT_EQ(At(g, 1.0f).size(), 2u) << "the alpha mask and the colour";
    g->SwitchOff();
    ASSERT_TRUE(g->Flag(FEFFECTFLAG_SHUTTINGDOWN));
    // Drawn with no step after SwitchOff, so a glow without a fade has to be gone in the very
    // frame it is switched off.
    const std::vector<Prim> p = At(g, 1.0f);
    if (fade == 0.0f) {
      EXPECT_TRUE(p.empty());
    } else {
      // Twelve frames are 0.2 s, half of the 0.4 s fade, so the strength should be near 32768. The
      // margin of 3000 is slightly more than one frame's share, 65536 / 24 = 2731.
      Step(g, 12);
      At(g, 1.0f);
      EXPECT_NEAR(g->m_unStrengthLsh16, 65536.0f * 0.5f, 3000.0f);
    }
    // With the 12 frames before, 14 more make 26, past the 24 that the fade lasts; without a fade
    // one step is enough.
    Step(g, fade == 0.0f ? 1 : 14);
    EXPECT_TRUE(g->Flag(FEFFECTFLAG_FINISHED));
  }
}

TEST_F(Glows, ALooseGlowTrailsAMovingNodeByAtMostHalfItsRadius) {
  CGlowEffect* g = Make([](CECGlowEffect& t) { t.attachmentTightness = 0.25f; });
  // This first draw settles the drawn position on the node, so that the lag measured next comes
  // from the move alone.
  At(g, 1.0f);
  g->transform->position[0] = 30.0f;
  At(g, 1.0f);
  EXPECT_NEAR(g->m_vDrawPos[0], 7.5f, 0.01f) << "a quarter of the way";
  // A quarter of the way from 7.5 to 1000 would leave the glow about 744 behind, far beyond the
  // limit of 50, so this move tests the limit and not the easing.
  g->transform->position[0] = 1000.0f;
  At(g, 1.0f);
  EXPECT_NEAR(1000.0f - g->m_vDrawPos[0], 50.0f, 0.5f) << "held at half the radius";
}

TEST_F(Glows, RadiatingDiscsAreEmittedOnCompletionWithOneAndBelowTheRingSizeWithMore) {
  const struct {
    int discs;
    float firstEmission;  // seconds after the first disc
  } rows[] = {{1, 1.0f}, {3, 0.0f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.discs);
    // A multiplier easing from 1/0.2 = 5 to 0.2 over a second; with three discs a new one comes once it
    // falls below 2: at e = 1 - (1 - p)^2 = 3 / 4.8, p = 0.388.
    CGlowEffect* g = Make([&](CECGlowEffect& t) {
      t.numAlphaDiscs = 0;
      t.numRGBDiscs = r.discs;
      t.rgbRadiationSpeed = 1.0f;
      t.rgbRotationSpeed = 2.0f;
    });
    g->SwitchOn();
    // Update is called directly here and not through Step, so the frame time has to be set by
    // hand.
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    SNewGlowEffectDisc* first = static_cast<SNewGlowEffectDisc*>(g->m_pxRGBDiscs->GetYoungest(0));
    int frames = 0;
    // A new disc: another youngest, or in a ring of one the slot starting again.
    float progress = -1.0f;
    // Starting from -1 lets the first pass in even at progress 0. Progress that fails to rise ends
    // the loop, which is how a ring of one shows its restart, and the cap of 200 frames stops a
    // missing emission from hanging the test.
    while (g->m_pxRGBDiscs->GetYoungest(0) == first && first->m_fRadiationProgress > progress && frames < 200)
      progress = first->m_fRadiationProgress, g->Update(), ++frames;
    if (r.discs == 1) {
      EXPECT_NEAR(frames, 60, 1) << "when it completes";
      EXPECT_EQ(g->m_pxRGBDiscs->GetSize(), 1);
    } else {
      // 0.388 s is about 23 frames, and the margin of 0.02 s allows for roughly one frame either
      // way.
      EXPECT_NEAR(frames / 60.0f, 0.388f, 0.02f);
      EXPECT_EQ(g->m_pxRGBDiscs->GetSize(), 2);
      const SNewGlowEffectDisc* a = static_cast<SNewGlowEffectDisc*>(g->m_pxRGBDiscs->GetYoungest(0));
      const SNewGlowEffectDisc* b = static_cast<SNewGlowEffectDisc*>(g->m_pxRGBDiscs->GetYoungest(1));
      EXPECT_EQ(a->m_fRotationSpeed, -b->m_fRotationSpeed) << "neighbours spin opposite ways";
      // The size is checked as well, since two discs standing still would also pass the comparison
      // of opposite signs.
      EXPECT_EQ(fabsf(a->m_fRotationSpeed), 2.0f);
    }
  }
}
