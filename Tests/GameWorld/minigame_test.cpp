// The stand-alone mini-game world: the instructions screen and its read delay, play, the results
// screen once, the closing cutscene or the fade, the ways back, and the level underneath
// standing still while the mini-game world is up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/CGameMode_MiniGame.h"
#include "Game/CGameMode_TransitionWorld.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Game/CGlobalData.h"
#include "Game/GameServices.h"
#include "MiniGames/CMiniGameOverlaySet.h"
#include "minigame_pages.h"
#include "bInput/input.h"
#include "feCore/CFController.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNode.h"
#include "frRuntime/CFWorldSector.h"
#include "minigame_world_support.h"
#include "qftest.h"

namespace {

// The input and update bits are kept apart because a mode can take input while its world's update
// is off, as under the instructions. The same bits are read from pollFlags, opaqueFlags and
// hasFocusFlags below.
const unsigned int kInputPoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdatePoll = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);

// Global because the callback is a plain function, registered with a null user pointer. SetUp()
// clears it, so that reasons from an earlier test do not count.
std::vector<int> gCallbacks;
void OnMiniGame(EMINIGAMECALLBACKREASON reason, void*) { gCallbacks.push_back(reason); }

// Runs one mini-game mode on the base fixture's mode stack, with that fixture's fade and music.
// The stack takes mini over once it is pushed, so a test sets the pointer to null after the mode
// leaves. The overlay sector and the pages stay with this fixture, which frees them before the
// base's TearDown().
class MiniGame : public MiniGameStack {
 protected:
  void SetUp() override {
    MiniGameStack::SetUp();
    gCallbacks.clear();
  }
  void TearDown() override {
    delete overlaySector;
    pages.Destroy();
    g_globalData.m_pxTransitionWorld = nullptr;
    MiniGameStack::TearDown();
  }
  /// A mini-game world on the stack, as loaded, with its overlay sector, overlay set and button.
  void Start(int fromFrontend, int pushHidden = 0) {
    mini = new ("File", 0, 0x1001) CGameMode_MiniGame(pushHidden, fromFrontend);
    mini->SetWorld("mini-Test World", "", nullptr);
    // fPushNow() puts the mode on the stack at once; changes the mode itself asks for wait until
    // fRunActionQueue().
    stack->fPushNow(mini, nullptr);
    g_globalData.m_pxCurrentLevel = mini;
    mini->parseStatus = EFPARSESTATUS_FAILED;  // no script: the mode's own frame alone runs
    mini->PostLoadFixup(fFirstFixupPassNumber, mini->noofSectors - 1);
    ASSERT_NE(mini->m_pxController, nullptr);
    overlaySector = new ("File", 0, 0x1001) CFWorldSector("Overlay Sector", nullptr, nullptr);
    // Built without a continue prompt, so CanExit() is true from the start and only the mode's own
    // read delay holds a press back.
    pages.Build(false);
    overlaySet = pages.set;
    mini->m_pxOverlaySector = overlaySector;
    mini->m_pxOverlaySet = overlaySet;
    // Set before the first frame, which is when the BEGIN reason is reported. WorldActivation()
    // only gets the mode as far as INITIALISEINSTRUCTIONS.
    mini->SetCallback(OnMiniGame, nullptr);
    mini->WorldActivation();
    ASSERT_EQ(mini->m_eState, EMINIGAME_STATE_INITIALISEINSTRUCTIONS);
  }
  /// One frame of the mini-game: the fade, then its input (with or without a new press), then its update.
  void Frame(bool press = false) {
    // The fade steps first, so the mode sees this frame's fade; an edge of 2 stands for a new
    // press and 0 for none. The queue runs last, so a mode that asked to leave is off the stack
    // when Frame() returns, and mini must not be used after that.
    fade->Update();
    mini->m_pxController->channels[0]->edge = press ? 2 : 0;
    mini->Input(0);
    mini->Update();
    stack->fRunActionQueue();
  }
  // Compares addresses without following the pointer, so it can be asked about a mode that has
  // already left.
  bool OnStack(const CFMode* mode) const {
    for (int i = 0; i < stack->stackSize; ++i)
      if (stack->stack[i] == mode) return true;
    return false;
  }
  bool UpdatePolled() const { return (mini->pollFlags.allFlags & kUpdatePoll) != 0; }

  CGameMode_MiniGame* mini = nullptr;
  CFWorldSector* overlaySector = nullptr;
  MiniGamePages pages;
  CMiniGameOverlaySet* overlaySet = nullptr;
};

}  // namespace

