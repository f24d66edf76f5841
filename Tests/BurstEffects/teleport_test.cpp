// The teleport effect: the stable cycle, the delayed start, the flash and ring by phase, the ground
// glow, the depth shift's limit and the atlas regions.
#include "Effects/CTeleportEffect.h"
#include "burst_support.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qfsimworld.h"

namespace {

using bursttest::BurstTest;

class Teleport : public BurstTest {
 protected:
  /// A teleport at (0, 2, 100) with its own tuning; set hands the tuning over before the fix-up.
  CTeleportEffect* Make(const std::function<void(CECTeleportEffect&)>& set = {}) {
    const float at[3] = {0.0f, 2.0f, 100.0f};
    CTeleportEffect* t = Add(new ("File", 0, 0x1001) CTeleportEffect(), "teleport", at);
    tuning = Tune<CECTeleportEffect>(t);
    tuning->depthOffset = 0.0f;
    if (set) set(*tuning);
    t->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    t->PostLoadFixup(world, 0);
    return t;
  }
  std::vector<qftest::StreamPrim> Frame(CTeleportEffect* t) {
    return Drawn([&] { t->Render_Foreground(nullptr); });
  }
  CECTeleportEffect* tuning = nullptr;
};

}  // namespace

TEST_F(Teleport, AStableTeleportCyclesThroughItsStagesAndIsNotDrawnWhileWaiting) {
  CTeleportEffect* t = Make([](CECTeleportEffect& s) { s.stable = 1, s.flashDuration = 0.4f; });
  t->SwitchOn();
  ASSERT_EQ(t->m_stage, ETELEPORTEFFECTSTAGE_FADEIN);
  // Each stage lasts its time (to within a frame of 0.01 s), FLASH its flashDuration.
  const float expected[] = {0.2f, 1.5f, 0.2f, 0.4f, 1.5f, 0.8f};
  ETeleportEffectStage stage = t->m_stage;
  float since = 0.0f, clock = 0.0f;
  std::vector<std::pair<int, float>> seen;
  while (seen.size() < 7 && clock < 10.0f) {
    Run(t, 1, 0.01f);
    clock += 0.01f;
    if (t->m_stage != stage) {
      seen.push_back({stage, clock - since});
      if (stage == ETELEPORTEFFECTSTAGE_FADING) {
        EXPECT_EQ(t->pollFlags.renderForeground, 0u) << "waiting: not drawn";
      }
      if (stage == ETELEPORTEFFECTSTAGE_WAITING) {
        EXPECT_EQ(t->pollFlags.renderForeground, 1u);
      }
      stage = t->m_stage, since = clock;
    }
  }
  ASSERT_GE(seen.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(seen[i].first, (int)((ETELEPORTEFFECTSTAGE_FADEIN + i) % ETELEPORTEFFECTSTAGE_NOOF));
    EXPECT_NEAR(seen[i].second, expected[i], 0.025f) << "stage " << seen[i].first;
  }
  EXPECT_EQ(t->m_stage, ETELEPORTEFFECTSTAGE_CHARGING) << "round again";
}

TEST_F(Teleport, ATimeOffsetWaitsWithoutRunningTheClock) {
  CTeleportEffect* t = Make([](CECTeleportEffect& s) { s.timeOffset = 1; });
  EXPECT_EQ(t->m_startTimer, 2.1f);
  t->SwitchOn();
  Run(t, 20, 0.1f);
  EXPECT_EQ(t->timeRunningSeconds, 0.0f) << "2 s: the clock has not started";
  Run(t, 2, 0.1f);
  EXPECT_LE(t->m_startTimer, 0.0f);
  EXPECT_GT(t->timeRunningSeconds, 0.0f);
}

TEST_F(Teleport, NothingBelowDrawsNoGroundGlowButTheRingAndWithExpandInTheRingFollowsTheLargestFlash) {
  CTeleportEffect* t = Make([](CECTeleportEffect& s) { s.flashDuration = 1.0f; });
  EXPECT_EQ(t->m_drawGroundGlow, 0) << "no collision within 10000 units";
  t->SwitchOn();
  const float R = tuning->radius;
  // The draw sees the stage time of the update before it (the effect clock runs on after it).
  const struct {
    int frames;    // of 0.05 s since the last row
    float t;       // the stage time drawn
    size_t verts;  // the flash alone, or with the glow's place and the ring
    float half;    // the flash's half size: it grows to R at half the flash, then shrinks
  } rows[] = {{6, 0.25f, 4, 0.5f * R}, {4, 0.45f, 4, 0.9f * R}, {6, 0.75f, 12, 0.5f * R}};
  for (const auto& r : rows) {
    Run(t, r.frames, 0.05f);
    ASSERT_NEAR(t->m_timeInStage, r.t, 1e-4f);
    const std::vector<qftest::StreamPrim> prims = Frame(t);
    ASSERT_EQ(prims.size(), 1u) << r.t;
    ASSERT_EQ(prims[0].verts.size(), r.verts) << r.t;
    // Corner A (up and left as the camera sees it) of the flash.
    EXPECT_NEAR(bursttest::QuadSource(prims[0], 0).y - 2.0f, r.half, 1e-2f) << r.t;
    if (r.verts == 12) {
      for (int i = 4; i < 8; ++i) EXPECT_EQ(bursttest::QuadSource(prims[0], i).rgba[3], 0) << "no glow: colour 0";
      EXPECT_GT(bursttest::QuadSource(prims[0], 8).rgba[3], 0) << "the ring";
    }
  }
  EXPECT_EQ(bdGetRenderState(BDRENDERSTATE_ALPHABLENDMODE, nullptr), 0u);
  Run(t, 6, 0.05f);
  EXPECT_TRUE(t->Flag(FEFFECTFLAG_FINISHED)) << "a one-shot teleport ends after its flash";
  EXPECT_TRUE(Frame(t).empty());
}

