// The camera node of a full cutscene ("CCutsceneCameraNode"): it carries the actor camera and the
// camera actor its entity class registers; its child nodes are the cutscene's actors. The cutscene
// manager reads the rest of its settings.
#pragma once
#include "CActorCamera.h"
#include "CCameraBaseNode.h"

class CCameraActorResource;
class CFTransform;

class CCutsceneCameraNode : public CCameraBaseNode {
 public:
  CCutsceneCameraNode() : m_pxCameraActor(nullptr) {}
  ~CCutsceneCameraNode() override {}
  /// The node's own, then the entity class's camera actor for the node and its camera.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  /// The node's update, then the camera actor's animation.
  void Update() override;
  CFCamera* CreateCamera() override;
  /// Places the camera actor at the origin (the world origin without one) and plays the animation.
  void StartCameraAnim(unsigned int i_nAnimCRC, CFTransform* i_pxOrigin);
  void EndCameraAnim() {}
  /// The camera actor's animation has finished (0 without a camera actor).
  int HasAnimFinished();

  CCameraActorResource* m_pxCameraActor;
};

CFWorldNode* NodeFactory_CCutsceneCameraNode();
