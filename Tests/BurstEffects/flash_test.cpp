// The flash effect: which particles show, their behaviours and fades, their frames, and the sprites
// drawn.
#include "Effects/CFlashEffect.h"
#include "burst_support.h"
#include "frRuntime/CFWorldNodeParticleSystem.h"

namespace {

using bursttest::BurstTest;

// Tests work in a fixed order: make the flash, fill in its particles, then start it. The tuning
// pointer, and so the particle accessor, refers to the flash made last.
class Flash : public BurstTest {
 protected:
  /// A flash at (0, 2, 50) with its own tuning; the caller sets the particles before Start.
  CFlashEffect* Make() {
    const float at[3] = {0.0f, 2.0f, 50.0f};
    CFlashEffect* f = Add(new ("File", 0, 0x1001) CFlashEffect(), "flash", at);
    tuning = Tune<CECFlashEffect>(f);
    f->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    return f;
  }
  /// Fixes the flash up and switches it on.
  void Start(CFlashEffect* f) {
    f->PostLoadFixup(world, 0);
    f->SwitchOn();
  }
  _TFEFlashEffectParticlePSD& P(int i) { return tuning->particles[i]; }
  CECFlashEffect* tuning = nullptr;
};

}  // namespace

// Particles are opt-in: one not marked for use gets no tuning data and draws nothing. Switching
// off does not finish the effect at once; the flag is set by the next draw, once that finds no
// particle showing.
TEST_F(Flash, TheDefaultsDrawNothingAndASwitchedOffFlashFinishesAtItsNextDraw) {
  CFlashEffect* f = Make();
  Start(f);
  for (const CFlashEffectParticle& p : f->m_axParticles) EXPECT_EQ(p.m_pECData, nullptr);
  Run(f, 3);
  EXPECT_TRUE(Drawn([&] { f->Render_Foreground(nullptr); }).empty());
  f->SwitchOff();
  EXPECT_FALSE(f->Flag(FEFFECTFLAG_FINISHED));
  EXPECT_TRUE(Drawn([&] { f->Render_Foreground(nullptr); }).empty());
  EXPECT_TRUE(f->Flag(FEFFECTFLAG_FINISHED)) << "no particle shows";
}

TEST_F(Flash, DurationsAddingUpToNothingAreNeverShownAndEmptyBehavioursAreSkipped) {
  CFlashEffect* f = Make();
  P(0).useThisParticle = 1;
  // 1 and -1 cancel to a total of 0, so this particle counts as ended from the start although its
  // first behaviour has a positive duration.
  P(0).behaviour[0].duration = 1.0f, P(0).behaviour[1].duration = -1.0f;
  P(1).useThisParticle = 1, P(1).initialSize = 10.0f;
  P(1).behaviour[0].duration = 0.0f;
  P(1).behaviour[1].duration = 0.1f, P(1).behaviour[1].endSize = 20.0f;
  P(1).behaviour[2].duration = -0.5f;
  Start(f);
  EXPECT_EQ(f->m_axParticles[0].m_fDuration, 0.0f);
  EXPECT_EQ(f->m_axParticles[1].m_nBehaviourIndex, 1) << "the first behaviour of a positive duration";
  Run(f, 1, 0.06f);
  // 0.06 s of a 0.1 s behaviour from 10 to 20: 10 + 10 * 0.6 = 16.
  EXPECT_NEAR(f->m_axParticles[1].m_fSize, 16.0f, 1e-4f);
  // Overrunning the behaviour within a frame lands exactly on its end size; the overrun is dropped.
  Run(f, 1, 0.06f);
  EXPECT_EQ(f->m_axParticles[1].m_fSize, 20.0f);
  EXPECT_NEAR(f->m_axParticles[1].m_fTotalTimeRunningSeconds, 0.1f, 1e-6f);
  // There are behaviours 0 to 2, so an index of 3 means that the particle has run out of them.
  EXPECT_EQ(f->m_axParticles[1].m_nBehaviourIndex, 3) << "the empty third behaviour is skipped: ended";
  EXPECT_EQ(f->m_axParticles[0].m_nBehaviourIndex, 3) << "never updated";
  EXPECT_TRUE(Drawn([&] { f->Render_Foreground(nullptr); }).empty());
}

TEST_F(Flash, TheSizeRulesOfABehaviour) {
  // Each row is one rule after 0.1 s, which is a tenth of the way and six sixtieths. The first
  // four go by the fraction: 11 when linear, about 11.56 easing at the end, 10.12 easing at the
  // start and 10.24 easing at both. The last two go by the sixtieths: 10 * 1.5^6 is about 113.9,
  // so the end size of 20 is no cap, and closing half the gap each sixtieth gives about 19.84.
  const struct {
    float multiplier, interpolate;
    int smoothStart, smoothEnd;
    float after;  // the size a tenth of the way through a one-second behaviour from 10 to 20
  } rows[] = {
      {0.0f, 0.0f, 0, 0, 11.0f},
      {0.0f, 0.0f, 0, 1, 10.0f + 10.0f * sinf(0.1f * 3.14159265f / 2.0f)},
      {0.0f, 0.0f, 1, 0, 10.0f + 10.0f * (1.0f + sinf(-0.9f * 3.14159265f / 2.0f))},
      {0.0f, 0.0f, 1, 1, 10.0f + 10.0f * (0.5f + 0.5f * sinf(-0.4f * 3.14159265f))},
      {1.5f, 0.0f, 0, 0, 10.0f * powf(1.5f, 6.0f)},  // a factor above 1 is raised in full
      {0.0f, 0.5f, 0, 0, 10.0f + 10.0f * (1.0f - powf(0.5f, 6.0f))},  // six sixtieths lie beyond the table
  };
  for (const auto& r : rows) {
    CFlashEffect* f = Make();
    P(0).useThisParticle = 1, P(0).initialSize = 10.0f;
    _TFEFlashEffectParticleBehavePSD& b = P(0).behaviour[0];
    b.duration = 1.0f, b.endSize = 20.0f, b.scaleMultiplier = r.multiplier, b.scaleInterpolate = r.interpolate;
    b.smoothStart = (unsigned char)r.smoothStart, b.smoothEnd = (unsigned char)r.smoothEnd;
    Start(f);
    // One long update rather than six short ones, so the per-sixtieth rules have to scale with the
    // frame time.
    Run(f, 1, 0.1f);
    EXPECT_NEAR(f->m_axParticles[0].m_fSize, r.after, 1e-3f) << r.multiplier << " " << r.interpolate << " " << r.smoothStart
                                                             << r.smoothEnd;
    // The next row makes its own flash, so this one is removed from play first.
    f->Delete();
  }
}