TEST_F(Teleport, ANegativeDepthOffsetNeverComesNearerThanTheNearClipAndTen) {
  CTeleportEffect* t = Make([](CECTeleportEffect& s) { s.depthOffset = -368.42102f, s.expandIn = 0, s.enableRing = 0; });
  t->SwitchOn();
  Run(t, 1, 0.01f);
  const std::vector<qftest::StreamPrim> prims = Frame(t);
  ASSERT_EQ(prims.size(), 1u);
  float z = 0.0f;
  for (int i = 0; i < 4; ++i) z += bursttest::QuadSource(prims[0], i).z / 4.0f;
  EXPECT_NEAR(z, bViewInfo.nearClip + 10.0f, 1e-3f) << "100 units away: shifted to the near clip + 10, not by 368";
}

TEST_F(Teleport, TheAtlasRegionsAndAZeroRingWidthAndTheHalfRing) {
  CTeleportEffect* t = Make([](CECTeleportEffect& s) { s.halfShockwave = 1; });
  EXPECT_EQ(tuning->shockwaveTexelWidth, 14) << "a width of 0 takes the height";
  const float want[3][4] = {{0.0f, 1.0f, 14.0f / 64, 64.0f / 64},
                            {9.0f / 64, (9.0f + 7.0f) / 64, 0.0f, 14.0f / 64},
                            {0.0f, 9.0f / 64, 0.0f, 9.0f / 64}};
  const float* got[3] = {t->m_flashUVs, t->m_shockwaveUVs, t->m_groundGlowUVs};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[r][k], want[r][k]) << r << " " << k;
  tuning->flashDuration = 1.0f;
  t->SwitchOn();
  Run(t, 15, 0.05f);
  const std::vector<qftest::StreamPrim> prims = Frame(t);
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].verts.size(), 12u);
  // The half ring: its corners A and C' sit on the up axis through the node, so the left half of the
  // region is laid over the right half of the ring.
  const qftest::StreamVertex &A = bursttest::QuadSource(prims[0], 8), &C = bursttest::QuadSource(prims[0], 10);
  EXPECT_NEAR(A.x, 0.0f, 1e-3f);
  EXPECT_NEAR(C.x, 0.0f, 1e-3f);
  EXPECT_GT(bursttest::QuadSource(prims[0], 9).x, 0.0f);
  EXPECT_FLOAT_EQ(bursttest::QuadSource(prims[0], 9).u, 16.0f / 64);
}

TEST_F(Teleport, GroundBelowTakesTheGlowLiftedAlongItsNormalAndFadingWithTheFlash) {
  // A ball whose top lies 2 units below the teleport.
  CFWorldNodeSimulation simulation;
  ASSERT_TRUE(qftest::MakeSimulation(simulation.Simulation()));
  qftest::AddStaticSphere(simulation.Simulation(), 0.0f, -1000.0f, 100.0f, 1000.0f);
  simulation.fAttachToSector(sector);
  CTeleportEffect* t = Make([](CECTeleportEffect& s) { s.flashDuration = 1.0f, s.expandIn = 0, s.radius = 100.0f; });
  ASSERT_EQ(t->m_drawGroundGlow, 1);
  EXPECT_NEAR(t->m_groundPos[1], 10.0f, 1e-3f) << "on the ground and lifted 10 along its normal";
  // The glow lies flat: its half axes 1.1 x radius along x and z.
  const float* uv = t->m_groundGlowUVs;
  const float corner[4][4] = {{-110, 110, uv[1], uv[2]}, {110, 110, uv[1], uv[3]}, {-110, -110, uv[0], uv[2]}, {110, -110, uv[0], uv[3]}};
  for (int i = 0; i < 4; ++i) {
    const _TBPrimVertex& v = t->m_verts[4 + i];
    EXPECT_NEAR(v.x, corner[i][0], 0.2f) << i;
    EXPECT_NEAR(v.y, 10.0f, 1e-3f) << i;
    EXPECT_NEAR(v.z - 100.0f, corner[i][1], 0.2f) << i;
    EXPECT_EQ(v.u, corner[i][2]) << i;
    EXPECT_EQ(v.v, corner[i][3]) << i;
  }
  t->SwitchOn();
  Run(t, 5, 0.05f);
  const std::vector<qftest::StreamPrim> prims = Frame(t);
  ASSERT_EQ(prims.size(), 1u);
  ASSERT_EQ(prims[0].verts.size(), 12u) << "flash, glow and ring";
  // Without expandIn the glow fades as 1 - e, scaled by its strength (0x3C6A of 0x10000).
  const float e = t->m_timeInStage;
  const int alpha = (int)(((long long)(int)(127 * (1.0f - e)) * 0x3C6A) >> 16);
  EXPECT_EQ(bursttest::QuadSource(prims[0], 4).rgba[3], alpha);
  simulation.fDetachFromSector();
}
