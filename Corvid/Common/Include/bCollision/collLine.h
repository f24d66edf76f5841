// The segment as the moving primitive: its shared geometry (closest points of two segments, the distance
// of two lines, the cylinder around a segment) and its pair tests against every kind but the mesh.
#pragma once
#include "bCollision/collision.h"

/// The closest points of two segments (point1 on line1, point2 on line2) and their distance; -1 when
/// maximum is not 0 and they lie farther apart than it (the points are written all the same).
float bcSegmentSegmentClosestPoint(float* point1, float* point2, const _TBCollisionLine* line1,
                                   const _TBCollisionLine* line2, float maximum);
/// The distance of the two infinite lines through the segments (0 for parallel lines).
float bLineLineDist(const _TBCollisionLine* line1, const _TBCollisionLine* line2);
/// The cylinder of the radius whose axis runs from the segment's start to its end.
void bCylinderFromLine(_TBCollisionCylinder* cylinder, const _TBCollisionLine* line, float radius);

#define BC_LINE_TEST(name, B)                                                                                     \
  int name(const _TBCollisionLine* a, const B* b, const float* motion, const float* rotation,                     \
           const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions)

/// Both ends behind the plane give two records (start first); a moving line is swept by its motion only.
BC_LINE_TEST(bcCollideLinePlane, _TBCollisionPlane);
/// The point on the segment; a moving line by the point's test the other way round.
BC_LINE_TEST(bcCollideLinePoint, _TBCollisionPoint);
/// Coplanar segments meet in their plane; otherwise a moving line is swept until it is coplanar.
BC_LINE_TEST(bcCollideLineLine, _TBCollisionLine);
/// A crossing of the face; otherwise the ends and the edges swept by the motion, earliest first.
BC_LINE_TEST(bcCollideLineTriangle, _TBCollisionTriangle);
/// Every face the segment crosses where it lies (no sweep), the min face of each axis first.
BC_LINE_TEST(bcCollideLineAABox, _TBCollisionAABox);
BC_LINE_TEST(bcCollideLineBox, _TBCollisionBox);
/// The entry and exit points (BCOLLFLAG_ALLCONTACTS) or the deepest approach; moving lines are swept.
BC_LINE_TEST(bcCollideLineSphere, _TBCollisionSphere);
/// The closest approach of the segment to the core segment: one record at most (no sweep).
BC_LINE_TEST(bcCollideLineAACapsule, _TBCollisionAACapsule);
/// Every crossing of the segment with the capsule's surface (no sweep).
BC_LINE_TEST(bcCollideLineAACapsuleFull, _TBCollisionAACapsule);
BC_LINE_TEST(bcCollideLineCapsule, _TBCollisionCapsule);
/// The end discs and the side wall where the segment lies (no sweep); a pass through is reduced to one
/// record unless BCOLLFLAG_ALLCONTACTS. BCOLLFLAG_NOCAPS leaves the discs out.
BC_LINE_TEST(bcCollideLineAACylinder, _TBCollisionAACylinder);
BC_LINE_TEST(bcCollideLineCylinder, _TBCollisionCylinder);
/// The cone is tested as the cylinder of the same base, radius and height, which encloses it.
BC_LINE_TEST(bcCollideLineAACone, _TBCollisionAACone);
BC_LINE_TEST(bcCollideLineCone, _TBCollisionCone);

struct _TBCollisionMesh;
struct _TBCollisionParameters;
struct _TBActorNodeInstance;
/// The segment against a mesh's triangles (in the mesh's own space when the mesh is placed), the records
/// moved back into the world; a hierarchy is walked child by child.
BC_LINE_TEST(bcCollideLineMesh, _TBCollisionMesh);
/// The block's segment, centre (if any) and motion (if any, turned only, w = 1) in a mesh's space.
void bTranslateLineWorldToMesh(const TBMatrix mNodeToWorld, const TBMatrix mInvNodeToWorld,
                               _TBCollisionParameters* parms, _TBCollisionLine* lineInMeshSpace,
                               float* motionInMeshSpace, float* centreOfRotationInMeshSpace);
/// A hierarchy's child mesh against the walk's segment; 1 stops the walk when the records are full.
int bCollideVoidLineCellBasedMesh(const TBMatrix nodeToWorld, _TBCollisionMesh* mesh, _TBActorNodeInstance* node,
                                  void* context);
