// The 2.5D camera of the side-on sections: it stands to one side of the main character's point on its
// track spline, at a set distance and height, looking at a point slightly above it; scripts shift,
// tilt and zoom it. During a launch jump with the jump camera it swings with the launch orientation.
// Props between it and what it looks at fade.
#pragma once
#include "CCameraBaseNode.h"
#include "Game/CHomerInertia.h"

struct CSweptVolumeCollisioninfo;

class CCamera2_5D : public CCameraBase {
 public:
  CCamera2_5D();
  ~CCamera2_5D() override {}
  /// The base's, then the view placed at once.
  void SetAsCurrentCamera() override;
  void Update(float dt) override;
  void SetTarget(CFWorldNode* node) override;
  void Reset(EChaseCam_ResetState state, float angle) override;
  void SetupCamera(int i_boKeepOrientation, int boInitialSetup) override;
  /// The next state, the track point following the character by f of the way.
  void SetCameraPosition(float fLerp);
  void CheckCameraLOS();
  void SetupCameraBasedOnPosition();

  int m_boFlipSide;
  float m_vTrackPosition[4];
  float m_vLookAtPosition[4];
  float m_vCameraRelativeOffset[4];
  float m_qOrientationOffset[4];
  CHomerInertia m_xDistanceScale;
  float m_fDistanceFromNode;
  float m_fCameraHeight;
  float m_fTargetYOffset;

 protected:
  /// The sight-line query, replaceable by tests.
  virtual int TraceFadeRay(const float* start, const float* end, CSweptVolumeCollisioninfo* hits, int maxHits);
};

class CCamera2_5DNode : public CCameraBaseNode {
 public:
  CFCamera* CreateCamera() override;
  /// First pass, after the camera base node's: the side, distance and heights from the entity class.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  CCamera2_5D* Camera2_5D() const { return m_pxCamera ? dynamic_cast<CCamera2_5D*>(m_pxCamera) : nullptr; }
};

CFWorldNode* NodeFactory_CCamera2_5DNode();
