// The oriented cylinder as a collision primitive.
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "colAxisSat.h"

using namespace bcol;

// No point of the cylinder lies further from base than its far rim, so the cube holds any orientation.
void bcCylinderGetBounds(const _TBCollisionCylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                         const float*, const float*) {
  // The far rim lies sqrt(r * r + h * h) from base: radius 3 and height 4 give a cube reaching 5
  // each way. The orientation is not read, so these bounds hold while the cylinder turns about its
  // base.
  const float r = cylinder->radius, h = cylinder->height;
  CubeAround(bounds, cylinder->base, sqrtf(r * r + h * h));
  bcSweepBounds(bounds, motion);
}

void bcCylinderGetStaticBounds(const _TBCollisionCylinder* cylinder, _TBCollisionAABox* bounds) {
  // A closer box for one fixed pose: the eight corners of the upright box round the cylinder, from
  // y = 0 to y = h, are turned and gathered. Since it encloses those corners and not the round
  // surface, it fits an unturned cylinder exactly and a slanted one loosely.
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
  // The triangle is turned about the base by the inverse orientation. The base stays where it is
  // and the cylinder stands upright, so the axis-aligned test can do the work. That test gets no
  // motion or rotation: a moving call changes what is reported, while the starting pose is what
  // gets tested.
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
    // The inner test writes to scratch, so a miss leaves the caller's record untouched and a hit
    // writes nothing there but the flag.
    scratch.flags = 0;
    if (bcCollideAACylinderTriangle(&upright, &local, nullptr, nullptr, centreOfRotation, flags, &scratch, 1) <= 0)
      return 0;
    collisionInfo[0].flags = BCOLLRESULT_ATSTART;
    return 1;
  }
  const int n = bcCollideAACylinderTriangle(&upright, &local, nullptr, nullptr, centreOfRotation, flags, collisionInfo,
                                            maxCollisions);
  if (n <= 0) return n;
  // The records are still in the upright frame and need the forward orientation to get back.
  // Below, a field is converted only if its flag was asked for.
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

// --- Role swaps ---

int bcCollideCylinderLine(const _TBCollisionCylinder* a, const _TBCollisionLine* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideLineCylinder, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideCylinderSphere(const _TBCollisionCylinder* a, const _TBCollisionSphere* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  // A sphere this small is tested as its centre point and its radius is dropped; one of exactly
  // bcMinimumSize still goes to the sphere test.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideCylinderPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereCylinder, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideCylinderAACylinder(const _TBCollisionCylinder* a, const _TBCollisionAACylinder* b, const float* motion,
                                const float* rotation, const float* centreOfRotation, int flags,
                                _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideAACylinderCylinder, motion, rotation, centreOfRotation, flags,
                   collisionInfo, maxCollisions);
}

// --- The plane, in the cylinder's frame ---

int bcCollideCylinderPlane(const _TBCollisionCylinder* a, const _TBCollisionPlane* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, a->orientation);
  _TBCollisionPlane local;
  bmGCMatMultiply33Vector2(local.normal, inv, b->normal);
  float onPlane[4];
  // normal[3] is the plane's distance along its normal, so normal times distance is a point on the
  // plane. That point, turned about the base and projected on the turned normal, gives the new
  // distance. With normal (0,1,0), distance 5, base (0,2,0) and a turn taking y to x, the point
  // (0,5,0) becomes (3,2,0) and the distance 3: the plane is still 3 from the base.
  for (int k = 0; k < 3; k++) onPlane[k] = b->normal[k] * b->normal[3];
  bcRotateAroundPointByMat(onPlane, onPlane, a->base, inv);
  local.normal[3] = Dot(local.normal, onPlane);
  float turnedMotion[4];
  // Motion is a direction, so it is turned without regard to the base. The upright test receives
  // it, unlike in the triangle test, and it must share the plane's frame.
  if (motion) {
    bmGCMatMultiply33Vector2(turnedMotion, inv, motion);
    turnedMotion[3] = 1.0f;
  }
  _TBCollisionAACylinder upright;
  UprightForm(&upright, a);
  const bool moving = motion || rotation;
  // A moving boolean test returns no fields, so their flags are taken out before the upright test
  // can fill them.
  const bool quick = moving && (flags & BCOLLFLAG_BOOLEAN);
  collisionInfo[0].flags = 0;
  const int n = bcCollideAACylinderPlane(&upright, &local, motion ? turnedMotion : nullptr, nullptr,
                                         RefOf(centreOfRotation, a->base), quick ? flags & ~kAllFields : flags,
                                         collisionInfo, maxCollisions);
  if (n <= 0) return 0;
  if (MarkStart(collisionInfo, moving, flags)) return 1;
  TBMatrix turn;
  bmVanillaQuatToMatrix33(turn, a->orientation);
  _TBCollision* c = collisionInfo;
  if (flags & BCOLLFLAG_IMPACT) {
    bcRotateAroundPointByMat(c->impact, c->impact, a->base, turn);
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) {
    bmGCMatMultiply33Vector(turn, c->normal);
    c->normal[3] = 1.0f;
  }
  return 1;
}

