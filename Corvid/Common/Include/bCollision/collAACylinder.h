// The upright cylinder as the moving primitive: its projection and support point, and its tests, which
// apart from those built by role swap look at the start position only.
#pragma once
#include "bCollision/collision.h"

/// The interval of the cylinder on v.
void bProjectAACylinderOntoVector(float* min, float* max, const _TBCollisionAACylinder* aacylinder, const float* v);
/// The point of the cylinder furthest along v (on the axis when v is within 0.01 of vertical).
void bFurthestAACylinderPointAlongVector(float* furthest, const float* v, const _TBCollisionAACylinder* aacylinder);

#define BC_AACYLINDER_TEST(name, B)                                                                               \
  int name(const _TBCollisionAACylinder* a, const B* b, const float* motion, const float* rotation,              \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

BC_AACYLINDER_TEST(bcCollideAACylinderPoint, _TBCollisionPoint);
BC_AACYLINDER_TEST(bcCollideAACylinderLine, _TBCollisionLine);
/// Static separating axes against the triangle; the winning axis names the triangle's feature.
BC_AACYLINDER_TEST(bcCollideAACylinderTriangle, _TBCollisionTriangle);
struct _TBCollisionMesh;
/// A turned mesh by the oriented cylinder's test, a displaced one with the cylinder moved into it;
/// deepest first with BCOLLFLAG_PENETRATION.
BC_AACYLINDER_TEST(bcCollideAACylinderMesh, _TBCollisionMesh);
/// The point of the solid cylinder nearest to point: 1 when point lies inside (closest = point), else 0.
int bClosestAACylinderPointToPoint(float* closest, const float* point, const _TBCollisionAACylinder* aacylinder);
BC_AACYLINDER_TEST(bcCollideAACylinderSphere, _TBCollisionSphere);
/// The cylinder reaching strictly below the plane; the impact is its lowest point along the normal.
BC_AACYLINDER_TEST(bcCollideAACylinderPlane, _TBCollisionPlane);
/// The vertical axis and the horizontal line between the axes, by the overlap interval rule.
BC_AACYLINDER_TEST(bcCollideAACylinderAACylinder, _TBCollisionAACylinder);
/// Four axes by the overlap interval rule: the vertical, B's axis, the horizontal across it and the line
/// between the cores; the impact is the middle of the cores' closest points.
BC_AACYLINDER_TEST(bcCollideAACylinderCylinder, _TBCollisionCylinder);
/// The same four axes with the capsule's projection and round ends.
BC_AACYLINDER_TEST(bcCollideAACylinderCapsule, _TBCollisionCapsule);
/// The vertical, the horizontal between the axes and, above or below the capsule's core, the line to its
/// near sphere centre.
BC_AACYLINDER_TEST(bcCollideAACylinderAACapsule, _TBCollisionAACapsule);
/// The oriented cylinder's box tests on the cylinder without a turn (one record at most).
BC_AACYLINDER_TEST(bcCollideAACylinderAABox, _TBCollisionAABox);
BC_AACYLINDER_TEST(bcCollideAACylinderBox, _TBCollisionBox);
