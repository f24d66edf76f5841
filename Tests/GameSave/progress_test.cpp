// Game progress: a fresh game, objectives, sleepy seeds, levels and unlockables.
#include <gtest/gtest.h>

#include <memory>

#include "FrontEnd/COverlayManager.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Props/CPropGameObject.h"
#include "FrontEnd/CGameMode_PauseMenu.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "qftest.h"

// Each test gets a heap, reset globals and a fresh CGameProgress. The progress is not put into
// g_globalData here: a test whose nodes look for it there has to set the pointer itself and clear
// it again.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    // The table of string CRCs has to be filled after the globals are reset, which would empty it
    // again. The mini-game world names are looked up in it.
    g_globalData.m_xStringCRCs.Init();
    p.reset(new ("File", 0, 0x1001) CGameProgress());
  }
  void TearDown() override {
    // The progress was allocated from the heap that the next line shuts down, so it has to go
    // first.
    p.reset();
    bShutdownHeap();
  }
  std::unique_ptr<CGameProgress> p;
};

TEST_F(Progress, AFreshGameHasEveryPickupNoLevelNoUnlockableAndTheLocatorOn) {
  for (int level = 0; level < GAME_NOOF_LEVEL_REFERENCES; ++level) {
    for (int t = 0; t < GAME_NOOF_PICKUP_TYPES; ++t) {
      const FP_CBitBlock& b = p->m_axSavedPickupsCollected[t][level];
      ASSERT_EQ(b.m_numBits, (unsigned)g_anPickupMaximums[t]);
      // A set bit stands for a pickup still to be collected, so a fresh game has each block full
      // and collecting clears bits.
      ASSERT_EQ(b.m_numBitsSet, b.m_numBits);
    }
    EXPECT_EQ(p->GetLevelComplete(level), 0);
  }
  EXPECT_EQ(p->m_xUnlockables.m_numBitsSet, 0u);
  EXPECT_EQ(p->m_boSleepySeedLocator, 1);
  // -1 means that no save has been read, which is why the save does not count as valid yet.
  EXPECT_EQ(p->m_nSaveVersion, -1);
  EXPECT_FALSE(p->IsSaveValid());
  // Row 2 has a second character, unlocked by 18. Row 10 has no character to unlock, just a skin.
  EXPECT_EQ(p->m_axBonusItemSelections[2].eAltCharacterUnlockableID, 18);
  EXPECT_EQ(p->m_axBonusItemSelections[10].eCharacterUnlockableID, EUNLOCKABLE_NOOF);
  EXPECT_EQ(p->m_axBonusItemSelections[10].eSkinTexture, 16);
}

TEST_F(Progress, ObjectivesAreNumberedPerGroupAndAnEmptyGroupIsComplete) {
  EXPECT_EQ(p->RegisterObjective(2), 0);
  EXPECT_EQ(p->RegisterObjective(2), 1);
  EXPECT_EQ(p->RegisterObjective(5), 0);
  EXPECT_EQ(p->RegisterObjective(2), 2);
  // 17 lies outside the groups, so no number is given out; -1 is also what a node in such a group
  // ends up with as its ID.
  EXPECT_EQ(p->RegisterObjective(17), -1);
  // None registered and none completed counts as complete, while a group number out of range does
  // not.
  EXPECT_EQ(p->IsObjectiveCompleted(0), 1);  // nothing registered
  EXPECT_EQ(p->IsObjectiveCompleted(-1), 0);
  p->SetObjectiveCompleted(2, 0);
  p->SetObjectiveCompleted(2, 2);
  EXPECT_EQ(p->IsObjectiveCompleted(2), 0);
  // Objectives 0 and 2 are done and 1 is not: two of three, so a demand for two is met and one for
  // three is not.
  EXPECT_EQ(p->HaveNumOfObjectiveNodesBeenAchieved(2, 2), 1);
  EXPECT_EQ(p->HaveNumOfObjectiveNodesBeenAchieved(2, 3), 0);
  p->SetObjectiveCompleted(2, 1);
  EXPECT_EQ(p->IsObjectiveCompleted(2), 1);
  // Clearing takes the count back to 0 as well as the bits, so the next objective registered would
  // be number 0 again.
  p->ClearAllObjectives();
  EXPECT_EQ(p->m_anObjectiveCount[2], 0);
  EXPECT_EQ(p->m_axObjectivesCompleted[2].m_numBitsSet, 0u);
}

TEST_F(Progress, AGroupWithMoreObjectivesThanItsBitsOrAShortBlockIsNeverComplete) {
  // The 65th objective's bit is ignored, so the group cannot complete.
  for (int i = 0; i < 65; ++i) EXPECT_EQ(p->RegisterObjective(6), i);
  // The block holds bits 0 to 63. Completing number 64 changes nothing, which leaves 64 bits set
  // against a count of 65.
  for (int i = 0; i < 65; ++i) p->SetObjectiveCompleted(6, i);
  EXPECT_EQ(p->m_axObjectivesCompleted[6].m_numBitsSet, 64u);
  EXPECT_EQ(p->IsObjectiveCompleted(6), 0);
  // A group block restored shorter than its count is never read past.
  for (int i = 0; i < 9; ++i) p->RegisterObjective(7);
  // Cuts the block to one bit while nine objectives are registered. The completion check must go
  // by the block's own size and not read bits 1 to 8.
  p->m_axObjectivesCompleted[7].Init(1, nullptr);
  p->SetObjectiveCompleted(7, 0);
  EXPECT_EQ(p->IsObjectiveCompleted(7), 0);
}

