// The shrink-ray cannon of the roof-top level: a satellite that the player can mount while it is up.
// Mounted, the camera swings behind it, the player charges it by hammering the charge button, and the
// charged ray fires at the next target: the target group's buildings first (each shot starts the
// building's action list), then the boss, which dodges. After a shot the cannon is destroyed; left
// unfired it goes down again.
#pragma once
#include "CPropRoofTopSatellite.h"
#include "qexp_RoofTopShrinkRay.h"

class CCameraBase;
class CFSoundResource;
class CFWorldNodeGroup;
class CFWorldNodeProp;

enum EShrinkRayCamState : int {
  ESHRINKRAYCAMSTATE_START = 0,
  ESHRINKRAYCAMSTATE_MOVING = 1,
  ESHRINKRAYCAMSTATE_RESET = 2,
  ESHRINKRAYCAMSTATE_FULLRESET = 3,
  ESHRINKRAYCAMSTATE_NONE = 4,
};

extern const float PROPROOFTOPSHRINKRAY_ACTIVATION_OFFSET[4];
extern const float PROPROOFTOPSHRINKRAY_LASER_OFFSET[4];
extern const float vCameraOffset[4];
extern const float ROOF_TOP_SHRINK_RAY_BUILDING_TARGET_Y_OFFSET;
extern const float ROOF_TOP_SHRINK_RAY_OFFSET;
/// The player mounts within this distance (XZ) of the activation point.
extern const float ROOF_TOP_SHRINK_RAY_MOUNT_RANGE;
/// A fired ray is destroyed this long after its shot at the latest.
extern const float ROOF_TOP_SHRINK_RAY_FIRING_TIME;
/// The main character's controller channels of the charge (and mount) button and the exit button.
extern const int ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL;
extern const int ROOF_TOP_SHRINK_RAY_EXIT_CHANNEL;

class CPropRoofTopShrinkRay : public CPropRoofTopSatellite {
 public:
  CPropRoofTopShrinkRay();
  ~CPropRoofTopShrinkRay() override;

  /// Last pass: the target group (their action lists reset and off), the final condition's action list
  /// reset, the ray's animations and the mounting point; then the satellite's fix-up.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// Mounting, the camera, the aiming and firing, then the satellite's update.
  void Update() override;
  /// The satellite's record, then the ray's own state.
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;

  void AdjustPlayerPositionOnShrinkRay(const float* i_vDir);
  /// The point the ray aims at (pulled back towards the cannon) and the unit direction to it; 0 without
  /// a target.
  int SetShrinkRayLaserTarget(float* o_vTarget, float* o_vDir);
  void EnableReleventActionOnFire();
  void DismountAndDisableShrinkRay(int i_boDestroy);
  void StartLaser();
  void StopLaser();
  /// The last building of the group whose action list has not finished, or the boss when they all
  /// have and a final condition exists; null otherwise.
  CFWorldNode* SelectTarget();
  void UpdateShrinkRayCamera();

  CECRoofTopShrinkRay* ShrinkRayInfo() const;

  ESatelliteState m_ePrevState;
  EShrinkRayCamState m_eShrinkCamState;
  int m_boInShrinkRayState;
  float m_vActivatePosition[4];
  float m_vOriginalCameraPosition[4];
  float m_qOriginalOrientation[4];
  float m_qStoredCameraQuaternion[4];
  CFWorldNode* m_pxShrinkTarget;
  CFWorldNodeGroup* m_pxShrinkGroup;
  CCameraBase* m_pxMainLevelCamera;
  float m_fTransformLerpT;
  float m_fFiringTime;
  CFSoundResource* m_pxSoundResource;

 private:
  int m_boActionStarted;  // the target's action list has been started for this shot
};
