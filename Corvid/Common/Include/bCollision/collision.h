// The collision module's narrow phase: the pair-test dispatcher and its tables, the tuning constants,
// the shared operations on records and geometry, and every kind's bounds. The primitives, the record
// and the pair-test rules are in colPrims.h.
#pragma once
#include "bCollision/colPrims.h"

// --- Tuning constants (their values are part of the tests' behaviour) ---
/// Distance tolerance of the line, point, triangle and planar tests and of the constraint set-up.
extern const float bcEpsilon;
/// Squared tolerance of point against line.
extern const float bcSquaredEpsilon;
/// A motion whose every component is smaller than this (in absolute value) counts as none.
extern const float bcMinimumMotion;
/// A second, smaller motion threshold, used by game code.
extern const float bcMinimumMotionInternal;
/// Sizes below this are degenerate (a smaller sphere is tested as its centre point).
extern const float bcMinimumSize;
/// The normal reported when a test cannot derive one: (0, 0, 1, 1).
extern const TBVector defaultNormal;

/// Scratch records of the few tests that run a sub-test (not reentrant).
extern _TBCollision bLastCollision[2];

// --- Types ---
/// The collision type of each body type.
extern const EBCollisionType bUniqueCollisionTypes[EBBODY_TYPES];
/// 1 for the solid body types, for which bcCollide adds BCOLLFLAG_SOLID when they are B.
int bcIsSolidBodyType(unsigned int type);

// --- The pair-test tables ---
/// The pair tests, 21 rows (A's collision type) by 32 columns (B's; 21 to 31 spare), at (A << 5) | B.
/// A null cell means no test: the pair never collides.
extern TBCollideFunc bColFuncList[EBCOLLISION_TYPES * 32];
/// Per kind X: X against one triangle; one triangle against X; X against one sphere; one sphere against X.
extern TBCollideFunc bColPrimTriFuncList[32];
extern TBCollideFunc bColTriPrimFuncList[32];
extern TBCollideFunc bColPrimSphereFuncList[32];
extern TBCollideFunc bColSpherePrimFuncList[32];
/// Per kind: its bounds over a step, and at rest (null where the kind has none).
extern const TBBoundsFunc bColPrimBoundsList[32];
extern const TBStaticBoundsFunc bColPrimStaticBoundsList[32];

/// A table cell for a typed pair test: the same call with the untyped signature of TBCollideFunc.
template <typename A, typename B, int (*F)(const A*, const B*, const float*, const float*, const float*, int,
                                           _TBCollision*, int)>
