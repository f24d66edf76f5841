// The flying levels: set-up without a camera, a fresh flight and one from a save, the frozen texture
// of the fast control set, the callback restored on exit, the side-on reset; the flight's frame at 50
// and 60 Hz (tilt, backward flight, fuel, beeps, messages, bobbing, the fatal fall-behind), shooting,
// the laser without a start target, and the flight's script actions.
#include <math.h>

#include "flight_support.h"
#include "Game/UtilSaveStream.h"
#include "LevelObjects/CCheckpointManager.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "qexp_Projectile.h"
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "qexp_StartPlayerLaser.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFAnimActorResource.h"
#include "qexp_ShowFlightMessage.h"
#include "qexp_TeleportPlayerToSpline.h"
#include "qfscriptcalllog.h"

namespace {

using flighttest::FlightLevel;

// Only the address of this callback matters: the exit test installs it before the flight and
// compares the pointer afterwards.
static int KeepCallback(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationCollision*, int) { return 1; }

// Adds nothing to the fixture, so that each test can arrange the level, save or player class first
// and then call InitSplineTravelLevel itself.
class Flight : public FlightLevel {};

TEST_F(Flight, WithoutAnActiveCameraNothingIsSetUp) {
  level->m_pxCameraManager->m_pxActiveCamera = nullptr;
  player->m_pxSplineTravelManager = nullptr;
  // 12 is neither empty nor the full 100, so a reset of the tank would show. The manager is
  // cleared by hand for the same reason: if it is still null afterwards, the set-up did not fill
  // it.
  player->m_fFuel = 12.0f;
  EXPECT_EQ(player->InitSplineTravelLevel(), 0);
  EXPECT_EQ(player->m_pxSplineTravelManager, nullptr);
  EXPECT_EQ(player->m_pxSplineCamera, nullptr);
  EXPECT_EQ(player->m_fFuel, 12.0f) << "no reset either";
  player->FlightUpdate(0);  // no spline manager: the flight does nothing
  EXPECT_EQ(player->m_fFuel, 12.0f);
}

TEST_F(Flight, AFreshFlightStartsOnTheTargetSplineWithAFullTankAndTheCheckpointRecorded) {
  CFWorldNodeRoom* startRoom = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "startroom");
  settings->startingRoom.nodePtr = startRoom;
  // Fuel, tilt and spline time all start from used values, so each of the checks below can only
  // pass if the set-up really reset them.
  player->m_fFuel = 3.0f;
  player->m_fFlyTilt = 55.0f;
  travel->ResetSplineTime(40.0f);
  ASSERT_EQ(player->InitSplineTravelLevel(), 1);
  EXPECT_EQ(player->m_pxSplineCamera, camera);
  EXPECT_EQ(player->m_pxSplineTravelManager, travel);
  EXPECT_EQ(player->m_fFuel, 100.0f);
  EXPECT_EQ(player->m_fFlyTilt, 0.0f);
  EXPECT_EQ(level->m_pxCheckpointManager->m_fCurrentTimeCheckpoint, 0.0f) << "recorded at the spline's start";
  // 1000 units a second over one sixtieth gives 16.67. Without the rewind from 40 it would be near
  // 56.67, and a checkpoint recorded after this update instead of before it would hold 16.67, not
  // 0.
  EXPECT_NEAR(travel->m_fTValue, 1000.0f / 60.0f, 1e-3f) << "then one update at the flight speed";
  EXPECT_EQ(travel->m_fSpeed, 1000.0f) << "the profile's flight speed";
  CCheckpointManager* checkpoints = level->m_pxCheckpointManager;
  EXPECT_EQ(checkpoints->m_pxCurrentSplineCheckpoint, travel);
  EXPECT_EQ(checkpoints->m_pxCurrentRoom, startRoom);
  EXPECT_EQ(checkpoints->m_fCurrentSpeedCheckpoint, 1000.0f);
  EXPECT_TRUE(PrimarySaved());
  EXPECT_EQ(player->m_fCurrentBeepDelay, 0.75f);
  EXPECT_EQ(body.flags & 0x100u, 0x100u) << "the flying body flag";
}

