// The transition world between two levels: the fade out of the level, the save before the
// transition, the wait for the old level to leave, the two seconds before the next level starts
// loading hidden, the hand-over to it or to the front end, the next-world name and the world made
// for each transition type.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/CGameMode_TransitionWorld.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/TransitionWorlds.h"
#include "Game/CLoadSaveManager.h"
#include "FrontEnd/CGameMode_Credits.h"
#include "FrontEnd/CGameMode_Shop.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bKernel/file.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeController.h"
#include "feCore/CFController.h"
#include "feCore/CFDataResource.h"
#include "bInput/input.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "qftest.h"

namespace {

// Runs f with stderr redirected and returns what it wrote, so a test can look for a message such
// as "refused". Google Test allows one stderr capture at a time, so calls must not nest.
std::string Captured(const std::function<void()>& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

const unsigned int kRenderPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
const unsigned int kInputPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);

// SetUp builds a mode stack holding only the screen fade; Start adds a level and its transition
// world, and Frame or RunUntil then drives them. The fixture deletes only the stack and the
// progress itself. The globals must point at the same objects as the members, because the game
// code under test works through the globals while the tests look at the members.
class Transition : public ::testing::Test {
 protected:
  void SetUp() override {
    // The heap has to be up before the first object is made, and TearDown shuts it down only after
    // the last one is gone.
    qftest::StartHeap(8u * 1024u * 1024u);
    g_globalData = CGlobalData();
    // Each frame lasts one sixtieth of a second, so frame counts in the tests read as sixtieths: 9
    // frames are a 0.15 s fade and 120 are two seconds.
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    feModeStack = stack = new ("File", 0, 0x100D) CFModeStack();
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
    progress = new ("File", 0, 0x1001) CGameProgress();
    g_globalData.m_pxGameProgress = progress;
  }
  void TearDown() override {
    // Cleared before the stack is deleted, so that nothing run by the deletion can reach the
    // transition world through the global.
    g_globalData.m_pxTransitionWorld = nullptr;
    delete stack;
    feModeStack = nullptr;
    delete progress;
    // Resetting the whole structure drops the remaining pointers to the fade, the level and the
    // progress before the heap they were in is shut down.
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  /// The level being played and its preloaded transition world, both on the stack.
  void Start(const char* nextWorld, int fromFrontEnd = 0, EPSETransitionType type = EPSETRANSITION_TYPE_LOADING) {
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    level->SetWorld("level_a", "", nullptr);
    stack->fPushNow(level, nullptr);
    g_globalData.m_pxCurrentLevel = level;
    trans = new ("File", 0, 0x1001) CGameMode_TransitionWorld("trans_a", nextWorld, type, fromFrontEnd);
    stack->fPushNow(trans, nullptr);
    // Frame updates whatever this global points to, so this assignment is what makes the new
    // transition world run.
    g_globalData.m_pxTransitionWorld = trans;
    trans->parseStatus = EFPARSESTATUS_SUCCESS;  // its world has been read in the background
  }
  /// One frame: the fade, the transition world while it is there, then the stack's queue.
  void Frame() {
    // The fade goes first, so a fade that ends is seen by the transition in the same frame, and a
    // fade the transition starts makes its first step in the next one. The queue goes last, so
    // pushes and extractions asked for during the updates are done before the next frame.
    fade->Update();
    // The global is read afresh here instead of using trans, because the transition world clears
    // it when it has handed over, and trans must not be updated after that.
    if (g_globalData.m_pxTransitionWorld) g_globalData.m_pxTransitionWorld->Update();
    stack->fRunActionQueue();
    ++frames;
  }
  /// Frames until the condition holds (at most the limit); the frames taken.
  int RunUntil(const std::function<bool()>& done, int limit = 1000) {
    // The condition is tested before each frame, so one that already holds costs no frame and
    // gives 0. Reaching the limit is not reported as a failure: callers have to check the
    // condition again or compare the count.
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  // Compares addresses only and never looks into the mode, so it can also be asked about one that
  // has already left the stack.
  bool OnStack(const CFMode* mode) const {
    for (int i = 0; i < stack->stackSize; ++i)
      if (stack->stack[i] == mode) return true;
    return false;
  }
  std::vector<std::string> Stack() const {
    std::vector<std::string> names;
    for (int i = 0; i < stack->stackSize; ++i) names.push_back(stack->stack[i]->className);
    return names;
  }

  CFModeStack* stack = nullptr;
  CGameMode_ScreenFade* fade = nullptr;
  CGameProgress* progress = nullptr;
  // Start overwrites level and trans without freeing what they pointed to, so a test that calls it
  // in a loop flushes the stack between passes.
  CGameMode_World* level = nullptr;
  CGameMode_TransitionWorld* trans = nullptr;
  // Counts across all RunUntil calls of a test; a test that measures each row separately sets it
  // back to 0 itself.
  int frames = 0;
};

}  // namespace

TEST_F(Transition, ANewTransitionWorldPollsOnlyUpdateAndKeepsItsNames) {
  Start("level_b", 1);
  EXPECT_STREQ(trans->className, "CGameMode_TransitionWorld");
  EXPECT_STREQ(trans->worldName, "trans_a");
  EXPECT_STREQ(trans->m_sNextWorld, "level_b");
  // The whole flag word is compared, so any other flag set by the constructor fails here too.
  EXPECT_EQ(trans->m_uFlags.allFlags, 0x01000000u) << "only boFromFrontEnd";
  // The mask keeps the top five bits, where the focus types lie, and leaves the lower flags out of
  // the check.
  EXPECT_EQ(trans->pollFlags.allFlags & 0xF8000000u, FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE));
  EXPECT_EQ(trans->opaqueFlags.allFlags & 0xF8000000u, 0u);
  EXPECT_EQ(trans->m_pxNextWorld, nullptr);
}

// Follows one hand-over from start to end: nine frames of fade, the wait of 120 sixtieths, the
// next level loading hidden, a second fade of nine frames and the transition world's removal.
TEST_F(Transition, WithoutASaveTheLevelFadesOutAndTheNextLevelStartsHiddenNoSoonerThanTwoSeconds) {
  Start("level_b");
  trans->ActivateAndLoadNextWorld(0, 0);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  // 0.15 s is nine sixtieths, so the fade moves by a ninth of its way each frame.
  EXPECT_FLOAT_EQ(fade->m_fFadeDelta, 1.0f / 9.0f) << "0.15 s";
  EXPECT_EQ(fade->m_boShowWaitText, 0);
  EXPECT_EQ(trans->m_uFlags.boWaitForLevelUnloaded, 1u);

  // The fade-out ends on its ninth frame and the callback sets the transition up at once.
  EXPECT_EQ(RunUntil([&] { return trans->m_uFlags.boActive != 0; }), 9);
  EXPECT_STREQ(progress->m_xCurrentLevelProgress.m_szLoadingTransitionName, "trans_a");
  EXPECT_EQ(progress->m_xCurrentLevelProgress.m_eLoadingTransitionType, EPSETRANSITION_TYPE_LOADING);
  EXPECT_EQ(trans->m_pxGameWorld, level);
  EXPECT_FALSE(OnStack(level)) << "the level is extracted";
  // With the old level gone from the global, the first non-null value found there below must be
  // the next level.
  EXPECT_EQ(g_globalData.m_pxCurrentLevel, nullptr);
  EXPECT_NE(trans->pollFlags.allFlags & kRenderPoll, 0u);

  // Everything else is ready long before: still nothing before 120 sixtieths.
  CGameMode_World* next = nullptr;
  // The condition also stores what it finds, so next is set by the very frame that ends the wait.
  const int waited = RunUntil([&] { return (next = g_globalData.m_pxCurrentLevel) != nullptr; });
  // The timer grows by 1 each frame and has to pass 120, not just reach it: at 120 nothing loads
  // yet, at 121 the next level is made. That leaves (120, 121] as the range and at least 121
  // frames of waiting.
  EXPECT_GT(trans->m_fTimeSinceActivated60ths, 120.0f);
  EXPECT_LE(trans->m_fTimeSinceActivated60ths, 121.0f);
  EXPECT_GE(waited, 121);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(trans->m_pxNextWorld, next);
  EXPECT_STREQ(next->worldName, "level_b");
  EXPECT_EQ(next->m_boHidden, 1) << "loaded hidden";
  EXPECT_EQ(next->pollFlags.allFlags & kRenderPoll, 0u);

  // Not yet read: the transition stays.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(g_globalData.m_pxTransitionWorld, trans);
  EXPECT_EQ(trans->m_uFlags.boCanUnload, 0u);

  // Setting the status by hand ends the background read for the test. EFPARSESTATUS_DUBIOUS is
  // enough for the hand-over, as the very next frame starts the closing fade.
  next->parseStatus = EFPARSESTATUS_DUBIOUS;
  Frame();
  EXPECT_EQ(trans->m_uFlags.boEndFade, 1u);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  // The closing fade was started after the fade's own update in the frame before, so all nine of
  // its steps are still to come.
  EXPECT_EQ(RunUntil([&] { return g_globalData.m_pxTransitionWorld == nullptr; }), 9) << "a 0.15 s fade out";
  EXPECT_FALSE(OnStack(trans));
  EXPECT_EQ(next->m_boHidden, 0);
  EXPECT_NE(next->pollFlags.allFlags & kRenderPoll, 0u);
  // Comparing with the full mask requires both bits; a non-zero test would pass with only one of
  // them set.
  EXPECT_EQ(next->opaqueFlags.allFlags & (kInputPoll | kRenderPoll), kInputPoll | kRenderPoll);
  EXPECT_EQ(g_globalData.m_pxFullFrontEnd, nullptr);
}

// The save mode follows from three inputs. Story mode decides first: with it on, the first row
// saves although no save is resident. Outside story mode a resident save is needed, and without
// one the transition goes on unsaved. Coming from a mini-game then picks the mini-game variant of
// either mode.
TEST_F(Transition, ASaveBeforeTheTransitionWaitsForTheLoadSaveManagerInTheRightMode) {
  const struct {
    const char* what;
    int story, resident, fromMinigame;
    int mode;  // ELOADSAVEMODE_NOOF: no save runs, the transition goes on at once
  } rows[] = {
      {"story mode", 1, 0, 0, ELOADSAVEMODE_TRANSITION},
      {"story mode from a mini-game", 1, 1, 1, ELOADSAVEMODE_MINIGAMETRANSITION},
      {"free mode with a resident save", 0, 1, 0, ELOADSAVEMODE_FREEMODETRANSITION},
      {"free mode from a mini-game", 0, 1, 1, ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION},
      {"no save game", 0, 0, 0, ELOADSAVEMODE_NOOF},
  };
  for (const auto& r : rows) {
    // Lives for one pass of the loop only, so the global pointer to it is cleared before the pass
    // ends.
    CLoadSaveManager loadSave;
    g_globalData.m_pxLoadSaveManager = &loadSave;
    g_globalData.m_uFlags.boStoryMode = r.story;
    g_globalData.m_uFlags.boSaveGameResident = r.resident;
    Start("level_b");
    trans->ActivateAndLoadNextWorld(1, r.fromMinigame);
    // Twenty frames are more than the nine of the fade. The result is not checked, because the row
    // without a save has no load/save to wait for and may use up the limit.
    RunUntil([&] { return trans->m_uFlags.boLoadSaveActive != 0; }, 20);
    EXPECT_EQ(loadSave.m_eCurrentMode, r.mode) << r.what;
    if (r.mode != ELOADSAVEMODE_NOOF) {
      EXPECT_EQ(trans->m_uFlags.boActive, 0u) << r.what << ": waits for the save";
      EXPECT_EQ(level->pollFlags.allFlags & kRenderPoll, 0u) << r.what << ": the level stops drawing";
      EXPECT_TRUE(OnStack(level)) << r.what;
      // 200 frames are well past the 120 sixtieths after which a running transition would load the
      // next level, so a wait that did not hold would show here.
      for (int i = 0; i < 200; ++i) Frame();
      EXPECT_EQ(g_globalData.m_pxCurrentLevel, level) << r.what << ": nothing loads during the save";
      // The test calls this in the load/save manager's place. It takes effect within the call:
      // boActive is expected below without another frame.
      trans->ContinueTransitionAfterSave();
    }
    EXPECT_EQ(trans->m_uFlags.boActive, 1u) << r.what;
    // Both are one-bit flags, so their OR is 0 only when neither is left set.
    EXPECT_EQ(trans->m_uFlags.boWaitingForLoadSave | trans->m_uFlags.boSaveBeforeTransition, 0u) << r.what;
    RunUntil([&] { return trans->m_pxNextWorld != nullptr; });
    ASSERT_NE(trans->m_pxNextWorld, nullptr) << r.what;
    EXPECT_STREQ(trans->m_pxNextWorld->worldName, "level_b") << r.what;
    // The next run starts from a clean stack.
    g_globalData.m_pxTransitionWorld = nullptr;
    g_globalData.m_pxLoadSaveManager = nullptr;
    // The flush takes the fade off along with the level and the transition world, so a new fade
    // has to be made, pushed and published before the next Start.
    stack->fFlushNow(1, nullptr);
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
    g_globalData.m_pxCurrentLevel = nullptr;
  }
}

// The save's buffer is the transition world's reserved block: a fade that ends while the world is still
// waiting for its script (a loaded machine's long frames) holds the save until the script is read, so the
// eviction never takes the script from under the reader.
TEST_F(Transition, ASaveWaitsUntilTheTransitionWorldHasReadItsScript) {
  CLoadSaveManager loadSave;
  g_globalData.m_pxLoadSaveManager = &loadSave;
  g_globalData.m_uFlags.boStoryMode = 1;
  Start("level_b");
  // Still to be read, its package on the way (no resource to look at yet).
  trans->parseStatus = EFPARSESTATUS_NOTPARSED;
  // Deleted and set to null together, so the transition world neither looks at nor deletes a
  // resource that is gone.
  delete trans->vwtResource;
  trans->vwtResource = nullptr;
  trans->ActivateAndLoadNextWorld(1, 0);
  // Far longer than the nine frames of the fade, so what still holds the save back can only be the
  // unread script.
  for (int i = 0; i < 60; ++i) Frame();
  // The end of the fade may be noted in either flag, so one of the two is enough.
  EXPECT_EQ(trans->m_uFlags.boStartFadeComplete | trans->m_uFlags.boStart, 1u) << "the fade is out";
  EXPECT_EQ(loadSave.m_eCurrentMode, ELOADSAVEMODE_NOOF) << "no save while the script is unread";
  EXPECT_EQ(trans->m_uFlags.boLoadSaveActive, 0u);
  EXPECT_EQ(trans->m_uFlags.boActive, 0u);
  EXPECT_TRUE(OnStack(level));

  // Nothing but the parse status changes before the next frame, which shows that the status alone
  // was holding the save.
  trans->parseStatus = EFPARSESTATUS_SUCCESS;
  Frame();
  EXPECT_EQ(loadSave.m_eCurrentMode, ELOADSAVEMODE_TRANSITION);
  EXPECT_EQ(trans->m_uFlags.boLoadSaveActive, 1u);
  EXPECT_EQ(level->pollFlags.allFlags & kRenderPoll, 0u) << "the level stops drawing";
  // The name is already recorded in the frame that starts the save, before
  // ContinueTransitionAfterSave is called.
  EXPECT_STREQ(progress->m_xCurrentLevelProgress.m_szLoadingTransitionName, "trans_a");
  trans->ContinueTransitionAfterSave();
  EXPECT_EQ(trans->m_uFlags.boActive, 1u);
  g_globalData.m_pxLoadSaveManager = nullptr;
}

TEST_F(Transition, AnEmptyOrOverlongNextWorldEndsInTheFrontEnd) {
  // One character more than fits: the name field has 64 bytes, and one of them is for the
  // terminator.
  const std::string overlong(64, 'n');
  const struct {
    const char* what;
    const char* name;
    bool logged;
  } rows[] = {
      {"empty", "", false},
      {"null", nullptr, false},
      {"64 characters", overlong.c_str(), true},
  };
  for (const auto& r : rows) {
    // Start is inside the capture because the constructor is what takes the name, and so also what
    // refuses it. Empty and null names give the same empty result without a message.
    std::string log = Captured([&] { Start(r.name); });
    EXPECT_STREQ(trans->m_sNextWorld, "") << r.what;
    EXPECT_EQ(log.find("refused") != std::string::npos, r.logged) << r.what << ": " << log;
    trans->ActivateAndLoadNextWorld(0, 0);
    RunUntil([&] { return g_globalData.m_pxTransitionWorld == nullptr; });
    EXPECT_EQ(g_globalData.m_pxTransitionWorld, nullptr) << r.what;
    EXPECT_EQ(g_globalData.m_pxCurrentLevel, nullptr) << r.what << ": no level was loaded";
    // The fade and the wait both count into frames, which starts at 0 for each row, so even a
    // transition with nowhere to go stays for its full time.
    EXPECT_GE(frames, 121) << r.what << ": still two seconds on the transition";
    ASSERT_NE(g_globalData.m_pxFullFrontEnd, nullptr) << r.what;
    EXPECT_TRUE(OnStack(g_globalData.m_pxFullFrontEnd)) << r.what;
    stack->fFlushNow(1, nullptr);
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
    // The flush has removed the front end; a pointer left here would let the next row's check for
    // a front end pass on the old one.
    g_globalData.m_pxFullFrontEnd = nullptr;
    frames = 0;
  }
}

TEST_F(Transition, ANameThatFitsIsCopiedAndRenamingKeepsTheBound) {
  Start("level_b");
  const std::string longest(63, 'x');
  EXPECT_EQ(trans->SetNextWorld(longest.c_str()), 1);
  EXPECT_EQ(std::string(trans->m_sNextWorld), longest);
  // A 64-character field without a terminator, with more bytes after it.
  char field[80];
  // The buffer holds 79 characters and then a terminator, so a plain string read still ends inside
  // it, while the first 64 bytes contain no terminator.
  memset(field, 'y', sizeof field);
  field[79] = 0;
  std::string log = Captured([&] { g_globalData.SetTransitionWorldsNextWorld(field); });
  EXPECT_NE(log.find("refused"), std::string::npos) << log;
  // A refused name leaves the field empty: it is neither cut to 63 characters nor left at the name
  // accepted before.
  EXPECT_STREQ(trans->m_sNextWorld, "");
  g_globalData.SetTransitionWorldsNextWorld("level_c");
  EXPECT_STREQ(trans->m_sNextWorld, "level_c");
}

TEST_F(Transition, FromTheFrontEndTheNextLevelLoadsWithThatFlag) {
  for (int fromFrontEnd : {0, 1}) {
    Start("minigame_b", fromFrontEnd);
    trans->ActivateAndLoadNextWorld(0, 0);
    RunUntil([&] { return trans->m_pxNextWorld != nullptr; });
    // The cast gives null for a plain level world, so this also checks that "minigame_b" was made
    // in the mini-game mode, which is the one that carries the flag.
    CGameMode_MiniGame* mini = dynamic_cast<CGameMode_MiniGame*>(trans->m_pxNextWorld);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->m_uMiniGameFlags.boFromFrontend, (unsigned)fromFrontEnd);
    g_globalData.m_pxTransitionWorld = nullptr;
    stack->fFlushNow(1, nullptr);
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
    g_globalData.m_pxCurrentLevel = nullptr;
  }
}

