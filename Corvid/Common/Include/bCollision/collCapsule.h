// The oriented capsule as the moving primitive. Its own tests look at the start position only; the
// others are the tests of the other order, role-swapped.
#pragma once
#include "bCollision/collision.h"

#define BC_CAPSULE_TEST(name, B)                                                                                  \
  int name(const _TBCollisionCapsule* a, const B* b, const float* motion, const float* rotation,                  \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

BC_CAPSULE_TEST(bcCollideCapsulePoint, _TBCollisionPoint);
BC_CAPSULE_TEST(bcCollideCapsuleLine, _TBCollisionLine);
BC_CAPSULE_TEST(bcCollideCapsuleSphere, _TBCollisionSphere);
/// Each end of the core within the radius of the solid side gives a record, base first.
BC_CAPSULE_TEST(bcCollideCapsulePlane, _TBCollisionPlane);
/// The core segments within the sum of the radii; crossing cores take the normal of their common plane.
BC_CAPSULE_TEST(bcCollideCapsuleAACapsule, _TBCollisionAACapsule);
BC_CAPSULE_TEST(bcCollideCapsuleCapsule, _TBCollisionCapsule);
/// The triangle turned into the capsule's frame, against the upright capsule there.
BC_CAPSULE_TEST(bcCollideCapsuleTriangle, _TBCollisionTriangle);