// The save names its nodes by CRC, so the two splines and the room must be in the level under
// those names before the set-up looks for them.
TEST_F(Flight, ALoadedSaveRestoresThePreviousThenTheSavedSplineCheckpoint) {
  CSplineManager* earlier = AddBare(new ("File", 0, 0x1001) CSplineManager(), "earlier");
  CFWorldNodeRoom* savedRoom = AddBare(new ("File", 0, 0x1001) CFWorldNodeRoom(), "savedroom");
  CLevelProgress& saved = progress->m_xCurrentLevelProgress;
  saved.m_nPreviousSplineCheckpointCRC = gametest::N("earlier");
  saved.m_nSavedSplineCheckpointCRC = gametest::N("travel");
  saved.m_nSavedSplineRoomCRC = gametest::N("savedroom");
  // Time 30 and speed 700 differ from the 0 and 1000 that a fresh flight records, so a set-up that
  // ignored the save would fail the checks.
  saved.m_fSavedTime = 30.0f, saved.m_fSavedSpeed = 700.0f, saved.m_fSavedDirection = 1.0f;
  g_globalData.m_uFlags.boLoadedSaveGame = 1;
  ASSERT_EQ(player->InitSplineTravelLevel(), 1);
  CCheckpointManager* checkpoints = level->m_pxCheckpointManager;
  EXPECT_EQ(checkpoints->m_pxPreviousSplineCheckpoint, earlier);
  EXPECT_EQ(checkpoints->m_pxCurrentSplineCheckpoint, travel);
  EXPECT_EQ(checkpoints->m_fCurrentTimeCheckpoint, 30.0f);
  EXPECT_EQ(checkpoints->m_fCurrentSpeedCheckpoint, 700.0f);
  EXPECT_EQ(checkpoints->m_fCurrentDirection, 1.0f);
  EXPECT_EQ(checkpoints->m_pxCurrentRoom, savedRoom);
  // The set-up clears the flag once it has used the save.
  EXPECT_EQ(g_globalData.m_uFlags.boLoadedSaveGame, 0u);
}

// The control type of the player class is not itself the index into defFlyingProfiles: 3, 4, 5 and
// 8 map to sets 0 to 3. Set 2 alone freezes the texture animation and set 1 alone flies backwards.
TEST_F(Flight, TheFastControlSetFreezesTheTextureAnimationAndTheControlTypesPickTheirSets) {
  const struct {
    int controlType, set;
    bool frozen;
  } rows[] = {{3, 0, false}, {4, 1, false}, {5, 2, true}, {8, 3, false}};
  CFActorResource& actor = *new ("File", 0, 0x1001) CFActorResource(0u, 0u, 0, 0);
  player->actorResource = &actor;
  for (const auto& r : rows) {
    // Written again for each row, because the row for type 5 leaves speed and frame at 0 and the
    // row for type 8 after it would then look frozen too.
    actor.textureAnimSpeed = 2.0f, actor.textureFixedFrame = 7;
    playerClass->controlType = (EPSEMainCharacterControlType)r.controlType;
    ASSERT_EQ(player->InitSplineTravelLevel(), 1);
    EXPECT_EQ(player->m_nFlyingControlSet, r.set) << r.controlType;
    EXPECT_EQ(player->m_pxControlFlyingProfile, &defFlyingProfiles[r.set]);
    EXPECT_EQ(actor.textureAnimSpeed == 0.0f && actor.textureFixedFrame == 0, r.frozen) << r.controlType;
    EXPECT_EQ(player->m_fFlyBackwards, r.set == 1 ? 1.0f : 0.0f);
  }
  // The player must let go of the actor before it is deleted, or the fixture's teardown would run
  // with a dangling pointer.
  player->actorResource = nullptr;
  delete &actor;
}

