// The load/save manager over the pause menu's pages: the boot check's detect and load, an invalid or
// failed load, a save, and the buffer borrowed from the "TransWorld" block group.
#include <string.h>

#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "CGlobalData.h"
#include "CLoadSaveManager.h"
#include "bKernel/crc.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFReservedBlocks.h"
#include "saveSlotWriter.h"

namespace {

using namespace pakfix;

class LoadSave : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    options = new ("File", 0, 0x1001) CGameOptions();
    options->Init();
    g_globalData.m_pxGameOptions = options;
    progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxGameProgress = progress;
    pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    pause->parseStatus = EFPARSESTATUS_SUCCESS;  // its world counts as read
    g_globalData.m_pxPauseMenu = pause;
    manager = new ("File", 0, 0x1001) CLoadSaveManager();
    g_globalData.m_pxLoadSaveManager = manager;
  }
  void TearDown() override {
    g_globalData.m_pxLoadSaveManager = nullptr;
    g_globalData.m_pxPauseMenu = nullptr;
    g_globalData.m_pxGameProgress = nullptr;
    g_globalData.m_pxGameOptions = nullptr;
    delete manager;
    delete pause;
    delete progress;
    delete options;
    handler->ClearReservedBlocks(FPACKAGEHANDLER_ANYGROUP);
    for (int i = 0; i < 10 && handler->noofReservedBlockGroups && handler->clearBlocksPending; ++i) Frame();
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
    PackageTest::TearDown();
  }
  void ReserveTransWorld(int size) {
    handler->AddReservedBlockGroup(1, size, "TransWorld", false, false);
    ASSERT_NE(handler->fGetReservedBlockGroup(bkStringCRC("TransWorld", 0)), nullptr);
  }
  /// Manager updates until the pause menu shows that page; -1 when it never does.
  int UpdatesUntilPage(EPauseMenuPage page, int max = 20) {
    for (int i = 0; i < max; ++i) {
      if (pause->m_eOpenPage == page) return i;
      manager->Update();
      Frame();
    }
    return pause->m_eOpenPage == page ? max : -1;
  }
  int UpdatesUntilIdle(int max = 20) {
    for (int i = 0; i < max; ++i) {
      if (manager->m_eCurrentSubState == ELOADSAVESUBSTATE_NOOF) return i;
      manager->Update();
      Frame();
    }
    return -1;
  }
  void Answer(const char* page, int result) { pause->AnswerPage(page, &result); }
  void PutSlot(const qftools::SaveSlotDesc& d) {
    const std::vector<uint8_t> slot = qftools::BuildSaveSlot(d);
    ASSERT_NE(manager->m_pxSaveDataBuffer, nullptr);
    memcpy(manager->m_pxSaveDataBuffer, slot.data(), slot.size());
  }

  CGameOptions* options = nullptr;
  CGameProgress* progress = nullptr;
  CGameMode_PauseMenu* pause = nullptr;
  CLoadSaveManager* manager = nullptr;
};

}  // namespace

TEST_F(LoadSave, ABootCheckWithNoSaveEndsAtOnceWithTheDefaultUnlockables) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  progress->SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 0);
  manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_DETECTINGSAVES);
  EXPECT_EQ(g_globalData.m_uFlags.boAllowPadRemovalCheck, 0u);
  Answer("Detect Save", 3);
  EXPECT_EQ(progress->IsUnlocked(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR), 1);
  ASSERT_GE(UpdatesUntilIdle(), 0);
  EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_UNLOADED);
  EXPECT_EQ(manager->m_pxSaveDataBuffer, nullptr);
  EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_NOOF);
  EXPECT_EQ(g_globalData.m_uFlags.boAllowPadRemovalCheck, 1u);
  EXPECT_EQ(pause->m_nPagesOpened, 1);
}

TEST_F(LoadSave, ABootCheckLoadsTheSaveFoundAndTakesItsUsedFlag) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  const struct {
    const char* what;
    int used;
    unsigned int resident;
  } rows[] = {{"a used slot", 1, 1u}, {"an unused slot", 0, 0u}};
  for (const auto& r : rows) {
    g_globalData.m_uFlags.boSaveGameResident = 1 - r.resident;
    manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
    ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0) << r.what;
    Answer("Detect Save", 2);
    ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0) << r.what;
    qftools::SaveSlotDesc d;
    d.used = r.used;
    d.levelName = "Harbour";
    PutSlot(d);
    Answer("LoadSave", 0);
    EXPECT_EQ(progress->IsSaveValid(), 1) << r.what;
    EXPECT_EQ(g_globalData.m_uFlags.boSaveGameResident, r.resident) << r.what;
    ASSERT_GE(UpdatesUntilIdle(), 0) << r.what;
    pause->CloseCurrentScreen();
  }
}

