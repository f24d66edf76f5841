// The oriented box as a collision primitive.
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

// The cube around the bounding sphere holds the box in any orientation, so a turn needs no more.
void bcBoxGetBounds(const _TBCollisionBox* box, _TBCollisionAABox* bounds, const float* motion, const float*,
                    const float*) {
  CubeAround(bounds, box->position, sqrtf(Dot(box->halfSize, box->halfSize)));
  bcSweepBounds(bounds, motion);
}

void bcBoxGetStaticBounds(const _TBCollisionBox* box, _TBCollisionAABox* bounds) {
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, box->orientation);
  float e[3];
  for (int k = 0; k < 3; k++)
    e[k] = fabsf(inv[k][0]) * box->halfSize[0] + fabsf(inv[k][1]) * box->halfSize[1] +
           fabsf(inv[k][2]) * box->halfSize[2];
  const float* p = box->position;
  Set4(bounds->min, p[0] - e[0], p[1] - e[1], p[2] - e[2], 1.0f);
  Set4(bounds->max, p[0] + e[0], p[1] + e[1], p[2] + e[2], 1.0f);
}
