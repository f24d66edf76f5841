// The info widget: a timed tutorial message of the global game text, shown by priority.
#pragma once
#include "COverlayVariableSet.h"

class COverlayVariableInfo : public COverlayVariableSet {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// Shows entry i_unStringCRC of the game text for a time, unless a message of higher priority shows.
  void SetInfo(unsigned int i_unStringCRC, int i_nPriority, float i_nDisplayForTime);

  CFWorldNodeStringOverlay* m_pxMessageString = nullptr;
  float m_nDisplayTime = 0.0f;  // seconds
  int m_nPriority = 0;
};
