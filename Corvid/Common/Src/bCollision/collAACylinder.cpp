// The upright cylinder as a collision primitive.
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "colAxisSat.h"
#include "colTriangleSat.h"

using namespace bcol;

// The base is the bottom disc's centre, not the middle of the solid, so the box runs from the
// base's y up by the whole height.
void bcAACylinderGetStaticBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds) {
  const float* b = cylinder->base;
  const float r = cylinder->radius;
  Set4(bounds->min, b[0] - r, b[1], b[2] - r, 1.0f);
  Set4(bounds->max, b[0] + r, b[1] + cylinder->height, b[2] + r, 1.0f);
}

// Only the motion widens the box; the turn parameters are unnamed and unused. The static box has
// to be in place before it is swept.
void bcAACylinderGetBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                           const float*, const float*) {
  bcAACylinderGetStaticBounds(cylinder, bounds);
  bcSweepBounds(bounds, motion);
}

// --- Projection and support ---

void bProjectAACylinderOntoVector(float* min, float* max, const _TBCollisionAACylinder* aacylinder, const float* v) {
  // Both end discs are level and have the same radius, so they share this reach along v, which
  // depends on v's horizontal part alone.
  const float s = aacylinder->radius * sqrtf(v[0] * v[0] + v[2] * v[2]);
  const float p0 = Dot(aacylinder->base, v), p1 = p0 + aacylinder->height * v[1];
  // The sign of v.y says which end centre comes first along v; for a level v both project alike
  // and either branch gives the same interval. Base (0, 1, 0), radius 1, height 2 and v (0.6, 0.8,
  // 0) give s 0.6 and centres at 0.8 and 2.4, so 0.2 to 3.0.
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
  // Only a v that truly rises picks the top disc; a level one stays on the bottom.
  const float up = v[1] > 0.0f ? aacylinder->height : 0.0f;
  // The limit is on the squared length, so a horizontal part of 0.01 or less gives the end's
  // centre instead of a rim point. This also keeps the division below away from zero.
  if (q <= 0.0001f) {
    Set4(furthest, b[0], b[1] + up, b[2], 1.0f);
    return;
  }
  // Scales the horizontal part of v to the radius: v (3, 1, 4) with radius 2 gives k 0.4 and an
  // offset of (1.2, 1.6), whose length is 2.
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
  // Spheres under the minimum size go to the point test, with the sphere's centre as the point.
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideAACylinderPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->base, bcCollideSphereAACylinder, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

// Follows the cone's plane test: the starting pose alone is tested, and motion or rotation only
// makes it count as a moving test.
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
    // The support point along the reversed normal is the deepest one, and it already carries 1 as
    // its fourth component.
    const float back[3] = {-n[0], -n[1], -n[2]};
    bFurthestAACylinderPointAlongVector(c->impact, back, a);
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) PutPoint(c->normal, n);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = n[3] - lo;
  return 1;
}

// Two upright cylinders need only two axes, the vertical and the horizontal line between their
// centres, since their discs all lie level. Both are tested at the starting pose.
int bcCollideAACylinderAACylinder(const _TBCollisionAACylinder* a, const _TBCollisionAACylinder* b,
                                  const float* motion, const float* rotation, const float* centreOfRotation,
                                  int flags, _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  _TBCollision* c = collisionInfo;
  c->flags = 0;
  AxisSeparation sep;
  static const float up[3] = {0.0f, 1.0f, 0.0f};
  if (!sep.Axis(up, a->base[1], a->base[1] + a->height, b->base[1], b->base[1] + b->height)) return 0;
  float d[3] = {a->base[0] - b->base[0], 0.0f, a->base[2] - b->base[2]};
  const float dd = Dot(d, d), rsum = a->radius + b->radius;
  // Comparing squares spares a root for cylinders that are clearly apart. Centres exactly the sum
  // of the radii apart are not rejected here.
  if (dd > rsum * rsum) return 0;
  // Cylinders on one axis have no direction between them, so x stands in for it. Both intervals
  // are centred on 0 and cannot lie apart, so the answer is not looked at; the call lets sep take
  // this axis into account.
  if (dd == 0.0f) {
    static const float x[3] = {1.0f, 0.0f, 0.0f};
    sep.Axis(x, -a->radius, a->radius, -b->radius, b->radius);
  } else {
    const float len = sqrtf(dd);
    // The unit direction points from B to A. With A at x 3, B at x 0 and both radii 2, the
    // intervals are 1 to 5 and -2 to 2, which overlap by 1.
    const float u[3] = {d[0] / len, 0.0f, d[2] / len};
    const float pa = Dot(u, a->base), pb = Dot(u, b->base);
    if (!sep.Axis(u, pa - a->radius, pa + a->radius, pb - b->radius, pb + b->radius)) return 0;
  }
  // A moving test that touches at the start says so, as every moving test does.
  if (MarkStart(c, motion || rotation, flags)) return 1;
  // The impact is the midpoint of the two base centres, its height included, so it need not lie on
  // either surface.
  if (flags & BCOLLFLAG_IMPACT)
    Set4(c->impact, (a->base[0] + b->base[0]) * 0.5f, (a->base[1] + b->base[1]) * 0.5f,
         (a->base[2] + b->base[2]) * 0.5f, 1.0f);
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, sep.normal);
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->base));
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = sep.best;
  return 1;
}

