// The global data: the first pushes and reservations of the boot, the level and credits launches,
// the forwarding services and the memory-card record.
#include <string.h>

#include "../PackageHandler/packageFixture.h"
#include "FrontEnd/CGameMode_LegalScreens.h"
#include "Game/CGlobalData.h"
#include "bKernel/file.h"
#include "bSound/wave.h"
#include "feCore/CFReservedBlocks.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "feCore/CFSystem.h"
#include "feCore/feClient.h"
#include "samplePauseWorldWriter.h"
#include "modequeue_support.h"
#include "textureWriter.h"

namespace {

using namespace pakfix;

// Copies a zero-terminated string of 16-bit units into a std::u16string, so that EXPECT_EQ
// compares the characters and not the pointers. A null pointer gives an empty string, just as an
// empty text does, so the tests for a missing key compare the raw pointer with nullptr instead of
// going through here.
std::u16string Text(const unsigned short* s) {
  std::u16string out;
  while (s && *s) out += (char16_t)*s++;
  return out;
}

// Builds a string table in which each text is its own id, so the text that a lookup returns shows
// which key it hit. The order of the ids matters too: the test of GetSaveString steps from
// SAVE_SLOT_1 to the entry two places further on.
qftools::PackageFile SaveTexts(const std::string& name) {
  qftools::StringTableDesc desc;
  for (const char* id : {"SAVE_SLOT_1", "SAVE_SLOT_2", "SAVE_SLOT_3"}) {
    qftools::StringEntryDesc e;
    e.id = id;
    // The iterator pair widens each char to one char16_t, which is right only for plain ASCII ids
    // such as these.
    e.text = std::u16string(id, id + strlen(id));
    desc.entries.push_back(e);
  }
  return {name, qftools::BuildStringTable(desc), {qftools::Tag("STAB")}};
}

using modequeue::Texture;

// Runs each test against a freshly assigned g_globalData, a 640 by 512 system and a set of small
// packages that stand ready before anything asks for them. No game call is made in SetUp, so each
// test decides which stage, boot or start, it runs.
class GlobalData : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    // The object is global and outlives a test, so it is overwritten here; otherwise pointers and
    // flags set by one test would be seen by the next.
    g_globalData = CGlobalData();
    bkHeapEnablePooling(1);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640;
    feSystem->yRes = 512;
    PutPackage("residentpackage",
               qftools::BuildPackage("residentpackage", {Texture("gc_icon"), Texture("gc_banner")}));
    // The resident texts live in per-language packages, in the language's folder.
    PutPackage("uk/localstrings_savetext",
               qftools::BuildPackage("localstrings_savetext", {SaveTexts("quillfinsavetext.uk")}));
    PutPackage("uk/localstrings_resident",
               qftools::BuildPackage("localstrings_resident", {SaveTexts("residentstringtable.uk")}));
    // The pause menu's world: the game is ready only once it has been read.
    std::vector<qftools::SampleWorldPackage> pauseWorld;
    std::string error;
    // A fatal failure here leaves SetUp at once; GoogleTest then skips the test body but still
    // runs TearDown.
    ASSERT_TRUE(qftools::BuildSamplePauseMenuWorldPackages("", "Pause Menu World", &pauseWorld, &error)) << error;
    for (const qftools::SampleWorldPackage& p : pauseWorld) PutPackage(p.name, p.image);
  }
  void TearDown() override {
    // The stack is flushed and its queue run while g_globalData and feSystem still exist, because
    // the modes being removed may be ones that g_globalData points to. Only then are the global
    // data shut down, the system deleted and the base fixture taken down.
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    g_globalData.ShutdownAtGameEnd();
    delete feSystem;
    feSystem = nullptr;
    PackageTest::TearDown();
  }
  // The modes queued for pushing, in order.
  std::vector<std::string> Queued() const { return modequeue::Queued(stack); }
  // Gives -1 for a group that was never reserved, so a missing reservation shows up as a wrong
  // size in the expectation and not as a null dereference.
  int BlockSize(const char* group) {
    CFReservedBlocks* blocks = handler->fGetReservedBlockGroup(bkStringCRC(group, 0));
    return blocks ? blocks->blockSize : -1;
  }
};

