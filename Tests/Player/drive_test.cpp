// The Drive state's car model: the handling profiles, the start countdown (waiting for the script, the
// wheel-spin start, the released hold), braking into reverse and the top speeds, boosts and nitros,
// landings after time in the air, wheels over nothing, the nitro overlay, the race's end and its
// time-out through the Death state back to the start line, at 50 and 60 frames a second.
#include "drive_support.h"
#include "Game/CGameProgress.h"
#include "bKernel/crc.h"
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexp_DefaultParticleSystem.h"
#include "qfscriptcalllog.h"

namespace {

using drivetest::kBrake;
using drivetest::kNitro;
using drivetest::kSteer;
using drivetest::kThrottle;

// The tests that loop over these rates work out their frame counts as seconds times the rate, so
// three seconds means 150 frames at 50 and 180 at 60.
const float kRates[] = {50.0f, 60.0f};

class DriveState : public drivetest::DriveLevel {};

// Entering the state is what loads the handling, so each row sets the profile first and leaves for
// the Move state afterwards to make the next entry a fresh one. The cells are compared exactly,
// without a tolerance. Row 1 has to stay last, because the closing check expects its 56.0 to
// survive an entry with profile 7.
TEST_F(DriveState, TheProfileTableHoldsEachVehiclesHandlingCellByCell) {
  const struct {
    int profile;
    float cells[9];
  } rows[] = {
      {0, {54.5f, 28.0f, 1.14f, 0.83f, 0.95f, 0.027f, 92.65f, 0.086f, 0.034f}},
      {1, {56.0f, 32.0f, 1.42f, 0.45f, 0.99f, 0.013f, 95.2f, 0.055f, 0.023f}},
  };
  for (const auto& r : rows) {
    player->m_eVehicleProfile = r.profile;
    Enter(&Drive());
    const CDrivingProfile& p = Drive().m_xDrivingProfile;
    const float got[9] = {p.m_fNormalMaxVelocity, p.m_fNormalAccel, p.m_fTurnMax, p.m_fTurnLerp, p.m_fBrakeFactor,
                          p.m_fSteerLerp,         p.m_fVelCap,      p.m_fLowSkid, p.m_fHighSkid};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], r.cells[i]) << "profile " << r.profile << " cell " << i;
    Enter(&player->m_xStates.xMove);
  }
  // Another value leaves the profile as it was: the hovercraft's stays.
  player->m_eVehicleProfile = 7;
  Enter(&Drive());
  EXPECT_EQ(Drive().m_xDrivingProfile.m_fNormalMaxVelocity, 56.0f);
}

// A second character is used because its Drive state has not yet been entered with profile 0 or 1.
// The car's numbers must therefore already be there when profile 5 selects nothing.
TEST_F(DriveState, AProfileOtherThanCarOrHovercraftDrivesWithTheCarsHandling) {
  CPropMainCharacter* other = AddBare(new ("File", 0, 0x1001) CPropMainCharacter(), "other");
  other->entityClass = new ("File", 0, 0x1001) CIECMainCharacter();
  other->m_eVehicleProfile = 5;
  g_globalData.m_axMainCharacters[0] = other;
  CMainCharacterStateDrive& drive = other->m_xStates.xDrive;
  // The change is requested and applied on this character's own state system, since the fixture's
  // frames drive the player.
  other->m_xStateSystem.ChangeToState(&drive);
  other->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(drive.m_xDrivingProfile.m_fNormalMaxVelocity, 54.5f);
  EXPECT_EQ(drive.m_xDrivingProfile.m_fNormalAccel, 28.0f);
  EXPECT_EQ(drive.m_xDrivingProfile.m_fHighSkid, 0.034f);
  // The checks above are non-fatal, so this line is reached and the player is back in its slot
  // even when one of them fails.
  g_globalData.m_axMainCharacters[0] = player;
}

