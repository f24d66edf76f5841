// The sphere as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcSphereGetStaticBounds(const _TBCollisionSphere* sphere, _TBCollisionAABox* bounds) {
  CubeAround(bounds, sphere->centre, sphere->radius);
}

void bcSphereGetBounds(const _TBCollisionSphere* sphere, _TBCollisionAABox* bounds, const float* motion,
                       const float*, const float*) {
  bcSphereGetStaticBounds(sphere, bounds);
  bcSweepBounds(bounds, motion);
}
