// The upright cylinder as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcAACylinderGetStaticBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds) {
  const float* b = cylinder->base;
  const float r = cylinder->radius;
  Set4(bounds->min, b[0] - r, b[1], b[2] - r, 1.0f);
  Set4(bounds->max, b[0] + r, b[1] + cylinder->height, b[2] + r, 1.0f);
}

void bcAACylinderGetBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                           const float*, const float*) {
  bcAACylinderGetStaticBounds(cylinder, bounds);
  bcSweepBounds(bounds, motion);
}
