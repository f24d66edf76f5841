// The level's mini-game manager, traced frame by frame: its states, the cutscenes around a game and
// the music paused while they play, and the requests it refuses.
#include <string>
#include <vector>

#include <stdio.h>
#include <string.h>

#include "qexp_RefPointMiniGame.h"
#include "qexp_WorldMiniGame.h"
#include "Cameras/CCameraBaseNode.h"
#include "Game/CGameMode_MiniGame.h"
#include "MiniGames/CMiniGameManager.h"
#include "MiniGames/CMiniGame_WorldMiniGame.h"
#include "script_support.h"
#include "qfscriptcalllog.h"

namespace {

using namespace gametest;

/// A mini-game that writes its four operations to the call log.
class TracedGame : public CMiniGameBase {
 public:
  // Logs without calling the base, unlike Activate and Deactivate, which log first and then
  // forward so that the base's work on the camera and the manager still happens.
  void PreActivate() override { g_scriptCallLog.Add("PreActivate"); }
  int Activate(CMiniGameManager* m, int transitionAfter) override {
    g_scriptCallLog.Add("Activate(%d)", transitionAfter);
    return CMiniGameBase::Activate(m, transitionAfter);
  }
  void Deactivate() override {
    g_scriptCallLog.Add("Deactivate");
    CMiniGameBase::Deactivate();
  }
  void PostDeactivate() override { g_scriptCallLog.Add("PostDeactivate"); }
};

// Fixture that drives its own manager by hand, one Update per frame, with a traced game and two
// cutscene nodes placed in the level that ScriptTest sets up. The level's own manager is a
// separate object, so nothing a test does with this one shows up there.
class MiniGameManagerTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    resident->m_pxCutsceneManager = new ("File", 0, 0x1001) CCutsceneManager();
    game = AddBare(new ("File", 0, 0x1001) TracedGame(), "game");
    // The game and info point at the same class object, so a test that edits info changes the
    // settings the game and the manager work from.
    game->entityClass = info = static_cast<CECRefPointMiniGame*>(EntityClassFactory_RefPointMiniGame());
    game->PostLoadFixup(level, 0);
    start = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), "start");
    won = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), "won");
  }
  // The cutscene manager was created by SetUp, so it is deleted here, and the pointer is cleared
  // before the base tears down the rest, which then cannot reach a deleted object through it.
  void TearDown() override {
    delete resident->m_pxCutsceneManager;
    resident->m_pxCutsceneManager = nullptr;
    ScriptTest::TearDown();
  }
  CCutsceneManager* Cutscenes() { return resident->m_pxCutsceneManager; }
  /// One frame: the state after it, the calls it made, whether the music was paused during it.
  std::string Frame() {
    // Emptying the log first limits the line to the calls of this one Update.
    g_scriptCallLog.Clear();
    manager.Update();
    std::string line = std::to_string((int)manager.m_eMniGameState);
    // Keeps entries without arguments, plus Activate, whose argument is cut off: "Activate(1)"
    // becomes " Activate". Other logged calls with arguments are dropped, so they do not disturb
    // the expected lines.
    for (const std::string& c : Calls())
      if (c.find('(') == std::string::npos || c.rfind("Activate", 0) == 0) line += " " + c.substr(0, c.find('('));
    // Read after Update, so a cutscene started during this frame already counts.
    if (Cutscenes()->m_cutsceneState != ECUTSCENESTATE_INACTIVE) line += " cutscene";
    if (music->m_boPaused) line += " music-paused";
    if (!manager.m_pxMiniGame) line += " released";
    return line;
  }
  CMiniGameManager manager;
  TracedGame* game = nullptr;
  CECRefPointMiniGame* info = nullptr;
  CFWorldNode* start = nullptr;
  CFWorldNode* won = nullptr;
};