TEST_F(Progress, TwentyFiveSleepySeedsAreEnoughAndTheAllSeedsSwitchGivesTwentySeven) {
  // 24 is one short of what is needed and 25 just enough, so the two counters test both sides of
  // the limit.
  p->m_nNumTobbleSleepySeedsCollected = 24;
  p->m_nNumNimbrelSleepySeedsCollected = 25;
  EXPECT_EQ(p->HasRequiredAmountOfPickupsBeeenCollected(EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE), 0);
  EXPECT_EQ(p->HasRequiredAmountOfPickupsBeeenCollected(EPSEPICKUP_TYPE_SLEEPY_SEED_NIMBREL), 1);
  // The fuel can asks for no amount, so the answer is 1 although nothing was collected.
  EXPECT_EQ(p->HasRequiredAmountOfPickupsBeeenCollected(EPSEPICKUP_TYPE_FUELCAN), 1);
  p->SetAllSleepySeedsCollected();
  EXPECT_EQ(p->m_nNumTobbleSleepySeedsCollected, 27);
  // The switch clears the seeds' bits in the saved levels, here checked in level 40, and leaves
  // other pickup types with all 128 bits.
  EXPECT_EQ(p->m_axSavedPickupsCollected[EPSEPICKUP_TYPE_SLEEPY_SEED_TOBBLE][40].m_numBitsSet, 0u);
  EXPECT_EQ(p->m_axSavedPickupsCollected[EPSEPICKUP_TYPE_FUELCAN][40].m_numBitsSet, 128u);
}

TEST_F(Progress, LevelPickupsCopyBetweenTheLevelAndTheGameButNotForLevelZero) {
  // Clearing bit 3 marks that pickup as taken in the current level only; the copy below carries it
  // into the saved game.
  p->m_xCurrentLevelProgress.m_axLevelPickupsCollected[0].ClearBit(3);
  // Reference 0 stands for no level, so the copy is refused and level 0 keeps its 128 bits.
  p->CopyLevelPickupStatusToGameProgress(0);
  EXPECT_EQ(p->m_axSavedPickupsCollected[0][0].m_numBitsSet, 128u);
  p->CopyLevelPickupStatusToGameProgress(5);
  EXPECT_EQ(p->m_axSavedPickupsCollected[0][5].GetBit(3), 0);
  // Sets the current level's bits again, so that the 0 read after the next copy must have come
  // from the saved level 5.
  p->ClearLevelPickupStatusToStartupState();
  EXPECT_EQ(p->m_xCurrentLevelProgress.m_axLevelPickupsCollected[0].GetBit(3), 1);
  p->CopyGameProgressPickupStatusToLevelProgress(5);
  EXPECT_EQ(p->m_xCurrentLevelProgress.m_axLevelPickupsCollected[0].GetBit(3), 0);
  // With 0 as the second argument the level is marked complete but its backup flag stays 0.
  p->SetLevelComplete(6, 0);
  EXPECT_EQ(p->GetLevelComplete(6), 1);
  EXPECT_EQ(p->m_boLevelsCompleteBackup[6], 0);
  p->UnlockLevels();
  EXPECT_EQ(p->GetLevelComplete(40), 1);
  // The rows sit on the edges of the ranges: 1 and 7 both give 0, and 8 starts 1. From 37 to 40
  // each reference has a major level to itself here, and 11 is the answer for references outside
  // the table, such as 0 and 41.
  const struct {
    int level, major;
  } majors[] = {{0, 11}, {1, 0}, {7, 0}, {8, 1}, {16, 2}, {17, 3}, {23, 4}, {25, 5}, {32, 6}, {37, 7}, {38, 8}, {39, 9}, {40, 10}, {41, 11}};
  for (const auto& m : majors) EXPECT_EQ(CGameProgress::ConvertLevelReferenceToLevelMajorName(m.level), m.major) << m.level;
}