int bcCollideEntry(const void* a, const void* b, const float* motion, const float* rotation,
                   const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions) {
  return F((const A*)a, (const B*)b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
}
template <typename P, void (*F)(const P*, _TBCollisionAABox*, const float*, const float*, const float*)>
void bcBoundsEntry(const void* p, _TBCollisionAABox* bounds, const float* motion, const float* rotation,
                   const float* centreOfRotation) {
  F((const P*)p, bounds, motion, rotation, centreOfRotation);
}
template <typename P, void (*F)(const P*, _TBCollisionAABox*)>
void bcStaticBoundsEntry(const void* p, _TBCollisionAABox* bounds) {
  F((const P*)p, bounds);
}

// --- The dispatcher ---
/// The pair test of two pieces of geometry given by body type; geometry1 is A (moving), geometry2 is B.
/// Marks a solid B with BCOLLFLAG_SOLID, clears the records' flags, clamps `time` into 0..1 when asked
/// for (not under BCOLLFLAG_BOOLEAN) and clears the mesh fields of a side that is no mesh. Returns the
/// records filled; 0, touching nothing, for a pair without a test.
int bcCollide(EBBodyType type1, const void* geometry1, EBBodyType type2, const void* geometry2, const float* motion,
              const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
              int maxCollisions);
/// The test of the NONE kind: returns 0 and writes nothing.
int bcCollideFalse(const void* a, const void* b, const float* motion, const float* rotation,
                   const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions);
/// The test of the ALWAYS kind: returns 1 (0 without a record to fill) with a contact at the origin,
/// time 0, normal defaultNormal and penetration 0, as far as the flags ask.
int bcCollideTrue(const void* a, const void* b, const float* motion, const float* rotation,
                  const float* centreOfRotation, int flags, _TBCollision* collisionInfo, int maxCollisions);

// --- Records ---
/// Copies one whole record.
void bCopyCollision(_TBCollision* dest, const _TBCollision* src);
/// Copies n records; the ranges must not overlap.
void bCopyCollisions(_TBCollision* dest, const _TBCollision* src, int n);
/// Moves n records; the ranges may overlap.
void bMoveCollisions(_TBCollision* dest, const _TBCollision* src, int n);
/// Sorts the records by penetration: decreasing when maxFirst is non-zero, increasing otherwise.
void bcOrderCollisions(_TBCollision* collisionInfo, int collisions, int maxFirst);
/// Moves n records from index start out of a mesh's local space by the matrix: impact (flag 2) and
/// position (flag 8) as points with w = 1, normal (flag 4) rotated only.
void bTranslateCollisionInfo(const TBMatrix mNodeToWorld, int flags, _TBCollision* collisionInfo, int start, int n);

// --- Geometry ---
/// dest = R(rot) (src - point) + point (x, y, z); dest may be src.
void bcRotateAroundPointByQuat(float* dest, const float* src, const float* point, const float* rot);
/// The same with the rotation part of a matrix.
void bcRotateAroundPointByMat(float* dest, const float* src, const float* point, const TBMatrix rot);
/// Where the segment start-end crosses the plane: 1 and the point (x, y, z), or 0 when both ends lie on
/// one side (an end exactly on the plane counts as in front).
int bcIntersectLinePlane(float* point, const _TBCollisionPlane* plane, const float* start, const float* end);
/// dest = the remainder end - impact reflected off the surface with restitution e, when it runs into it.
void bcReflectImpact(float* dest, const float* end, const float* impact, const float* normal,
                     float coefficientOfRestitution);
/// Reflects a velocity that runs into the surface; one that points away or along is left alone.
void bcReflectVelocity(float* velocity, const float* normal, float coefficientOfRestitution);
/// The cylinder's axis shortened by `adjust` radii at each end.
void bcLineFromCylinder(_TBCollisionLine* line, const _TBCollisionCylinder* cylinder, float adjust);
/// The cone's axis shortened by `adjust` radii at each end.
void bcLineFromCone(_TBCollisionLine* line, const _TBCollisionCone* cone, float adjust);
/// The capsule's core segment.
void bcLineFromCapsule(_TBCollisionLine* line, const _TBCollisionCapsule* capsule);
/// The interval of the box on v (in units of |v|).
void bProjectAABoxOntoVector(float* min, float* max, const _TBCollisionAABox* box, const float* v);
/// The interval on v of a box of those half extents (along the axes v is given in) about centre.
void bProjectAABoxOntoVector(float* min, float* max, const float* v, const float* halfSize, const float* centre);
/// The interval of the three vertices on v.
void bProjectTriangleOntoVector(float* min, float* max, const _TBCollisionTriangle* triangle, const float* v);
/// The interval of the upright capsule on v.
void bProjectAACapsuleOntoVector(float* min, float* max, const _TBCollisionAACapsule* capsule, const float* v);

// --- Bounds (GetBounds: over the step; GetStaticBounds: at rest) ---
/// Sweeps a box by a motion: a component of 0 or more raises max, a negative one lowers min.
void bcSweepBounds(_TBCollisionAABox* bounds, const float* motion);

void bcPointGetBounds(const _TBCollisionPoint* point, _TBCollisionAABox* bounds, const float* motion,
                      const float* rotation, const float* centreOfRotation);
void bcPointGetStaticBounds(const _TBCollisionPoint* point, _TBCollisionAABox* bounds);
void bcLineGetBounds(const _TBCollisionLine* line, _TBCollisionAABox* bounds, const float* motion,
                     const float* rotation, const float* centreOfRotation);
void bcLineGetStaticBounds(const _TBCollisionLine* line, _TBCollisionAABox* bounds);
void bcTriangleGetBounds(const _TBCollisionTriangle* tri, _TBCollisionAABox* bounds, const float* motion,
                         const float* rotation, const float* centreOfRotation);
void bcTriangleGetStaticBounds(const _TBCollisionTriangle* tri, _TBCollisionAABox* bounds);
/// Unbounded, except that a plane facing +Y is cut at y = d from above and one facing -Y at y = -d from
/// below: the box always holds the plane's solid half-space.
void bcPlaneGetBounds(const _TBCollisionPlane* plane, _TBCollisionAABox* bounds, const float* motion,
                      const float* rotation, const float* centreOfRotation);
void bcAABoxGetBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds, const float* motion,
                      const float* rotation, const float* centreOfRotation);
