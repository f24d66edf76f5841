// The chase camera: the player's default camera. It follows a target at a set distance and pitch,
// swings behind it when the player stops steering the camera or asks for it, lets the player orbit and
// tilt it with the camera stick, keeps the target in view past walls with five sight lines and a swept
// sphere, and takes camera hints from hint boxes and from code. Angles are radians in [0, 2pi); frame
// times are sixtieths of a second.
#pragma once
#include "CCameraBase.h"
#include "Game/CHomerIndependentVectorInertia.h"
#include "LevelObjects/CTriggerBoxBase.h"

class CFMovingTransform;
class CTriggerBoxBase;
struct CSweptVolumeCollisioninfo;
struct _TBBody;

enum EChaseCam_Direction {
  ECHASECAM_DIRECTION_CENTER = 0,
  ECHASECAM_DIRECTION_LEFT = 1,
  ECHASECAM_DIRECTION_RIGHT = 2,
  ECHASECAM_DIRECTION_UP = 3,
  ECHASECAM_DIRECTION_DOWN = 4,
  ECHASECAM_DIRECTION_NOOF = 5,
};

/// What the camera follows: the target's transform, body, orientation and position.
struct CLookatInfo {
  CFMovingTransform* pxTransform = nullptr;
  _TBBody* pxBody = nullptr;
  float* pqOrientation = nullptr;
  float* pvPosition = nullptr;
};

/// The hint a camera-hint box carries.
struct CCameraHintInfo {
  int boSpecifyNodeOrientation = 0;
  CFWorldNode* pxOrientationNode = nullptr;
  EPSECameraHintSpeed eOrientationSpeed = EPSECAMERA_HINT_SPEED_NORMAL;
  int boSetDistance = 0;
  float fDistance = 0.0f;
  EPSECameraHintMode eHintMode = EPSECAMERA_HINT_MODE_NO_CONTROL;
};

/// The hint being applied this update.
struct CHintRequest {
  int boHintActive = 0;
  int boXOrientationRequest = 0, boYOrientationRequest = 0;
  float fXAngleRequestValue = 0.0f, fYAngleRequestValue = 0.0f;
  float fXOrientationSpeed = 0.0f, fYOrientationSpeed = 0.0f;
  int boDistanceActiveRequest = 0;
  float fDistanceRequestValue = 0.0f;
  EPSECameraHintMode eHintMode = EPSECAMERA_HINT_MODE_NO_CONTROL;
};

/// The chase camera's flags, the first the most significant bit.
union TChaseCamFlags {
  unsigned int allFlags;
  struct {
    unsigned int : 1;
    unsigned int boSetupCamera : 1;  // 0x00000002
    unsigned int boPerformDistanceReset : 1;
    unsigned int boExternalRotateBehindRequest : 1;
    unsigned int boLockHintYAngleRequest : 1;
    unsigned int boLockHintXAngleRequest : 1;
    unsigned int boDisableHint : 1;
    unsigned int boDisableMovement : 1;
    unsigned int boNoResetOnActivation : 1;
    unsigned int boNoResetPosition : 1;
    unsigned int boRotateXDown : 1;
    unsigned int boRotateXUp : 1;
    unsigned int boRotateYRight : 1;
    unsigned int boRotateYLeft : 1;
    unsigned int boManualLockDown : 1;
    unsigned int boManualLockUp : 1;
    unsigned int boManualRotateX : 1;
    unsigned int boManualLockRight : 1;
    unsigned int boManualLockLeft : 1;
    unsigned int boManualRotateY : 1;
    unsigned int boManualControl : 1;
    unsigned int boLOSRotateX : 1;
    unsigned int boLOSRotateY : 1;
    unsigned int boNoLOS : 1;
    unsigned int boAlwaysRotateYBehind_Lock : 1;
    unsigned int boAlwaysRotateXBehind_Lock : 1;
    unsigned int boManualRotateBehindRequest : 1;
    unsigned int boAlwaysRotateBehind : 1;
    unsigned int boColliding : 1;
    unsigned int boExternalMovementOnly : 1;
    unsigned int boTargetMoving : 1;
    unsigned int boPulled : 1;  // 0x80000000
  };
};

/// Wraps an angle into [0, 2pi).
float ChaseCamWrap(float angle);

class CChaseCamera : public CCameraBase {
 public:
  CChaseCamera();
  ~CChaseCamera() override;

  // --- The engine camera's slots ---
  void SetAsCurrentCamera() override;
  void Input(float dt) override;
  /// The camera's own update, then the base's (which aims it at the tracking point).
  void Update(float dt) override;