// The two fades of 0.1 s do not fit into a life of 0.15 s, so at 0.06 s both ramps apply. The
// fade-in stands at 0.6 and the fade-out at 0.09 / 0.1 = 0.9; the latter wins and gives an alpha
// of 114, where the fade-in would give 76.
TEST_F(Flash, OverlappingFadesFollowTheFadeOutAndTheSpriteFacesTheCameraWithItsFrame) {
  CFlashEffect* f = Make();
  tuning->numTextureFrames = 4;
  P(0).useThisParticle = 1, P(0).initialSize = 5.0f, P(0).tpageFrame = 1;
  P(0).fadeInTime = 0.1f, P(0).fadeOutTime = 0.1f;
  P(0).behaviour[0].duration = 0.15f, P(0).behaviour[0].endSize = 5.0f;
  Start(f);
  Run(f, 1, 0.06f);
  const std::vector<qftest::StreamPrim> prims = Drawn([&] { f->Render_Foreground(nullptr); });
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].op, GX_QUADS);
  ASSERT_EQ(prims[0].verts.size(), 4u);
  // The table is indexed by the number of frames, then by the frame.
  const TFParticleUV& r = particleUVs[4][1];
  // Lower right, lower left, upper right, upper left of a square of half size 5 around (0, 2, 50).
  const float corner[4][4] = {{5, -5, r.uMax, r.vMax}, {-5, -5, r.uMin, r.vMax}, {5, 5, r.uMax, r.vMin}, {-5, 5, r.uMin, r.vMin}};
  for (int i = 0; i < 4; ++i) {
    // The quad is sent in another vertex order, so it is put back into source order before the
    // corners are compared.
    const qftest::StreamVertex& v = bursttest::QuadSource(prims[0], i);
    EXPECT_NEAR(v.x, corner[i][0], 1e-4f) << i;
    EXPECT_NEAR(v.y, 2.0f + corner[i][1], 1e-4f) << i;
    EXPECT_NEAR(v.z, 50.0f, 1e-4f) << i;
    EXPECT_EQ(v.u, corner[i][2]) << i;
    EXPECT_EQ(v.v, corner[i][3]) << i;
    EXPECT_EQ(v.rgba[0], 127);
    EXPECT_EQ(v.rgba[3], (int)(127.0f * ((0.15f - 0.06f) / 0.1f))) << "the fade-out ramp, not the fade-in";
  }
  // These states are read after the draw: the sprite adds to what is behind it and leaves the
  // depth buffer unwritten.
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), (unsigned int)BDBLENDMODE_ADDITIVE);
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ZWRITE, nullptr), 0u);
}

TEST_F(Flash, ANegativeFrameDrawsOneRandomFramePerStartAndTheAnimationRunsOn) {
  CFlashEffect* f = Make();
  tuning->numTextureFrames = 8;
  P(0).useThisParticle = 1, P(0).tpageFrame = -1, P(0).restart = 1, P(0).animationFPS = 10.0f;
  P(0).behaviour[0].duration = 0.5f;
  // Fix-up and switch-on are kept apart here so that the seed can be set between them; the frame
  // is drawn at switch-on.
  f->PostLoadFixup(world, 0);
  bmVanillaSRand(7);
  f->SwitchOn();
  // The generator is rewound to learn the first two numbers, then put back to where switch-on left
  // it. Without that the restart would draw a later number than the second.
  const unsigned int state = bHoldRand;
  bmVanillaSRand(7);
  const int first = bmVanillaRand() % 8, second = bmVanillaRand() % 8;
  bHoldRand = state;
  EXPECT_EQ(f->m_axParticles[0].m_nStartFrame, first);
  Run(f, 1, 0.25f);
  // The frame runs on from the random start and wraps at 8. With a start of 7, 2.5 + 7 = 9.5 is
  // cut to 9 and gives frame 1.
  EXPECT_EQ(f->m_axParticles[0].m_nFrame, (int)(0.25f * 10.0f + first) % 8);
  // This reaches the full 0.5 s, so the particle restarts and draws again.
  Run(f, 1, 0.25f);
  EXPECT_EQ(f->m_axParticles[0].m_nStartFrame, second) << "the restart drew a new frame";
  // A switched-off flash lets its particle end instead of restarting.
  f->SwitchOff();
  // Two quarter seconds use up the 0.5 s life, and the particle now ends in spite of its restart
  // setting.
  Run(f, 1, 0.25f);
  Run(f, 1, 0.25f);
  EXPECT_EQ(f->m_axParticles[0].m_nBehaviourIndex, 3);
}
