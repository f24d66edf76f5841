// The fire: posed full on its first update, the oldest section never shown, the fade by size on
// screen of the flame and of its glow, strength 0 hiding every section and leaning the strip away,
// start-up and shut-down by the y scale, the backdrop fire following the camera without a depth test,
// and the ember emitter switched with the flame.
#include <math.h>

#include <functional>

#include "effect_support.h"
#include "Effects/CFireEffect.h"
#include "Game/CLoopArray.h"
#include "bDisplay/view.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "qexp_FireEffect.h"

namespace {

using effecttest::Prim;

// Make runs just the first fix-up pass, which gives a fire its sections and tuning. The ember test
// runs the next pass itself, after attaching the emitter.
class Fires : public effecttest::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    LookThroughCamera();
  }
  /// A fire at (0, 0, 1000) with its own tuning, fixed up (enabled or not) and never ending.
  CFireEffect* Make(bool enabled = true, const std::function<void(CECFireEffect&)>& tune = {}, float sy = 1.0f) {
    const float at[3] = {0.0f, 0.0f, 1000.0f};
    CFireEffect* f = Add(new ("File", 0, 0x1001) CFireEffect(), "fire", at);
    CECFireEffect* t = Tune<CECFireEffect>(f);
    if (tune) tune(*t);
    // The scale and the enabled state go in before the fix-up, because an enabled fire is to be
    // posed full and the y scale sets its start-up time.
    f->transform->scale[1] = sy;
    f->nodeFlags.enabled = enabled;
    f->duration = 1000.0f;
    f->PostLoadFixup(world, fFirstFixupPassNumber);
    // The size on screen is worked out from the bounding radius, so the bounds must be known
    // before a visibility test.
    f->CalculateBounds();
    return f;
  }
  /// The draws of the fire at a given size on screen.
  std::vector<Prim> At(CFireEffect* f, float size) {
    // Writing the size directly passes over TestVisibility, so the fades can be tested without
    // moving the camera.
    f->m_fSizeOnScreen = size;
    return Rendered(f);
  }
  static int MaxAlpha(const Prim& p) {
    int m = 0;
    for (const _TBPrimVertex& v : p.vertices) m = v.rgba[3] > m ? v.rgba[3] : m;
    return m;
  }
  // The glow is measured by its red, while the flame is measured by its alpha.
  static int MaxRed(const Prim& p) {
    int m = 0;
    for (const _TBPrimVertex& v : p.vertices) m = v.rgba[0] > m ? v.rgba[0] : m;
    return m;
  }
};

}  // namespace

TEST_F(Fires, AnEnabledFireIsPosedFullOnItsFirstUpdateAndItsOldestSectionNeverShows) {
  CFireEffect* f = Make();
  f->Update();
  EXPECT_EQ(f->m_pxSections->GetSize(), 9) << "nine emission steps";
  EXPECT_EQ(f->m_nStrength256, 256);
  EXPECT_EQ(f->timeRunningSeconds, 0.0f) << "the posing frame does nothing else";
  // Posing must leave the class's time step pointer on the system's frame time, or later updates
  // would run on the wrong step.
  EXPECT_EQ(CFireEffect::ms_fTimeStep, &CFSystem::deltaTSeconds);
  const std::vector<Prim> prims = At(f, 1.0f);
  ASSERT_EQ(prims.size(), 3u) << "flame, highlight and glow";
  const Prim& main = prims[0];
  // Nine sections give two vertices each, so 16 and 17 are the pair of the oldest one.
  ASSERT_EQ(main.vertices.size(), 18u);
  EXPECT_EQ(main.op, 0x98) << "a triangle strip";
  EXPECT_EQ(main.vertices[16].rgba[3], 0);
  EXPECT_EQ(main.vertices[17].rgba[3], 0);
  // Some other section must show, or the two zeros above would prove nothing.
  EXPECT_GT(MaxAlpha(main), 0);

  CFireEffect* off = Make(false);
  off->Update();
  EXPECT_LE(off->m_pxSections->GetSize(), 1) << "a disabled fire starts from nothing";
}

