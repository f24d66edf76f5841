// The Hit state: the platform character's stagger after being hurt. It holds the hit pose, sounds the
// character's impact, rumbles the pad and stops the character; a moment later it returns to moving on
// the ground or to falling in the air.
#pragma once
#include "CMainCharacterState.h"


class CMainCharacterStateHit : public CMainCharacterState {
 public:
  ~CMainCharacterStateHit() override {}
  void Update() override;
  void Input() override {}
  void LoseFocus() override;
  void GainFocus() override;
};
