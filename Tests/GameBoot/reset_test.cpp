// The reset button: a soft reset when allowed (fade, wait for a parsing world, drop every mode above
// the resident data, then the pause menu and the legal screens again), a console reset otherwise, and
// the boot modes that launch nothing while a reset is in progress.
#include <string>
#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "Game/CGlobalData.h"
#include "Game/SystemEventCallbacks.h"
#include "bDisplay/display.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFMode_World.h"
#include "host/plhost.h"

namespace {

using namespace pakfix;

// The types of the console resets asked for, in order. It is a global because the handler is a
// plain function and gets no pointer to the fixture.
std::vector<int> gConsoleResets;
// Only notes the type and returns, so the code that asked for the reset carries on and the test
// can look at what it left behind.
void OnConsoleReset(int type, u32, BOOL) { gConsoleResets.push_back(type); }

class Reset : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    gConsoleResets.clear();
    PLHostSetResetHandler(OnConsoleReset);
  }
  void TearDown() override {
    // The handler is a process-wide setting, so it is removed before the next test.
    PLHostSetResetHandler(nullptr);
    PackageTest::TearDown();
  }
  // Class names from the bottom of the stack to the top: the mode pushed last comes last.
  std::vector<std::string> Stack() const {
    std::vector<std::string> names;
    for (int i = 0; i < stack->stackSize; ++i) names.push_back(stack->stack[i]->className);
    return names;
  }
  // Counts only pushes. Pops waiting in the same queue are skipped, so an empty result does not
  // mean an empty queue.
  std::vector<std::string> Queued() const {
    std::vector<std::string> names;
    for (int i = 0; i < stack->actionQueueSize; ++i)
      if (stack->actionQueue[i].action == EFMODESTACKACTIONTYPE_PUSH) names.push_back(stack->actionQueue[i].mode->className);
    return names;
  }
};

}  // namespace

TEST_F(Reset, TheButtonResetsSoftlyOnlyWhenAllowedAndElseResetsTheConsole) {
  const struct {
    const char* what;
    int canSoftReset;
    unsigned long long discErrorTime;
    std::vector<int> consoleResets;
    // The value expected of both m_boRequestReset and m_boEverReset: a console reset must leave
    // the two at 0.
    unsigned int requested;
  } rows[] = {
      {"on the health screen: a restart", 0, 0, {0}, 0},
      {"within 8 s of a disc error: a hot reset", 1, 12345, {1}, 0},
      {"in the game: a soft reset", 1, 0, {}, 1},
  };
  for (const auto& r : rows) {
    g_globalData = CGlobalData();
    gConsoleResets.clear();
    // Cleared for each row, as a console reset sets it to 1 and the next row would otherwise
    // inherit that.
    bDisplayInfo.firstFrame = 0;
    g_globalData.m_xResetFlags.m_boCanISoftResetYet = r.canSoftReset;
    g_globalData.m_nDiskErrorStoppingSoftResetTimeStart = r.discErrorTime;
    ClientResetCallback("_Reset", nullptr, nullptr, nullptr);
    EXPECT_EQ(gConsoleResets, r.consoleResets) << r.what;
    EXPECT_EQ(g_globalData.m_xResetFlags.m_boRequestReset, r.requested) << r.what;
    EXPECT_EQ(g_globalData.m_xResetFlags.m_boEverReset, r.requested) << r.what;
    EXPECT_EQ(bDisplayInfo.firstFrame, r.consoleResets.empty() ? 0 : 1) << r.what;
  }
  // The fixture does not restore bDisplayInfo, so the test does it itself.
  bDisplayInfo.firstFrame = 0;
}

TEST_F(Reset, ASecondPressWhileOneIsPendingChangesNothing) {
  g_globalData.m_xResetFlags.m_boCanISoftResetYet = 1;
  ClientResetCallback("_Reset", nullptr, nullptr, nullptr);
  // The whole flag word is kept, so a second press that touched any flag at all would show.
  const unsigned int flags = g_globalData.m_xResetFlags.allFlags;
  ClientResetCallback("_Reset", nullptr, nullptr, nullptr);
  EXPECT_EQ(g_globalData.m_xResetFlags.allFlags, flags);
  // Moves the flags by hand from requested to in progress, the other state in which a press must
  // be ignored.
  g_globalData.m_xResetFlags.m_boRequestReset = 0;
  g_globalData.m_xResetFlags.m_boResetInProgress = 1;
  ClientResetCallback("_Reset", nullptr, nullptr, nullptr);
  EXPECT_EQ(g_globalData.m_xResetFlags.m_boRequestReset, 0u) << "nor while one is in progress";
  EXPECT_TRUE(gConsoleResets.empty());
}

