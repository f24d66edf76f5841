// The main character's game types: a fresh platform level and one entered from a save, the giant and
// the mini-game characters, the frame of a change, cutscenes, leaving the driving and giant types, the
// platform physics and a body material outside the table, and the giant's antenna let go whole.
#include "Effects/FxJacobsLadder.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "player_level_support.h"
#include "Cameras/CCutsceneManager.h"
#include "qfscriptcalllog.h"

namespace {

// Each test gives the level or the character's class a type, runs the set-up once and reads the
// result from the player, the level's checkpoint manager, the body and the simulation. A set-up
// only requests its state, so the tests compare the pending state with a member of the player's
// own state table and need not enter it. CheckCurrentGameType is expected to return 0 on the frame
// that changes the type and 1 once the type has settled. Tests that call InitPlatform,
// DeleteGameTypeData or the destructor directly first set by hand the types those read.
class PlayerGameTypes : public playertest::PlayerLevel {
 protected:
  // The requested state, which is not yet the current one. It stays until something clears it, so
  // the loops that run several set-ups null it before each row.
  Util_CState* Next() { return player->m_xStateSystem.m_nextState; }
  // Compares the whole logged text, so a call has to be spelled out with its arguments and
  // brackets to be found.
  bool Logged(const std::string& call) {
    for (const std::string& c : g_scriptCallLog.calls)
      if (c == call) return true;
    return false;
  }
};

TEST_F(PlayerGameTypes, AFreshPlatformLevelStartsAtTheStartingCheckpointAndAsksForMove) {
  CTriggerBoxCheckpoint* start = Checkpoint("start", 300.0f, -40.0f, false);
  settings->startingCheckpoint.nodePtr = start;
  // The argument is the body's material, an index into the default material table, so row 2 is the
  // one the set-up has to change.
  GiveBody(2);
  // The table is shared by the whole process, so the row is copied here and put back at the end
  // for the tests that follow.
  const _TBMaterialPair saved = bSimDefaultMaterialTable[2];
  // Any value but zero will do: the zero expected below can then only have been written by the
  // set-up.
  bSimDefaultMaterialTable[2].coefficientOfFriction = 0.6f;
  EXPECT_EQ(player->CheckCurrentGameType(), 0) << "the frame of the change";
  EXPECT_EQ(player->m_eCurrentGameType, EPSEGAMETYPE_PLATFORM);
  EXPECT_EQ(level->m_pxCheckpointManager->m_pxCurrentCheckpoint, start);
  EXPECT_EQ(level->m_pxCheckpointManager->m_pxPrimaryCheckpoint, start) << "the starting checkpoint counts as primary";
  EXPECT_TRUE(PrimarySaved());
  EXPECT_FLOAT_EQ(Position()[0], 300.0f);
  EXPECT_FLOAT_EQ(Position()[2], -40.0f);
  EXPECT_EQ(bSimDefaultMaterialTable[2].coefficientOfFriction, 0.0f);
  EXPECT_EQ(simulation.softContactSpring, 4000.0f);
  EXPECT_EQ(Next(), &player->m_xStates.xMove);
  EXPECT_EQ(player->CheckCurrentGameType(), 1);
  // The checks above are EXPECTs, which carry on after a failure, so the row is put back even when
  // one of them fails.
  bSimDefaultMaterialTable[2] = saved;
}

TEST_F(PlayerGameTypes, ABodyMaterialOutsideTheTableLeavesEveryFrictionAlone) {
  _TBMaterialPair before[15];
  memcpy(before, bSimDefaultMaterialTable, sizeof before);
  // The table has 15 rows, indexes 0 to 14. The values -1 and 15 lie just outside its two ends and
  // 1000 lies far beyond.
  for (int material : {-1, 15, 1000}) {
    GiveBody(material);
    // Called directly and not through CheckCurrentGameType, so the set-up runs again on every pass
    // although the game type does not change in between.
    player->InitPlatform(1, 0);
    EXPECT_EQ(memcmp(before, bSimDefaultMaterialTable, sizeof before), 0) << material;
    EXPECT_EQ(simulation.softContactSpring, 4000.0f) << "the contact spring is still set";
    EXPECT_EQ(Next(), &player->m_xStates.xMove);
  }
}

TEST_F(PlayerGameTypes, ALoadedSaveRestoresBothCheckpointsAndClearsTheFlag) {
  CTriggerBoxCheckpoint* first = Checkpoint("first", 100.0f, 0.0f, true);
  CTriggerBoxCheckpoint* later = Checkpoint("later", 700.0f, 20.0f, false);
  // The level's starting checkpoint is the one at 100, so ending up at 700 shows that the save
  // decides the place.
  settings->startingCheckpoint.nodePtr = first;
  CLevelProgress& saved = progress->m_xCurrentLevelProgress;
  saved.m_nSavedPrimaryCheckpointCRC = gametest::N("first");
  saved.m_nSavedCheckpointCRC = gametest::N("later");
  // The flag works once: the change of type uses it and is expected to clear it, so a later set-up
  // does not restore the save again.
  g_globalData.m_uFlags.boLoadedSaveGame = 1;
  EXPECT_EQ(player->CheckCurrentGameType(), 0);
  EXPECT_EQ(g_globalData.m_uFlags.boLoadedSaveGame, 0u);
  EXPECT_EQ(level->m_pxCheckpointManager->m_pxPrimaryCheckpoint, first);
  EXPECT_EQ(level->m_pxCheckpointManager->m_pxCurrentCheckpoint, later);
  EXPECT_FLOAT_EQ(Position()[0], 700.0f) << "at the current checkpoint";
  EXPECT_TRUE(WorkingSaved());
  EXPECT_EQ(Next(), &player->m_xStates.xMove);
}

TEST_F(PlayerGameTypes, RespawnsGoToThePrimaryOrTheCurrentCheckpoint) {
  CTriggerBoxCheckpoint* first = Checkpoint("first", 100.0f, 0.0f, true);
  CTriggerBoxCheckpoint* later = Checkpoint("later", 700.0f, 0.0f, false);
  CCheckpointManager* checkpoints = level->m_pxCheckpointManager;
  // The order matters. Activating the primary checkpoint first and the ordinary one second leaves
  // "first" as primary and "later" as current, which gives the two respawns below different
  // places, 700 and 100.
  checkpoints->SetActiveCheckpoint(first, 0);
  checkpoints->SetActiveCheckpoint(later, 0);
  player->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
  player->InitPlatform(0, 0);
  EXPECT_FLOAT_EQ(Position()[0], 700.0f);
  // A second argument of 1 asks for the primary checkpoint; the call before it, with 0, stayed
  // with the current one.
  player->InitPlatform(0, 1);
  EXPECT_FLOAT_EQ(Position()[0], 100.0f);
  EXPECT_EQ(checkpoints->m_pxCurrentCheckpoint, first) << "the primary checkpoint becomes the current one";
  // A 2.5D level resets its spline travel (a fresh tank) and goes to its track's start, not to a checkpoint.
  level->m_eGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  // InitPlatform is called without CheckCurrentGameType, so the player's type has to be brought in
  // line with the level's by hand.
  player->m_eCurrentGameType = EPSEGAMETYPE_2_5D_PLATFORM;
  Place(player, 5.0f, 0.0f, 0.0f);
  // Place and fuel both start away from the expected results: x goes from 5 to the track's 4, and
  // the tank from 10 to 100.
  player->m_fFuel = 10.0f;
  player->InitPlatform(0, 0);
  EXPECT_FLOAT_EQ(Position()[0], 4.0f);
  EXPECT_FLOAT_EQ(Position()[2], 6.5f);
  EXPECT_EQ(player->m_fFuel, 100.0f);
}

TEST_F(PlayerGameTypes, TheGiantEndsInItsOwnStateWithAScarePointAndLetsItsAntennaGoWhole) {
  // The giant is chosen by the control type in the character's class; the level's own game type is
  // not touched here.
  playerClass->controlType = EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_GIANT_NIMBREL;
  CFxJacobsLadder* antenna = AddBare(new ("File", 0, 0x1001) CFxJacobsLadder(), "antenna");
  // The effect and the crowd must be in place before the type is checked, because the set-up is
  // what links the giant to them.
  playerClass->giantNimbrelAntennaEffect.nodePtr = antenna;
  CFleeingCrowdManager* crowd = AddBare(new ("File", 0, 0x1001) CFleeingCrowdManager(), "crowd");
  level->m_pxFleeingCrowdManager = crowd;
  GiveBody(2);
  EXPECT_EQ(player->CheckCurrentGameType(), 0);
  EXPECT_EQ(Next(), &player->m_xStates.xGiantNimbrel);
  EXPECT_EQ(body.collisionCallback, &CMainCharacterStateGiantNimbrel::NimbrelCollisionCallback)
      << "the giant's collision callback is installed before the change";
  EXPECT_EQ(antenna->m_nNumTransforms, 5) << "the ladder climbs the five antenna pairs";
  // The crowd keeps 4000 away from the giant wherever it walks.
  ASSERT_EQ(crowd->m_un32NoofScarePoints, 1u);
  // Addresses are compared, not coordinates: the scare point refers to the giant's live position,
  // so it follows the giant without being updated.
  EXPECT_EQ((const void*)crowd->m_axScarePoints[0].pvPosition, (const void*)player->transform->position);
  EXPECT_LT(crowd->m_axScarePoints[0].fDuration, 0.0f) << "persistent";
  EXPECT_EQ(crowd->m_axScarePoints[0].fSquaredRadius, 4000.0f * 4000.0f);
  ASSERT_EQ(player->m_pxFxAntenna, antenna);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(player->m_pxNimbrelAntennaLeft[i], nullptr);
    EXPECT_NE(player->m_pxNimbrelAntennaRight[i], nullptr);
  }
  // Out of the giant form: every pointer goes with the transforms, so the next frame touches none.
  level->m_eGameType = EPSEGAMETYPE_DRIVING;
  // The level was put to driving just before, so the platform type expected below can only have
  // been written by this call.
  player->DeleteGameTypeData(0);
  EXPECT_EQ(player->m_pxFxAntenna, nullptr);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(player->m_pxNimbrelAntennaLeft[i], nullptr);
    EXPECT_EQ(player->m_pxNimbrelAntennaRight[i], nullptr);
  }
  EXPECT_EQ(crowd->m_un32NoofScarePoints, 0u) << "the giant's scare point goes with it";
  EXPECT_EQ(level->m_eGameType, EPSEGAMETYPE_PLATFORM) << "the exit sets the level back to platform";
  EXPECT_EQ(body.collisionCallback, &CPropMainCharacter::CommonCollisionCallback) << "the character's own callback again";
  // Nothing is checked afterwards: the update itself is the test, since it runs with the antenna
  // pointers already null.
  player->Update();
  // The crowd was put into the level by hand, so it is taken out by hand before the fixture is
  // torn down.
  level->m_pxFleeingCrowdManager = nullptr;
}

