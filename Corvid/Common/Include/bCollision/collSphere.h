// The sphere as the moving primitive. Its sweeps follow the centre against B grown by the radius; the
// tests against cylinders look at the start only.
#pragma once
#include "bCollision/collision.h"

#define BC_SPHERE_TEST(name, B)                                                                                   \
  int name(const _TBCollisionSphere* a, const B* b, const float* motion, const float* rotation,                   \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The point's test the other way round.
BC_SPHERE_TEST(bcCollideSpherePoint, _TBCollisionPoint);
/// The segment's test the other way round.
BC_SPHERE_TEST(bcCollideSphereLine, _TBCollisionLine);
/// Touching or in the solid side at the start; else the first touch along the motion (not a rotation).
BC_SPHERE_TEST(bcCollideSpherePlane, _TBCollisionPlane);
/// Overlap at the start (a sphere inside the other only when B is solid); else the centre's path
/// against B grown by A's radius, entry and exit.
BC_SPHERE_TEST(bcCollideSphereSphere, _TBCollisionSphere);
/// The start check of the sphere against a box (no sweep).
BC_SPHERE_TEST(bcCollideSphereAABoxStatic, _TBCollisionAABox);
/// At rest the start check; moving, the sphere against the box's faces and then its edges.
BC_SPHERE_TEST(bcCollideSphereAABox, _TBCollisionAABox);
/// The box's axis-aligned twin in the box's own frame, the records turned back.
BC_SPHERE_TEST(bcCollideSphereBox, _TBCollisionBox);
/// Start check only: a moving sphere meets the cylinder only where it stands.
BC_SPHERE_TEST(bcCollideSphereAACylinder, _TBCollisionAACylinder);
BC_SPHERE_TEST(bcCollideSphereCylinder, _TBCollisionCylinder);
/// The centre swept against the capsule grown by the radius, then the start check.
BC_SPHERE_TEST(bcCollideSphereAACapsule, _TBCollisionAACapsule);
BC_SPHERE_TEST(bcCollideSphereCapsule, _TBCollisionCapsule);
/// The face, else the nearest edge or corner, at the start and along the motion; the top byte of the
/// flags excludes edges (and the vertices between two excluded edges), and 0x80000000 pushes a sphere
/// touching the face plane to the front side. The part touched goes to trianglePart1.
BC_SPHERE_TEST(bcCollideSphereTriangle, _TBCollisionTriangle);
/// The cone's cross-section through the sphere's centre, as a triangle.
BC_SPHERE_TEST(bcCollideSphereAACone, _TBCollisionAACone);
BC_SPHERE_TEST(bcCollideSphereCone, _TBCollisionCone);

// The sub-tests of the triangle test (1 or the part touched for a contact, 0 for none; one record, all
// fields written, position the sphere's centre).
int bCollideFastSpherePoint(const _TBCollisionSphere* sphere, const float* point, int flags,
                            _TBCollision* collisionInfo);
int bCollideFastSpherePointMoving(const _TBCollisionSphere* sphere, const float* point, const float* motion,
                                  int flags, _TBCollision* collisionInfo);
int bCollideFastSphereInfiniteLine(const _TBCollisionSphere* sphere, const float* start, const float* end, int flags,
                                   _TBCollision* collisionInfo);
int bCollideFastSphereLineMoving(const _TBCollisionSphere* sphere, const float* start, const float* end,
                                 const float* motion, int flags, _TBCollision* collisionInfo,
                                 EBTrianglePart startPart, EBTrianglePart endPart, EBTrianglePart edgePart);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
/// The moving sphere against a mesh's triangles (in the mesh's own space when the mesh is placed); the
/// records come back in the world, earliest first with BCOLLFLAG_TIME.
BC_SPHERE_TEST(bcCollideSphereMesh, _TBCollisionMesh);
/// The block's sphere, centre (if any) and motion (if any, turned only, w = 1) in a mesh's space.
void bTranslateSphereWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                                 _TBCollisionParameters* parms, _TBCollisionSphere* sphereInMeshSpace,
                                 float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
/// A hierarchy's child mesh against the walk's sphere; 1 stops the walk when the records are full.
int bCollideVoidSphereCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                    void* context);