TEST_F(MiniGameManagerTest, RunsThroughItsStates) {
  // The cutscene columns only say whether a cutscene is set: the 1 and 2 cast to pointers are
  // tested for null and never followed, and the loop puts in the real nodes from SetUp.
  struct Case {
    const char* what;
    CFWorldNode* startCutscene;
    CFWorldNode* successCutscene;
    int lose;
    // Counted from 0. With 3 and no cutscenes, frames 0 to 2 give "3 PreActivate", "4 Activate"
    // and "4"; the flag is then set, and frame 3 gives "7 Deactivate".
    size_t finishBefore;              // the frame before which the game says it has finished
    std::vector<std::string> frames;  // the frames after activation
  } cases[] = {
      {"no cutscenes", nullptr, nullptr, 0, 3,
       {"3 PreActivate", "4 Activate", "4", "7 Deactivate", "7 PostDeactivate released"}},
      {"a start cutscene", (CFWorldNode*)1, nullptr, 0, 4,
       {"1 PreActivate", "2 cutscene music-paused", "3 music-paused", "4 Activate", "7 Deactivate",
        "7 PostDeactivate released"}},
      {"a success cutscene, lost", nullptr, (CFWorldNode*)2, 1, 3,
       {"3 PreActivate", "4 Activate", "4", "7 Deactivate", "7 PostDeactivate released"}},
      {"a success cutscene, won", nullptr, (CFWorldNode*)2, 0, 3,
       {"3 PreActivate", "4 Activate", "4", "5 Deactivate", "6 cutscene music-paused",
        "7 music-paused", "7 PostDeactivate released"}},
  };
  // The cases share one manager and one game, so each must end with the game released; otherwise
  // the next ActivateMiniGame returns 0 and the assertion stops the test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info->startCutscene.nodePtr = c.startCutscene ? start : nullptr;
    info->successCutscene.nodePtr = c.successCutscene ? won : nullptr;
    // With no cutscene for failure, the lost case goes from state 4 straight to 7 even though a
    // success cutscene is set.
    info->failedCutscene.nodePtr = nullptr;
    ASSERT_EQ(manager.ActivateMiniGame(game, 1, EPSEMINIGAMEDIFFICULTY_HARD), 1);
    EXPECT_EQ(game->m_eDifficulty, EPSEMINIGAMEDIFFICULTY_HARD);
    std::vector<std::string> frames;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // The comma keeps both assignments under the if. The outcome has to be in place before the
      // Update that notices the end, since it decides between state 5 and state 7.
      if (i == c.finishBefore) game->m_boGameFinished = 1, game->m_boSuccess = !c.lose;
      frames.push_back(Frame());
      // Frame has already built its line by now, so the cutscene shows in one line only. The music
      // stays paused one frame longer: "2 cutscene music-paused" is followed by "3 music-paused",
      // and it plays again at "4 Activate".
      Cutscenes()->EndCutscene();  // a cutscene ends before the frame after its start
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_FALSE(music->m_boPaused);
    EXPECT_FALSE(game->m_pxMiniGameManager);
    EXPECT_FALSE(game->pollFlags.allFlags & FWORLDPOLLFLAG_UPDATE) << "inert again";
  }
}

// "HasWonMiniGame" reads the game's outcome: a game not yet played, or played again and still in its
// opening cutscene, is not won; a game won and over is; the manager logs the outcome.
TEST_F(MiniGameManagerTest, AGameIsNotWonBeforeItIsPlayed) {
  TracedGame fresh;
  EXPECT_FALSE(fresh.m_boSuccess) << "never played";
  info->startCutscene.nodePtr = start;
  info->successCutscene.nodePtr = info->failedCutscene.nodePtr = nullptr;
  // The second round starts with the finished and success flags left over from the first, which
  // shows that activating a game again clears the old outcome.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(manager.ActivateMiniGame(game, 0, EPSEMINIGAMEDIFFICULTY_NORMAL), 1);
    manager.Update();
    manager.Update();  // the opening cutscene starts
    EXPECT_FALSE(game->m_boSuccess) << "the round is not played yet";
    Cutscenes()->EndCutscene();
    manager.Update();
    manager.Update();  // activated
    // Only the finished flag is written here. The success flag, false during the opening cutscene,
    // has to become true without the test's help.
    game->m_boGameFinished = 1;
    testing::internal::CaptureStderr();
    manager.Update();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(game->m_boSuccess);
    char line[96];
    snprintf(line, sizeof line, "CMiniGameManager: the game %08x is won; it has no cutscene for it", game->crc);
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The finishing Update deactivates the game and this one releases it, which the next round
    // needs for its activation to be accepted.
    manager.Update();
    ASSERT_FALSE(manager.IsMiniGameActive(game));
  }
}

TEST_F(MiniGameManagerTest, RefusesWhileActive) {
  // An idle manager holds a null game, so simply comparing pointers would answer true here; null
  // must never count as active.
  EXPECT_FALSE(manager.IsMiniGameActive(nullptr));
  ASSERT_EQ(manager.ActivateMiniGame(game, 0, EPSEMINIGAMEDIFFICULTY_EASY), 1);
  manager.Update();
  TracedGame other;
  EXPECT_EQ(manager.ActivateMiniGame(&other, 1, EPSEMINIGAMEDIFFICULTY_HARD), 0);
  // Even the running game is refused. The checks below show that a refused request leaves the
  // game, the state and the difficulty as they were.
  EXPECT_EQ(manager.ActivateMiniGame(game, 1, EPSEMINIGAMEDIFFICULTY_HARD), 0);
  EXPECT_EQ(manager.m_pxMiniGame, game);
  EXPECT_EQ(manager.m_eMniGameState, EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME);
  EXPECT_EQ(game->m_eDifficulty, EPSEMINIGAMEDIFFICULTY_EASY);
  EXPECT_FALSE(manager.IsMiniGameActive(nullptr));
  EXPECT_TRUE(manager.IsMiniGameActive(game));
  EXPECT_FALSE(manager.IsMiniGameActive(&other));
  // Frees the manager, so the refusal below is due to the null game and not to one still running.
  manager.DeactivateMiniGame();
  EXPECT_EQ(manager.ActivateMiniGame(nullptr, 0, EPSEMINIGAMEDIFFICULTY_EASY), 0) << "no game to run";
}

