// STAND-IN until the enemies land: a prop that reports an enemy kind (2 to 5) as its GetType and
// records every hit it takes in g_scriptCallLog (its type, its name CRC and the damage), taking each.
// Replaced by the enemies' own classes.
#pragma once
#include "Game/ScriptCallLogStandIns.h"
#include "Props/CPropGameObject.h"

class CPropEnemyHitStandIn : public CPropGameObject {
 public:
  explicit CPropEnemyHitStandIn(EPropBaseType i_eType = EPROPBASE_PLATFORM_ENEMY) : m_eType(i_eType) {}
  ~CPropEnemyHitStandIn() override {}
  EPropBaseType GetType() override { return m_eType; }
  int Hit(EPSEHitType hitType, CPropBase*, float*, float*, float damage) override {
    g_scriptCallLog.Add("CPropEnemyHitStandIn::Hit(%08X, %d, %g)", crc, (int)hitType, damage);
    ++m_nHits;
    return 1;
  }
  EPropBaseType m_eType;
  int m_nHits = 0;
};
