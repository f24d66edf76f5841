// The base of every in-level mini-game: a reference point that the level's mini-game manager
// activates, polls until it says it has finished, and deactivates. Inert (not updated) while not
// active.
#pragma once
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CECRefPointMiniGame;
class CMiniGameManager;

enum EPSEMiniGameDifficulty : int {
  EPSEMINIGAMEDIFFICULTY_VERY_EASY = 0,
  EPSEMINIGAMEDIFFICULTY_EASY = 1,
  EPSEMINIGAMEDIFFICULTY_NORMAL = 2,
  EPSEMINIGAMEDIFFICULTY_HARD = 3,
  EPSEMINIGAMEDIFFICULTY_BONUS = 4,
};

class CMiniGameBase : public CFWorldNodeRefPoint {
 public:
  CMiniGameBase();
  ~CMiniGameBase() override;
  /// The advanced node's fix-up; on the first pass the entity class is taken.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  virtual void PreActivate() {}
  /// Updated every frame from now on, the camera switched on when it has one; won until lost (a game
  /// never activated counts as not won).
  virtual int Activate(CMiniGameManager* i_pxManager, int i_boTransitionAfter);
  /// Inert again, the camera switched back; the manager forgotten.
  virtual void Deactivate();
  virtual void PostDeactivate() {}
  /// On: to the game's camera, a chase camera told to keep its angles for later; off: back to the
  /// camera before it when the game restores it. Nothing without a camera manager.
  void ActivateCamera(int i_boActivate);

  CECRefPointMiniGame* m_pxEntityInfo;
  CMiniGameManager* m_pxMiniGameManager;
  int m_boGameFinished;
  int m_boSuccess;
  EPSEMiniGameDifficulty m_eDifficulty;
};
