// The upright capsule as a collision primitive.
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"
#include "colTriangleSat.h"

using namespace bcol;

// Treats the upright capsule as a core segment, running from base up the y axis by height,
// thickened by radius, and derives its bounds and pair tests from that. Some pairs go through
// SwapRoles to the test for the opposite order, some rebuild the capsule as an oriented one with
// no turn, and the rest are worked out here from the core and the radius. The tests worked out
// here look at the given pose: motion and rotation merely tell MarkStart whether anything moves,
// while delegated tests receive them unchanged. The caller's flags choose which result fields are
// filled, and the return value is the number of contacts.
void bcAACapsuleGetStaticBounds(const _TBCollisionAACapsule* capsule, _TBCollisionAABox* bounds) {
  const float* b = capsule->base;
  const float r = capsule->radius;
  Set4(bounds->min, b[0] - r, b[1] - r, b[2] - r, 1.0f);
  // Height measures the core without the caps, so the capsule is height + 2 * radius tall: base y
  // 1, height 2 and radius 0.5 span y 0.5 to 3.5.
  Set4(bounds->max, b[0] + r, b[1] + capsule->height + r, b[2] + r, 1.0f);
}

void bcAACapsuleGetBounds(const _TBCollisionAACapsule* capsule, _TBCollisionAABox* bounds, const float* motion,
                          const float*, const float*) {
  // The resting bounds must be written first, because bcSweepBounds then works on them in place.
  bcAACapsuleGetStaticBounds(capsule, bounds);
  bcSweepBounds(bounds, motion);
}

// --- Pair tests ---

namespace {

// The pointers are tested, not the values: a non-null motion of zero length still counts as
// moving.
inline bool Moving(const float* motion, const float* rotation) { return motion || rotation; }

/// The capsule's core segment, both ends with w = 1.
void Core(_TBCollisionLine* core, const _TBCollisionAACapsule* c) {
  PutPoint(core->start, c->base);
  PutPoint(core->end, c->base);
  core->end[1] += c->height;
}

}  // namespace

