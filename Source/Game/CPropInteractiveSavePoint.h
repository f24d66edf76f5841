// The save point: attacked by the first player in story mode, it starts an in-game save, then ignores
// hits until the load/save manager has given its buffer back and for 1.5 s after.
#pragma once
#include "GameNodeStandIns.h"
#include "Props/PropBaseTypes.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"

/// The hit types, as far as the save point asks (the player's melee attack is 0).
enum EPSEHitTypeStandIn {
  EPSEHIT_TYPE_PLAYER_MELEE = 0,
  EPSEHIT_TYPE_PLAYER_PROJECTILE = 1,
};

class CPropInteractiveSavePoint : public TGameNodeStandIn<CFWorldNodeSimulationObject> {
 public:
  CPropInteractiveSavePoint();
  /// 1 when the hit starts a save, else 0.
  int Hit(int type, CFWorldNode* hitter);
  int GetType() const { return EPROPBASE_INTERACTIVE_SAVEPOINT; }
  void Update() override;

  float m_fTimer;
  int m_boTiming;
  int m_boSaving;
};
