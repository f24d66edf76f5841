// The upright cone as a collision primitive.
#include "colInternal.h"

using namespace bcol;

// The cone's box is that of the cylinder with the same fields.
void bcAAConeGetStaticBounds(const _TBCollisionAACone* cone, _TBCollisionAABox* bounds) {
  const float* b = cone->base;
  const float r = cone->radius;
  Set4(bounds->min, b[0] - r, b[1], b[2] - r, 1.0f);
  Set4(bounds->max, b[0] + r, b[1] + cone->height, b[2] + r, 1.0f);
}

void bcAAConeGetBounds(const _TBCollisionAACone* cone, _TBCollisionAABox* bounds, const float* motion, const float*,
                       const float*) {
  bcAAConeGetStaticBounds(cone, bounds);
  bcSweepBounds(bounds, motion);
}