  // --- The camera base's slots ---
  /// First pass: registers the camera-hint listener with the level's trigger boxes.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PreShutdown(int passNumber) override;
  void ForceRotateBehind() override;
  void SetTarget(CFWorldNode* node) override;
  void Reset(EChaseCam_ResetState state, float angle) override;
  void SetupCamera(int i_boKeepOrientation, int boInitialSetup) override;

  // --- The chase camera's own ---
  virtual void UpdateCamera(float dt);
  virtual void UpdateAlwaysRotateBehind();
  virtual void CheckCameraLOS(float dt);
  virtual void UpdateCameraYRotation(float dt);
  virtual void UpdateCameraXRotation(float dt);
  virtual void UpdateCameraPosition(float dt);
  virtual void UpdateCameraCollision(float dt);
  /// Sweeps the camera's sphere from the start along the motion; the number of hits (0 or 1).
  virtual int CheckForAndResolveCollisions(float* i_vStartPos, float* i_vMotion, float* o_vNewPos, float* o_vNormal,
                                           float* o_vValidResetPos, float* o_vImpactPos);

  void SetNoResetOnActivation() { m_pxChaseCamFlags.boNoResetOnActivation = 1; }
  /// Degrees: the default pitch and the pitch and heading limits.
  void SetupAngleValues(float fDefaultX, float fMinX, float fMaxX, float fMinY, float fMaxY);
  float GetYAngle(int boBehind);
  float GetGoodResetAngle(float fStartAngle);
  void RefreshTrackingPosition(int boFullRefresh);
  void ResetLookAtInfo();
  int PullInCamera(float dt);
  int PushOutCamera(float dt);
  void LockControls(EChaseCam_Direction eDirection, int boLock);
  void RequestHint(CCameraHintInfo* info);
  void RequestHintXAngleChange(float i_fXAngleDegrees, int i_boAbove, EPSECameraHintSpeed speed, EPSECameraHintMode mode);
  void UpdateHintInfo();
  void ResetHintInfo();
  void ResetXHintInfo();
  void ResetYHintInfo();
  /// The listener of the level's camera-hint boxes (the context is the camera's node).
  static void TriggerBoxCameraHintCallback(ETriggerState state, EPSETriggerType type, CFWorldNode* pxTargetNode,
                                           CFWorldNode* i_pxContext, CTriggerBoxBase* box);
  /// The radius of the camera's sphere and sight-line spacing: the near clip distance plus 4.
  float CameraRadius() const;

  TChaseCamFlags m_pxChaseCamFlags;
  CLookatInfo m_xLookAtInfo;
  CHomerIndependentVectorInertia m_xTrackingPosition;
  CHomerVectorInertia m_xPosition;
  float m_vPrevLookAtPos[4];
  float m_vPositionAtStartOfUpdate[4], m_vAimPositionAtStartOfUpdate[4];
  float m_vUpVector[4];
  CTriggerCallBackData m_xCallbackData;
  CHintRequest m_xHintRequest;
  float m_fMinXAngle, m_fMaxXAngle;
  float m_fDefaltXAngle, m_fTargetXAngle, m_fCurrentXAngle, m_fOverideXAngle;
  float m_fRotateXSpeed, m_fDefaultXSpeed, m_fTargetXSpeed, m_fLastXRotationChange;
  float m_fMinYAngle, m_fMaxYAngle;
  float m_fCurrentYAngle, m_fOverideYAngle;
  float m_fDefaultYSpeed, m_fRotateYSpeed, m_fTargetYSpeed, m_fLastYRotationChange;
  float m_fDefaltYAngle, m_fTargetYAngle;
  float m_fDefaultDistance, m_fTargetDistance, m_fPrevDistance, m_fDistanceModifier;
  float m_fTargetHeightOffset;
  float m_fLOSResetCount;
  EChaseCam_Direction m_eFirstLOSToCollide;
  float m_fCollisionTimer, m_fXLosTimer, m_fYLosTimer;
  float m_fAlwaysRotateBehindTimer;
  int m_boSetupCamera;

 protected:
  /// The world queries the camera makes, ignoring the target's body and groups: a ray from start to
  /// end and a sphere swept from start along motion, each with at most one hit; 1 when one was found.
  virtual int TraceSightLine(const float* start, const float* end, CSweptVolumeCollisioninfo* hit);
  virtual int TraceSphere(const float* start, const float* motion, float radius, CSweptVolumeCollisioninfo* hits,
                          int maxHits);
  /// The target position raised by the given height, or false without one.
  bool TargetPoint(float* out, float raise) const;
};
