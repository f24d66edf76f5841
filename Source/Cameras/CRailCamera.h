// The rail camera: a spline manager travels a spline at a set speed while the camera takes its position
// from the manager's travelling transform and either turns smoothly with the spline or, when it tracks,
// looks at its target. The rail restarts whenever the camera becomes the view and stops when it stops
// being it.
#pragma once
#include "CCameraBaseNode.h"

class CSplineManager;
class CECRailCamera;

class CRailCamera : public CCameraBase {
 public:
  CRailCamera();
  ~CRailCamera() override {}
  /// Restarts the rail, then the base's.
  void SetAsCurrentCamera() override;
  /// The base's, then the rail stops.
  void UnsetAsCurrentCamera() override;
  void Update(float dt) override;
  /// Back to the rail's start at the camera's speed, the view placed there.
  void Reset(EChaseCam_ResetState state, float angle) override;
  void SetupCamera(int i_boKeepOrientation, int boInitialSetup) override;

  CSplineManager* m_pxSplineManager;
  float m_fSpeed;

 private:
  /// The travelling transform's position into the next state; its orientation into the homer's aim.
  void FollowRail();
};

class CRailCameraNode : public CCameraBaseNode {
 public:
  CRailCameraNode() : m_pxEntityInfoRail(nullptr), m_pxRailCamera(nullptr) {}
  void ParseNode(CFMode_World* world) override;
  CFCamera* CreateCamera() override;
  /// First pass: the spline, the speed and the turning speed from the entity class.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;

  CECRailCamera* m_pxEntityInfoRail;
  CRailCamera* m_pxRailCamera;
};

/// The speed a rail camera's settings give: the spline's length over the travel time when timed (the
/// travel speed instead, with a warning, for a travel time of 0 or below), else the travel speed.
float RailCameraSpeed(const CECRailCamera& settings, float splineLength);

CFWorldNode* NodeFactory_CRailCameraNode();
