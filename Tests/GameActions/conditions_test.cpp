// The game's script conditions, each read from a script entry and tested against the stand-ins: true
// and false for what each reads, false for a missing node, a node of another class or a missing
// manager, and the two that come out true without anything to test.
#include <functional>

#include "LevelObjects/CPropPickup.h"
#include "../WorldRuntime/node_support.h"
#include "script_support.h"
#include "MiniGames/CAsteroidsController.h"
#include "MiniGames/CScrapScrambleController.h"
#include "MiniGames/CSneakySneakyController.h"
#include "MiniGames/CWakeyShakeyController.h"

namespace {

using namespace gametest;
using qftools::WsActionEntry;
using worldtest::TestNode;

// Starts an entry that carries just the action's name; the rows chain Set calls to give it values.
// Without one, as in the missing-manager test, the condition meets an entry with no values given.
WsActionEntry E(const char* action) { return WsActionEntry(action); }

class GameConditions : public ScriptTest {
 protected:
  // One question to one condition. Its place in the table matters, since a row may lean on what an
  // earlier row arranged.
  struct Row {
    const char* what;
    WsActionEntry entry;
    // Left null when the row is to be tested against the state that the rows before it left
    // behind.
    std::function<void()> arrange;  // runs before the test
    int expected;
  };
  // Runs the rows in order on one level and resets nothing between them, so an arrange step lasts
  // for the rows below. Moving, removing or inserting a row can therefore change the answer of a
  // later one.
  void RunTable(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.entry.action) + ": " + row.what);
      // Calling an empty std::function throws, so rows with a null arrange step have to be passed
      // over here.
      if (row.arrange) row.arrange();
      // Both sides are reduced to true or false, so a condition may answer with any nonzero value
      // here. The tests below that call Test directly compare with exactly 1 or 0.
      EXPECT_EQ(Test(row.entry) != 0, row.expected != 0);
    }
  }
};