TEST_F(Transition, EachTransitionTypeMakesItsWorld) {
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  const struct {
    EPSETransitionType type;
    // The loading row has to compare the exact type: the other worlds are transition worlds too,
    // and a cast to the base would accept every one of them.
    std::function<bool(CGameMode_TransitionWorld*)> is;
    int waitText;
  } rows[] = {
      {EPSETRANSITION_TYPE_LOADING, [](CGameMode_TransitionWorld* w) { return typeid(*w) == typeid(CGameMode_TransitionWorld); }, 0},
      {EPSETRANSITION_TYPE_DEFAULT, [](CGameMode_TransitionWorld* w) { return dynamic_cast<CGameMode_L7TransWorld*>(w) != nullptr; }, 1},
      {EPSETRANSITION_TYPE_LEVEL_4, [](CGameMode_TransitionWorld* w) { return dynamic_cast<CGameMode_L4TransWorld*>(w) != nullptr; }, 1},
      {EPSETRANSITION_TYPE_LEVEL_3, [](CGameMode_TransitionWorld* w) { return dynamic_cast<CGameMode_L3TransWorld*>(w) != nullptr; }, 1},
      {EPSETRANSITION_TYPE_LEVEL_8, [](CGameMode_TransitionWorld* w) { return dynamic_cast<CGameMode_L8TransWorld*>(w) != nullptr; }, 1},
      {EPSETRANSITION_TYPE_REVOLUTION_E3, [](CGameMode_TransitionWorld* w) { return dynamic_cast<CGameMode_RevE3TransWorld*>(w) != nullptr; }, 0},
  };
  for (const auto& r : rows) {
    resident->LoadTransition("trans_x", "level_x", r.type, 0);
    CGameMode_TransitionWorld* made = g_globalData.m_pxTransitionWorld;
    ASSERT_NE(made, nullptr) << r.type;
    EXPECT_TRUE(r.is(made)) << r.type;
    EXPECT_EQ(made->m_eTransitionType, r.type);
    EXPECT_EQ(made->ShowScreenFadeWaitText(), r.waitText) << r.type;
    // The queue is run first so that a push still waiting in it is done before the extraction and
    // cannot bring the mode back afterwards.
    stack->fRunActionQueue();
    stack->fExtractModeNow(made, nullptr);
    g_globalData.m_pxTransitionWorld = nullptr;
  }
  delete resident;
}