TEST_F(PlayerGameTypes, MiniGameCharactersGetTheirStateAndNoPlatformSetUp) {
  const struct {
    EPSEMainCharacterControlType type;
    Util_CState* state;
  } rows[] = {{EPSEMAIN_CHARACTER_CONTROL_TYPE_WAKEY_SHAKEY_GIANT_NIMBREL, &player->m_xStates.xMiniGame_WakeyShakey},
              {EPSEMAIN_CHARACTER_CONTROL_TYPE_SNEAKY_SNEAKY_NIMBREL, &player->m_xStates.xMiniGame_SneakySneaky},
              {EPSEMAIN_CHARACTER_CONTROL_TYPE_TRAIN_STOPERS_TOBBLE, &player->m_xStates.xMiniGame_TrainStopers}};
  // A starting checkpoint is provided on purpose. With one at x 300 to go to, staying at 0 with no
  // current checkpoint shows that the platform set-up was skipped.
  CTriggerBoxCheckpoint* start = Checkpoint("start", 300.0f, 0.0f, false);
  settings->startingCheckpoint.nodePtr = start;
  for (const auto& r : rows) {
    playerClass->controlType = r.type;
    // Without this the second row would find the game type already settled and request no state.
    player->m_eCurrentGameType = MAIN_CHARACTER_GAME_TYPE_NOT_SET;
    player->m_xStateSystem.m_nextState = nullptr;
    EXPECT_EQ(player->CheckCurrentGameType(), 0);
    EXPECT_EQ(Next(), r.state);
    EXPECT_EQ(level->m_pxCheckpointManager->m_pxCurrentCheckpoint, nullptr);
    EXPECT_FALSE(PrimarySaved());
    EXPECT_FLOAT_EQ(Position()[0], 0.0f);
  }
}

