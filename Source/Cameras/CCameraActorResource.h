// A camera actor ("CamActor"): an artist-made actor holding a node called "cameranode" whose animated
// position, orientation and x scale give a cutscene camera's placement and zoom. The resource loads the
// actor into an instance of its own, plays the cutscene's animation on it and reports the node's
// placement, except during a cut, when it reports nothing for a while.
#pragma once
#include "bActor/actorInstance.h"
#include "feCore/CFResource.h"

/// The name the camera's node has in every camera actor.
#define CAMERA_ACTOR_NODE_NAME "cameranode"

class CCameraActorResource : public CFResource {
 public:
  CCameraActorResource(unsigned int pakNameCRC, unsigned int resourceCRC);
  ~CCameraActorResource() override;
  /// The actor and its "cameranode"; 0 (nothing kept) without either.
  int Load(_TBPackageIndex* pakIndex) override;
  void Unload() override;
  /// Advances the animation and the cut by dt sixtieths.
  void Update(float i_deltaT);
  /// Plays the named animation once from its start; nothing when the actor has no such segment.
  void PlayCameraAnim(unsigned int i_animCRC);
  /// 1 once the animation played has finished, and always without a loaded actor.
  int AnimEnded();
  /// The node's world placement and x scale; 0 (nothing written) during a cut.
  int GetCameraNodeInfo(float* o_pos, float* o_orient, float* o_fovScale);
  /// Places the whole actor (the cutscene's origin).
  void SetPositionAndOrientation(const float* i_pos, const float* i_orient);
  /// The camera reports nothing for i_fTime sixtieths.
  void CameraCut(float i_fTime) { m_cameraCutting60ths = i_fTime; }
  int IsLoaded() const { return m_actorInstance.actor != nullptr; }

  _TBActorInstance m_actorInstance;
  _TBActorNodeInstance* m_cameraNode;
  float m_cameraCutting60ths;
};