TEST_F(LoadSave, AnOldSlotShowsTheInvalidMessageThenTheLoadPageAgain) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0);
  Answer("Detect Save", 2);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  qftools::SaveSlotDesc d;
  d.version = 29;
  PutSlot(d);
  Answer("LoadSave", 0);
  EXPECT_EQ(progress->IsSaveValid(), 0);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_MESSAGE), 0);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_SAVEINVALIDMESSAGE);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_MESSAGE);
  Answer("Message", 1);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_NONE);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_LOADING);
}

TEST_F(LoadSave, AFailedLoadAsksToRetryAndNoGoesOnWithAnEmptySlot) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0);
  Answer("Detect Save", 2);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  Answer("LoadSave", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  EXPECT_EQ(pause->m_boDefaultYes, 1);
  Answer("Question", 1);  // yes: the load page again
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  Answer("LoadSave", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  memset(manager->m_pxSaveDataBuffer, 0xAB, GAME_SAVE_SLOT_SIZE);
  Answer("Question", 2);  // no
  EXPECT_EQ(manager->m_pxSaveDataBuffer[saveslot::kVersion + 3], GAME_SAVE_VERSION);  // an empty current slot
  ASSERT_GE(UpdatesUntilIdle(), 0);
}

TEST_F(LoadSave, ASaveAsksFirstAndMarksTheSaveResident) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  g_globalData.m_uFlags.boSaveGameResident = 0;
  manager->StartLoadSave(ELOADSAVEMODE_INGAME);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  EXPECT_EQ(manager->m_pxEvictedPackage, nullptr);  // the block was free: nothing evicted
  Answer("Question", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_SAVEGAME), 0);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_SAVEGAME);
  Answer("LoadSave", 1);  // failed: retry?
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  Answer("Question", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_SAVEGAME), 0);
  Answer("LoadSave", 0);
  EXPECT_EQ(g_globalData.m_uFlags.boSaveGameResident, 1u);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_NONE);
  ASSERT_GE(UpdatesUntilIdle(), 0);
}

TEST_F(LoadSave, WithoutABlockBigEnoughTheOperationEndsAsFailedInsteadOfWaiting) {
  const struct {
    const char* what;
    int blockSize;  // 0: no group
    ELoadSaveMode mode;
  } rows[] = {
      {"boot check, group too small", 4096, ELOADSAVEMODE_BOOTCHECK},
      {"boot check, no group", 0, ELOADSAVEMODE_BOOTCHECK},
      {"in-game save, group too small", 4096, ELOADSAVEMODE_INGAME},
  };
  for (const auto& r : rows) {
    if (r.blockSize) ReserveTransWorld(r.blockSize);
    progress->SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 0);
    manager->StartLoadSave(r.mode);
    EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_ERROR) << r.what;
    ASSERT_GE(UpdatesUntilIdle(), 0) << r.what;
    EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_UNLOADED) << r.what;
    EXPECT_EQ(pause->m_nPagesOpened, 0) << r.what;
    EXPECT_EQ(progress->IsUnlocked(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR), r.mode == ELOADSAVEMODE_BOOTCHECK)
        << r.what << ": the boot check goes on as for no save";
    handler->ClearReservedBlocks(FPACKAGEHANDLER_ANYGROUP);
    for (int i = 0; i < 10 && handler->clearBlocksPending; ++i) Frame();
  }
}

TEST_F(LoadSave, AModeAboveTwelveChangesNothing) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  manager->StartLoadSave(13);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_NOOF);
  EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_NOOF);
  EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_UNLOADED);
}

TEST_F(LoadSave, ASaveWaitsWhileThePauseMenuWorldIsStillLoading) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  pause->parseStatus = EFPARSESTATUS_PARSING;
  manager->StartLoadSave(ELOADSAVEMODE_INGAME);
  EXPECT_EQ(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION, 10), -1);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_INGAMESTART);
  pause->parseStatus = EFPARSESTATUS_DUBIOUS;
  EXPECT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
}
