// The crumbling platform (one crumble per stay, the hits that start one, the shake, the fall, the
// respawn) and the temporary platform (out of the simulation while hidden, the fades, permanence).
#include "LevelObjects/CPropCrumblingPlatform.h"
#include "LevelObjects/CPropTemporaryPlatform.h"
#include "platform_support.h"

namespace {

using namespace platformtest;

class Crumbling : public PlatformTest {
 protected:
  CPropCrumblingPlatform* NewCrumbling(const char* name, float crumbleTime, float vibration, float respawn) {
    // Height 50 at x 10, z 20 is the resting place that the shake and respawn tests compare
    // against.
    CPropCrumblingPlatform* p = Platform<CPropCrumblingPlatform, CECCrumblingPlatform>(name, 10.0f, 50.0f, 20.0f);
    CECCrumblingPlatform* ec = Class<CECCrumblingPlatform>(p);
    ec->crumbleTime = crumbleTime, ec->warningVibration = vibration, ec->respawnTime = respawn;
    FixUp(p);
    return p;
  }
  /// The rider stands on the platform and the platform is asked.
  int Land(CPropCrumblingPlatform* p, _TBBody& rider) {
    // Range is measured from the body's last position, so the rider is put at the platform's
    // present x and z, even if it has moved since. Height does not count and is left alone.
    rider.lastPosition[0] = p->transform->position[0], rider.lastPosition[2] = p->transform->position[2];
    Touch(p, rider, 1.0f);
    return p->CheckContactWithBody(&rider, nullptr);
  }
  static void Run(CFWorldNode* node, int frames) {
    for (int i = 0; i < frames; ++i) Step(node);
  }
};

TEST_F(Crumbling, OneCrumblePerStayAndNoneFromLandingAgain) {
  CPropCrumblingPlatform* p = NewCrumbling("ledge", 1.0f, 0.0f, 2.0f);
  _TBBody& rider = NewBody(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(Land(p, rider), 1);
  EXPECT_EQ(p->m_boStartCrumbling, 1);
  // 30 frames of 1/60 second take 0.5 off a count of 1.0.
  Run(p, 30);
  const float left = p->m_fCurrentCrumbleTime;
  EXPECT_NEAR(left, 0.5f, 1e-4f);
  Land(p, rider);
  // Compared exactly: a restart would put the count back to 1.0, and counting twice would lower
  // it.
  EXPECT_EQ(p->m_fCurrentCrumbleTime, left) << "landing again during the count changes nothing";
  // 61 frames in all, one more than the 60 in the count, which leaves room for rounding in the
  // summed frame times.
  Run(p, 31);
  EXPECT_EQ(p->m_boFalling, 1) << "dropped once the count ran out";
  EXPECT_EQ(p->simObjectFlags.excludeFromSimulation, 1u);
}

TEST_F(Crumbling, OnlyAButtBounceAmongTheHitsStartsOne) {
  for (int h = 0; h < EPSEHIT_TYPE_NOOF_ENTRIES; ++h) {
    // A new platform for each kind of hit, since one that has started to crumble would stay
    // started for the kinds after it.
    CPropCrumblingPlatform* p = NewCrumbling("hit", 1.0f, 0.0f, 0.0f);
    // The result is 0 for the butt bounce too, so a caller cannot tell from it that a crumble has
    // begun.
    EXPECT_EQ(p->Hit((EPSEHitType)h, nullptr, nullptr, nullptr, 1.0f), 0) << h;
    EXPECT_EQ(p->m_boStartCrumbling, h == EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE ? 1 : 0) << h;
  }
}

TEST_F(Crumbling, ItShakesOnlyWithBothAVibrationAndACrumbleTime) {
  struct Case {
    float crumbleTime, vibration;
    bool shakes;
  } cases[] = {{1.0f, 35.0f, true}, {1.0f, 0.0f, false}, {0.0f, 35.0f, false}};
  for (const Case& c : cases) {
    CPropCrumblingPlatform* p = NewCrumbling("shaky", c.crumbleTime, c.vibration, 0.0f);
    p->StartCrumbling();
    bool moved = false;
    // 40 frames end inside the 60-frame count of the platforms with a crumble time of 1, so no
    // fall disturbs the height. With a time of 0 the height is expected to hold as well.
    for (int i = 0; i < 40; ++i) {
      Step(p);
      // The shake is sideways only. The flag stays set once raised, because a shaking platform may
      // pass through its resting place again.
      if (p->transform->position[0] != 10.0f || p->transform->position[2] != 20.0f) moved = true;
      EXPECT_EQ(Y(p), 50.0f);
    }
    EXPECT_EQ(moved, c.shakes) << c.crumbleTime << " " << c.vibration;
  }
}

TEST_F(Crumbling, WithoutARespawnTimeItStaysGone) {
  CPropCrumblingPlatform* p = NewCrumbling("gone", 0.5f, 0.0f, 0.0f);
  p->StartCrumbling();
  Run(p, 31);
  ASSERT_EQ(p->m_boFalling, 1);
  EXPECT_LT(Velocity(p)[1], 0.0f) << "it falls under gravity";
  // Three seconds after the drop the fallen platform is hidden. The ten seconds that follow show
  // that nothing brings it back.
  Run(p, 180);
  EXPECT_EQ(p->nodeFlags.visible, 0u);
  Run(p, 600);
  EXPECT_EQ(p->nodeFlags.visible, 0u);
  EXPECT_EQ(p->m_nRespawningState, 0);
}

TEST_F(Crumbling, WithARespawnTimeItRisesBackInStagesAndCannotBeRestartedMeanwhile) {
  CPropCrumblingPlatform* p = NewCrumbling("back", 0.5f, 0.0f, 1.0f);
  _TBBody& rider = NewBody(0.0f, 0.0f, 0.0f);
  p->StartCrumbling();
  // 31 frames use up the 0.5 second crumble and 61 more the 1 second respawn time, each with one
  // frame to spare.
  Run(p, 31 + 61);  // the respawn count runs from the drop, during the fall
  ASSERT_EQ(p->m_nRespawningState, 2);
  EXPECT_EQ(p->nodeFlags.visible, 1u);
  EXPECT_EQ(p->simObjectFlags.excludeFromSimulation, 0u);
  // The rise begins 1000 below the resting height, at -950. The margin of 6 covers the movement
  // already made.
  EXPECT_NEAR(Y(p), 50.0f - 1000.0f, 6.0f) << "far below, on its way up";
  Run(p, 100);
  Land(p, rider);
  EXPECT_EQ(p->m_boStartCrumbling, 0) << "not restarted while rising";
  // The cap turns a platform that never finishes rising into a failed assertion instead of an
  // endless loop.
  int frames = 0;
  while (p->m_nRespawningState != 0 && frames++ < 2000) Step(p);
  ASSERT_LT(frames, 2000);
  EXPECT_GE(Y(p), 50.0f);
  // The last step up may carry it slightly past its resting height, but by less than 0.7.
  EXPECT_LT(Y(p), 50.7f);
  EXPECT_EQ(Land(p, rider), 1);
  EXPECT_EQ(p->m_boStartCrumbling, 1) << "a landing on the risen platform starts a crumble";
}

class Temporary : public PlatformTest {
 protected:
  CPropTemporaryPlatform* NewTemporary(const char* name) {
    CPropTemporaryPlatform* p = Platform<CPropTemporaryPlatform, CECTemporaryPlatform>(name);
    // Set before the fix-up, which leaves the platform hidden at this alpha. The fades run between
    // 0.25 and 1.
    Class<CECTemporaryPlatform>(p)->fadeTransparency = 0.25f;
    FixUp(p);
    return p;
  }
  static void Run(CFWorldNode* node, int frames) {
    for (int i = 0; i < frames; ++i) Step(node);
  }
};

TEST_F(Temporary, OutOfTheSimulationWhileHiddenAndBackAtOnceWhenCalled) {
  CPropTemporaryPlatform* p = NewTemporary("bridge");
  EXPECT_EQ(p->m_eState, TEMP_PLATFORM_STATE_FADE_HIDDEN);
  EXPECT_EQ(p->simObjectFlags.excludeFromSimulation, 1u);
  p->ActivateTempPlatform(2.0f);
  EXPECT_EQ(p->simObjectFlags.excludeFromSimulation, 0u) << "it can be stood on while it fades in";
  EXPECT_EQ(p->m_eState, TEMP_PLATFORM_STATE_FADE_IN);
  Run(p, 30);
  // The fade-in takes one second, so 30 frames cover half of the 0.75 between hidden and solid: 1
  // - 0.375 = 0.625.
  EXPECT_NEAR(p->m_fCurrentAlpha, 1.0f - 0.75f * 0.5f, 1e-4f);
  Run(p, 31);
  EXPECT_EQ(p->m_eState, TEMP_PLATFORM_STATE_FADE_SOLID);
  // A time of 0 would make a hidden platform permanent. Here the call has to be ignored, or the
  // two-second stay would never end.
  p->ActivateTempPlatform(0.0f);
  EXPECT_EQ(p->m_boPermanent, 0) << "calling it while visible does nothing";
  // Two seconds are 120 frames, and one more brings the change to fading out. It can still be
  // stood on until that fade ends.
  Run(p, 121);
  EXPECT_EQ(p->m_eState, TEMP_PLATFORM_STATE_FADE_OUT);
  EXPECT_EQ(p->simObjectFlags.excludeFromSimulation, 0u);
  Run(p, 61);
  EXPECT_EQ(p->m_eState, TEMP_PLATFORM_STATE_FADE_HIDDEN);
  EXPECT_EQ(p->simObjectFlags.excludeFromSimulation, 1u) << "out again when the fade-out ends";
  EXPECT_EQ(p->m_fCurrentAlpha, 0.25f);
}

TEST_F(Temporary, ATimeOfNoneOrLessMakesItPermanent) {
  for (float time : {0.0f, -1.0f}) {
    CPropTemporaryPlatform* p = NewTemporary("for good");
    p->ActivateTempPlatform(time);
    // Ten seconds, far beyond the one-second fade-in, without the platform starting to fade out.
    Run(p, 600);
    EXPECT_EQ(p->m_eState, TEMP_PLATFORM_STATE_FADE_SOLID) << time;
    EXPECT_EQ(p->m_fCurrentAlpha, 1.0f) << time;
  }
}

}  // namespace
