// The laser and the envelope: the laser's length, flicker, beam UVs, beam sprites, impact effects and
// shared colours, and the envelope's look-up at and between its samples and its limits.
#include <math.h>

#include <functional>

#include "Effects/Envelope.h"
#include "Effects/FxLazer.h"
#include "effect_support.h"
#include "qexp_LazerEffect.h"
#include "sdk/gx.h"

namespace {

using effecttest::EffectTest;
using effecttest::Prim;

// Laser() hands over a laser that is tuned, fixed up and switched on, so a table row gets a fresh
// one that differs from the defaults only in what its tune callback wrote.
class Lasers : public EffectTest {
 protected:
  /// A laser along +z from the place, untextured, with a steady width and brightness unless tuned,
  /// fixed up (both passes) and switched on.
  CFxLazer* Laser(const std::function<void(CECLazerEffect*)>& tune = nullptr, CFWorldNodeEffect** impact = nullptr) {
    auto* l = Add(new ("File", 0, 0x1001) CFxLazer(), "laser", at);
    // The impact has to be a child of the laser before PostLoadFixup runs, since the fix-up is
    // where the laser picks up its first child as m_pxImpactEffect. The tests read a switch-off of
    // the impact from FEFFECTFLAG_SHUTTINGDOWN.
    if (impact) {
      *impact = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "impact", at, l);
      (*impact)->SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE | FEFFECTFLAG_NEVERENDING, 1);
    }
    CECLazerEffect* t = Tune<CECLazerEffect>(l);
    t->lazerTexture.resourceCrc = t->emitTexture.resourceCrc = t->contactTexture.resourceCrc = 0;
    // With both variances at 0 the random draws in Update change nothing, so widths and alphas can
    // be compared exactly.
    t->halfWidth = 1.0f, t->halfWidthVar = 0.0f;
    t->intensity = 1.0f, t->intensityVar = 0.0f;
    t->maxLength = 10.0f;
    // The callback runs after the defaults, so its values win, and before the fix-up, which
    // derives m_fLength from maxLength.
    if (tune) tune(t);
    l->duration = 100.0f;
    l->PostLoadFixup(world, 0);
    l->PostLoadFixup(world, 1);
    l->SwitchOn();
    return l;
  }
  const float at[3] = {1.0f, 2.0f, 20.0f};
};

TEST_F(Lasers, FixUpGivesTheLengthAndPriorityAndTheLaserIsNeverCulled) {
  // A maxLength of 0 becomes a length of 1, while a non-zero one is taken as it is.
  const struct {
    float maxLength, length;
  } rows[] = {{0.0f, 1.0f}, {7.0f, 7.0f}};
  for (const auto& r : rows) {
    CFxLazer* l = Laser([&](CECLazerEffect* t) { t->maxLength = r.maxLength; });
    EXPECT_EQ(l->m_fLength, r.length) << r.maxLength;
    EXPECT_EQ(l->foregroundPriority, 90);
    EXPECT_TRUE(l->TestVisibility(nullptr, nullptr));
    EXPECT_EQ(l->m_boUseBigImpact, 0);
    EXPECT_TRUE(l->pollFlags.renderForeground);
  }
  CFxLazer* l = Laser([](CECLazerEffect* t) { t->maxLength = 0.0f; });
  // The offset is (3, 4, 0), so the length is the square root of 9 + 16, which is 5. It replaces
  // the 1 that the fix-up gave for a maxLength of 0.
  float source[4] = {1.0f, 1.0f, 1.0f, 1.0f}, target[4] = {4.0f, 5.0f, 1.0f, 1.0f};
  l->SetTarget(source, target, nullptr);
  EXPECT_FLOAT_EQ(l->m_fLength, 5.0f) << "SetTarget gives the length";
  EXPECT_EQ(l->nextTransform->position[0], 1.0f);
}

