// The pair-test dispatcher: the tables that pick a test for two collision types, bcCollide itself,
// the NONE and ALWAYS tests, and the adapters that meet triangle lists and sphere lists member by
// member.
#include <array>

#include "bCollision/collAABox.h"
#include "bCollision/collAACapsule.h"
#include "bCollision/collAACone.h"
#include "bCollision/collAACylinder.h"
#include "bCollision/collBox.h"
#include "bCollision/collCone.h"
#include "bCollision/collConeAsCylinder.h"
#include "bCollision/collTriangle.h"
#include "bCollision/collCapsule.h"
#include "bCollision/collCylinder.h"
#include "bCollision/collLine.h"
#include "bCollision/collMesh.h"
#include "bCollision/collPoint.h"
#include "bCollision/collSphere.h"
#include "colInternal.h"
#include "colTestInternal.h"
#include "colWide512.h"

using namespace bcol;

// Takes the address of a bcCollideEntry instantiation made for one pair of geometry types and one
// test. The test is a template argument, so every use with the same three arguments gives the same
// pointer, which lets CollideBoxes compare a table cell with BC_ENTRY. The results share the
// TBCollideFunc signature, with untyped geometry pointers, so tests for different types can sit in
// one array.
#define BC_ENTRY(TA, TB, f) (&bcCollideEntry<TA, TB, f>)
// The same wrapping for the bounds functions that take motion, rotation and centre, so that
// bColPrimBoundsList can hold one pointer type for all kinds.
#define BC_BOUNDS(T, f) (&bcBoundsEntry<T, f>)
// The wrapping for the bounds functions of bColPrimStaticBoundsList. They have a pointer type of
// their own, so an entry cannot be put in the wrong one of the two bounds tables by mistake.
#define BC_STATIC_BOUNDS(T, f) (&bcStaticBoundsEntry<T, f>)

// These are plain aliases, not new types: BC_ENTRY written with TBox and BC_ENTRY written with
// _TBCollisionBox name the same instantiation. The pointer comparison in CollideBoxes depends on
// that, since the table uses the short name and the comparison uses the long one.
typedef _TBCollisionPoint TPoint;
typedef _TBCollisionLine TLine;
typedef _TBCollisionTriangle TTriangle;
typedef _TBCollisionPlane TPlane;
typedef _TBCollisionMesh TMesh;
typedef _TBCollisionAACylinder TAACylinder;
typedef _TBCollisionCylinder TCylinder;
typedef _TBCollisionAABox TAABox;
typedef _TBCollisionBox TBox;
typedef _TBCollisionSphere TSphere;
typedef _TBCollisionAACapsule TAACapsule;
typedef _TBCollisionCapsule TCapsule;
typedef _TBCollisionTriangleList TTriList;
typedef _TBCollisionAACone TAACone;
typedef _TBCollisionCone TCone;
typedef _TBCollisionSphereList TSphereList;

