// The triangle as a collision primitive.
#include "colInternal.h"

using namespace bcol;

void bcTriangleGetStaticBounds(const _TBCollisionTriangle* tri, _TBCollisionAABox* bounds) {
  BoxFromPoint(bounds, tri->verts[0]);
  Widen(bounds, tri->verts[1]);
  Widen(bounds, tri->verts[2]);
}

// A turning triangle is bounded over its translation only.
void bcTriangleGetBounds(const _TBCollisionTriangle* tri, _TBCollisionAABox* bounds, const float* motion,
                         const float*, const float*) {
  bcTriangleGetStaticBounds(tri, bounds);
  bcSweepBounds(bounds, motion);
}