// At the second set-up the body already carries the flight's own callback. Were that one
// remembered as the callback to restore, the exit would leave the flight's callback on the body.
TEST_F(Flight, ExitRestoresTheCallbackFromBeforeTheFlightEvenAfterTwoSetUps) {
  player->SetCollisionCallback(&KeepCallback);
  ASSERT_EQ(player->InitSplineTravelLevel(), 1);
  ASSERT_EQ(player->InitSplineTravelLevel(), 1);
  EXPECT_EQ(body.collisionCallback, &CMainCharacterStateFly::CollisionCallback);
  // A message at -1 does not run out by itself, so only the exit can bring it to 0.
  player->m_afMessageTimeLeft[3] = -1.0f;
  player->ExitSplineTravelLevel();
  EXPECT_EQ(body.collisionCallback, &KeepCallback);
  EXPECT_EQ(body.flags & 0x100u, 0u);
  EXPECT_EQ(level->m_eGameType, EPSEGAMETYPE_PLATFORM);
  EXPECT_EQ(player->m_afMessageTimeLeft[3], 0.0f) << "the messages are cleared";
}

TEST_F(Flight, OnlyTheBiplaneStartsItsPropellersAndOnlyTheRocketIdlesUntied) {
  // An animating actor without an instance keeps the requests it is given, the last one last.
  CFAnimatingActorResource* actor =
      new ("File", 0, 0x1001) CFAnimatingActorResource(0, "flyer", 4, (int)FACTORFLAG_ALLOWDEFERREDANIMATION);
  player->actorResource = actor;
  CFWorldNodeEffect* propL = NewEffect("propl");
  CFWorldNodeEffect* propR = NewEffect("propr");
  playerClass->propEffectL.nodePtr = propL;
  playerClass->propEffectR.nodePtr = propR;
  const struct {
    int type;
    const char* idle;
    bool propellers;
  } rows[] = {{0, "breathe", true}, {1, "breathe", false}, {2, "breath2_untied", false}};
  for (const auto& r : rows) {
    // The biplane's row switches both effects on, so they are switched off again here; otherwise
    // the two rows after it would find them running.
    propL->nodeFlags.enabled = propR->nodeFlags.enabled = 0;
    // Emptied so that the last entry read below is a request made in this row. The set-up may
    // queue other animations before the idle, which is why the last one is compared and not the
    // first.
    actor->currQueueLength = 0;
    playerClass->flyingPlayerType = (EPSEFlyingPlayerType)r.type;
    ASSERT_EQ(player->InitSplineTravelLevel(), 1) << r.type;
    ASSERT_GT(actor->currQueueLength, 0) << r.type;
    EXPECT_EQ(actor->animQueueData[actor->currQueueLength - 1].baseAnimCRC, bkStringCRC(r.idle, 0)) << r.type;
    EXPECT_EQ(propL->nodeFlags.enabled == 1 && propR->nodeFlags.enabled == 1, r.propellers) << r.type;
  }
  playerClass->propEffectL.nodePtr = playerClass->propEffectR.nodePtr = nullptr;
  player->actorResource = nullptr;
  delete actor;
}