namespace {

/// The four axes of an upright cylinder A against an oriented cylinder or capsule B (B' its upright form
/// in its own frame, projected by `project`; `pad` the round ends' reach beyond B's core): the vertical,
/// B's axis, the horizontal across B's axis and the line between the two cores.
template <typename Upright, typename Oriented>
int UprightAgainstTurned(const _TBCollisionAACylinder* a, const Oriented* b, float pad,
                         void (*project)(float*, float*, const Upright*, const float*), const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags,
                         _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  // The flags are cleared before any axis is tried, so the first record must be writable even when
  // the answer is a miss.
  collisionInfo[0].flags = 0;
  TBMatrix R, Rinv;
  bmVanillaQuatToMatrix33(R, b->orientation);
  bmVanillaQuatInvToMatrix33(Rinv, b->orientation);
  // B's base is turned into B's frame but not moved, so both frames share the world's origin. A
  // turn keeps dot products, so projecting this upright form onto a turned axis gives the same
  // numbers as projecting B onto the axis in the world, and the intervals can be compared with A's
  // directly.
  Upright local;
  bmGCMatMultiply33Vector2(local.base, Rinv, b->base);
  local.base[3] = 1.0f;
  local.radius = b->radius;
  local.height = b->height;
  const float axisB[3] = {R[1][0], R[1][1], R[1][2]};
  AxisSeparation sep;
  // Takes the axis in world space along with A's interval on it; only B's side goes through the
  // turned axis. The axis given to sep stays the world one, so the normal needs no turning back.
  auto test = [&](const float* axis, float aMin, float aMax) {
    float v[4], bMin, bMax;
    bmGCMatMultiply33Vector2(v, Rinv, axis);
    project(&bMin, &bMax, &local, v);
    return sep.Axis(axis, aMin, aMax, bMin, bMax);
  };
  auto testA = [&](const float* axis) {
    float aMin, aMax;
    bProjectAACylinderOntoVector(&aMin, &aMax, a, axis);
    return test(axis, aMin, aMax);
  };
  static const float up[3] = {0.0f, 1.0f, 0.0f};
  // On the vertical A covers just its base height to its top, so its interval is given directly.
  if (!test(up, a->base[1], a->base[1] + a->height)) return 0;
  {
    float aMin, aMax;
    bProjectAACylinderOntoVector(&aMin, &aMax, a, axisB);
    const float bb = Dot(axisB, b->base);
    // Along its own axis B runs from its base to its height, plus the pad at each end: a capsule
    // with bb 1, height 2 and radius 0.5 covers 0.5 to 3.5.
    if (!sep.Axis(axisB, aMin, aMax, bb - pad, bb + b->height + pad)) return 0;
  }
  // An upright B has no horizontal part to its axis, so the direction across it would be zero and
  // could not be normalised.
  if (axisB[0] != 0.0f || axisB[2] != 0.0f) {
    float across[3] = {-axisB[2], 0.0f, axisB[0]};
    bmVanillaVectorNorm(across, across);
    if (!testA(across)) return 0;
  }
  // The cores are the segments between the end centres. Their closest points give both the last
  // axis and the impact.
  _TBCollisionLine coreA, coreB;
  PutPoint(coreA.start, a->base);
  PutPoint(coreA.end, a->base);
  coreA.end[1] += a->height;
  PutPoint(coreB.start, b->base);
  AddScaled(coreB.end, b->base, axisB, b->height);
  coreB.end[3] = 1.0f;
  float pA[4], pB[4];
  const float dist = bcSegmentSegmentClosestPoint(pA, pB, &coreA, &coreB, 0.0f);
  // Dividing by the distance makes the axis a unit one. Cores that touch or cross have no such
  // direction and rely on the axes before.
  if (dist > 0.0f) {
    const float between[3] = {(pB[0] - pA[0]) / dist, (pB[1] - pA[1]) / dist, (pB[2] - pA[2]) / dist};
    if (!testA(between)) return 0;
  }
  const float impact[4] = {(pA[0] + pB[0]) * 0.5f, (pA[1] + pB[1]) * 0.5f, (pA[2] + pB[2]) * 0.5f, 1.0f};
  return PutAxisRecord(collisionInfo, sep, impact, motion || rotation, RefOf(centreOfRotation, a->base), flags);
}

/// The oriented form of an upright kind: its base, radius and height with no turn.
template <typename Oriented, typename Upright>
void OrientedForm(Oriented* dest, const Upright* src) {
  // Only an upright shape can be copied this way, as the quaternion written here, with w last,
  // stands for no turn.
  Copy4(dest->base, src->base);
  Set4(dest->orientation, 0.0f, 0.0f, 0.0f, 1.0f);
  dest->radius = src->radius;
  dest->height = src->height;
}

}  // namespace