TEST_F(DriveState, WithoutAnAutomaticStartTheCarNeverMovesUntilTheScriptStartsTheCountdown) {
  for (float hz : kRates) {
    SCOPED_TRACE(hz);
    settings->drivingAutoCountdownStart = 0;
    Enter(&Drive());
    Press(kThrottle, 255);
    // Five seconds is well beyond the three-second countdown, so a countdown running without the
    // script would release the car inside this loop.
    for (int frame = 0; frame < (int)(5.0f * hz); ++frame) {
      // A fresh velocity goes in before each frame, so the zeros in x and z must come from the
      // state and not from a car that was at rest anyway. The y value has to pass through
      // untouched.
      SetVector(player->movingTransform->velocityPer60th, 7.0f, -2.0f, 9.0f);
      Frame(hz);
      ASSERT_EQ(Velocity()[0], 0.0f) << frame;
      ASSERT_EQ(Velocity()[2], 0.0f) << frame;
      EXPECT_EQ(Velocity()[1], -2.0f) << "the fall is the simulation's";
    }
    EXPECT_EQ(Drive().m_fStartCountdown, 3.0f);
    EXPECT_TRUE(Drive().m_xDrivingStateBitfield.bStartline);
    // The state's own speed is separate from the node's velocity: it climbs under the throttle
    // while the car is held in place.
    EXPECT_GT(Drive().m_fVelocity, 50.0f) << "the throttle builds the speed up on the line";
    Press(kThrottle, 0);
  }
}

TEST_F(DriveState, TheCountdownLastsThreeSecondsAndAFastReleaseSpinsTheWheelsAtHalfTheSpeed) {
  const struct {
    bool throttle;
    bool wheelSpin;
  } rows[] = {{true, true}, {false, false}};
  for (float hz : kRates)
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << hz << " Hz, throttle " << r.throttle);
      Enter(&Drive());
      // 0x1 is a marker bit beside the held 0x900. The start has to clear exactly the held bits,
      // so the body must end with 0x1 alone.
      body.flags = 0x900u | 0x1u;
      Drive().m_boEnableCountdown = 1;  // as the script's StartDrivingCountdown does
      Press(kThrottle, r.throttle ? 255 : 0);
      int frames = 0;
      float reached = 0.0f;
      // This is the fixture's frame taken apart, because the speed must be read after the input
      // and before the update that halves it. The limit of 1000 frames ends the loop if the car is
      // not released.
      while (Drive().m_xDrivingStateBitfield.bStationary && frames < 1000) {
        Step(1.0f / hz);
        player->m_xStateSystem.Input();
        reached = Drive().m_fVelocity;
        player->m_xStateSystem.Update();
        ++frames;
      }
      EXPECT_GE(frames, (int)(3.0f * hz)) << "three seconds";
      // One extra frame is allowed, as summed frame times may fall just short of three seconds:
      // 150 or 151 frames at 50, 180 or 181 at 60.
      EXPECT_LE(frames, (int)(3.0f * hz) + 1);
      EXPECT_FALSE(Drive().m_xDrivingStateBitfield.bStartline);
      EXPECT_FLOAT_EQ(Drive().m_fVelocity, reached * 0.5f) << "the start halves the speed reached";
      EXPECT_EQ(body.flags, 0x1u) << "the held flags cleared, the others kept";
      if (r.wheelSpin) {
        EXPECT_GT(reached, 35.0f);
        // The update that sets the timer to one second also takes its own frame off, which leaves
        // 0.98 at 50 frames a second and about 0.983 at 60.
        EXPECT_NEAR(Drive().m_fForceSkidTimer, 1.0f - 1.0f / hz, 1e-5f) << "a one-second skid, this frame's spent";
        // The wheels spin as soon as the car moves faster than a skid needs, straight ahead.
        while (!Drive().m_boSkidding && Drive().m_fForceSkidTimer > 0.0f) Frame(hz);
        EXPECT_EQ(Drive().m_boSkidding, 1);
        EXPECT_EQ(Count("StartSoundPositional(" + Hex(Crc(DRIVING_SOUND_SKID))), 1);
      } else {
        EXPECT_EQ(Drive().m_fForceSkidTimer, 0.0f);
      }
      Press(kThrottle, 0);
      Enter(&player->m_xStates.xMove);
      // Emptying the log lets the next row count its skid sound from zero.
      g_scriptCallLog.Clear();
    }
}

