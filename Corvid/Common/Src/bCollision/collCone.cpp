// The oriented cone as a collision primitive.
#include "bMaths/maths.h"
#include "colInternal.h"

using namespace bcol;

// No point of the cone lies further from base than the greater of its height and its radius.
void bcConeGetBounds(const _TBCollisionCone* cone, _TBCollisionAABox* bounds, const float* motion, const float*,
                     const float*) {
  CubeAround(bounds, cone->base, cone->height > cone->radius ? cone->height : cone->radius);
  bcSweepBounds(bounds, motion);
}

void bcConeGetStaticBounds(const _TBCollisionCone* cone, _TBCollisionAABox* bounds) {
  TBMatrix m;
  bmVanillaQuatToMatrix(m, cone->orientation);
  m[3][0] = cone->base[0];
  m[3][1] = cone->base[1];
  m[3][2] = cone->base[2];
  const float r = cone->radius, h = cone->height;
  const float points[5][4] = {{-r, 0, -r, 1}, {r, 0, -r, 1}, {-r, 0, r, 1}, {r, 0, r, 1}, {0, h, 0, 1}};
  for (int i = 0; i < 5; i++) {
    float p[4];
    bmGCMatMultiplyVector2(p, m, points[i]);
    if (i == 0)
      BoxFromPoint(bounds, p);
    else
      Widen(bounds, p);
  }
  bounds->min[3] = bounds->max[3] = 1.0f;
}
