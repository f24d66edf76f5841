// The oriented box as a collision primitive: its bounds, its own tests (the upright box's tests run in
// the box's frame) and the tests of the other kinds against it turned round.
#include "bCollision/collBox.h"

#include <string.h>

#include "bCollision/collAABox.h"
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collAACone.h"
#include "bCollision/collCone.h"
#include "bCollision/collLine.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "bCollision/collTriangle.h"
#include "bMaths/maths.h"
#include "colTestInternal.h"
#include "colWide512.h"

using namespace bcol;

// The cube around the bounding sphere holds the box in any orientation, so a turn needs no more.
void bcBoxGetBounds(const _TBCollisionBox* box, _TBCollisionAABox* bounds, const float* motion, const float*,
                    const float*) {
  CubeAround(bounds, box->position, sqrtf(Dot(box->halfSize, box->halfSize)));
  bcSweepBounds(bounds, motion);
}

void bcBoxGetStaticExtent(const _TBCollisionBox* box, float* e) {
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, box->orientation);
  for (int k = 0; k < 3; k++)
    e[k] = fabsf(inv[k][0]) * box->halfSize[0] + fabsf(inv[k][1]) * box->halfSize[1] +
           fabsf(inv[k][2]) * box->halfSize[2];
}

void bcBoxStaticBoundsAt(const float* p, const float* e, _TBCollisionAABox* bounds) {
  Set4(bounds->min, p[0] - e[0], p[1] - e[1], p[2] - e[2], 1.0f);
  Set4(bounds->max, p[0] + e[0], p[1] + e[1], p[2] + e[2], 1.0f);
}

void bcBoxGetStaticBounds(const _TBCollisionBox* box, _TBCollisionAABox* bounds) {
  float e[3];
  bcBoxGetStaticExtent(box, e);
  bcBoxStaticBoundsAt(box->position, e, bounds);
}

// A contact found along the motion keeps the time at which the box reaches the plane, and its position
// is where the reference point has moved to by then; only a contact at the start is a start contact.
int bcCollideBoxPlane(const _TBCollisionBox* a, const _TBCollisionPlane* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const float* ref = RefOf(centreOfRotation, a->position);
  const bool moving = motion || rotation;
  TBMatrix inv;
  bmVanillaQuatInvToMatrix33(inv, a->orientation);
  _TBCollisionAABox box;
  AABoxOfBox(&box, a, false);
  _TBCollisionPlane plane;
  float point[4];
  bmGCMatMultiply33Vector2(plane.normal, inv, b->normal);
  for (int k = 0; k < 3; k++) point[k] = b->normal[k] * b->normal[3];
  point[3] = 1.0f;
  bcRotateAroundPointByMat(point, point, a->position, inv);
  plane.normal[3] = Dot(plane.normal, point);
  float localMotion[4];
  if (motion) {
    bmGCMatMultiply33Vector2(localMotion, inv, motion);
    localMotion[3] = 1.0f;
  }
  enum { kRoom = 8 };
  _TBCollision s[kRoom];
  for (auto& r : s) ClearRecord(&r);
  const int room = maxCollisions < kRoom ? maxCollisions : (int)kRoom;
  const int n = bcCollideAABoxPlane(&box, &plane, motion ? localMotion : nullptr, nullptr, ref,
                                    (flags & ~BCOLLFLAG_BOOLEAN) | kAllFields, s, room);
  if (n <= 0) return 0;
  const bool atStart = s[0].time == 0.0f;  // a contact along the motion comes later than 0
  if (moving && atStart && (flags & BCOLLFLAG_BOOLEAN)) {
    collisionInfo[0].flags = BCOLLRESULT_ATSTART;
    return 1;
  }
  TBMatrix R;
  bmVanillaQuatToMatrix33(R, a->orientation);
  for (int i = 0; i < n; i++) {
    _TBCollision* c = &collisionInfo[i];
    c->flags = i == 0 && moving && atStart ? BCOLLRESULT_ATSTART : 0;
    bcRotateAroundPointByMat(s[i].impact, s[i].impact, a->position, R);
    s[i].impact[3] = 1.0f;
    bmGCMatMultiply33Vector(R, s[i].normal);
    s[i].normal[3] = 1.0f;
    if (atStart)
      PutPoint(s[i].position, ref);
    else
      SweptPoint(s[i].position, ref, motion, s[i].time);
    CopyAsked(c, &s[i], flags);
  }
  return n;
}

