// The placement the camera-centred areas share (speed streaks, particle areas): a sphere that either
// rides `ahead` units in front of the camera or stays at its node, and the direction its contents
// are drawn along, the view's for a riding sphere, from the camera to the node for one that stays.
#pragma once
#include "bMaths/quat.h"
#include "bMaths/vector.h"
#include "feCore/CFTransform.h"

/// o_direction = the camera's forward vector, and `moved` (may be NULL) placed `ahead` along it, when
/// atCamera; else the unit vector from the camera to `own` (may be NULL: the direction is left alone).
inline void UtilPlaceCameraArea(const CFTransform* camera, int atCamera, float ahead, CFTransform* moved,
                                const CFTransform* own, float* o_direction) {
  if (atCamera) {
    bmVanillaQuatToForwardVector(o_direction, camera->orientation);
    if (!moved) return;
    for (int c = 0; c < 3; ++c) moved->position[c] = camera->position[c] + o_direction[c] * ahead;
    return;
  }
  if (!own) return;
  float d[3];
  for (int c = 0; c < 3; ++c) d[c] = own->position[c] - camera->position[c];
  bmVanillaVectorNorm(o_direction, d);
}