TEST_F(MiniGameManagerTest, StartMiniGameHandsOnlyAMiniGameToTheLevel) {
  // By its C++ type this is a mini-game, but its entity class says character. The action must go
  // by the entity class and refuse it.
  CMiniGameBase* plain = Add(new ("File", 0, 0x1001) CMiniGameBase(), "plain", {EFENTITYCLASSID_CHARACTER});  // a class of another kind
  // The script action works on the level's manager, not on the fixture's. The two refused requests
  // must leave it empty for the third to be accepted.
  CMiniGameManager* levelGames = level->m_pxMiniGameManager;
  RunAction(qftools::WsActionEntry("StartMiniGame").Set("gameNode", {Nd("plain")}).Set("difficulty", {3}), nullptr);
  EXPECT_EQ(levelGames->m_pxMiniGame, nullptr) << "not of class 336";
  RunAction(qftools::WsActionEntry("StartMiniGame").Set("gameNode", {Nd("nothing")}), nullptr);
  EXPECT_EQ(levelGames->m_pxMiniGame, nullptr);
  RunAction(qftools::WsActionEntry("StartMiniGame").Set("gameNode", {Nd("game")}).Set("transitionAfter", {1}).Set("difficulty", {3}),
            nullptr);
  EXPECT_EQ(levelGames->m_pxMiniGame, game);
  EXPECT_EQ(levelGames->m_boTransitionAfter, 1);
  EXPECT_EQ(game->m_eDifficulty, EPSEMINIGAMEDIFFICULTY_HARD);
  EXPECT_EQ(plain->m_eDifficulty, EPSEMINIGAMEDIFFICULTY_NORMAL);
}

TEST_F(MiniGameManagerTest, TheGamesCameraWhileItRuns) {
  CCameraManager* cameras = level->m_pxCameraManager;
  ASSERT_NE(cameras, nullptr);
  CCameraBaseNode* levelCamera = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "levelcamera");
  CCameraBaseNode* gameCamera = AddBare(new ("File", 0, 0x1001) CCameraBaseNode(), "gamecamera");
  struct Case {
    const char* what;
    int hasCamera, restoreCamera;
    CCameraBaseNode* whilePlaying;
    CCameraBaseNode* after;
  } cases[] = {
      {"no camera of its own", 0, 1, levelCamera, levelCamera},
      {"its camera, then back", 1, 1, gameCamera, levelCamera},
      {"its camera, kept", 1, 0, gameCamera, gameCamera},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, because the case that keeps the game's camera ends with that camera
    // active.
    cameras->m_pxActiveCamera = levelCamera;
    cameras->m_pxLastCamera = nullptr;
    info->hasCamera = (char)c.hasCamera;
    info->restoreCamera = (char)c.restoreCamera;
    info->cutToCamera = info->cutFromCamera = 1;
    // Set even when hasCamera is 0, so the first case shows that the flag decides and not the
    // pointer.
    info->camera.nodePtr = gameCamera;
    game->Activate(&manager, 0);
    EXPECT_EQ(cameras->m_pxActiveCamera, c.whilePlaying);
    game->Deactivate();
    EXPECT_EQ(cameras->m_pxActiveCamera, c.after);
  }
  // Leaves the level's camera manager without pointers to this test's nodes before teardown.
  cameras->m_pxActiveCamera = cameras->m_pxLastCamera = nullptr;
}

// Adds a game that is played in a world of its own. The tests look at what it queues on the mode
// stack; the queue is not processed, so a pushed world stays with the test.
class WorldMiniGameTest : public MiniGameManagerTest {
 protected:
  void SetUp() override {
    MiniGameManagerTest::SetUp();
    door = AddBare(new ("File", 0, 0x1001) CMiniGame_WorldMiniGame(), "door");
    door->entityClass = doorInfo = static_cast<CECWorldMiniGame*>(EntityClassFactory_WorldMiniGame());
    door->PostLoadFixup(level, 0);
  }
  /// The worlds the mode stack was asked to push.
  std::vector<CFMode*> Pushed() const {
    std::vector<CFMode*> modes;
    for (int i = 0; i < stack->actionQueueSize; ++i)
      if (stack->actionQueue[i].action == EFMODESTACKACTIONTYPE_PUSH) modes.push_back(stack->actionQueue[i].mode);
    return modes;
  }
  CMiniGame_WorldMiniGame* door = nullptr;
  CECWorldMiniGame* doorInfo = nullptr;
};

