// The oriented cylinder as a collision primitive.
#include "bCollision/collAACylinder.h"
#include "bCollision/collCylinder.h"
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

int bcCollideCylinderTriangle(const _TBCollisionCylinder* a, const _TBCollisionTriangle* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  TBMatrix inv, turn;
  bmVanillaQuatInvToMatrix33(inv, a->orientation);
  _TBCollisionTriangle local;
  for (int i = 0; i < 3; i++) {
    bcRotateAroundPointByMat(local.verts[i], b->verts[i], a->base, inv);
    local.verts[i][3] = 1.0f;
  }
  bmGCMatMultiply33Vector2(local.normal, inv, b->normal);
  local.normal[3] = 1.0f;
  _TBCollisionAACylinder upright;
  Copy4(upright.base, a->base);
  upright.radius = a->radius;
  upright.height = a->height;
  const bool moving = motion || rotation;
  if (moving && (flags & BCOLLFLAG_BOOLEAN)) {
    // A boolean moving test's start contact carries nothing but its flag.
    _TBCollision scratch;
    scratch.flags = 0;
    if (bcCollideAACylinderTriangle(&upright, &local, nullptr, nullptr, centreOfRotation, flags, &scratch, 1) <= 0)
      return 0;
    collisionInfo[0].flags = BCOLLRESULT_ATSTART;
    return 1;
  }
  const int n = bcCollideAACylinderTriangle(&upright, &local, nullptr, nullptr, centreOfRotation, flags, collisionInfo,
                                            maxCollisions);
  if (n <= 0) return n;
  bmVanillaQuatToMatrix33(turn, a->orientation);
  for (int i = 0; i < n; i++) {
    _TBCollision& r = collisionInfo[i];
    if (i == 0 && moving) r.flags |= BCOLLRESULT_ATSTART;
    if (flags & BCOLLFLAG_IMPACT) bcRotateAroundPointByMat(r.impact, r.impact, a->base, turn);
    if (flags & BCOLLFLAG_TIME) r.time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) bmGCMatMultiply33Vector(turn, r.normal);
  }
  return n;
}
