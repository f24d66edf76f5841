// The save point: attacked by the first player in story mode, it starts an in-game save, then ignores
// hits until the load/save manager has given its buffer back and for 1.5 s after.
#pragma once
#include "LevelObjects/CPropInteractiveObject.h"

class CPropInteractiveSavePoint : public CPropInteractiveButton {
 public:
  CPropInteractiveSavePoint();
  /// 1 when the hit starts a save, else 0.
  int Hit(EPSEHitType type, CPropBase* hitter, float* force = nullptr, float* impactPoint = nullptr,
          float damage = 0.0f) override;
  EPropBaseType GetType() override { return EPROPBASE_INTERACTIVE_SAVEPOINT; }
  void Update() override;

  float m_fTimer;
  int m_boTiming;
  int m_boSaving;
};
