// Collision primitives, the collision record and its flags, shared by the collision module, the
// rigid-body simulation and the maths module's geometry and inertia functions.
//
// Every pair test answers one question: primitive A moves by `motion` (and turns by `rotation` about
// `centreOfRotation`) during one step while primitive B stands still; do they touch, when first, and
// where. All of them share the signature of TBCollideFunc and these rules:
//  1. `a` is the moving primitive A, `b` the standing primitive B, both in one space.
//  2. `motion` (may be NULL: no translation) is A's displacement over the step.
//  3. `rotation` (may be NULL: no turn) is the quaternion A turns by about `centreOfRotation`.
//  4. `centreOfRotation` (may be NULL) is also A's reference point for `position`; NULL means the first
//     vector of A's structure (the world origin for a mesh as A).
//  5. Without motion and rotation a test is static: overlap now, `time` 0, never BCOLLRESULT_ATSTART.
//     A moving test that finds A and B touching at the start reports `time` 0 with BCOLLRESULT_ATSTART;
//     otherwise the first contact along the step, `time` in 0..1, `penetration` 0.
//  6. At most `maxCollisions` records are filled, from the first on; the result is how many. Only the
//     fields asked for by the flags are written (and the record's `flags`).
//  7. Points (`impact`, `position`) and `normal` get w = 1.
//  8. Beyond `maxCollisions` the simple tests keep the first contacts found, the mesh tests the best.
//  9. A test of A against B may run the test of B against A: B moves by -motion, turns by the inverse
//     rotation about the same centre, and each record's normal is negated, `impact` moved on by
//     motion x time and `position` set to centre + motion x time.
// No test reports an error or allocates. Pointer fields are 32-bit image pointers (bPtr32.h), so the
// structures and records have the same layout and size as on the console and copy with memcpy.
#pragma once
#include "bKernel/bPtr32.h"
#include "bMaths/mathsTypes.h"

struct _TBCollisionMesh;
struct _TBCollision;

/// A line segment from start to end (x, y, z of each are used; w is carried along).
struct _TBCollisionLine {
  TBVector start;
  TBVector end;
};
static_assert(sizeof(_TBCollisionLine) == 32, "a collision line is two four-float vectors");

/// A 2D line segment from start to end.
struct _TBCollisionLine2D {
  TBVector2D start;
  TBVector2D end;
};
static_assert(sizeof(_TBCollisionLine2D) == 16, "a 2D collision line is two two-float vectors");

/// The body-shape enumeration of the collision and simulation modules; bmSetMomentOfInertia chooses its
/// inertia formula by it. The volume kinds come solid and as a _SHELL; both share one collision type.
enum EBBodyType {
  EBBODY_POINT = 0,
  EBBODY_LINE = 1,
  EBBODY_TRIANGLE = 2,
  EBBODY_PLANE = 3,
  EBBODY_BOUNDEDPLANE = 4,
  EBBODY_MESH = 5,
  EBBODY_AACYLINDER = 6,
  EBBODY_AACYLINDER_SHELL = 7,
  EBBODY_CYLINDER = 8,
  EBBODY_CYLINDER_SHELL = 9,
  EBBODY_AABOX = 10,
  EBBODY_AABOX_SHELL = 11,
  EBBODY_BOX = 12,
  EBBODY_BOX_SHELL = 13,
  EBBODY_SPHERE = 14,
  EBBODY_SPHERE_SHELL = 15,
  EBBODY_AACAPSULE = 16,
  EBBODY_AACAPSULE_SHELL = 17,
  EBBODY_CAPSULE = 18,
  EBBODY_CAPSULE_SHELL = 19,
  EBBODY_COMBINED = 20,
  EBBODY_TRIANGLELIST = 21,
  EBBODY_AACONE = 22,
  EBBODY_AACONE_SHELL = 23,
  EBBODY_CONE = 24,
  EBBODY_CONE_SHELL = 25,
  EBBODY_USER = 26,
  EBBODY_NONE = 27,
  EBBODY_ALWAYS = 28,
  EBBODY_SPHERELIST = 29,
  EBBODY_TYPES = 30,
};

