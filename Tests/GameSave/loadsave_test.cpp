// The load/save manager over the pause menu's pages: the boot check's detect and load, an invalid or
// failed load, a save, and the buffer borrowed from the "TransWorld" block group; and a save run by
// its page over the card, interrupted at each card operation.
#include <string.h>

#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "../PauseMenu/pause_support.h"
#include "Game/CGlobalData.h"
#include "Game/CLoadSaveManager.h"
#include "bDisplay/texture.h"
#include "bInput/input.h"
#include "bInput/saveCard.h"
#include "bInput/saveMenu.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFReservedBlocks.h"
#include "feCore/CFTextureResource.h"
#include "host/plcard.h"
#include "host/plhost.h"
#include "host/plpad.h"
#include "qftest.h"
#include "saveFileWriter.h"
#include "saveSlotWriter.h"
#include "sdk/card.h"
#include "sdk/dvd.h"

namespace {

using namespace pakfix;

// Drives the manager without the pages' own logic: a test starts an operation, steps the manager
// and the package handler until a page shows, then answers for that page through the pause menu's
// callback. The globals and the members name the same objects, and the members own them.
class LoadSave : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // The globals are replaced before anything is stored in them, since this assignment would wipe
    // pointers set earlier as well as clear what a previous test left.
    g_globalData = CGlobalData();
    // The engine variables must exist before the options: CGameOptions::Init takes the camera
    // inversion from them.
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    options = new ("File", 0, 0x1001) CGameOptions();
    options->Init();
    g_globalData.m_pxGameOptions = options;
    progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxGameProgress = progress;
    pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    pause->parseStatus = EFPARSESTATUS_SUCCESS;  // its world counts as read
    g_globalData.m_pxPauseMenu = pause;
    pauseWorld = new pausetest::PauseWorld(pause, nullptr, nullptr);
    manager = new ("File", 0, 0x1001) CLoadSaveManager();
    g_globalData.m_pxLoadSaveManager = manager;
  }
  void TearDown() override {
    // The global pointers go before the objects, so nothing the deletes run can reach a freed
    // object through them. The pause world goes before the pause menu it was built around.
    g_globalData.m_pxLoadSaveManager = nullptr;
    g_globalData.m_pxPauseMenu = nullptr;
    g_globalData.m_pxGameProgress = nullptr;
    g_globalData.m_pxGameOptions = nullptr;
    delete manager;
    pause->Deactivate(0);
    delete pauseWorld;
    delete pause;
    delete progress;
    delete options;
    handler->ClearReservedBlocks(FPACKAGEHANDLER_ANYGROUP);
    // Clearing may stay pending over several frames, so frames are run until it is done. The limit
    // of ten keeps a clear that does not finish from hanging the test.
    for (int i = 0; i < 10 && handler->noofReservedBlockGroups && handler->clearBlocksPending; ++i) Frame();
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
    PackageTest::TearDown();
  }
  // An ASSERT in a helper returns from the helper alone, not from the test, and it compiles only
  // in functions that return void.
  void ReserveTransWorld(int size) {
    handler->AddReservedBlockGroup(1, size, "TransWorld", false, false);
    ASSERT_NE(handler->fGetReservedBlockGroup(bkStringCRC("TransWorld", 0)), nullptr);
  }
  /// Manager updates until the pause menu shows that page; -1 when it never does.
  int UpdatesUntilPage(EPauseMenuPage page, int max = 20) {
    for (int i = 0; i < max; ++i) {
      if (pause->m_eCurrentPage == page) return i;
      manager->Update();
      Frame();
    }
    // The loop looks before each update, so the page may have come with the last one: with max 20
    // that case returns 20 and still counts as success. Callers therefore test for >= 0, and 0
    // means the page was already up.
    return pause->m_eCurrentPage == page ? max : -1;
  }
  int UpdatesUntilIdle(int max = 20) {
    for (int i = 0; i < max; ++i) {
      // Idle is the sub-state NOOF. No look follows the last update here, so with max 20 the
      // manager has to be idle after at most 19 updates.
      if (manager->m_eCurrentSubState == ELOADSAVESUBSTATE_NOOF) return i;
      manager->Update();
      Frame();
    }
    return -1;
  }
  /// Answers the page on screen as the page would.
  void Answer(const char* page, int result) {
    // The callback gets the address of this call's own parameter, so the result can be read only
    // while the callback runs. With no callback set the answer is dropped.
    if (pause->m_pfnCallBack) pause->m_pfnCallBack(page, &result, pause->m_pContext);
  }
  void PutSlot(const qftools::SaveSlotDesc& d) {
    const std::vector<uint8_t> slot = qftools::BuildSaveSlot(d);
    // The buffer is there only while an operation holds the borrowed block, so this may be called
    // only between the load page showing and the manager going idle.
    ASSERT_NE(manager->m_pxSaveDataBuffer, nullptr);
    memcpy(manager->m_pxSaveDataBuffer, slot.data(), slot.size());
  }

  CGameOptions* options = nullptr;
  CGameProgress* progress = nullptr;
  CGameMode_PauseMenu* pause = nullptr;
  pausetest::PauseWorld* pauseWorld = nullptr;
  CLoadSaveManager* manager = nullptr;
};

}  // namespace

