// The oriented box as the moving primitive: its own tests run the upright box's tests in the box's frame
// and turn the records back; the others are the other order's tests, role-swapped.
#pragma once
#include "bCollision/collision.h"

#define BC_BOX_TEST(name, B)                                                                                      \
  int name(const _TBCollisionBox* a, const B* b, const float* motion, const float* rotation,                      \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The plane in the box's frame against the upright box; a contact found along the motion keeps its time.
BC_BOX_TEST(bcCollideBoxPlane, _TBCollisionPlane);
BC_BOX_TEST(bcCollideBoxPoint, _TBCollisionPoint);
BC_BOX_TEST(bcCollideBoxLine, _TBCollisionLine);
/// The triangle's test the other way round; the triangle's feature goes to trianglePart2.
BC_BOX_TEST(bcCollideBoxTriangle, _TBCollisionTriangle);
BC_BOX_TEST(bcCollideBoxSphere, _TBCollisionSphere);
BC_BOX_TEST(bcCollideBoxAACone, _TBCollisionAACone);
BC_BOX_TEST(bcCollideBoxCone, _TBCollisionCone);
BC_BOX_TEST(bcCollideBoxAACylinder, _TBCollisionAACylinder);
BC_BOX_TEST(bcCollideBoxCylinder, _TBCollisionCylinder);
BC_BOX_TEST(bcCollideBoxAACapsule, _TBCollisionAACapsule);
BC_BOX_TEST(bcCollideBoxCapsule, _TBCollisionCapsule);
/// Static: the upright box's test of the other order.
BC_BOX_TEST(bcCollideBoxAABox, _TBCollisionAABox);
/// Static: B carried into A's frame.
BC_BOX_TEST(bcCollideBoxBox, _TBCollisionBox);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
/// The box against a mesh's triangles (in the mesh's own space when it is placed), deepest first with
/// BCOLLFLAG_PENETRATION.
BC_BOX_TEST(bcCollideBoxMesh, _TBCollisionMesh);
/// The block's box (its turn followed by the mesh's inverse turn), centre and motion in a mesh's space.
void bTranslateBoxWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                              _TBCollisionParameters* parms, _TBCollisionBox* boxInMeshSpace, float* motionInMeshSpace,
                              float* centreOfRotationInMeshSpace);
/// A hierarchy's child mesh against the walk's box; 1 stops the walk when the records are full.
int bCollideVoidBoxCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                 void* context);