TEST_F(Progress, UnlockablesKeepTheirRangesAndTheDefaultsLeaveInfiniteHealthAlone) {
  p->SetUnlockable(145, 1);
  // 145 is the last valid number. 146 must be ignored both when set and when asked for.
  p->SetUnlockable(146, 1);
  EXPECT_EQ(p->IsUnlocked(146), 0);
  EXPECT_EQ(p->IsUnlocked(145), 1);
  // 139 is infinite health and has to survive the defaults. 143 is set beside it to show that
  // other unlockables do not.
  p->SetUnlockable(139, 1);
  p->SetUnlockable(143, 1);
  p->SetupDefaultUnlockables();
  EXPECT_EQ(p->IsUnlocked(139), 1);
  EXPECT_EQ(p->IsUnlocked(143), 0);
  EXPECT_EQ(p->IsUnlocked(145), 0);
  EXPECT_EQ(p->IsUnlocked(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR), 1);
  // The mini-games are 39 to 90, 52 entries. 38 and 91 are checked as the neighbours that must
  // stay locked.
  p->UnlockMinigames();
  EXPECT_EQ(p->IsUnlocked(38), 0);
  for (int id = 39; id < 91; ++id) EXPECT_EQ(p->IsUnlocked(id), 1) << id;
  EXPECT_EQ(p->IsUnlocked(91), 0);
  g_globalData.m_uFlags.boSaveGameResident = 1;
  // Unlike the defaults above, this clears infinite health too: no bit at all is left.
  p->ClearCurrentGameToDefaults();
  EXPECT_EQ(g_globalData.m_uFlags.boSaveGameResident, 0u);
  EXPECT_EQ(p->m_xUnlockables.m_numBitsSet, 0u);
}

#include "bKernel/crc.h"

// The CRC of a typed bonus code: that of the code's own text.
static unsigned int Code(int row) { return bkStringCRC(CStringCRC::s_strings[ESTRINGCRC_CHEAT_QF_COSTUME1 + row], 0); }

TEST_F(Progress, BonusCodesGrantTheirRowAndUnknownCodesNothing) {
  EXPECT_EQ(p->ProcessCheat(bkStringCRC("NOTACODE", 0)), 0);
  EXPECT_EQ(p->m_xUnlockables.m_numBitsSet, 0u);
  // A code's row is not its unlockable's number. Rows 4, 9, 15 and 16 give the late unlockables 17
  // to 20, which pushes the others out of step, so that row 20 gives 16.
  const struct {
    int row, unlockable;
  } rows[] = {{0, 0}, {4, 17}, {9, 18}, {15, 19}, {16, 20}, {20, 16}, {28, 145}};
  for (const auto& r : rows) {
    EXPECT_EQ(p->ProcessCheat(Code(r.row)), 1) << CStringCRC::s_strings[ESTRINGCRC_CHEAT_QF_COSTUME1 + r.row];
    EXPECT_EQ(p->IsUnlocked(r.unlockable), 1) << r.row;
  }
  // A code also selects what it unlocks, in the entry of the major level it belongs to: row 0 the
  // character of entry 6, row 9 the second character of entry 2, row 15 the skin of entry 10, row
  // 16 the effect of entry 5.
  EXPECT_EQ(p->m_axBonusItemSelections[6].boCharacterModelSelected, 1);
  EXPECT_EQ(p->m_axBonusItemSelections[2].boAltCharacterSelected, 1);
  EXPECT_EQ(p->m_axBonusItemSelections[10].boSkinSelected, 1);
  EXPECT_EQ(p->m_axBonusItemSelections[5].boEffectSelected, 1);
  EXPECT_EQ(p->m_nNumTobbleSleepySeedsCollected, 27);
  // The inventor and the Frondtail costume take each other's place.
  p->ProcessCheat(Code(8));
  EXPECT_EQ(p->m_axBonusItemSelections[2].boCharacterModelSelected, 1);
  EXPECT_EQ(p->m_axBonusItemSelections[2].boAltCharacterSelected, 0);
  // The Z bonus gives exactly 30000 to both totals; the mini-games code unlocks 39 onwards.
  p->m_nTotalZsCollected = 12;
  p->ProcessCheat(Code(22));
  EXPECT_EQ(p->m_nTotalZsCollected, 30000);
  EXPECT_EQ(p->m_nSavedTotalZsCollected, 30000);
  p->ProcessCheat(Code(23));
  EXPECT_EQ(p->IsUnlocked(90), 1);
  p->ProcessCheat(Code(21));
  EXPECT_EQ(p->GetLevelComplete(40), 1);
  p->ProcessCheat(Code(24));
  EXPECT_EQ(p->m_boInfiniteHealth, 1);
}

#include "Game/CGameMode_World.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "frRuntime/CFWorldSector.h"

