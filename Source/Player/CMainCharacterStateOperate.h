// The main character's state while it works a machine (an object mover): it turns and walks the
// character onto the mover's operating point, holds it there, turns the stick or the bashed button into
// operation calls on the mover, drives the character's operating overlay from the mover's own phase, and
// lets go when the player jumps, when the mover locks, or when a one-way mover reaches its end.
#pragma once
#include "CMainCharacterState.h"
#include "Game/CHomerLinear.h"
#include "bMaths/mathsTypes.h"

class CFWorldNodeRefPoint;
class CPropObjectMover;

/// The stick's reference angle while the stick rests.
#define OPERATE_STICK_AT_REST 3.40282347e+38f
/// The approach: the share of a half turn (or of the whole walk) made per sixtieth.
extern const float OPERATE_APPROACH_RATE;
/// The walk's length (fraction 1) from the activation point, and from the mover of an all-positions one.
extern const float OPERATE_POINT_WALK_LENGTH;
extern const float OPERATE_CIRCLE_WALK_LENGTH;
/// How far behind the operating point the character steps back after letting go.
extern const float OPERATE_RESTORE_DISTANCE;
/// The stick's turn reading shrinks by this factor per sixtieth once the stick rests, and stops below
/// the threshold.
extern const float OPERATE_TURN_DECAY;
extern const float OPERATE_TURN_THRESHOLD;
/// A stick swing operates the mover for this many sixtieths.
extern const float OPERATE_SWING_TIME;
/// The button bash: the aim's decay per sixtieth, the value's speed and the most of it used.
extern const float OPERATE_BASH_AIM_DECAY;
extern const float OPERATE_BASH_SPEED;
extern const float OPERATE_BASH_MAX;
/// The stick-rotation hint: its priority and time on screen (seconds).
extern const int OPERATE_ROTATION_HINT_PRIORITY;
extern const float OPERATE_ROTATION_HINT_TIME;
/// The body flag the character holds while operating.
#define OPERATE_BODY_FLAG 0x100u

/// The frame's stick and button reading (the first the most significant bit).
union TOperateActionFlags {
  unsigned int unAllFlags;
  struct {
    unsigned int : 28;
    unsigned int boButtonPressed : 1;
    unsigned int boStickLeft : 1;
    unsigned int boStickDown : 1;
    unsigned int boRotate : 1;  // the most significant bit
  };
};
static_assert(sizeof(TOperateActionFlags) == 4, "a flag word is 32 bits");

class CMainCharacterStateOperate : public CMainCharacterState {
 public:
  CMainCharacterStateOperate();
  ~CMainCharacterStateOperate() override;
  void Update() override;
  void PostUpdate() override {}
  void Input() override;
  void LoseFocus() override;
  void GainFocus() override;
  /// No overlay may start on the character while it operates.
  int SafeToPlayOverlayAnim() override { return 0; }

  /// The machine and its operating point (null when the mover has none), before the state is asked for.
  void SetupOperatorData(CPropObjectMover* i_pxObjectMover, CFWorldNodeRefPoint* i_pxActivationPoint);
  /// Where the approach starts and ends, and the phase offset of the operating animation.
  void SetupCharacterAnimPosition();
  /// The operating point on the mover's circle of radius distance, toward the character.
  void StoreOperatorTransform();
  /// (character x - mover x, 0, character z - mover z, 1).
  void GetDirectionToCharacter(float* i_vDirectionToCharacter);

  TBQuaternion m_qOperationOrientation;
  TBVector m_vOperationPosition;
  TBVector m_vRestorePosition;
  TBQuaternion m_qInitialOrientation;
  TBVector m_vInitialPosition;
  CPropObjectMover* m_pxObjectMover;
  CFWorldNodeRefPoint* m_pxActivationPoint;
  float m_fAnimOffset;
  float m_fMovementLerp;
  float m_fRotationLerp;
  float m_fRestoreLerp;
  float m_fLerpDistanceOffset;
  float m_fLerpRotationOffset;
  float m_fButtonBashTimer;
  int m_boActive;
  int m_boComplete;
  int m_boStateActive;
  CHomerLinear m_xButtonBashSpeed;
  TOperateActionFlags m_uActionFlags;
  float m_fAdjustTimer;
  float m_fAngleChange;
  float m_fInitialAngle;
  float m_fOperationAmount;

 private:
  /// The mover's operator action, or EPSEOPERATOR_ACTION_NOOF_ENTRIES without a mover or its class.
  int OperatorAction() const;
  /// Whether the mover is a power generator operated by button bash.
  bool ButtonBashGenerator() const;
  /// The operating overlay stopped, the Move state asked for.
  void LeaveToMove();
  /// The approach, one frame on; whether the character stands at the point.
  bool Approach();
  /// The operation of this frame and the character held at the point.
  void Operate();
  void ReadStick(unsigned int flags);
  void ReadButtonBash(unsigned int flags);
  /// The sweat effect on (1) or off (0).
  void Sweat(int on);
  /// The character's input velocity that takes its next position to the point this frame.
  void StepTowards(const float* i_vPoint);
};