// The size is the distance from base to end, and -1 stands for a pool that was not created.
int PoolSize(_TBHeapPool* pool) { return pool ? (int)(pool->end - pool->base) : -1; }

}  // namespace

TEST_F(GlobalData, BootPushesTheFadeAndTheHealthScreenAndReservesTheBlocks) {
  g_globalData.InitAtGameBoot();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"ScreenFade", "HealthScreen"}));
  EXPECT_EQ(BlockSize("Pause Menu World"), 157696);
  EXPECT_EQ(BlockSize("TransWorld"), 524288);
  EXPECT_EQ(BlockSize("TransWorldText"), 10240);
  EXPECT_EQ(PoolSize(g_globalData.m_pxTransWorldPool), 100000);
  EXPECT_EQ(PoolSize(g_globalData.m_pxFrontendWorldPool), 20000);
  EXPECT_EQ(PoolSize(g_globalData.m_pxTransStringPool), 1000);
  ASSERT_NE(g_globalData.m_pxTransStringPool, nullptr);
  EXPECT_EQ(g_globalData.m_pxTransStringPool->userAllocated, 1);
  // The language is German at every boot, so the save prefix is always the German one.
  EXPECT_EQ(bLanguage, BLANGUAGEID_D);
  EXPECT_STREQ(g_savePrefix, "QLFND");
  ASSERT_NE(g_globalData.m_pxGenericAudioPackage, nullptr);
  EXPECT_EQ(g_globalData.m_pxGenericAudioPackage->priority, EFPACKAGEPRIORITY_NEEDED);
  EXPECT_EQ(g_globalData.m_pxGenericAudioPackage->flags.unflushable, 1u);
  EXPECT_EQ(g_globalData.m_pxScreenFade->modeFlags.permanent, 1u);
}

TEST_F(GlobalData, GameStartLoadsTheResidentPackageAndPushesTheResidentModes) {
  EXPECT_EQ(g_globalData.IsGameReadyToStart(), 0);
  g_globalData.InitAtGameStart();
  // InitAtGameBoot is not called in this test, so the queue holds just the two modes that the
  // start itself pushes.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"CGameMode_ResidentData", "PauseMenu"}));
  ASSERT_NE(g_globalData.m_pxResidentPak, nullptr);
  EXPECT_EQ(g_globalData.m_pxResidentPak->flags.unflushable, 1u);
  EXPECT_EQ(handler->safetyCushionSize, 32768);
  EXPECT_EQ(handler->maxTransferRate, 30000);
  EXPECT_EQ(g_globalData.IsGameReadyToStart(), 0);  // the package is still loading
  // The pause menu reads its world as it updates.
  stack->fRunActionQueue();
  // Readiness needs two things to progress: the frames that FramesUntil runs, and the pause menu's
  // Update, which is called by hand before each check. A result below zero counts as failure and
  // ends the test, since the lookups that follow need the loaded packages.
  ASSERT_GE(FramesUntil([] {
              g_globalData.m_pxPauseMenu->Update();
              return g_globalData.IsGameReadyToStart() != 0;
            }),
            0);
  _TBTexture *icon = nullptr, *banner = nullptr;
  g_globalData.GetSaveGameImage(&icon, &banner);
  EXPECT_NE(icon, nullptr);
  EXPECT_NE(banner, nullptr);  // found in any package
  // The second argument is an offset from the named entry: SAVE_SLOT_1 plus 2 is the third entry,
  // whose text is SAVE_SLOT_3.
  EXPECT_EQ(Text(g_globalData.GetSaveString("SAVE_SLOT_1", 2)), u"SAVE_SLOT_3");
  EXPECT_EQ(Text(g_globalData.GetStringByCRC(bkStringCRC("SAVE_SLOT_2", 0), 0, 0)), u"SAVE_SLOT_2");
  EXPECT_EQ(g_globalData.GetStringByCRC(bkStringCRC("NO_SUCH_KEY", 0), 0, 0), nullptr);
  EXPECT_EQ(g_globalData.FindStringTableForString(bkStringCRC("SAVE_SLOT_1", 0)), g_globalData.m_pxGameText);
  EXPECT_EQ(g_globalData.FindStringTableForString(bkStringCRC("NO_SUCH_KEY", 0)), nullptr);
}

