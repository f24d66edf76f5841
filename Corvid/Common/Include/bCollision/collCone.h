// The oriented cone as the moving primitive: in its own frame the upright cone. Its own tests look at
// the start position only.
#pragma once
#include "bCollision/collision.h"

/// The cone's interval on v; returns the half width of the base disc's projection.
float bProjectConeOntoVector(float* min, float* max, const _TBCollisionCone* cone, const float* v);
/// The point of the cone furthest along v.
void bFurthestConePointAlongVector(float* furthest, const float* v, const _TBCollisionCone* cone);

#define BC_CONE_TEST(name, B)                                                                                     \
  int name(const _TBCollisionCone* a, const B* b, const float* motion, const float* rotation,                     \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

BC_CONE_TEST(bcCollideConePlane, _TBCollisionPlane);
BC_CONE_TEST(bcCollideConePoint, _TBCollisionPoint);
BC_CONE_TEST(bcCollideConeLine, _TBCollisionLine);
BC_CONE_TEST(bcCollideConeSphere, _TBCollisionSphere);
/// The triangle turned into the cone's frame against the upright cone there.
BC_CONE_TEST(bcCollideConeTriangle, _TBCollisionTriangle);
/// Four separating axes: the cone's own and the box's three.
BC_CONE_TEST(bcCollideConeAABox, _TBCollisionAABox);
BC_CONE_TEST(bcCollideConeBox, _TBCollisionBox);
BC_CONE_TEST(bcCollideConeAACone, _TBCollisionAACone);
BC_CONE_TEST(bcCollideConeCone, _TBCollisionCone);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
BC_CONE_TEST(bcCollideConeMesh, _TBCollisionMesh);
void bTranslateConeWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                               _TBCollisionParameters* parms, _TBCollisionCone* coneInMeshSpace,
                               float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
int bCollideVoidConeCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                  void* context);