namespace {

// Each row is 32 cells wide although there are only 21 collision types, so a cell is found with a
// shift and an OR: (a << 5) | b. That gives 21 * 32 = 672 cells. The formula holds only while
// every collision type stays below 32; a larger b would spill into the next row.
constexpr int kCells = EBCOLLISION_TYPES * 32;

// One line of the pair list. The order of the two types matters: a is the side that moves and
// picks the row, b is the side it moves against and picks the column. Sphere against box and box
// against sphere are therefore two entries with two different tests.
struct PairTest {
  EBCollisionType a, b;
  TBCollideFunc f;
};

// Every pair test of the table, by A's and B's collision type. A bounded plane is tested as the
// triangle list in its header, so its row and column are copied from the TRILIST ones; the NONE and
// ALWAYS cells follow from rules (BuildTable). A pair absent here has no test.
constexpr PairTest kPairTests[] = {
    // a moving point
    {EBCOLLISION_POINT, EBCOLLISION_POINT, BC_ENTRY(TPoint, TPoint, bcCollidePointPoint)},
    {EBCOLLISION_POINT, EBCOLLISION_LINE, BC_ENTRY(TPoint, TLine, bcCollidePointLine)},
    {EBCOLLISION_POINT, EBCOLLISION_TRIANGLE, BC_ENTRY(TPoint, TTriangle, bcCollidePointTriangle)},
    {EBCOLLISION_POINT, EBCOLLISION_PLANE, BC_ENTRY(TPoint, TPlane, bcCollidePointPlane)},
    {EBCOLLISION_POINT, EBCOLLISION_AACYLINDER, BC_ENTRY(TPoint, TAACylinder, bcCollidePointAACylinder)},
    {EBCOLLISION_POINT, EBCOLLISION_CYLINDER, BC_ENTRY(TPoint, TCylinder, bcCollidePointCylinder)},
    {EBCOLLISION_POINT, EBCOLLISION_AABOX, BC_ENTRY(TPoint, TAABox, bcCollidePointAABox)},
    {EBCOLLISION_POINT, EBCOLLISION_BOX, BC_ENTRY(TPoint, TBox, bcCollidePointBox)},
    {EBCOLLISION_POINT, EBCOLLISION_SPHERE, BC_ENTRY(TPoint, TSphere, bcCollidePointSphere)},
    {EBCOLLISION_POINT, EBCOLLISION_AACAPSULE, BC_ENTRY(TPoint, TAACapsule, bcCollidePointAACapsule)},
    {EBCOLLISION_POINT, EBCOLLISION_CAPSULE, BC_ENTRY(TPoint, TCapsule, bcCollidePointCapsule)},
    {EBCOLLISION_POINT, EBCOLLISION_AACONE, BC_ENTRY(TPoint, TAACone, bcCollidePointAACone)},
    {EBCOLLISION_POINT, EBCOLLISION_CONE, BC_ENTRY(TPoint, TCone, bcCollidePointCone)},
    {EBCOLLISION_POINT, EBCOLLISION_MESH, BC_ENTRY(TPoint, TMesh, bcCollidePointMesh)},
    // a moving segment
    {EBCOLLISION_LINE, EBCOLLISION_POINT, BC_ENTRY(TLine, TPoint, bcCollideLinePoint)},
    {EBCOLLISION_LINE, EBCOLLISION_LINE, BC_ENTRY(TLine, TLine, bcCollideLineLine)},
    {EBCOLLISION_LINE, EBCOLLISION_TRIANGLE, BC_ENTRY(TLine, TTriangle, bcCollideLineTriangle)},
    {EBCOLLISION_LINE, EBCOLLISION_PLANE, BC_ENTRY(TLine, TPlane, bcCollideLinePlane)},
    {EBCOLLISION_LINE, EBCOLLISION_AACYLINDER, BC_ENTRY(TLine, TAACylinder, bcCollideLineAACylinder)},
    {EBCOLLISION_LINE, EBCOLLISION_CYLINDER, BC_ENTRY(TLine, TCylinder, bcCollideLineCylinder)},
    {EBCOLLISION_LINE, EBCOLLISION_AABOX, BC_ENTRY(TLine, TAABox, bcCollideLineAABox)},
    {EBCOLLISION_LINE, EBCOLLISION_BOX, BC_ENTRY(TLine, TBox, bcCollideLineBox)},
    {EBCOLLISION_LINE, EBCOLLISION_SPHERE, BC_ENTRY(TLine, TSphere, bcCollideLineSphere)},
    {EBCOLLISION_LINE, EBCOLLISION_AACAPSULE, BC_ENTRY(TLine, TAACapsule, bcCollideLineAACapsule)},
    {EBCOLLISION_LINE, EBCOLLISION_CAPSULE, BC_ENTRY(TLine, TCapsule, bcCollideLineCapsule)},
    {EBCOLLISION_LINE, EBCOLLISION_AACONE, BC_ENTRY(TLine, TAACone, bcCollideLineAACone)},
    {EBCOLLISION_LINE, EBCOLLISION_CONE, BC_ENTRY(TLine, TCone, bcCollideLineCone)},
    {EBCOLLISION_LINE, EBCOLLISION_MESH, BC_ENTRY(TLine, TMesh, bcCollideLineMesh)},
    // a moving oriented cylinder
    {EBCOLLISION_CYLINDER, EBCOLLISION_POINT, BC_ENTRY(TCylinder, TPoint, bcCollideCylinderPoint)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_TRIANGLE, BC_ENTRY(TCylinder, TTriangle, bcCollideCylinderTriangle)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_MESH, BC_ENTRY(TCylinder, TMesh, bcCollideCylinderMesh)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_LINE, BC_ENTRY(TCylinder, TLine, bcCollideCylinderLine)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_SPHERE, BC_ENTRY(TCylinder, TSphere, bcCollideCylinderSphere)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_PLANE, BC_ENTRY(TCylinder, TPlane, bcCollideCylinderPlane)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_AABOX, BC_ENTRY(TCylinder, TAABox, bcCollideCylinderAABox)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_BOX, BC_ENTRY(TCylinder, TBox, bcCollideCylinderBox)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_AACYLINDER, BC_ENTRY(TCylinder, TAACylinder, bcCollideCylinderAACylinder)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_CYLINDER, BC_ENTRY(TCylinder, TCylinder, bcCollideCylinderCylinder)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_AACAPSULE, BC_ENTRY(TCylinder, TAACapsule, bcCollideCylinderAACapsule)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_CAPSULE, BC_ENTRY(TCylinder, TCapsule, bcCollideCylinderCapsule)},
    // a moving sphere
    {EBCOLLISION_SPHERE, EBCOLLISION_POINT, BC_ENTRY(TSphere, TPoint, bcCollideSpherePoint)},
    {EBCOLLISION_SPHERE, EBCOLLISION_LINE, BC_ENTRY(TSphere, TLine, bcCollideSphereLine)},
    {EBCOLLISION_SPHERE, EBCOLLISION_PLANE, BC_ENTRY(TSphere, TPlane, bcCollideSpherePlane)},
    {EBCOLLISION_SPHERE, EBCOLLISION_SPHERE, BC_ENTRY(TSphere, TSphere, bcCollideSphereSphere)},
    {EBCOLLISION_SPHERE, EBCOLLISION_AACYLINDER, BC_ENTRY(TSphere, TAACylinder, bcCollideSphereAACylinder)},
    {EBCOLLISION_SPHERE, EBCOLLISION_CYLINDER, BC_ENTRY(TSphere, TCylinder, bcCollideSphereCylinder)},
    {EBCOLLISION_SPHERE, EBCOLLISION_AACAPSULE, BC_ENTRY(TSphere, TAACapsule, bcCollideSphereAACapsule)},
    {EBCOLLISION_SPHERE, EBCOLLISION_CAPSULE, BC_ENTRY(TSphere, TCapsule, bcCollideSphereCapsule)},
    {EBCOLLISION_SPHERE, EBCOLLISION_TRIANGLE, BC_ENTRY(TSphere, TTriangle, bcCollideSphereTriangle)},
    {EBCOLLISION_SPHERE, EBCOLLISION_AACONE, BC_ENTRY(TSphere, TAACone, bcCollideSphereAACone)},
    {EBCOLLISION_SPHERE, EBCOLLISION_CONE, BC_ENTRY(TSphere, TCone, bcCollideSphereCone)},
    {EBCOLLISION_SPHERE, EBCOLLISION_MESH, BC_ENTRY(TSphere, TMesh, bcCollideSphereMesh)},
    {EBCOLLISION_SPHERE, EBCOLLISION_AABOX, BC_ENTRY(TSphere, TAABox, bcCollideSphereAABox)},
    {EBCOLLISION_SPHERE, EBCOLLISION_BOX, BC_ENTRY(TSphere, TBox, bcCollideSphereBox)},
    // a moving upright capsule (the rest with the capsule, cylinder and triangle tests)
    {EBCOLLISION_AACAPSULE, EBCOLLISION_POINT, BC_ENTRY(TAACapsule, TPoint, bcCollideAACapsulePoint)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_LINE, BC_ENTRY(TAACapsule, TLine, bcCollideAACapsuleLine)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_SPHERE, BC_ENTRY(TAACapsule, TSphere, bcCollideAACapsuleSphere)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_PLANE, BC_ENTRY(TAACapsule, TPlane, bcCollideAACapsulePlane)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_AABOX, BC_ENTRY(TAACapsule, TAABox, bcCollideAACapsuleAABox)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_AACAPSULE, BC_ENTRY(TAACapsule, TAACapsule, bcCollideAACapsuleAACapsule)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_CAPSULE, BC_ENTRY(TAACapsule, TCapsule, bcCollideAACapsuleCapsule)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_TRIANGLE, BC_ENTRY(TAACapsule, TTriangle, bcCollideAACapsuleTriangle)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_MESH, BC_ENTRY(TAACapsule, TMesh, bcCollideAACapsuleMesh)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_BOX, BC_ENTRY(TAACapsule, TBox, bcCollideAACapsuleBox)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_AACYLINDER,
     BC_ENTRY(TAACapsule, TAACylinder, bcCollideAACapsuleAACylinder)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_CYLINDER, BC_ENTRY(TAACapsule, TCylinder, bcCollideAACapsuleCylinder)},
    // a moving oriented capsule (the rest with the box, cylinder and triangle tests)
    {EBCOLLISION_CAPSULE, EBCOLLISION_POINT, BC_ENTRY(TCapsule, TPoint, bcCollideCapsulePoint)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_LINE, BC_ENTRY(TCapsule, TLine, bcCollideCapsuleLine)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_SPHERE, BC_ENTRY(TCapsule, TSphere, bcCollideCapsuleSphere)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_PLANE, BC_ENTRY(TCapsule, TPlane, bcCollideCapsulePlane)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_AACAPSULE, BC_ENTRY(TCapsule, TAACapsule, bcCollideCapsuleAACapsule)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_CAPSULE, BC_ENTRY(TCapsule, TCapsule, bcCollideCapsuleCapsule)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_TRIANGLE, BC_ENTRY(TCapsule, TTriangle, bcCollideCapsuleTriangle)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_MESH, BC_ENTRY(TCapsule, TMesh, bcCollideCapsuleMesh)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_AABOX, BC_ENTRY(TCapsule, TAABox, bcCollideCapsuleAABox)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_BOX, BC_ENTRY(TCapsule, TBox, bcCollideCapsuleBox)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_AACYLINDER, BC_ENTRY(TCapsule, TAACylinder, bcCollideCapsuleAACylinder)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_CYLINDER, BC_ENTRY(TCapsule, TCylinder, bcCollideCapsuleCylinder)},
    // a moving upright cylinder (the rest with the box, capsule and triangle tests)
    {EBCOLLISION_AACYLINDER, EBCOLLISION_POINT, BC_ENTRY(TAACylinder, TPoint, bcCollideAACylinderPoint)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_LINE, BC_ENTRY(TAACylinder, TLine, bcCollideAACylinderLine)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_SPHERE, BC_ENTRY(TAACylinder, TSphere, bcCollideAACylinderSphere)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_PLANE, BC_ENTRY(TAACylinder, TPlane, bcCollideAACylinderPlane)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_TRIANGLE, BC_ENTRY(TAACylinder, TTriangle, bcCollideAACylinderTriangle)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_MESH, BC_ENTRY(TAACylinder, TMesh, bcCollideAACylinderMesh)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_AACYLINDER,
     BC_ENTRY(TAACylinder, TAACylinder, bcCollideAACylinderAACylinder)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_AABOX, BC_ENTRY(TAACylinder, TAABox, bcCollideAACylinderAABox)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_BOX, BC_ENTRY(TAACylinder, TBox, bcCollideAACylinderBox)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_CYLINDER, BC_ENTRY(TAACylinder, TCylinder, bcCollideAACylinderCylinder)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_AACAPSULE,
     BC_ENTRY(TAACylinder, TAACapsule, bcCollideAACylinderAACapsule)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_CAPSULE, BC_ENTRY(TAACylinder, TCapsule, bcCollideAACylinderCapsule)},
    // a moving triangle
    {EBCOLLISION_TRIANGLE, EBCOLLISION_POINT, BC_ENTRY(TTriangle, TPoint, bcCollideTrianglePoint)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_LINE, BC_ENTRY(TTriangle, TLine, bcCollideTriangleLine)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_TRIANGLE, BC_ENTRY(TTriangle, TTriangle, bcCollideTriangleTriangle)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_PLANE, BC_ENTRY(TTriangle, TPlane, bcCollideTrianglePlane)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_MESH, BC_ENTRY(TTriangle, TMesh, bcCollideTriangleMesh)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_AACYLINDER, BC_ENTRY(TTriangle, TAACylinder, bcCollideTriangleAACylinder)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_CYLINDER, BC_ENTRY(TTriangle, TCylinder, bcCollideTriangleCylinder)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_AABOX, BC_ENTRY(TTriangle, TAABox, bcCollideTriangleAABox)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_BOX, BC_ENTRY(TTriangle, TBox, bcCollideTriangleBox)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_SPHERE, BC_ENTRY(TTriangle, TSphere, bcCollideTriangleSphere)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_AACAPSULE, BC_ENTRY(TTriangle, TAACapsule, bcCollideTriangleAACapsule)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_CAPSULE, BC_ENTRY(TTriangle, TCapsule, bcCollideTriangleCapsule)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_AACONE, BC_ENTRY(TTriangle, TAACone, bcCollideTriangleAACone)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_CONE, BC_ENTRY(TTriangle, TCone, bcCollideTriangleCone)},
    // a moving upright box (the cylinder and oriented capsule cells with those tests)
    {EBCOLLISION_AABOX, EBCOLLISION_POINT, BC_ENTRY(TAABox, TPoint, bcCollideAABoxPoint)},
    {EBCOLLISION_AABOX, EBCOLLISION_LINE, BC_ENTRY(TAABox, TLine, bcCollideAABoxLine)},
    {EBCOLLISION_AABOX, EBCOLLISION_TRIANGLE, BC_ENTRY(TAABox, TTriangle, bcCollideAABoxTriangle)},
    {EBCOLLISION_AABOX, EBCOLLISION_PLANE, BC_ENTRY(TAABox, TPlane, bcCollideAABoxPlane)},
    {EBCOLLISION_AABOX, EBCOLLISION_MESH, BC_ENTRY(TAABox, TMesh, bcCollideAABoxMesh)},
    {EBCOLLISION_AABOX, EBCOLLISION_AABOX, BC_ENTRY(TAABox, TAABox, bcCollideAABoxAABox)},
    {EBCOLLISION_AABOX, EBCOLLISION_BOX, BC_ENTRY(TAABox, TBox, bcCollideAABoxBox)},
    {EBCOLLISION_AABOX, EBCOLLISION_SPHERE, BC_ENTRY(TAABox, TSphere, bcCollideAABoxSphere)},
    {EBCOLLISION_AABOX, EBCOLLISION_AACAPSULE, BC_ENTRY(TAABox, TAACapsule, bcCollideAABoxAACapsule)},
    {EBCOLLISION_AABOX, EBCOLLISION_AACONE, BC_ENTRY(TAABox, TAACone, bcCollideAABoxAACone)},
    {EBCOLLISION_AABOX, EBCOLLISION_CONE, BC_ENTRY(TAABox, TCone, bcCollideAABoxCone)},
    // a moving oriented box (the cylinder and capsule cells with those tests)
    {EBCOLLISION_BOX, EBCOLLISION_POINT, BC_ENTRY(TBox, TPoint, bcCollideBoxPoint)},
    {EBCOLLISION_BOX, EBCOLLISION_LINE, BC_ENTRY(TBox, TLine, bcCollideBoxLine)},
    {EBCOLLISION_BOX, EBCOLLISION_TRIANGLE, BC_ENTRY(TBox, TTriangle, bcCollideBoxTriangle)},
    {EBCOLLISION_BOX, EBCOLLISION_PLANE, BC_ENTRY(TBox, TPlane, bcCollideBoxPlane)},
    {EBCOLLISION_BOX, EBCOLLISION_MESH, BC_ENTRY(TBox, TMesh, bcCollideBoxMesh)},
    {EBCOLLISION_BOX, EBCOLLISION_AABOX, BC_ENTRY(TBox, TAABox, bcCollideBoxAABox)},
    {EBCOLLISION_BOX, EBCOLLISION_BOX, BC_ENTRY(TBox, TBox, bcCollideBoxBox)},
    {EBCOLLISION_BOX, EBCOLLISION_SPHERE, BC_ENTRY(TBox, TSphere, bcCollideBoxSphere)},
    {EBCOLLISION_BOX, EBCOLLISION_AACONE, BC_ENTRY(TBox, TAACone, bcCollideBoxAACone)},
    {EBCOLLISION_BOX, EBCOLLISION_CONE, BC_ENTRY(TBox, TCone, bcCollideBoxCone)},
    // a moving upright cone
    {EBCOLLISION_AACONE, EBCOLLISION_POINT, BC_ENTRY(TAACone, TPoint, bcCollideAAConePoint)},
    {EBCOLLISION_AACONE, EBCOLLISION_LINE, BC_ENTRY(TAACone, TLine, bcCollideAAConeLine)},
    {EBCOLLISION_AACONE, EBCOLLISION_TRIANGLE, BC_ENTRY(TAACone, TTriangle, bcCollideAAConeTriangle)},
    {EBCOLLISION_AACONE, EBCOLLISION_PLANE, BC_ENTRY(TAACone, TPlane, bcCollideAAConePlane)},
    {EBCOLLISION_AACONE, EBCOLLISION_MESH, BC_ENTRY(TAACone, TMesh, bcCollideAAConeMesh)},
    {EBCOLLISION_AACONE, EBCOLLISION_AABOX, BC_ENTRY(TAACone, TAABox, bcCollideAAConeAABox)},
    {EBCOLLISION_AACONE, EBCOLLISION_BOX, BC_ENTRY(TAACone, TBox, bcCollideAAConeBox)},
    {EBCOLLISION_AACONE, EBCOLLISION_SPHERE, BC_ENTRY(TAACone, TSphere, bcCollideAAConeSphere)},
    {EBCOLLISION_AACONE, EBCOLLISION_AACONE, BC_ENTRY(TAACone, TAACone, bcCollideAAConeAACone)},
    {EBCOLLISION_AACONE, EBCOLLISION_CONE, BC_ENTRY(TAACone, TCone, bcCollideAAConeCone)},
    // the cones against cylinders, as the cylinders of the same fields
    {EBCOLLISION_AACONE, EBCOLLISION_AACYLINDER, BC_ENTRY(TAACone, TAACylinder, bcCollideAAConeAACylinder)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_AACONE, BC_ENTRY(TAACylinder, TAACone, bcCollideAACylinderAACone)},
    // a moving oriented cone
    {EBCOLLISION_CONE, EBCOLLISION_POINT, BC_ENTRY(TCone, TPoint, bcCollideConePoint)},
    {EBCOLLISION_CONE, EBCOLLISION_LINE, BC_ENTRY(TCone, TLine, bcCollideConeLine)},
    {EBCOLLISION_CONE, EBCOLLISION_TRIANGLE, BC_ENTRY(TCone, TTriangle, bcCollideConeTriangle)},
    {EBCOLLISION_CONE, EBCOLLISION_PLANE, BC_ENTRY(TCone, TPlane, bcCollideConePlane)},
    {EBCOLLISION_CONE, EBCOLLISION_MESH, BC_ENTRY(TCone, TMesh, bcCollideConeMesh)},
    {EBCOLLISION_CONE, EBCOLLISION_AABOX, BC_ENTRY(TCone, TAABox, bcCollideConeAABox)},
    {EBCOLLISION_CONE, EBCOLLISION_BOX, BC_ENTRY(TCone, TBox, bcCollideConeBox)},
    {EBCOLLISION_CONE, EBCOLLISION_SPHERE, BC_ENTRY(TCone, TSphere, bcCollideConeSphere)},
    {EBCOLLISION_CONE, EBCOLLISION_AACONE, BC_ENTRY(TCone, TAACone, bcCollideConeAACone)},
    {EBCOLLISION_CONE, EBCOLLISION_CONE, BC_ENTRY(TCone, TCone, bcCollideConeCone)},
    // a moving mesh
    {EBCOLLISION_MESH, EBCOLLISION_POINT, BC_ENTRY(TMesh, TPoint, bcCollideMeshPoint)},
    {EBCOLLISION_MESH, EBCOLLISION_LINE, BC_ENTRY(TMesh, TLine, bcCollideMeshLine)},
    {EBCOLLISION_MESH, EBCOLLISION_TRIANGLE, BC_ENTRY(TMesh, TTriangle, bcCollideMeshTriangle)},
    {EBCOLLISION_MESH, EBCOLLISION_PLANE, BC_ENTRY(TMesh, TPlane, bcCollideMeshPlane)},
    {EBCOLLISION_MESH, EBCOLLISION_MESH, BC_ENTRY(TMesh, TMesh, bcCollideMeshMesh)},
    {EBCOLLISION_MESH, EBCOLLISION_AACYLINDER, BC_ENTRY(TMesh, TAACylinder, bcCollideMeshAACylinder)},
    {EBCOLLISION_MESH, EBCOLLISION_CYLINDER, BC_ENTRY(TMesh, TCylinder, bcCollideMeshCylinder)},
    {EBCOLLISION_MESH, EBCOLLISION_AABOX, BC_ENTRY(TMesh, TAABox, bcCollideMeshAABox)},
    {EBCOLLISION_MESH, EBCOLLISION_BOX, BC_ENTRY(TMesh, TBox, bcCollideMeshBox)},
    {EBCOLLISION_MESH, EBCOLLISION_SPHERE, BC_ENTRY(TMesh, TSphere, bcCollideMeshSphere)},
    {EBCOLLISION_MESH, EBCOLLISION_AACAPSULE, BC_ENTRY(TMesh, TAACapsule, bcCollideMeshAACapsule)},
    {EBCOLLISION_MESH, EBCOLLISION_CAPSULE, BC_ENTRY(TMesh, TCapsule, bcCollideMeshCapsule)},
    {EBCOLLISION_MESH, EBCOLLISION_AACONE, BC_ENTRY(TMesh, TAACone, bcCollideMeshAACone)},
    {EBCOLLISION_MESH, EBCOLLISION_CONE, BC_ENTRY(TMesh, TCone, bcCollideMeshCone)},
    // boxes against cylinders and capsules (role swaps), and cones against them (as cylinders)
    {EBCOLLISION_AACYLINDER, EBCOLLISION_CONE, BC_ENTRY(TAACylinder, TCone, bcCollideAACylinderCone)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_AACONE, BC_ENTRY(TCylinder, TAACone, bcCollideCylinderAACone)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_CONE, BC_ENTRY(TCylinder, TCone, bcCollideCylinderCone)},
    {EBCOLLISION_AABOX, EBCOLLISION_AACYLINDER, BC_ENTRY(TAABox, TAACylinder, bcCollideAABoxAACylinder)},
    {EBCOLLISION_AABOX, EBCOLLISION_CYLINDER, BC_ENTRY(TAABox, TCylinder, bcCollideAABoxCylinder)},
    {EBCOLLISION_AABOX, EBCOLLISION_CAPSULE, BC_ENTRY(TAABox, TCapsule, bcCollideAABoxCapsule)},
    {EBCOLLISION_BOX, EBCOLLISION_AACYLINDER, BC_ENTRY(TBox, TAACylinder, bcCollideBoxAACylinder)},
    {EBCOLLISION_BOX, EBCOLLISION_CYLINDER, BC_ENTRY(TBox, TCylinder, bcCollideBoxCylinder)},
    {EBCOLLISION_BOX, EBCOLLISION_AACAPSULE, BC_ENTRY(TBox, TAACapsule, bcCollideBoxAACapsule)},
    {EBCOLLISION_BOX, EBCOLLISION_CAPSULE, BC_ENTRY(TBox, TCapsule, bcCollideBoxCapsule)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_AACONE, BC_ENTRY(TAACapsule, TAACone, bcCollideAACapsuleAACone)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_CONE, BC_ENTRY(TAACapsule, TCone, bcCollideAACapsuleCone)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_AACONE, BC_ENTRY(TCapsule, TAACone, bcCollideCapsuleAACone)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_CONE, BC_ENTRY(TCapsule, TCone, bcCollideCapsuleCone)},
    {EBCOLLISION_AACONE, EBCOLLISION_CYLINDER, BC_ENTRY(TAACone, TCylinder, bcCollideAAConeCylinder)},
    {EBCOLLISION_AACONE, EBCOLLISION_AACAPSULE, BC_ENTRY(TAACone, TAACapsule, bcCollideAAConeAACapsule)},
    {EBCOLLISION_AACONE, EBCOLLISION_CAPSULE, BC_ENTRY(TAACone, TCapsule, bcCollideAAConeCapsule)},
    {EBCOLLISION_CONE, EBCOLLISION_AACYLINDER, BC_ENTRY(TCone, TAACylinder, bcCollideConeAACylinder)},
    {EBCOLLISION_CONE, EBCOLLISION_CYLINDER, BC_ENTRY(TCone, TCylinder, bcCollideConeCylinder)},
    {EBCOLLISION_CONE, EBCOLLISION_AACAPSULE, BC_ENTRY(TCone, TAACapsule, bcCollideConeAACapsule)},
    {EBCOLLISION_CONE, EBCOLLISION_CAPSULE, BC_ENTRY(TCone, TCapsule, bcCollideConeCapsule)},
    // X against a triangle list
    {EBCOLLISION_POINT, EBCOLLISION_TRILIST, BC_ENTRY(TPoint, TTriList, bcCollidePointTriList)},
    {EBCOLLISION_LINE, EBCOLLISION_TRILIST, BC_ENTRY(TLine, TTriList, bcCollideLineTriList)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_TRILIST, BC_ENTRY(TTriangle, TTriList, bcCollideTriangleTriList)},
    {EBCOLLISION_MESH, EBCOLLISION_TRILIST, BC_ENTRY(TMesh, TTriList, bcCollideMeshTriList)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_TRILIST, BC_ENTRY(TAACylinder, TTriList, bcCollideAACylinderTriList)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_TRILIST, BC_ENTRY(TCylinder, TTriList, bcCollideCylinderTriList)},
    {EBCOLLISION_AABOX, EBCOLLISION_TRILIST, BC_ENTRY(TAABox, TTriList, bcCollideAABoxTriList)},
    {EBCOLLISION_BOX, EBCOLLISION_TRILIST, BC_ENTRY(TBox, TTriList, bcCollideBoxTriList)},
    {EBCOLLISION_SPHERE, EBCOLLISION_TRILIST, BC_ENTRY(TSphere, TTriList, bcCollideSphereTriList)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_TRILIST, BC_ENTRY(TAACapsule, TTriList, bcCollideAACapsuleTriList)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_TRILIST, BC_ENTRY(TCapsule, TTriList, bcCollideCapsuleTriList)},
    {EBCOLLISION_AACONE, EBCOLLISION_TRILIST, BC_ENTRY(TAACone, TTriList, bcCollideAAConeTriList)},
    {EBCOLLISION_CONE, EBCOLLISION_TRILIST, BC_ENTRY(TCone, TTriList, bcCollideConeTriList)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_TRILIST, BC_ENTRY(TSphereList, TTriList, bcCollideSphereListTriList)},
    // a triangle list against Y
    {EBCOLLISION_TRILIST, EBCOLLISION_POINT, BC_ENTRY(TTriList, TPoint, bcCollideTriListPoint)},
    {EBCOLLISION_TRILIST, EBCOLLISION_LINE, BC_ENTRY(TTriList, TLine, bcCollideTriListLine)},
    {EBCOLLISION_TRILIST, EBCOLLISION_TRIANGLE, BC_ENTRY(TTriList, TTriangle, bcCollideTriListTriangle)},
    {EBCOLLISION_TRILIST, EBCOLLISION_PLANE, BC_ENTRY(TTriList, TPlane, bcCollideTriListPlane)},
    {EBCOLLISION_TRILIST, EBCOLLISION_MESH, BC_ENTRY(TTriList, TMesh, bcCollideTriListMesh)},
    {EBCOLLISION_TRILIST, EBCOLLISION_AACYLINDER, BC_ENTRY(TTriList, TAACylinder, bcCollideTriListAACylinder)},
    {EBCOLLISION_TRILIST, EBCOLLISION_CYLINDER, BC_ENTRY(TTriList, TCylinder, bcCollideTriListCylinder)},
    {EBCOLLISION_TRILIST, EBCOLLISION_AABOX, BC_ENTRY(TTriList, TAABox, bcCollideTriListAABox)},
    {EBCOLLISION_TRILIST, EBCOLLISION_BOX, BC_ENTRY(TTriList, TBox, bcCollideTriListBox)},
    {EBCOLLISION_TRILIST, EBCOLLISION_SPHERE, BC_ENTRY(TTriList, TSphere, bcCollideTriListSphere)},
    {EBCOLLISION_TRILIST, EBCOLLISION_AACAPSULE, BC_ENTRY(TTriList, TAACapsule, bcCollideTriListAACapsule)},
    {EBCOLLISION_TRILIST, EBCOLLISION_CAPSULE, BC_ENTRY(TTriList, TCapsule, bcCollideTriListCapsule)},
    {EBCOLLISION_TRILIST, EBCOLLISION_TRILIST, BC_ENTRY(TTriList, TTriList, bcCollideTriListTriList)},
    {EBCOLLISION_TRILIST, EBCOLLISION_AACONE, BC_ENTRY(TTriList, TAACone, bcCollideTriListAACone)},
    {EBCOLLISION_TRILIST, EBCOLLISION_CONE, BC_ENTRY(TTriList, TCone, bcCollideTriListCone)},
    {EBCOLLISION_TRILIST, EBCOLLISION_SPHERELIST, BC_ENTRY(TTriList, TSphereList, bcCollideTriListSphereList)},
    // X against a sphere list
    {EBCOLLISION_POINT, EBCOLLISION_SPHERELIST, BC_ENTRY(TPoint, TSphereList, bcCollidePointSphereList)},
    {EBCOLLISION_LINE, EBCOLLISION_SPHERELIST, BC_ENTRY(TLine, TSphereList, bcCollideLineSphereList)},
    {EBCOLLISION_TRIANGLE, EBCOLLISION_SPHERELIST, BC_ENTRY(TTriangle, TSphereList, bcCollideTriangleSphereList)},
    {EBCOLLISION_MESH, EBCOLLISION_SPHERELIST, BC_ENTRY(TMesh, TSphereList, bcCollideMeshSphereList)},
    {EBCOLLISION_AACYLINDER, EBCOLLISION_SPHERELIST,
     BC_ENTRY(TAACylinder, TSphereList, bcCollideAACylinderSphereList)},
    {EBCOLLISION_CYLINDER, EBCOLLISION_SPHERELIST, BC_ENTRY(TCylinder, TSphereList, bcCollideCylinderSphereList)},
    {EBCOLLISION_AABOX, EBCOLLISION_SPHERELIST, BC_ENTRY(TAABox, TSphereList, bcCollideAABoxSphereList)},
    {EBCOLLISION_BOX, EBCOLLISION_SPHERELIST, BC_ENTRY(TBox, TSphereList, bcCollideBoxSphereList)},
    {EBCOLLISION_SPHERE, EBCOLLISION_SPHERELIST, BC_ENTRY(TSphere, TSphereList, bcCollideSphereSphereList)},
    {EBCOLLISION_AACAPSULE, EBCOLLISION_SPHERELIST, BC_ENTRY(TAACapsule, TSphereList, bcCollideAACapsuleSphereList)},
    {EBCOLLISION_CAPSULE, EBCOLLISION_SPHERELIST, BC_ENTRY(TCapsule, TSphereList, bcCollideCapsuleSphereList)},
    {EBCOLLISION_AACONE, EBCOLLISION_SPHERELIST, BC_ENTRY(TAACone, TSphereList, bcCollideAAConeSphereList)},
    {EBCOLLISION_CONE, EBCOLLISION_SPHERELIST, BC_ENTRY(TCone, TSphereList, bcCollideConeSphereList)},
    // a sphere list against Y
    {EBCOLLISION_SPHERELIST, EBCOLLISION_POINT, BC_ENTRY(TSphereList, TPoint, bcCollideSphereListPoint)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_LINE, BC_ENTRY(TSphereList, TLine, bcCollideSphereListLine)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_TRIANGLE, BC_ENTRY(TSphereList, TTriangle, bcCollideSphereListTriangle)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_PLANE, BC_ENTRY(TSphereList, TPlane, bcCollideSphereListPlane)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_MESH, BC_ENTRY(TSphereList, TMesh, bcCollideSphereListMesh)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_AACYLINDER,
     BC_ENTRY(TSphereList, TAACylinder, bcCollideSphereListAACylinder)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_CYLINDER, BC_ENTRY(TSphereList, TCylinder, bcCollideSphereListCylinder)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_AABOX, BC_ENTRY(TSphereList, TAABox, bcCollideSphereListAABox)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_BOX, BC_ENTRY(TSphereList, TBox, bcCollideSphereListBox)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_SPHERE, BC_ENTRY(TSphereList, TSphere, bcCollideSphereListSphere)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_AACAPSULE, BC_ENTRY(TSphereList, TAACapsule, bcCollideSphereListAACapsule)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_CAPSULE, BC_ENTRY(TSphereList, TCapsule, bcCollideSphereListCapsule)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_AACONE, BC_ENTRY(TSphereList, TAACone, bcCollideSphereListAACone)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_CONE, BC_ENTRY(TSphereList, TCone, bcCollideSphereListCone)},
    {EBCOLLISION_SPHERELIST, EBCOLLISION_SPHERELIST,
     BC_ENTRY(TSphereList, TSphereList, bcCollideSphereListSphereList)},
};

/// Rows that hold no test at all: a moving plane never collides; combined and user geometry are split
/// or handled by their owner before the dispatcher.
constexpr bool EmptyRow(int a) {
  // The row stays null in every column, the NONE and ALWAYS ones included, because BuildTable asks
  // this both when it places the listed pairs and when it applies the rules. A moving plane
  // against an ALWAYS body therefore finds no test and bcCollide returns 0, while an ALWAYS body
  // moving against a plane does report a hit.
  return a == EBCOLLISION_PLANE || a == EBCOLLISION_COMBINED || a == EBCOLLISION_USER;
}

// Fills the whole table at compile time in passes: the listed pairs, the bounded plane's column
// and row, then the NONE and ALWAYS cells. The listed pairs must go first, because the copies read
// the TRILIST cells those pairs fill. As this is a constant evaluation, a type value that indexed
// past the array would stop the build instead of writing out of range.
constexpr std::array<TBCollideFunc, kCells> BuildTable() {
  // The empty braces set every cell to null, and null is how a pair without a test is marked. Both
  // bcCollide and the passes below depend on it.
  std::array<TBCollideFunc, kCells> t{};
  // A pair listed under one of the empty rows is dropped here without any message, so adding such
  // a line to kPairTests has no effect until EmptyRow changes too.
  for (const PairTest& p : kPairTests)
    if (!EmptyRow(p.a)) t[(p.a << 5) | p.b] = p.f;
  // Copies the triangle list column into the bounded plane column of every row. A point against a
  // bounded plane thus gets bcCollidePointTriList. Rows with no TRILIST test copy a null, which
  // changes nothing.
  for (int a = 0; a < EBCOLLISION_TYPES; a++) {
    t[(a << 5) | EBCOLLISION_BOUNDEDPLANE] = t[(a << 5) | EBCOLLISION_TRILIST];
  }
  // Copies the triangle list row, spare columns included. The bounded plane column of that row was
  // filled just above, so a bounded plane against a bounded plane ends up with the test for two
  // triangle lists.
  for (int b = 0; b < 32; b++) t[(EBCOLLISION_BOUNDEDPLANE << 5) | b] = t[(EBCOLLISION_TRILIST << 5) | b];
  for (int a = 0; a < EBCOLLISION_TYPES; a++) {
    // The NONE and ALWAYS rows are left out because the last loop writes them whole, and the empty
    // rows because they must stay null.
    if (EmptyRow(a) || a == EBCOLLISION_NONE || a == EBCOLLISION_ALWAYS) continue;
    t[(a << 5) | EBCOLLISION_NONE] = &bcCollideFalse;
    t[(a << 5) | EBCOLLISION_ALWAYS] = &bcCollideTrue;
  }
  // Fills these two rows across all 32 columns, the spare ones too, so a moving NONE or ALWAYS
  // body has a function for every possible B, even for planes, combined and user geometry.
  for (int b = 0; b < 32; b++) {
    t[(EBCOLLISION_NONE << 5) | b] = &bcCollideFalse;
    // When the two rules meet, NONE wins: ALWAYS against NONE is false here, and NONE against
    // ALWAYS is false by the line above, so the answer does not depend on which side moves.
    t[(EBCOLLISION_ALWAYS << 5) | b] = b == EBCOLLISION_NONE ? &bcCollideFalse : &bcCollideTrue;
  }
  return t;
}

// Exists only as the source for bColFuncList below. Being constexpr, its cells can be used one by
// one as constant initialisers.
constexpr std::array<TBCollideFunc, kCells> kTable = BuildTable();

}  // namespace

