// The oriented cone as a collision primitive: in its own frame the upright cone, so most of its tests turn
// the other primitive into that frame or carry the cone into the other's.
#include "bCollision/collCone.h"

#include "bCollision/collAACone.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"
#include "colTriangleSat.h"

using namespace bcol;

// No point of the cone lies further from base than the greater of its height and its radius.
void bcConeGetBounds(const _TBCollisionCone* cone, _TBCollisionAABox* bounds, const float* motion, const float*,
                     const float*) {
  CubeAround(bounds, cone->base, cone->height > cone->radius ? cone->height : cone->radius);
  bcSweepBounds(bounds, motion);
}

// Boxes a pyramid instead of the cone: the four corners of the square around the base circle, and
// the apex. The cone lies inside that shape, so the box holds it, though not always closely. A
// cone of radius 1 turned 45 degrees about its own axis gets a half-width of 1.414 where the
// circle reaches 1.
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

// Projects the base circle and the apex separately and joins the results. In the cone's frame, the
// part of v across the axis gives the circle's reach and the part along it gives the apex. For an
// upright cone at the origin with radius 1 and height 3, v = (0.6, 0.8, 0) gives half = 0.6 and
// apex = 2.4, so the interval is -0.6 to 2.4. The return value is the circle's half-extent, not
// half the interval.
float bProjectConeOntoVector(float* min, float* max, const _TBCollisionCone* cone, const float* v) {
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, cone->orientation);
  float w[4];
  bmGCMatMultiply33Vector2(w, inv, v);
  const float c = Dot(cone->base, v);
  const float half = cone->radius * sqrtf(w[0] * w[0] + w[2] * w[2]);
  const float apex = c + cone->height * w[1];
  *min = c - half;
  *max = c + half;
  // The apex can lie beyond one end of the circle's interval at most. When it falls between the
  // ends, the base circle alone sets the interval.
  if (apex > *max)
    *max = apex;
  else if (apex < *min)
    *min = apex;
  return half;
}

namespace {

/// The cone about the world origin in its own frame: the upright cone (Rinv base, radius, height).
void FrameCone(_TBCollisionAACone* dest, const _TBCollisionCone* src, const TBMatrix inv) {
  // Nothing is subtracted from the base before the turn. A dot product with an equally turned axis
  // therefore equals the world one, and a point found on this cone returns to world space by
  // rotation alone.
  bmGCMatMultiply33Vector2(dest->base, inv, src->base);
  dest->base[3] = 1.0f;
  dest->radius = src->radius;
  dest->height = src->height;
}

}  // namespace

void bFurthestConePointAlongVector(float* furthest, const float* v, const _TBCollisionCone* cone) {
  TBMatrix inv, R;
  bmVanillaQuatInvToMatrix33(inv, cone->orientation);
  bmVanillaQuatToMatrix33(R, cone->orientation);
  _TBCollisionAACone frame;
  FrameCone(&frame, cone, inv);
  float w[4];
  bmGCMatMultiply33Vector2(w, inv, v);
  float p[4];
  bFurthestAAConePointAlongVector(p, w, &frame);
  bmGCMatMultiply33Vector2(furthest, R, p);
  furthest[3] = 1.0f;
}

