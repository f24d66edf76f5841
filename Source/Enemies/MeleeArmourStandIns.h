// STAND-IN until the armoured enemy lands: an armour piece that a patrolling enemy wears, knocked off
// by a hit and put back by a restore (the stand-in notes both).
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "Props/CPropGameObject.h"

class CPropMeleeEnemyArmour : public CPropGameObject {
 public:
  ~CPropMeleeEnemyArmour() override {}
  /// The piece comes off its enemy, whose height is given.
  virtual void RemovedFromParent(float i_fParentY) {
    g_scriptCallLog.Add("CPropMeleeEnemyArmour::RemovedFromParent(%08X, %g)", crc, i_fParentY);
  }
  /// A piece knocked off goes back on.
  virtual void ResetArmour() { g_scriptCallLog.Add("CPropMeleeEnemyArmour::ResetArmour(%08X)", crc); }
};