// Spelled out cell by cell so that the table is constant data, filled before any code runs.
#define BC_C4(b) kTable[(b)], kTable[(b) + 1], kTable[(b) + 2], kTable[(b) + 3]
// Expands to the 32 cells of one row, as eight groups of four; b is the index of the row's first
// cell. BC_C32(20 * 32), for example, covers cells 640 to 671, the last row of the table.
#define BC_C32(b) \
  BC_C4(b), BC_C4((b) + 4), BC_C4((b) + 8), BC_C4((b) + 12), BC_C4((b) + 16), BC_C4((b) + 20), BC_C4((b) + 24), \
      BC_C4((b) + 28)
// The table bcCollide reads, indexed by (A's collision type << 5) | B's collision type. It is not
// const, so a cell can be replaced while the program runs. CollideBoxes allows for this by reading
// its cell on each call before it takes the short way.
TBCollideFunc bColFuncList[kCells] = {
    BC_C32(0 * 32),  BC_C32(1 * 32),  BC_C32(2 * 32),  BC_C32(3 * 32),  BC_C32(4 * 32),  BC_C32(5 * 32),
    BC_C32(6 * 32),  BC_C32(7 * 32),  BC_C32(8 * 32),  BC_C32(9 * 32),  BC_C32(10 * 32), BC_C32(11 * 32),
    BC_C32(12 * 32), BC_C32(13 * 32), BC_C32(14 * 32), BC_C32(15 * 32), BC_C32(16 * 32), BC_C32(17 * 32),
    BC_C32(18 * 32), BC_C32(19 * 32), BC_C32(20 * 32),
};
// Guards the initialiser above. Were a type added without another BC_C32 row, the array would grow
// to 704 cells and the language would fill the new ones with null, so every test of the new row
// would be lost without an error.
static_assert(EBCOLLISION_TYPES == 21, "the table spells out 21 rows");