TEST_F(LoadSave, ABootCheckWithNoSaveEndsAtOnceWithTheDefaultUnlockables) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  // Cleared first, so that the 1 read after the answer must come from the defaults being applied.
  progress->SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 0);
  manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_DETECTINGSAVES);
  EXPECT_EQ(g_globalData.m_uFlags.boAllowPadRemovalCheck, 0u);
  // For the detect page 3 means no save and 2, used in the tests below, a save to load. The
  // defaults are applied inside the callback, so they can be checked before another update runs.
  Answer("Detect Save", 3);
  EXPECT_EQ(progress->IsUnlocked(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR), 1);
  ASSERT_GE(UpdatesUntilIdle(), 0);
  EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_UNLOADED);
  EXPECT_EQ(manager->m_pxSaveDataBuffer, nullptr);
  EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_NOOF);
  // The pad removal check is off for the length of the operation and must come back with the
  // return to idle, or it would stay off for the rest of the game.
  EXPECT_EQ(g_globalData.m_uFlags.boAllowPadRemovalCheck, 1u);
  EXPECT_TRUE(pause->m_eCurrentPage == EPAUSEMENUPAGE_DETECTSAVE || pause->m_eCurrentPage == EPAUSEMENUPAGE_NOOF)
      << "no page after the detect page";
}

TEST_F(LoadSave, ABootCheckLoadsTheSaveFoundAndTakesItsUsedFlag) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  const struct {
    const char* what;
    int used;
    unsigned int resident;
  } rows[] = {{"a used slot", 1, 1u}, {"an unused slot", 0, 0u}};
  for (const auto& r : rows) {
    // The flag starts as the opposite of what the row expects: the used slot starts from 0 and
    // must end at 1, the unused one from 1 and must end at 0. A load that left the flag alone
    // would fail both.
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
    // Valid and used are separate: an unused slot still passes the validity check and just does
    // not count as a resident save.
    EXPECT_EQ(progress->IsSaveValid(), 1) << r.what;
    EXPECT_EQ(g_globalData.m_uFlags.boSaveGameResident, r.resident) << r.what;
    ASSERT_GE(UpdatesUntilIdle(), 0) << r.what;
    // Takes the page down, so the next row starts with none shown.
    pause->Deactivate(0);
  }
}

TEST_F(LoadSave, AnOldSlotShowsTheInvalidMessageThenTheLoadPageAgain) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0);
  Answer("Detect Save", 2);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  qftools::SaveSlotDesc d;
  // The version is the one field changed from the slot builder's defaults, so the refusal can be
  // due to nothing else.
  d.version = 29;
  PutSlot(d);
  Answer("LoadSave", 0);
  EXPECT_EQ(progress->IsSaveValid(), 0);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_MESSAGE), 0);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_SAVEINVALIDMESSAGE);
  // While the message is up it is also the override page. The answer has to clear that, or the
  // message would keep its place before the load page.
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_MESSAGE);
  Answer("Message", 1);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_NOOF);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_LOADING);
}