/// The narrow-phase kinds: the rows and columns of the pair-test table.
enum EBCollisionType {
  EBCOLLISION_POINT = 0,
  EBCOLLISION_LINE = 1,
  EBCOLLISION_TRIANGLE = 2,
  EBCOLLISION_PLANE = 3,
  EBCOLLISION_BOUNDEDPLANE = 4,
  EBCOLLISION_MESH = 5,
  EBCOLLISION_AACYLINDER = 6,
  EBCOLLISION_CYLINDER = 7,
  EBCOLLISION_AABOX = 8,
  EBCOLLISION_BOX = 9,
  EBCOLLISION_SPHERE = 10,
  EBCOLLISION_AACAPSULE = 11,
  EBCOLLISION_CAPSULE = 12,
  EBCOLLISION_COMBINED = 13,
  EBCOLLISION_TRILIST = 14,
  EBCOLLISION_AACONE = 15,
  EBCOLLISION_CONE = 16,
  EBCOLLISION_USER = 17,
  EBCOLLISION_NONE = 18,
  EBCOLLISION_ALWAYS = 19,
  EBCOLLISION_SPHERELIST = 20,
  EBCOLLISION_TYPES = 21,
};

/// The feature of a triangle a contact lies on. Edge 0 runs from vertex 0 to 1, edge 1 from 1 to 2,
/// edge 2 from 2 to 0.
enum EBTrianglePart {
  EBTRIANGLEPART_NONE = 0,
  EBTRIANGLEPART_VERT0 = 1,
  EBTRIANGLEPART_VERT1 = 2,
  EBTRIANGLEPART_VERT2 = 3,
  EBTRIANGLEPART_EDGE0 = 4,
  EBTRIANGLEPART_EDGE1 = 5,
  EBTRIANGLEPART_EDGE2 = 6,
  EBTRIANGLEPART_PLANE = 7,
  EBTRIANGLEPART_UNKNOWN = 8,
  EBTRIANGLEPART_NOOF = 9,
};

// --- Result bits of a record's flags ---
/// A and B already touch at the start of a moving test; never set by a static test.
#define BCOLLRESULT_ATSTART 0x1
/// Transient mark of the mesh code's redundant-contact removal; never left in a returned record.
#define BCOLLRESULT_REDUNDANT 0x4

// --- Test flags ---
#define BCOLLFLAG_TIME 0x1           ///< fill `time` (the dispatcher then clamps it into 0..1)
#define BCOLLFLAG_IMPACT 0x2         ///< fill `impact`
#define BCOLLFLAG_NORMAL 0x4         ///< fill `normal`
#define BCOLLFLAG_POSITION 0x8       ///< fill `position`
#define BCOLLFLAG_PENETRATION 0x10   ///< fill `penetration`
#define BCOLLFLAG_FACEID 0x40        ///< mesh tests copy the triangle's face id into `typeID2`
#define BCOLLFLAG_SOLID 0x100        ///< B is solid: A wholly inside B touches (set by bcCollide)
#define BCOLLFLAG_INSIDE 0x200       ///< A must stay inside B: contact when A is not strictly inside
#define BCOLLFLAG_RAWNORMAL 0x400    ///< leave the normal unnormalised
#define BCOLLFLAG_BOOLEAN 0x800      ///< yes or no: touching at the start returns 1 at once
#define BCOLLFLAG_ALLCONTACTS 0x1000 ///< the tests that honour it report every contact point found
#define BCOLLFLAG_INPLANE 0x2000     ///< internal: the point lies in the triangle's plane / lines coplanar
#define BCOLLFLAG_NOCAPS 0x4000      ///< internal: cylinder and cone line tests test the side wall only
#define BCOLLFLAG_NOEDGE0 0x10000000 ///< the triangle under test ignores contacts on edge 0
#define BCOLLFLAG_NOEDGE1 0x20000000 ///< ... on edge 1
#define BCOLLFLAG_NOEDGE2 0x40000000 ///< ... on edge 2
/// The top byte of the test flags belongs to the triangle under test.
#define BCOLLFLAG_TRIANGLEBYTE 0xFF000000u

