/*
 * Steps a single mini-game through a state machine, at most one state per Update. ActivateMiniGame
 * only records the game and sets the first state; the work happens in the Update calls that
 * follow. The game pointer doubles as the busy mark: it stays set until the shutdown state clears
 * it, and while it is null Update leaves the state alone. Music is paused when a cutscene starts
 * and resumed just before play or at shutdown, with m_boMusicPaused remembering whether there is a
 * pause to undo.
 */
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "CMiniGameManager.h"

#include "qexp_RefPointMiniGame.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGlobalData.h"
#include "Game/LevelManagers.h"
#include "bKernel/debug.h"

namespace {

CCutsceneManager* Cutscenes() {
  CGameMode_ResidentData* resident = g_globalData.m_pxResidentData;
  return resident ? resident->m_pxCutsceneManager : nullptr;
}

}  // namespace

CMiniGameManager::CMiniGameManager()
    : m_pxMiniGame(nullptr),
      m_eMniGameState(EMINIGAMEMANAGER_STATE_NOOF),
      m_boTransitionAfter(0),
      m_boMusicPaused(0),
      m_boScreenFaded(0) {}

int CMiniGameManager::ActivateMiniGame(CMiniGameBase* i_pxMiniGame, int i_boTransitionAfter,
                                       EPSEMiniGameDifficulty i_eDifficulty) {
  if (m_pxMiniGame || !i_pxMiniGame) return 0;
  m_pxMiniGame = i_pxMiniGame;
  m_boTransitionAfter = i_boTransitionAfter;
  i_pxMiniGame->m_eDifficulty = i_eDifficulty;
  // A game played again is not won until its new round says so (through its opening cutscene too).
  i_pxMiniGame->m_boSuccess = 0;
  m_eMniGameState = EMINIGAMEMANAGER_STATE_INITIALISE;
  m_boMusicPaused = 0;
  return 1;
}

int CMiniGameManager::StartCutscene(CFWorldNode* camera) {
  CCutsceneManager* cutscenes = Cutscenes();
  if (!cutscenes) return 0;
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) {
    music->Pause();
    m_boMusicPaused = 1;
  }
  cutscenes->StartFullCutscene(CutsceneCameraNodeOf(camera), 1, 0, 0);
  return 1;
}

// A missing cutscene manager counts as not running, so the two waiting states move on instead of
// waiting forever.
int CMiniGameManager::CutsceneRunning() const {
  CCutsceneManager* cutscenes = Cutscenes();
  return cutscenes && cutscenes->m_cutsceneState != ECUTSCENESTATE_INACTIVE;
}

// Resumes only a pause made by StartCutscene, so it can be called on paths where no cutscene
// played.
void CMiniGameManager::UnpauseMusic() {
  if (!m_boMusicPaused) return;
  if (CMusicHandler* music = g_globalData.m_pxMusicHandler) music->Unpause();
  m_boMusicPaused = 0;
}

void CMiniGameManager::Update() {
  g_levelServiceTrace.Add("MiniGames");
  CMiniGameBase* game = m_pxMiniGame;
  if (!game) return;
  const CECRefPointMiniGame* info = game->m_pxEntityInfo;
  switch (m_eMniGameState) {
    // For a game without cutscenes that finishes inside its own Activate, the first Update picks
    // INITIALISE_MINIGAME, the second activates, the third sees the finish and deactivates, and
    // the fourth shuts down.
    case EMINIGAMEMANAGER_STATE_INITIALISE:
      m_eMniGameState = info && info->startCutscene.Node() ? EMINIGAMEMANAGER_STATE_START_INITIALCUTSCENE
                                                           : EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME;
      game->PreActivate();
      break;
    case EMINIGAMEMANAGER_STATE_START_INITIALCUTSCENE:
      // info needs no check here: this state is entered only when info and its opening cutscene
      // were found.
      m_eMniGameState = StartCutscene(info->startCutscene.Node()) ? EMINIGAMEMANAGER_STATE_EVALUATE_INITIALCUTSCENE
                                                                   : EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME;
      break;
    case EMINIGAMEMANAGER_STATE_EVALUATE_INITIALCUTSCENE:
      if (!CutsceneRunning()) m_eMniGameState = EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME;
      break;
    case EMINIGAMEMANAGER_STATE_INITIALISE_MINIGAME:
      UnpauseMusic();
      game->Activate(this, m_boTransitionAfter);
      m_eMniGameState = EMINIGAMEMANAGER_STATE_EVALUATE_MINIGAME;
      break;
    case EMINIGAMEMANAGER_STATE_EVALUATE_MINIGAME: {
      if (!game->m_boGameFinished) break;
      // Deactivate comes before the ending cutscene and PostDeactivate after it. An override must
      // leave m_boSuccess as it is, since the choice of cutscene below still reads it, and so does
      // the next state.
      game->Deactivate();
      CFWorldNode* cutscene = info ? (game->m_boSuccess ? info->successCutscene : info->failedCutscene).Node() : nullptr;
      if (cutscene)
        bkPrintf("CMiniGameManager: the game %08x is %s; its %s cutscene %08x plays\n", game->crc,
                 game->m_boSuccess ? "won" : "lost", game->m_boSuccess ? "success" : "failed", cutscene->crc);
      else
        bkPrintf("CMiniGameManager: the game %08x is %s; it has no cutscene for it\n", game->crc,
                 game->m_boSuccess ? "won" : "lost");
      m_eMniGameState = cutscene ? EMINIGAMEMANAGER_STATE_START_ENDSCUTSCENE : EMINIGAMEMANAGER_STATE_SHUTDOWN;
      break;
    }
    case EMINIGAMEMANAGER_STATE_START_ENDSCUTSCENE: {
      CFWorldNode* cutscene = (game->m_boSuccess ? info->successCutscene : info->failedCutscene).Node();
      m_eMniGameState =
          StartCutscene(cutscene) ? EMINIGAMEMANAGER_STATE_EVALUATE_ENDSCUTSCENE : EMINIGAMEMANAGER_STATE_SHUTDOWN;
      break;
    }
    case EMINIGAMEMANAGER_STATE_EVALUATE_ENDSCUTSCENE:
      if (!CutsceneRunning()) m_eMniGameState = EMINIGAMEMANAGER_STATE_SHUTDOWN;
      break;
    case EMINIGAMEMANAGER_STATE_SHUTDOWN:
      game->PostDeactivate();
      UnpauseMusic();
      // Comes last because it frees the slot: from here ActivateMiniGame accepts another game.
      DeactivateMiniGame();
      break;
    default:
      break;
  }
}