// The per-kind tables of the adapters, in collision-type order; the spare entries 21 to 31 are null.
TBCollideFunc bColPrimTriFuncList[32] = {
    BC_ENTRY(TPoint, TTriangle, bcCollidePointTriangle),  // POINT
    BC_ENTRY(TLine, TTriangle, bcCollideLineTriangle),  // LINE
    BC_ENTRY(TTriangle, TTriangle, bcCollideTriangleTriangle),  // TRIANGLE
    BC_ENTRY(TPlane, TTriangle, bcCollidePlaneTriangle),  // PLANE
    BC_ENTRY(TTriList, TTriangle, bcCollideTriListTriangle),  // BOUNDEDPLANE
    BC_ENTRY(TMesh, TTriangle, bcCollideMeshTriangle),  // MESH
    BC_ENTRY(TAACylinder, TTriangle, bcCollideAACylinderTriangle),  // AACYLINDER
    BC_ENTRY(TCylinder, TTriangle, bcCollideCylinderTriangle),  // CYLINDER
    BC_ENTRY(TAABox, TTriangle, bcCollideAABoxTriangle),  // AABOX
    BC_ENTRY(TBox, TTriangle, bcCollideBoxTriangle),  // BOX
    BC_ENTRY(TSphere, TTriangle, bcCollideSphereTriangle),  // SPHERE
    BC_ENTRY(TAACapsule, TTriangle, bcCollideAACapsuleTriangle),  // AACAPSULE
    BC_ENTRY(TCapsule, TTriangle, bcCollideCapsuleTriangle),  // CAPSULE
    nullptr,  // COMBINED
    BC_ENTRY(TTriList, TTriangle, bcCollideTriListTriangle),  // TRILIST
    BC_ENTRY(TAACone, TTriangle, bcCollideAAConeTriangle),  // AACONE
    BC_ENTRY(TCone, TTriangle, bcCollideConeTriangle),  // CONE
    nullptr,  // USER
    nullptr,  // NONE
    nullptr,  // ALWAYS
    BC_ENTRY(TSphereList, TTriangle, bcCollideSphereListTriangle),  // SPHERELIST
};