TEST_F(DriveState, BrakingReversesToJustBeyondHalfTheTopSpeedAndTheThrottleSettlesJustAboveIt) {
  for (float hz : kRates) {
    SCOPED_TRACE(hz);
    StartRace(hz);
    const float top = Drive().m_xDrivingProfile.m_fNormalMaxVelocity;
    Press(kBrake, 255);
    // The race starts here without throttle, so a single braking frame is enough to bring the
    // speed below zero.
    Frame(hz);
    EXPECT_LT(Drive().m_fVelocity, 0.0f);
    EXPECT_TRUE(Drive().m_xDrivingStateBitfield.bBraking);
    // Twenty seconds give the speed time to settle. With a top speed of 54.5, reverse must end
    // between -27.25 and -32.7, and the throttle below between 54.5 and 59.95.
    Frames(hz, (int)(20.0f * hz));
    EXPECT_LT(Drive().m_fVelocity, -top * 0.5f);
    EXPECT_GT(Drive().m_fVelocity, -top * 0.6f);
    Press(kBrake, 0);
    Press(kThrottle, 255);
    Frames(hz, (int)(20.0f * hz));
    EXPECT_GT(Drive().m_fVelocity, top);
    EXPECT_LT(Drive().m_fVelocity, top * 1.1f);
    // The same equality is expected at both rates, so the node's velocity does not scale with the
    // length of a frame.
    EXPECT_NEAR(Velocity()[2], -Drive().m_fVelocity, 0.01f) << "straight ahead along -z";
    Press(kThrottle, 0);
    Enter(&player->m_xStates.xMove);
  }
}

TEST_F(DriveState, ABoostAboveOneOverridesTheBrakeAndLightsTheFlamesButOneOfOneOrLessDoesNeither) {
  CFWorldNodeEffect* flames[2] = {NewEffect("permflame"), NewEffect("flame3")};
  playerClass->permamentFlameEffect.nodePtr = flames[0];
  playerClass->flameEffect3.nodePtr = flames[1];
  StartRace(60.0f);
  // The flames are put out after the race has started, so an enabled flame further down can only
  // have been lit by a boost.
  for (CFWorldNodeEffect* f : flames) f->SwitchOff(), f->EnableNode(0);
  g_scriptCallLog.Clear();
  Drive().ReceiveSpeedBoost(5.0f, 1.0f, 1.0f);
  EXPECT_FALSE(Drive().m_xDrivingStateBitfield.bAccelerating);
  EXPECT_FALSE(flames[1]->nodeFlags.enabled);
  EXPECT_EQ(Count(Hex(Crc(DRIVING_SOUND_BOOST))), 0);
  // The -12 is an easily recognised value for the flames to pick up when the boost lights them.
  SetVector(player->movingTransform->velocityPer60th, 0.0f, 0.0f, -12.0f);
  Drive().ReceiveSpeedBoost(5.0f, 1.3f, 1.3f);
  EXPECT_TRUE(Drive().m_xDrivingStateBitfield.bAccelerating);
  for (CFWorldNodeEffect* f : flames) {
    EXPECT_TRUE(f->nodeFlags.enabled);
    EXPECT_EQ(f->movingTransform->velocityPer60th[2], -12.0f) << "the flames leave with the car's motion";
  }
  EXPECT_EQ(Count("PlaySound(" + Hex(Crc(DRIVING_SOUND_BOOST))), 1);
  const float before = Drive().m_fVelocity;
  Press(kBrake, 255);
  Frame(60.0f);
  EXPECT_FALSE(Drive().m_xDrivingStateBitfield.bBraking) << "no braking in a boost";
  EXPECT_GT(Drive().m_fVelocity, before);
  Press(kBrake, 0);
  // The checkpoint timer's cancelling call ends the boost and lights nothing.
  Drive().ReceiveSpeedBoost(0.0f, 0.0f, 0.0f);
  // The cancelling call does not remove the boost at once: directly afterwards the object still
  // exists, with a factor of zero.
  ASSERT_NE(Drive().m_pxSpeedBoost, nullptr);
  EXPECT_EQ(Drive().m_pxSpeedBoost->m_fMaxVelFactor, 0.0f);
}

