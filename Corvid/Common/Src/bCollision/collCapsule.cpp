// The oriented capsule as a collision primitive.
#include "bMaths/maths.h"
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCylinder.h"
#include "bMaths/geom.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "colAxisSat.h"

using namespace bcol;

// height + radius reaches every point of the capsule from base, so the cube holds any orientation.
void bcCapsuleGetBounds(const _TBCollisionCapsule* capsule, _TBCollisionAABox* bounds, const float* motion,
                        const float*, const float*) {
  CubeAround(bounds, capsule->base, capsule->height + capsule->radius);
  bcSweepBounds(bounds, motion);
}

// Bounds the pose as it stands, with no sweep. Both end centres are found in world space, ordered
// on each axis, then widened by the radius. With base (0,0,0), height 2 and radius 0.5, lying
// along +x, the top centre is (2,0,0), so x runs from -0.5 to 2.5 while y and z run from -0.5 to
// 0.5.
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

// --- Pair tests ---

int bcCollideCapsulePoint(const _TBCollisionCapsule* a, const _TBCollisionPoint* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollidePointCapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideCapsuleLine(const _TBCollisionCapsule* a, const _TBCollisionLine* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideLineCapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideCapsuleSphere(const _TBCollisionCapsule* a, const _TBCollisionSphere* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  // A sphere smaller than bcMinimumSize is tested as a point at its centre, and its radius is
  // dropped altogether.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideCapsulePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereCapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideCapsulePlane(const _TBCollisionCapsule* a, const _TBCollisionPlane* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* n = b->normal;
  const float d = n[3], r = a->radius;
  const float* ref = RefOf(centreOfRotation, a->base);
  const bool moving = motion || rotation;
  _TBCollisionLine core;
  bcLineFromCapsule(&core, a);
  int count = 0;
  const float* ends[2] = {core.start, core.end};
  for (int end = 0; end < 2; end++) {
    const float* e = ends[end];
    const float s = Dot(n, e);
    // the top end may reach the plane when the base does not
    if (s > d + r) continue;
    if (MarkStart(collisionInfo, moving, flags)) return 1;
    _TBCollision* c = &collisionInfo[count];
    // Record 0 was cleared at the top and may already carry the start mark, which a second
    // clearing would lose. Record 1 has not been cleared yet.
    if (count > 0) c->flags = 0;
    PutCapsuleEndOnPlane(c, e, n, s, r, ref, flags);
    count++;
    // With room for one record the loop must stop after the base end, or the top end could write
    // past the caller's array. After the top end the loop finishes anyway.
    if (end == 0 && maxCollisions == 1) return 1;
  }
  return count;
}

int bcCollideCapsuleAACapsule(const _TBCollisionCapsule* a, const _TBCollisionAACapsule* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollisionLine coreA, coreB;
  bcLineFromCapsule(&coreA, a);
  coreA.end[3] = 1.0f;
  PutPoint(coreB.start, b->base);
  PutPoint(coreB.end, b->base);
  coreB.end[1] += b->height;
  // Two capsules overlap when their core segments come closer than the sum of the radii, so the
  // pair becomes one segment-to-segment distance. Radii 0.5 and 0.3 with cores 0.7 apart overlap
  // by 0.1.
  return CoresMeet(&coreA, &coreB, a->radius + b->radius, RefOf(centreOfRotation, a->base), motion || rotation, flags,
                   collisionInfo);
}

int bcCollideCapsuleCapsule(const _TBCollisionCapsule* a, const _TBCollisionCapsule* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollisionLine coreA, coreB;
  bcLineFromCapsule(&coreA, a);
  bcLineFromCapsule(&coreB, b);
  return CoresMeet(&coreA, &coreB, a->radius + b->radius, RefOf(centreOfRotation, a->base), motion || rotation, flags,
                   collisionInfo);
}

// Turns the triangle about the capsule's base by the inverse orientation, runs the upright
// capsule's test there, then turns impacts and normals back. The base is the same point in both
// spaces, so the upright capsule uses it unchanged. A rotation keeps lengths, so penetration needs
// no conversion.
int bcCollideCapsuleTriangle(const _TBCollisionCapsule* a, const _TBCollisionTriangle* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  // The triangle in the capsule's own frame, where the capsule stands upright.
  TBMatrix m;
  bmVanillaQuatInvToMatrix33(m, a->orientation);
  _TBCollisionTriangle local;
  for (int i = 0; i < 3; i++) {
    bcRotateAroundPointByMat(local.verts[i], b->verts[i], a->base, m);
    local.verts[i][3] = b->verts[i][3];
  }
  bmGCMatMultiply33Vector2(local.normal, m, b->normal);
  local.normal[3] = 1.0f;
  _TBCollisionAACapsule upright;
  Copy4(upright.base, a->base);
  upright.radius = a->radius;
  upright.height = a->height;
  const bool moving = motion || rotation;
  // A moving boolean test needs just the hit and its start mark, so the field flags are stripped
  // and the function returns before anything is turned back.
  const bool quick = moving && (flags & BCOLLFLAG_BOOLEAN);
  // The inner test gets no motion, rotation or centre. It sees the starting pose alone, which is
  // why a hit under motion gets the start mark and time 0.
  const int n = bcCollideAACapsuleTriangle(&upright, &local, nullptr, nullptr, nullptr,
                                           quick ? flags & ~kAllFields : flags, collisionInfo, maxCollisions);
  if (n == 0) return 0;
  if (moving) collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
  if (quick) return 1;
  bmVanillaQuatToMatrix33(m, a->orientation);
  // position is the world reference point, as in every other test (the frame's base would be wrong for a
  // caller's centre of rotation)
  const float* ref = RefOf(centreOfRotation, a->base);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    if (flags & BCOLLFLAG_IMPACT) {
      bcRotateAroundPointByMat(c->impact, c->impact, a->base, m);
      c->impact[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) {
      bmGCMatMultiply33Vector(m, c->normal);
      c->normal[3] = 1.0f;
    }
    if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  }
  return n;
}

// --- Boxes ---

int bcCollideCapsuleAABox(const _TBCollisionCapsule* a, const _TBCollisionAABox* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The frame turns about the world origin, not about the base. Then dot(axis, p) = dot(Rinv axis,
  // Rinv p), and an interval measured on the upright copy compares directly with the box's
  // interval in world space. Another origin would shift one against the other.
  const Frame frame(zero, a->orientation);
  _TBCollisionAACapsule local;
  frame.PointIn(local.base, a->base);
  local.radius = a->radius;
  local.height = a->height;
  const float r = a->radius, h = a->height;
  const float u[3] = {frame.R[1][0], frame.R[1][1], frame.R[1][2]};
  AxisSeparation sep;
  auto test = [&](const float* axis, float cMin, float cMax) {
    float bMin, bMax;
    bProjectAABoxOntoVector(&bMin, &bMax, b, axis);
    return sep.Axis(axis, cMin, cMax, bMin, bMax);
  };
  auto testInFrame = [&](const float* axis) {
    float v[4], cMin, cMax;
    bmGCMatMultiply33Vector2(v, frame.Rinv, axis);
    bProjectAACapsuleOntoVector(&cMin, &cMax, &local, v);
    return test(axis, cMin, cMax);
  };
  const float ub = Dot(u, a->base);
  if (!test(u, ub - r, ub + h + r)) return 0;
  static const float kAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; k++) {
    float x[3];
    Cross(x, u, kAxes[k]);
    const float len = sqrtf(Dot(x, x));
    // A box edge parallel to the core gives a zero cross product, which cannot be normalised. With
    // u = (0,1,0) the k = 1 axis is skipped and the other two are tested.
    if (len < 0.0001f) continue;
    for (int j = 0; j < 3; j++) x[j] /= len;
    // These axes are perpendicular to the core, so base and top project to the same value and the
    // capsule reaches one radius either way. That needs a unit axis, hence the division above.
    const float xb = Dot(x, a->base);
    if (!test(x, xb - r, xb + r)) return 0;
  }
  for (int k = 0; k < 3; k++)
    if (!testInFrame(kAxes[k])) return 0;
  // From the core's point nearest the box centre to the box. That point lying inside the box gives no
  // direction, and the axis is skipped as the degenerate cross axes are.
  float seg[4], toCentre[4], p[4];
  for (int k = 0; k < 3; k++) {
    seg[k] = u[k] * h;
    toCentre[k] = (b->min[k] + b->max[k]) * 0.5f - a->base[k];
  }
  seg[3] = toCentre[3] = 1.0f;
  bmGeomGetClosestPointOnOriginLineSegment(seg, toCentre, p);
  float d[3];
  for (int k = 0; k < 3; k++) {
    p[k] += a->base[k];
    const float q = p[k] < b->min[k] ? b->min[k] : p[k] > b->max[k] ? b->max[k] : p[k];
    d[k] = q - p[k];
  }
  const float len = sqrtf(Dot(d, d));
  if (len >= 0.0001f) {
    for (int k = 0; k < 3; k++) d[k] /= len;
    // This axis catches misses near a corner. Take a box corner at (1,1,1), radius 0.5 and a core
    // that ends at (1.4,1.4,1.4) and points away: each box axis overlaps by 0.1, yet the core is
    // 0.69 from the corner, and the diagonal shows the gap.
    if (!testInFrame(d)) return 0;
  }
  float impact[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (flags & BCOLLFLAG_IMPACT) {
    // The capsule's deepest point towards the box.
    const float back[3] = {-sep.normal[0], -sep.normal[1], -sep.normal[2]};
    float v[4], q[4];
    bmGCMatMultiply33Vector2(v, frame.Rinv, back);
    // The point is found on the upright copy and then only turned back, with no translation,
    // because the copy was made by a turn about the world origin.
    bFurthestAACapsulePointAlongVector(q, v, &local);
    bmGCMatMultiply33Vector2(impact, frame.R, q);
    impact[3] = 1.0f;
  }
  // A moving test says that its contact is at the start, as every moving test does.
  return PutAxisRecord(collisionInfo, sep, impact, motion || rotation, RefOf(centreOfRotation, a->base), flags);
}

int bcCollideCapsuleBox(const _TBCollisionCapsule* a, const _TBCollisionBox* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  // The oriented box is left to RoundInBoxFrame, which is handed the aligned-box test to run, so
  // the choice of separating axes lives in that one function.
  return RoundInBoxFrame(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                         bcCollideCapsuleAABox);
}

// --- Cylinders, by the cylinder's tests ---

int bcCollideCapsuleAACylinder(const _TBCollisionCapsule* a, const _TBCollisionAACylinder* b, const float* motion,
                               const float* rotation, const float* centreOfRotation, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideAACylinderCapsule, motion, rotation, centreOfRotation, flags,
                   collisionInfo, maxCollisions);
}

int bcCollideCapsuleCylinder(const _TBCollisionCapsule* a, const _TBCollisionCylinder* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideCylinderCapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}