TEST_F(LoadSave, AFailedLoadAsksToRetryAndNoGoesOnWithAnEmptySlot) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  manager->StartLoadSave(ELOADSAVEMODE_BOOTCHECK);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_DETECTSAVE), 0);
  Answer("Detect Save", 2);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  // For the load and save pages 0 is success and 1 a failure.
  Answer("LoadSave", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  EXPECT_EQ(pause->m_pxCurrentScreen->m_pxMenu->m_nSelection, (int)EQUESTIONITEM_YES);
  Answer("Question", 1);  // yes: the load page again
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_LOADGAME), 0);
  Answer("LoadSave", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  // Fills the buffer with a pattern, so that a correct version byte afterwards must have been
  // written by the answer "no" and not be left over from before.
  memset(manager->m_pxSaveDataBuffer, 0xAB, GAME_SAVE_SLOT_SIZE);
  Answer("Question", 2);  // no
  // The version is stored high byte first, so its low byte is the fourth, at +3. That one byte is
  // enough to compare while the version is below 256.
  EXPECT_EQ(manager->m_pxSaveDataBuffer[saveslot::kVersion + 3], GAME_SAVE_VERSION);  // an empty current slot
  ASSERT_GE(UpdatesUntilIdle(), 0);
}

TEST_F(LoadSave, ASaveAsksFirstAndMarksTheSaveResident) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  // Starts at 0, so the 1 checked at the end must come from the successful save.
  g_globalData.m_uFlags.boSaveGameResident = 0;
  manager->StartLoadSave(ELOADSAVEMODE_INGAME);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  EXPECT_EQ(manager->m_pxEvictedPackage, nullptr);  // the block was free: nothing evicted
  Answer("Question", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_SAVEGAME), 0);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_SAVEGAME);
  // The failed save leads to the same question page as the first prompt, and "yes" leads back to
  // the save page. The flag is set only by the success that follows.
  Answer("LoadSave", 1);  // failed: retry?
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
  Answer("Question", 1);
  ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_SAVEGAME), 0);
  Answer("LoadSave", 0);
  EXPECT_EQ(g_globalData.m_uFlags.boSaveGameResident, 1u);
  EXPECT_EQ(pause->m_eOveridePage, EPAUSEMENUPAGE_NOOF);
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
    // A size of 0 reserves nothing, which makes the row without a group. 4096 bytes make a group
    // that exists but cannot hold a slot.
    if (r.blockSize) ReserveTransWorld(r.blockSize);
    progress->SetUnlockable(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR, 0);
    manager->StartLoadSave(r.mode);
    // The error is already set when StartLoadSave returns, before any update. The updates that
    // follow take the manager to idle and the status back to UNLOADED.
    EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_ERROR) << r.what;
    ASSERT_GE(UpdatesUntilIdle(), 0) << r.what;
    EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_UNLOADED) << r.what;
    EXPECT_EQ(pause->m_boActive, 0) << r.what;
    // The comparison gives 1 for the boot check and 0 for the in-game save: only the boot check
    // applies the default unlockables when it fails.
    EXPECT_EQ(progress->IsUnlocked(EUNLOCKABLE_CHEAT_SLEEPYSEEDDETECTOR), r.mode == ELOADSAVEMODE_BOOTCHECK)
        << r.what << ": the boot check goes on as for no save";
    // Each row needs its own group state: the second expects no group, and the third reserves the
    // same name again.
    handler->ClearReservedBlocks(FPACKAGEHANDLER_ANYGROUP);
    for (int i = 0; i < 10 && handler->clearBlocksPending; ++i) Frame();
  }
}

TEST_F(LoadSave, AModeAboveTwelveChangesNothing) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  // 13 is the first value above the limit. The three fields checked are those that read NOOF or
  // UNLOADED when the manager is at rest.
  manager->StartLoadSave(13);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_NOOF);
  EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_NOOF);
  EXPECT_EQ(manager->m_eCurrentStatus, ELOADSAVEDATASTATUS_UNLOADED);
}

TEST_F(LoadSave, ASaveWaitsWhileThePauseMenuWorldIsStillLoading) {
  ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  // Replaces the SUCCESS that SetUp gave. The save has to stay in its start state over all ten
  // updates, hence the expected -1.
  pause->parseStatus = EFPARSESTATUS_PARSING;
  manager->StartLoadSave(ELOADSAVEMODE_INGAME);
  EXPECT_EQ(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION, 10), -1);
  EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_INGAMESTART);
  // DUBIOUS ends the wait just as SUCCESS does in the other tests, so a world read with doubts
  // does not block a save.
  pause->parseStatus = EFPARSESTATUS_DUBIOUS;
  EXPECT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
}

