// The level's mini-game manager, traced frame by frame: its states, the cutscenes around a game and
// the music paused while they play, and the requests it refuses.
#include <string>
#include <vector>

#include "qexp_RefPointMiniGame.h"
#include "MiniGames/CMiniGameManager.h"
#include "script_support.h"

namespace {

using namespace gametest;

/// A mini-game that writes its four operations to the call log.
class TracedGame : public CMiniGameBase {
 public:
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

class MiniGameManagerTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    resident->m_pxCutsceneManager = new ("File", 0, 0x1001) CCutsceneManager();
    game = AddBare(new ("File", 0, 0x1001) TracedGame(), "game");
    game->entityClass = info = static_cast<CECRefPointMiniGame*>(EntityClassFactory_RefPointMiniGame());
    game->PostLoadFixup(level, 0);
    start = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), "start");
    won = AddBare(new ("File", 0, 0x1001) CCutsceneCameraNode(), "won");
  }
  void TearDown() override {
    delete resident->m_pxCutsceneManager;
    resident->m_pxCutsceneManager = nullptr;
    ScriptTest::TearDown();
  }
  CCutsceneManager* Cutscenes() { return resident->m_pxCutsceneManager; }
  /// One frame: the state after it, the calls it made, whether the music was paused during it.
  std::string Frame() {
    g_scriptCallLog.Clear();
    manager.Update();
    std::string line = std::to_string((int)manager.m_eMniGameState);
    for (const std::string& c : Calls())
      if (c.find('(') == std::string::npos || c.rfind("Activate", 0) == 0) line += " " + c.substr(0, c.find('('));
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
  struct Case {
    const char* what;
    CFWorldNode* startCutscene;
    CFWorldNode* successCutscene;
    int lose;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info->startCutscene.nodePtr = c.startCutscene ? start : nullptr;
    info->successCutscene.nodePtr = c.successCutscene ? won : nullptr;
    info->failedCutscene.nodePtr = nullptr;
    ASSERT_EQ(manager.ActivateMiniGame(game, 1, EPSEMINIGAMEDIFFICULTY_HARD), 1);
    EXPECT_EQ(game->m_eDifficulty, EPSEMINIGAMEDIFFICULTY_HARD);
    std::vector<std::string> frames;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      if (i == c.finishBefore) game->m_boGameFinished = 1, game->m_boSuccess = !c.lose;
      frames.push_back(Frame());
      Cutscenes()->EndCutscene();  // a cutscene ends before the frame after its start
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_FALSE(music->m_boPaused);
    EXPECT_FALSE(game->m_pxMiniGameManager);
    EXPECT_FALSE(game->pollFlags.allFlags & FWORLDPOLLFLAG_UPDATE) << "inert again";
  }
}

TEST_F(MiniGameManagerTest, RefusesWhileActive) {
  EXPECT_FALSE(manager.IsMiniGameActive(nullptr));
  ASSERT_EQ(manager.ActivateMiniGame(game, 0, EPSEMINIGAMEDIFFICULTY_EASY), 1);
  manager.Update();
  TracedGame other;
  EXPECT_EQ(manager.ActivateMiniGame(&other, 1, EPSEMINIGAMEDIFFICULTY_HARD), 0);
  EXPECT_EQ(manager.ActivateMiniGame(game, 1, EPSEMINIGAMEDIFFICULTY_HARD), 0);
  EXPECT_EQ(manager.m_pxMiniGame, game);
  EXPECT_EQ(manager.m_eMniGameState, EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME);
  EXPECT_EQ(game->m_eDifficulty, EPSEMINIGAMEDIFFICULTY_EASY);
  EXPECT_FALSE(manager.IsMiniGameActive(nullptr));
  EXPECT_TRUE(manager.IsMiniGameActive(game));
  EXPECT_FALSE(manager.IsMiniGameActive(&other));
  manager.DeactivateMiniGame();
  EXPECT_EQ(manager.ActivateMiniGame(nullptr, 0, EPSEMINIGAMEDIFFICULTY_EASY), 0) << "no game to run";
}

TEST_F(MiniGameManagerTest, StartMiniGameHandsOnlyAMiniGameToTheLevel) {
  CMiniGameBase* plain = Add(new ("File", 0, 0x1001) CMiniGameBase(), "plain", {EFENTITYCLASSID_CHARACTER});  // a class of another kind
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

}  // namespace