TEST_F(Lasers, TheAlphaIsTheIntensityTimes127ClampedAndTwoDrawsAFrame) {
  // The product is clamped to 0..127 and its fraction dropped: 1.5 gives 190.5 and so 127, 0.5
  // gives 63.5 and so 63, and -0.2 gives -25.4 and so 0.
  const struct {
    float intensity;
    int alpha;
  } rows[] = {{1.0f, 127}, {1.5f, 127}, {0.5f, 63}, {0.0f, 0}, {-0.2f, 0}};
  for (const auto& r : rows) {
    CFxLazer* l = Laser([&](CECLazerEffect* t) { t->intensity = r.intensity; });
    unsigned int state = bHoldRand;
    l->Update();
    // Replays two steps of the generator from the state saved before Update. Both draws are made
    // even though the variances are 0; one more or one fewer would shift every later random value
    // in a seeded run.
    for (int i = 0; i < 2; ++i) state = state * 214013u + 2531011u;
    EXPECT_EQ(l->m_nLaserAlpha, r.alpha) << r.intensity;
    EXPECT_EQ(bHoldRand, state) << "the width's draw, then the intensity's";
    EXPECT_EQ(l->m_fHalfWidth, 1.0f);
  }
}

TEST_F(Lasers, TheBeamsCapsAndBodyTakeTheirTextureRows) {
  CFxLazer* l = Laser([](CECLazerEffect* t) {
    t->uMod = 2.0f;
    t->scrollRate = 0.0f;
    t->whiteCoreWidth = 0.5f;
  });
  l->Update();
  // Set after Update and with a scrollRate of 0, so the body is drawn with exactly this U offset.
  l->m_fMidPartU = 0.25f;
  // Length 10 less 2, over the width of 2, over uMod 2 gives M = 2, so the body's U runs from 2.25
  // down to 0.25.
  const float U = 0.25f, M = (10.0f - 2.0f) / 2.0f / 2.0f;
  EXPECT_FLOAT_EQ(l->BodyRepeat(), M);
  // Starting from clamping makes the wrap check further down prove that the drawing itself set the
  // state.
  bdSetRenderState(EPSERENDERSTATE_TEXTUREWRAP, EPSETEXTUREWRAP_CLAMPUV, 0);
  const std::vector<Prim> prims = Rendered(l);
  ASSERT_EQ(prims.size(), 4u) << "beam, core, emitter, contact";
  // Indexed by point, side, then U and V. The caps run V along the beam from 0 to 0.49 with U
  // across it; the body runs U along the beam with V across it from 0.51 to 0.99. The second and
  // third points share a place, as do the fourth and fifth, so the coordinates can jump between
  // cap and body without a gap.
  const float uv[6][2][2] = {{{0, 0}, {1, 0}},           {{0, 0.49f}, {1, 0.49f}},   {{U + M, 0.51f}, {U + M, 0.99f}},
                             {{U, 0.51f}, {U, 0.99f}}, {{0, 0.49f}, {1, 0.49f}}, {{0, 0}, {1, 0}}};
  for (int ribbon = 0; ribbon < 2; ++ribbon) {
    ASSERT_EQ(prims[ribbon].op, GX_TRIANGLESTRIP);
    ASSERT_EQ(prims[ribbon].vertices.size(), 12u);
    for (int v = 0; v < 12; ++v) {
      EXPECT_FLOAT_EQ(prims[ribbon].vertices[v].u, uv[v / 2][v % 2][0]) << ribbon << " " << v;
      EXPECT_FLOAT_EQ(prims[ribbon].vertices[v].v, uv[v / 2][v % 2][1]) << ribbon << " " << v;
    }
  }
  // The six points: the source, two half widths on, two before the end, the end.
  const float z[6] = {20.0f, 22.0f, 22.0f, 28.0f, 28.0f, 30.0f};
  for (int v = 0; v < 12; ++v) EXPECT_NEAR(prims[0].vertices[v].z, z[v / 2], 1e-3f) << v;
  EXPECT_EQ(prims[0].vertices[0].rgba[3], 127);
  unsigned int second = 0;
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_TEXTUREWRAP, &second), (unsigned int)EPSETEXTUREWRAP_WRAPUV)
      << "the drawing ends wrapping in U and V";
  // Both values are divisors in the repeat, so BodyRepeat has to answer 0 for them instead of
  // dividing.
  for (auto zero : {std::function<void(CECLazerEffect*)>([](CECLazerEffect* t) { t->halfWidth = 0.0f; }),
                    std::function<void(CECLazerEffect*)>([](CECLazerEffect* t) { t->uMod = 0.0f; })})
    EXPECT_EQ(Laser(zero)->BodyRepeat(), 0.0f) << "no width or no divisor: no repeat";
}

