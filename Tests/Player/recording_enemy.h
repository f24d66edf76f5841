// A prop that reports an enemy kind (2 to 5) as its GetType and records every hit it takes in
// g_scriptCallLog (its type, its name CRC and the damage), taking each: what the player's moves hit.
#pragma once
#include "qfscriptcalllog.h"
#include "Props/CPropGameObject.h"

class RecordingEnemy : public CPropGameObject {
 public:
  explicit RecordingEnemy(EPropBaseType i_eType = EPROPBASE_PLATFORM_ENEMY) : m_eType(i_eType) {}
  ~RecordingEnemy() override {}
  EPropBaseType GetType() override { return m_eType; }
  int Hit(EPSEHitType hitType, CPropBase*, float*, float*, float damage) override {
    g_scriptCallLog.Add("RecordingEnemy::Hit(%08X, %d, %g)", crc, (int)hitType, damage);
    ++m_nHits;
    return 1;
  }
  EPropBaseType m_eType;
  int m_nHits = 0;
};
