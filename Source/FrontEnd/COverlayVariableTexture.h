// The texture widget: a picture shown, sounded and pulsed while the on/off value is on.
#pragma once
#include "COverlayVariableSet.h"

class COverlayVariableTexture : public COverlayVariableSet {
 public:
  void Update() override;
  void ValueChanged() override;
  float m_fFadeTimer = 0.0f;
  int m_boLastState = 0;
  int m_boActive = 0;
};