// Tests one triangle of a moving list against B, looked up by B's collision type in
// bcCollideTriListPrim. The position in the array is the type's value, so a new entry has to go at
// the right index. A null entry makes the adapter return 0 before it looks at the list.
TBCollideFunc bColTriPrimFuncList[32] = {
    BC_ENTRY(TTriangle, TPoint, bcCollideTrianglePoint),  // POINT
    BC_ENTRY(TTriangle, TLine, bcCollideTriangleLine),  // LINE
    BC_ENTRY(TTriangle, TTriangle, bcCollideTriangleTriangle),  // TRIANGLE
    BC_ENTRY(TTriangle, TPlane, bcCollideTrianglePlane),  // PLANE
    nullptr,  // BOUNDEDPLANE: the triangle-against-plane test
    BC_ENTRY(TTriangle, TMesh, bcCollideTriangleMesh),  // MESH
    BC_ENTRY(TTriangle, TAACylinder, bcCollideTriangleAACylinder),  // AACYLINDER
    BC_ENTRY(TTriangle, TCylinder, bcCollideTriangleCylinder),  // CYLINDER
    BC_ENTRY(TTriangle, TAABox, bcCollideTriangleAABox),  // AABOX
    BC_ENTRY(TTriangle, TBox, bcCollideTriangleBox),  // BOX
    BC_ENTRY(TTriangle, TSphere, bcCollideTriangleSphere),  // SPHERE
    BC_ENTRY(TTriangle, TAACapsule, bcCollideTriangleAACapsule),  // AACAPSULE
    BC_ENTRY(TTriangle, TCapsule, bcCollideTriangleCapsule),  // CAPSULE
    nullptr,  // COMBINED
    BC_ENTRY(TTriangle, TTriList, bcCollideTriangleTriList),  // TRILIST
    BC_ENTRY(TTriangle, TAACone, bcCollideTriangleAACone),  // AACONE
    BC_ENTRY(TTriangle, TCone, bcCollideTriangleCone),  // CONE
    nullptr,  // USER
    nullptr,  // NONE
    nullptr,  // ALWAYS
    BC_ENTRY(TTriangle, TSphereList, bcCollideTriangleSphereList),  // SPHERELIST
};

