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
/// A static separating-axis test: the capsule's axis, its crosses with X, Y and Z, X, Y and Z, and the line
/// from the core to the box; the impact is the capsule's deepest point towards the box.
BC_CAPSULE_TEST(bcCollideCapsuleAABox, _TBCollisionAABox);
/// The capsule carried into the box's frame, against the box there.
BC_CAPSULE_TEST(bcCollideCapsuleBox, _TBCollisionBox);
/// The cylinder's tests of the other order, role-swapped.
BC_CAPSULE_TEST(bcCollideCapsuleAACylinder, _TBCollisionAACylinder);
BC_CAPSULE_TEST(bcCollideCapsuleCylinder, _TBCollisionCylinder);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
/// The capsule against a mesh's triangles (in the mesh's own space when it is placed), deepest first
/// with BCOLLFLAG_PENETRATION.
BC_CAPSULE_TEST(bcCollideCapsuleMesh, _TBCollisionMesh);
/// The block's capsule (its turn followed by the mesh's inverse turn), centre and motion in a mesh's space.
void bTranslateCapsuleWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                                  _TBCollisionParameters* parms, _TBCollisionCapsule* capsuleInMeshSpace,
                                  float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
/// A hierarchy's child mesh against the walk's capsule; 1 stops the walk when the records are full.
int bCollideVoidCapsuleCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                     void* context);
