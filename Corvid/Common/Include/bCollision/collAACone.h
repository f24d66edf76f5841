// The upright cone as the moving primitive. Its own tests look at the start position only; against
// another upright cone it is taken as its enclosing cylinder.
#pragma once
#include "bCollision/collision.h"

/// The interval of the cone on v.
void bProjectAAConeOntoVector(float* min, float* max, const _TBCollisionAACone* aacone, const float* v);
/// The point of the cone furthest along v: the apex, a point of the base rim, or base straight down.
void bFurthestAAConePointAlongVector(float* furthest, const float* v, const _TBCollisionAACone* aacone);

#define BC_AACONE_TEST(name, B)                                                                                   \
  int name(const _TBCollisionAACone* a, const B* b, const float* motion, const float* rotation,                   \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The cone reaching strictly below the plane; the impact is its deepest point.
BC_AACONE_TEST(bcCollideAAConePlane, _TBCollisionPlane);
BC_AACONE_TEST(bcCollideAAConePoint, _TBCollisionPoint);
BC_AACONE_TEST(bcCollideAAConeLine, _TBCollisionLine);
BC_AACONE_TEST(bcCollideAAConeSphere, _TBCollisionSphere);
/// Separating axes against the triangle; the triangle's feature goes to trianglePart2.
BC_AACONE_TEST(bcCollideAAConeTriangle, _TBCollisionTriangle);
BC_AACONE_TEST(bcCollideAAConeAABox, _TBCollisionAABox);
BC_AACONE_TEST(bcCollideAAConeBox, _TBCollisionBox);
/// The two cones as their enclosing cylinders.
BC_AACONE_TEST(bcCollideAAConeAACone, _TBCollisionAACone);
/// The two cones' separating axes: the vertical, B's axis, their cross product and the line between
/// the closest points of the axes.
BC_AACONE_TEST(bcCollideAAConeCone, _TBCollisionCone);
struct _TBCollisionMesh;
BC_AACONE_TEST(bcCollideAAConeMesh, _TBCollisionMesh);

#include "bCollision/collAACylinder.h"

// The cone against an upright cylinder (either order) is tested as the cylinder of the same fields.
inline int bcCollideAAConeAACylinder(const _TBCollisionAACone* a, const _TBCollisionAACylinder* b,
                                     const float* motion, const float* rotation, const float* centreOfRotation,
                                     int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACylinderAACylinder((const _TBCollisionAACylinder*)a, b, motion, rotation, centreOfRotation, flags,
                                       collisionInfo, maxCollisions);
}
inline int bcCollideAACylinderAACone(const _TBCollisionAACylinder* a, const _TBCollisionAACone* b,
                                     const float* motion, const float* rotation, const float* centreOfRotation,
                                     int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return bcCollideAACylinderAACylinder(a, (const _TBCollisionAACylinder*)b, motion, rotation, centreOfRotation, flags,
                                       collisionInfo, maxCollisions);
}