int bcCollideAACapsulePoint(const _TBCollisionAACapsule* a, const _TBCollisionPoint* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollidePointAACapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAACapsuleLine(const _TBCollisionAACapsule* a, const _TBCollisionLine* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideLineAACapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideAACapsuleSphere(const _TBCollisionAACapsule* a, const _TBCollisionSphere* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  // A sphere smaller than bcMinimumSize is tested as a bare point at its centre, dropping its
  // radius.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideAACapsulePoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereAACapsule, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

// Tests the two core ends as spheres against the solid side of the plane, giving up to two
// contacts, lower end first. The ends are enough because no other point of the core can lie deeper
// than both.
int bcCollideAACapsulePlane(const _TBCollisionAACapsule* a, const _TBCollisionPlane* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  // Slot 0 is written even on a miss, so a caller with no room has to be turned away before that.
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* n = b->normal;
  const float d = n[3], r = a->radius;
  const float* ref = RefOf(centreOfRotation, a->base);
  const bool moving = Moving(motion, rotation);
  int count = 0;
  for (int end = 0; end < 2; end++) {
    float e[4];
    PutPoint(e, a->base);
    if (end == 1) e[1] += a->height;
    const float s = Dot(n, e);
    // Anything behind the plane counts as contact, however deep. With normal (0,1,0), d 0, radius
    // 0.5, base y 0.3 and height 2, the lower end gives 0.3 <= 0.5 and touches, while the upper
    // gives 2.3 and is skipped.
    if (s > d + r) continue;
    // MarkStart runs once, on the first contact; when it returns true the answer is 1 and no
    // contact details are filled in.
    if (count == 0 && MarkStart(collisionInfo, moving, flags)) return 1;
    _TBCollision* c = &collisionInfo[count];
    // Slot 0 was cleared before the loop, and clearing it again here would wipe whatever MarkStart
    // left in it.
    if (count > 0) c->flags = 0;
    PutCapsuleEndOnPlane(c, e, n, s, r, ref, flags);
    count++;
    // With room for one contact the lower end wins and slot 1 stays untouched. If the upper end
    // alone touches, it still lands in slot 0.
    if (end == 0 && maxCollisions == 1) return 1;
  }
  return count;
}

// Works in three stages, each tried when the one before finds nothing: the core as a line against
// the box, the capsule's side against three box edges, and last the full oriented capsule test.
int bcCollideAACapsuleAABox(const _TBCollisionAACapsule* a, const _TBCollisionAABox* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  const float* ref = RefOf(centreOfRotation, a->base);
  const bool moving = Moving(motion, rotation);
  _TBCollisionLine core;
  Core(&core, a);
  core.start[3] = core.end[3] = a->base[3];
  const int n = bcCollideLineAABox(&core, b, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  if (n > 0) {
    // The line test measures depth from the core, so the radius is added: a core 0.2 deep with
    // radius 0.5 gives 0.7. A boolean query answered at the start keeps its penetration field as
    // it is.
    if ((flags & BCOLLFLAG_PENETRATION) && !((flags & BCOLLFLAG_BOOLEAN) && (collisionInfo[0].flags & BCOLLRESULT_ATSTART)))
      collisionInfo[0].penetration += a->radius;
    return n;
  }
  // The core misses the box: the capsule's side against the three box edges facing it.
  float c[3], u[4], d[3];
  bmVanillaVectorCombine(c, b->min, 0.5f, b->max, 0.5f);
  Sub(u, core.end, core.start);
  bmVanillaVectorNorm(u, u);
  Sub(d, a->base, c);
  // Removing the part along the core leaves the offset from the box centre to the capsule's axis,
  // so for a core of real length the height of the base has no say in the corner chosen next.
  AddScaled(d, d, u, -Dot(d, u));
  float K[4];
  // Picks the box corner on the axis's side. For a box from (0,0,0) to (2,2,2) and a base at
  // (2.3,0,2.3), d is (1.3,0,1.3) and K is (2,0,2); a zero component takes the min side.
  for (int k = 0; k < 3; k++) K[k] = d[k] > 0.0f ? b->max[k] : b->min[k];
  K[3] = 1.0f;
  float best = 0.0f, impact[4], normal[4];
  bool hit = false;
  for (int k = 0; k < 3; k++) {
    _TBCollisionLine edge;
    Copy4(edge.start, K);
    Copy4(edge.end, K);
    // Flipping one coordinate of K gives the edge along that axis. The exact comparison works
    // because K was copied from min or max.
    edge.end[k] = K[k] == b->max[k] ? b->min[k] : b->max[k];
    float p1[4], p2[4];
    // The search distance shrinks as best grows, so a later edge has to be at least as close as
    // the one held: radius 0.5 and best 0.2 leave 0.3.
    const float dist = bcSegmentSegmentClosestPoint(p1, p2, &core, &edge, a->radius - best);
    const float p = a->radius - dist;
    // A negative distance means nothing within reach and makes p larger than the radius, so it is
    // rejected here. A distance of exactly zero is rejected too and left to the other edges or the
    // fallback.
    if (!(p < a->radius)) continue;
    if (!hit) {
      collisionInfo[0].flags = 0;
      if (MarkStart(collisionInfo, moving, flags)) return 1;
    }
    Set4(impact, (p1[0] + p2[0]) * 0.5f, (p1[1] + p2[1]) * 0.5f, (p1[2] + p2[2]) * 0.5f, 1.0f);
    // Points from the box edge towards the capsule's core, that is from B to A.
    Sub(normal, p1, p2);
    normal[3] = 1.0f;
    NormalFor(normal, flags);
    best = p;
    hit = true;
  }
  if (!hit) {
    // The three edges miss a capsule whose side lies against a face: the separating axes find it.
    _TBCollisionCapsule oriented;
    Copy4(oriented.base, a->base);
    Set4(oriented.orientation, 0.0f, 0.0f, 0.0f, 1.0f);
    oriented.radius = a->radius;
    oriented.height = a->height;
    return bcCollideCapsuleAABox(&oriented, b, motion, rotation, ref, flags, collisionInfo, maxCollisions);
  }
  _TBCollision* r = collisionInfo;
  if (flags & BCOLLFLAG_IMPACT) Copy4(r->impact, impact);
  if (flags & BCOLLFLAG_NORMAL) Copy4(r->normal, normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(r->position, ref);
  if (flags & BCOLLFLAG_PENETRATION) r->penetration = best;
  if (flags & BCOLLFLAG_TIME) r->time = 0.0f;
  return 1;
}

/// Two capsules meet where their core segments come within the sum of the radii.
int bcol::CoresMeet(const _TBCollisionLine* coreA, const _TBCollisionLine* coreB, float rsum, const float* ref, bool moving,
              int flags, _TBCollision* collisionInfo) {
  // Cleared before the distance test, so the caller must supply at least one slot even for a miss.
  collisionInfo[0].flags = 0;
  float pA[4], pB[4];
  const float dist = bcSegmentSegmentClosestPoint(pA, pB, coreA, coreB, rsum);
  if (dist < 0.0f) return 0;
  if (MarkStart(collisionInfo, moving, flags)) return 1;
  _TBCollision* c = collisionInfo;
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (pA[0] + pB[0]) * 0.5f, (pA[1] + pB[1]) * 0.5f, (pA[2] + pB[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) {
    float n[4];
    Sub(n, pA, pB);
    n[3] = 1.0f;
    // Compares squared lengths to avoid a root. Below this size the difference of the closest
    // points is mostly rounding and gives no usable direction.
    if (Dot(n, n) < bcMinimumSize * bcMinimumSize) {
      // Crossing cores (closer than rounding can tell a direction apart): the normal of the plane of
      // both, turned from B's core towards A's.
      float dA[3], dB[3], mA[3], mB[3], between[3];
      Sub(dA, coreA->end, coreA->start);
      Sub(dB, coreB->end, coreB->start);
      Cross(n, dA, dB);
      for (int k = 0; k < 3; k++) mA[k] = (coreA->start[k] + coreA->end[k]) * 0.5f, mB[k] = (coreB->start[k] + coreB->end[k]) * 0.5f;
      Sub(between, mA, mB);
      // If A's core runs up y and B's along x, the cross product lies along -z; with A's middle on
      // the +z side the dot product is negative and n turns to +z.
      if (Dot(n, between) < 0.0f) Set4(n, -n[0], -n[1], -n[2], 1.0f);
      // Parallel or zero-length cores have no common plane and a zero cross product. Two upright
      // capsules whose cores overlap therefore end up with defaultNormal.
      if (bmVanillaVectorNorm(n, n) == 0.0f) Copy4(n, defaultNormal);
      n[3] = 1.0f;
    } else {
      NormalFor(n, flags);
    }
    Copy4(c->normal, n);
  }
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, ref);
  // Radii 0.5 and 0.3 with cores 0.6 apart overlap by 0.2.
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = rsum - dist;
  return 1;
}

int bcCollideAACapsuleAACapsule(const _TBCollisionAACapsule* a, const _TBCollisionAACapsule* b, const float* motion,
                                const float* rotation, const float* centreOfRotation, int flags,
                                _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollisionLine coreA, coreB;
  Core(&coreA, a);
  Core(&coreB, b);
  return CoresMeet(&coreA, &coreB, a->radius + b->radius, RefOf(centreOfRotation, a->base), Moving(motion, rotation),
                   flags, collisionInfo);
}

int bcCollideAACapsuleCapsule(const _TBCollisionAACapsule* a, const _TBCollisionCapsule* b, const float* motion,
                              const float* rotation, const float* centreOfRotation, int flags,
                              _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollisionLine coreA, coreB;
  Core(&coreA, a);
  // Only B's core depends on its orientation; once it is a line, the pair is handled just like two
  // upright capsules.
  bcLineFromCapsule(&coreB, b);
  return CoresMeet(&coreA, &coreB, a->radius + b->radius, RefOf(centreOfRotation, a->base), Moving(motion, rotation),
                   flags, collisionInfo);
}

int bcCollideAACapsuleBox(const _TBCollisionAACapsule* a, const _TBCollisionBox* b, const float* motion,
                          const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                          int maxCollisions) {
  // The upright capsule is the oriented one without a turn: carried into the box's frame it takes the
  // box's inverse turn, as the oriented capsule's test gives it.
  _TBCollisionCapsule oriented;
  Copy4(oriented.base, a->base);
  Set4(oriented.orientation, 0.0f, 0.0f, 0.0f, 1.0f);
  oriented.radius = a->radius;
  oriented.height = a->height;
  return bcCollideCapsuleBox(&oriented, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAACapsuleAACylinder(const _TBCollisionAACapsule* a, const _TBCollisionAACylinder* b, const float* motion,
                                 const float* rotation, const float* centreOfRotation, int flags,
                                 _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideAACylinderAACapsule, motion, rotation, centreOfRotation, flags,
                   collisionInfo, maxCollisions);
}

int bcCollideAACapsuleCylinder(const _TBCollisionAACapsule* a, const _TBCollisionCylinder* b, const float* motion,
                               const float* rotation, const float* centreOfRotation, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->base, bcCollideCylinderAACapsule, motion, rotation, centreOfRotation, flags,
                   collisionInfo, maxCollisions);
}

// Finds the capsule's extreme point along v by moving radius along v from a core point. v needs
// unit length, or the point leaves the surface.
void bFurthestAACapsulePointAlongVector(float* furthest, const float* v, const _TBCollisionAACapsule* aacapsule) {
  AddScaled(furthest, aacapsule->base, v, aacapsule->radius);
  // An upward v takes the upper core end and a downward one keeps the base. Within 0.01 of level
  // the whole side is almost equally far, so the middle is used: base at the origin, height 2,
  // radius 0.5 and v (1,0,0) give (0.5,1,0).
  if (v[1] > 0.01f)
    furthest[1] += aacapsule->height;
  else if (v[1] > -0.01f)
    furthest[1] += aacapsule->height * 0.5f;
  furthest[3] = 1.0f;
}


int bcCollideAACapsuleTriangle(const _TBCollisionAACapsule* a, const _TBCollisionTriangle* b, const float* motion,
                               const float* rotation, const float* centreOfRotation, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  // The capsule's shape enters the shared triangle test through its radius and these two
  // functions, which must agree on base as the lower core end and on height without the caps.
  return UprightTriangleSat(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, a->radius,
                            bProjectAACapsuleOntoVector, bFurthestAACapsulePointAlongVector, true);
}