// --- Primitives (every vector is four floats; points carry w = 1) ---
/// A point.
struct _TBCollisionPoint {
  TBVector position;
};
/// A one-sided triangle; normal is the unit normal of (v1 - v0) x (v2 - v1), with w = 1.
struct _TBCollisionTriangle {
  TBVector verts[3];
  TBVector normal;
};
/// A plane: x, y, z the unit normal, w the distance d; the solid half-space is normal . p <= d.
struct _TBCollisionPlane {
  TBVector normal;
};
/// An axis-aligned box, corners inclusive.
struct _TBCollisionAABox {
  TBVector min;
  TBVector max;
};
/// An oriented box: centre, rotation quaternion, half extents along the local axes.
struct _TBCollisionBox {
  TBVector position;
  TBQuaternion orientation;
  TBVector halfSize;
};
/// A sphere.
struct _TBCollisionSphere {
  union {
    TBVector centre;
    TBVector position;
  };
  float radius;
};
/// An upright cylinder: base is the centre of the bottom disc, the top disc lies `height` above it.
struct _TBCollisionAACylinder {
  TBVector base;
  float radius;
  float height;
};
/// The upright cylinder in its local frame (axis local +Y), turned by `orientation` about `base`.
struct _TBCollisionCylinder {
  TBVector base;
  union {
    TBQuaternion orientation;
    TBVector unitDirection;
  };
  float radius;
  float height;
};
/// An upright capsule: core segment from base straight up for `height`, surface `radius` from it.
struct _TBCollisionAACapsule {
  TBVector base;
  float radius;
  float height;
};
/// The capsule whose core segment runs from `base` along the orientation's local +Y for `height`.
struct _TBCollisionCapsule {
  TBVector base;
  TBQuaternion orientation;
  float radius;
  float height;
};
/// An upright cone on the bottom disc of centre `base`, apex `height` above it.
struct _TBCollisionAACone {
  TBVector base;
  float radius;
  float height;
};
/// The upright cone in its local frame, turned by `orientation` about `base`.
struct _TBCollisionCone {
  TBVector base;
  TBQuaternion orientation;
  float radius;
  float height;
};
/// A set of triangles with an optional bounding sphere (radius 0 = none) and optional per-triangle
/// boxes; `flags` is merged into the test flags of each triangle test.
struct _TBCollisionTriangleList {
  int noof;
  float boundingRadius;
  int flags;
  int pad;
  TBVector centreOfMass;
  int padList;
  TBPtr32<_TBCollisionTriangle> list;
  int padBoundsList;
  TBPtr32<_TBCollisionAABox> boundsList;
};
/// A bounded plane: the triangle list of its two triangles, held in one block; tests see `header`.
struct _TBCollisionBoundedPlane {
  _TBCollisionTriangleList header;
  _TBCollisionTriangle tri0;
  _TBCollisionTriangle tri1;
};
/// A union of spheres.
struct _TBCollisionSphereList {
  int noof;
  TBPtr32<_TBCollisionSphere> list;
};

/// The pair-test signature; see the rules at the top of this file.
typedef int (*TBCollideFunc)(const void* a, const void* b, const float* motion, const float* rotation,
                             const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                             int maxCollisions);
/// A kind's bounds over a step (motion, rotation and centre as for the pair tests).
typedef void (*TBBoundsFunc)(const void* primitive, _TBCollisionAABox* bounds, const float* motion,
                             const float* rotation, const float* centreOfRotation);
/// A kind's bounds at rest.
typedef void (*TBStaticBoundsFunc)(const void* primitive, _TBCollisionAABox* bounds);

/// A primitive whose tests and mass properties its owner supplies; the dispatcher has no entries for it.
struct _TBCollisionUser {
  TBPtr32<void> context;
  TBPtr32<void> setMOIFunc;
  TBPtr32<void> centreOfMassFunc;
  TBPtr32<void> collideFunc;
  TBPtr32<void> staticBoundsFunc;
  TBPtr32<void> drawFunc;
};

// --- The collision record ---
/// Which mesh and triangle each side of a contact came from.
struct _TBCollision3DSpecific {
  TBPtr32<_TBCollisionMesh> mesh1;
  int pad;
  unsigned short tri1;
  unsigned short trianglePart1;  // EBTrianglePart
  unsigned int typeID1;
  TBPtr32<_TBCollisionMesh> mesh2;
  int pad2;
  unsigned short tri2;
  unsigned short trianglePart2;
  unsigned int typeID2;
};
/// Which line of a poly-line each side of a planar contact came from.
struct _TBCollision2DSpecific {
  int line1;
  int line2;
  int pad[3];
  int pad2[3];
};
static_assert(sizeof(_TBCollision3DSpecific) == 32 && sizeof(_TBCollision2DSpecific) == 32,
              "the two record tails share 32 bytes");

