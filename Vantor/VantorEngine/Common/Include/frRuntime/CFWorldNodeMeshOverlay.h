// A 3D actor shown in an overlay's rectangle (a spinning pickup, a character head) through a camera
// of the overlay's own: the rectangle becomes the viewport, the camera stands back from the actor by
// a set distance or by the actor's size, and the overlay's rotation and scale turn and size the actor.
#pragma once
#include "feCore/CFResourceClient.h"
#include "frRuntime/CFWorldNodeOverlay.h"

class CFActorResource;
class CFCamera;

/// What InitialiseFromStructure takes: the actor (shared or copied), the set receiving the overlay,
/// the field of view (degrees, 0 = 45) and the camera distance (0 = 10).
struct _TMeshOverlayParams {
  EFDeployLocation actorDeployLocation;
  CFActorResource* actorResource;
  CFWorldNode* parentOverlay;  // the overlay set (or an overlay of it)
  float cameraFOV;
  float cameraDistance;
};

class CFWorldNodeMeshOverlay : public CFWorldNodeOverlay {
 public:
  CFWorldNodeMeshOverlay();
  ~CFWorldNodeMeshOverlay() override;
  void ParseNode(CFMode_World* world) override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  void Render() override;
  /// The viewport of the overlay's rectangle: left, top, width, height in pixels (unrounded).
  void Viewport(float out[4]) const;

  CFCamera* camera;  // owned
  CFActorResource* actorResource;  // NULL when the record has no actor
  EFDeployLocation actorDeployLocation;
  int overrideCameraTransform;  // nonzero: the camera's transform is left alone
  float cameraDistance;         // 0 = from the actor's size
  float cameraFOV;              // horizontal, degrees
};