TEST_F(Transition, TheSubtitleOverlayIsHiddenInEnglishOnly) {
  const struct {
    EBLanguageID language;
    unsigned int visible;
  } rows[] = {{BLANGUAGEID_UK, 0}, {BLANGUAGEID_US, 0}, {BLANGUAGEID_D, 1}, {BLANGUAGEID_F, 1}};
  // The language is a global that the fixture does not reset, so the test puts it back itself for
  // the tests that follow.
  const EBLanguageID saved = bLanguage;
  Start("level_b");
  CECTransitionSector settings;
  CFWorldSector* sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, nullptr);
  CFWorldNodeRefPoint* subtitles = new ("File", 0, 0x1001) CFWorldNodeRefPoint();
  settings.subtitleOverlay.nodePtr = subtitles;
  sector->entityClass = &settings;
  trans->worldSector = sector;
  for (const auto& r : rows) {
    bLanguage = r.language;
    // Shown again for each row, so a hidden overlay from the row before cannot pass for this row's
    // result.
    subtitles->ShowNode(1);
    // A non-zero first argument marks the first pass, which must leave the overlay alone; the
    // language is applied in the later pass.
    trans->PostLoadFixup(1, 0);
    EXPECT_EQ(subtitles->nodeFlags.visible, 1u) << "only the first pass";
    trans->PostLoadFixup(0, 0);
    EXPECT_EQ(subtitles->nodeFlags.visible, r.visible) << r.language;
  }
  bLanguage = saved;
  // The settings are a local and the sector belongs to the test, so the links to them are cut
  // before the sector is deleted and the fixture takes the transition world down.
  trans->worldSector = nullptr;
  sector->entityClass = nullptr;
  delete sector;
  delete subtitles;
}