/// One contact; arrays of them are the output of every pair test.
struct _TBCollision {
  float time;       ///< fraction of the step (0..1) at which A first touches B; BCOLLFLAG_TIME
  float u, v;       ///< free for the individual tests
  unsigned int flags;  ///< BCOLLRESULT_ bits
  TBVector impact;     ///< contact point at `time`; BCOLLFLAG_IMPACT
  TBVector normal;     ///< from B towards A; BCOLLFLAG_NORMAL
  TBVector position;   ///< A's reference point at `time`; BCOLLFLAG_POSITION
  float penetration;   ///< how deep A lies in B; BCOLLFLAG_PENETRATION
  int pad;
  TBPtr32<void> userContext;  ///< the caller's; never touched by the tests
  int pad2;
  union {
    _TBCollision3DSpecific info3D;
    _TBCollision2DSpecific info2D;
  };
};
static_assert(sizeof(_TBCollision) == 112, "a collision record is 112 bytes");

/// The block through which a primitive-against-mesh test drives the mesh walk.
struct _TBCollisionParameters {
  const float* motion;
  const float* invMotion;  ///< reciprocal of each motion component (0 where it is 0), or NULL
  const float* rotation;
  const float* centreOfRotation;
  int flags;
  _TBCollision* collisionInfo;
  int maxCollisions;
  const void* primitive;
  int collisions;
  _TBCollisionAABox objectBounds;  ///< A's bounds over the step in mesh space
};

/// Bytes of primitive data a copy of each collision type takes; 0 for no data, -1 where a copy fails.
inline constexpr int bColSizeList[EBCOLLISION_TYPES] = {
    16,   // POINT
    32,   // LINE
    64,   // TRIANGLE
    16,   // PLANE
    48,   // BOUNDEDPLANE: the triangle-list header
    496,  // MESH: the mesh header
    24,   // AACYLINDER
    40,   // CYLINDER
    32,   // AABOX
    48,   // BOX
    20,   // SPHERE
    24,   // AACAPSULE
    40,   // CAPSULE
    -1,   // COMBINED
    48,   // TRILIST
    24,   // AACONE
    40,   // CONE
    -1,   // USER
    0,    // NONE
    0,    // ALWAYS
    -1,   // SPHERELIST
};
static_assert(sizeof(_TBCollisionPoint) == bColSizeList[EBCOLLISION_POINT]);
static_assert(sizeof(_TBCollisionLine) == bColSizeList[EBCOLLISION_LINE]);
static_assert(sizeof(_TBCollisionTriangle) == bColSizeList[EBCOLLISION_TRIANGLE]);
static_assert(sizeof(_TBCollisionPlane) == bColSizeList[EBCOLLISION_PLANE]);
static_assert(sizeof(_TBCollisionTriangleList) == bColSizeList[EBCOLLISION_BOUNDEDPLANE]);
static_assert(sizeof(_TBCollisionAACylinder) == bColSizeList[EBCOLLISION_AACYLINDER]);
static_assert(sizeof(_TBCollisionCylinder) == bColSizeList[EBCOLLISION_CYLINDER]);
static_assert(sizeof(_TBCollisionAABox) == bColSizeList[EBCOLLISION_AABOX]);
static_assert(sizeof(_TBCollisionBox) == bColSizeList[EBCOLLISION_BOX]);
static_assert(sizeof(_TBCollisionSphere) == bColSizeList[EBCOLLISION_SPHERE]);
static_assert(sizeof(_TBCollisionAACapsule) == bColSizeList[EBCOLLISION_AACAPSULE]);
static_assert(sizeof(_TBCollisionCapsule) == bColSizeList[EBCOLLISION_CAPSULE]);
static_assert(sizeof(_TBCollisionTriangleList) == bColSizeList[EBCOLLISION_TRILIST]);
static_assert(sizeof(_TBCollisionAACone) == bColSizeList[EBCOLLISION_AACONE]);
static_assert(sizeof(_TBCollisionCone) == bColSizeList[EBCOLLISION_CONE]);
static_assert(sizeof(_TBCollisionBoundedPlane) == 48 + 2 * 64, "a bounded plane holds its two triangles");
static_assert(sizeof(_TBCollisionSphereList) == 8 && sizeof(_TBCollisionUser) == 24);

// --- Adapters: one primitive against each member of a triangle list or a sphere list ---
/// A (of body type `type`) against every triangle of the list B; records get a null mesh2 and tri2 =
/// the triangle's index. Returns the records filled, 0 when A's kind has no triangle test.
int bcCollidePrimTriList(unsigned int type, const void* a, const _TBCollisionTriangleList* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags,
                         _TBCollision* collisionInfo, int maxCollisions);