TEST_F(Flight, TheSideOnResetFacesAgainstTheTrackAtItsStart) {
  // The fixture made both the level and the player flying, so both have to be changed for the
  // set-up to take the side-on way.
  level->m_eGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  player->m_eCurrentGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  level->m_px2_5DTrackSpline = travel;
  // Starts part of the way along, so that standing at the track's start shows that the set-up
  // rewound the spline.
  travel->ResetSplineTime(50.0f);
  ASSERT_EQ(player->InitSplineTravelLevel(), 1);
  EXPECT_FLOAT_EQ(Position()[2], 6.5f) << "at the track's start";
  EXPECT_FLOAT_EQ(player->m_vSplinePosition[2], 6.5f);
  // The character's direction is the track's own, turned half about.
  float q[4], at[4], along[4];
  travel->GetCurrentSplinePosition(at, q);
  bmVanillaQuatToDirection(along, q, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(player->m_vCurrentOrientation[k], -along[k], 1e-4f) << k;
  // The side-on level gets its own contact callback from the same set-up call that serves the
  // flying levels.
  EXPECT_EQ(player->GetContactCallback(), &CPropMainCharacter::Level2_5DContactCallback);
  level->m_px2_5DTrackSpline = nullptr;
}

TEST_F(Flight, ReadingTheRecordSwitchesTheHeadlightAsSavedAndPutsTheFlyerBackAtItsFlyingPlace) {
  CFWorldNodeEffect* headlight = NewEffect("headlight");
  playerClass->headlightEffect.nodePtr = headlight;
  ASSERT_EQ(player->InitSplineTravelLevel(), 1);
  travel->ResetSplineTime(30.0f);
  // An offset from the spline, so that the place checked at the end depends on the saved offset as
  // well as on the saved spline time.
  SetVector(player->m_xFlyTrans.position, 50.0f, -20.0f, 0.0f);
  player->SwitchHeadlight(1, 0);
  ASSERT_EQ(headlight->Flag(FEFFECTFLAG_SHUTTINGDOWN), 0);
  // The record, with the spline camera's (which holds the travel manager's place).
  std::vector<char> record(4096, 0);
  // The save stream works through a pointer to this cursor: writing moves it on, so its distance
  // from the start of the buffer is the length of the record.
  char* cursor = record.data();
  g_ppSaveDataPos = &cursor;
  // UserFunction1 writes the record and UserFunction2 below reads it; the two have to agree on the
  // order and size of what they store.
  player->UserFunction1(nullptr);
  record.resize(cursor - record.data());
  float saved[4];
  // The expected place is taken now, while the spline still stands at 30; after the move to 80 the
  // same call would give another one.
  player->GetFlyingPosition(saved, nullptr, 0.0f, 0);
  // Later: the headlight off, the manager on along the spline, the flyer somewhere else.
  player->SwitchHeadlight(0, 1);
  ASSERT_EQ(headlight->Flag(FEFFECTFLAG_SHUTTINGDOWN), 1);
  travel->ResetSplineTime(80.0f);
  // Both transforms are moved far off, so neither can pass the check by having stayed where it
  // was.
  SetVector(player->transform->position, 900.0f, 900.0f, 900.0f);
  SetVector(player->nextTransform->position, 900.0f, 900.0f, 900.0f);
  cursor = record.data();
  // The end is set to exactly what was written. The cursor must land on it after the read, which
  // shows that reading takes as many bytes as writing produced.
  g_pSaveDataRecordEnd = record.data() + record.size();
  player->UserFunction2(nullptr);
  // Both stream globals point into locals of this test and must be cleared before it returns.
  g_pSaveDataRecordEnd = nullptr;
  g_ppSaveDataPos = nullptr;
  EXPECT_EQ(cursor, record.data() + record.size());
  EXPECT_EQ(player->m_bHeadlight, 1);
  EXPECT_EQ(player->m_nHeadlightType, 0);
  EXPECT_EQ(headlight->Flag(FEFFECTFLAG_SHUTTINGDOWN), 0) << "switched on again";
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(player->transform->position[k], saved[k], 1.0f) << k << ": the spline's place is stored in whole units";
    EXPECT_EQ(player->nextTransform->position[k], player->transform->position[k]) << k;
  }
  playerClass->headlightEffect.nodePtr = nullptr;
}

// --- The flight's frame -----------------------------------------------------------------------------

class FlightFrame : public FlightLevel {
 protected:
  // Sets the flight up before each test and then clears the log, so that counted calls come from
  // the test and not from the set-up.
  void SetUp() override {
    FlightLevel::SetUp();
    ASSERT_EQ(player->InitSplineTravelLevel(), 1);
    g_scriptCallLog.Clear();
  }
};

// A fiftieth of a second is 1.2 sixtieths, which counts as two steps: 1000 falls to 960.4. Half a
// second holds 30 sixtieths, but the tilt decays for only 24 of them, to about 615.8.
TEST_F(FlightFrame, TheTiltDecaysOnceForEveryStartedSixtieth) {
  const struct {
    float seconds;
    float factor;
  } rows[] = {{1.0f / 50.0f, 0.98f * 0.98f}, {1.0f / 60.0f, 0.98f}, {0.5f, powf(0.98f, 24.0f)}};
  for (const auto& r : rows) {
    Step(r.seconds);
    player->m_fFlyTilt = 1000.0f;
    // Zeroed so that the roll of the spline does not add to the tilt and the decay can be measured
    // alone.
    travel->m_fRollRate = 0.0f;
    player->FlightUpdate(1);
    EXPECT_NEAR(player->m_fFlyTilt, 1000.0f * r.factor, 1e-2f) << r.seconds;
  }
}