// Tests a moving A against one sphere of a list, looked up by A's collision type in
// bcCollidePrimSphereList. Some entries are list tests themselves, so a single sphere of B can
// give several records, one call filling as many as there is room for.
TBCollideFunc bColPrimSphereFuncList[32] = {
    BC_ENTRY(TPoint, TSphere, bcCollidePointSphere),  // POINT
    BC_ENTRY(TLine, TSphere, bcCollideLineSphere),  // LINE
    BC_ENTRY(TTriangle, TSphere, bcCollideTriangleSphere),  // TRIANGLE
    nullptr,  // PLANE: none
    BC_ENTRY(TTriList, TSphere, bcCollideTriListSphere),  // BOUNDEDPLANE
    BC_ENTRY(TMesh, TSphere, bcCollideMeshSphere),  // MESH
    BC_ENTRY(TAACylinder, TSphere, bcCollideAACylinderSphere),  // AACYLINDER
    BC_ENTRY(TCylinder, TSphere, bcCollideCylinderSphere),  // CYLINDER
    BC_ENTRY(TAABox, TSphere, bcCollideAABoxSphere),  // AABOX
    BC_ENTRY(TBox, TSphere, bcCollideBoxSphere),  // BOX
    BC_ENTRY(TSphere, TSphere, bcCollideSphereSphere),  // SPHERE
    BC_ENTRY(TAACapsule, TSphere, bcCollideAACapsuleSphere),  // AACAPSULE
    BC_ENTRY(TCapsule, TSphere, bcCollideCapsuleSphere),  // CAPSULE
    nullptr,  // COMBINED
    BC_ENTRY(TTriList, TSphere, bcCollideTriListSphere),  // TRILIST
    BC_ENTRY(TAACone, TSphere, bcCollideAAConeSphere),  // AACONE
    BC_ENTRY(TCone, TSphere, bcCollideConeSphere),  // CONE
    nullptr,  // USER
    nullptr,  // NONE
    nullptr,  // ALWAYS
    BC_ENTRY(TSphereList, TSphere, bcCollideSphereListSphere),  // SPHERELIST
};

// Tests one sphere of a moving list against B, looked up by B's collision type in
// bcCollideSphereListPrim. It is the mirror of the table above, with the sphere now on the moving
// side.
TBCollideFunc bColSpherePrimFuncList[32] = {
    BC_ENTRY(TSphere, TPoint, bcCollideSpherePoint),  // POINT
    BC_ENTRY(TSphere, TLine, bcCollideSphereLine),  // LINE
    BC_ENTRY(TSphere, TTriangle, bcCollideSphereTriangle),  // TRIANGLE
    BC_ENTRY(TSphere, TPlane, bcCollideSpherePlane),  // PLANE
    nullptr,  // BOUNDEDPLANE: the sphere-against-plane test
    BC_ENTRY(TSphere, TMesh, bcCollideSphereMesh),  // MESH
    BC_ENTRY(TSphere, TAACylinder, bcCollideSphereAACylinder),  // AACYLINDER
    BC_ENTRY(TSphere, TCylinder, bcCollideSphereCylinder),  // CYLINDER
    BC_ENTRY(TSphere, TAABox, bcCollideSphereAABox),  // AABOX
    BC_ENTRY(TSphere, TBox, bcCollideSphereBox),  // BOX
    BC_ENTRY(TSphere, TSphere, bcCollideSphereSphere),  // SPHERE
    BC_ENTRY(TSphere, TAACapsule, bcCollideSphereAACapsule),  // AACAPSULE
    BC_ENTRY(TSphere, TCapsule, bcCollideSphereCapsule),  // CAPSULE
    nullptr,  // COMBINED
    BC_ENTRY(TSphere, TTriList, bcCollideSphereTriList),  // TRILIST
    BC_ENTRY(TSphere, TAACone, bcCollideSphereAACone),  // AACONE
    BC_ENTRY(TSphere, TCone, bcCollideSphereCone),  // CONE
    nullptr,  // USER
    nullptr,  // NONE
    nullptr,  // ALWAYS
    BC_ENTRY(TSphere, TSphereList, bcCollideSphereSphereList),  // SPHERELIST
};

// Boxes used to cull triangle lists. Each function takes the motion, rotation and centre as well
// as the shape, and its box has to enclose the shape over the whole step; a box that was too small
// would make the adapters skip triangles that are really hit. Every kind that has a test in the
// two triangle tables also has an entry here.
const TBBoundsFunc bColPrimBoundsList[32] = {
    BC_BOUNDS(TPoint, bcPointGetBounds),
    BC_BOUNDS(TLine, bcLineGetBounds),
    BC_BOUNDS(TTriangle, bcTriangleGetBounds),
    BC_BOUNDS(TPlane, bcPlaneGetBounds),
    BC_BOUNDS(TTriList, bcTriListGetBounds),  // BOUNDEDPLANE: its header
    BC_BOUNDS(TMesh, bcMeshGetBounds),
    BC_BOUNDS(TAACylinder, bcAACylinderGetBounds),
    BC_BOUNDS(TCylinder, bcCylinderGetBounds),
    BC_BOUNDS(TAABox, bcAABoxGetBounds),
    BC_BOUNDS(TBox, bcBoxGetBounds),
    BC_BOUNDS(TSphere, bcSphereGetBounds),
    BC_BOUNDS(TAACapsule, bcAACapsuleGetBounds),
    BC_BOUNDS(TCapsule, bcCapsuleGetBounds),
    nullptr,  // COMBINED
    BC_BOUNDS(TTriList, bcTriListGetBounds),
    BC_BOUNDS(TAACone, bcAAConeGetBounds),
    BC_BOUNDS(TCone, bcConeGetBounds),
    nullptr,  // USER
    nullptr,  // NONE
    nullptr,  // ALWAYS
    BC_BOUNDS(TSphereList, bcSphereListGetBounds),
};

// Bounds of shapes at rest, with the same indexing. It has more null entries than the table above:
// planes, bounded planes and triangle lists have bounds there but none here, so a kind that is
// found in one table cannot be assumed to be in the other.
const TBStaticBoundsFunc bColPrimStaticBoundsList[32] = {
    BC_STATIC_BOUNDS(TPoint, bcPointGetStaticBounds),
    BC_STATIC_BOUNDS(TLine, bcLineGetStaticBounds),
    BC_STATIC_BOUNDS(TTriangle, bcTriangleGetStaticBounds),
    nullptr,  // PLANE
    nullptr,  // BOUNDEDPLANE
    BC_STATIC_BOUNDS(TMesh, bcMeshGetStaticBounds),
    BC_STATIC_BOUNDS(TAACylinder, bcAACylinderGetStaticBounds),
    BC_STATIC_BOUNDS(TCylinder, bcCylinderGetStaticBounds),
    BC_STATIC_BOUNDS(TAABox, bcAABoxGetStaticBounds),
    BC_STATIC_BOUNDS(TBox, bcBoxGetStaticBounds),
    BC_STATIC_BOUNDS(TSphere, bcSphereGetStaticBounds),
    BC_STATIC_BOUNDS(TAACapsule, bcAACapsuleGetStaticBounds),
    BC_STATIC_BOUNDS(TCapsule, bcCapsuleGetStaticBounds),
    nullptr,  // COMBINED
    nullptr,  // TRILIST
    BC_STATIC_BOUNDS(TAACone, bcAAConeGetStaticBounds),
    BC_STATIC_BOUNDS(TCone, bcConeGetStaticBounds),
    nullptr,  // USER
    nullptr,  // NONE
    nullptr,  // ALWAYS
    BC_STATIC_BOUNDS(TSphereList, bcSphereListGetStaticBounds),
};

// --- The dispatcher ---