/// Every triangle of the moving list A against B (of body type `type`); records get a null mesh1 and
/// tri1 = the triangle's index.
int bcCollideTriListPrim(unsigned int type, const _TBCollisionTriangleList* a, const void* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags,
                         _TBCollision* collisionInfo, int maxCollisions);
/// A against every sphere of the list B, in order.
int bcCollidePrimSphereList(unsigned int type, const void* a, const _TBCollisionSphereList* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions);
/// Every sphere of the moving list A, in order, against B.
int bcCollideSphereListPrim(unsigned int type, const _TBCollisionSphereList* a, const void* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions);

// The inline entries: each forwards its arguments to an adapter with the body type of the other side.
#define BC_PRIM_TRILIST_ENTRY(name, primType, bodyType)                                                       \
  inline int name(const primType* a, const _TBCollisionTriangleList* b, const float* motion,                  \
                  const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo, \
                  int maxCollisions) {                                                                        \
    return bcCollidePrimTriList(bodyType, a, b, motion, rotation, centreOfRotation, flags, collisionInfo,     \
                                maxCollisions);                                                               \
  }
#define BC_TRILIST_PRIM_ENTRY(name, primType, bodyType)                                                       \
  inline int name(const _TBCollisionTriangleList* a, const primType* b, const float* motion,                  \
                  const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo, \
                  int maxCollisions) {                                                                        \
    return bcCollideTriListPrim(bodyType, a, b, motion, rotation, centreOfRotation, flags, collisionInfo,     \
                                maxCollisions);                                                               \
  }
#define BC_PRIM_SPHERELIST_ENTRY(name, primType, bodyType)                                                    \
  inline int name(const primType* a, const _TBCollisionSphereList* b, const float* motion,                    \
                  const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo, \
                  int maxCollisions) {                                                                        \
    return bcCollidePrimSphereList(bodyType, a, b, motion, rotation, centreOfRotation, flags, collisionInfo,  \
                                   maxCollisions);                                                            \
  }
#define BC_SPHERELIST_PRIM_ENTRY(name, primType, bodyType)                                                    \
  inline int name(const _TBCollisionSphereList* a, const primType* b, const float* motion,                    \
                  const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo, \
                  int maxCollisions) {                                                                        \
    return bcCollideSphereListPrim(bodyType, a, b, motion, rotation, centreOfRotation, flags, collisionInfo,  \
                                   maxCollisions);                                                            \
  }

BC_PRIM_TRILIST_ENTRY(bcCollidePointTriList, _TBCollisionPoint, EBBODY_POINT)
BC_PRIM_TRILIST_ENTRY(bcCollideLineTriList, _TBCollisionLine, EBBODY_LINE)
BC_PRIM_TRILIST_ENTRY(bcCollideTriangleTriList, _TBCollisionTriangle, EBBODY_TRIANGLE)
BC_PRIM_TRILIST_ENTRY(bcCollideAABoxTriList, _TBCollisionAABox, EBBODY_AABOX)
BC_PRIM_TRILIST_ENTRY(bcCollideBoxTriList, _TBCollisionBox, EBBODY_BOX)
BC_PRIM_TRILIST_ENTRY(bcCollideSphereTriList, _TBCollisionSphere, EBBODY_SPHERE)
BC_PRIM_TRILIST_ENTRY(bcCollideAACylinderTriList, _TBCollisionAACylinder, EBBODY_AACYLINDER)
BC_PRIM_TRILIST_ENTRY(bcCollideCylinderTriList, _TBCollisionCylinder, EBBODY_CYLINDER)
BC_PRIM_TRILIST_ENTRY(bcCollideAACapsuleTriList, _TBCollisionAACapsule, EBBODY_AACAPSULE)
BC_PRIM_TRILIST_ENTRY(bcCollideCapsuleTriList, _TBCollisionCapsule, EBBODY_CAPSULE)
BC_PRIM_TRILIST_ENTRY(bcCollideAAConeTriList, _TBCollisionAACone, EBBODY_AACONE)
BC_PRIM_TRILIST_ENTRY(bcCollideConeTriList, _TBCollisionCone, EBBODY_CONE)
BC_PRIM_TRILIST_ENTRY(bcCollideMeshTriList, _TBCollisionMesh, EBBODY_MESH)