// Tests the cone against the half-space below the plane at the pose given; motion and rotation
// only affect the start mark. The low end of the projection decides: with n = (0,1,0), n[3] = 0
// and the lowest point at -0.25, penetration is 0.25. The impact is the cone's furthest point
// against the normal.
int bcCollideConePlane(const _TBCollisionCone* a, const _TBCollisionPlane* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  const float* n = b->normal;
  float lo, hi;
  bProjectConeOntoVector(&lo, &hi, a, n);
  // A cone that just touches the plane is no contact, and writing the test as a negation also
  // makes a NaN projection a miss.
  if (!(lo < n[3])) return 0;
  if (MarkStart(c, motion || rotation, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) {
    const float back[4] = {-n[0], -n[1], -n[2], 1.0f};
    bFurthestConePointAlongVector(c->impact, back, a);
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = n[3] - lo;
  return 1;
}

int bcCollideConePoint(const _TBCollisionCone* a, const _TBCollisionPoint* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollidePointCone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideConeLine(const _TBCollisionCone* a, const _TBCollisionLine* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideLineCone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideConeSphere(const _TBCollisionCone* a, const _TBCollisionSphere* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideConePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereCone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

// The triangle is turned about the cone's base into the frame where the cone is upright, and
// impacts and normals are turned back afterwards. The position must not be: centreOfRotation goes
// to the upright test as a world point, so the loop at the end leaves that field alone.
int bcCollideConeTriangle(const _TBCollisionCone* a, const _TBCollisionTriangle* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  TBMatrix inv, R;
  bmVanillaQuatInvToMatrix33(inv, a->orientation);
  _TBCollisionTriangle local;
  for (int i = 0; i < 3; i++) {
    bcRotateAroundPointByMat(local.verts[i], b->verts[i], a->base, inv);
    local.verts[i][3] = 1.0f;
  }
  bmGCMatMultiply33Vector2(local.normal, inv, b->normal);
  local.normal[3] = 1.0f;
  _TBCollisionAACone upright;
  UprightForm(&upright, a);
  const bool moving = motion || rotation;
  auto run = [&](int f, _TBCollision* out, int room) {
    return bcCollideAAConeTriangle(&upright, &local, nullptr, nullptr, centreOfRotation, f, out, room);
  };
  if (WantsQuickStart(moving, flags)) return QuickStart(run, flags, collisionInfo);
  const int n = run(flags, collisionInfo, maxCollisions);
  if (n <= 0) return 0;
  bmVanillaQuatToMatrix33(R, a->orientation);
  for (int i = 0; i < n; i++) {
    _TBCollision& r = collisionInfo[i];
    if (i == 0 && moving) r.flags |= BCOLLRESULT_ATSTART;
    if (flags & BCOLLFLAG_IMPACT) bcRotateAroundPointByMat(r.impact, r.impact, a->base, R);
    if (flags & BCOLLFLAG_TIME) r.time = 0.0f;
    if (flags & BCOLLFLAG_NORMAL) bmGCMatMultiply33Vector(R, r.normal);
  }
  return n;
}

// Looks for a gap along the cone's own axis and the three box axes, returning 0 at the first one
// found; overlap on all four counts as contact. The box is projected in world space, while for its
// own axes the cone is measured on the turned copy, with the axis turned to match.
int bcCollideConeAABox(const _TBCollisionCone* a, const _TBCollisionAABox* b, const float*, const float*,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  TBMatrix R, inv;
  bmVanillaQuatToMatrix33(R, a->orientation);
  bmVanillaQuatInvToMatrix33(inv, a->orientation);
  _TBCollisionAACone frame;
  FrameCone(&frame, a, inv);
  TriangleSeparation sep;
  {
    const float u[4] = {R[1][0], R[1][1], R[1][2], 1.0f};
    float bLo, bHi;
    bProjectAABoxOntoVector(&bLo, &bHi, b, u);
    // The base circle is perpendicular to u and projects to a single value, so along its axis the
    // cone covers just its height: 2 to 5 for a base at 2 and a height of 3.
    const float cLo = Dot(u, a->base);
    if (!sep.Axis(u, cLo, cLo + a->height, bLo, bHi, 0)) return 0;
  }
  for (int k = 0; k < 3; k++) {
    float axis[4] = {0.0f, 0.0f, 0.0f, 1.0f}, w[4];
    axis[k] = 1.0f;
    bmGCMatMultiply33Vector2(w, inv, axis);
    float cLo, cHi;
    bProjectAAConeOntoVector(&cLo, &cHi, &frame, w);
    if (!sep.Axis(axis, cLo, cHi, b->min[k], b->max[k], 0)) return 0;
  }
  if (flags & BCOLLFLAG_IMPACT) {
    float back[4], local[4];
    // sep.normal is not settled until the last axis has been tried, so the impact has to be worked
    // out after the loop.
    const float nb[4] = {-sep.normal[0], -sep.normal[1], -sep.normal[2], 1.0f};
    bmGCMatMultiply33Vector2(back, inv, nb);
    bFurthestAAConePointAlongVector(local, back, &frame);
    bmGCMatMultiply33Vector2(c->impact, R, local);
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, sep.normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = sep.best;
  return 1;
}

namespace {

/// The cone carried into the frame of a primitive at `origin` turned by `turn`: its base relative to the
/// origin and turned back, its turn followed by the inverse of the other's.
void ConeInFrame(_TBCollisionCone* dest, const _TBCollisionCone* src, const float* origin, const float* turn) {
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, turn);
  float d[4];
  Sub(d, src->base, origin);
  d[3] = 1.0f;
  bmGCMatMultiply33Vector2(dest->base, inv, d);
  dest->base[3] = 1.0f;
  // Negating x, y and z inverts a quaternion only if it has unit length, so turn must be
  // normalised. If the cone and the other primitive share one orientation, the product is the
  // identity and the cone stands upright in the frame.
  const float conj[4] = {-turn[0], -turn[1], -turn[2], turn[3]};
  bmVanillaQuatMultiply(dest->orientation, src->orientation, conj);
  dest->radius = src->radius;
  dest->height = src->height;
}

}  // namespace

int bcCollideConeBox(const _TBCollisionCone* a, const _TBCollisionBox* b, const float* motion, const float* rotation,
                     const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  _TBCollisionAABox box;
  AABoxOfBox(&box, b, true);
  _TBCollisionCone local;
  ConeInFrame(&local, a, b->position, b->orientation);
  auto run = [&](int f, _TBCollision* out, int room) {
    // No centre is passed, because a position written by this call would be in the box's frame.
    // FrameRecordsBack is given the world reference point instead.
    return bcCollideConeAABox(&local, &box, nullptr, nullptr, nullptr, f, out, room);
  };
  if (WantsQuickStart(moving, flags)) return QuickStart(run, flags, collisionInfo);
  const int n = run(flags, collisionInfo, maxCollisions);
  TBMatrix R;
  bmVanillaQuatToMatrix33(R, b->orientation);
  return FrameRecordsBack(collisionInfo, n, R, b->position, true, RefOf(centreOfRotation, a->base), moving, flags);
}

int bcCollideConeAACone(const _TBCollisionCone* a, const _TBCollisionAACone* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideAAConeCone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

// Carries the first cone into the second's frame, where the second is upright with its base at the
// origin, and reuses the oriented-against-upright test. The records go back by b's turn and base,
// while the reference point still comes from the caller's centre or a's base.
int bcCollideConeCone(const _TBCollisionCone* a, const _TBCollisionCone* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  // The braces fill the fields in declaration order: base, radius, height. Swapping the two floats
  // in _TBCollisionAACone would exchange them here with no compile error.
  _TBCollisionAACone upright = {{0.0f, 0.0f, 0.0f, 1.0f}, b->radius, b->height};
  _TBCollisionCone local;
  ConeInFrame(&local, a, b->base, b->orientation);
  auto run = [&](int f, _TBCollision* out, int room) {
    return bcCollideConeAACone(&local, &upright, nullptr, nullptr, nullptr, f, out, room);
  };
  if (WantsQuickStart(moving, flags)) return QuickStart(run, flags, collisionInfo);
  const int n = run(flags, collisionInfo, maxCollisions);
  TBMatrix R;
  bmVanillaQuatToMatrix33(R, b->orientation);
  return FrameRecordsBack(collisionInfo, n, R, b->base, true, RefOf(centreOfRotation, a->base), moving, flags);
}