TEST_F(GameConditions, EachConditionReadsItsState) {
  CPropCharacter* grunt = Add(new ("File", 0, 0x1001) CPropCharacter(), "grunt", {EFENTITYCLASSID_CHARACTER});
  // A plain node that exists but has no game class, used where a condition must tell a wrong kind
  // of node from the right one.
  AddBare(new ("File", 0, 0x1001) TestNode(), "lamp");
  CConversation* talk = Add(new ("File", 0, 0x1001) CConversation(), "talk");
  CMiniGameBase* game = Add(new ("File", 0, 0x1001) CMiniGameBase(), "minigame");
  CScrapScrambleController* scrap = Add(new ("File", 0, 0x1001) CScrapScrambleController(), "scrap");
  CWakeyShakeyController* wakey = Add(new ("File", 0, 0x1001) CWakeyShakeyController(), "wakey");
  CAsteroidsController* asteroids = Add(new ("File", 0, 0x1001) CAsteroidsController(), "asteroids");
  CSneakySneakyController* sneaky = Add(new ("File", 0, 0x1001) CSneakySneakyController(), "sneaky");
  CPropObjectMover* mover = Add(new ("File", 0, 0x1001) CPropObjectMover(), "mover");
  CPropMotionControlledObject* motion = Add(new ("File", 0, 0x1001) CPropMotionControlledObject(), "motion");
  // One row sets the windmill to 9.5 and asks for 10, which is false. The next asks for 9.5 with
  // the power unchanged and is true, so an amount that is exactly reached counts.
  CPropWindmill* windmill = Add(new ("File", 0, 0x1001) CPropWindmill(), "windmill");
  CPropPowerGenerator* generator = Add(new ("File", 0, 0x1001) CPropPowerGenerator(), "generator", {EFENTITYCLASSID_POWER_GENERATOR});
  CPropHitCharger* charger = Add(new ("File", 0, 0x1001) CPropHitCharger(), "charger", {EFENTITYCLASSID_HIT_CHARGER});
  CPropHitCharger* fakeCharger = Add(new ("File", 0, 0x1001) CPropHitCharger(), "fakecharger", {EFENTITYCLASSID_PROP_PICKUP});  // a class of another kind
  // Objectives of groups 3 and 4; the barrel is an objective of its class but does not handle objectives.
  CPropLevelObjectivePickup* medal = AddBare(new ("File", 0, 0x1001) CPropLevelObjectivePickup(), "medal");
  // The group number comes from the entity class and not from the node, so the class has to be
  // attached before the medal is added to the progress further down.
  CIECPropLevelObjectivePickup* medalClass = new ("File", 0, 0x1001) CIECPropLevelObjectivePickup();
  medalClass->levelObjectivePSD.levelObjectiveGroupID = (EPSELevelObjectiveGroupType)3;
  medal->entityClass = medalClass;
  CPropGameObject* barrel = AddBare(new ("File", 0, 0x1001) CPropGameObject(), "barrel");
  CIECGameObject* barrelClass = new ("File", 0, 0x1001) CIECGameObject();
  // The barrel shares group 3 with the medal. Its row runs after the medal's objective has been
  // completed in that group and still expects false.
  barrelClass->levelObjectivePSD = {1, (EPSELevelObjectiveGroupType)3};
  barrel->entityClass = barrelClass;
  CRefPointObjectiveSpritePickup* star = AddBare(new ("File", 0, 0x1001) CRefPointObjectiveSpritePickup(), "star");
  CECObjectiveSpritePickup* starClass = new ("File", 0, 0x1001) CECObjectiveSpritePickup();
  starClass->levelObjectivePSD = {1, (EPSELevelObjectiveGroupType)4};
  star->entityClass = starClass;
  CFActorResource actor(0, "grunt", 0, 0);
  // Answers that an animation is playing without any animation data, so that the true side of
  // IsAnimating can be reached. The plain actor above serves for the resting case.
  struct PlayingActor : public CFActorResource {
    PlayingActor() : CFActorResource(0, "playing", 0, 0) {}
    int IsAnimPlaying() override { return 1; }
  } playing;
  CCutsceneManager* cutscenes = resident->m_pxCutsceneManager;
  CCutsceneCameraNode* shot = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), "cutscene");
  CConversationManager* conversations = resident->m_pxConversationManager;
  // Shared by three rows: before the player operates anything, while it operates this mover, and
  // after its operate state is switched off.
  const WsActionEntry winching = E("IsCharacterWinching").Set("character", {Nd("player")}).Set("winch", {Nd("mover")});
  // The entries are built here at once, but the arrange steps capture by reference and run later,
  // row by row. Rows for flags write the whole word, so setting 0x40000000 also clears the
  // 0x80000000 of the row before. The last vase row sets 0xE0000000, the three neighbouring bits
  // without 0x10000000, and expects false.
  const std::vector<Row> rows = {
      {"not defeated", E("IsCharacterDefeated").Set("character", {Nd("grunt")}), nullptr, 0},
      {"defeated", E("IsCharacterDefeated").Set("character", {Nd("grunt")}), [&] { grunt->m_boDefeated = 1; }, 1},
      {"not a character", E("IsCharacterDefeated").Set("character", {Nd("lamp")}), nullptr, 0},
      {"no cutscene", E("IsCutsceneActive").Set("cutsceneCamera", {Nd("cutscene")}), nullptr, 0},
      {"its cutscene", E("IsCutsceneActive").Set("cutsceneCamera", {Nd("cutscene")}), [&] { cutscenes->StartFullCutscene(shot, 0, 0, 1); }, 1},
      {"another camera's", E("IsCutsceneActive").Set("cutsceneCamera", {Nd("grunt")}), nullptr, 0},
      {"bars off", E("AreCutsceneBarsOnScreen"), [&] { resident->m_xCutsceneBarFade.m_value = 0.0f; }, 0},
      {"bars on", E("AreCutsceneBarsOnScreen"), [&] { resident->m_xCutsceneBarFade.m_value = 0.1f; }, 1},
      {"story mode", E("InFreeMode"), [&] { g_globalData.m_uFlags.boStoryMode = 1; }, 0},
      {"free mode", E("InFreeMode"), [&] { g_globalData.m_uFlags.boStoryMode = 0; }, 1},
      {"no actor", E("IsAnimating").Set("prop", {Nd("grunt")}), nullptr, 0},
      {"an actor at rest", E("IsAnimating").Set("prop", {Nd("grunt")}), [&] { grunt->actorResource = &actor; }, 0},
      {"an actor playing", E("IsAnimating").Set("prop", {Nd("grunt")}), [&] { grunt->actorResource = &playing; }, 1},
      {"not winching", winching, nullptr, 0},
      {"winching this winch", winching, [&] {
         // Puts the player in its operate state with this mover as the object. The next row clears
         // m_boStateActive alone and expects false, so the state and the mover are not enough
         // without that flag.
         player->m_xStateSystem.ChangeToState(&player->m_xStates.xOperate);
         player->m_xStateSystem.CheckForStateChange();
         player->m_xStates.xOperate.m_boStateActive = 1;
         player->m_xStates.xOperate.m_pxObjectMover = mover;
       }, 1},
      {"its operate state not active", winching, [&] { player->m_xStates.xOperate.m_boStateActive = 0; }, 0},
      {"objective open", E("IsHUDObjectiveComplete").Set("objectiveID", {2}), [&] {
         // Clearing first leaves group 2 with the one objective registered here. The group rows
         // below depend on it: once it is completed, asking for one is true and asking for two is
         // false.
         progress->ClearAllObjectives();
         progress->RegisterObjective(2);
       }, 0},
      {"objective done", E("IsHUDObjectiveComplete").Set("objectiveID", {2}), [&] { progress->SetObjectiveCompleted(2, 0); }, 1},
      {"one of the group achieved", E("AreNumObjectivesFromGroupAchieved").Set("objectiveID", {2}).Set("numObjectives", {1}), nullptr, 1},
      {"two asked", E("AreNumObjectivesFromGroupAchieved").Set("objectiveID", {2}).Set("numObjectives", {2}), nullptr, 0},
      {"objective pickup open", E("HudObjectiveCollected").Set("node", {Nd("medal")}), [&] {
         // The star is added here as well, although its own row comes later; that row just
         // completes it.
         progress->AddObjective(medal);
         progress->AddObjective(star);
       }, 0},
      {"objective pickup", E("HudObjectiveCollected").Set("node", {Nd("medal")}), [&] {
         // The ID is read when the row runs, after the row above has added the medal, and not when
         // the table is built.
         progress->SetObjectiveCompleted(3, medal->m_nObjectiveID);
       }, 1},
      {"objective game object", E("HudObjectiveCollected").Set("node", {Nd("barrel")}), nullptr, 0},
      {"objective sprite", E("HudObjectiveCollected").Set("node", {Nd("star")}), [&] {
         progress->SetObjectiveCompleted(4, star->m_nObjectiveID);
       }, 1},
      {"no objective class", E("HudObjectiveCollected").Set("node", {Nd("grunt")}), nullptr, 0},
      {"conversation node idle", E("IsConversationActive").Set("conversation", {Nd("talk")}), nullptr, 0},
      {"conversation node active", E("IsConversationActive").Set("conversation", {Nd("talk")}), [&] { talk->m_xConversationFlags.boActive = 1; }, 1},
      {"no node, manager idle", E("IsConversationActive"), nullptr, 0},
      {"no node, any simple conversation", E("IsConversationActive"), [&] {
         conversations->m_xConversationFlags.boActive = 1;
         conversations->m_unBaseLineCRC = 0x77;
       }, 1},
      {"no node, its base line", E("IsConversationActive").Set("conversationBaseLine", {1, 0x77}), nullptr, 1},
      {"no node, another base line", E("IsConversationActive").Set("conversationBaseLine", {1, 0x78}), nullptr, 0},
      {"not played", E("HasConversationPlayed").Set("conversation", {Nd("talk")}), nullptr, 0},
      {"played", E("HasConversationPlayed").Set("conversation", {Nd("talk")}), [&] { talk->m_xConversationFlags.allFlags = 0x40000000u; }, 1},
      {"mini-game running", E("HasMiniGameFinished").Set("miniGame", {Nd("minigame")}), [&] { level->m_pxMiniGameManager->m_pxMiniGame = game; }, 0},
      {"mini-game over", E("HasMiniGameFinished").Set("miniGame", {Nd("minigame")}), [&] { level->m_pxMiniGameManager->m_pxMiniGame = nullptr; }, 1},
      {"not a mini-game", E("HasMiniGameFinished").Set("miniGame", {Nd("lamp")}), nullptr, 0},
      {"not won", E("HasWonMiniGame").Set("minigameNode", {Nd("minigame")}), [&] { game->m_boSuccess = 0; }, 0},
      {"won", E("HasWonMiniGame").Set("minigameNode", {Nd("minigame")}), [&] { game->m_boSuccess = 1; }, 1},
      {"right bucket", E("PlacedPieceInCorrectBucket").Set("scrapGameManager", {Nd("scrap")}), [&] { scrap->m_pxInfoFlags.allFlags = 0x80000000u; }, 1},
      {"not the wrong one", E("PlacedPieceInWrongBucket").Set("scrapGameManager", {Nd("scrap")}), nullptr, 0},
      {"wrong bucket", E("PlacedPieceInWrongBucket").Set("scrapGameManager", {Nd("scrap")}), [&] { scrap->m_pxInfoFlags.allFlags = 0x40000000u; }, 1},
      {"another controller", E("PlacedPieceInWrongBucket").Set("scrapGameManager", {Nd("wakey")}), nullptr, 0},
      {"floor cleared", E("HasClearedFloor").Set("wakeyShakeyGameManager", {Nd("wakey")}), [&] { wakey->m_pxInfoFlags.unAllFlags = 0x80000000u; }, 1},
      {"combination right", E("CombinationWrong").Set("wakeyShakeyGameManager", {Nd("wakey")}), nullptr, 0},
      {"combination wrong", E("CombinationWrong").Set("wakeyShakeyGameManager", {Nd("wakey")}), [&] { wakey->m_pxInfoFlags.unAllFlags = 0x40000000u; }, 1},
      {"asteroid", E("AsteroidDestroyed").Set("asteroidGameManager", {Nd("asteroids")}), [&] { asteroids->m_pxInfoFlags.allFlags = 0x80000000u; }, 1},
      {"shield", E("ShieldHasBeenHit").Set("asteroidGameManager", {Nd("asteroids")}), nullptr, 0},
      {"shield hit", E("ShieldHasBeenHit").Set("asteroidGameManager", {Nd("asteroids")}), [&] { asteroids->m_pxInfoFlags.allFlags = 0x40000000u; }, 1},
      {"undetected", E("NotDetectedByTheBunlet").Set("sneakyGameManager", {Nd("sneaky")}), [&] { sneaky->m_pxInfoFlags.unAllFlags = 0x80000000u; }, 1},
      {"caught pickup", E("PickupCollectedBeforeHittingTheFloor").Set("sneakyGameManager", {Nd("sneaky")}), [&] { sneaky->m_pxInfoFlags.unAllFlags = 0x40000000u; }, 1},
      {"squashed", E("SquashedByBunlet").Set("sneakyGameManager", {Nd("sneaky")}), [&] { sneaky->m_pxInfoFlags.unAllFlags = 0x20000000u; }, 1},
      {"vase", E("VaseHitTheFloor").Set("sneakyGameManager", {Nd("sneaky")}), [&] { sneaky->m_pxInfoFlags.unAllFlags = 0x10000000u; }, 1},
      {"vase not yet", E("VaseHitTheFloor").Set("sneakyGameManager", {Nd("sneaky")}), [&] { sneaky->m_pxInfoFlags.unAllFlags = 0xE0000000u; }, 0},
      {"mover free", E("IsObjectMoverLocked").Set("node", {Nd("mover")}), nullptr, 0},
      {"mover locked", E("IsObjectMoverLocked").Set("node", {Nd("mover")}), [&] { mover->m_boLock = 1; }, 1},
      {"motion locked", E("IsMotionControlledObjectLocked").Set("node", {Nd("motion")}), [&] { motion->m_unControlFlags.boLocked = 1; }, 1},
      {"power short", E("HasPowerBeenGenerated").Set("generator", {Nd("windmill")}).Set("amount", {10}), [&] { windmill->m_fPowerGenerated = 9.5f; }, 0},
      {"power enough", E("HasPowerBeenGenerated").Set("generator", {Nd("windmill")}).Set("amount", {9.5}), nullptr, 1},
      {"generator at its end", E("IsPowerFullyGenerated").Set("generator", {Nd("generator")}), [&] { generator->m_boAtEnd = 1; }, 1},
      {"charged", E("IsHitChargerFullyCharged").Set("charger", {Nd("charger")}), [&] {
         // Both chargers are marked as full in the same step. When the next row comes out false
         // for the second one, the cause is its entity class, since its C++ type and its flag are
         // the same.
         charger->m_boFullyCharged = 1;
         fakeCharger->m_boFullyCharged = 1;
       }, 1},
      {"a charger of another entity class", E("IsHitChargerFullyCharged").Set("charger", {Nd("fakecharger")}), nullptr, 0},
      {"countdown running", E("HasDrivingCountdownFinished"), [&] { Drive().m_fStartCountdown = 0.5f; }, 0},
      {"countdown over", E("HasDrivingCountdownFinished"), [&] { Drive().m_fStartCountdown = -0.01f; }, 1},
      {"no boost", E("IsVehicleBoosting"), [&] {}, 0},
      {"boosting", E("IsVehicleBoosting"), [&] { Drive().ReceiveSpeedBoost(5.0f, 1.0f, 2.0f); }, 1},
      {"boost spent", E("IsVehicleBoosting"), [&] { Drive().ReceiveSpeedBoost(5.0f, 1.0f, 1.0f); }, 0},
  };
  RunTable(rows);
  // The two actors are locals of this test, while the character lives on in the level after the
  // body returns. Left in place, the pointer would lead to a destroyed object during teardown.
  grunt->actorResource = nullptr;
}

