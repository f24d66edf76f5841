// Camera nodes: a world node that owns a camera placed at the node's transform, and three kinds that
// move it every frame: the follow camera (orbits a target within distance, height and bearing bands,
// steered by the second stick and pulled in front of obstacles), the tracking camera (looks from a
// source at a target, either of which may run along a spline) and the security camera (pans back and
// forth).
#pragma once
#include "frRuntime/CFWorldNodeAdvanced.h"

class CFCamera;
class CFController;
class CFSplineTransform;
class CFActorNodeTransform;
class CFTrackingTransform;
class CFSecurityTransform;

class CFWorldNodeCamera : public CFWorldNodeAdvanced {
 public:
  CFWorldNodeCamera();
  ~CFWorldNodeCamera() override;
  /// The advanced record, then the field of view (radians) and the near and far clip distances.
  void ParseNode(CFMode_World* world) override;
  /// Pass 0: the camera looks through the node's transform.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  /// Pass 0: the camera is deleted.
  void PreShutdown(int passNumber) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  /// A new camera with setFOV, setClip and update.
  virtual CFCamera* CreateCamera();

  CFCamera* camera;
};

class CFWorldNodeFollowCamera : public CFWorldNodeCamera {
 public:
  CFWorldNodeFollowCamera();
  ~CFWorldNodeFollowCamera() override;
  /// Pass 0: the controller, the camera's transform and the target.
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override { CFWorldNodeCamera::fReplicateNodeData(destPtr); }
  /// Places the camera at its ideal position at once.
  void Reset() override;

  CFTransform* targetTransform;  // one hard reference
  float targetPosition[4];       // the smoothed look-at point
  CFController* controller;
};

class CFWorldNodeTrackingCamera : public CFWorldNodeCamera {
 public:
  CFWorldNodeTrackingCamera();
  ~CFWorldNodeTrackingCamera() override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override { CFWorldNodeCamera::fReplicateNodeData(destPtr); }

  CFSplineTransform* sourceSplineTrans;
  CFActorNodeTransform* sourceActorNodeTrans;
  CFSplineTransform* targetSplineTrans;
  CFActorNodeTransform* targetActorNodeTrans;
  CFTrackingTransform* trackingTrans;
  float tValue;  // seconds since creation
};

class CFWorldNodeSecurityCamera : public CFWorldNodeCamera {
 public:
  CFWorldNodeSecurityCamera();
  ~CFWorldNodeSecurityCamera() override;
  void PostLoadFixup(CFMode_World* worldPtr, int passNumber) override;
  void Update() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override { CFWorldNodeCamera::fReplicateNodeData(destPtr); }

  CFSecurityTransform* securityTrans;
  float tValue;
};