TEST_F(FlightFrame, FlyingBackwardInvertsTheStickAndTheBankAndPitchesUp) {
  const struct {
    float backwards;
    float xVelocity;  // after one frame of a full right stick
  } rows[] = {{0.0f, -1.2f}, {1.0f, 1.2f}};
  float noseHeight[2];
  for (const auto& r : rows) {
    player->m_fFlyBackwards = r.backwards;
    // Velocity and offset go back to zero for each row, since the stick adds to the velocity that
    // is there and the second row must start like the first.
    SetVector(player->m_xFlyTrans.velocityPer60th, 0.0f, 0.0f, 0.0f);
    SetVector(player->m_xFlyTrans.position, 0.0f, 0.0f, 0.0f);
    player->m_xControlData.vRawStickVector[0] = 1.0f;
    player->m_xControlData.vRawStickVector[2] = 0.0f;
    Step(1.0f / 60.0f);
    player->FlightInput(0);
    EXPECT_FLOAT_EQ(player->m_xFlyTrans.velocityPer60th[0], r.xVelocity) << r.backwards;
    // The attitude: the spline is straight (its frame the identity), the character turns towards it.
    player->m_fFlyTilt = 0.0f;
    // The character turns towards its attitude from where it stands, so it starts each row level;
    // what is left of the first row's pitch would otherwise go into the second.
    player->nextTransform->orientation[0] = player->nextTransform->orientation[1] = 0.0f;
    player->nextTransform->orientation[2] = 0.0f, player->nextTransform->orientation[3] = 1.0f;
    player->FlightUpdate(1);
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    memcpy(q, player->nextTransform->orientation, sizeof q);
    // The forward axis turned by the new orientation: its y is above zero when the nose points up
    // and below when it points down.
    float forward[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(q, forward);
    noseHeight[&r - rows] = forward[1];
  }
  // Down 10 degrees forward, up 27 backward: the nose moves the other way, and further.
  EXPECT_LT(noseHeight[0] * noseHeight[1], 0.0f);
  // One update need not complete the turn, so the heights are compared with each other and not
  // with fixed angles. An equal share of 27 and of 10 degrees gives a ratio near 2.7, which clears
  // the factor of 2.
  EXPECT_GT(fabsf(noseHeight[1]), 2.0f * fabsf(noseHeight[0]));
}

TEST_F(FlightFrame, FuelFallsByItsRateAndBeepsFasterAsItRunsLow) {
  Step(1.0f);
  travel->SetSpeed(1000.0f);
  player->m_fFuel = 50.0f;
  player->FlightUpdate(0);
  // At speed 1000 one second costs 3.5 units of fuel. The 46.5 left is above the 25 at which the
  // warning starts.
  EXPECT_FLOAT_EQ(player->m_fFuel, 46.5f);
  EXPECT_EQ(player->m_boFuelGettingLow, 0);
  // The beep delay after a beep at each fuel level (a full delay waited first).
  const struct {
    // The delay falls in a line from 0.75 at 25 units of fuel to 0.3 at 13.75, which is 0.04 a
    // unit: at 20 it is 0.75 - 5 * 0.04 = 0.55. At 5 the line would give -0.05, so the delay is
    // held at 0.3. Exactly 25 does not count as low.
    float fuel, delay;
    bool low;
  } rows[] = {{24.9f, 0.746f, true}, {20.0f, 0.55f, true}, {13.75f, 0.3f, true}, {5.0f, 0.3f, true}, {25.0f, 0.75f, false}};
  CGameProgress* saved = g_globalData.m_pxGameProgress;
  for (const auto& r : rows) {
    // Set beforehand so that the row at 25 shows the warning being taken back, and not merely left
    // off.
    player->m_boFuelGettingLow = 1;
    player->m_fCurrentBeepDelay = 0.75f;
    player->m_fFuelBeepTimer = 0.0f;
    player->m_fFuel = r.fuel;
    g_scriptCallLog.Clear();
    // As long as the full delay, so the timer, started at 0, comes due within this one call.
    Step(0.75f);
    player->UpdateFuelBeepWarning();
    EXPECT_EQ(player->m_boFuelGettingLow, r.low ? 1 : 0) << r.fuel;
    EXPECT_NEAR(player->m_fCurrentBeepDelay, r.delay, 1e-3f) << r.fuel;
    EXPECT_EQ(Count(Hex(bkStringCRC("s_low_fuel_bleep.wav", 0))), r.low ? 1 : 0) << r.fuel;
  }
  g_globalData.m_pxGameProgress = saved;
}

TEST_F(FlightFrame, MessagesAtMinusOneStayAndTimedOnesClearTheFrameAfterZero) {
  Step(0.1f);
  player->m_afMessageTimeLeft[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_LEFT] = -1.0f;
  player->m_afMessageTimeLeft[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_UP] = 0.15f;
  // Each message has its own bit, counted down from the top one: left is the top bit, up the one
  // two places below it.
  const unsigned int left = 0x80000000u, up = 0x80000000u >> 2;
  const struct {
    bool upShown;
    // In steps of 0.1 the time goes from 0.15 to 0.05 and then to 0, not to -0.05. The message is
    // still shown in the frame that reaches 0, and its bit goes in the next.
    float upLeft;
  } frames[] = {{true, 0.05f}, {true, 0.0f}, {false, 0.0f}};
  for (const auto& f : frames) {
    player->FlightUpdate(1);
    EXPECT_NE(player->m_xWarningFlags & left, 0u);
    EXPECT_EQ((player->m_xWarningFlags & up) != 0, f.upShown);
    EXPECT_NEAR(player->m_afMessageTimeLeft[EPSEFLIGHT_MESSAGE_TYPE_MESSAGE_UP], f.upLeft, 1e-5f);
  }
  player->ClearMessages();
  EXPECT_EQ(player->m_xWarningFlags, 0u);
}

TEST_F(FlightFrame, WithoutShakeTheBobbingStillMovesTheVelocity) {
  Step(1.0f / 60.0f);
  // The bobbing follows the running time, so it is fixed here. This has to come after Step, which
  // adds the frame's length to the same clock.
  CFSystem::timeRunningSeconds = 0.5f;
  player->m_fShakeLevel = 0.0f;
  player->m_uFlightEffects = 0;
  SetVector(player->movingTransform->velocityPer60th, 0.0f, 0.0f, 0.0f);
  // At the flying point: no catching up, so the velocity is the bobbing alone.
  float at[4];
  player->GetFlyingPosition(at, nullptr, 0.0f, 0);
  Place(player, at[0], at[1], at[2]);
  player->FlightUpdate(1);
  const float t = 0.5f;
  const float* v = player->movingTransform->velocityPer60th;
  // At half a second the three parts are about 7.88, 0.61 and 3.27, far enough from zero for a
  // missing bobbing to show.
  EXPECT_NEAR(v[0], sinf(2.8f * t) * 8.0f, 1e-3f);
  EXPECT_NEAR(v[1], (cosf(3.9f * t) + sinf(4.8f * t)) * 2.0f, 1e-3f);
  EXPECT_NEAR(v[2], cosf(2.3f * t) * 8.0f, 1e-3f);
}

TEST_F(FlightFrame, HeldByTheLevelTheFastFlyerKeepsBobbingWithoutUsingFuel) {
  const struct {
    int controlType;
    bool bobs;
  } rows[] = {{5, true}, {3, false}};
  for (const auto& r : rows) {
    // The flight is not set up again for the row, so Update has to go by the changed control type
    // of the class by itself.
    playerClass->controlType = (EPSEMainCharacterControlType)r.controlType;
    player->m_eCurrentGameType = level->m_eGameType;
    level->m_uUpdateFlags.boPlayer = 0;
    travel->SetSpeed(1000.0f);
    player->m_fFuel = 50.0f;
    Step(1.0f / 60.0f);
    CFSystem::timeRunningSeconds = 0.5f;
    SetVector(player->movingTransform->velocityPer60th, 0.0f, 0.0f, 0.0f);
    player->m_bHeld = 1;
    player->Update();
    // At this time the bobbing along z is about 3.27, so a velocity of zero means that there was
    // none.
    EXPECT_EQ(player->movingTransform->velocityPer60th[2] != 0.0f, r.bobs) << r.controlType;
    // Compared exactly: one sixtieth of normal flight would take about 0.058 from the tank.
    EXPECT_EQ(player->m_fFuel, 50.0f);
  }
  level->m_uUpdateFlags.boPlayer = 1;
  player->m_bHeld = 0;
}

TEST_F(FlightFrame, FallingTooFarBehindKillsUnlessGodModeTeleportsBack) {
  for (int god : {0, 1}) {
    player->m_bGodMode = god;
    // The death asked for in the first round must not be left waiting, or the round in god mode
    // would find it and fail.
    player->m_xStateSystem.m_nextState = nullptr;
    Place(player, 4.0f, 9.0f, -5000.0f);
    Step(1.0f / 60.0f);
    player->FlightUpdate(0);
    if (!god) {
      EXPECT_EQ(Next(), &player->m_xStates.xDeath);
    } else {
      EXPECT_NE(Next(), &player->m_xStates.xDeath);
      EXPECT_GT(Position()[2], 0.0f) << "back at the flying point";
    }
  }
  player->m_bGodMode = 0;
}

TEST_F(FlightFrame, ALaserWithoutAStartTargetKeepsItsTimingButIsNeitherAimedNorChecked) {
  CFWorldNodeEffect* beam = NewEffect("beam");
  CPropGiantNimbrelBoss boss;
  // The beam belongs to the boss, so the laser needs a boss in the global data even when it has no
  // target.
  boss.lazerEffect = beam;
  g_globalData.m_pxGiantNimbrel = &boss;
  CFStartPlayerLaser start;
  start.duration = 0.1f;
  CPropMainCharacter::StartPlayerLaser(&start);
  ASSERT_EQ(player->m_bLaserEye, 1);
  ASSERT_EQ(player->m_pxLaserTarget[0], nullptr);
  Step(0.06f);
  player->FlightUpdate(1);
  EXPECT_EQ(player->m_boLaserActive, 1) << "the laser's sound started";
  EXPECT_EQ(Count("CPropMainCharacter::Hit("), 0) << "no hit test without a target";
  // Step is not called again, so this update also lasts 0.06 seconds: of the 0.1 there was 0.04
  // left, and now the laser ends. Its time then goes to -1, the value for no laser.
  player->FlightUpdate(1);
  EXPECT_EQ(player->m_bLaserEye, 0) << "its time ran out";
  EXPECT_EQ(player->m_fLaserActiveTime, -1.0f);
  EXPECT_EQ(player->m_boLaserActive, 0);
  // The boss is a local of this test, so the global pointer to it must not outlive the test.
  g_globalData.m_pxGiantNimbrel = nullptr;
}

TEST_F(FlightFrame, AShotPressFiresOneSoundAndASecondPressWithinTheRateNothing) {
  // Two shots in the level's pool.
  CProjectileManager* projectiles = level->m_pxProjectileManager;
  ASSERT_NE(projectiles, nullptr);
  CIECProjectile* ec = new ("File", 0, 0x1001) CIECProjectile();
  ec->projectilePSD.type = EPSEPROJECTILE_TYPE_PROJECTILETYPE1;
  CPropProjectile* shots[2];
  for (int i = 0; i < 2; ++i) {
    shots[i] = AddBare(new ("File", 0, 0x1001) CPropProjectile(), i ? "shot2" : "shot1");
    shots[i]->entityClass = ec;
    // The free list, the palette and the count must agree on index 0, the only type the manager
    // knows here, with both shots free because one press takes a pair.
    projectiles->m_axFreeProjectiles[0].AddEntry(shots[i], 1);
  }
  projectiles->m_apxProjectilePalette[0] = shots[0];
  projectiles->m_anMaxProjectilesOfType[0] = 2;
  projectiles->m_nProjectilesTypes = 1;
  // The spread of the pair is measured along x alone below, so the flyer must not be rolled.
  player->m_fFlyRoll = 0.0f;
  float flying[4];
  player->GetFlyingPosition(flying, nullptr, 0.0f, 0);
  player->m_boEnableShooting = 1;
  // An easily found value: the sound context writes the CRC of a started sound into the log, where
  // Count looks for it.
  player->m_xFlyingSoundCRCS.m_nFlyingFiringCRC = 0xF1F1F1F1u;
  player->m_fLastShotTime = 0.0f;
  const struct {
    float now;
    bool fires;
  } presses[] = {{10.0f, true}, {10.1f, false}, {10.3f, true}};
  // The press at 10.1 comes 0.1 seconds after a shot and is refused, the one at 10.3 is let
  // through. A press that fires adds one sound, though two shots leave.
  int expected = 0;
  for (const auto& p : presses) {
    CFSystem::timeRunningSeconds = p.now;
    player->m_xControlData.m_uFlags = CONTROL_boJump;
    player->FlightShootingUpdate();
    if (p.fires) ++expected;
    EXPECT_EQ(Count("F1F1F1F1"), expected) << p.now;
    if (p.now == 10.0f) {
      // Both shots spread 80 to either side, 100 ahead of the flying point.
      float xs[2];
      for (int i = 0; i < 2; ++i) {
        const float* at = shots[i]->nextTransform->position;
        EXPECT_NEAR(at[2], flying[2] + 100.0f, 1e-3f) << i;
        xs[i] = at[0] - flying[0];
      }
      // The smaller and the larger offset are compared, so it does not matter which shot of the
      // pool goes to which side.
      EXPECT_NEAR(fminf(xs[0], xs[1]), -80.0f, 1e-3f);
      EXPECT_NEAR(fmaxf(xs[0], xs[1]), 80.0f, 1e-3f);
    }
  }
  player->m_boEnableShooting = 0;
  // Long after the last shot, so the firing rate cannot be what holds the shot back.
  CFSystem::timeRunningSeconds = 20.0f;
  player->FlightShootingUpdate();
  EXPECT_EQ(Count("F1F1F1F1"), expected) << "shooting disabled";
  // The shots share one entity class and stay in the level until teardown, so they must let go of
  // it before it is deleted.
  for (CPropProjectile* shot : shots) shot->entityClass = nullptr;
  delete ec;
}

// Types 0 to 6 are accepted; 7, 15 and -1 must leave the message times untouched.
TEST_F(FlightFrame, ScriptActionsShowOnlyTheFirstSevenMessagesAndTeleportOnlyInFlight) {
  const struct {
    int type;
    bool set;
  } rows[] = {{0, true}, {6, true}, {7, false}, {15, false}, {-1, false}};
  for (const auto& r : rows) {
    player->ClearMessages();
    CFShowFlightMessage b;
    b.messageType = (EPSEFlightMessageType)r.type;
    b.duration = 2.0f;
    ShowFlightMessage(&b);
    float sum = 0.0f;
    // Summing the whole array also shows that a refused type did not end up in the slot of another
    // message.
    for (float t : player->m_afMessageTimeLeft) sum += t;
    EXPECT_EQ(sum, r.set ? 2.0f : 0.0f) << r.type;
  }
  CSplineManager* other = AddBare(new ("File", 0, 0x1001) CSplineManager(), "other");
  gametest::StraightSpline(other, {{500.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 100.0f}});
  // A spline built by hand has not been through the level's loading, so its fix-up passes are run
  // here, in order, before it is used.
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) other->PostLoadFixup(level, pass);
  CFTeleportPlayerToSpline t;
  t.targetSpline.nodePtr = other;
  // Only the player's own game type is changed while the level stays a flying one, so it is the
  // player's that decides whether the teleport happens.
  player->m_eCurrentGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  Place(player, 1.0f, 2.0f, 3.0f);
  TeleportPlayerToSpline(&t);
  EXPECT_FLOAT_EQ(Position()[0], 1.0f) << "not in a flying level";
  player->m_eCurrentGameType = EPSEGAMETYPE_FLYING;
  TeleportPlayerToSpline(&t);
  EXPECT_FLOAT_EQ(Position()[0], 500.0f) << "onto the other spline's start";
}

}  // namespace
