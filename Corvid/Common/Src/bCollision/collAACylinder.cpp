// The upright cylinder as a collision primitive.
#include "bCollision/collAACylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "colTestInternal.h"
#include "colTriangleSat.h"

using namespace bcol;

void bcAACylinderGetStaticBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds) {
  const float* b = cylinder->base;
  const float r = cylinder->radius;
  Set4(bounds->min, b[0] - r, b[1], b[2] - r, 1.0f);
  Set4(bounds->max, b[0] + r, b[1] + cylinder->height, b[2] + r, 1.0f);
}

void bcAACylinderGetBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                           const float*, const float*) {
  bcAACylinderGetStaticBounds(cylinder, bounds);
  bcSweepBounds(bounds, motion);
}

// --- Projection and support ---

void bProjectAACylinderOntoVector(float* min, float* max, const _TBCollisionAACylinder* aacylinder, const float* v) {
  const float s = aacylinder->radius * sqrtf(v[0] * v[0] + v[2] * v[2]);
  const float p0 = Dot(aacylinder->base, v), p1 = p0 + aacylinder->height * v[1];
  if (v[1] > 0.0f) {
    *min = p0 - s;
    *max = p1 + s;
  } else {
    *min = p1 - s;
    *max = p0 + s;
  }
}

void bFurthestAACylinderPointAlongVector(float* furthest, const float* v, const _TBCollisionAACylinder* aacylinder) {
  const float* b = aacylinder->base;
  const float q = v[0] * v[0] + v[2] * v[2];
  const float up = v[1] > 0.0f ? aacylinder->height : 0.0f;
  if (q <= 0.0001f) {
    Set4(furthest, b[0], b[1] + up, b[2], 1.0f);
    return;
  }
  const float k = aacylinder->radius / sqrtf(q);
  Set4(furthest, b[0] + v[0] * k, b[1] + up, b[2] + v[2] * k, 1.0f);
}

// --- Pair tests ---

int bcCollideAACylinderPoint(const _TBCollisionAACylinder* a, const _TBCollisionPoint* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollidePointAACylinder, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAACylinderLine(const _TBCollisionAACylinder* a, const _TBCollisionLine* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideLineAACylinder, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAACylinderSphere(const _TBCollisionAACylinder* a, const _TBCollisionSphere* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideAACylinderPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereAACylinder, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAACylinderPlane(const _TBCollisionAACylinder* a, const _TBCollisionPlane* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* n = b->normal;
  float lo, hi;
  bProjectAACylinderOntoVector(&lo, &hi, a, n);
  if (lo >= n[3]) return 0;  // it must reach strictly below the plane
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  if (MarkStart(c, motion || rotation, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) {
    const float back[3] = {-n[0], -n[1], -n[2]};
    bFurthestAACylinderPointAlongVector(c->impact, back, a);
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = n[3] - lo;
  return 1;
}

namespace {

/// The overlap interval rule of the separating axes: A's and B's intervals on one axis either separate
/// the two (false) or offer A's push out along +axis and -axis, of which a strictly smaller depth wins.
struct Separation {
  float best = FLT_MAX;
  float normal[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bool Axis(const float* axis, float aMin, float aMax, float bMin, float bMax) {
    if (bMax < aMin || aMax < bMin) return false;
    if ((bMax <= aMax || bMin <= aMin) && bMax - aMin < best) {
      best = bMax - aMin;
      Set4(normal, axis[0], axis[1], axis[2], 1.0f);
    }
    if ((bMax >= aMax || bMin >= aMin) && aMax - bMin < best) {
      best = aMax - bMin;
      Set4(normal, -axis[0], -axis[1], -axis[2], 1.0f);
    }
    return true;
  }
};

}  // namespace

int bcCollideAACylinderAACylinder(const _TBCollisionAACylinder* a, const _TBCollisionAACylinder* b,
                                  const float* motion, const float* rotation, const float* centreOfRotation,
                                  int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  Separation sep;
  static const float up[3] = {0.0f, 1.0f, 0.0f};
  if (!sep.Axis(up, a->base[1], a->base[1] + a->height, b->base[1], b->base[1] + b->height)) return 0;
  float d[3] = {a->base[0] - b->base[0], 0.0f, a->base[2] - b->base[2]};
  const float dd = Dot(d, d), rsum = a->radius + b->radius;
  if (dd > rsum * rsum) return 0;
  if (dd == 0.0f) {
    static const float x[3] = {1.0f, 0.0f, 0.0f};
    sep.Axis(x, -a->radius, a->radius, -b->radius, b->radius);
  } else {
    const float len = sqrtf(dd);
    const float u[3] = {d[0] / len, 0.0f, d[2] / len};
    const float pa = Dot(u, a->base), pb = Dot(u, b->base);
    if (!sep.Axis(u, pa - a->radius, pa + a->radius, pb - b->radius, pb + b->radius)) return 0;
  }
  // A moving test that touches at the start says so, as every moving test does.
  if (MarkStart(c, motion || rotation, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (a->base[0] + b->base[0]) * 0.5f, (a->base[1] + b->base[1]) * 0.5f,
         (a->base[2] + b->base[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, sep.normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = sep.best;
  return 1;
}

int bcCollideAACylinderTriangle(const _TBCollisionAACylinder* a, const _TBCollisionTriangle* b, const float* motion,
                                const float* rotation, const float* centreOfRotation, int flags,
                                _TBCollision* collisionInfo, int maxCollisions) {
  // The capsule's separating axes with the cylinder's projections and its flat ends (no face snap).
  return UprightTriangleSat(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, 0.0f,
                            bProjectAACylinderOntoVector, bFurthestAACylinderPointAlongVector, false);
}

int bClosestAACylinderPointToPoint(float* closest, const float* point, const _TBCollisionAACylinder* aacylinder) {
  const float* b = aacylinder->base;
  const float dx = point[0] - b[0], dz = point[2] - b[2];
  const float d2 = dx * dx + dz * dz, r = aacylinder->radius;
  float y = point[1];
  bool inside = true;
  if (y < b[1]) y = b[1], inside = false;
  if (y > b[1] + aacylinder->height) y = b[1] + aacylinder->height, inside = false;
  float x = point[0], z = point[2];
  if (d2 > r * r) {
    const float s = r / sqrtf(d2);
    x = b[0] + dx * s;
    z = b[2] + dz * s;
    inside = false;
  }
  closest[0] = x;
  closest[1] = y;
  closest[2] = z;
  closest[3] = 1.0f;
  return inside ? 1 : 0;
}
