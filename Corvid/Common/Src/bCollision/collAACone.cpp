// The upright cone as a collision primitive: its projection, support point and bounds, and its tests,
// which share their methods with the upright cylinder's.
#include "bCollision/collAACone.h"

#include "bCollision/collAACylinder.h"
#include "bCollision/collCone.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "colTestInternal.h"
#include "colTriangleSat.h"

using namespace bcol;

// The cone's box is that of the cylinder with the same fields.
void bcAAConeGetStaticBounds(const _TBCollisionAACone* cone, _TBCollisionAABox* bounds) {
  // The base is the centre of the bottom disc, so the radius widens x and z alone and the height
  // raises only the top: base (2, 1, 3), radius 1 and height 4 give (1, 1, 2) to (3, 5, 4).
  const float* b = cone->base;
  const float r = cone->radius;
  Set4(bounds->min, b[0] - r, b[1], b[2] - r, 1.0f);
  Set4(bounds->max, b[0] + r, b[1] + cone->height, b[2] + r, 1.0f);
}

// The turn and its centre are unnamed and take no part. The static box must be written first,
// because the sweep works on the bounds already there.
void bcAAConeGetBounds(const _TBCollisionAACone* cone, _TBCollisionAABox* bounds, const float* motion, const float*,
                       const float*) {
  bcAAConeGetStaticBounds(cone, bounds);
  bcSweepBounds(bounds, motion);
}

// The flat base disc covers p - s to p + s, and the apex, a single point, can then stretch one
// end. With the base at the origin, radius 1, height 2 and v (0.6, 0.8, 0), the disc gives -0.6 to
// 0.6 and the apex at 1.6 raises the maximum.
void bProjectAAConeOntoVector(float* min, float* max, const _TBCollisionAACone* aacone, const float* v) {
  const float p = Dot(aacone->base, v);
  // The disc lies level, so only the horizontal part of v counts towards its reach. Nothing here
  // divides by the length of v, so a longer v gives a proportionally longer interval.
  const float s = aacone->radius * sqrtf(v[0] * v[0] + v[2] * v[2]);
  const float apex = p + aacone->height * v[1];
  *min = p - s;
  *max = p + s;
  if (apex > *max)
    *max = apex;
  else if (apex < *min)
    *min = apex;
}

// The apex wins only where it lies further along v than the furthest rim point: v.y x height against
// radius x the horizontal length of v.
void bFurthestAAConePointAlongVector(float* furthest, const float* v, const _TBCollisionAACone* aacone) {
  const float q = v[0] * v[0] + v[2] * v[2];
  const float len = sqrtf(q);
  // With radius 1 and height 2, v (0.6, 0.8, 0) gives 1.6 against 0.6 and picks the apex. A level
  // or downward v never does.
  if (v[1] > 0.0f && v[1] * aacone->height > len * aacone->radius) {
    Copy4(furthest, aacone->base);
    furthest[1] += aacone->height;
    return;
  }
  // With no horizontal part, every point of the base disc is equally far along v, so its centre
  // serves. Leaving here also keeps the division by len below away from zero.
  if (q <= 0.0f) {
    Copy4(furthest, aacone->base);
    return;
  }
  const float k = aacone->radius / len;
  // The horizontal part of v is scaled to the length of the radius, which lands on the rim. The
  // fourth component comes from the base, so a caller that needs 1 there sets it itself, as the
  // plane test does.
  Set4(furthest, aacone->base[0] + v[0] * k, aacone->base[1], aacone->base[2] + v[2] * k, aacone->base[3]);
}

namespace {

// With no turn, the oriented cone's axis is the vertical, so the box tests of the oriented cone
// can answer for the upright one.
void OrientedCone(_TBCollisionCone* dest, const _TBCollisionAACone* src) {
  Copy4(dest->base, src->base);
  Copy4(dest->orientation, bIdentityQuaternion);
  dest->radius = src->radius;
  dest->height = src->height;
}

}  // namespace