// --- The cylinder's own separating axes against an axis-aligned box ---

namespace {

// The kind of axis that gave the best separation so far; the impact point is built differently for
// each.
enum AxisClass { kAlongAxis, kCrossAxis, kBoxAxis };

}  // namespace

int bcCollideCylinderAABox(const _TBCollisionCylinder* a, const _TBCollisionAABox* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // The frame turns about the world origin and not about the base, so going in or out is a pure
  // rotation. Points can then be carried back with frame.R alone, and projections in the frame
  // equal those in the world.
  const Frame frame(zero, a->orientation);
  _TBCollisionAACylinder local;
  frame.PointIn(local.base, a->base);
  local.radius = a->radius;
  local.height = a->height;
  const float r = a->radius, h = a->height;
  const float u[3] = {frame.R[1][0], frame.R[1][1], frame.R[1][2]};
  AxisSeparation sep;
  AxisClass winner = kAlongAxis;
  // False means that the intervals are apart on this axis, which proves there is no contact and
  // ends the whole test. The class has to change together with the best axis, hence the check of
  // sep.won.
  auto test = [&](const float* axis, float cMin, float cMax, AxisClass cls) {
    float bMin, bMax;
    bProjectAABoxOntoVector(&bMin, &bMax, b, axis);
    if (!sep.Axis(axis, cMin, cMax, bMin, bMax)) return false;
    if (sep.won) winner = cls;
    return true;
  };
  // Its own axis: the end caps are flat.
  const float ub = Dot(u, a->base);
  // On its own unit axis the cylinder covers its height from the base on: upright, with base y = 2
  // and height 3, it covers 2 to 5.
  if (!test(u, ub, ub + h, kAlongAxis)) return 0;
  static const float kAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; k++) {
    float x[3];
    Cross(x, u, kAxes[k]);
    const float len = sqrtf(Dot(x, x));
    // When the cylinder's axis runs along a box edge the cross product vanishes and cannot be
    // normalised. An upright cylinder skips k = 1, and the other two edges still give the z and x
    // directions.
    if (len < 0.0001f) continue;
    for (int j = 0; j < 3; j++) x[j] /= len;
    const float xb = Dot(x, a->base);
    // x is at right angles to u, so the whole centre line projects to one value, with r on either
    // side. This needs x at unit length.
    if (!test(x, xb - r, xb + r, kCrossAxis)) return 0;
  }
  for (int k = 0; k < 3; k++) {
    float v[4], cMin, cMax;
    // The box axis is turned into the frame where the cylinder is upright. Rotation keeps dot
    // products, so the resulting interval can be compared with the box's interval in the world.
    bmGCMatMultiply33Vector2(v, frame.Rinv, kAxes[k]);
    bProjectAACylinderOntoVector(&cMin, &cMax, &local, v);
    if (!test(kAxes[k], cMin, cMax, kBoxAxis)) return 0;
  }
  float impact[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (flags & BCOLLFLAG_IMPACT) {
    const float* n = sep.normal;
    float corner[4];
    // The normal points from the box towards the cylinder, so this is the box corner furthest
    // along it, with min taken for a zero component. Normal (0,1,0) and a box from -1 to 1 give
    // (-1,1,-1).
    for (int k = 0; k < 3; k++) corner[k] = n[k] > 0.0f ? b->max[k] : b->min[k];
    corner[3] = 1.0f;
    // The cylinder's point furthest into the box, found in its frame.
    auto deepest = [&](float* dest) {
      const float back[3] = {-n[0], -n[1], -n[2]};
      float v[4], p[4];
      bmGCMatMultiply33Vector2(v, frame.Rinv, back);
      bFurthestAACylinderPointAlongVector(p, v, &local);
      bmGCMatMultiply33Vector2(dest, frame.R, p);
      dest[3] = 1.0f;
    };
    // Against a flat end cap the box corner is the contact; against a box face it is the
    // cylinder's deepest point.
    if (winner == kAlongAxis) {
      Copy4(impact, corner);
    } else if (winner == kBoxAxis) {
      deepest(impact);
    } else {
      // Across an edge: walk between the box and the cylinder from the middle of the two deepest points.
      float p[4], q[4];
      deepest(p);
      for (int k = 0; k < 3; k++) q[k] = (p[k] + corner[k]) * 0.5f;
      q[3] = 1.0f;
      // Each pass clamps q into the box and then moves it to the closest cylinder point, drawing
      // it towards a place the two shapes share. The cylinder step comes last, so the impact is a
      // point of the cylinder. Four fixed passes bound the cost without a convergence test.
      for (int pass = 0; pass < 4; pass++) {
        for (int k = 0; k < 3; k++) q[k] = q[k] < b->min[k] ? b->min[k] : q[k] > b->max[k] ? b->max[k] : q[k];
        float inFrame[4], closest[4];
        frame.PointIn(inFrame, q);
        bClosestAACylinderPointToPoint(closest, inFrame, &local);
        bmGCMatMultiply33Vector2(q, frame.R, closest);
        q[3] = 1.0f;
      }
      Copy4(impact, q);
    }
  }
  // A moving test says that its contact is at the start, as every moving test does.
  return PutAxisRecord(collisionInfo, sep, impact, motion || rotation, RefOf(centreOfRotation, a->base), flags);
}

