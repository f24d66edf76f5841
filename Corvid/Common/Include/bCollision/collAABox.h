// The axis-aligned box as the moving primitive. Only its plane test sweeps the motion; against boxes it
// tests the start position, and the rest are the other order's tests, role-swapped.
#pragma once
#include "bCollision/collision.h"

#define BC_AABOX_TEST(name, B)                                                                                    \
  int name(const _TBCollisionAABox* a, const B* b, const float* motion, const float* rotation,                    \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The deepest corner at the start (every corner on the solid side with BCOLLFLAG_ALLCONTACTS), else
/// that corner swept along the motion (not a turn).
BC_AABOX_TEST(bcCollideAABoxPlane, _TBCollisionPlane);
BC_AABOX_TEST(bcCollideAABoxPoint, _TBCollisionPoint);
BC_AABOX_TEST(bcCollideAABoxLine, _TBCollisionLine);
/// The triangle's test the other way round; the triangle's feature goes to trianglePart2.
BC_AABOX_TEST(bcCollideAABoxTriangle, _TBCollisionTriangle);
BC_AABOX_TEST(bcCollideAABoxSphere, _TBCollisionSphere);
BC_AABOX_TEST(bcCollideAABoxAACone, _TBCollisionAACone);
BC_AABOX_TEST(bcCollideAABoxCone, _TBCollisionCone);
BC_AABOX_TEST(bcCollideAABoxAACapsule, _TBCollisionAACapsule);
BC_AABOX_TEST(bcCollideAABoxCapsule, _TBCollisionCapsule);
BC_AABOX_TEST(bcCollideAABoxAACylinder, _TBCollisionAACylinder);
BC_AABOX_TEST(bcCollideAABoxCylinder, _TBCollisionCylinder);
/// The overlap of the two boxes at the start; the unit normal of the overlap's faces, from B towards A.
BC_AABOX_TEST(bcCollideAABoxAABox, _TBCollisionAABox);
/// Fifteen separating axes at the start.
BC_AABOX_TEST(bcCollideAABoxBox, _TBCollisionBox);
struct _TBCollisionMesh;
/// A turned mesh by the oriented box's test, a displaced one with the box moved into it; deepest first
/// with BCOLLFLAG_PENETRATION.
BC_AABOX_TEST(bcCollideAABoxMesh, _TBCollisionMesh);
