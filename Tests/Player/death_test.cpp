// The Death state over frames: the wait, the fade-out, the respawn at the checkpoint the death earns
// with the health it leaves, the delayed fade-in and its callback, 2.5D refills, overlays held off,
// and a level without a checkpoint manager, where play goes on in the game type's start state.
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "player_level_support.h"
#include "qfscriptcalllog.h"

namespace {

// Runs the Death state frame by frame in a level with two checkpoints, with the character placed
// away from both so that a respawn shows in its position.
class PlayerDeath : public playertest::PlayerLevel {
 protected:
  void SetUp() override {
    PlayerLevel::SetUp();
    // Frames of 1/32 s, exact in binary: the 2.5 s wait is 80 frames and the 0.75 s fade 24.
    savedT60ths = CFSystem::deltaT60ths;
    CFSystem::deltaTSeconds = 1.0f / 32.0f;
    // The same step in sixtieths: 60 / 32 = 1.875. Both clocks must agree, or the wait and the
    // fade would run at different speeds.
    CFSystem::deltaT60ths = 60.0f / 32.0f;
    first = Checkpoint("first", 100.0f, 0.0f, true);
    later = Checkpoint("later", 700.0f, 0.0f, false);
    level->m_pxCheckpointManager->SetActiveCheckpoint(first, 0);
    // The later checkpoint is activated last and so becomes the current one, while the first stays
    // the primary. That gives two respawn places, 100 and 700, that can be told apart.
    level->m_pxCheckpointManager->SetActiveCheckpoint(later, 0);
    player->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
    player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
    Apply();
    Place(player, 400.0f, 0.0f, 0.0f);
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    CFSystem::deltaT60ths = savedT60ths;
    PlayerLevel::TearDown();
  }
  void Apply() { player->m_xStateSystem.CheckForStateChange(); }
  CMainCharacterStateDeath& Death() { return player->m_xStates.xDeath; }
  /// What a frame of the death showed.
  struct Seen {
    // Frames are numbered from 1, and -1 means that the event has not been seen.
    int fadeOutFrame = -1, respawnFrame = -1, leftFrame = -1;
  };
  /// Frames of the death (the state's update, the fade, the change of state) until it is left or the
  /// limit is reached.
  Seen Run(int limit) {
    Seen seen;
    for (int frame = 1; frame <= limit && seen.leftFrame < 0; ++frame) {
      // Read before the update, so that the frame noted is the one in which the fade-out begins
      // and not a later one in which it is still running.
      const EFadeType before = fade->m_eFadeType;
      Death().Update();
      if (before != EFADETYPE_FADEOUT && fade->m_eFadeType == EFADETYPE_FADEOUT) seen.fadeOutFrame = frame;
      if (fade->m_eFadeType == EFADETYPE_PACKAGEDELAYED_FADEIN && seen.respawnFrame < 0) seen.respawnFrame = frame;
      EXPECT_EQ(player->CanPlayOverlayAnim(), 0) << "no overlay while dead";
      // The fade moves on after the state's update, so a fade that ends in this frame is noticed
      // by the state in the next one.
      fade->Update();
      Apply();
      if (!Death().IsActive()) seen.leftFrame = frame;
    }
    return seen;
  }
  CTriggerBoxCheckpoint* first = nullptr;
  CTriggerBoxCheckpoint* later = nullptr;
  float savedT60ths = 0.0f;
};

TEST_F(PlayerDeath, ADeathWaitsFadesAndRespawnsAtTheCheckpointItsHealthEarns) {
  const struct Row {
    const char* what;
    EPSEGameType type;
    bool fall;      // a long fall (else the last health lost to a hit)
    float health;   // before the death
    // The wait of 2.5 s takes 80 frames after a fatal hit, while a fall fades on frame 1. With 24
    // frames of fade the respawn comes at 80 + 24 = 104 or 1 + 24 = 25.
    int fadeOut;    // the frame the fade-out starts
    float x;        // where the character is after the respawn
    // Health after a fall depends on the game type: the platform level keeps the 3 it had, while
    // the 2.5D level fills 2 up to 5.
    float healthAfter;
  } rows[] = {
      {"a fatal hit: the primary checkpoint, health refilled", EPSEGAMETYPE_PLATFORM, false, 1.0f, 80, 100.0f, 5.0f},
      {"a long fall: the current checkpoint, health kept", EPSEGAMETYPE_PLATFORM, true, 3.0f, 1, 700.0f, 3.0f},
      {"a long fall in 2.5D: refilled, back at the track's start", EPSEGAMETYPE_2_5D_PLATFORM, true, 2.0f, 1, 4.0f, 5.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    level->m_eGameType = r.type;
    player->m_eCurrentGameType = r.type;
    player->m_fHealth = r.health;
    Place(player, 400.0f, 0.0f, 0.0f);
    // The previous row ends with a fade-in pending, which would hide the start of this row's
    // fade-out.
    fade->m_eFadeType = EFADETYPE_NONE, fade->m_fFade = 0.0f;
    level->m_pxCheckpointManager->m_pxCurrentCheckpoint = later;
    if (r.fall) {
      // The reason must be in place before the change is applied, because the state works out its
      // wait from it on entry.
      player->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
      player->m_xStateSystem.ChangeToState(&Death());
    } else {
      // Takes exactly the last point of health, so the hit itself has to request the Death state.
      player->Hit(EPSEHIT_TYPE_ENEMY_MELEE, nullptr, nullptr, nullptr, 1.0f);
      ASSERT_EQ(player->m_xStateSystem.m_nextState, &Death());
    }
    Apply();
    // The limit is far above the longest expected run of 104 frames and only keeps a failure from
    // looping on.
    const Seen seen = Run(400);
    EXPECT_EQ(seen.fadeOutFrame, r.fadeOut);
    // The fade-out takes 0.75 s; the respawn follows on the next frame's check.
    EXPECT_EQ(seen.respawnFrame, r.fadeOut + 24);
    EXPECT_EQ(seen.leftFrame, seen.respawnFrame) << "the respawn asks for Move";
    EXPECT_EQ(player->m_xStateSystem.m_currentState, &player->m_xStates.xMove);
    EXPECT_FLOAT_EQ(Position()[0], r.x);
    EXPECT_EQ(player->m_fHealth, r.healthAfter);
    EXPECT_EQ(fade->m_eFadeType, EFADETYPE_PACKAGEDELAYED_FADEIN);
    EXPECT_EQ(fade->m_pxCallback, &CMainCharacterStateDeath::ScreenFadeCallback);
    EXPECT_EQ(player->m_xStateSystem.m_nPassingData, 0);
  }
}

TEST_F(PlayerDeath, AFlyingRespawnResetsTheFlightRefillsAnEmptyTankOfHealthAndStopsBothLasers) {
  CPropGiantNimbrelBoss boss;
  // The boss is a local reached through a global pointer, which is cleared at the end of the test
  // before the boss goes out of scope.
  g_globalData.m_pxGiantNimbrel = &boss;
  boss.m_bLaserEye = 1;
  level->m_eGameType = EPSEGAMETYPE_FLYING;
  player->m_eCurrentGameType = EPSEGAMETYPE_FLYING;
  player->m_fHealth = 0.0f;
  player->m_fInvulnerable = 1.0f;
  player->m_bLaserEye = 1;
  player->m_fLaserDuration = 3.0f;
  player->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
  player->m_xStateSystem.ChangeToState(&Death());
  Apply();
  const Seen seen = Run(400);
  EXPECT_EQ(seen.leftFrame, seen.respawnFrame);
  EXPECT_EQ(player->m_xStateSystem.m_currentState, &player->m_xStates.xFly);
  EXPECT_EQ(player->m_nFlyReset, 1) << "the next flight update goes back to the checkpoint";
  EXPECT_EQ(player->m_fHealth, 5.0f);
  EXPECT_EQ(player->m_fInvulnerable, 0.0f);
  EXPECT_EQ(boss.m_bLaserEye, 0) << "the boss's eye laser is off";
  EXPECT_EQ(player->m_fLaserDuration, 0.0f) << "the player's laser has no time left";
  g_globalData.m_pxGiantNimbrel = nullptr;
}

TEST_F(PlayerDeath, TheFadeInReleasesTheHeldBodyAndThenLetsPadRemovalBeCheckedAgain) {
  GiveBody(0);
  // The callback is static and is given a null second argument, so it has to find the character
  // through the global slots.
  g_globalData.m_axMainCharacters[0] = player;
  bcBodySetFlags(&body, DEATH_STATE_BODY_HOLD_FLAG, DEATH_STATE_BODY_HOLD_FLAG);
  // Switched off first, so that the flag read below can only be turned on by the callback.
  g_globalData.EnablePadRemovalChecking(0);
  // The two reasons come in order and do different work: the loaded packages free the body, and
  // the pad check stays off until the fade has completed.
  CMainCharacterStateDeath::ScreenFadeCallback(ESCREENFADEREASON_PACKAGES_LOADED, nullptr);
  EXPECT_EQ(body.flags & DEATH_STATE_BODY_HOLD_FLAG, 0u);
  EXPECT_EQ(g_globalData.m_uFlags.boAllowPadRemovalCheck, 0u);
  CMainCharacterStateDeath::ScreenFadeCallback(ESCREENFADEREASON_COMPLETED, nullptr);
  EXPECT_EQ(g_globalData.m_uFlags.boAllowPadRemovalCheck, 1u);
}

TEST_F(PlayerDeath, WithoutACheckpointManagerNothingRespawnsButTheFadeInRunsAndPlayGoesOn) {
  CCheckpointManager* checkpoints = level->m_pxCheckpointManager;
  // The manager is taken away for this test alone and put back at the end, as the fixture still
  // owns the level.
  level->m_pxCheckpointManager = nullptr;
  player->m_fHealth = 0.0f;
  player->m_xStateSystem.m_nPassingData = (int)MAIN_CHARACTER_PASS_DEATH_FALL;
  player->m_xStateSystem.ChangeToState(&Death());
  Apply();
  const Seen seen = Run(400);
  EXPECT_EQ(seen.fadeOutFrame, 1);
  // The same 1 + 24 frames as a fall with checkpoints, so the missing manager does not alter the
  // timing.
  EXPECT_EQ(seen.respawnFrame, 25);
  EXPECT_EQ(seen.leftFrame, 25) << "the game type's start state is asked for";
  EXPECT_EQ(player->m_xStateSystem.m_currentState, &player->m_xStates.xMove);
  EXPECT_FLOAT_EQ(Position()[0], 400.0f) << "not moved";
  EXPECT_EQ(player->m_fHealth, 0.0f) << "not refilled";
  // The fade-in does not turn into another fade-out.
  for (int i = 0; i < 32; ++i) fade->Update();
  EXPECT_NE(fade->m_eFadeType, EFADETYPE_FADEOUT);
  level->m_pxCheckpointManager = checkpoints;
}

TEST_F(PlayerDeath, ADeathPlaysItsAnimationStopsTheCharacterAndLeavesNoInvulnerability) {
  player->m_fInvulnerable = 1.5f;
  player->m_uCommonControlFlags = COMMONCONTROL_boEnableMovement;
  // Without the fall reason the death waits, which is why 2.5 s is expected below.
  player->m_xStateSystem.m_nPassingData = 0;
  player->m_xStateSystem.ChangeToState(&Death());
  Apply();
  EXPECT_EQ(Death().m_fDeathWaitTime, 2.5f);
  EXPECT_EQ(player->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement, 0u);
  EXPECT_EQ(player->m_fInvulnerable, 0.0f);
  // Points at the live flags, so the loop at the end reads their state after the character has
  // left the Death state.
  const int* active = PlayerAnims().m_boaOverlayActive;
  // Any of the three animations may be chosen, so the sum checks that exactly one is playing.
  EXPECT_EQ(active[EPSEOVERLAY_ANIM_ID_DEATH_1] + active[EPSEOVERLAY_ANIM_ID_DEATH_2] + active[EPSEOVERLAY_ANIM_ID_DEATH_3], 1);
  player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
  Apply();
  // An overlay may still be blending out after the state is left, so being on its way to a stop is
  // accepted as well as being inactive.
  for (int id : {EPSEOVERLAY_ANIM_ID_DEATH_1, EPSEOVERLAY_ANIM_ID_DEATH_2, EPSEOVERLAY_ANIM_ID_DEATH_3})
    EXPECT_TRUE(!active[id] || playerActor.Stopping(id)) << id;
}

}  // namespace
