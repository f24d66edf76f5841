// The LAN camera keeps two things in one picture: it is anchored to an in-focus node and stands on the
// far side of it from its target, at a set distance and pitch, looking at the target, so that the
// in-focus node stays between camera and target. Props in the way fade; the camera never moves round
// them.
#pragma once
#include "CCameraBaseNode.h"

struct CSweptVolumeCollisioninfo;
class CECLANCamera;

/// Where a followed node is: pointers into its transform's orientation and position.
struct CTargetInfo {
  float* pqOrientation = nullptr;
  float* pvPosition = nullptr;
};

class CLANCamera : public CCameraBase {
 public:
  CLANCamera();
  ~CLANCamera() override {}
  /// The base's update (the last state applied), then the next place and the fades.
  void Update(float dt) override;
  /// Points the target info at the node's transform, then the base's.
  void SetTarget(CFWorldNode* node) override;
  void SetupCamera(int i_boKeepOrientation, int boInitialSetup) override;
  void Reset(EChaseCam_ResetState state, float angle) override;
  /// Where the camera stands: beyond the anchor from the target, pitched, looking at the target.
  virtual void UpdateNewPosition(float dt);
  virtual void CheckVisibilityFadeOff();
  virtual void CheckCollisionFadeOff();
  /// The node the camera is anchored to (null: nothing changes).
  void SetInFocusTarget(CFWorldNode* node);

  CTargetInfo m_xTargetInfo;
  CTargetInfo m_xInFocusTargetInfo;
  CFWorldNode* m_pxInFocusTarget;
  float m_fDefaultDistance;
  float m_fDefaultXAngle;
  int m_boAngleBelowTarget;

 protected:
  /// The world queries, replaceable by tests.
  virtual int TraceFadeRay(const float* start, const float* end, CSweptVolumeCollisioninfo* hits, int maxHits);
  virtual int TraceFadeSphere(const float* centre, float radius, CSweptVolumeCollisioninfo* hits, int maxHits);
};

class CLANCameraNode : public CCameraBaseNode {
 public:
  void ParseNode(CFMode_World* world) override;
  CFCamera* CreateCamera() override;
  /// First pass: the in-focus node, distance and pitch from the entity class.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  CLANCamera* LANCamera() const { return m_pxCamera ? dynamic_cast<CLANCamera*>(m_pxCamera) : nullptr; }
};

CFWorldNode* NodeFactory_CLANCameraNode();