// --- Other primitives carried into a frame ---

int bcCollideCylinderBox(const _TBCollisionCylinder* a, const _TBCollisionBox* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  return RoundInBoxFrame(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions,
                         bcCollideCylinderAABox);
}

int bcCollideCylinderCylinder(const _TBCollisionCylinder* a, const _TBCollisionCylinder* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  // In b's frame b stands upright on the origin while a keeps a general orientation, which is a
  // pair that already has a test. A rigid move changes no lengths, so radius and height carry
  // over.
  const Frame frame(b->base, b->orientation);
  const _TBCollisionAACylinder local = {{0.0f, 0.0f, 0.0f, 1.0f}, b->radius, b->height};
  _TBCollisionCylinder carried;
  frame.PointIn(carried.base, a->base);
  frame.TurnIn(carried.orientation, a->orientation);
  carried.radius = a->radius;
  carried.height = a->height;
  // The inner test must use the flags and room that InFrame hands it, not the caller's. It gets no
  // motion, so it sees the starting pose.
  return InFrame(frame, motion || rotation, RefOf(centreOfRotation, a->base), flags, collisionInfo, maxCollisions,
                 [&](int f, int room) {
                   return bcCollideCylinderAACylinder(&carried, &local, nullptr, nullptr, nullptr, f, collisionInfo,
                                                      room);
                 });
}

namespace {

/// The capsule (base, turn, radius, height) carried into the cylinder's frame, where the cylinder stands
/// upright on the origin.
int CylinderAgainstCapsule(const _TBCollisionCylinder* a, const float* capsuleBase, const float* capsuleTurn,
                           float radius, float height, const float* motion, const float* rotation,
                           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  const Frame frame(a->base, a->orientation);
  const _TBCollisionAACylinder local = {{0.0f, 0.0f, 0.0f, 1.0f}, a->radius, a->height};
  _TBCollisionCapsule carried;
  frame.PointIn(carried.base, capsuleBase);
  // A null capsuleTurn means a capsule upright in the world. Seen from the cylinder's frame it is
  // turned by the inverse of the cylinder's orientation, so no quaternion product is needed.
  if (capsuleTurn)
    frame.TurnIn(carried.orientation, capsuleTurn);
  else
    Copy4(carried.orientation, frame.inverse);
  carried.radius = radius;
  carried.height = height;
  return InFrame(frame, motion || rotation, RefOf(centreOfRotation, a->base), flags, collisionInfo, maxCollisions,
                 [&](int f, int room) {
                   return bcCollideAACylinderCapsule(&local, &carried, nullptr, nullptr, nullptr, f, collisionInfo,
                                                     room);
                 });
}

}  // namespace

int bcCollideCylinderAACapsule(const _TBCollisionCylinder* a, const _TBCollisionAACapsule* b, const float* motion,
                               const float* rotation, const float* centreOfRotation, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  return CylinderAgainstCapsule(a, b->base, nullptr, b->radius, b->height, motion, rotation, centreOfRotation, flags,
                                collisionInfo, maxCollisions);
}

int bcCollideCylinderCapsule(const _TBCollisionCylinder* a, const _TBCollisionCapsule* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  return CylinderAgainstCapsule(a, b->base, b->orientation, b->radius, b->height, motion, rotation, centreOfRotation,
                                flags, collisionInfo, maxCollisions);
}
