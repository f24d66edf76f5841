// The colon-aligned timer: seconds and hundredths (or minutes and seconds) in two texts aligned on
// the colon.
#pragma once
#include "COverlayVariableSet.h"

class COverlayColonAlignedTimer : public COverlayVariableSet {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ValueChanged() override;

  int m_nDisplayedSeconds = 0;
  int m_nDisplayedHundredths = 0;
  CFWorldNodeStringOverlay* m_pxSecondsOverlay = nullptr;
  CFWorldNodeStringOverlay* m_pxHundredthsOverlay = nullptr;
};