// --- A save over the card, with the save page run by scripted pads -------------------------------

namespace {

/// The card file's banner and icon, 8-bit indexed, in static storage (32-bit addresses).
struct CardImages {
  _TBTexture banner{}, icon{};
  // One byte a texel, so 96 * 32 and 32 * 32 bytes; a palette is 256 colours of two bytes, 512 in
  // all.
  u8 bannerTexels[96 * 32], iconTexels[32 * 32], bannerPalette[512], iconPalette[512];
  static void Set(_TBTexture* t, int w, int h, u8* texels, u8* palette) {
    memset((void*)t, 0, sizeof *t);
    t->xDim = w;
    t->yDim = h;
    t->format = BTEXTUREFORMAT_TILE_256PALETTE_RGB5A3;
    t->noofFrames = 1;
    t->totalArea = w * h;
    t->frames = texels;
    t->palette = palette;
  }
  void Make() {
    // The product wraps at 256: texel 36 gets 252 and texel 37 gets 259 - 256 = 3. As 7 and 5 are
    // odd, each palette index turns up in both images.
    for (size_t i = 0; i < sizeof bannerTexels; ++i) bannerTexels[i] = (u8)(i * 7);
    for (size_t i = 0; i < sizeof iconTexels; ++i) iconTexels[i] = (u8)(i * 5);
    for (size_t i = 0; i < 512; ++i) bannerPalette[i] = iconPalette[i] = (u8)i;
    // The textures point into this same object, so it must not be copied or moved after Make.
    Set(&banner, 96, 32, bannerTexels, bannerPalette);
    Set(&icon, 32, 32, iconTexels, iconPalette);
  }
};
CardImages gCardImages;

// Adds a card image on the host, input and the card file's pictures to the base fixture. The save
// page is then run by its own code from scripted buttons, with the card's faults and completions
// behind it, instead of by Answer.
class SaveOnCard : public LoadSave {
 protected:
  void SetUp() override {
    LoadSave::SetUp();
    cardDir = qftest::MakeTempDir("savecard") + "/card";
    bInitInput(0);
    gCardImages.Make();
    icon = new ("File", 0, 0x1001) CFTextureResource(0, "GC_icon");
    icon->texturePtr = &gCardImages.icon;
    banner = new ("File", 0, 0x1001) CFTextureResource(0, "GC_banner");
    banner->texturePtr = &gCardImages.banner;
    g_globalData.m_pxGCSave_Icon = icon;
    g_globalData.m_pxGCSave_Banner = banner;
    ReserveTransWorld(GAME_SAVE_SLOT_SIZE);
  }
  void TearDown() override {
    // Ends a save or load that a test left open when an ASSERT stopped it, before the card and the
    // input under it are reset. The base fixture goes last because it deletes the manager and the
    // pause menu.
    biGameSaveEnd();
    PLPadClearScript();
    g_globalData.m_pxGCSave_Icon = nullptr;
    g_globalData.m_pxGCSave_Banner = nullptr;
    icon->Release();
    banner->Release();
    bShutdownInput();
    PLCardResetHost();
    PLPadResetHost();
    LoadSave::TearDown();
  }

  /// The card name of the first slot's save.
  static std::string SaveName() { return std::string(g_savePrefix) + "A"; }

