// The main character's ground state: standing, walking and running on foot, idle animations after a
// spell of standing still, and the button presses that lead to jumping and attacking.
#pragma once
#include "CMainCharacterState.h"
#include "Props/CPropCharacterAnimSystem.h"

enum EMovementSubstate {
  EMOVEMENTSUBSTATE_IDLE = 0,
  EMOVEMENTSUBSTATE_STANDING = 1,
  EMOVEMENTSUBSTATE_TURNING = 2,
  EMOVEMENTSUBSTATE_SKIDDING = 3,
  EMOVEMENTSUBSTATE_WALKING = 4,
  EMOVEMENTSUBSTATE_RUNNING = 5,
};

/// Seconds of standing before an idle animation.
#define MOVE_STATE_IDLE_TIME 8.0f

class CMainCharacterStateMove : public CMainCharacterState {
 public:
  CMainCharacterStateMove() {}
  ~CMainCharacterStateMove() override {}
  void Update() override;
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// Stops the three idle overlays at once (platform levels only).
  void StopIdleAnims();

  int m_boPlayingIdleAnim = 0;
  float m_nIdleTimer = 0.0f;
  EMovementSubstate m_eMovementSubstate = EMOVEMENTSUBSTATE_STANDING;
  int m_eDropAnimation = EPSEOVERLAY_ANIM_ID_NONE;
  int m_boCanDropOff = 0;
  int m_boNeedToDropOff = 0;
};
