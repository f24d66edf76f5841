// The train-stopping mini-game node: the player stands on the track and pushes back a train that
// drives towards the end in surges, while two onlookers react. It waits for the game's resources,
// gives the player the game's animations, runs an optional countdown, starts the train, and ends the
// game when the train rests at either end of its track: pushed back to the start (after its
// breakdown) it is won, at the end it is lost.
#pragma once
#include "CMiniGameBase.h"

class CECTrainStopersMiniGame;
class CFAnimationResource;
class CFController;
class CMainCharacterStateMiniGame_TrainStopers;
class CPropBase;
class CPropMainCharacter;
class CTrainStopersCharacter;
class CTrainStopersTrain;

enum ETrainStopers_GameStatus : int {
  ETRAINSTOPERS_GAMESTATUS_INITIALISE = 0,
  ETRAINSTOPERS_GAMESTATUS_COUNTDOWN = 1,
  ETRAINSTOPERS_GAMESTATUS_START = 2,
  ETRAINSTOPERS_GAMESTATUS_RUNNING = 3,
  ETRAINSTOPERS_GAMESTATUS_FAILED = 4,
  ETRAINSTOPERS_GAMESTATUS_COMPLETED = 5,
  ETRAINSTOPERS_GAMESTATUS_SHUTDOWN = 6,
  ETRAINSTOPERS_GAMESTATUS_NOOF = 7,
};

/// The onlookers: the worrying one first, the rival second.
#define TRAINSTOPERS_ONLOOKERS 2

class CTrainStopersController : public CMiniGameBase {
 public:
  CTrainStopersController();
  ~CTrainStopersController() override;
  /// The first pass takes the references and stops the train; the last gives the onlookers the player.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void PreActivate() override {}
  /// The player held at the mark, the train out of the simulation, the gauge (and countdown) shown.
  /// A game missing one of its pieces cannot be played: it ends at once, unwon.
  int Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter) override;
  /// The train stopped and back in the simulation, the HUD restored.
  void Deactivate() override;
  void PostDeactivate() override {}

  CECTrainStopersMiniGame* m_pxEntityInfo;
  CPropMainCharacter* m_pxTobble;
  CTrainStopersCharacter* m_pxCharacter[TRAINSTOPERS_ONLOOKERS];
  CPropBase* m_pxRope;
  CFWorldNode* m_pxTobblePosition;
  CMainCharacterStateMiniGame_TrainStopers* m_pxTobbleTrainState;
  CTrainStopersTrain* m_pxTrain;
  CFController* m_pxController;
  CFAnimationResource* m_pxPreservedAnimResource;
  CFAnimationResource* m_pxAnimResource;
  unsigned int m_unPreservedDefaultAnimCRC;
  float m_fPushingTimer;
  float m_fCountdown;
  ETrainStopers_GameStatus m_eGameState;
  int m_boForceTobbleFirstResponse;

  /// The train's distance along its track over the track's length (0 at the start), for the gauge.
  static float ms_fTrainState;
  /// The key of the countdown's text on show.
  static unsigned int ms_un32CountdownCRC;

 private:
  int AllPresent() const;
  /// Ends the game unwon at once, with the reason logged.
  void Abandon(const char* i_szWhy);
  /// Which resource the game waits for can no longer arrive (its package is in without it), or null.
  const char* ResourcesMissing();
  void UpdateInitialise();
  void UpdateCountdown();
  void UpdateRunning();
  void Speak();
  void SwapAnimationResource();
  void RestoreAnimationResource();
};
