// The point as the moving primitive: a ray from its position to position + motion. Most tests check the
// start and then sweep the point as a segment through the line tests; none follows a rotation, except
// that against a triangle the motion is swept and the rotation ignored.
#pragma once
#include "bCollision/collision.h"

#define BC_POINT_TEST(name, B)                                                                                    \
  int name(const _TBCollisionPoint* a, const B* b, const float* motion, const float* rotation,                    \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

BC_POINT_TEST(bcCollidePointPlane, _TBCollisionPlane);
/// Points are the same only when all four floats are equal.
BC_POINT_TEST(bcCollidePointPoint, _TBCollisionPoint);
BC_POINT_TEST(bcCollidePointLine, _TBCollisionLine);
BC_POINT_TEST(bcCollidePointTriangle, _TBCollisionTriangle);
BC_POINT_TEST(bcCollidePointAABox, _TBCollisionAABox);
BC_POINT_TEST(bcCollidePointBox, _TBCollisionBox);
BC_POINT_TEST(bcCollidePointSphere, _TBCollisionSphere);
BC_POINT_TEST(bcCollidePointAACapsule, _TBCollisionAACapsule);
BC_POINT_TEST(bcCollidePointCapsule, _TBCollisionCapsule);
BC_POINT_TEST(bcCollidePointAACylinder, _TBCollisionAACylinder);
BC_POINT_TEST(bcCollidePointCylinder, _TBCollisionCylinder);
BC_POINT_TEST(bcCollidePointAACone, _TBCollisionAACone);
BC_POINT_TEST(bcCollidePointCone, _TBCollisionCone);
/// The moving point against a triangle (1 for a crossing within the step, 0 otherwise).
BC_POINT_TEST(bCollideFastPointTriangleMoving2, _TBCollisionTriangle);
/// The same for a motion (0, dy, 0), with the inside test in the x-z plane.
BC_POINT_TEST(bCollideFastPointTriangleMovingVertical, _TBCollisionTriangle);

/// An oriented cylinder as A against a point: the point's test the other way round.
int bcCollideCylinderPoint(const _TBCollisionCylinder* a, const _TBCollisionPoint* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
/// The moving point against a mesh: a motion straight along y over a mesh that is not turned takes the
/// vertical walk; records come back in the world, earliest first with BCOLLFLAG_TIME.
BC_POINT_TEST(bcCollidePointMesh, _TBCollisionMesh);
/// The point moved by (0, motion, 0) against a mesh: every triangle its path crosses.
int bcCollideVerticalPointMesh(const _TBCollisionPoint* point, const _TBCollisionMesh* mesh, float motion, int flags,
                               _TBCollision* collisionInfo, int maxCollisions);
/// The block's point, centre (if any) and motion (if any, turned only, w = 1) in a mesh's space.
void bTranslatePointWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                                _TBCollisionParameters* parms, _TBCollisionPoint* pointInMeshSpace,
                                float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
/// A hierarchy's child mesh against the walk's point (handed to the vertical walk where it still fits).
int bCollideVoidPointCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                   void* context);
/// The moving point's tree-node cull: 1 skips a node its path's ray misses.
int bMovingPointCollideBoundsCallback(const _TBCollisionAABox* aabox, _TBCollisionParameters* params);