void bcAABoxGetStaticBounds(const _TBCollisionAABox* aabox, _TBCollisionAABox* bounds);
/// The cube around the box's bounding sphere, swept.
void bcBoxGetBounds(const _TBCollisionBox* box, _TBCollisionAABox* bounds, const float* motion,
                    const float* rotation, const float* centreOfRotation);
void bcBoxGetStaticBounds(const _TBCollisionBox* box, _TBCollisionAABox* bounds);
/// The half extents along the world axes of the box's tight bounds (they follow from its turn and size),
/// and the bounds those extents give about a centre: bcBoxGetStaticBounds is the two together.
void bcBoxGetStaticExtent(const _TBCollisionBox* box, float* extent);
void bcBoxStaticBoundsAt(const float* centre, const float* extent, _TBCollisionAABox* bounds);
void bcSphereGetBounds(const _TBCollisionSphere* sphere, _TBCollisionAABox* bounds, const float* motion,
                       const float* rotation, const float* centreOfRotation);
void bcSphereGetStaticBounds(const _TBCollisionSphere* sphere, _TBCollisionAABox* bounds);
void bcAACylinderGetBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                           const float* rotation, const float* centreOfRotation);
void bcAACylinderGetStaticBounds(const _TBCollisionAACylinder* cylinder, _TBCollisionAABox* bounds);
void bcCylinderGetBounds(const _TBCollisionCylinder* cylinder, _TBCollisionAABox* bounds, const float* motion,
                         const float* rotation, const float* centreOfRotation);
void bcCylinderGetStaticBounds(const _TBCollisionCylinder* cylinder, _TBCollisionAABox* bounds);
void bcAACapsuleGetBounds(const _TBCollisionAACapsule* capsule, _TBCollisionAABox* bounds, const float* motion,
                          const float* rotation, const float* centreOfRotation);
void bcAACapsuleGetStaticBounds(const _TBCollisionAACapsule* capsule, _TBCollisionAABox* bounds);
void bcCapsuleGetBounds(const _TBCollisionCapsule* capsule, _TBCollisionAABox* bounds, const float* motion,
                        const float* rotation, const float* centreOfRotation);
void bcCapsuleGetStaticBounds(const _TBCollisionCapsule* capsule, _TBCollisionAABox* bounds);
void bcAAConeGetBounds(const _TBCollisionAACone* cone, _TBCollisionAABox* bounds, const float* motion,
                       const float* rotation, const float* centreOfRotation);
void bcAAConeGetStaticBounds(const _TBCollisionAACone* cone, _TBCollisionAABox* bounds);
void bcConeGetBounds(const _TBCollisionCone* cone, _TBCollisionAABox* bounds, const float* motion,
                     const float* rotation, const float* centreOfRotation);
void bcConeGetStaticBounds(const _TBCollisionCone* cone, _TBCollisionAABox* bounds);
/// The cube of the list's bounding sphere, swept; rotation and centre are not used.
void bcTriListGetBounds(const _TBCollisionTriangleList* triList, _TBCollisionAABox* bounds, const float* motion,
                        const float* rotation, const float* centreOfRotation);
/// The union of the spheres' boxes (a list with no sphere gives the empty box at the origin).
void bcSphereListGetStaticBounds(const _TBCollisionSphereList* sphereList, _TBCollisionAABox* bounds);
void bcSphereListGetBounds(const _TBCollisionSphereList* sphereList, _TBCollisionAABox* bounds, const float* motion,
                           const float* rotation, const float* centreOfRotation);
/// Sets the list's bounding sphere: the mean of its vertices and the largest distance to one. A list
/// with no triangles gets radius 0 (no bounding sphere) and its centre at the origin.
void bcTriangleListSetBounds(_TBCollisionTriangleList* triList);