TEST_F(DriveState, FiveNitrosGiveFiveConsecutiveFiveSecondBoostsAndThenNothing) {
  for (float hz : kRates) {
    SCOPED_TRACE(hz);
    // The count is set before the state is entered, and the float counterpart is expected to match
    // it once the race runs.
    Drive().m_nNumNitros = 5;
    StartRace(hz);
    EXPECT_EQ(Drive().m_fNumNitros, 5.0f);
    for (int nitro = 0; nitro < 5; ++nitro) {
      Press(kNitro, 1);
      Frame(hz);
      ASSERT_NE(Drive().m_pxSpeedBoost, nullptr) << nitro;
      EXPECT_EQ(Drive().m_pxSpeedBoost->m_fMaxVelFactor, 1.3f);
      EXPECT_EQ(Drive().m_pxSpeedBoost->m_fAccelFactor, 1.3f);
      // The first nitro leaves 4 and the fifth leaves 0.
      EXPECT_EQ(Drive().m_nNumNitros, 4 - nitro);
      // A press during the boost does nothing.
      Press(kNitro, 0);
      // Releasing and pressing again produces a new edge, so the unchanged count shows that the
      // running boost blocks the nitro, not a missing press.
      Press(kNitro, 1);
      Frame(hz);
      EXPECT_EQ(Drive().m_nNumNitros, 4 - nitro);
      Press(kNitro, 0);
      // Two frames of this boost have already run: the one that fired it and the one with the
      // second press.
      int frames = 2;
      while (Drive().m_pxSpeedBoost && frames < 1000) Frame(hz), ++frames;
      // The tolerance is one and a half frames, which accepts 249 to 251 frames at 50 and 299 to
      // 301 at 60.
      EXPECT_NEAR(frames / hz, 5.0f, 1.5f / hz) << "five seconds";
      EXPECT_FALSE(Drive().m_xDrivingStateBitfield.bAccelerating);
    }
    EXPECT_EQ(Drive().m_fNumNitros, 0.0f);
    Press(kNitro, 1);
    Frame(hz);
    EXPECT_EQ(Drive().m_pxSpeedBoost, nullptr) << "none left";
    // The direct call reports 0 when there is nothing to fire, independently of the button.
    EXPECT_EQ(Drive().FireNitro(), 0);
    Press(kNitro, 0);
    Enter(&player->m_xStates.xMove);
  }
}

TEST_F(DriveState, ALandingRumblesAndSkidsAfterAQuarterSecondInTheAirAndSoundsAfterHalfASecond) {
  const struct {
    float seconds;
    // The rows lie on either side of both limits: 0.2 is below a quarter second, 0.4 is between
    // the two, and 0.7 is beyond half a second.
    bool rumble, sound;
  } rows[] = {{0.2f, false, false}, {0.4f, true, false}, {0.7f, true, true}};
  for (float hz : kRates)
    for (const auto& r : rows) {
      SCOPED_TRACE(testing::Message() << hz << " Hz, " << r.seconds << " s in the air");
      StartRace(hz);
      // At 300 above the floor the wheel rays, 150 long, end well short of it.
      Place(player, 0.0f, 300.0f, 0.0f);
      Frame(hz);  // the wheels find nothing below
      ASSERT_FALSE(Drive().m_boAnyWheelOnGround);
      const CDrivingStateWheel& front = Drive().m_xWheels[0];
      EXPECT_FLOAT_EQ(front.m_vGroundPos[1], front.m_vWheelPos[1] - 150.0f) << "the end of the ray";
      // Adding a half rounds to the nearest frame, so that 0.7 times 50 gives 35 even if the float
      // product falls slightly below it.
      Frames(hz, (int)(r.seconds * hz + 0.5f));
      // The airborne flag goes with the sound's half second, not with the rumble's quarter: after
      // 0.4 seconds it is still clear.
      EXPECT_EQ((bool)Drive().m_xDrivingStateBitfield.bAirborne, r.sound);
      // Earlier rumbles and log entries are dropped here, so what is found after the landing
      // belongs to the landing. Without a rumble the helper returns -1.
      pad->StopAllRumbles();
      g_scriptCallLog.Clear();
      Place(player, 0.0f, 0.0f, 0.0f);
      Frame(hz);  // the wheels find the floor
      ASSERT_TRUE(Drive().m_boAllWheelsOnGround);
      // The landing is handled one frame after the wheels touch, so checking after the previous
      // frame would be too early.
      Frame(hz);  // the landing
      EXPECT_EQ(Rumble(), r.rumble ? 0.8f : -1.0f);
      if (r.rumble) {
        // A landing forces a skid of half a second, less the frame already spent: 0.48 at 50
        // frames a second.
        EXPECT_NEAR(Drive().m_fForceSkidTimer, 0.5f - 1.0f / hz, 1e-5f);
      }
      EXPECT_EQ(Count("PlaySound(" + Hex(Crc(DRIVING_SOUND_LAND))), r.sound ? 1 : 0);
      EXPECT_FALSE(Drive().m_xDrivingStateBitfield.bAirborne);
      EXPECT_EQ(Drive().m_fTimeInAir, 0.0f);
      Enter(&player->m_xStates.xMove);
    }
}