int bcCollideBoxBox(const _TBCollisionBox* a, const _TBCollisionBox* b, const float* motion, const float* rotation,
                    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return BoxAgainstBox(a, nullptr, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

namespace {

// Four lanes of floats in the compiler's generic vector type: each lane operation is the scalar IEEE
// operation, so every lane has the bits of the scalar sum it stands for.
typedef float V4 __attribute__((vector_size(16)));

inline V4 Splat(float x) { return V4{x, x, x, x}; }
/// The four floats at p.
inline V4 Load4(const float* p) {
  V4 v;
  memcpy(&v, p, sizeof(v));
  return v;
}
/// (x1, x2, x0, x3) and (x2, x0, x1, x3).
inline V4 Next(V4 x) { return __builtin_shufflevector(x, x, 1, 2, 0, 3); }
inline V4 Last(V4 x) { return __builtin_shufflevector(x, x, 2, 0, 1, 3); }

// The pair test, compiled into a baseline and a wide form (see wideBoxTests).
inline __attribute__((always_inline)) int BoxPair(const _TBCollisionBox* a, const float (*axesA)[4],
                                                   const _TBCollisionBox* b, const float* motion,
                                                   const float* rotation, const float* centreOfRotation, int flags,
                                                   _TBCollision* collisionInfo, int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  // Boxes whose bounding spheres lie apart are apart: some one of the fifteen axes separates them.
  float d[4];
  Sub(d, b->position, a->position);
  const float reach = sqrtf(Dot(a->halfSize, a->halfSize)) + sqrtf(Dot(b->halfSize, b->halfSize));
  if (Dot(d, d) > reach * reach) return 0;
  _TBCollisionAABox box;
  AABoxOfBox(&box, a, true);
  // B in A's frame: its centre and its axes (B's turn followed by the inverse of A's).
  TBMatrix own, local;
  if (!axesA) {
    QuatRowsWhole(own, a->orientation);
    axesA = own;
  }
  const float (*RA)[4] = axesA;
  float centre[4];
  Set4Whole(centre, Dot(d, RA[0]), Dot(d, RA[1]), Dot(d, RA[2]), 1.0f);
  // The turn q1 q2 with q2 = A's inverse turn, as bmVanillaQuatMultiply sums it: x, y and z lane by lane
  // (w q2 + x2 w1, then + the next of q1 by the last of q2, - the last of q1 by the next of q2), w alone.
  const V4 q1 = Load4(b->orientation), qa = Load4(a->orientation);
  const V4 q2 = V4{-qa[0], -qa[1], -qa[2], qa[3]};
  V4 turn = ((Splat(q1[3]) * q2 + q1 * Splat(q2[3])) + Next(q1) * Last(q2)) - Last(q1) * Next(q2);
  turn[3] = q1[3] * q2[3] - ((q1[0] * q2[0] + q1[1] * q2[1]) + q1[2] * q2[2]);
  float turned[4];
  memcpy(turned, &turn, sizeof(turned));
  QuatRowsWhole(local, turned);
  auto run = [&](int f, _TBCollision* out, int) {
    return AABoxAgainstTurnedBox(&box, centre, b->halfSize, local, nullptr, f, out);
  };
  if (WantsQuickStart(moving, flags)) return QuickStart(run, flags, collisionInfo);
  // The one record carried back into the world as FrameRecordsBack carries it, A's rows taken whole:
  // x R0 + y R1, then + z R2, and the impact moved by A's position.
  if (run(flags, collisionInfo, maxCollisions) <= 0) return 0;
  _TBCollision* c = collisionInfo;
  if (moving) c->flags |= BCOLLRESULT_ATSTART;
  const V4 r0 = Load4(RA[0]), r1 = Load4(RA[1]), r2 = Load4(RA[2]);
  auto turnBack = [&](const float* v) { return (Splat(v[0]) * r0 + Splat(v[1]) * r1) + Splat(v[2]) * r2; };
  if (flags & BCOLLFLAG_IMPACT) {
    V4 p = turnBack(c->impact) + Load4(a->position);
    p[3] = 1.0f;
    memcpy(c->impact, &p, sizeof(p));
  }
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  if (flags & BCOLLFLAG_NORMAL) {
    V4 m = turnBack(c->normal);
    m[3] = 1.0f;
    memcpy(c->normal, &m, sizeof(m));
  }
  if (flags & BCOLLFLAG_POSITION) PutPoint(c->position, RefOf(centreOfRotation, a->position));
  return 1;
}

// Flattened, so that the turn of the records back into the world is inlined in both forms.
__attribute__((flatten)) int BoxPairBase(const _TBCollisionBox* a, const float (*axesA)[4], const _TBCollisionBox* b,
                                         const float* motion, const float* rotation, const float* centreOfRotation,
                                         int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return BoxPair(a, axesA, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

BCOL_WIDE __attribute__((flatten)) int BoxPairWide(const _TBCollisionBox* a, const float (*axesA)[4],
                                                   const _TBCollisionBox* b, const float* motion,
                                                   const float* rotation, const float* centreOfRotation, int flags,
                                                   _TBCollision* collisionInfo, int maxCollisions) {
  return BoxPair(a, axesA, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

#if defined(__x86_64__) || defined(__i386__)
BCOL_WIDE512 __attribute__((flatten)) int BoxPairWide512(const _TBCollisionBox* a, const float (*axesA)[4],
                                                         const _TBCollisionBox* b, const float* motion,
                                                         const float* rotation, const float* centreOfRotation,
                                                         int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return BoxPair(a, axesA, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}
#endif

}  // namespace

int bcol::BoxAgainstBox(const _TBCollisionBox* a, const float (*axesA)[4], const _TBCollisionBox* b,
                        const float* motion, const float* rotation, const float* centreOfRotation, int flags,
                        _TBCollision* collisionInfo, int maxCollisions) {
#if defined(__x86_64__) || defined(__i386__)
  if (wideBoxTests && wide512)
    return BoxPairWide512(a, axesA, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
#endif
  auto pair = wideBoxTests ? BoxPairWide : BoxPairBase;
  return pair(a, axesA, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideBoxAABox(const _TBCollisionBox* a, const _TBCollisionAABox* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  if (maxCollisions <= 0) return 0;
  collisionInfo[0].flags = 0;
  const bool moving = motion || rotation;
  auto run = [&](int f, _TBCollision* out, int room) {
    return SwapRoles(a, b, a->position, bcCollideAABoxBox, motion, rotation, centreOfRotation, f, out, room);
  };
  if (WantsQuickStart(moving, flags)) return QuickStart(run, flags, collisionInfo);
  const int n = run(flags, collisionInfo, maxCollisions);
  if (n > 0 && moving) collisionInfo[0].flags |= BCOLLRESULT_ATSTART;
  return n;
}

int bcCollideBoxPoint(const _TBCollisionBox* a, const _TBCollisionPoint* b, const float* motion,
                      const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                      int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollidePointBox, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideBoxLine(const _TBCollisionBox* a, const _TBCollisionLine* b, const float* motion, const float* rotation,
                     const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideLineBox, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideBoxTriangle(const _TBCollisionBox* a, const _TBCollisionTriangle* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                         int maxCollisions) {
  return SwapRolesParts(a, b, a->position, bcCollideTriangleBox, motion, rotation, centreOfRotation, flags,
                        collisionInfo, maxCollisions, PartSide::TriangleIsB);
}

int bcCollideBoxSphere(const _TBCollisionBox* a, const _TBCollisionSphere* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  if (b->radius < bcMinimumSize) {
    _TBCollisionPoint p;
    Copy4(p.position, b->centre);
    return bcCollideBoxPoint(a, &p, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  }
  return SwapRoles(a, b, a->position, bcCollideSphereBox, motion, rotation, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideBoxAACone(const _TBCollisionBox* a, const _TBCollisionAACone* b, const float* motion, const float*,
                       const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideAAConeBox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideBoxCone(const _TBCollisionBox* a, const _TBCollisionCone* b, const float* motion, const float*,
                     const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideConeBox, motion, nullptr, centreOfRotation, flags, collisionInfo,
                   maxCollisions);
}

int bcCollideBoxAACylinder(const _TBCollisionBox* a, const _TBCollisionAACylinder* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideAACylinderBox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideBoxCylinder(const _TBCollisionBox* a, const _TBCollisionCylinder* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideCylinderBox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideBoxAACapsule(const _TBCollisionBox* a, const _TBCollisionAACapsule* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideAACapsuleBox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}

int bcCollideBoxCapsule(const _TBCollisionBox* a, const _TBCollisionCapsule* b, const float* motion, const float*,
    const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return SwapRoles(a, b, a->position, bcCollideCapsuleBox, motion, nullptr, centreOfRotation, flags, collisionInfo, maxCollisions);
}
