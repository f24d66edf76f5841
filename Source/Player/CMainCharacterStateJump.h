// The main character's airborne state: the jump, one double jump in the air, falling off an edge,
// the up and down thrust that shape the arc, landing, and death after too long a fall.
#pragma once
#include "CMainCharacterState.h"

/// Sixtieths of falling after which the fall kills.
#define JUMP_STATE_DEATH_FALL_TIME60THS 360.0f

class CMainCharacterStateJump : public CMainCharacterState {
 public:
  CMainCharacterStateJump() {}
  ~CMainCharacterStateJump() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;

  int m_boCanSingleJump = 1;
  int m_boCanDoubleJump = 1;
  int m_boFalling = 0;
  int m_boCanAttack = 0;
};