TEST_F(DriveState, SixSecondsInTheAirRestartTheRaceThroughTheDeathState) {
  StartRace(60.0f);
  Place(player, 0.0f, 300.0f, 0.0f);
  // Six seconds are 360 frames at 60, and one more covers the frame in which the wheels first find
  // nothing below.
  Frames(60.0f, 361);
  EXPECT_EQ(Current(), &player->m_xStates.xDeath);
  EXPECT_EQ(Drive().m_fStartCountdown, 3.0f);
}

TEST_F(DriveState, WithoutNitrosTheNitroOverlaySetIsHidden) {
  CFWorldNode* overlay = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), DRIVING_NITRO_OVERLAY_SET);
  for (int nitros : {2, 0}) {
    // The overlay is made visible before each entry, so with no nitros it must be the entry that
    // hides it, and with two the entry must leave it showing.
    overlay->ShowNode(1);
    Drive().m_nNumNitros = nitros;
    Enter(&Drive());
    EXPECT_EQ(overlay->nodeFlags.visible, nitros ? 1u : 0u) << nitros;
    Enter(&player->m_xStates.xMove);
  }
}

TEST_F(DriveState, AfterTheRaceEndsNothingUpdatesUntilTheStateGainsFocusAgain) {
  // The start value is set before the race because entering the state fills the checkpoint timer
  // from it.
  settings->raceCountdownStartValue = 30.0f;
  StartRace(60.0f);
  Frames(60.0f, 10);
  // A timer set by hand to a value above zero would show any update that still counted it down.
  Drive().m_fSparksTimer = 2.0f;
  // The pointer is used again after the state has been left and re-entered, so the test relies on
  // the state keeping the same timer object.
  CDrivingCheckpointTimer* timer = Drive().m_pxCheckpointTimer;
  const float remaining = timer->m_fRemainingTime, countdown = Drive().m_fStartCountdown;
  Drive().EndRace();
  Press(kThrottle, 255);
  Frames(60.0f, 120);
  EXPECT_EQ(timer->m_fRemainingTime, remaining);
  EXPECT_EQ(Drive().m_fStartCountdown, countdown);
  EXPECT_EQ(Drive().m_fSparksTimer, 2.0f);
  Press(kThrottle, 0);
  Enter(&player->m_xStates.xMove);
  Enter(&Drive());
  EXPECT_EQ(Drive().m_boRaceEnded, 0);
  EXPECT_EQ(Drive().m_fStartCountdown, 3.0f);
  EXPECT_EQ(timer->m_fRemainingTime, 30.0f);
}