TEST_F(Progress, ASavedGameStartsItsLevelThroughTheTransitionItsModeNames) {
  CLevelProgress& l = p->m_xCurrentLevelProgress;
  // With no terminator, a copy that looks for one would run on into the fields behind. The other
  // two names are written after this.
  memset(l.m_szLevelName, 'L', sizeof l.m_szLevelName);  // a full field, no terminator
  strcpy(l.m_szSavedNextWorldName, "next");
  strcpy(l.m_szSavedTransitionName, "trans");
  const std::string full(63, 'L');  // the front end keeps 63 characters of a name
  // LoadSavedGame is not handed this object: constructing it is enough for it to be found, and the
  // tests read the chosen level and transition from it.
  CGameMode_FullFrontEnd frontEnd(0, "FullFrontEnd");
  // The two transition modes take the saved next world and saved transition. The other modes stay
  // in the saved level: in-game uses the loading transition or, when that is empty, the generic
  // one, and free mode takes the generic one even when a loading transition is set.
  const struct {
    ELoadSaveMode mode;
    const char* loading;  // the level progress's loading transition
    std::string level, transition;
    unsigned int loaded;
  } cases[] = {
      {ELOADSAVEMODE_TRANSITION, "", "next", "trans", 0},
      {ELOADSAVEMODE_MINIGAMETRANSITION, "", "next", "trans", 0},
      {ELOADSAVEMODE_INGAME, "loading world", full, "loading world", 1},
      {ELOADSAVEMODE_INGAME, "", full, "Generic Loading Transworld", 1},
      {ELOADSAVEMODE_FREEMODE, "loading world", full, "Generic Loading Transworld", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    p->m_eSavedLoadMode = c.mode;
    strcpy(l.m_szLoadingTransitionName, c.loading);
    // Set to the opposite of the expected value, so each case shows that the flag is written.
    g_globalData.m_uFlags.boLoadedSaveGame = !c.loaded;
    // Empties both names, so a result left by the previous case cannot pass for this one's.
    frontEnd.m_szLevelToLoad[0] = frontEnd.m_szTransWorldToLoad[0] = 0;
    p->LoadSavedGame();
    EXPECT_EQ(std::string(frontEnd.m_szLevelToLoad), c.level);
    EXPECT_EQ(std::string(frontEnd.m_szTransWorldToLoad), c.transition);
    EXPECT_EQ(frontEnd.m_eExitState, EFRONTEND_EXITSTATE_LOADLEVEL);
    EXPECT_EQ(g_globalData.m_uFlags.boLoadedSaveGame, c.loaded);
  }
  // A transition that led back to the front end saved no next world: the game goes on in the level the
  // save was made in, through the saved transition or, without one, the generic one.
  l.m_szSavedNextWorldName[0] = 0;
  for (const char* saved : {"trans", ""}) {
    SCOPED_TRACE(saved);
    p->m_eSavedLoadMode = ELOADSAVEMODE_TRANSITION;
    strcpy(l.m_szSavedTransitionName, saved);
    frontEnd.m_szLevelToLoad[0] = frontEnd.m_szTransWorldToLoad[0] = 0;
    p->LoadSavedGame();
    EXPECT_EQ(std::string(frontEnd.m_szLevelToLoad), full);
    EXPECT_EQ(std::string(frontEnd.m_szTransWorldToLoad), saved[0] ? saved : "Generic Loading Transworld");
  }
  // With a level current nothing happens.
  CGameMode_World current(0, "Level", 0);
  // The level is a local object, so the global has to be cleared again before the test ends.
  g_globalData.m_pxCurrentLevel = &current;
  frontEnd.m_szLevelToLoad[0] = 0;
  p->LoadSavedGame();
  EXPECT_STREQ(frontEnd.m_szLevelToLoad, "");
  g_globalData.m_pxCurrentLevel = nullptr;
}

TEST_F(Progress, MiniGameWorldsNameTheirMajorLevelAndACardTextNeedsAWorldAndItsSettings) {
  const CStringCRC& names = g_globalData.m_xStringCRCs;
  // Takes two worlds of each of the four mini-games, so a range that is cut short at one of them
  // shows up.
  const struct {
    EGlobalStringCRC world;
    int major;
  } cases[] = {{ESTRINGCRC_MINIGAME_WORLD_ASTEROIDBONUS, 4}, {ESTRINGCRC_MINIGAME_WORLD_ASTEROIDS, 4},
               {ESTRINGCRC_MINIGAME_WORLD_JUNKBONUS, 3},     {ESTRINGCRC_MINIGAME_WORLD_JUNK3, 3},
               {ESTRINGCRC_MINIGAME_WORLD_SNEAKYBONUS, 2},   {ESTRINGCRC_MINIGAME_WORLD_SNEAKY4, 2},
               {ESTRINGCRC_MINIGAME_WORLD_WAKEYBONUS, 5},    {ESTRINGCRC_MINIGAME_WORLD_WAKEY6162, 5}};
  for (const auto& c : cases)
    EXPECT_EQ(CGameProgress::ConvertMiniGameNameToLevelMajorName(names.GetCRC(c.world)), c.major) << c.world;
  // A CRC that matches no mini-game world gives 11, the same answer as a level reference outside
  // the table.
  EXPECT_EQ(CGameProgress::ConvertMiniGameNameToLevelMajorName(0x12345678u), 11);

  // The cast picks the overload: a plain null could not choose between the world and the CRC.
  EXPECT_EQ(p->GetLevelSaveDescription((CGameMode_World*)nullptr), nullptr);
  CGameMode_World world(0, "Level", 0);
  EXPECT_EQ(p->GetLevelSaveDescription(&world), nullptr) << "no world sector";
  // Settings but no text tables: still no text, and nothing read out of bounds.
  CFWorldSector sector("World", nullptr, nullptr);
  CECWorldSector settings;
  settings.levelReferenceName = EPSELEVEL_REFERENCE_NAME_QF_2_1;
  sector.entityClass = &settings;
  world.worldSector = &sector;
  // Fills the whole name with no terminator, so the lookup has to stop at the end of the field.
  // The world is marked as a mini-game world to make the name matter.
  memset(world.worldName, 'w', sizeof world.worldName);
  world.m_boMiniGameWorld = 1;
  EXPECT_EQ(p->GetLevelSaveDescription(&world), nullptr);
  settings.levelReferenceName = EPSELEVEL_REFERENCE_NAME_NOT_SET_YET;
  EXPECT_EQ(p->GetLevelSaveDescription(&world), nullptr);
  EXPECT_EQ(p->GetLevelSaveDescription(names.GetCRC(ESTRINGCRC_MINIGAME_WORLD_JUNK1)), nullptr);
  // The settings are on the stack and the sector releases its class, so the class is taken away
  // before the sector goes.
  sector.entityClass = nullptr;
  // The sector is destroyed before the world, being declared after it, and the world must not be
  // left pointing at it.
  world.worldSector = nullptr;
}

#include "LevelObjects/CPropLevelObjectivePickup.h"
#include "LevelObjects/CRefPointObjectiveSpritePickup.h"
#include "LevelObjects/LevelObjectiveSettings.h"
#include "qfscriptcalllog.h"

namespace {

template <class TClass>
TClass* ObjectiveClass(int isObjective, int group) {
  // Made on the heap, unlike the settings of the test above, because the node that gets the class
  // is deleted with it still attached.
  TClass* c = new ("File", 0, 0x1001) TClass();
  c->levelObjectivePSD.nodeIsLevelObjective = (char)isObjective;
  // The cast lets a test pass a group that the level does not have, such as 40.
  c->levelObjectivePSD.levelObjectiveGroupID = (EPSELevelObjectiveGroupType)group;
  return c;
}

}  // namespace

TEST_F(Progress, ObjectiveNodesTakeTheirGroupsIdsInFixupOrderAndAnswerFromTheirBit) {
  // The nodes are given no progress object, so they register with the one found through the
  // globals.
  g_globalData.m_pxGameProgress = p.get();
  CGameMode_World level(0, "Level", 0);
  // Game objects, prop pickups and sprite pickups in fix-up order; the groups come from their classes.
  CPropGameObject* handles = new ("File", 0, 0x1001) CPropGameObject();
  handles->m_boHandlesObjectives = 1;
  handles->entityClass = ObjectiveClass<CIECGameObject>(1, 3);
  CPropGameObject* leavesIt = new ("File", 0, 0x1001) CPropGameObject();
  leavesIt->entityClass = ObjectiveClass<CIECGameObject>(1, 3);
  CPropLevelObjectivePickup* medal = new ("File", 0, 0x1001) CPropLevelObjectivePickup();
  medal->entityClass = ObjectiveClass<CECPropLevelObjectivePickup>(1, 3);
  CRefPointObjectiveSpritePickup* star = new ("File", 0, 0x1001) CRefPointObjectiveSpritePickup();
  star->entityClass = ObjectiveClass<CECObjectiveSpritePickup>(1, 5);
  CRefPointObjectiveSpritePickup* decoy = new ("File", 0, 0x1001) CRefPointObjectiveSpritePickup();
  decoy->entityClass = ObjectiveClass<CECObjectiveSpritePickup>(0, 3);  // registered, but no objective
  CPropLevelObjectivePickup* stray = new ("File", 0, 0x1001) CPropLevelObjectivePickup();
  stray->entityClass = ObjectiveClass<CECPropLevelObjectivePickup>(1, 40);  // a group the level has not
  CPropLevelObjectivePickup* bare = new ("File", 0, 0x1001) CPropLevelObjectivePickup();  // no class
  const std::vector<CFWorldNode*> nodes = {handles, leavesIt, medal, star, decoy, stray, bare};
  // Each pass goes over all nodes before the next begins, so objectives are numbered in the order
  // of the list: in group 3 the handling game object gets 0, the medal 1 and the decoy 2.
  for (int pass = 0; pass <= fLastFixupPassNumber; ++pass)
    for (CFWorldNode* n : nodes) n->PostLoadFixup(&level, pass);
  // An ID alone does not tell whether a node is registered: the game object that does not handle
  // objectives and the pickup without a class also read 0, though neither adds to a count.
  const struct {
    const char* what;
    int id;
    int expected;
  } ids[] = {{"the game object that handles objectives", handles->m_nObjectiveID, 0},
             {"the game object that does not", leavesIt->m_nObjectiveID, 0},
             {"the prop pickup", medal->m_nObjectiveID, 1},
             {"the sprite of another group", star->m_nObjectiveID, 0},
             {"the sprite that is no objective", decoy->m_nObjectiveID, 2},
             {"a group out of range", stray->m_nObjectiveID, -1},
             {"no class", bare->m_nObjectiveID, 0}};
  for (const auto& r : ids) EXPECT_EQ(r.id, r.expected) << r.what;
  // The decoy is counted here although its class makes no objective, so group 3 is complete only
  // when its bit is set too.
  EXPECT_EQ(p->m_anObjectiveCount[3], 3);
  EXPECT_EQ(p->m_anObjectiveCount[5], 1);
  EXPECT_EQ(p->IsObjectiveCompleted(3), 0);

  // Completing an objective sets its bit and shows the group's HUD overlay.
  COverlayManager overlays;
  g_globalData.m_pxOverlayManager = &overlays;
  CECVariableOverlaySet counterClass;
  counterClass.InitEntityClass();
  counterClass.variableType = EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS;
  COverlayVariableSet* counter = new ("File", 0, 0x1001) COverlayVariableSet();
  // This class is a local object, so it is detached from the counter before the counter is
  // deleted.
  counter->entityClass = counter->m_pxEntityInfo = &counterClass;
  overlays.RegisterOverlay(counter);
  overlays.RegisterHUDObjective(3, counter, 1);
  // Hidden on purpose: the overlay being visible later then shows that the completion brought it
  // up.
  overlays.HideOverlayByType(EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS, 1);
  ASSERT_EQ(overlays.IsOverlayVisible(EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS), 0);
  p->SetObjectiveCompleted(5, star->m_nObjectiveID);
  EXPECT_EQ(overlays.IsOverlayVisible(EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS), 0) << "another group's";
  p->SetObjectiveCompleted(3, medal->m_nObjectiveID);
  EXPECT_EQ(overlays.IsOverlayVisible(EPSEGAME_VARIABLE_LEVEL1_MECHANIC_SPANNERS), 1) << "its group's";
  // Sets bit 2 of group 3. The decoy must still answer 0 below, since its class is looked at and
  // not just its bit.
  p->SetObjectiveCompleted(3, decoy->m_nObjectiveID);
  // The answers are taken while the array is built, so they show the state before the game
  // object's own bit is set further down.
  const struct {
    const char* what;
    int collected;
    int expected;
  } answers[] = {{"a null game object", p->HasObjectiveNodeBeenCollected((CPropGameObject*)nullptr), 0},
                 {"a null pickup", p->HasObjectiveNodeBeenCollected((CPropLevelObjectivePickup*)nullptr), 0},
                 {"a null sprite", p->HasObjectiveNodeBeenCollected((CRefPointObjectiveSpritePickup*)nullptr), 0},
                 {"the game object, its bit clear", p->HasObjectiveNodeBeenCollected(handles), 0},
                 {"the game object that does not handle them", p->HasObjectiveNodeBeenCollected(leavesIt), 0},
                 {"the collected pickup", p->HasObjectiveNodeBeenCollected(medal), 1},
                 {"the collected sprite", p->HasObjectiveNodeBeenCollected(star), 1},
                 {"a class that makes no objective", p->HasObjectiveNodeBeenCollected(decoy), 0},
                 {"a group out of range", p->HasObjectiveNodeBeenCollected(stray), 0},
                 {"no class", p->HasObjectiveNodeBeenCollected(bare), 0}};
  for (const auto& r : answers) EXPECT_EQ(r.collected, r.expected) << r.what;
  // With bit 0 set beside 1 and 2, all three registered objectives of group 3 are done and the
  // group is complete.
  p->SetObjectiveCompleted(3, handles->m_nObjectiveID);
  EXPECT_EQ(p->HasObjectiveNodeBeenCollected(handles), 1);
  EXPECT_EQ(p->IsObjectiveCompleted(3), 1);
  for (CFWorldNode* n : nodes) delete n;
  counter->entityClass = nullptr;
  delete counter;
  g_globalData.m_pxOverlayManager = nullptr;
  g_globalData.m_pxGameProgress = nullptr;
  // The log is global, so entries left here would carry over into the next test.
  g_scriptCallLog.Clear();
}

#include <string.h>

#include "../Fonts/fontfix.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "stringTableWriter.h"

namespace {

/// A text table of the sample disc, compiled from its source and fixed up as the engine loads it.
CFStringTableResource* SampleDiscTable(const char* source, const char* name) {
  std::string text = qftest::ReadFile(std::string(QF_SOURCE_DIR) + "/Data/packages/" + source);
  qftools::StringTableDesc desc;
  std::string error;
  // EXPECT and not ASSERT, because a function that returns a value cannot hold an ASSERT.
  EXPECT_TRUE(qftools::ParseStringTableSource(text, &desc, &error)) << source << ": " << error;
  const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
  CFStringTableResource* table = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC(name, 0));
  // The table is used long after this function's vector is gone, so it needs an image of its own
  // on the heap.
  table->stringTablePtr = bFixupStringTable((unsigned char*)fontfix::HeapImage(image), (int)image.size());
  EXPECT_NE(table->stringTablePtr, nullptr) << source;
  return table;
}

void DropTable(CFStringTableResource* table) {
  // The table is deleted and its pointer cleared before the release, so the resource has no table
  // left to free a second time.
  bDeleteStringTable(table->stringTablePtr);
  table->stringTablePtr = nullptr;
  table->Release();
}

std::u16string Wide(const unsigned short* s) {
  std::u16string out;
  // A null text comes out as an empty string, so a missing text fails a comparison instead of
  // crashing the test.
  for (; s && *s; ++s) out += (char16_t)*s;
  return out;
}

}  // namespace

