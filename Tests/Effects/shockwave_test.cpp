// The shockwave: its growth and fade over its lifetime, a ring without a fade ending at full size and
// alpha, and the sizes of its layers and bounds.
#include <math.h>

#include "Effects/CFxShockwave.h"
#include "effect_support.h"
#include "qexp_ShockwaveEffect.h"

namespace {

// Steps a shockwave through its life and compares its scale, alpha and vertices with values worked
// out by hand. Make adds the effect, fills its tuning and runs the fixup passes; Start then gives
// it a place, an up vector, a lifetime and a radius, and Step moves it on by frames. t_ points to
// the tuning of the effect made last.
class Shockwave : public effecttest::EffectTest {
 protected:
  CFxShockwave* Make(float fade, int layers = 1, float radiusMul = 1.0f) {
    CFxShockwave* s = Add(new ("File", 0, 0x1001) CFxShockwave(), ("shockwave" + std::to_string(n_++)).c_str());
    t_ = Tune<CECShockwaveEffect>(s);
    t_->fadeOffProportion = fade;
    t_->numberOfLayers = (unsigned char)layers;
    t_->radiusMultiplier = radiusMul;
    // Each further layer has half the alpha of the one before, so three layers starting at 200 get
    // 200, 100 and 50.
    t_->alphaMultiplier = 0.5f;
    t_->colour.a = 200;
    t_->texture.resourceCrc = 0;
    // The passes run in ascending order and after the tuning is filled, so that they see the
    // test's values.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(world, pass);
    return s;
  }
  CECShockwaveEffect* t_ = nullptr;
  int n_ = 0;
};

TEST_F(Shockwave, ItGrowsToItsRadiusOverItsLifetimeAndFadesOverTheLastShare) {
  CFxShockwave* s = Make(0.25f);
  EXPECT_EQ(s->nodeFlags.enabled, 0u) << "waits to be started";
  const float at[4] = {5.0f, 6.0f, 7.0f, 1.0f}, up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  s->Start(at, up, 1.0f, 50.0f);
  EXPECT_EQ(t_->lifetime, 1.0f);
  EXPECT_EQ(t_->finalRadius, 50.0f);
  EXPECT_EQ(s->transform->position[0], 5.0f);
  EXPECT_EQ(s->nodeFlags.enabled, 1u);
  EXPECT_EQ(s->m_fScaleDelta, 5.0f) << "a scale of 5 a second: a ring of 10 x 5 = 50 after 1 s";
  // Only the time at full alpha: 1 s less the quarter kept for the fade.
  EXPECT_NEAR(s->duration, 0.75f, 1e-6f);
  Step(s, 30);
  // 30 frames of 1/60 s at 5 a second, starting from 0.
  EXPECT_NEAR(s->m_fScale, 2.5f, 1e-4f);
  EXPECT_EQ(s->nextTransform->scale[0], s->m_fScale);
  EXPECT_EQ(s->m_fAlpha, 127.0f);
  int frames = 30;
  while (!s->Flag(FEFFECTFLAG_SHUTTINGDOWN) && frames < 100) Step(s, 1), ++frames;
  // 0.75 s is 45 frames, and the flag shows one frame later.
  EXPECT_NEAR(frames, 46, 1) << "full alpha for 0.75 s";
  EXPECT_EQ(s->m_fAlpha, 127.0f);
  while (!s->Flag(FEFFECTFLAG_FINISHED) && frames < 200) Step(s, 1), ++frames;
  EXPECT_NEAR(frames, 61, 1) << "127 to 0 in 0.25 s";
  EXPECT_EQ(s->m_fAlpha, 0.0f);
  // One frame adds 50 / 60 = 0.83 to the radius, so the tolerance covers a frame too many.
  EXPECT_NEAR(s->m_fScale * 10.0f, 50.0f, 1.0f);
  EXPECT_EQ(s->nodeFlags.visible, 0u);
}

TEST_F(Shockwave, WithoutAFadeItEndsAtFullSizeAndAlpha) {
  CFxShockwave* s = Make(0.0f);
  const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f}, up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  s->Start(at, up, 0.5f, 100.0f);
  int frames = 0;
  float scale = 0.0f, alpha = 0.0f;
  while (!s->Flag(FEFFECTFLAG_FINISHED) && frames < 100) {
    // Taken before the step, so after the loop they hold the state just before the finish.
    scale = s->m_fScale, alpha = s->m_fAlpha;
    Step(s, 1), ++frames;
  }
  EXPECT_NEAR(frames, 31, 1);
  EXPECT_FALSE(s->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "no shut-down phase";
  EXPECT_NEAR(s->m_fScale * 10.0f, 100.0f, 4.0f);
  EXPECT_EQ(alpha, 127.0f);
  EXPECT_GT(scale, 9.0f);
}

TEST_F(Shockwave, EachLayerIsLargerAndFainterAndTheBoundsHoldTheLargestAtFullSize) {
  CFxShockwave* s = Make(0.25f, 3, 1.5f);
  const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f}, up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  s->Start(at, up, 1.0f, 40.0f);
  s->InitVerts(up);  // the bounds of the new radius
  ASSERT_NE(s->m_pxVertexBuffer, nullptr);
  ASSERT_EQ(s->m_pxVertexBuffer->noofVertices, 12);
  const _TBPrimVertex* v = (const _TBPrimVertex*)s->m_pxVertexBuffer->verts;
  // The vertices are those of a ring of 10 before scaling, times 1.5 for each further layer. Layer
  // k owns the four vertices from 4 * k on.
  const float sizes[3] = {10.0f, 15.0f, 22.5f};
  const int alphas[3] = {200, 100, 50};
  for (int k = 0; k < 3; ++k) {
    float reach = 0.0f;
    for (int i = 0; i < 4; ++i) {
      reach = fmaxf(reach, fmaxf(fabsf(v[4 * k + i].x), fabsf(v[4 * k + i].z)));
      EXPECT_EQ(v[4 * k + i].y, 0.0f) << "flat across the up vector";
    }
    EXPECT_NEAR(reach, sizes[k], 1e-4f) << k;
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(v[4 * k].rgba[3], alphas[k]) << k;
  // 3.375 is 1.5 cubed, which gives 135. The largest ring reaches 40 x 2.25 = 90, so the bounds
  // hold it with room to spare.
  EXPECT_NEAR(s->bounds.max[0], 40.0f * 3.375f, 1e-3f);
  EXPECT_NEAR(s->boundingRadius, 40.0f * 3.375f, 1e-3f);
  Step(s, 10);
  EXPECT_FALSE(Rendered(s).empty());
}

}  // namespace