TEST_F(WorldMiniGameTest, LoadsItsWorldOverTheLevelAndIsReleasedByIt) {
  strcpy(doorInfo->worldStr, "mini-Junk World 1");
  ASSERT_EQ(manager.ActivateMiniGame(door, 1, EPSEMINIGAMEDIFFICULTY_NORMAL), 1);
  manager.Update();
  manager.Update();  // activated
  const std::vector<CFMode*> pushed = Pushed();
  ASSERT_EQ(pushed.size(), 1u);
  CGameMode_MiniGame* world = dynamic_cast<CGameMode_MiniGame*>(pushed[0]);
  ASSERT_NE(world, nullptr);
  EXPECT_STREQ(world->worldName, "mini-Junk World 1");
  EXPECT_EQ(world->m_pxMainWorld, level);
  EXPECT_EQ(world->m_pxMiniGameManager, &manager);
  EXPECT_TRUE(world->m_uMiniGameFlags.boTransitionAfter);
  EXPECT_EQ(g_globalData.m_pxCurrentLevel, world);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  // Thirty steps of 1/30 add up to 1, which takes half a second at 60 steps a second.
  EXPECT_FLOAT_EQ(fade->m_fFadeDelta, 1.0f / 30.0f) << "half a second";
  // A finished game is released within two Updates, so five without a release show that the door
  // does not finish by itself.
  for (int frame = 0; frame < 5; ++frame) manager.Update();
  EXPECT_TRUE(manager.IsMiniGameActive(door)) << "only its world ends it";
  EXPECT_FALSE(door->m_boGameFinished);
  world->m_pxMiniGameManager->DeactivateMiniGame();
  EXPECT_FALSE(manager.IsMiniGameActive(door));
  // The world goes before the game-wide objects its end of level reaches.
  g_globalData.m_pxCurrentLevel = level;
  // Drops the queued push, which still points at the world deleted next.
  stack->actionQueueSize = 0;
  delete world;
}

TEST_F(WorldMiniGameTest, AWorldThatIsNotAMiniGameIsRefused) {
  struct Case {
    const char* what;
    const char* name;  // null: the field's 32 characters without an end
  } cases[] = {
      {"a plain level", "level1"},
      {"the prefix alone", "mini"},
      {"capitals", "Mini-Junk"},
      {"empty", ""},
      {"no end within the field", nullptr},
  };
  // Activation itself succeeds in each case; the name is turned down later, when the second Update
  // activates the door. The unterminated name fills the whole field with 'm', so reading it must
  // stop at the field's size.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.name)
      strcpy(doorInfo->worldStr, c.name);
    else
      memset(doorInfo->worldStr, 'm', sizeof doorInfo->worldStr);
    testing::internal::CaptureStderr();
    ASSERT_EQ(manager.ActivateMiniGame(door, 0, EPSEMINIGAMEDIFFICULTY_NORMAL), 1);
    manager.Update();
    manager.Update();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("names no mini-game world"), std::string::npos);
    EXPECT_TRUE(Pushed().empty()) << "nothing loaded";
    EXPECT_EQ(g_globalData.m_pxCurrentLevel, level);
    EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE);
    EXPECT_TRUE(door->m_boGameFinished);
    EXPECT_FALSE(door->m_boSuccess);
    // Two Updates deactivate and release the finished door, and the third runs on an idle manager.
    // The release also lets the next case activate the door.
    for (int frame = 0; frame < 3; ++frame) manager.Update();
    EXPECT_FALSE(manager.IsMiniGameActive(door)) << "over";
  }
}

// Pops fill the queue to its limit, leaving no room for the push. Activate is called directly, so
// the door's flags show the failure before any manager frame runs.
TEST_F(WorldMiniGameTest, AWorldTheModeStackRefusesEndsTheGame) {
  strcpy(doorInfo->worldStr, "mini-Junk World 1");
  while (stack->actionQueueSize < FMODESTACK_QUEUE_SIZE) stack->Pop(nullptr);
  testing::internal::CaptureStderr();
  door->Activate(&manager, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("could not be started"), std::string::npos);
  EXPECT_EQ(g_globalData.m_pxCurrentLevel, level) << "the level stays current";
  EXPECT_TRUE(door->m_boGameFinished);
  EXPECT_FALSE(door->m_boSuccess);
  stack->actionQueueSize = 0;
}

}  // namespace