TEST_F(Fires, SmallFiresFadeAndLoseTheirGlowBySizeOnScreen) {
  CFireEffect* f = Make();
  f->Update();
  const std::vector<Prim> full = At(f, 1.0f);
  ASSERT_EQ(full.size(), 3u);
  const int alpha = MaxAlpha(full[0]), glow = MaxRed(full[2]);
  // The glow must be bright enough for a quarter of it to be more than the tolerance of 2 used
  // below.
  ASSERT_GT(glow, 8);
  // The flame is at half strength at 0.0375 and full from 0.05, where the glow is still missing.
  // The glow joins as a third primitive, a quarter bright at 0.075 and full at 0.095.
  const struct {
    float size;
    size_t prims;
    float alphaShare, glowShare;  // of the full fire's
  } rows[] = {{0.0375f, 2, 0.5f, 0}, {0.05f, 2, 1, 0}, {0.06f, 2, 1, 0}, {0.075f, 3, 1, 0.25f}, {0.095f, 3, 1, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    const std::vector<Prim> p = At(f, r.size);
    ASSERT_EQ(p.size(), r.prims);
    EXPECT_NEAR(MaxAlpha(p[0]), alpha * r.alphaShare, 2.0);
    if (r.prims == 3) {
      EXPECT_NEAR(MaxRed(p[2]), glow * r.glowShare, 2.0);
    }
  }
}

TEST_F(Fires, ATinyFireOnScreenIsNotVisible) {
  const struct {
    float sy;
    bool visible;
  } rows[] = {{1.0f, true}, {0.01f, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sy);
    CFireEffect* f = Make(true, {}, r.sy);
    // This call also writes m_fSizeOnScreen, so it has to come before the checks on that value.
    EXPECT_EQ(f->TestVisibility(nullptr, nullptr), r.visible);
    const float d = f->m_vCentre[2] - bViewInfo.position[2];
    // The size is the bounding radius over the view's half width at that depth, and below 0.03 the
    // fire is not visible.
    EXPECT_NEAR(f->m_fSizeOnScreen, f->boundingRadius / (bViewInfo.xFovSin * d), 1e-5f);
    EXPECT_EQ(f->m_fSizeOnScreen >= 0.03f, r.visible);
  }
}

TEST_F(Fires, StrengthZeroHidesEverySectionAndLeansTheStripAway) {
  CFireEffect* f = Make();
  f->Update();
  f->SetFlag(FEFFECTFLAG_SHUTTINGDOWN, 1);
  // The strength is set by hand, so a single update reaches the end without waiting for the
  // shut-down to run.
  f->m_fStrength = 0.0f;
  f->Update();
  EXPECT_TRUE(f->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_EQ(f->m_fFlameHeight, 0.0f);
  const std::vector<Prim> p = At(f, 1.0f);
  ASSERT_FALSE(p.empty());
  // The camera is in front of the fire (smaller z): away from it is +z.
  const float lean = 0.7f * f->m_fHalfWidth;
  // The vertices are relative to the fire, so the lean is compared with z itself and not with 1000
  // plus the lean. With no flame height left, all of them share one depth.
  for (const _TBPrimVertex& v : p[0].vertices) {
    EXPECT_EQ(v.rgba[3], 0);
    EXPECT_NEAR(v.z, lean, 1e-3f);
  }
}

TEST_F(Fires, StartUpAndShutDownTakeASecondTimesTheYScale) {
  for (float sy : {1.0f, 2.0f}) {
    SCOPED_TRACE(sy);
    CFireEffect* f = Make(false, {}, sy);
    EXPECT_EQ(f->m_fStrength, 0.0f);
    f->SwitchOn();
    // Half the time is 30 frames for scale 1 and 60 for scale 2.
    const int half = (int)(30 * sy);
    Step(f, half);
    EXPECT_NEAR(f->m_fStrength, 0.5f, 0.01f);
    // The extra frame covers rounding in the summed time steps, so the strength is sure to have
    // reached its end.
    Step(f, half + 1);
    EXPECT_EQ(f->m_nStrength256, 256);
    f->SwitchOff();
    Step(f, half);
    EXPECT_NEAR(f->m_fStrength, 0.5f, 0.02f);
    EXPECT_FALSE(f->Flag(FEFFECTFLAG_FINISHED));
    Step(f, half + 1);
    EXPECT_TRUE(f->Flag(FEFFECTFLAG_FINISHED));
  }
}

TEST_F(Fires, ABackdropFireFollowsTheCameraAtFiveHundredWithoutADepthTest) {
  const struct {
    int skybox;
    unsigned int zTest;
  } rows[] = {{0, EPSEZTESTMODE_LESSTHAN}, {1, EPSEZTESTMODE_ALWAYS}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.skybox);
    CFireEffect* f = Make(true, [&](CECFireEffect& t) {
      t.drawAsSkybox = (char)r.skybox;
      t.skyboxAngle = 90.0f;
      t.skyboxYOffset = 10.0f;
    });
    // A backdrop fire moves from the foreground pass to the midground pass and is never in both.
    EXPECT_EQ((int)f->pollFlags.renderMidground, r.skybox);
    EXPECT_EQ((int)f->pollFlags.renderForeground, 1 - r.skybox);
    f->Update();
    camera->transform->position[0] = 40.0f;
    // Moving the camera node alone does not change the view, so it is set up again before the fire
    // is placed.
    camera->SetupView(nullptr);
    f->TestVisibility(nullptr, nullptr);
    if (r.skybox) {
      // The angle of 90 degrees points along +x, so 500 from the camera at 40 is 540. The height
      // is the offset of 10 above a camera at 2.
      EXPECT_NEAR(f->transform->position[0], 540.0f, 1e-3f);
      EXPECT_NEAR(f->transform->position[1], 12.0f, 1e-3f);
      EXPECT_NEAR(f->transform->position[2], 0.0f, 1e-3f);
    } else {
      EXPECT_EQ(f->transform->position[2], 1000.0f);
    }
    At(f, 1.0f);
    // The draw leaves its depth test in the render state, so it can be read back afterwards.
    EXPECT_EQ(bdGetRenderState(EPSERENDERSTATE_ZTEST, nullptr), r.zTest);
    camera->transform->position[0] = 0.0f;
    camera->SetupView(nullptr);
  }
}

TEST_F(Fires, TheEmberEmitterIsAnAttachedDefaultParticleSystemSwitchedWithTheFlame) {
  CFireEffect* f = Make(false);
  CFWorldNodeParticleSystem* embers = Add(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "embers");
  Tune<CECDefaultParticleSystem>(embers);
  embers->duration = 1000.0f;
  // The embers start disabled, so being enabled later can only come from the fire.
  embers->nodeFlags.enabled = 0;
  CFWorldNodeEffect* plain = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "plain");
  // A plain effect is attached first, so the fire has to pick its emitter by type and not take the
  // first attachment.
  plain->MakeAttachment(f, 0, FATTACHFLAG_POSITION, nullptr);
  embers->MakeAttachment(f, 0, FATTACHFLAG_POSITION, nullptr);
  f->PostLoadFixup(world, fFirstFixupPassNumber + 1);
  ASSERT_EQ(f->m_pxEmberEmitter, embers) << "the particle system among the fire's attachments";

  f->SwitchOn();
  EXPECT_TRUE(embers->nodeFlags.enabled) << "the fire's start switches its embers on";
  embers->nodeFlags.enabled = 0;
  f->Update();
  EXPECT_TRUE(embers->nodeFlags.enabled) << "a running fire switches its disabled embers on";
  f->SwitchOff();
  // The embers are shut down rather than disabled, so particles already in the air can finish.
  EXPECT_TRUE(embers->Flag(FEFFECTFLAG_SHUTTINGDOWN));

  CFireEffect* lone = Make(false);
  lone->PostLoadFixup(world, fFirstFixupPassNumber + 1);
  EXPECT_EQ(lone->m_pxEmberEmitter, nullptr);
  // A fire without embers has a null emitter, and starting, running and stopping it must simply
  // work. Reaching the end is the check.
  lone->SwitchOn();
  lone->Update();
  lone->SwitchOff();
  lone->Update();
}

TEST_F(Fires, AFireScaledToNoWidthEmitsAndDrawsNothing) {
  CFireEffect* f = Make(true, {}, 1.0f);
  f->transform->scale[0] = f->transform->scale[2] = 0.0f;
  // The scale changed after Make's fix-up, so the pass runs again with the new width.
  f->PostLoadFixup(world, fFirstFixupPassNumber);
  Step(f, 30);
  // Thirty updates of an enabled fire would normally build sections, but with no width none is
  // emitted, and the drawing has to cope with an empty list.
  EXPECT_EQ(f->m_pxSections->GetSize(), 0);
  EXPECT_TRUE(At(f, 1.0f).empty());
}
