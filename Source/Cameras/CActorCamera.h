// The camera of a cutscene: it copies the camera actor's "cameranode" placement into the engine
// camera every frame, its x scale giving the field of view (1.0 is 70 degrees). It does not run the
// camera base's view update.
#pragma once
#include "CCameraBase.h"

class CCameraActorResource;

/// The horizontal field of view, in degrees, of a camera node of x scale 1.
extern const float ACTOR_CAMERA_DEFAULT_FOV;

class CActorCamera : public CCameraBase {
 public:
  CActorCamera();
  ~CActorCamera() override {}
  /// The default field of view again; the active count falls by one.
  void Deactivate() override;
  /// The engine camera's timed field of view, then the actor's placement.
  void Update(float dt) override;
  void ResetCamera() override;
  /// The camera actor's node placement onto the engine camera, unless the actor is cutting.
  void ReadInfoFromActor();

  CCameraActorResource* m_cameraActor;
};