TEST_F(Transition, TheShowFloorTransitionShowsItsStrapWhenReadyAndGoesOnOnlyWithBothButtonsHeld) {
  CGameMode_RevE3TransWorld* show =
      new ("File", 0, 0x1001) CGameMode_RevE3TransWorld("trans_e3", "level_b", EPSETRANSITION_TYPE_REVOLUTION_E3, 0);
  CECRevE3TransitionSector settings;
  CFWorldSector* sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, nullptr);
  CFWorldNodeController* pad = new ("File", 0, 0x1001) CFWorldNodeController();
  CFController* controller = new ("File", 0, 0x100D) CFController();
  // The channels are created in this order, which is why channels[0] is the left button and
  // channels[1] the right one below.
  _TFInputChannelDesc descs[2] = {{"Left", "", 0, 0, 0, 0}, {"Right", "", 0, 0, 0, 0}};
  controller->CreateControllerMap(-1, 2, nullptr, nullptr);
  for (_TFInputChannelDesc& d : descs) controller->CreateChannel(&d);
  pad->controller = controller;
  settings.controller.nodePtr = pad;
  sector->entityClass = &settings;
  show->worldSector = sector;
  CFWorldNodeRefPoint* strap = new ("File", 0, 0x1001) CFWorldNodeRefPoint();
  strap->ShowNode(1);
  show->PostLoadFixup(1, 0);
  // The fixup gets the settings from the sector's entity class and the pad from the settings'
  // controller reference, so both had to be linked before the call.
  EXPECT_EQ(show->m_pxEntityInfo, &settings);
  EXPECT_EQ(show->m_pxController, pad);
  show->m_pxStrapString = strap;  // the world's "Continue" node

  // With boCanUnload clear, an update must not touch the strap in either direction: a shown one
  // stays shown, and the hidden one below stays hidden.
  show->Update();
  EXPECT_EQ(strap->nodeFlags.visible, 1u) << "left as it was until the next level is ready";
  strap->ShowNode(0);
  show->Update();
  EXPECT_EQ(strap->nodeFlags.visible, 0u);
  show->m_uFlags.boCanUnload = 1;
  show->Update();
  EXPECT_EQ(strap->nodeFlags.visible, 1u);

  // Only both buttons together finish the transition. That row has to stay last, because the check
  // after the loop relies on both still being held.
  const struct {
    int left, right, finished;
  } rows[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  for (const auto& r : rows) {
    controller->channels[0]->value = r.left;
    controller->channels[1]->value = r.right;
    show->Input(0);
    EXPECT_EQ(show->TransitionFinished(), r.finished) << r.left << r.right;
  }
  show->m_uFlags.boCanUnload = 0;
  EXPECT_EQ(show->TransitionFinished(), 0) << "held, but the next level is not ready";

  show->worldSector = nullptr;
  sector->entityClass = nullptr;
  pad->controller = nullptr;
  delete controller;
  delete pad;
  delete strap;
  delete sector;
  // This world was never pushed on the stack, so the fixture's clean-up does not reach it and the
  // test releases it itself.
  show->Release();
}
