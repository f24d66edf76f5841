// A stand-alone mini-game world, started from the front end or from a level (which then stays on the
// stack underneath, standing still): an instructions screen before play, a results screen after it,
// an optional closing cutscene, and the way back to the front end, to the next level through the
// transition world, or to the level that started it. The game's own rules live in a controller node
// of the world, which registers a callback and calls EndGame when play is over.
#pragma once
#include "CGameMode_World.h"

class CFController;
class CFWorldNode;
class CFWorldSector;
class CMiniGameManager;
class CMiniGameOverlaySet;

enum EMiniGameState {
  EMINIGAME_STATE_NONE = 0,
  EMINIGAME_STATE_INSTRUCTIONS = 1,
  EMINIGAME_STATE_INITIALISEINSTRUCTIONS = 2,
  EMINIGAME_STATE_RUNNING = 3,
  EMINIGAME_STATE_RESULTS = 4,
  EMINIGAME_STATE_FADEOUT = 5,
  EMINIGAME_STATE_INCUTSCENE = 6,
};

enum EMINIGAMECALLBACKREASON {
  EMINIGAMECALLBACKREASON_BEGIN = 0,
  EMINIGAMECALLBACKREASON_END = 1,
  EMINIGAMECALLBACKREASON_RESULTS = 2,
};

typedef void (*TMiniGameCallback)(EMINIGAMECALLBACKREASON reason, void* context);

union TMiniGameFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 27;
    unsigned int boTransitionAfterCutscene : 1;
    unsigned int boTransitionAfter : 1;
    unsigned int boFromFrontend : 1;
    unsigned int boWon : 1;
    unsigned int boCanPopOff : 1;  // the most significant bit
  };
};

/// Seconds an overlay screen stays up before a press can leave it.
#define MINIGAME_READ_DELAY_SECONDS 1.0f

class CGameMode_MiniGame : public CGameMode_World {
 public:
  CGameMode_MiniGame(int i_boPushHidden, int i_boFromFrontend);
  ~CGameMode_MiniGame() override;

  void Pushed(void* context) override;
  void Update() override;
  void Render() override;
  void Input(int deviceStatus) override;
  void GainedVisibility(TFModeStackFocusFlags flags) override;
  void PostLoadFixup(int passNumber, int sectorNum) override;
  void GlobalPackageLoaded() override;
  void PreShutdown(int pass) override;
  void PostScriptParse() override;
  void Update_WaitingForGlobalPackage() override;
  void WorldActivation() override;
  void TransitionWorldLoaded() override;

  /// Play is over: the results screen, then the cutscene when one is given. A second call is ignored.
  void EndGame(int i_boWin, CFWorldNode* i_pxCutsceneCamera, int i_boTransitionAfterCutscene);
  void EnableOverlaySector(int enable);
  /// The whole world stands still while an overlay screen is up.
  void PauseWorld(int pause);
  void PauseAudio(int pause, int restoreMusicSFX);
  void SetInstructions(unsigned int key);
  void SetResultMessage(unsigned int key);
  void AddResultEntry(unsigned int key, float value, int asPercent);
  void SetZPoints(int points);
  void SetCarryOnMessage(unsigned int key);
  void SetCallback(TMiniGameCallback callback, void* context) {
    m_pfnCallback = callback;
    m_pCallbackContext = context;
  }
  /// Takes this world off the mode stack.
  void ShutdownMinigame();

  CMiniGameManager* m_pxMiniGameManager;
  CFWorldSector* m_pxOverlaySector;
  CMiniGameOverlaySet* m_pxOverlaySet;
  CFController* m_pxController;
  CFWorldNode* m_pxCutsceneCamera;
  TMiniGameCallback m_pfnCallback;
  void* m_pCallbackContext;
  EMiniGameState m_eState;
  float m_fReadDelayTimer;
  TMiniGameFlags m_uMiniGameFlags;

 private:
  /// A new press of the mode's one button.
  int Pressed() const;
  void Leave();
};
