// The upright capsule as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcAACapsuleGetStaticBounds(const _TBCollisionAACapsule* capsule, _TBCollisionAABox* bounds) {
  const float* b = capsule->base;
  const float r = capsule->radius;
  Set4(bounds->min, b[0] - r, b[1] - r, b[2] - r, 1.0f);
  Set4(bounds->max, b[0] + r, b[1] + capsule->height + r, b[2] + r, 1.0f);
}

void bcAACapsuleGetBounds(const _TBCollisionAACapsule* capsule, _TBCollisionAABox* bounds, const float* motion,
                          const float*, const float*) {
  bcAACapsuleGetStaticBounds(capsule, bounds);
  bcSweepBounds(bounds, motion);
}
