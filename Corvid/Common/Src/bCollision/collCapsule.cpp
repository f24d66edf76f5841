// The oriented capsule as a collision primitive.
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

// height + radius reaches every point of the capsule from base, so the cube holds any orientation.
void bcCapsuleGetBounds(const _TBCollisionCapsule* capsule, _TBCollisionAABox* bounds, const float* motion,
                        const float*, const float*) {
  CubeAround(bounds, capsule->base, capsule->height + capsule->radius);
  bcSweepBounds(bounds, motion);
}

void bcCapsuleGetStaticBounds(const _TBCollisionCapsule* capsule, _TBCollisionAABox* bounds) {
  TBMatrix m;
  bmVanillaQuatToMatrix(m, capsule->orientation);
  m[3][0] = capsule->base[0];
  m[3][1] = capsule->base[1];
  m[3][2] = capsule->base[2];
  float top[4] = {0.0f, capsule->height, 0.0f, 1.0f};
  bmGCMatMultiplyVector(m, top);
  const float r = capsule->radius;
  for (int k = 0; k < 3; k++) {
    const float a = capsule->base[k], b = top[k];
    bounds->min[k] = (a < b ? a : b) - r;
    bounds->max[k] = (a < b ? b : a) + r;
  }
  bounds->min[3] = bounds->max[3] = 1.0f;
}
