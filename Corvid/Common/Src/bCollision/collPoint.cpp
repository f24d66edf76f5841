// The point as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcPointGetStaticBounds(const _TBCollisionPoint* point, _TBCollisionAABox* bounds) {
  BoxFromPoint(bounds, point->position);
}

void bcPointGetBounds(const _TBCollisionPoint* point, _TBCollisionAABox* bounds, const float* motion, const float*,
                      const float*) {
  bcPointGetStaticBounds(point, bounds);
  bcSweepBounds(bounds, motion);
}