int bcCollideAACylinderCylinder(const _TBCollisionAACylinder* a, const _TBCollisionCylinder* b, const float* motion,
                                const float* rotation, const float* centreOfRotation, int flags,
                                _TBCollision* collisionInfo, int maxCollisions) {
  // Flat ends reach no further than the core along B's axis, so the pad is 0.
  return UprightAgainstTurned<_TBCollisionAACylinder>(a, b, 0.0f, bProjectAACylinderOntoVector, motion, rotation,
                                                      centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAACylinderCapsule(const _TBCollisionAACylinder* a, const _TBCollisionCapsule* b, const float* motion,
                               const float* rotation, const float* centreOfRotation, int flags,
                               _TBCollision* collisionInfo, int maxCollisions) {
  // The round ends reach one radius past the core, so the pad is the radius, and the upright form
  // projected is a capsule too.
  return UprightAgainstTurned<_TBCollisionAACapsule>(a, b, b->radius, bProjectAACapsuleOntoVector, motion, rotation,
                                                     centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideAACylinderAACapsule(const _TBCollisionAACylinder* a, const _TBCollisionAACapsule* b, const float* motion,
                                 const float* rotation, const float* centreOfRotation, int flags,
                                 _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float *p = a->base, *k = b->base;
  const float rA = a->radius, rB = b->radius;
  // aT is the cylinder's top, but kT is the centre of the capsule's upper sphere: the capsule
  // itself reaches one radius further at each end.
  const float aT = p[1] + a->height, kT = k[1] + b->height;
  AxisSeparation sep;
  static const float up[3] = {0.0f, 1.0f, 0.0f};
  if (!sep.Axis(up, p[1], aT, k[1] - rB, kT + rB)) return 0;
  // The horizontal from the cylinder's axis to the capsule's.
  float u[4] = {k[0] - p[0], 0.0f, k[2] - p[2], 1.0f};
  const float len = sqrtf(Dot(u, u));
  // With both axes in one line any horizontal will do, so x is taken and both intervals are
  // centred on 0.
  if (len == 0.0f) {
    Set4(u, 1.0f, 0.0f, 0.0f, 1.0f);
    if (!sep.Axis(u, -rA, rA, -rB, rB)) return 0;
  } else {
    // Only the three coordinates are divided; the fourth component stays 1.
    for (int j = 0; j < 3; j++) u[j] /= len;
    const float pu = Dot(u, p), ku = Dot(u, k);
    if (!sep.Axis(u, pu - rA, pu + rA, ku - rB, ku + rB)) return 0;
  }
  // Above or below the capsule's core: the line from the cylinder's end centre to the near sphere centre.
  float g[4], impact[4];
  bool third = true;
  // The cylinder stands wholly above the upper sphere's centre. g leads from its bottom centre to
  // that centre, and the impact is halfway along it, so g must keep its full length until the
  // impact is taken.
  if (p[1] > kT) {
    Set4(g, k[0] - p[0], kT - p[1], k[2] - p[2], 1.0f);
    AddScaled(impact, p, g, 0.5f);
  } else if (k[1] > aT) {
    // The cylinder ends below the lower sphere's centre. g leads from its top centre to that
    // centre, so going back half of g from the capsule's base again gives the middle.
    Set4(g, k[0] - p[0], k[1] - aT, k[2] - p[2], 1.0f);
    AddScaled(impact, k, g, -0.5f);
  } else {
    third = false;
    // The cores share some height, so this is a contact at the side: the impact lies on the
    // cylinder's wall towards the capsule, halfway up the shared stretch. A cylinder from 0 to 4
    // and a core from 2 to 6 share 2 to 4, which gives 3.
    const float lo = p[1] > k[1] ? p[1] : k[1], hi = aT < kT ? aT : kT;
    Set4(impact, p[0] + u[0] * rA, (lo + hi) * 0.5f, p[2] + u[2] * rA, 1.0f);
  }
  impact[3] = 1.0f;
  if (third) {
    // g has a vertical part in both cases that lead here, since the comparisons above are strict,
    // so it can be normalised.
    bmVanillaVectorNorm(g, g);
    float aMin, aMax, bMin, bMax;
    bProjectAACylinderOntoVector(&aMin, &aMax, a, g);
    bProjectAACapsuleOntoVector(&bMin, &bMax, b, g);
    if (!sep.Axis(g, aMin, aMax, bMin, bMax)) return 0;
  }
  return PutAxisRecord(collisionInfo, sep, impact, motion || rotation, RefOf(centreOfRotation, a->base), flags);
}

int bcCollideAACylinderAABox(const _TBCollisionAACylinder* a, const _TBCollisionAABox* b, const float* motion,
                             const float* rotation, const float* centreOfRotation, int flags,
                             _TBCollision* collisionInfo, int maxCollisions) {
  _TBCollisionCylinder oriented;
  OrientedForm(&oriented, a);
  // The reference point is settled here from the upright cylinder's base before the oriented test
  // takes over.
  return bcCollideCylinderAABox(&oriented, b, motion, rotation, RefOf(centreOfRotation, a->base), flags,
                                collisionInfo, maxCollisions);
}

int bcCollideAACylinderBox(const _TBCollisionAACylinder* a, const _TBCollisionBox* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions) {
  // The separating axes leave one record at most.
  _TBCollisionCylinder oriented;
  OrientedForm(&oriented, a);
  // A limit above 1 is cut to 1, so 5 becomes 1, while 0 or a negative limit goes on unchanged.
  return bcCollideCylinderBox(&oriented, b, motion, rotation, centreOfRotation, flags, collisionInfo,
                              maxCollisions < 1 ? maxCollisions : 1);
}

int bcCollideAACylinderTriangle(const _TBCollisionAACylinder* a, const _TBCollisionTriangle* b, const float* motion,
                                const float* rotation, const float* centreOfRotation, int flags,
                                _TBCollision* collisionInfo, int maxCollisions) {
  // The capsule's separating axes with the cylinder's projections and its flat ends (no face snap).
  return UprightTriangleSat(a, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions, 0.0f,
                            bProjectAACylinderOntoVector, bFurthestAACylinderPointAlongVector, false);
}

// Clamps the point to the cylinder's height and then to its radius, and returns 1 if neither moved
// it. A point inside comes back as itself, not moved out to the nearest wall, and one exactly on
// the surface counts as inside.
int bClosestAACylinderPointToPoint(float* closest, const float* point, const _TBCollisionAACylinder* aacylinder) {
  const float* b = aacylinder->base;
  const float dx = point[0] - b[0], dz = point[2] - b[2];
  const float d2 = dx * dx + dz * dz, r = aacylinder->radius;
  float y = point[1];
  bool inside = true;
  if (y < b[1]) y = b[1], inside = false;
  if (y > b[1] + aacylinder->height) y = b[1] + aacylinder->height, inside = false;
  float x = point[0], z = point[2];
  // Being strictly greater than a square, d2 is above zero here and the division is sound. With
  // radius 2 and an offset of (3, 4), s is 0.4 and the offset becomes (1.2, 1.6).
  if (d2 > r * r) {
    const float s = r / sqrtf(d2);
    x = b[0] + dx * s;
    z = b[2] + dz * s;
    inside = false;
  }
  // The point's coordinates have all been read by now, so closest and point may be the same array.
  closest[0] = x;
  closest[1] = y;
  closest[2] = z;
  closest[3] = 1.0f;
  return inside ? 1 : 0;
}