TEST_F(GlobalData, LevelNamesBeginningMiniMakeAMiniGameWorldOnlyWhenLongerThanFourCharacters) {
  // The prefix test is case-sensitive and needs at least one character after it. "mini" has
  // exactly four characters and stays an ordinary level, "mini-Junk World 1" qualifies,
  // "Mini-Junk" fails on its capital letter, and "level1" lacks the prefix.
  const struct {
    const char* name;
    bool mini;
  } cases[] = {{"mini", false}, {"mini-Junk World 1", true}, {"Mini-Junk", false}, {"level1", false}};
  for (const auto& c : cases) {
    CGameMode_World* level = g_globalData.LoadLevel(c.name, 0, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(dynamic_cast<CGameMode_MiniGame*>(level) != nullptr, c.mini) << c.name;
    EXPECT_EQ(level->m_boMiniGameWorld != 0, c.mini);
    EXPECT_STREQ(level->worldName, c.name);
    EXPECT_EQ(g_globalData.m_pxCurrentLevel, level);
  }
  // Each launch replaces m_pxCurrentLevel but leaves the earlier pushes queued, so four launches
  // give four entries.
  EXPECT_EQ(Queued().size(), 4u);
}

// A launch refused by a full queue releases the mode it made and keeps no pointer to it.
TEST_F(GlobalData, LaunchesRefusedByAFullQueueLeaveNothingBehind) {
  while (stack->actionQueueSize < FMODESTACK_QUEUE_SIZE) stack->Pop(nullptr);
  // Measured after the queue has been filled, so the final comparison covers the three refused
  // launches alone.
  const int freeBefore = bkHeapFreeSpace();
  g_globalData.LoadFullFrontend();
  EXPECT_EQ(g_globalData.m_pxFullFrontEnd, nullptr);
  g_globalData.LoadShop();
  EXPECT_EQ(g_globalData.m_pxShop, nullptr);
  EXPECT_EQ(g_globalData.LoadLevel("level1", 0, 0), nullptr);
  EXPECT_EQ(g_globalData.m_pxCurrentLevel, nullptr);
  EXPECT_EQ(bkHeapFreeSpace(), freeBefore);
  // Drops the filler pops without running them, so that TearDown finds room in the queue.
  stack->actionQueueSize = 0;
}

TEST_F(GlobalData, CreditsAreArmedFirstAndPushedOnceEverythingIsIdle) {
  g_globalData.m_uFlags.boCreditsFromInGame = 1;
  // The first call only sets boPendingCredits; the push has to come from a later call, made while
  // the queue is empty.
  g_globalData.LoadGameCredits();
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(g_globalData.m_uFlags.boPendingCredits, 1u);
  // Queued stack actions make it wait.
  stack->Push(new ("File", 0, 0x100D) PackageMode("C"), nullptr);
  g_globalData.LoadGameCredits();
  // The single entry is the mode "C" pushed above; the credits have added nothing.
  EXPECT_EQ(Queued().size(), 1u);
  stack->fRunActionQueue();
  g_globalData.LoadGameCredits();
  ASSERT_EQ(Queued(), std::vector<std::string>{"Credits"});
  EXPECT_STREQ(g_globalData.m_pxGameCredits->worldName, "Credits World");
  // The in-game flag set at the top becomes a zero m_boFromFrontend in the mode, and is itself
  // cleared once the push is made.
  EXPECT_EQ(g_globalData.m_pxGameCredits->m_boFromFrontend, 0);
  EXPECT_EQ(g_globalData.m_uFlags.boPendingCredits, 0u);
  EXPECT_EQ(g_globalData.m_uFlags.boCreditsFromInGame, 0u);
}

TEST_F(GlobalData, ForwardingServicesTolerateWhatIsMissing) {
  EXPECT_EQ(g_globalData.SetSFXVolume(100), -1);  // no options
  EXPECT_EQ(g_globalData.GetHoldStateFlags(), 0u);
  EXPECT_EQ(g_globalData.GetString(0), nullptr);
  // Nothing is asserted here: the call passes by returning when given the end marker of the
  // enumeration.
  g_globalData.ShowHUD(EPSEGAME_VARIABLE_NOOF_ENTRIES);
  g_globalData.ActivateTransitionWorld(1, 0);  // no level: back to the front end
  EXPECT_EQ(Queued(), std::vector<std::string>{"FullFrontEnd"});
  g_globalData.m_xResetFlags.m_boRequestReset = 1;
  g_globalData.ActivateTransitionWorld(1, 0);  // nothing while a reset is requested
  EXPECT_EQ(Queued().size(), 1u);
  // The request flag is cleared first, so that the in-progress flag alone accounts for the next
  // refusal.
  g_globalData.m_xResetFlags.m_boRequestReset = 0;
  g_globalData.m_xResetFlags.m_boResetInProgress = 1;
  g_globalData.ExitToFrontend();  // no front end while a reset runs
  EXPECT_EQ(Queued().size(), 1u);

  CGameOptions options;
  g_globalData.m_pxGameOptions = &options;
  options.m_xCurrentOptions.m_nSFXVolume = 40;
  // The call returns the previous volume and clamps the new one to 0..255: 300 returns 40 and
  // stores 255, then -5 returns 255 and stores 0.
  EXPECT_EQ(g_globalData.SetSFXVolume(300), 40);
  EXPECT_EQ(options.m_xCurrentOptions.m_nSFXVolume, 255);
  EXPECT_EQ(bGlobalSampleVolume, 255);
  EXPECT_EQ(g_globalData.SetSFXVolume(-5), 255);
  EXPECT_EQ(options.m_xCurrentOptions.m_nSFXVolume, 0);
  // The options are a local object, so the global pointer must be cleared before TearDown shuts
  // the global data down.
  g_globalData.m_pxGameOptions = nullptr;

  float w, h;
  g_globalData.GetSafeframeDimensions(&w, &h);
  // The frame is nine tenths of the resolution given in SetUp: 640 gives 576 and 512 gives 460.8;
  // half the width is 288.
  EXPECT_FLOAT_EQ(w, 576.0f);
  EXPECT_FLOAT_EQ(h, 460.8f);
  g_globalData.GetHalfSafeframeDimensions(&w, &h);
  EXPECT_FLOAT_EQ(w, 288.0f);
}

TEST_F(GlobalData, TheSaveRecordNamesTheGameAndItsTerritoryByLanguage) {
  CLoadSaveManager loadSave;
  unsigned char slot[GAME_SAVE_SLOT_SIZE];
  loadSave.m_pxSaveDataBuffer = slot;
  g_globalData.m_pxLoadSaveManager = &loadSave;
  const struct {
    EBLanguageID language;
    int territory;
  } territories[] = {{BLANGUAGEID_UK, 0}, {BLANGUAGEID_DK, 0}, {BLANGUAGEID_PG, 0}, {BLANGUAGEID_US, 1},
                     {BLANGUAGEID_BR, 1}, {BLANGUAGEID_JP, 2}, {BLANGUAGEID_KR, 3}, {BLANGUAGEID_RU, 1}};
  for (const auto& t : territories) {
    bkSetLanguage(t.language);
    for (ESaveStructureType type : {ESAVESTRUCTURE_TYPE_LOAD, ESAVESTRUCTURE_TYPE_SAVE, ESAVESTRUCTURE_TYPE_BOOTCHECK,
                                    ESAVESTRUCTURE_TYPE_DETECT}) {
      _TBSaveMenuInfo info;
      // Fills the record with a non-zero pattern, so the zero and null expectations below hold
      // only if SetupSaveStructure writes those fields itself.
      memset(&info, 0xCD, sizeof info);
      g_globalData.SetupSaveStructure(type, &info);
      EXPECT_EQ(info.territory, t.territory) << t.language;
      // Compares addresses: the record points at the global prefix and holds no copy of it.
      EXPECT_EQ(info.fileName, g_savePrefix);
      EXPECT_EQ(memcmp(info.companyCode, "QZ", 2), 0);
      EXPECT_STREQ(info.gameName, "Quillfin: HRBLN");
      EXPECT_EQ(info.productCode, 0x6B3D0E59);
      EXPECT_EQ(info.dataSize, 93028);
      EXPECT_EQ(info.stringIDs, nullptr);
      EXPECT_EQ(info.saveDescription, nullptr);
      if (type == ESAVESTRUCTURE_TYPE_BOOTCHECK) {
        // The boot check gets a zeroed block holding the whole data size.
        ASSERT_NE(info.data, nullptr);
        const unsigned char* data = static_cast<const unsigned char*>(info.data);
        int nonZero = 0;
        // Counting the non-zero bytes gives one expectation for the whole block instead of one per
        // byte.
        for (int i = 0; i < info.dataSize; ++i) nonZero += data[i] != 0;
        EXPECT_EQ(nonZero, 0);
      } else {
        EXPECT_EQ(info.data, slot);
      }
      if (type == ESAVESTRUCTURE_TYPE_DETECT) {
        EXPECT_EQ(info.detectSaveCount, 1);
        EXPECT_EQ(info.detectSaveIDs[0], 0x6B3D0E59u);
        EXPECT_EQ(info.detectSaveResults, g_globalData.m_anDetectResults);
      } else {
        EXPECT_EQ(info.detectSaveCount, 0);
        EXPECT_EQ(info.detectSaveIDs, nullptr);
      }
    }
  }
  // loadSave and its slot buffer are locals, so the global must not keep pointing at them when
  // TearDown runs.
  g_globalData.m_pxLoadSaveManager = nullptr;
}

TEST_F(GlobalData, EnteringTheMainLoopTrapsTheEventsSetsThePathsAndBoots) {
  bkCreateEvent("_Reset");  // the input library's event, not started here
  feClientEnterMainLoop();
  EXPECT_NE(g_globalData.m_pxDiskErrorEventClient, nullptr);
  EXPECT_NE(g_globalData.m_pxResetEventClient, nullptr);
  ASSERT_EQ(bFileSearchPaths, 2);
  EXPECT_STREQ(bFileSearchPath[0], "PACKAGES_GCN");
  EXPECT_STREQ(bFileSearchPath[1], "AUDIOGCN");
  EXPECT_EQ(bVerboseLevel, BDVERBOSE_WARNINGS);
  EXPECT_EQ(stack->traceEvents, 0);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"ScreenFade", "HealthScreen"}));
  feClientShutdown();
  EXPECT_EQ(g_globalData.m_pxDiskErrorEventClient, nullptr);
  EXPECT_EQ(g_globalData.m_pxResetEventClient, nullptr);
  // The search paths are global state, so they are set again here for the tests that follow.
  bkSetFileSearchPath(0, 1, "PACKAGES_GCN");
  bkDeleteEvent("_Reset");
}

TEST_F(GlobalData, TheLegalFadeInStartsTheGameOnlyOnThePowerOnBoot) {
  g_globalData.m_xResetFlags.m_boEverReset = 1;  // after a soft reset
  CGameMode_LegalScreens::LegalFadeCallback(ESCREENFADEREASON_COMPLETED, nullptr);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(g_globalData.m_pxStringTableManager, nullptr);
  g_globalData.m_xResetFlags.m_boEverReset = 0;
  // Being on the first boot is not enough: the reason must also be the completed fade, so this
  // call queues nothing.
  CGameMode_LegalScreens::LegalFadeCallback(ESCREENFADEREASON_PACKAGES_LOADED, nullptr);
  EXPECT_TRUE(Queued().empty());
  CGameMode_LegalScreens::LegalFadeCallback(ESCREENFADEREASON_COMPLETED, nullptr);
  // These are the same two modes, in the same order, that InitAtGameStart queues.
  EXPECT_EQ(Queued(), (std::vector<std::string>{"CGameMode_ResidentData", "PauseMenu"}));
}
