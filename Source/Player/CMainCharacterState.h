// The base of every player state: a state of the main character's state system that also hears about
// hits, movement being enabled, cutscenes and holds, and says whether an overlay animation may play.
// Each state reaches its character through its system.
#pragma once
#include "Game/Util_CState.h"
#include "Props/PropBaseTypes.h"

class CPropBase;
class CPropMainCharacter;

class CMainCharacterState : public Util_CState {
 public:
  CMainCharacterState() {}
  ~CMainCharacterState() override = 0;
  /// Whether an overlay animation may start while this state is current.
  virtual int SafeToPlayOverlayAnim() { return 1; }
  virtual void PrepareForCutscene() {}
  virtual void PrepareForHoldState(unsigned int) {}
  /// 1: the hit is accepted.
  virtual int Hit(EPSEHitType, CPropBase*, float*, float*, float) { return 1; }
  virtual void EnableMovement(int) {}

  /// The character that owns this state's system (the state must have been set up).
  CPropMainCharacter* MainCharacter() const;
};
