// The level's mini-game manager: runs the one in-level mini-game handed to it through its optional
// opening cutscene, the game itself and its optional success or failure cutscene, one step a frame.
#pragma once
#include "CMiniGameBase.h"

class CFWorldNode;

enum EMiniGameManager_State {
  EMINIGAMEMANAGER_STATE_INITIALISE = 0,
  EMINIGAMEMANAGER_STATE_START_INITIALCUTSCENE = 1,
  EMINIGAMEMANAGER_STATE_EVALUATE_INITIALCUTSCENE = 2,
  EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME = 3,
  EMINIGAMEMANAGER_STATE_EVALUATE_MINIGAME = 4,
  EMINIGAMEMANAGER_STATE_START_ENDSCUTSCENE = 5,
  EMINIGAMEMANAGER_STATE_EVALUATE_ENDSCUTSCENE = 6,
  EMINIGAMEMANAGER_STATE_SHUTDOWN = 7,
  EMINIGAMEMANAGER_STATE_NOOF = 8,
};

class CMiniGameManager {
 public:
  CMiniGameManager();
  /// 0, changing nothing, while a game is active; else the game starts on the next Update.
  int ActivateMiniGame(CMiniGameBase* i_pxMiniGame, int i_boTransitionAfter, EPSEMiniGameDifficulty i_eDifficulty);
  void DeactivateMiniGame() { m_pxMiniGame = nullptr; }
  int IsMiniGameActive(CMiniGameBase* i_pxMiniGame) const { return i_pxMiniGame && i_pxMiniGame == m_pxMiniGame; }
  void Update();

  CMiniGameBase* m_pxMiniGame;
  EMiniGameManager_State m_eMniGameState;
  int m_boTransitionAfter;
  int m_boMusicPaused;
  int m_boScreenFaded;

 private:
  /// Starts the cutscene with the music paused; 0 without a cutscene manager.
  int StartCutscene(CFWorldNode* camera);
  int CutsceneRunning() const;
  void UnpauseMusic();
};