BC_TRILIST_PRIM_ENTRY(bcCollideTriListPoint, _TBCollisionPoint, EBBODY_POINT)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListLine, _TBCollisionLine, EBBODY_LINE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListTriangle, _TBCollisionTriangle, EBBODY_TRIANGLE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListPlane, _TBCollisionPlane, EBBODY_PLANE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListAABox, _TBCollisionAABox, EBBODY_AABOX)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListBox, _TBCollisionBox, EBBODY_BOX)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListSphere, _TBCollisionSphere, EBBODY_SPHERE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListAACylinder, _TBCollisionAACylinder, EBBODY_AACYLINDER)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListCylinder, _TBCollisionCylinder, EBBODY_CYLINDER)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListAACapsule, _TBCollisionAACapsule, EBBODY_AACAPSULE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListCapsule, _TBCollisionCapsule, EBBODY_CAPSULE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListAACone, _TBCollisionAACone, EBBODY_AACONE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListCone, _TBCollisionCone, EBBODY_CONE)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListMesh, _TBCollisionMesh, EBBODY_MESH)
BC_TRILIST_PRIM_ENTRY(bcCollideTriListTriList, _TBCollisionTriangleList, EBBODY_TRIANGLELIST)

BC_PRIM_SPHERELIST_ENTRY(bcCollidePointSphereList, _TBCollisionPoint, EBBODY_POINT)
BC_PRIM_SPHERELIST_ENTRY(bcCollideLineSphereList, _TBCollisionLine, EBBODY_LINE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideTriangleSphereList, _TBCollisionTriangle, EBBODY_TRIANGLE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideAABoxSphereList, _TBCollisionAABox, EBBODY_AABOX)
BC_PRIM_SPHERELIST_ENTRY(bcCollideBoxSphereList, _TBCollisionBox, EBBODY_BOX)
BC_PRIM_SPHERELIST_ENTRY(bcCollideSphereSphereList, _TBCollisionSphere, EBBODY_SPHERE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideAACylinderSphereList, _TBCollisionAACylinder, EBBODY_AACYLINDER)
BC_PRIM_SPHERELIST_ENTRY(bcCollideCylinderSphereList, _TBCollisionCylinder, EBBODY_CYLINDER)
BC_PRIM_SPHERELIST_ENTRY(bcCollideAACapsuleSphereList, _TBCollisionAACapsule, EBBODY_AACAPSULE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideCapsuleSphereList, _TBCollisionCapsule, EBBODY_CAPSULE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideAAConeSphereList, _TBCollisionAACone, EBBODY_AACONE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideConeSphereList, _TBCollisionCone, EBBODY_CONE)
BC_PRIM_SPHERELIST_ENTRY(bcCollideMeshSphereList, _TBCollisionMesh, EBBODY_MESH)
BC_PRIM_SPHERELIST_ENTRY(bcCollideTriListSphereList, _TBCollisionTriangleList, EBBODY_TRIANGLELIST)

BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListPoint, _TBCollisionPoint, EBBODY_POINT)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListLine, _TBCollisionLine, EBBODY_LINE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListTriangle, _TBCollisionTriangle, EBBODY_TRIANGLE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListPlane, _TBCollisionPlane, EBBODY_PLANE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListAABox, _TBCollisionAABox, EBBODY_AABOX)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListBox, _TBCollisionBox, EBBODY_BOX)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListSphere, _TBCollisionSphere, EBBODY_SPHERE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListAACylinder, _TBCollisionAACylinder, EBBODY_AACYLINDER)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListCylinder, _TBCollisionCylinder, EBBODY_CYLINDER)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListAACapsule, _TBCollisionAACapsule, EBBODY_AACAPSULE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListCapsule, _TBCollisionCapsule, EBBODY_CAPSULE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListAACone, _TBCollisionAACone, EBBODY_AACONE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListCone, _TBCollisionCone, EBBODY_CONE)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListMesh, _TBCollisionMesh, EBBODY_MESH)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListTriList, _TBCollisionTriangleList, EBBODY_TRIANGLELIST)
BC_SPHERELIST_PRIM_ENTRY(bcCollideSphereListSphereList, _TBCollisionSphereList, EBBODY_SPHERELIST)
