// The slider widget: a bar overlay sized (and its texture cut) by the range fraction of the value,
// with an optional knob moved along it.
#pragma once
#include "COverlayVariableSet.h"

class COverlayVariableSlider : public COverlayVariableSet {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ValueChanged() override;
  float m_fBarDistance = 0.0f;  // the full bar length
};
