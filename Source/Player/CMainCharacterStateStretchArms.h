// The stretch move: both rubber arms shoot out together. With a grapple point in reach (and the grapple
// move unlocked) the character jumps, the hands grip the point on either side and the character swings
// round it and is flung forward into a jump; with a pickup in reach the hands fetch it; otherwise the
// stretch is a punch that hits what the fists run into. The state also sets the two arms up and
// advances them every frame, whatever the current state.
#pragma once
#include "CMainCharacterState.h"
#include "Game/CHomerAngleInertia.h"
#include "Game/CHomerLinear.h"
#include "bMaths/mathsTypes.h"

class CPickup;
class CRefPointGrappleTarget;


enum EStretchArmsUseState {
  ESTRETCHARMSSTATE_OFF = 0,
  ESTRETCHARMSSTATE_ATTACKING = 1,
  ESTRETCHARMSSTATE_GRAPPLING_START = 2,
  ESTRETCHARMSSTATE_GRAPPLING = 3,
  ESTRETCHARMSSTATE_COLLECTING = 4,
};

/// How far the arms look for a grapple point or a pickup.
extern const float STRETCH_ARMS_TARGET_RANGE;

class CMainCharacterStateStretchArms : public CMainCharacterState {
 public:
  CMainCharacterStateStretchArms();
  ~CMainCharacterStateStretchArms() override {}
  void Update() override;
  void Input() override;
  void Render_Midground(TFRoomViewInfo*) override {}
  void LoseFocus() override;
  void GainFocus() override;

  /// The arms' shoulder anchors, homers and both arms set up from the character's entity class.
  void GlobalInit();
  void GlobalShutdown();
  /// The arms' frame (from the character's frame, whatever the current state); nothing while both
  /// arms are off.
  void ArmFinishUpdate();
  /// Both arms stop stretching or holding and collapse.
  void CancelArms();
  void StartArmStretch(float* i_targetPoint0, float* i_targetPoint1, CPickup* i_pTargetPickup);
  /// The nearest grapple point within reach ahead (the grip side written), or null.
  CRefPointGrappleTarget* GetGrappleTarget(int* io_gripSide);
  /// The nearest pickup within reach ahead (where it stood kept), or null.
  CPickup* GetPickupTarget();
  void UpdateSwing();
  void AdjustCamera();
  void UpdateCollection();
  void Fling();
  void CheckCollisions();

  EStretchArmsUseState m_eArmsUseState;
  int m_bGripSide;
  TBVector m_vPulledPickupOriginalPosition;
  CRefPointGrappleTarget* m_pxGrappleTarget;
  TBVector m_vSwingPoint, m_vSwingAxis;
  CPickup* m_pxPickupTarget;
  CHomerLinear m_xSwingLength;
  CHomerAngleInertia m_xTurnAngle;
  float m_fSwingAngle;
  float m_fSwingAngleVel;

 private:
  void PlaySound(int i_eStringCRC);
};
