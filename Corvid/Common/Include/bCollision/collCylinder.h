// The oriented cylinder as the moving primitive: its tests against a triangle (in the cylinder's own
// frame) and against collision meshes.
#pragma once
#include "bCollision/collision.h"

#define BC_CYLINDER_TEST(name, B)                                                                                 \
  int name(const _TBCollisionCylinder* a, const B* b, const float* motion, const float* rotation,                 \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The triangle turned into the cylinder's frame against its upright twin, the records turned back.
BC_CYLINDER_TEST(bcCollideCylinderTriangle, _TBCollisionTriangle);
BC_CYLINDER_TEST(bcCollideCylinderLine, _TBCollisionLine);
/// A sphere smaller than bcMinimumSize as its centre point; otherwise the sphere's test, role-swapped.
BC_CYLINDER_TEST(bcCollideCylinderSphere, _TBCollisionSphere);
/// The plane turned into the cylinder's frame: the cylinder reaching strictly below it.
BC_CYLINDER_TEST(bcCollideCylinderPlane, _TBCollisionPlane);
/// A static separating-axis test: the cylinder's axis, its crosses with X, Y and Z, and X, Y and Z.
BC_CYLINDER_TEST(bcCollideCylinderAABox, _TBCollisionAABox);
/// The cylinder carried into the box's frame, against the box there.
BC_CYLINDER_TEST(bcCollideCylinderBox, _TBCollisionBox);
/// The upright cylinder's test of the other order, role-swapped.
BC_CYLINDER_TEST(bcCollideCylinderAACylinder, _TBCollisionAACylinder);
/// A carried into B's frame, against B upright there.
BC_CYLINDER_TEST(bcCollideCylinderCylinder, _TBCollisionCylinder);
/// The capsule carried into the cylinder's frame, against the cylinder upright there.
BC_CYLINDER_TEST(bcCollideCylinderAACapsule, _TBCollisionAACapsule);
BC_CYLINDER_TEST(bcCollideCylinderCapsule, _TBCollisionCapsule);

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