TEST_F(PlayerGameTypes, NothingIsSetUpDuringACutsceneOrWithoutTheLevel) {
  resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_PLAYING;
  EXPECT_EQ(player->CheckCurrentGameType(), 0);
  // The type stays unset, so the change is put off and not lost: the first call with the cutscene
  // over and the sector back makes it.
  EXPECT_EQ(player->m_eCurrentGameType, MAIN_CHARACTER_GAME_TYPE_NOT_SET);
  resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_INACTIVE;
  level->worldSector = nullptr;
  EXPECT_EQ(player->CheckCurrentGameType(), 0);
  EXPECT_EQ(player->m_eCurrentGameType, MAIN_CHARACTER_GAME_TYPE_NOT_SET);
  level->worldSector = sector;
  EXPECT_EQ(player->CheckCurrentGameType(), 0);
  EXPECT_EQ(player->CheckCurrentGameType(), 1);
  resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_PLAYING;
  EXPECT_EQ(player->CheckCurrentGameType(), 0) << "unchanged, but a cutscene plays";
  resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_INACTIVE;
}

TEST_F(PlayerGameTypes, OtherGameTypesStartInMoveAndDrivingInDrive) {
  const struct {
    // A plain int, so that a row can hold the bare value 7; it is cast to the enum where the level
    // gets it.
    int type;
    Util_CState* state;
    const char* call;
  } rows[] = {{EPSEGAMETYPE_NONE, &player->m_xStates.xMove, nullptr},
              {7, &player->m_xStates.xMove, nullptr},
              {EPSEGAMETYPE_DRIVING, &player->m_xStates.xDrive, nullptr},
              {EPSEGAMETYPE_FLYING, &player->m_xStates.xFly, nullptr},
              {EPSEGAMETYPE_2_5D_PLATFORM, &player->m_xStates.xMove, nullptr}};
  // Has to be set before the rows run, since the driving set-up takes its nitro count from the
  // settings.
  settings->drivingNitros = 3;
  GiveBody(0);
  for (const auto& r : rows) {
    g_scriptCallLog.Clear();
    level->m_eGameType = (EPSEGameType)r.type;
    player->m_eCurrentGameType = MAIN_CHARACTER_GAME_TYPE_NOT_SET;
    player->m_xStateSystem.m_nextState = nullptr;
    EXPECT_EQ(player->CheckCurrentGameType(), 0) << r.type;
    EXPECT_EQ(Next(), r.state) << r.type;
    if (r.call) {
      EXPECT_TRUE(Logged(r.call)) << r.type;
    }
    if (r.type == EPSEGAMETYPE_DRIVING) {
      EXPECT_EQ(body.collisionCallback, &CMainCharacterStateDrive::DrivingCollisionCallback) << "the car's callbacks";
      EXPECT_EQ(body.contactCallback, &CMainCharacterStateDrive::DrivingContactCallback);
      // Out of the car: the character's own collision callback, and a platform level.
      player->ExitDriving();
      EXPECT_EQ(body.collisionCallback, &CPropMainCharacter::CommonCollisionCallback);
      EXPECT_EQ(level->m_eGameType, EPSEGAMETYPE_PLATFORM);
    }
  }
  // Read after the whole table, so the flying and 2.5D set-ups that follow the driving one must
  // have left the count alone.
  EXPECT_EQ(player->m_xStates.xDrive.m_nNumNitros, 3);
}

TEST_F(PlayerGameTypes, DestroyingADrivingCharacterSetsTheLevelBackToPlatformButAFlyingOneKeepsItsSpline) {
  const struct {
    EPSEGameType type;
    EPSEGameType levelAfter;
  } rows[] = {{EPSEGAMETYPE_DRIVING, EPSEGAMETYPE_PLATFORM}, {EPSEGAMETYPE_FLYING, EPSEGAMETYPE_FLYING}};
  for (const auto& r : rows) {
    g_scriptCallLog.Clear();
    level->m_eGameType = r.type;
    // A second character, apart from the fixture's player, so that it can be deleted inside the
    // test.
    CPropMainCharacter* driver = new ("File", 0, 0x1001) CPropMainCharacter();
    driver->InitNode();
    // Set directly, so the destructor meets a character of this type although no set-up has run
    // for it.
    driver->m_eCurrentGameType = r.type;
    delete driver;
    EXPECT_EQ(level->m_eGameType, r.levelAfter) << r.type;
    EXPECT_FALSE(Logged("CPropMainCharacter::ExitSplineTravelLevel()"));
  }
}

}  // namespace