TEST_F(Progress, CardTextsNameTheMajorLevelFromTheSampleDiscsSaveTexts) {
  CFStringTableResource* saveText =
      SampleDiscTable("d/localstrings_savetext/quillfinsavetext.d.stab.txt", "quillfinsavetext");
  CFStringTableResource* gameText =
      SampleDiscTable("d/localstrings_resident/residentstringtable.d.stab.txt", "residentstringtable");
  g_globalData.m_pxSaveGameText = saveText;
  g_globalData.m_pxGameText = gameText;
  CGameMode_World world(0, "Level", 0);
  CFWorldSector sector("World", nullptr, nullptr);
  CECWorldSector* settings = new ("File", 0, 0x1001) CECWorldSector();
  sector.entityClass = settings;  // the sector releases it
  world.worldSector = &sector;
  const char* junk = CStringCRC::s_strings[ESTRINGCRC_MINIGAME_WORLD_JUNK1];
  // The references go through the major level to the text: 17 gives major level 3 and so the
  // fourth name. With reference 0 a mini-game world is looked up by its name, and a name that is
  // not known falls back to the test worlds.
  const struct {
    const char* what;
    int levelReference;
    int miniGameWorld;
    const char* worldName;
    std::u16string text;
  } rows[] = {
      {"the first level's first reference", 1, 0, "lv1", u"Laternenhafen"},
      {"the first level's last reference", 7, 0, "lv1", u"Laternenhafen"},
      {"the second level", 8, 0, "lv2", u"Der alte Kai"},
      {"the fourth level", 17, 0, "lv4", u"D\u00e4cher"},
      {"the eighth level", 37, 0, "lv8", u"Bauch-Eis"},
      {"the first of the last three", 38, 0, "v1", u"Raketenjahrmarkt"},
      {"the last reference", 40, 0, "v3", u"Skibs-Tag"},
      {"no reference: the test worlds", 0, 0, "test", u"Testwelten"},
      {"a mini-game world names its level", 0, 1, junk, u"D\u00e4cher"},
      {"another mini-game world: the test worlds", 0, 1, "minifoo", u"Testwelten"},
  };
  for (const auto& r : rows) {
    settings->levelReferenceName = (EPSELevelReferenceName)r.levelReference;
    world.m_boMiniGameWorld = r.miniGameWorld;
    // Clears what a longer name of an earlier row left, and copying one byte less than the field
    // keeps the terminator.
    memset(world.worldName, 0, sizeof world.worldName);
    strncpy(world.worldName, r.worldName, sizeof world.worldName - 1);
    EXPECT_EQ(Wide(p->GetLevelSaveDescription(&world)), r.text) << r.what;
  }
  // By a world name's CRC: a mini-game world's level, else the current level's.
  p->m_eCurrentLevelID = 26;
  EXPECT_EQ(Wide(p->GetLevelSaveDescription(bkStringCRC(junk, 0))), u"D\u00e4cher");
  EXPECT_EQ(Wide(p->GetLevelSaveDescription(0x12345678u)), u"Bunlet-H\u00fcgel");
  p->m_eCurrentLevelID = 0;
  EXPECT_EQ(Wide(p->GetLevelSaveDescription(0x12345678u)), u"Testwelten");
  // The world outlives the sector, which is declared after it, so the pointer is cleared first.
  // The text tables likewise leave the globals before they are dropped.
  world.worldSector = nullptr;
  g_globalData.m_pxSaveGameText = nullptr;
  g_globalData.m_pxGameText = nullptr;
  DropTable(saveText);
  DropTable(gameText);
}