/// A triangle list's records keep the index of the triangle hit, which the list's owner needs; the
/// mesh fields of any other side that is no mesh are cleared.
static void ClearMeshFields(unsigned int type, _TBCollision* collisionInfo, int n, int second) {
  // The decision is made on the body type the caller passed, not on the collision type it maps to.
  // For a mesh the test's own mesh pointer, type ID and triangle index are left as written.
  if (type == EBBODY_MESH) return;
  // A bounded plane counts as a list here because its table cells are the triangle list tests, so
  // its records carry a triangle index too. For a sphere that hits a list, tri1 becomes 0 while
  // tri2 keeps the index of the triangle hit.
  const int keepTri = type == EBBODY_TRIANGLELIST || type == EBBODY_BOUNDEDPLANE;
  for (int i = 0; i < n; i++) {
    _TBCollision3DSpecific* s = &collisionInfo[i].info3D;
    // second picks the side: 0 clears the fields ending in 1, which describe geometry1, and 1
    // clears those ending in 2, which describe geometry2. FinishRecords calls this once for each
    // side.
    if (second) {
      s->mesh2 = nullptr;
      s->typeID2 = 0;
      if (!keepTri) s->tri2 = 0;
    } else {
      s->mesh1 = nullptr;
      s->typeID1 = 0;
      if (!keepTri) s->tri1 = 0;
    }
  }
}

/// What bcCollide does to the records a test filled: times clamped into 0..1 where asked for (not under
/// BCOLLFLAG_BOOLEAN), the mesh fields of a side that is no mesh cleared.
static void FinishRecords(unsigned int type1, unsigned int type2, int flags, _TBCollision* collisionInfo, int n) {
  // True only if the time flag is set and the boolean flag is not. Without the time flag the time
  // field need not have been written, so it is left alone.
  if ((flags & (BCOLLFLAG_TIME | BCOLLFLAG_BOOLEAN)) == BCOLLFLAG_TIME) {
    for (int i = 0; i < n; i++) {
      float& t = collisionInfo[i].time;
      // Pulls slight overshoots back to the ends of the step: 1.0002 becomes 1 and -0.0001 becomes
      // 0, while 0.4 stays as it is. The records are changed in place through the reference.
      if (t > 1.0f)
        t = 1.0f;
      else if (t < 0.0f)
        t = 0.0f;
    }
  }
  // Each side is judged by its own type, so a mesh against a box keeps the fields of side 1 and
  // loses those of side 2.
  ClearMeshFields(type1, collisionInfo, n, 0);
  ClearMeshFields(type2, collisionInfo, n, 1);
}