  /// A fresh card holding, as the first slot's save, the file the save-file writer builds around slot.
  void CardWithSave(const std::vector<uint8_t>& slot) {
    ASSERT_EQ(PLCardMakeImage(cardDir.c_str(), 4, 8192), 1);
    PLCardInsert(0, cardDir.c_str());
    qftools::SaveFileDesc file;
    file.description = u"Harbour";
    file.data = slot;
    const std::vector<uint8_t> bytes = qftools::BuildSaveFile(file);
    CARDStat st{};
    // The structure starts zeroed, so a name shorter than the field stays terminated.
    memcpy(st.fileName, SaveName().data(), SaveName().size());
    // A card file belongs to the game and company codes it carries. Taking them from the current
    // disc makes this file the running game's own.
    memcpy(st.gameName, DVDGetCurrentDiskID()->gameName, 4);
    memcpy(st.company, DVDGetCurrentDiskID()->company, 2);
    st.commentAddr = 0;
    // The comment's two lines of 32 bytes fill 0 to 63, so the picture data starts at 64.
    st.iconAddr = 64;
    CARDSetBannerFormat(&st, CARD_STAT_BANNER_C8);
    CARDSetIconFormat(&st, 0, CARD_STAT_ICON_C8);
    CARDSetIconSpeed(&st, 0, CARD_STAT_SPEED_MIDDLE);
    ASSERT_GE(PLCardPutFile(0, &st, bytes.data(), (u32)bytes.size()), 0);
  }

  /// One frame of the game: the pads read, the pause menu's page, the manager, the loader, and the
  /// card's completions as the flip has them.
  void GameFrame() {
    // The order carries a button through in one frame: the pads are read, the page acts on them,
    // and the manager sees the page's answer. The card's completions come last, so their results
    // are met in the next frame.
    biReadDevices(1.0f / 60.0f);
    pause->Update();
    manager->Update();
    Frame();
    PLPollAlarms();
    PLHostFrameShown();
  }

  /// Loads the save of that name as the card layer does; LOADOK with its data, or the status it ends at.
  EBGameSaveStatus LoadFromCard(const std::string& name, std::vector<uint8_t>* data) {
    // Room for 15 characters and the terminator; a longer name does not fit.
    unsigned short wide[16];
    bkString8to16(wide, name.c_str());
    data->assign(GAME_SAVE_SLOT_SIZE, 0);
    _TBGameSaveDirEntry entries[16];
    int files = 0;
    _TBGameSaveInfo info{};
    biGameSaveStart(BGAMESAVE_LOAD, data->data(), wide, GAME_SAVE_SLOT_SIZE, 0);
    EBGameSaveStatus s = BGAMESAVE_NOSTATE;
    // The limit keeps a stalled load from hanging the test. The status it stalled in is then
    // returned, and the caller's comparison with LOADOK fails on it.
    for (int i = 0; i < 400; ++i) {
      s = biGameSaveGetStatus(entries, 16, &files, &info);
      PLPollAlarms();
      // The load stops to ask for confirmation, and with no page here to answer, the loop does it.
      if (s == BGAMESAVE_LOADYN) biGameSaveSetStatus(BGAMESAVE_OKRESPONSE, wide, -1, &info);
      if (s == BGAMESAVE_LOADOK || s == BGAMESAVE_LOADFAILED || s == BGAMESAVE_LOADFAILEDCRC ||
          s == BGAMESAVE_LOADNOTFOUND || s == BGAMESAVE_NOMEDIA)
        break;
    }
    biGameSaveEnd();
    return s;
  }

  std::string cardDir;
  CFTextureResource* icon = nullptr;
  CFTextureResource* banner = nullptr;
};

}  // namespace