TEST_F(Progress, EachBonusCodeConfirmsWithItsUnlockablesMessageAndTheLateOnesWithTheirOwn) {
  // A game text table: the four late messages after BONUS_UNLOCK_COSTUME_05_NOCODE, then one message
  // per unlockable from BONUS_UNLOCK_COSTUME_01 on, up to 143 (the last two have none).
  qftools::StringTableDesc desc;
  auto add = [&desc](const std::string& id, const std::string& text) {
    qftools::StringEntryDesc e;
    e.id = id;
    e.text = std::u16string(text.begin(), text.end());
    desc.entries.push_back(e);
  };
  // The order of entries matters, as a message is found by counting on from one of two named
  // entries. Unlockables 17 to 20 count from this one: 18 is one further on, "late 1".
  add("BONUS_UNLOCK_COSTUME_05_NOCODE", "late 0");
  for (int n = 1; n < 4; ++n) add("LATE_" + std::to_string(n), "late " + std::to_string(n));
  add("BONUS_UNLOCK_COSTUME_01", "unlock 0");
  // The rest count from "unlock 0", so 16 finds "unlock 16". The table ends with the entry for
  // 143, so 144 and 145 would land behind the end and must show no message.
  for (int u = 1; u <= 143; ++u) add("UNLOCK_" + std::to_string(u), "unlock " + std::to_string(u));
  const std::vector<uint8_t> image = qftools::BuildStringTable(desc);
  CFStringTableResource* text = new ("File", 0, 0x1001) CFStringTableResource(0, bkStringLwrCRC("gametext", 0));
  text->stringTablePtr = bFixupStringTable((unsigned char*)fontfix::HeapImage(image), (int)image.size());
  ASSERT_NE(text->stringTablePtr, nullptr);
  CGameMode_PauseMenu pause;
  g_globalData.m_pxPauseMenu = &pause;
  // The message page writes its text into the node registered under this name, which is where the
  // test reads it back.
  CFWorldNodeStringOverlay messageString;
  messageString.InitNode();
  pause.RegisterNode("Message String", &messageString);
  const struct {
    const char* what;
    int row;
    bool withText;
    const char16_t* message;  // null: no message page
    int unlockable;
  } rows[] = {{"the aviator costume", 0, true, u"unlock 0", 0},
              {"the first late code", 4, true, u"late 0", 17},
              {"the Frondtail costume, late", 9, true, u"late 1", 18},
              {"the third hypnotic skin, late", 15, true, u"late 2", 19},
              {"the eye laser, late", 16, true, u"late 3", 20},
              {"the rocket laser", 20, true, u"unlock 16", 16},
              {"the Z bonus", 22, true, u"unlock 143", 143},
              {"all sleepy seeds: no message in the table", 28, true, nullptr, 145},
              {"no game text", 1, false, nullptr, 1}};
  for (const auto& r : rows) {
    // Without a text table the code must still be accepted and grant its unlockable; only the
    // message page stays away.
    g_globalData.m_pxGameText = r.withText ? text : nullptr;
    // Takes down the page of the previous code, so that a message page found below belongs to this
    // one.
    pause.Deactivate(0);
    messageString.SetString((unsigned short*)u"");
    EXPECT_EQ(p->ProcessCheat(Code(r.row)), 1) << r.what;
    EXPECT_EQ(p->IsUnlocked(r.unlockable), 1) << r.what;
    EXPECT_EQ(pause.m_eCurrentPage == EPAUSEMENUPAGE_MESSAGE, r.message != nullptr) << r.what;
    if (r.message) { EXPECT_EQ(Wide(messageString.strPtr), r.message) << r.what; }
  }
  g_globalData.m_pxGameText = nullptr;
  // The pause menu is a local object, so the global lets go of it before the test returns.
  g_globalData.m_pxPauseMenu = nullptr;
  DropTable(text);
}