// Tests the cone where it stands: motion and rotation are not followed, they only tell MarkStart
// that the test is a moving one. The normal's fourth component is the plane's offset along the
// normal, and one record at most is written.
int bcCollideAAConePlane(const _TBCollisionAACone* a, const _TBCollisionPlane* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* n = b->normal;
  float lo, hi;
  bProjectAAConeOntoVector(&lo, &hi, a, n);
  if (lo >= n[3]) return 0;  // it must reach strictly below the plane
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  // When MarkStart answers true the record is complete as it stands, and none of the fields below
  // is filled in.
  if (MarkStart(c, motion || rotation, flags)) return 1;
  if (flags & BCOLLFLAG_IMPACT) {
    // The deepest point is the support point along the reversed normal.
    const float back[3] = {-n[0], -n[1], -n[2]};
    bFurthestAAConePointAlongVector(c->impact, back, a);
    c->impact[3] = 1.0f;
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  // lo is the cone's lowest reach along the normal, so an offset of 2 and a lo of 0.5 give a depth
  // of 1.5.
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = n[3] - lo;
  return 1;
}

int bcCollideAAConePoint(const _TBCollisionAACone* a, const _TBCollisionPoint* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollidePointAACone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAAConeLine(const _TBCollisionAACone* a, const _TBCollisionLine* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideLineAACone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAAConeSphere(const _TBCollisionAACone* a, const _TBCollisionSphere* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  // A sphere below the minimum size is tested as a point at its centre. The point is a local,
  // which lives until the forwarded call returns.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideAAConePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereAACone, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAAConeTriangle(const _TBCollisionAACone* a, const _TBCollisionTriangle* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  // The capsule's separating axes with the cone's projections, its flat base and no face snap.
  return UprightTriangleSat(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, 0.0f,
                            bProjectAAConeOntoVector, bFurthestAAConePointAlongVector, false);
}

int bcCollideAAConeAABox(const _TBCollisionAACone* a, const _TBCollisionAABox* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  _TBCollisionCone cone;
  OrientedCone(&cone, a);
  return bcCollideConeAABox(&cone, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAAConeBox(const _TBCollisionAACone* a, const _TBCollisionBox* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  _TBCollisionCone cone;
  OrientedCone(&cone, a);
  return bcCollideConeBox(&cone, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// The cones stand for their enclosing cylinders, which share their layout.
int bcCollideAAConeAACone(const _TBCollisionAACone* a, const _TBCollisionAACone* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags,
                          _TBCollision* collisionInfo, int maxCollisions) {
  // The casts rely on both structures keeping base, radius and height in the same places; a field
  // added or moved in one must be matched in the other. Each cone counts at its full radius all
  // the way up to its apex.
  return bcCollideAACylinderAACylinder((const _TBCollisionAACylinder*)a, (const _TBCollisionAACylinder*)b, motion,
                                       rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

// Tries up to four axes in turn: the vertical, B's axis, the horizontal across both and the line
// between the closest points of the two core segments. The first axis that separates the cones
// ends the test with 0.
int bcCollideAAConeCone(const _TBCollisionAACone* a, const _TBCollisionCone* b, const float* motion,
                        const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                        int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  TBMatrix R;
  bmVanillaQuatToMatrix33(R, b->orientation);
  const float* axisB = R[1];
  TriangleSeparation sep;
  auto test = [&](const float* v, bool ownB) {
    float aLo, aHi, bLo, bHi;
    bProjectAAConeOntoVector(&aLo, &aHi, a, v);
    if (ownB) {
      // Along its own unit axis B covers exactly its height from the base, so no general
      // projection is needed.
      bLo = Dot(axisB, b->base);
      bHi = bLo + b->height;
    } else {
      bProjectConeOntoVector(&bLo, &bHi, b, v);
    }
    return sep.Axis(v, aLo, aHi, bLo, bHi, 0);
  };
  static const float up[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  if (!test(up, false)) return 0;
  const float ub[4] = {axisB[0], axisB[1], axisB[2], 1.0f};
  if (!test(ub, true)) return 0;
  // This axis is square to the vertical and to B's axis: an axis of (1, 0, 0) gives (0, 0, 1). For
  // an upright B it would have no length and could not be normalised, so it is left out.
  if (axisB[0] != 0.0f || axisB[2] != 0.0f) {
    float side[4] = {-axisB[2], 0.0f, axisB[0], 1.0f};
    bmVanillaVectorNorm(side, side);
    if (!test(side, false)) return 0;
  }
  _TBCollisionLine sa, sb;
  PutPoint(sa.start, a->base);
  PutPoint(sa.end, a->base);
  sa.end[1] += a->height;
  PutPoint(sb.start, b->base);
  AddScaled(sb.end, b->base, axisB, b->height);
  sb.end[3] = 1.0f;
  float pA[4], pB[4], d[4];
  bcSegmentSegmentClosestPoint(pA, pB, &sa, &sb, 0.0f);
  Sub(d, pB, pA);
  const float dist = sqrtf(Dot(d, d));
  // Cores that meet leave no direction between them, so this axis is skipped and the earlier ones
  // decide.
  if (dist > 0.0f) {
    const float v[4] = {d[0] / dist, d[1] / dist, d[2] / dist, 1.0f};
    if (!test(v, false)) return 0;
  }
  if (MarkStart(c, motion || rotation, flags)) return 1;
  // The impact is halfway between the closest points of the cores, not a point on either surface.
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (pA[0] + pB[0]) * 0.5f, (pA[1] + pB[1]) * 0.5f, (pA[2] + pB[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  // The normal and the depth are what sep has gathered over the axes, so they can be read only
  // after the last test.
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, sep.normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = sep.best;
  return 1;
}