// Tests geometry1, moved by motion and turned by rotation about centreOfRotation, against
// geometry2. It maps both body types to collision types, calls the function in that cell of
// bColFuncList and then tidies the records. The result is the number of records filled. It is 0
// for an unknown type and for a pair without a test, as well as for a miss, so a caller cannot
// tell these apart.
int bcCollide(EBBodyType type1, const void* geometry1, EBBodyType type2, const void* geometry2, const float* motion,
              const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
              int maxCollisions) {
  // The casts turn a negative type into a very large number, so one comparison per side rejects
  // both ends of the range. It must come before the lookup, where the types are used as array
  // indexes.
  if ((unsigned int)type1 >= EBBODY_TYPES || (unsigned int)type2 >= EBBODY_TYPES) return 0;
  // Body types are first mapped to collision types, and only those index the table. With sphere at
  // 10 and box at 9, a sphere moving against a box reads cell (10 << 5) | 9 = 329.
  const TBCollideFunc f = bColFuncList[(bUniqueCollisionTypes[type1] << 5) | bUniqueCollisionTypes[type2]];
  if (!f) return 0;
  // Only geometry2 decides this; the type of the moving side has no say. The bit is added and
  // never taken away, so a caller that already set it keeps it for other types as well.
  if (bcIsSolidBodyType(type2)) flags |= BCOLLFLAG_SOLID;
  // Clears every record the caller offers, not just the ones that get filled, so collisionInfo
  // must really have room for maxCollisions records. It happens before the test so that the flags
  // a test writes survive. The early returns above leave the records untouched.
  for (int i = 0; i < maxCollisions; i++) collisionInfo[i].flags = 0;
  // The count returned must not be greater than maxCollisions, because FinishRecords goes through
  // that many records without checking again.
  const int n = f(geometry1, geometry2, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  FinishRecords(type1, type2, flags, collisionInfo, n);
  return n;
}

#if defined(__x86_64__) || defined(__i386__)
// The comma operator makes the CPU detection run before the query that relies on it. The value is
// set during start-up, not at compile time, so code that runs in an earlier static initialiser
// still reads false.
bool bcol::wideBoxTests = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
// All four AVX-512 subsets are required together; a processor that has the foundation set but
// lacks one of the others leaves this false.
bool bcol::wide512 = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                                                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"));
#else
// The CPU queries above exist for x86 only, so on other processors both switches are plain
// constants at start and stay off.
bool bcol::wideBoxTests = false;
bool bcol::wide512 = false;
#endif

// A short way for box against box when the caller has A's axes at hand: they go straight to
// BoxAgainstBox, and the type checks and table call of bcCollide are skipped. The records must
// come out just as bcCollide would leave them, so a change to the steps there, or in
// FinishRecords, has to be repeated here.
int bcol::CollideBoxes(const _TBCollisionBox* a, const float (*axesA)[4], const _TBCollisionBox* b, const float* motion,
                       const float* rotation, const float* centreOfRotation, int flags, _TBCollision* collisionInfo,
                       int maxCollisions) {
  // Reads the live table on every call instead of assuming its contents, so that a replaced
  // box-against-box test is noticed.
  const TBCollideFunc f = bColFuncList[(bUniqueCollisionTypes[EBBODY_BOX] << 5) | bUniqueCollisionTypes[EBBODY_BOX]];
  // Any other pointer, null included, goes through bcCollide, which then calls the replacement or
  // returns 0 for an empty cell. On that path axesA is not used, as the common signature has no
  // place for it.
  if (f != BC_ENTRY(_TBCollisionBox, _TBCollisionBox, bcCollideBoxBox))
    return bcCollide(EBBODY_BOX, a, EBBODY_BOX, b, motion, rotation, centreOfRotation, flags, collisionInfo,
                     maxCollisions);
  // As bcCollide: B is solid, the records' flags are cleared, times clamped, no mesh fields.
  flags |= BCOLLFLAG_SOLID;
  // As in bcCollide, all maxCollisions records are cleared before the test, so the buffer has to
  // be that large even if few hits are expected.
  for (int i = 0; i < maxCollisions; i++) collisionInfo[i].flags = 0;
  const int n = BoxAgainstBox(a, axesA, b, motion, rotation, centreOfRotation, flags, collisionInfo, maxCollisions);
  // FinishRecords for two boxes, in line: times clamped where asked for, both sides' mesh fields cleared.
  const bool clampTimes = (flags & (BCOLLFLAG_TIME | BCOLLFLAG_BOOLEAN)) == BCOLLFLAG_TIME;
  // Goes over the filled records once, doing both clean-ups together, where FinishRecords would
  // need a separate pass for the times and one for each side.
  for (int i = 0; i < n; i++) {
    _TBCollision& c = collisionInfo[i];
    if (clampTimes) {
      if (c.time > 1.0f)
        c.time = 1.0f;
      else if (c.time < 0.0f)
        c.time = 0.0f;
    }
    // The triangle indexes are cleared along with the mesh pointers and type IDs, because a box is
    // neither a mesh nor a triangle list, the only types whose index ClearMeshFields keeps.
    c.info3D.mesh1 = nullptr, c.info3D.typeID1 = 0, c.info3D.tri1 = 0;
    c.info3D.mesh2 = nullptr, c.info3D.typeID2 = 0, c.info3D.tri2 = 0;
  }
  return n;
}

// Fills the NONE cells of the table. It has the full test signature so that bcCollide can call it
// like any other test, and it writes to no record. A pair with this function gives the same result
// as a null cell, except that bcCollide has cleared the records' flags by then.
int bcCollideFalse(const void*, const void*, const float*, const float*, const float*, int, _TBCollision*, int) {
  return 0;
}

// Fills the ALWAYS cells. It reports exactly one hit without looking at either geometry or at the
// motion, and gives neutral values to those fields the caller's flags ask for. Fields that were
// not asked for keep what they held.
int bcCollideTrue(const void*, const void*, const float*, const float*, const float*, int flags,
                  _TBCollision* collisionInfo, int maxCollisions) {
  // Without room for a record nothing can be written, so even this test then reports no hit.
  if (maxCollisions < 1) return 0;
  _TBCollision* c = collisionInfo;
  // Time 0 places the hit at the very start of the step.
  if (flags & BCOLLFLAG_TIME) c->time = 0.0f;
  // No real contact point exists, so the origin is given, with 1 as the fourth component; the
  // position below gets the same value.
  if (flags & BCOLLFLAG_IMPACT) Set4(c->impact, 0.0f, 0.0f, 0.0f, 1.0f);
  // There is no surface to take a normal from, so the shared default is copied instead.
  if (flags & BCOLLFLAG_NORMAL) Copy4(c->normal, defaultNormal);
  if (flags & BCOLLFLAG_POSITION) Set4(c->position, 0.0f, 0.0f, 0.0f, 1.0f);
  if (flags & BCOLLFLAG_PENETRATION) c->penetration = 0.0f;
  return 1;
}

// --- Triangle-list adapters ---

/// Whether the list can be culled at all, and if so against A's box (1) or not worth testing (0).
static int ListCullBox(const _TBCollisionTriangleList* list, const _TBCollisionAABox* box) {
  // A radius of exactly 0 means the list has no bounding sphere to test against, so the answer is
  // to go on. The boxes of the single triangles, if the list has any, can still rule them out
  // later.
  if (list->boundingRadius == 0.0f) return 1;
  _TBCollisionAABox cube;
  // Puts a cube around the list's bounding sphere so that the check is a plain box-against-box
  // overlap. The cube's corners lie outside the sphere, so it may let through a list the sphere
  // would reject, which costs time but loses no hit.
  CubeAround(&cube, list->centreOfMass, list->boundingRadius);
  return BoxesOverlap(box, &cube);
}

// Tests a moving A of any kind against each triangle of list b with the test for A's kind, and
// gathers the records in one array. Before that it tries to rule out the whole list and then
// single triangles by their boxes. type is a body type, as in bcCollide, and is mapped to the
// collision type that indexes the tables.
int bcCollidePrimTriList(unsigned int type, const void* a, const _TBCollisionTriangleList* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags,
                         _TBCollision* collisionInfo, int maxCollisions) {
  // With a maxCollisions of at least 1 here, and the return as soon as count reaches it, each call
  // in the loop below is given room for at least one record.
  if (type >= EBBODY_TYPES || maxCollisions <= 0) return 0;
  const EBCollisionType kind = bUniqueCollisionTypes[type];
  const TBCollideFunc f = bColPrimTriFuncList[kind];
  if (!f) return 0;
  // Optional boxes that run parallel to the triangles: boxes[i] belongs to tris[i], so when the
  // array is given it needs noof entries in the same order.
  const _TBCollisionAABox* boxes = b->boundsList;
  // Working out A's box is worth it only if there is something to compare it with. Whenever boxes
  // is set, cull is set too, so the loop below never reads box before it has been filled.
  const int cull = boxes || b->boundingRadius != 0.0f;
  _TBCollisionAABox box;
  if (cull) {
    const TBBoundsFunc bounds = bColPrimBoundsList[kind];
    // Without bounds for a kind the list cannot be culled, and the result is no hit rather than a
    // test of every triangle. It matters only if a test is put in the table for a kind that has no
    // bounds entry.
    if (!bounds) return 0;
    bounds(a, &box, motion, rotation, centreOfRotation);
    // Rejects the whole list at once when A's box over the step misses the cube around it, before
    // any triangle is read.
    if (!ListCullBox(b, &box)) return 0;
  }
  // The triangle byte comes from the list, not from the caller: those bits are first cleared in
  // the caller's flags and then the list's own flags are put in. Without the clearing, the bits of
  // both would mix. The other flags of the caller go through unchanged.
  const int triFlags = (int)(((unsigned int)flags & ~BCOLLFLAG_TRIANGLEBYTE) | (unsigned int)b->flags);
  const _TBCollisionTriangle* tris = b->list;
  int count = 0;
  // A null triangle array or a count of 0 or less ends the loop at once, and the result is 0.
  for (int i = 0; tris && i < b->noof; i++) {
    // Skips a triangle whose own box misses A's. When the list has no boxes, every triangle goes
    // to the full test.
    if (boxes && !BoxesOverlap(&box, &boxes[i])) continue;
    _TBCollision* out = collisionInfo + count;
    // Writes straight into the caller's array after the records found so far and passes only the
    // space that is left. With maxCollisions 4 and 3 records filled, out points at the fourth and
    // the test may write just one.
    const int n = f(a, &tris[i], motion, rotation, centreOfRotation, triFlags, out, maxCollisions - count);
    // Marks the new records with the index of their triangle, which the test could not know since
    // it saw a single triangle. Only side 2 is written, so the fields a list or mesh test left for
    // side 1 stay. The index is stored as an unsigned short, which can tell triangles 0 to 65535
    // apart.
    for (int j = 0; j < n; j++) {
      out[j].info3D.mesh2 = nullptr;
      out[j].info3D.tri2 = (unsigned short)i;
    }
    count += n;
    // Stops once the array is full, so the remaining triangles are not tested. With maxCollisions
    // 4 and two records from each of the first two triangles, the third is never reached. The
    // records are thus the first ones in list order, not necessarily the earliest in time.
    if (count >= maxCollisions) return maxCollisions;
  }
  return count;
}

// The mirror of bcCollidePrimTriList: here the list moves and type describes B, which stands
// still. Each triangle is tested with the motion, rotation and centre as given. Only the culling
// turns the movement round, because the list's boxes are stored for the triangles where they are
// before the step.
int bcCollideTriListPrim(unsigned int type, const _TBCollisionTriangleList* a, const void* b, const float* motion,
                         const float* rotation, const float* centreOfRotation, int flags,
                         _TBCollision* collisionInfo, int maxCollisions) {
  if (type >= EBBODY_TYPES || maxCollisions <= 0) return 0;
  const EBCollisionType kind = bUniqueCollisionTypes[type];
  const TBCollideFunc f = bColTriPrimFuncList[kind];
  if (!f) return 0;
  const _TBCollisionAABox* boxes = a->boundsList;
  // As in the other adapter, box gets filled whenever boxes is set, which the overlap check in the
  // loop relies on.
  const int cull = boxes || a->boundingRadius != 0.0f;
  _TBCollisionAABox box;
  if (cull) {
    const TBBoundsFunc bounds = bColPrimBoundsList[kind];
    if (!bounds) return 0;
    // B as seen from the moving list: it moves the other way and turns back about the same centre.
    float backMotion[4], backRotation[4];
    // If the list moves by (3, 0, 0), B seen from the list moves by (-3, 0, 0). The box of B over
    // that movement can then be compared with the list's own boxes, without moving each of them.
    if (motion) Set4(backMotion, -motion[0], -motion[1], -motion[2], 1.0f);
    // Negating the first three components and keeping the fourth reverses the turn, as the
    // conjugate of a unit quaternion does.
    if (rotation) Set4(backRotation, -rotation[0], -rotation[1], -rotation[2], rotation[3]);
    // The two local arrays are filled only if the caller gave a motion or a rotation, so a null
    // has to be passed on as null; otherwise the bounds function would read uninitialised values.
    bounds(b, &box, motion ? backMotion : nullptr, rotation ? backRotation : nullptr, centreOfRotation);
    if (!ListCullBox(a, &box)) return 0;
  }
  const _TBCollisionTriangle* tris = a->list;
  int count = 0;
  for (int i = 0; tris && i < a->noof; i++) {
    // box is B's box as seen from the list, so it is in the same space as these stored boxes.
    if (boxes && !BoxesOverlap(&box, &boxes[i])) continue;
    _TBCollision* out = collisionInfo + count;
    // The caller's flags are handed on as they are. Unlike bcCollidePrimTriList, this adapter does
    // not put in the list's own flags, as the triangle is here the moving side.
    const int n = f(&tris[i], b, motion, rotation, centreOfRotation, flags, out, maxCollisions - count);
    // The list is geometry1 in this direction, so the triangle index goes into the fields of side
    // 1, where ClearMeshFields later keeps it for a list.
    for (int j = 0; j < n; j++) {
      out[j].info3D.mesh1 = nullptr;
      out[j].info3D.tri1 = (unsigned short)i;
    }
    count += n;
    // The same limit as in the other adapter: a full array ends the search, and later triangles
    // are left untested.
    if (count >= maxCollisions) return maxCollisions;
  }
  return count;
}

// --- Sphere-list adapters: no culling, and every sphere sees the motion, rotation and centre unchanged ---

int bcCollidePrimSphereList(unsigned int type, const void* a, const _TBCollisionSphereList* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  // The sphere adapters make the same promise as the triangle ones: past this line there is room
  // for at least one record at every call in the loop.
  if (type >= EBBODY_TYPES || maxCollisions <= 0) return 0;
  const TBCollideFunc f = bColPrimSphereFuncList[bUniqueCollisionTypes[type]];
  if (!f) return 0;
  const _TBCollisionSphere* spheres = b->list;
  int count = 0;
  // A null sphere array or a count of 0 or less gives 0. Every sphere is otherwise tested in list
  // order until the array is full.
  for (int i = 0; spheres && i < b->noof; i++) {
    // The arguments use count as it was before the addition, so the new records follow the old
    // ones. With 2 of 5 records filled, the test starts at the third and may write 3. No sphere
    // index is stored, so the records do not say which member was hit.
    count += f(a, &spheres[i], motion, rotation, centreOfRotation, flags, collisionInfo + count,
               maxCollisions - count);
    if (count >= maxCollisions) return maxCollisions;
  }
  return count;
}

// The mirror of bcCollidePrimSphereList: the list moves against B. Every sphere turns about the
// one centre passed in, not about its own middle, which keeps the list moving as a single rigid
// body.
int bcCollideSphereListPrim(unsigned int type, const _TBCollisionSphereList* a, const void* b, const float* motion,
                            const float* rotation, const float* centreOfRotation, int flags,
                            _TBCollision* collisionInfo, int maxCollisions) {
  if (type >= EBBODY_TYPES || maxCollisions <= 0) return 0;
  // type is B's body type here. A kind without an entry in the table ends the call with 0 and no
  // record written.
  const TBCollideFunc f = bColSpherePrimFuncList[bUniqueCollisionTypes[type]];
  if (!f) return 0;
  const _TBCollisionSphere* spheres = a->list;
  int count = 0;
  for (int i = 0; spheres && i < a->noof; i++) {
    count += f(&spheres[i], b, motion, rotation, centreOfRotation, flags, collisionInfo + count,
               maxCollisions - count);
    // Returning here also keeps the space passed to the next call from reaching 0. Spheres later
    // in the list are not tested, even if one of them would be hit sooner.
    if (count >= maxCollisions) return maxCollisions;
  }
  return count;
}
