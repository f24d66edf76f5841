// The oriented cylinder as a collision primitive.
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

// No point of the cylinder lies further from base than its far rim, so the cube holds any orientation.
void bcCylinderGetBounds(const _TBCollisionCylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                         const float*, const float*) {
  const float r = cylinder->radius, h = cylinder->height;
  CubeAround(bounds, cylinder->base, sqrtf(r * r + h * h));
  bcSweepBounds(bounds, motion);
}

void bcCylinderGetStaticBounds(const _TBCollisionCylinder* cylinder, _TBCollisionAABox* bounds) {
  TBMatrix m;
  bmVanillaQuatToMatrix(m, cylinder->orientation);
  m[3][0] = cylinder->base[0];
  m[3][1] = cylinder->base[1];
  m[3][2] = cylinder->base[2];
  const float r = cylinder->radius, h = cylinder->height;
  const float corners[8][4] = {{-r, 0, -r, 1}, {r, 0, -r, 1}, {-r, h, -r, 1}, {r, h, -r, 1},
                               {-r, 0, r, 1},  {r, 0, r, 1},  {-r, h, r, 1},  {r, h, r, 1}};
  for (int i = 0; i < 8; i++) {
    float p[4];
    bmGCMatMultiplyVector2(p, m, corners[i]);
    if (i == 0)
      BoxFromPoint(bounds, p);
    else
      Widen(bounds, p);
  }
  bounds->min[3] = bounds->max[3] = 1.0f;
}