TEST_F(MiniGame, APressInTheFirstSecondOfTheInstructionsDoesNothingAndAfterItTheGameRuns) {
  Start(1);
  Frame();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_INSTRUCTIONS);
  EXPECT_EQ(gCallbacks, std::vector<int>{EMINIGAMECALLBACKREASON_BEGIN});
  EXPECT_EQ(overlaySector->sectorFlags.visible, 1u);
  EXPECT_FALSE(UpdatePolled()) << "the world stands still under the instructions";
  EXPECT_EQ(music.m_boPaused, 1) << "the music is paused under the instructions";
  // Input runs while the world's update is off; the read delay counts from the instructions.
  for (int i = 0; i < 59; ++i) {
    // Every frame brings a new press, so the state holds because of the read delay and not for
    // want of input.
    Frame(true);
    ASSERT_EQ(mini->m_eState, EMINIGAME_STATE_INSTRUCTIONS) << "frame " << i;
  }
  // Added once the delay is nearly over: the next two presses come as it runs out, and the hidden
  // prompt alone keeps the page up. It is made through pages, which also frees it.
  overlaySet->m_pxContinueText = pages.Text();  // a continue prompt not shown yet
  Frame(true);
  Frame(true);
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_INSTRUCTIONS) << "the overlay set is not ready";
  overlaySet->m_pxContinueText->ShowNode(1);
  Frame(false);
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_INSTRUCTIONS) << "no new press";
  Frame(true);
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RUNNING);
  EXPECT_EQ(overlaySector->sectorFlags.visible, 0u);
  EXPECT_TRUE(UpdatePolled());
  EXPECT_EQ(music.m_boPaused, 0) << "and goes on with the game";
}

TEST_F(MiniGame, ASecondEndGameIsIgnoredAndTheResultsFadeOutOverAShortFadeAndLeave) {
  Start(0);
  Frame();
  // Only the last of the 61 frames presses, by which time the read delay is over.
  for (int i = 0; i < 61; ++i) Frame(i == 60);
  ASSERT_EQ(mini->m_eState, EMINIGAME_STATE_RUNNING);
  mini->EndGame(1, nullptr, 0);
  CFWorldNode* camera = overlaySet;  // any node would do
  // The second call differs in all its arguments, so a win, a camera or a second RESULTS callback
  // taken from it would show below.
  mini->EndGame(0, camera, 1);
  EXPECT_EQ(mini->m_uMiniGameFlags.boWon, 1u);
  EXPECT_EQ(mini->m_pxCutsceneCamera, nullptr);
  EXPECT_EQ(gCallbacks, (std::vector<int>{EMINIGAMECALLBACKREASON_BEGIN, EMINIGAMECALLBACKREASON_RESULTS}));
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_RESULTS);
  EXPECT_FALSE(UpdatePolled());

  // The read delay is long past: the first press leaves the results.
  Frame(true);
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_FADEOUT);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  // A ninth per frame completes the fade in nine frames, the count checked after the loop.
  EXPECT_FLOAT_EQ(fade->m_fFadeDelta, 1.0f / 9.0f);
  int frames = 0;
  // The limit of 100 makes a fade that never ends fail the count below instead of hanging the
  // test.
  while (mini->m_eState == EMINIGAME_STATE_FADEOUT && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 9);
  EXPECT_TRUE(OnStack(mini));
  // Written out instead of calling Frame(), so that boCanPopOff can be read between the update,
  // which asks to leave, and the queue, which takes the mode off.
  fade->Update();
  mini->Update();  // leaves: back to the level that started it
  EXPECT_EQ(mini->m_uMiniGameFlags.boCanPopOff, 0u);
  stack->fRunActionQueue();
  EXPECT_FALSE(OnStack(mini));
  mini = nullptr;
}

TEST_F(MiniGame, WithACutsceneCameraTheCutscenePlaysBeforeLeaving) {
  // Both objects are locals lent to the globals, so the pointers to them are cleared at the end of
  // the test, before they go out of scope.
  CCutsceneManager cutscenes;
  CGameMode_ResidentData resident;
  resident.m_pxCutsceneManager = &cutscenes;
  g_globalData.m_pxResidentData = &resident;
  Start(1);
  Frame();
  for (int i = 0; i < 61; ++i) Frame(i == 60);
  CCutsceneCameraNode* shot = new ("File", 0, 0x1001) CCutsceneCameraNode();
  // The last argument asks for a transition afterwards; it reaches the cutscene manager as
  // boTransitionAfter once the results are left.
  mini->EndGame(0, shot, 1);
  Frame(true);
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_INCUTSCENE);
  EXPECT_EQ(cutscenes.m_cameraNode, shot);
  EXPECT_EQ(cutscenes.m_cutsceneFlags.boTransitionAfter, 1u);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE) << "no fade before the cutscene";
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_INCUTSCENE) << "the cutscene runs";
  // Leaving the cutscene needs two things: the manager inactive and no transition pending. They
  // are met one at a time to show that the first is not enough.
  cutscenes.m_cutsceneState = ECUTSCENESTATE_INACTIVE;  // ended, its transition still to come
  Frame();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_INCUTSCENE) << "a transition still waits on the cutscene";
  cutscenes.m_cutsceneFlags.boTransitionAfter = 0;
  Frame();
  EXPECT_EQ(mini->m_eState, EMINIGAME_STATE_NONE);
  g_globalData.m_pxResidentData->m_pxCutsceneManager = nullptr;
  g_globalData.m_pxResidentData = nullptr;
  resident.m_pxCutsceneManager = nullptr;
  // The camera was only lent to the mode and the manager, so the test deletes it.
  delete shot;
}

