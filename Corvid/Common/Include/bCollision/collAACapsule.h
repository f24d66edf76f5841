// The upright capsule as the moving primitive. Apart from the tests built by role swap and the box test's
// core sweep, its tests look at the start position only.
#pragma once
#include "bCollision/collision.h"

/// The surface point furthest along the unit direction v (mid-height for v within 0.01 of horizontal).
void bFurthestAACapsulePointAlongVector(float* furthest, const float* v, const _TBCollisionAACapsule* aacapsule);

#define BC_AACAPSULE_TEST(name, B)                                                                                \
  int name(const _TBCollisionAACapsule* a, const B* b, const float* motion, const float* rotation,               \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

BC_AACAPSULE_TEST(bcCollideAACapsulePoint, _TBCollisionPoint);
BC_AACAPSULE_TEST(bcCollideAACapsuleLine, _TBCollisionLine);
BC_AACAPSULE_TEST(bcCollideAACapsuleSphere, _TBCollisionSphere);
/// The two end spheres against the plane, bottom first.
BC_AACAPSULE_TEST(bcCollideAACapsulePlane, _TBCollisionPlane);
/// The core segment against the box (swept as the segment's test sweeps); else the side against the
/// three box edges facing the capsule, at the start; failing those, the separating axes of the
/// oriented capsule's box test (a side against a face).
BC_AACAPSULE_TEST(bcCollideAACapsuleAABox, _TBCollisionAABox);
/// The core segments within the sum of the radii; crossing cores take the normal of their common plane.
BC_AACAPSULE_TEST(bcCollideAACapsuleAACapsule, _TBCollisionAACapsule);
BC_AACAPSULE_TEST(bcCollideAACapsuleCapsule, _TBCollisionCapsule);
/// The oriented capsule's box test on the capsule without a turn.
BC_AACAPSULE_TEST(bcCollideAACapsuleBox, _TBCollisionBox);
/// The cylinder's tests of the other order, role-swapped.
BC_AACAPSULE_TEST(bcCollideAACapsuleAACylinder, _TBCollisionAACylinder);
BC_AACAPSULE_TEST(bcCollideAACapsuleCylinder, _TBCollisionCylinder);
/// A separating-axis test at the start; the triangle's feature goes to trianglePart2, and a best axis
/// within 0.985 of the face normal is taken as the face.
BC_AACAPSULE_TEST(bcCollideAACapsuleTriangle, _TBCollisionTriangle);

struct _TBCollisionMesh;
/// The upright capsule against a mesh: a turned mesh by the oriented capsule's test, a displaced one with
/// the capsule moved into it; deepest first with BCOLLFLAG_PENETRATION.
BC_AACAPSULE_TEST(bcCollideAACapsuleMesh, _TBCollisionMesh);
