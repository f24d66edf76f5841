// The Trip state: the giant robot has tripped over a hazard and slides on, at a fixed speed, the way
// it faced when it tripped, until something else changes the state. Further hits are refused and no
// overlay animation starts meanwhile.
#pragma once
#include "CMainCharacterState.h"

class CMainCharacterStateTrip : public CMainCharacterState {
 public:
  ~CMainCharacterStateTrip() override {}
  void Update() override;
  void LoseFocus() override { CMainCharacterState::LoseFocus(); }
  void GainFocus() override;
  int SafeToPlayOverlayAnim() override { return 0; }
  int Hit(EPSEHitType, CPropBase*, float*, float*, float) override { return 0; }

  float m_vVelocity[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // units per sixtieth
};