// With the state at NONE, Update() picks where to go. The rows cover the front-end start, a
// waiting transition world, a level underneath, and neither of these, which also ends at the front
// end.
TEST_F(MiniGame, TheWaysBack) {
  const struct {
    const char* what;
    int fromFrontend, transitionAfter, fromLevel;
  } rows[] = {
      {"started from the front end: back to it", 1, 0, 0},
      {"a transition world waits: it takes over, with a save", 0, 1, 1},
      {"started from a level: back to it", 0, 0, 1},
      {"reached through a transition world, no level under it: to the front end", 0, 0, 0},
  };
  for (const auto& r : rows) {
    CGameMode_World* level = nullptr;
    if (r.fromLevel) {
      level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
      stack->fPushNow(level, nullptr);
    }
    // Rows without a level push the mode hidden, the first one included, although it starts from
    // the front end.
    Start(r.fromFrontend, !r.fromLevel);
    mini->m_pxMainWorld = level;
    CGameMode_TransitionWorld* trans = nullptr;
    if (r.transitionAfter) {
      trans = new ("File", 0, 0x1001) CGameMode_TransitionWorld("trans", "level_b", EPSETRANSITION_TYPE_LOADING, 0);
      stack->fPushNow(trans, nullptr);
      g_globalData.m_pxTransitionWorld = trans;
      // The transition world lies above the mini-game and is also in the globals; this call tells
      // the mode that it is ready to take over.
      mini->TransitionWorldLoaded();
    }
    mini->EndGame(1, nullptr, 0);
    // Jumps past the results screen, its read delay and the fade, so that the next Update() makes
    // the choice straight away.
    mini->m_eState = EMINIGAME_STATE_NONE;  // the results have been left
    mini->Update();
    stack->fRunActionQueue();
    // The first and last rows share this outcome: the mini-game is gone and a front end has been
    // created and pushed.
    if (r.fromFrontend || (!r.transitionAfter && !r.fromLevel)) {
      EXPECT_FALSE(OnStack(mini)) << r.what;
      ASSERT_NE(g_globalData.m_pxFullFrontEnd, nullptr) << r.what;
      EXPECT_TRUE(OnStack(g_globalData.m_pxFullFrontEnd)) << r.what;
    } else if (r.transitionAfter) {
      EXPECT_TRUE(OnStack(mini)) << r.what << ": the transition takes it off after its fade";
      EXPECT_EQ(trans->m_uFlags.boFromMinigame, 1u) << r.what;
      EXPECT_EQ(trans->m_uFlags.boSaveBeforeTransition, 1u) << r.what;
      EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT) << r.what;
    } else {
      EXPECT_FALSE(OnStack(mini)) << r.what;
      EXPECT_EQ(g_globalData.m_pxFullFrontEnd, nullptr) << r.what;
      EXPECT_TRUE(OnStack(level)) << r.what;
    }
    // Everything is rebuilt for the next row. The pointers are nulled so that TearDown() does not
    // free the sector twice, and the globals drop modes that the flush removes.
    delete overlaySector;
    pages.Destroy();
    overlaySector = nullptr;
    overlaySet = nullptr;
    mini = nullptr;
    g_globalData.m_pxTransitionWorld = nullptr;
    g_globalData.m_pxFullFrontEnd = nullptr;
    stack->fFlushNow(1, nullptr);
    // The flush empties the stack, fade included, so a new fade is pushed and put in the globals
    // for the next row.
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    stack->fPushNow(fade, nullptr);
    g_globalData.m_pxScreenFade = fade;
    g_globalData.m_pxCurrentLevel = nullptr;
  }
}

TEST_F(MiniGame, EnteredFromALevelTheLevelUnderneathStandsStillUntilItLeaves) {
  CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  stack->fPushNow(level, nullptr);
  // Focus is worked out from the modes on the stack, so it is refreshed by hand after a direct
  // push before it is read.
  stack->fForceUpdateFlags();
  EXPECT_NE(level->hasFocusFlags.allFlags & kUpdatePoll, 0u);
  Start(0);
  // A mode's opaque bits withhold that kind of focus from the modes below it: with both set, the
  // level gets neither input nor update.
  EXPECT_EQ(mini->opaqueFlags.allFlags & (kInputPoll | kUpdatePoll), kInputPoll | kUpdatePoll);
  stack->fForceUpdateFlags();
  EXPECT_EQ(level->hasFocusFlags.allFlags & (kInputPoll | kUpdatePoll), 0u);
  // Leaving is only queued here; the level has its update focus back after the queue has run.
  mini->ShutdownMinigame();
  stack->fRunActionQueue();
  mini = nullptr;
  EXPECT_NE(level->hasFocusFlags.allFlags & kUpdatePoll, 0u) << "the level goes on";

  CGameMode_MiniGame* hidden = new ("File", 0, 0x1001) CGameMode_MiniGame(1, 0);
  EXPECT_EQ(hidden->opaqueFlags.allFlags & (kInputPoll | kUpdatePoll), 0u) << "loaded hidden, it blocks nothing";
  // This mode was never pushed, so no stack holds it and the test releases it itself.
  hidden->Release();
}
