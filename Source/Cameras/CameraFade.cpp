// The cameras' fading queries.
#include "CameraFade.h"

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Game/SweptVolumeCollision.h"
#include "Props/CPropBase.h"

// The two traces fill a hit array that the caller owns and return a count; CameraFadeHits then
// takes that array and count and fades the props found in it.
const float CAMERA_PROP_FADE_TIME = 0.25f;

int CameraTraceRay(const float* start, const float* end, CSweptVolumeCollisioninfo* hits, int maxHits,
                   _TBBody* ignore) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || maxHits <= 0) return 0;
  // The trace takes a start and a direction, not an end point. The difference is not normalised,
  // so it also carries the ray's length: from 0, 0, 1 to 0, 0, 6 gives 0, 0, 5.
  const float direction[4] = {end[0] - start[0], end[1] - start[1], end[2] - start[2], 1.0f};
  return (int)level->TraceRayIntoWorld(start, direction, hits, (unsigned int)maxHits, ignore, 0, 0, 0);
}

int CameraTraceSphere(const float* centre, float radius, CSweptVolumeCollisioninfo* hits, int maxHits) {
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (!level || maxHits <= 0) return 0;
  USweptVolumeData sphere = {};
  for (int i = 0; i < 3; ++i) sphere.sphere.centre[i] = centre[i];
  sphere.sphere.centre[3] = 1.0f;
  sphere.sphere.radius = radius;
  // A sweep with no displacement tests only the volume where it stands.
  static const float kNoMotion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  return (int)level->TraceVolumeIntoWorld(EBBODY_SPHERE, &sphere, kNoMotion, hits, (unsigned int)maxHits, 1, nullptr, 0,
                                          0, 0);
}

int CameraFadeHits(const CSweptVolumeCollisioninfo* hits, int count) {
  int faded = 0;
  for (int i = 0; i < count; ++i) {
    CPropBase* prop = hits[i].pxSimObject;
    // A hit without a prop is skipped and not counted. The result counts hits, not distinct props,
    // so a prop hit twice adds 2.
    if (!prop || !prop->m_boFadeInFrontOfCamera) continue;
    prop->FadeCameraAlpha(1, CAMERA_PROP_FADE_TIME);
    ++faded;
  }
  return faded;
}
