// The oriented cylinder as the moving primitive: its tests against a triangle (in the cylinder's own
// frame) and against collision meshes.
#pragma once
#include "bCollision/collision.h"

#define BC_CYLINDER_TEST(name, B)                                                                                 \
  int name(const _TBCollisionCylinder* a, const B* b, const float* motion, const float* rotation,                 \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The triangle turned into the cylinder's frame against its upright twin, the records turned back.
BC_CYLINDER_TEST(bcCollideCylinderTriangle, _TBCollisionTriangle);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
/// The cylinder against a mesh's triangles (in the mesh's own space when it is placed), deepest first
/// with BCOLLFLAG_PENETRATION.
BC_CYLINDER_TEST(bcCollideCylinderMesh, _TBCollisionMesh);
/// The block's cylinder (its turn followed by the mesh's inverse turn), centre and motion in a mesh's space.
void bTranslateCylinderWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                                   _TBCollisionParameters* parms, _TBCollisionCylinder* cylInMeshSpace,
                                   float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
/// A hierarchy's child mesh against the walk's cylinder; 1 stops the walk when the records are full.
int bCollideVoidCylinderCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                      void* context);
