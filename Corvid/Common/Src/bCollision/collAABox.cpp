// The axis-aligned box as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcAABoxGetStaticBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds) { *bounds = *aabox; }

// A turning box is bounded over its translation only.
void bcAABoxGetBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds, const float* motion, const float*,
                      const float*) {
  *bounds = *aabox;
  bcSweepBounds(bounds, motion);
}