TEST_F(Progress, EveryBonusCodeUnlocksItsRowAloneAndSelectsItsItem) {
  // The order matches the flags array below, moved up by one for kNone: flag 0 is kCharacter and
  // flag 3 is kEffect.
  enum Item { kNone, kCharacter, kAlt, kSkin, kEffect };
  // The index is the code's row. The selection is the major level whose item gets selected, with
  // -1 for codes that select nothing.
  const struct {
    int unlockable;
    int selection;
    Item item;
  } rows[GAME_NOOF_BONUS_CODES] = {
      {0, 6, kCharacter},  {1, 0, kCharacter},  {2, 3, kCharacter},  {3, 8, kCharacter},  {17, 1, kCharacter},
      {4, 4, kCharacter},  {5, 7, kCharacter},  {6, 9, kCharacter},  {7, 2, kCharacter},  {18, 2, kAlt},
      {8, 5, kCharacter},  {9, 0, kSkin},       {12, 9, kSkin},      {11, 4, kSkin},      {10, 8, kSkin},
      {19, 10, kSkin},     {20, 5, kEffect},    {13, 0, kEffect},    {14, 1, kEffect},    {15, 6, kEffect},
      {16, 4, kEffect},    {138, -1, kNone},    {143, -1, kNone},    {144, -1, kNone},    {139, -1, kNone},
      {140, -1, kNone},    {141, -1, kNone},    {142, -1, kNone},    {145, -1, kNone}};
  for (int row = 0; row < GAME_NOOF_BONUS_CODES; ++row) {
    const auto& r = rows[row];
    // Clears the unlockables and selections of the previous row, without which the count of one
    // below could not hold.
    p->InitGameProgress();
    ASSERT_EQ(p->ProcessCheat(Code(row)), 1) << row;
    EXPECT_EQ(p->IsUnlocked(r.unlockable), 1) << row;
    // The all-mini-games code unlocks its range as well; every other code its one entry.
    if (r.unlockable != 144) {
      EXPECT_EQ(p->m_xUnlockables.m_numBitsSet, 1u) << row;
    }
    int selected = 0;
    // Goes through the four flags of all major levels and not just the expected one, so an item
    // selected in the wrong place is caught as well as a missing one.
    for (int s = 0; s < GAME_NOOF_MAJOR_LEVELS; ++s) {
      const CBonusItemsSelected& b = p->m_axBonusItemSelections[s];
      const int flags[] = {b.boCharacterModelSelected, b.boAltCharacterSelected, b.boSkinSelected, b.boEffectSelected};
      for (int f = 0; f < 4; ++f) {
        selected += flags[f];
        if (flags[f]) {
          EXPECT_EQ(s, r.selection) << row;
          EXPECT_EQ(f + 1, (int)r.item) << row;
        }
      }
    }
    // The loop above checks where a set flag is, but says nothing when none is set. The sum
    // catches that, and also a second item selected beside the right one.
    EXPECT_EQ(selected, r.item == kNone ? 0 : 1) << row;
  }
}
