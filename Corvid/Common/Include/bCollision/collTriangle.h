// The triangle as the moving primitive, and the triangle geometry the other tests share.
#pragma once
#include "bCollision/collision.h"

/// normal = unit((V1 - V0) x (V2 - V1)), w = 1; zero for a degenerate triangle.
void bcCalculateTriangleNormal(_TBCollisionTriangle* triangle);
/// Copies the vertex furthest along v into furthest and returns its index (ties to vertex 1 over 0,
/// and to the earlier vertex against vertex 2).
int bFurthestTrianglePointAlongVector(float* furthest, const float* v, const _TBCollisionTriangle* triangle);
/// Moves point to the closest point of the segment start-end.
void bcClampPointToLine(const float* start, const float* end, float* point);
/// Moves point to the closest point of the triangle (within bcEpsilon).
void bcClampPointToTriangle(const _TBCollisionTriangle* triangle, float* point);

#define BC_TRIANGLE_TEST(name, B)                                                                                 \
  int name(const _TBCollisionTriangle* a, const B* b, const float* motion, const float* rotation,                 \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// The vertices on the solid side at the start, in vertex order; else the lowest one swept.
BC_TRIANGLE_TEST(bcCollideTrianglePlane, _TBCollisionPlane);
BC_TRIANGLE_TEST(bcCollideTrianglePoint, _TBCollisionPoint);
BC_TRIANGLE_TEST(bcCollideTriangleLine, _TBCollisionLine);
/// Plane crossings and containment at rest; edges and vertices swept, earliest first.
BC_TRIANGLE_TEST(bcCollideTriangleTriangle, _TBCollisionTriangle);
BC_TRIANGLE_TEST(bcCollideTriangleSphere, _TBCollisionSphere);
/// Thirteen separating axes at the start; the triangle's feature goes to trianglePart1.
BC_TRIANGLE_TEST(bcCollideTriangleAABox, _TBCollisionAABox);
BC_TRIANGLE_TEST(bcCollideTriangleBox, _TBCollisionBox);
BC_TRIANGLE_TEST(bcCollideTriangleAACylinder, _TBCollisionAACylinder);
BC_TRIANGLE_TEST(bcCollideTriangleCylinder, _TBCollisionCylinder);
BC_TRIANGLE_TEST(bcCollideTriangleAACone, _TBCollisionAACone);
BC_TRIANGLE_TEST(bcCollideTriangleCone, _TBCollisionCone);
BC_TRIANGLE_TEST(bcCollideTriangleAACapsule, _TBCollisionAACapsule);
BC_TRIANGLE_TEST(bcCollideTriangleCapsule, _TBCollisionCapsule);
/// A moving plane against a triangle: the triangle's plane test the other way round.
int bcCollidePlaneTriangle(const _TBCollisionPlane* a, const _TBCollisionTriangle* b, const float* motion,
                           const float* rotation, const float* centreOfRotation, int flags,
                           _TBCollision* collisionInfo, int maxCollisions);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
BC_TRIANGLE_TEST(bcCollideTriangleMesh, _TBCollisionMesh);
void bTranslateTriangleWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                                   _TBCollisionParameters* parms, _TBCollisionTriangle* triInMeshSpace,
                                   float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
int bCollideVoidTriangleCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                      void* context);