TEST_F(Lasers, BeamSpritesNeedMoreThanOneSeparationOfLength) {
  // The beam is 10 long and each sprite has 4 vertices: 10 / 5 gives 2 sprites and 8 vertices, 10
  // / 2.5 gives 4 and 16. At 6 only one separation fits, so there is no row, and 0 means none.
  const struct {
    float separation;
    size_t vertices;  // of the row of beam sprites, 0 for none
  } rows[] = {{0.0f, 0}, {6.0f, 0}, {5.0f, 8}, {2.5f, 16}};
  for (const auto& r : rows) {
    CFxLazer* l = Laser([&](CECLazerEffect* t) { t->beamSpriteSeperation = r.separation; });
    l->Update();
    size_t quads = 0;
    // The expected 0 in the first row also shows that the laser's other sprites are not sent as
    // GX_QUADS, so this count is the beam row alone.
    for (const Prim& p : Rendered(l))
      if (p.op == GX_QUADS) quads += p.vertices.size();
    EXPECT_EQ(quads, r.vertices) << r.separation;
  }
}

TEST_F(Lasers, TheImpactFollowsTheContactSpriteAndTheBigOneFollowsUseBigImpact) {
  CFWorldNodeEffect* impact = nullptr;
  CFxLazer* l = Laser(nullptr, &impact);
  ASSERT_EQ(l->m_pxImpactEffect, impact) << "the first child";
  EXPECT_TRUE(impact->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "switched off at fix-up";
  EXPECT_EQ(l->callback, &CFxLazer::EffectCallback);
  impact->EnableNode(0);  // it ran down
  l->Update();
  EXPECT_TRUE(impact->nodeFlags.enabled) << "the contact sprite switches it on";
  EXPECT_FALSE(impact->Flag(FEFFECTFLAG_SHUTTINGDOWN));
  l->m_boDrawContactSprite = 0;
  l->Update();
  EXPECT_TRUE(impact->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "and its absence off";
  // The 5 is a marker: switching the impact off again would restart its time.
  impact->timeRunningSeconds = 5.0f;
  l->Update();
  EXPECT_EQ(impact->timeRunningSeconds, 5.0f) << "once: not again while it shuts down";
  impact->EnableNode(0);
  l->m_boDrawContactSprite = 1;
  l->Update();
  EXPECT_TRUE(impact->nodeFlags.enabled) << "on again";

  // Added without the laser as parent and after its fix-up, so the pointer is set by hand below.
  CFWorldNodeEffect* big = Add(new ("File", 0, 0x1001) CFWorldNodeEffect(), "big", at);
  big->SetFlag(FEFFECTFLAG_DOSHUTDOWNPHASE | FEFFECTFLAG_NEVERENDING, 1);
  l->m_pxBigImpactEffect = big;
  big->EnableNode(0);
  l->Update();
  EXPECT_FALSE(big->nodeFlags.enabled) << "no big impact unless asked";
  // The request takes effect in the next Update, which compares it with the state of the big
  // effect.
  l->UseBigImpact(1);
  l->Update();
  EXPECT_TRUE(big->nodeFlags.enabled);
  l->UseBigImpact(0);
  l->Update();
  EXPECT_TRUE(big->Flag(FEFFECTFLAG_SHUTTINGDOWN));

  // Drawing brings both to the contact point; the laser's end switches them off.
  Rendered(l);
  // The beam starts at z 20 and ends at 30; the contact point lies two half widths before the end,
  // at 28.
  EXPECT_NEAR(impact->transform->position[2], 28.0f, 1e-3f);
  EXPECT_NEAR(big->nextTransform->position[2], 28.0f, 1e-3f);
  impact->Reset();
  l->SwitchOff();
  l->Update();
  EXPECT_TRUE(impact->Flag(FEFFECTFLAG_SHUTTINGDOWN)) << "switched off when the laser finishes";
}

TEST_F(Lasers, SetColourRecoloursEveryLaserSharingTheClass) {
  CFxLazer* a = Laser();
  auto* b = Add(new ("File", 0, 0x1001) CFxLazer(), "second", at);
  // The second laser skips Laser() and takes the first one's tuning object through two pointers,
  // each with a reference of its own.
  b->entityClass = a->entityClass;
  b->entityClass->AddRef();
  b->parmBlock.parameters = a->entityClass;
  b->parmBlock.parameters->AddRef();
  a->Tuning()->colour.a = 99;
  // 300 is 0x12C, whose low byte 0x2C is 44, and -1 has the low byte 255: the values wrap and are
  // not clamped.
  a->SetColour(300, 20, -1);
  EXPECT_EQ(b->Tuning()->colour.r, 44) << "the low byte";
  EXPECT_EQ(b->Tuning()->colour.g, 20);
  EXPECT_EQ(b->Tuning()->colour.b, 255);
  EXPECT_EQ(b->Tuning()->colour.a, 99) << "alpha untouched";
  b->SetCoreColour(1, 2, 3);
  EXPECT_EQ(a->Tuning()->coreColour.b, 3);
}

// --- The envelope -------------------------------------------------------------------------------------

TEST(Envelope, LooksUpBetweenItsSamplesAndHoldsTheEnds) {
  qftest::StartHeap();
  // The argument is the capacity, not the count; three of the four slots get filled.
  Util_CEnvelope e(4);
  e.AddSample(0.0f, 10.0f);
  e.AddSample(1.0f, 20.0f);
  e.AddSample(3.0f, 0.0f);
  // Values between samples lie on a straight line: 2.0 is halfway from (1, 20) to (3, 0), so it
  // gives 10.
  const struct {
    float in, out;
  } rows[] = {{-5.0f, 10.0f}, {0.0f, 10.0f}, {0.5f, 15.0f}, {1.0f, 20.0f}, {2.0f, 10.0f}, {3.0f, 0.0f}, {9.0f, 0.0f}};
  for (const auto& r : rows) EXPECT_FLOAT_EQ(e.GetValue(r.in), r.out) << r.in;
  // Every ordered comparison with NaN is false, so neither the end checks nor an interval can
  // match it.
  EXPECT_EQ(e.GetValue(nanf("")), 0.0f) << "an input no sample orders against gives 0";
  Util_CEnvelope one(1);
  one.AddSample(2.0f, 7.0f);
  for (float in : {-1.0f, 2.0f, 100.0f}) EXPECT_EQ(one.GetValue(in), 7.0f) << "one sample for every input";
  Util_CEnvelope none(3);
  EXPECT_EQ(none.GetValue(1.0f), 0.0f) << "no sample gives 0";
  testing::internal::CaptureStderr();
  // The capacity is 1 and already used. The refused sample must change neither the count nor the
  // look-up, so 100 still gives 7 and not 1.
  one.AddSample(5.0f, 1.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("WARNING"), std::string::npos) << "a full envelope refuses";
  EXPECT_EQ(one.m_numSamples, 1);
  EXPECT_EQ(one.GetValue(100.0f), 7.0f);
}

}  // namespace