TEST_F(DriveState, TheTimeOutLosesTheRaceAndItsRestartPutsTheCarBackOnTheStartLine) {
  settings->raceCountdownStartValue = 1.0f;
  // One nitro is fired so that a boost is running at the time-out. The other stays in hand, so a
  // refused press shows as a count still at 1.
  Drive().m_nNumNitros = 2;
  StartRace(50.0f);
  Press(kNitro, 1);
  Frame(50.0f);
  Press(kNitro, 0);
  ASSERT_NE(Drive().m_pxSpeedBoost, nullptr);
  // With the frame that fired the nitro this makes 51 frames, or 1.02 seconds, just past the
  // one-second race.
  Frames(50.0f, 50);
  EXPECT_TRUE(Drive().m_xDrivingMessageBitField.bLoser);
  EXPECT_FALSE(Drive().m_xDrivingMessageBitField.bLowTime) << "a race of one second never crosses ten";
  EXPECT_EQ(Drive().m_pxSpeedBoost, nullptr) << "the time-out cancels the boost";
  // The controls are dead and boosts refused.
  Press(kThrottle, 255);
  Press(kNitro, 1);
  const float speed = Drive().m_fVelocity;
  Frame(50.0f);
  // The speed falls although the throttle is fully pressed.
  EXPECT_LT(Drive().m_fVelocity, speed);
  EXPECT_EQ(Drive().m_pxSpeedBoost, nullptr);
  EXPECT_EQ(Drive().m_nNumNitros, 1);
  Press(kThrottle, 0);
  Press(kNitro, 0);
  // Together with the frame above these are 102 frames, 2.04 seconds at 50 frames a second.
  Frames(50.0f, 101);
  EXPECT_EQ(Current(), &player->m_xStates.xDeath) << "two seconds after the time-out";
  EXPECT_EQ(Drive().m_xDrivingMessageBitField.allBits, 0u);
  // The Death state's respawn in a driving level: the race ended, the driving set-up again.
  Drive().EndRace();
  player->InitDriving(1);
  // The set-up requests the Drive state without entering it. No frame runs here, so the change is
  // applied by hand.
  player->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(Current(), &Drive());
  EXPECT_EQ(Drive().m_boRaceEnded, 0);
  EXPECT_TRUE(Drive().m_xDrivingStateBitfield.bStartline);
  EXPECT_EQ(Drive().m_fStartCountdown, 3.0f);
  EXPECT_EQ(Drive().m_fVelocity, 0.0f);
  EXPECT_EQ(Drive().m_pxCheckpointTimer->m_fRemainingTime, 1.0f);
}

TEST_F(DriveState, TheBonusFlameTextureIsSharedWithAReferenceOfItsOwn) {
  CFWorldNodeEffect* flame = NewEffect("flame");
  // The second effect is a child of the first, and the player's class points at the parent alone,
  // so the swap has to reach the children too.
  CFWorldNodeEffect* inner = AddBare(new ("File", 0, 0x1001) CFWorldNodeEffect(), "inner", flame);
  ASSERT_EQ(flame->children, inner);
  CECDefaultParticleSystem* settingsA = new ("File", 0, 0x1001) CECDefaultParticleSystem();
  CECDefaultParticleSystem* settingsB = new ("File", 0, 0x1001) CECDefaultParticleSystem();
  flame->entityClass = settingsA;
  inner->entityClass = settingsB;
  CFResourceClient* old = new ("File", 0, 0x1001) CFResourceClient();
  CFResourceClient* bonus = new ("File", 0, 0x1001) CFResourceClient();
  old->AddRef(), old->AddRef();  // the loader's (made with it) and the two particle classes'
  settingsA->texture.clientPtr = settingsB->texture.clientPtr = old;
  playerClass->permamentFlameEffect.nodePtr = flame;
  playerClass->flameEffectTexture1.clientPtr = bonus;
  // The selection and both textures must be in place before the state is entered, because the swap
  // happens on entry.
  progress->m_axBonusItemSelections[0].boEffectSelected = 1;
  Enter(&Drive());
  EXPECT_EQ(settingsA->texture.clientPtr, bonus);
  EXPECT_EQ(settingsB->texture.clientPtr, bonus);
  EXPECT_EQ(bonus->refCount, 3) << "each particle class holds its own reference";
  // The old client went from 3 references to 1, while the bonus one rose from 1 to 3.
  EXPECT_EQ(old->refCount, 1) << "the old one given back by both";
  Enter(&player->m_xStates.xMove);
  // This entry finds the bonus texture already in both classes and must not add to its count, or
  // each restart would leave references behind.
  Enter(&Drive());
  EXPECT_EQ(bonus->refCount, 3) << "entering again takes nothing more";
  // The borrowed pointers are cleared before the clients are deleted, so neither the particle
  // classes nor the player's class is left pointing at freed memory.
  settingsA->texture.clientPtr = settingsB->texture.clientPtr = nullptr;
  playerClass->flameEffectTexture1.clientPtr = nullptr;
  delete old;
  delete bonus;
}

}  // namespace
