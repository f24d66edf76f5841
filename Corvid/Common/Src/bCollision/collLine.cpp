// The line segment as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcLineGetStaticBounds(const _TBCollisionLine* line, _TBCollisionAABox* bounds) {
  Set4(bounds->min, line->start[0], line->start[1], line->start[2], 1.0f);
  Copy4(bounds->max, bounds->min);
  Widen(bounds, line->end);
}

// A turning line is bounded as if it only translated.
void bcLineGetBounds(const _TBCollisionLine* line, _TBCollisionAABox* bounds, const float* motion, const float*,
                     const float*) {
  bcLineGetStaticBounds(line, bounds);
  bcSweepBounds(bounds, motion);
}
