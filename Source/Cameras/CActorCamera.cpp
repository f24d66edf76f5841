// The actor camera.
#include "CActorCamera.h"

#include "CCameraActorResource.h"
#include "bMaths/quat.h"
#include "feCore/CFTransform.h"

// Each update lets the engine camera take its own step, then overwrites position, orientation and
// field of view from the camera actor, so the actor has the last word.
const float ACTOR_CAMERA_DEFAULT_FOV = 70.0f;

CActorCamera::CActorCamera() : CCameraBase("ActorCam"), m_cameraActor(nullptr) {}

void CActorCamera::Deactivate() {
  SetFov(ACTOR_CAMERA_DEFAULT_FOV, -1.0f, EFCHANGETYPE_INSTANT, 1.0f);
  --activeCount;
  vFov = 0.0f;
}

void CActorCamera::Update(float dt) {
  CFCamera::Update(dt);
  ReadInfoFromActor();
}

void CActorCamera::ResetCamera() {
  // A zero step leaves the actor's cut countdown where it is.
  if (m_cameraActor) m_cameraActor->Update(0.0f);
  ReadInfoFromActor();
}

void CActorCamera::ReadInfoFromActor() {
  if (!m_cameraActor || !transform) return;
  float pos[4], orient[4], fovScale;
  // During a cut the last placement and field of view stay.
  if (!m_cameraActor->GetCameraNodeInfo(pos, orient, &fovScale)) return;
  for (int i = 0; i < 3; ++i) transform->position[i] = pos[i];
  transform->position[3] = 1.0f;
  bmVanillaQuatNorm(transform->orientation, orient);
  transform->flags.dirtyTransform = 1;
  // A node x scale of 0.5 gives 35 degrees.
  SetFov(fovScale * ACTOR_CAMERA_DEFAULT_FOV, -1.0f, EFCHANGETYPE_INSTANT, 1.0f);
}