TEST_F(Reset, ASoftResetWaitsForAParsingWorldThenStartsAgainAtTheLegalScreens) {
  // The mode the reset drops down to. It has to lie below the level, because what is above it gets
  // popped.
  stack->fPushNow(new ("File", 0, 0x1001) CFMode("CGameMode_ResidentData"), nullptr);
  CFMode_World* level = new ("File", 0, 0x1001) CFMode_World(0, "Level");
  stack->fPushNow(level, nullptr);
  // Set by hand together with the parse status, so that the level passes for a world in the middle
  // of parsing without any script being read.
  level->modeFlags.isWorld = 1;
  level->parseStatus = EFPARSESTATUS_PARSING;
  CLoadSaveManager manager;
  manager.StartLoadSave(ELOADSAVEMODE_INGAME);
  g_globalData.m_pxLoadSaveManager = &manager;
  g_globalData.m_xResetFlags.m_boCanISoftResetYet = 1;
  ClientResetCallback("_Reset", nullptr, nullptr, nullptr);
  // Several updates, to show that the request is held for as long as parsing lasts and not just
  // for one frame.
  for (int i = 0; i < 3; ++i) ResetUpdate();
  EXPECT_EQ(g_globalData.m_xResetFlags.m_boRequestReset, 1u) << "waits while the level parses";
  level->parseStatus = EFPARSESTATUS_SUCCESS;
  ResetUpdate();
  EXPECT_EQ(g_globalData.m_xResetFlags.m_boResetInProgress, 1u);
  EXPECT_EQ(manager.m_eCurrentSubState, ELOADSAVESUBSTATE_NOOF) << "the load/save manager starts afresh";
  // An update between queueing the pops and running them must not start the menus yet, so there is
  // still no pause menu after it.
  ResetUpdate();  // the pops are still queued
  EXPECT_EQ(g_globalData.m_pxPauseMenu, nullptr);
  // Carries out the pops. The level goes, while the resident data and the fixture's two modes
  // beneath it stay.
  stack->fRunActionQueue();
  EXPECT_EQ(Stack(), (std::vector<std::string>{"A", "B", "CGameMode_ResidentData"}));
  // Only now, with the stack down to the resident data, does an update create the pause menu and
  // queue the two pushes, the pause menu first.
  ResetUpdate();
  EXPECT_EQ(Queued(), (std::vector<std::string>{"PauseMenu", "LegalScreens"}));
  EXPECT_NE(g_globalData.m_pxPauseMenu, nullptr);
  // The mask 0x3 covers the request and in-progress bits. m_boEverReset lies outside it and must
  // survive, as the next line checks.
  EXPECT_EQ(g_globalData.m_xResetFlags.allFlags & 0x3u, 0u) << "neither requested nor in progress";
  EXPECT_EQ(g_globalData.m_xResetFlags.m_boEverReset, 1u) << "so the legal screens do not start the game again";
  // The manager is a local, so the global must drop its address before the test returns.
  g_globalData.m_pxLoadSaveManager = nullptr;
}

TEST_F(Reset, TheBootModesLaunchNothingWhileAResetIsInProgress) {
  g_globalData.m_xResetFlags.m_boResetInProgress = 1;
  // PostPop is called directly on modes that were never pushed, so anything found in the queue
  // comes from PostPop itself.
  CGameMode_Bootcheck bootcheck;
  bootcheck.PostPop(nullptr);
  CGameMode_LoadSave loadSave;
  loadSave.PostPop(nullptr);
  EXPECT_TRUE(Queued().empty());
  // The counter-check: the same mode with the flag cleared does queue its successor, so it was the
  // flag that held it back.
  g_globalData.m_xResetFlags.m_boResetInProgress = 0;
  loadSave.PostPop(nullptr);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"FullFrontEnd"}));
}

TEST_F(Reset, TheBootCheckOpensItsPageOnlyOnceThePauseMenuWorldHasLoadedAndGoesOnlyOnResultOne) {
  // No world is loaded here. The rows write parseStatus directly, and the boot check sees only
  // that.
  CGameMode_PauseMenu pause;
  g_globalData.m_pxPauseMenu = &pause;
  const struct {
    const char* what;
    EFParseStatus parseStatus;
    bool opens;
  } rows[] = {
      {"failed to parse", EFPARSESTATUS_FAILED, false},
      {"still parsing", EFPARSESTATUS_PARSING, false},
      {"parsed with warnings", EFPARSESTATUS_DUBIOUS, true},
  };
  for (const auto& r : rows) {
    CGameMode_Bootcheck* bootcheck = new ("File", 0, 0x1001) CGameMode_Bootcheck();
    stack->fPushNow(bootcheck, nullptr);
    pause.parseStatus = r.parseStatus;
    pause.m_eCurrentPage = EPAUSEMENUPAGE_NOOF;
    // Three updates give a page that opens late the chance to show up in the rows where it must
    // stay shut.
    for (int i = 0; i < 3; ++i) bootcheck->Update();
    EXPECT_EQ(pause.m_eCurrentPage == EPAUSEMENUPAGE_BOOTCHECK, r.opens) << r.what;
    if (r.opens) {
      // 0 and 2 lie on either side of the one accepted result, so a test for non-zero, or for at
      // least 1, would fail here.
      for (int result : {0, 2}) {
        int word = result;
        // Stands in for the page's answer: the callback gets the result by address, along with the
        // context stored beside it in the pause menu.
        pause.m_pfnCallBack("pausemenu", &word, pause.m_pContext);
        bootcheck->Update();
        EXPECT_EQ(bootcheck->m_boPopMode, 0) << r.what << ", result " << result;
      }
      int one = 1;
      pause.m_pfnCallBack("pausemenu", &one, pause.m_pContext);
      bootcheck->Update();
      EXPECT_EQ(bootcheck->m_boPopMode, 1) << r.what;
    }
    // Closes the page, as the same pause menu serves the next row.
    pause.Deactivate(0);
    stack->fPopDownToNow(bootcheck, nullptr);
    // Popping can queue further actions, so the queue is run until it is empty and nothing from
    // this row reaches the next.
    stack->fRunActionQueue();
    while (stack->actionQueueSize) stack->fRunActionQueue();
  }
  // The pause menu is a local too, and the global must not outlive it.
  g_globalData.m_pxPauseMenu = nullptr;
}
