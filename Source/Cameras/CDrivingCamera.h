// The driving camera: it sits behind the car at a set distance and height, turns with the car's heading
// at an angular accuracy that scripts may change for a while, homes its distance, and keeps out of walls
// with one ray from above the car.
#pragma once
#include "CCameraBaseNode.h"

class CFWorldNode;

enum EDrivingCameraLerpStatus {
  EDRIVING_LERP_MOVING_TO_NEW = 0,
  EDRIVING_LERP_STAYING_IN_NEW = 1,
  EDRIVING_LERP_RETURNING_TO_OLD = 2,
  EDRIVING_LERP_FINISHED = 3,
};

/// A temporary change of the driving camera's angular accuracy: towards the new value, held there,
/// then back to the camera's own.
class CDrivingCameraLerpChange {
 public:
  /// Old and current from the current camera's accuracy (when it is a driving camera).
  CDrivingCameraLerpChange();
  void InitCameraLerp(float fTimeToNew, float fTimeInNew, float fTimeOutOfNew, float fNewLerp);
  /// The time in the phase moves on by the frame.
  void Update();
  /// The accuracy now, moving on to the next phase when this one's time is up.
  float GetLerp();

  EDrivingCameraLerpStatus m_eDrivingLerpType = EDRIVING_LERP_MOVING_TO_NEW;
  float m_fOriginalLerp = 0.0f;
  float m_fNewLerp = 0.0f;
  float m_fCurrentLerp = 0.0f;
  float m_fTimeToGetToNew = 0.0f;
  float m_fTimeAtNew = 0.0f;
  float m_fTimeToReturnToOrig = 0.0f;
  float m_fCurrentTime = 0.0f;
};

class CDrivingCamera : public CCameraBase {
 public:
  CDrivingCamera();
  ~CDrivingCamera() override;
  CDrivingCamera(const CDrivingCamera&) = delete;
  CDrivingCamera& operator=(const CDrivingCamera&) = delete;
  void Update(float dt) override;

  float m_fAngularAccuracy = 0.0f;
  CDrivingCameraLerpChange* m_pxCameraLerp = nullptr;
  CFWorldNode* m_pxTrackNode = nullptr;
  float m_vPrevOrientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fDistanceFromCar = 0.0f;
  float m_fDistAccuracy = 0.0f;
  float m_fDrivingCameraHeight = 0.0f;
  float m_fDrivingTargetHeight = 0.0f;
  int m_boReset = 0;

 protected:
  /// The wall ray from start to end, at most one hit; replaceable by tests.
  virtual int TraceWallRay(const float* start, const float* end, float* o_vImpact);
};

class CDrivingCameraNode : public CCameraBaseNode {
 public:
  CFCamera* CreateCamera() override;
  /// After the camera base node's: in the first pass the entity settings and a snap on the next update.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void PreShutdown(int passNumber) override { CCameraBaseNode::PreShutdown(passNumber); }
  CDrivingCamera* DrivingCamera() const { return m_pxCamera ? dynamic_cast<CDrivingCamera*>(m_pxCamera) : nullptr; }
};

CFWorldNode* NodeFactory_CDrivingCameraNode();