// An in-game save over the card's save, the card pulled or a write failed at each of the save's card
// operations in turn: the manager asks whether to retry, goes idle when told no, and the slot that
// loads afterwards is the old save or the new one, byte for byte.
TEST_F(SaveOnCard, ASaveFailedAtAnyCardOperationLeavesTheOldSaveOrTheNewOne) {
  qftools::SaveSlotDesc oldDesc;
  oldDesc.levelName = "Harbour";
  const std::vector<uint8_t> oldSlot = qftools::BuildSaveSlot(oldDesc);
  // The save's operations: mount, check, creating the copy, its header sector, its other sectors in
  // one write, its last sector, its status, deleting the old save, the copy taking its name.
  const int kOperations = 9;
  struct Row {
    int at;  // 0: no fault
    s32 fault;
  };
  // Two faults at nine operations and one run without a fault, 19 rows. The last row also counts
  // the operations, which shows that the nine fault points cover the whole save.
  std::vector<Row> rows;
  for (s32 fault : {CARD_RESULT_NOCARD, CARD_RESULT_IOERROR})
    for (int at = 1; at <= kOperations; ++at) rows.push_back({at, fault});
  rows.push_back({0, 0});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "fault " << r.fault << " at operation " << r.at);
    CardWithSave(oldSlot);
    manager->StartLoadSave(ELOADSAVEMODE_INGAME);
    ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_QUESTION), 0);
    Answer("Question", 1);
    ASSERT_GE(UpdatesUntilPage(EPAUSEMENUPAGE_SAVEGAME), 0);
    // A picks the file and confirms it; B leaves a failure's screen.
    std::vector<uint8_t> newSlot;
    u32 operationsAtStart = 0;
    int cooldown = 0;
    for (int f = 0; f < 600 && pause->m_eCurrentPage == EPAUSEMENUPAGE_SAVEGAME &&
                    manager->m_eCurrentSubState != ELOADSAVESUBSTATE_NOOF;
         ++f) {
      const EBGameSaveStatus s = bCurrentGameSaveStatus;
      // The first frame in progress is the moment to copy the slot and arm the fault: the slot is
      // filled by then, and r.at counts from the save's own first operation, not from the card
      // work done before the prompt.
      if (s == BGAMESAVE_SAVEINPROGRESS && newSlot.empty()) {
        newSlot.assign(manager->m_pxSaveDataBuffer, manager->m_pxSaveDataBuffer + GAME_SAVE_SLOT_SIZE);
        operationsAtStart = PLCardOperations(0, PL_CARD_OP_ANY);
        if (r.at) PLCardFailOperation(0, PL_CARD_OP_ANY, (u32)r.at, r.fault);
      }
      // After a button is scripted, six frames pass before the status is looked at again.
      // Otherwise the same status would restart the script before the page had seen the press.
      if (cooldown > 0) {
        --cooldown;
      } else if (s == BGAMESAVE_SAVEYN || s == BGAMESAVE_SAVEOK) {
        ASSERT_EQ(PLPadSetScript("0 A", "save"), 1);
        cooldown = 6;
      } else if (s == BGAMESAVE_NOMEDIA || s == BGAMESAVE_DAMAGEDCARDRETRYYN || s == BGAMESAVE_SAVEFAILED) {
        ASSERT_EQ(PLPadSetScript("0 B", "save"), 1);
        cooldown = 6;
      }
      GameFrame();
    }
    ASSERT_FALSE(newSlot.empty()) << "the save never started";
    // If both slots were equal, the check below could not tell which of them was loaded.
    ASSERT_NE(newSlot, oldSlot);
    if (r.at) {
      ASSERT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_QUESTION) << "the retry question";
      EXPECT_EQ(manager->m_eCurrentSubState, ELOADSAVESUBSTATE_SAVINGFAILED);
      Answer("Question", 2);
    } else {
      EXPECT_EQ(PLCardOperations(0, PL_CARD_OP_ANY) - operationsAtStart, (u32)kOperations);
    }
    ASSERT_GE(UpdatesUntilIdle(), 0);
    EXPECT_EQ(manager->m_eCurrentMode, ELOADSAVEMODE_NOOF);
    EXPECT_EQ(manager->m_pxSaveDataBuffer, nullptr);

    // The NOCARD fault leaves the slot without a card. The same image goes back in, with whatever
    // the save had written to it by then.
    if (!PLCardFolder(0)) PLCardInsert(0, cardDir.c_str());
    std::vector<uint8_t> loaded;
    ASSERT_EQ(LoadFromCard(SaveName(), &loaded), BGAMESAVE_LOADOK);
    const bool isOld = loaded == oldSlot, isNew = loaded == newSlot;
    EXPECT_TRUE(isOld || isNew) << "the slot that loads is neither save";
    // With a fault at 8 the old save could not be deleted, so it is the one that loads. With a
    // fault at 9 the old one is gone and the copy lacks only its name, so the new data must still
    // load under the save's name.
    EXPECT_EQ(isNew, r.at == 0 || r.at == kOperations) << "the new save once its copy is whole and the old one gone";
    EXPECT_EQ(PLCardGetFile(0, ("~" + SaveName()).c_str(), nullptr, nullptr, nullptr, 0), -1)
        << "no copy is left beside the save";
    pause->Deactivate(0);
    GameFrame();
  }
}