TEST_F(GameConditions, LapComparisonsWithEveryModeAndOutOfRangeAsNotEqual) {
  // Each mode is tried at equality and at one step to a side. Mode 1 is false for 2 against 2 and
  // true for 1 against 2; mode 3 is true for 3 against 2 and false at equality; modes 2 and 4 are
  // true at equality and false for 1 against 2. Mode 9 gives the same two answers as mode 5, and
  // -1 agrees with it on unequal laps.
  struct Case {
    int mode, lap, against, expected;
  } cases[] = {
      {0, 2, 2, 1}, {0, 3, 2, 0}, {1, 2, 2, 0}, {1, 1, 2, 1}, {2, 2, 2, 1}, {2, 1, 2, 0}, {3, 3, 2, 1}, {3, 2, 2, 0},
      {4, 2, 2, 1}, {4, 1, 2, 0}, {5, 2, 2, 0}, {5, 1, 2, 1}, {9, 2, 2, 0}, {9, 1, 2, 1}, {-1, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(F("mode %d, lap %d against %d", c.mode, c.lap, c.against));
    lapTimer->m_nLapNumber = c.lap;
    EXPECT_EQ(Test(E("CompareLapNumber").Set("compareType", {(double)c.mode}).Set("lapNumber", {(double)c.against})), c.expected);
  }
  // The pointer is cleared along with the delete so that the condition finds no timer instead of a
  // freed one. Mode 5 is the telling choice: a missing timer treated as lap 0 would differ from 1
  // and wrongly give true.
  delete Drive().m_pxCheckpointTimer;
  Drive().m_pxCheckpointTimer = nullptr;
  EXPECT_EQ(Test(E("CompareLapNumber").Set("compareType", {5}).Set("lapNumber", {1})), 0) << "no checkpoint timer";
}

TEST_F(GameConditions, ScreenFadedIsTrueWithoutAFadeAndOnlyAtEitherEnd) {
  // With fadedOut 1 the fade must stand at 1.0, and with 0 it must stand at 0.0. Halfway matches
  // neither, and each end is false for the opposite question.
  struct Case {
    float amount;
    int fadedOut, expected;
  } cases[] = {{1.0f, 1, 1}, {0.5f, 1, 0}, {0.5f, 0, 0}, {0.0f, 0, 1}, {0.0f, 1, 0}, {1.0f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(F("%g %d", c.amount, c.fadedOut));
    fade->m_fFade = c.amount;
    EXPECT_EQ(Test(E("Is Screen Faded").Set("fadedOut", {(double)c.fadedOut})), c.expected);
  }
  // Without a fade object both questions are answered with true, so a script that waits for either
  // end is not held up.
  g_globalData.m_pxScreenFade = nullptr;
  for (int fadedOut : {0, 1}) EXPECT_EQ(Test(E("Is Screen Faded").Set("fadedOut", {(double)fadedOut})), 1);
}

TEST_F(GameConditions, GroupsAreDefeatedWhenEveryCharacterInThemIs) {
  CPropCharacter* a = Add(new ("File", 0, 0x1001) CPropCharacter(), "a", {EFENTITYCLASSID_CHARACTER});
  // A character by its C++ type but with no entity class. It is left standing in the cases below
  // and still does not keep the group from being defeated, so the class decides who counts.
  CPropCharacter* unclassed = AddBare(new ("File", 0, 0x1001) CPropCharacter(), "unclassed");
  TestNode* lamp = AddBare(new ("File", 0, 0x1001) TestNode(), "lamp");
  CFWorldNodeGroup* group = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), "group");
  CFWorldNode* members[4] = {};
  // The group borrows this array from the stack, so no case may list more than its four nodes, and
  // the pointer has to be taken back before the test ends.
  group->nodePtrs = members;
  group->maxGroupItems = 4;
  // A group with nobody to defeat counts as defeated, whether it is empty or holds other nodes and
  // a null slot. One standing character is enough to make it false.
  struct Case {
    const char* what;
    std::vector<CFWorldNode*> nodes;
    int aDefeated, expected;
  } cases[] = {
      {"empty", {}, 0, 1},
      {"only other nodes", {lamp, unclassed, nullptr}, 0, 1},
      {"a character standing", {lamp, a}, 0, 0},
      {"every character down", {lamp, a, unclassed}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases differ in length, so every slot is emptied first; otherwise the third node of one
    // case would still sit behind the two nodes of the next.
    for (CFWorldNode*& m : members) m = nullptr;
    for (size_t i = 0; i < c.nodes.size(); ++i) members[i] = c.nodes[i];
    // This is the index of the last node and not a count: three nodes give 2 and an empty group
    // gives -1. The size is cast before the subtraction, since an unsigned 0 minus 1 would wrap.
    group->lastUsedItem = (int)c.nodes.size() - 1;
    a->m_boDefeated = c.aDefeated;
    EXPECT_EQ(Test(E("IsGroupDefeated").Set("group", {Nd("group")})), c.expected);
  }
  // Detaches the stack array before the group is torn down with the level.
  group->nodePtrs = nullptr;
  EXPECT_EQ(Test(E("IsGroupDefeated").Set("group", {Nd("lamp")})), 0) << "not a group";
}

TEST_F(GameConditions, PickupCountsAndTypesOutOfRange) {
  int* collected = progress->m_xCurrentLevelProgress.m_anPickupsCollected;
  int* inLevel = level->m_pxPickupManager->m_anPickupIndexCount;
  // Both conditions are asked of the same numbers. With 3 of 5 collected, asking for 3 is true
  // while "all" is false; with 5 of 5, asking for 6 is false while "all" is true. A type with none
  // in the level, 0 of 0, counts as fully collected.
  struct Case {
    const char* what;
    int type, collected, inLevel, asked;
    int nCollected, allCollected;
    bool warns;
  } cases[] = {
      {"none in the level", 4, 0, 0, 0, 1, 1, false},
      {"some of them", 4, 3, 5, 3, 1, 0, false},
      {"fewer than asked", 4, 3, 5, 4, 0, 0, false},
      {"all of them", 11, 5, 5, 6, 0, 1, false},
      {"type 12", 12, 0, 0, 0, 0, 0, true},
      {"a negative type", -3, 0, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Types 12 and -3 must reach the condition, but the test itself must not write outside the
    // arrays with them.
    if (c.type >= 0 && c.type < 12) collected[c.type] = c.collected, inLevel[c.type] = c.inLevel;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Test(E("CollectedNPickupsOfType").Set("pickupType", {(double)c.type}).Set("numberCollected", {(double)c.asked})),
              c.nCollected);
    EXPECT_EQ(Test(E("CollectedAllPickupsOfType").Set("pickupType", {(double)c.type})), c.allCollected);
    const std::string log = testing::internal::GetCapturedStderr();
    // Works in both directions: a bad type has to be reported, and types 4 and 11 must not cause
    // the message. The capture spans both conditions, so a report from either one satisfies it.
    EXPECT_EQ(log.find("is not one of the 12 types") != std::string::npos, c.warns) << log;
  }
}

TEST_F(GameConditions, APickupIsCollectedWhenItsBitIsClear) {
  CFWorldNode* gem = Add(new ("File", 0, 0x1001) CPropPickup(), "gem", {EFENTITYCLASSID_PROP_PICKUP});
  CPickup* record = dynamic_cast<CPickup*>(gem);
  ASSERT_NE(record, nullptr);
  record->m_eType = 1;
  record->m_nIndex = 5;
  // The block belongs to type 1 and the bit number is the record's index, 5, so these must agree
  // with the two values set above.
  FP_CBitBlock& bits = progress->m_xCurrentLevelProgress.m_axLevelPickupsCollected[1];
  const WsActionEntry collected = E("CollectedPickup").Set("pickup", {Nd("gem")});
  EXPECT_EQ(Test(collected), 0) << "no world sector loaded";
  level->worldSector = sector;
  // A set bit means that the pickup is still in the level and a clear one that it has been taken,
  // the reverse of what the array's name suggests.
  bits.SetBit(5);
  EXPECT_EQ(Test(collected), 0) << "still there";
  bits.ClearBit(5);
  EXPECT_EQ(Test(collected), 1);
  // Type 40 has no bit block to look in, so the condition must answer false without indexing one.
  record->m_eType = 40;
  EXPECT_EQ(Test(collected), 0) << "a type of no block";
  level->worldSector = nullptr;
}

// The objects are taken away step by step and stay away, so the order matters: each group of
// checks runs with the earlier removals still in force.
TEST_F(GameConditions, MissingManagersMakeConditionsFalse) {
  CMiniGameBase* game = Add(new ("File", 0, 0x1001) CMiniGameBase(), "minigame");
  (void)game;
  delete level->m_pxMiniGameManager;
  level->m_pxMiniGameManager = nullptr;
  EXPECT_EQ(Test(E("HasMiniGameFinished").Set("miniGame", {Nd("minigame")})), 0) << "no mini-game manager";
  // The three driving conditions are asked with the first main character gone, before the resident
  // data is removed as well.
  g_globalData.m_axMainCharacters[0] = nullptr;
  EXPECT_EQ(Test(E("HasDrivingCountdownFinished")), 0);
  EXPECT_EQ(Test(E("IsVehicleBoosting")), 0);
  EXPECT_EQ(Test(E("CompareLapNumber").Set("compareType", {5})), 0);
  g_globalData.m_pxResidentData = nullptr;
  EXPECT_EQ(Test(E("AreCutsceneBarsOnScreen")), 0);
  EXPECT_EQ(Test(E("IsCutsceneActive")), 0);
  EXPECT_EQ(Test(E("IsConversationActive")), 0);
  g_globalData.m_pxGameProgress = nullptr;
  EXPECT_EQ(Test(E("IsHUDObjectiveComplete")), 0);
  EXPECT_EQ(Test(E("CollectedNPickupsOfType")), 0);
  g_globalData.m_pxPickupManager = nullptr;
  // Progress is put back so that the false answer below is not simply the one for missing progress
  // that the lines above have already tested.
  g_globalData.m_pxGameProgress = progress;
  EXPECT_EQ(Test(E("CollectedAllPickupsOfType")), 0);
}

}  // namespace
