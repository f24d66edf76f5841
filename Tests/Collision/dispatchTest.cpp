// The dispatcher: type mapping, solid flags, record preparation, time clamping, the NONE and ALWAYS
// kinds and the mesh fields; the triangle-list and sphere-list adapters.
#include <string.h>

#include <vector>

#include "pairHarness.h"

using namespace pairharness;

namespace {

/// What the last stub call saw.
struct Seen {
  // Counts calls past the eighth too, while a and b keep only the first eight. Tests zero gSeen
  // with memset before the call they look at, so counts don't carry over between steps.
  int calls;
  int flags;
  // Flags of the first four records as they stood on entry to the last call. Entries at or past
  // that call's capacity keep their earlier value.
  unsigned int recordFlags[4];
  const void* a[8];
  const void* b[8];
} gSeen;

// Returns 0, so an adapter looping over a list never uses up its capacity on this stub, and the
// number of calls shows which members passed the culling.
int RecordingStub(const void* a, const void* b, const float*, const float*, const float*, int flags,
                  _TBCollision* collisionInfo, int maxCollisions) {
  if (gSeen.calls < 8) {
    gSeen.a[gSeen.calls] = a;
    gSeen.b[gSeen.calls] = b;
  }
  gSeen.calls++;
  gSeen.flags = flags;
  for (int i = 0; i < maxCollisions && i < 4; i++) gSeen.recordFlags[i] = collisionInfo[i].flags;
  return 0;
}

/// Two records with times outside 0..1 and every 3-D specific set.
int TimesStub(const void*, const void*, const float*, const float*, const float*, int, _TBCollision* collisionInfo,
              int maxCollisions) {
  // One value on each side of the range: clamped they become 1 and 0, unclamped they stay 1.5 and
  // -0.5, so the two outcomes can't be confused.
  const float times[2] = {1.5f, -0.5f};
  int n = maxCollisions < 2 ? maxCollisions : 2;
  for (int i = 0; i < n; i++) {
    _TBCollision3DSpecific& s = collisionInfo[i].info3D;
    collisionInfo[i].time = times[i];
    // The mesh addresses are made up and are only compared through raw(), never followed. Each
    // field gets a different non-zero value, so a cleared or swapped field shows up.
    s.mesh1 = (_TBCollisionMesh*)(uintptr_t)0x1000;
    s.mesh2 = (_TBCollisionMesh*)(uintptr_t)0x2000;
    s.tri1 = 7, s.tri2 = 8;
    s.typeID1 = 9, s.typeID2 = 10;
    s.trianglePart1 = EBTRIANGLEPART_EDGE1, s.trianglePart2 = EBTRIANGLEPART_VERT2;
  }
  return n;
}

/// One record whose penetration is B's radius: which sphere of a list was hit.
int RadiusStub(const void*, const void* b, const float*, const float*, const float*, int, _TBCollision* collisionInfo,
               int maxCollisions) {
  if (maxCollisions < 1) return 0;
  // B's radius serves as a label: a test that gives its spheres different radii can read from the
  // penetration which one produced the record.
  collisionInfo[0].penetration = ((const _TBCollisionSphere*)b)->radius;
  return 1;
}

/// Fills every record it is given: the adapters must stop at the caller's capacity.
int GreedyStub(const void*, const void*, const float*, const float*, const float*, int, _TBCollision* collisionInfo,
               int maxCollisions) {
  // Uses all the space offered, so the first member of a list already exhausts the capacity and
  // later members must get none.
  for (int i = 0; i < maxCollisions; i++) collisionInfo[i].penetration = 1.0f;
  return maxCollisions;
}

// Index into bColFuncList, which has a stride of 32 columns per row: A's type picks the row and
// B's the column. Types 2 and 3, for instance, give 2 * 32 + 3 = 67.
int Cell(EBCollisionType a, EBCollisionType b) { return (a << 5) | b; }

}  // namespace

TEST(Dispatch, BodyTypesMapToCollisionTypes) {
  const struct {
    EBBodyType body;
    EBCollisionType type;
  } cases[] = {
      {EBBODY_POINT, EBCOLLISION_POINT},         {EBBODY_MESH, EBCOLLISION_MESH},
      {EBBODY_AACYLINDER_SHELL, EBCOLLISION_AACYLINDER}, {EBBODY_CYLINDER, EBCOLLISION_CYLINDER},
      {EBBODY_BOX_SHELL, EBCOLLISION_BOX},       {EBBODY_SPHERE, EBCOLLISION_SPHERE},
      {EBBODY_CAPSULE, EBCOLLISION_CAPSULE},     {EBBODY_COMBINED, EBCOLLISION_COMBINED},
      {EBBODY_TRIANGLELIST, EBCOLLISION_TRILIST}, {EBBODY_CONE_SHELL, EBCOLLISION_CONE},
      {EBBODY_USER, EBCOLLISION_USER},           {EBBODY_NONE, EBCOLLISION_NONE},
      {EBBODY_ALWAYS, EBCOLLISION_ALWAYS},       {EBBODY_SPHERELIST, EBCOLLISION_SPHERELIST},
  };
  for (const auto& c : cases) EXPECT_EQ(bUniqueCollisionTypes[c.body], c.type) << c.body;
}

// B is the same sphere whatever t2 says, which works only while a moving plane leads to no test
// that reads B. The surviving 0x1234 shows that the call returns before the records are cleared,
// unlike calls that reach a test.
TEST(Dispatch, MovingPlaneNeverCollidesAndLeavesTheRecords) {
  _TBCollisionPlane plane = {{0, 1, 0, 0}};
  _TBCollisionSphere sphere = {{{0, 0, 0, 1}}, 1.0f};
  for (int t2 = 0; t2 < EBBODY_TYPES; t2++) {
    _TBCollision records[2];
    records[0].flags = records[1].flags = 0x1234;
    EXPECT_EQ(bcCollide(EBBODY_PLANE, &plane, (EBBodyType)t2, &sphere, nullptr, nullptr, nullptr, 0x1F, records, 2), 0)
        << t2;
    EXPECT_EQ(records[0].flags, 0x1234u);
    EXPECT_EQ(records[1].flags, 0x1234u);
  }
}

// Solidity has to come from the body type, because a shell maps to the same collision type as its
// solid form. EBBODY_AACYLINDER_SHELL, for one, lands in the EBCOLLISION_AACYLINDER cell, so bit
// 0x100 is all that tells the test which of the two B is.
TEST(Dispatch, SolidBodyTypesAsBMarkTheTest) {
  // The cell of A = POINT against each B's collision type gets the recording stub in turn.
  const unsigned int solid[] = {EBBODY_AACYLINDER, EBBODY_CYLINDER, EBBODY_AABOX,   EBBODY_BOX,  EBBODY_SPHERE,
                                EBBODY_AACAPSULE,  EBBODY_CAPSULE,  EBBODY_AACONE,  EBBODY_CONE, EBBODY_SPHERELIST};
  _TBCollisionPoint point = {{0, 0, 0, 1}};
  for (int t2 = 0; t2 < EBBODY_TYPES; t2++) {
    // With the stub in the cell, B's geometry is never read, so the point can stand in for a body
    // of any type. The replacement lasts for one turn of the loop.
    ScopedCell<TBCollideFunc> cell(&bColFuncList[Cell(EBCOLLISION_POINT, bUniqueCollisionTypes[t2])], RecordingStub);
    memset(&gSeen, 0, sizeof(gSeen));
    _TBCollision records[3];
    // Dirty values make the clearing visible. The capacity passed is 2, so the third record lies
    // outside it and has to stay 0xFFFF.
    records[0].flags = records[1].flags = records[2].flags = 0xFFFF;
    bcCollide(EBBODY_POINT, &point, (EBBodyType)t2, &point, nullptr, nullptr, nullptr, 0x4, records, 2);
    bool isSolid = false;
    for (unsigned int s : solid) isSolid |= s == (unsigned int)t2;
    ASSERT_EQ(gSeen.calls, 1) << t2;
    // A solid B adds 0x100 to the caller's 0x4, giving 0x104; other types pass 0x4 through
    // unchanged.
    EXPECT_EQ(gSeen.flags, isSolid ? 0x104 : 0x4) << "body type " << t2;
    // the records handed out are cleared, and no more of them than the capacity
    EXPECT_EQ(gSeen.recordFlags[0], 0u);
    EXPECT_EQ(gSeen.recordFlags[1], 0u);
    EXPECT_EQ(records[2].flags, 0xFFFFu);
  }
}

// The stub's times of 1.5 and -0.5 become 1 and 0 only when BCOLLFLAG_TIME is set without
// BCOLLFLAG_BOOLEAN. In the other two cases they must come back as written, since the caller has
// not asked for a usable time.
TEST(Dispatch, TimesClampOnlyWhenAskedAndNotBoolean) {
  ScopedCell<TBCollideFunc> cell(&bColFuncList[Cell(EBCOLLISION_SPHERE, EBCOLLISION_BOX)], TimesStub);
  const struct {
    int flags;
    float t0, t1;
  } cases[] = {
      {BCOLLFLAG_TIME, 1.0f, 0.0f},
      {BCOLLFLAG_TIME | BCOLLFLAG_BOOLEAN, 1.5f, -0.5f},
      {BCOLLFLAG_NORMAL, 1.5f, -0.5f},
  };
  _TBCollisionSphere sphere = {{{0, 0, 0, 1}}, 1.0f};
  _TBCollisionBox box = {};
  for (const auto& c : cases) {
    _TBCollision records[2];
    ASSERT_EQ(bcCollide(EBBODY_SPHERE, &sphere, EBBODY_BOX, &box, nullptr, nullptr, nullptr, c.flags, records, 2), 2);
    EXPECT_EQ(records[0].time, c.t0) << c.flags;
    EXPECT_EQ(records[1].time, c.t1) << c.flags;
  }
}

// TimesStub fills the fields of both sides whatever the types are, so what is left afterwards is
// the dispatcher's choice. A mesh side keeps its mesh, triangle index and type ID. A triangle list
// side keeps the index alone, as it has no mesh for the other two to refer to.
TEST(Dispatch, MeshFieldsClearedOnSidesThatAreNoMesh) {
  const struct {
    EBBodyType a, b;
    EBCollisionType ca, cb;
    bool keepMesh1, keepMesh2, keepTri2;
  } cases[] = {
      {EBBODY_SPHERE, EBBODY_BOX, EBCOLLISION_SPHERE, EBCOLLISION_BOX, false, false, false},
      {EBBODY_MESH, EBBODY_BOX, EBCOLLISION_MESH, EBCOLLISION_BOX, true, false, false},
      {EBBODY_SPHERE, EBBODY_MESH, EBCOLLISION_SPHERE, EBCOLLISION_MESH, false, true, true},
      // a triangle list keeps the index of the triangle hit
      {EBBODY_SPHERE, EBBODY_TRIANGLELIST, EBCOLLISION_SPHERE, EBCOLLISION_TRILIST, false, false, true},
  };
  // Zero bytes passed as either body; the stub ignores them, so their layout doesn't matter.
  char geometry[512] = {};
  for (const auto& c : cases) {
    ScopedCell<TBCollideFunc> cell(&bColFuncList[Cell(c.ca, c.cb)], TimesStub);
    _TBCollision records[1];
    ASSERT_EQ(bcCollide(c.a, geometry, c.b, geometry, nullptr, nullptr, nullptr, 0, records, 1), 1);
    const _TBCollision3DSpecific& s = records[0].info3D;
    EXPECT_EQ(s.mesh1.raw(), c.keepMesh1 ? 0x1000u : 0u);
    // keepMesh1 also decides the triangle index here because no case has a triangle list as A.
    // Adding one would need a separate flag, as keepTri2 is for B.
    EXPECT_EQ(s.tri1, c.keepMesh1 ? 7 : 0);
    EXPECT_EQ(s.typeID1, c.keepMesh1 ? 9u : 0u);
    EXPECT_EQ(s.mesh2.raw(), c.keepMesh2 ? 0x2000u : 0u);
    EXPECT_EQ(s.tri2, c.keepTri2 ? 8 : 0);
    EXPECT_EQ(s.typeID2, c.keepMesh2 ? 10u : 0u);
    EXPECT_EQ(s.trianglePart1, EBTRIANGLEPART_EDGE1);  // left as the test wrote it
    EXPECT_EQ(s.trianglePart2, EBTRIANGLEPART_VERT2);
  }
}

// Covers both roles of the two special kinds. NONE wins over ALWAYS in either order, and ALWAYS as
// B still can't produce a hit from a row that holds no tests.
TEST(Dispatch, AlwaysAndNoneKinds) {
  char geometry[512] = {};
  for (int t = 0; t < EBBODY_TYPES; t++) {
    const EBBodyType other = (EBBodyType)t;
    _TBCollision r[1];
    // The 0x55 fill differs from each value checked below, so a field that bcCollideTrue or the
    // dispatcher failed to write would be caught.
    memset(r, 0x55, sizeof(r));
    // ALWAYS as A meets everything but NONE
    const int n = bcCollide(EBBODY_ALWAYS, geometry, other, geometry, nullptr, nullptr, nullptr, 0x1F, r, 1);
    EXPECT_EQ(n, other == EBBODY_NONE ? 0 : 1) << t;
    if (n == 1) {
      // A fixed contact that doesn't depend on the bodies: a unit normal along z with w 1, both
      // points at the origin, and zero time and penetration.
      const float normal[4] = {0, 0, 1, 1}, origin[4] = {0, 0, 0, 1};
      EXPECT_EQ(memcmp(r[0].normal, normal, sizeof(normal)), 0);
      EXPECT_EQ(memcmp(r[0].impact, origin, sizeof(origin)), 0);
      EXPECT_EQ(memcmp(r[0].position, origin, sizeof(origin)), 0);
      EXPECT_EQ(r[0].time, 0.0f);
      EXPECT_EQ(r[0].penetration, 0.0f);
      EXPECT_EQ(r[0].flags, 0u);
    }
    // ALWAYS as B: every row that holds tests
    const bool emptyRow = t == EBBODY_PLANE || t == EBBODY_COMBINED || t == EBBODY_USER;
    EXPECT_EQ(bcCollide(other, geometry, EBBODY_ALWAYS, geometry, nullptr, nullptr, nullptr, 0x1F, r, 1),
              (emptyRow || other == EBBODY_NONE) ? 0 : 1)
        << t;
    EXPECT_EQ(bcCollide(EBBODY_NONE, geometry, other, geometry, nullptr, nullptr, nullptr, 0x1F, r, 1), 0) << t;
    EXPECT_EQ(bcCollide(other, geometry, EBBODY_NONE, geometry, nullptr, nullptr, nullptr, 0x1F, r, 1), 0) << t;
  }
  // The spare columns answer only in the NONE and ALWAYS rows.
  for (int col = EBCOLLISION_TYPES; col < 32; col++)
    for (int row = 0; row < EBCOLLISION_TYPES; row++) {
      // Rows are 32 cells wide although there are fewer collision types, so the columns from
      // EBCOLLISION_TYPES up match no type. They are compared as function pointers, without being
      // called.
      const TBCollideFunc f = bColFuncList[(row << 5) | col];
      const TBCollideFunc expected =
          row == EBCOLLISION_NONE ? &bcCollideFalse : (row == EBCOLLISION_ALWAYS ? &bcCollideTrue : nullptr);
      EXPECT_EQ(f, expected) << row << ", " << col;
    }
  // bcCollideTrue writes nothing without a record.
  _TBCollision r;
  memset(&r, 0x55, sizeof(r));
  // With capacity 0 the result must be 0 and the record must keep its fill, so even an
  // unconditional hit respects the capacity.
  EXPECT_EQ(bcCollideTrue(nullptr, nullptr, nullptr, nullptr, nullptr, 0x1F, &r, 0), 0);
  EXPECT_EQ(r.flags, 0x55555555u);
}

// The values just past each end of the enum are tried, one as A and one as B. The other body is
// ALWAYS, which hits known types other than NONE, so the 0 must come from rejecting the unknown
// type.
TEST(Dispatch, UnknownBodyTypesNeverCollide) {
  char geometry[64] = {};
  _TBCollision r[1];
  EXPECT_EQ(bcCollide((EBBodyType)EBBODY_TYPES, geometry, EBBODY_ALWAYS, geometry, nullptr, nullptr, nullptr, 0, r, 1), 0);
  EXPECT_EQ(bcCollide(EBBODY_ALWAYS, geometry, (EBBodyType)-1, geometry, nullptr, nullptr, nullptr, 0, r, 1), 0);
}

// Compares the table's function pointers, so a change to a triangle list cell has to be repeated
// in the bounded plane's cell. The row is checked over all 32 columns; in the column check y is
// the row, so it stops at EBCOLLISION_TYPES.
TEST(Dispatch, BoundedPlaneIsTestedAsItsTriangleList) {
  for (int y = 0; y < 32; y++) {
    EXPECT_EQ(bColFuncList[(EBCOLLISION_BOUNDEDPLANE << 5) | y], bColFuncList[(EBCOLLISION_TRILIST << 5) | y]) << y;
    if (y < EBCOLLISION_TYPES) {
      EXPECT_EQ(bColFuncList[(y << 5) | EBCOLLISION_BOUNDEDPLANE], bColFuncList[(y << 5) | EBCOLLISION_TRILIST]) << y;
    }
  }
}

// --- Adapters ---

namespace {

/// Three unit triangles along x at 0, 10 and 20, each with its box; the list's sphere holds them all.
_TBCollisionTriangleList* ThreeTriangles(bool withBoxes, bool withSphere) {
  auto* list = (_TBCollisionTriangleList*)ArenaAlloc(sizeof(_TBCollisionTriangleList));
  auto* tris = (_TBCollisionTriangle*)ArenaAlloc(3 * sizeof(_TBCollisionTriangle));
  for (int i = 0; i < 3; i++) {
    // Triangle i covers x from 10 * i to 10 * i + 1 and z from 0 to 1 in the plane y = 0. The gaps
    // of 9 let a small body overlap one box and miss the others.
    const float x = 10.0f * (float)i;
    const float v[3][4] = {{x, 0, 0, 1}, {x + 1, 0, 0, 1}, {x, 0, 1, 1}};
    memcpy(tris[i].verts, v, sizeof(v));
    const float n[4] = {0, 1, 0, 1};
    memcpy(tris[i].normal, n, sizeof(n));
  }
  list->noof = 3;
  list->list = tris;
  // The sphere is worked out from the triangles, so noof and list have to be set before this call.
  if (withSphere) bcTriangleListSetBounds(list);
  if (withBoxes) {
    auto* boxes = (_TBCollisionAABox*)ArenaAlloc(3 * sizeof(_TBCollisionAABox));
    for (int i = 0; i < 3; i++) bcTriangleGetStaticBounds(&tris[i], &boxes[i]);
    list->boundsList = boxes;
  }
  return list;
}

}  // namespace

// Variant 0 has boxes without the list's sphere, variant 1 the sphere without boxes, and variant 2
// both. The test sphere spans x 10 to 11, so triangle 1 is the one hit each time: culling may save
// work but must not change the answer.
TEST(Adapters, OnlyTheOverlappingTriangleOfAListIsHit) {
  ArenaReset();
  ScopedCell<TBCollideFunc> cell(&bColPrimTriFuncList[EBCOLLISION_SPHERE],
                                 BoxStub<EBCOLLISION_SPHERE, EBCOLLISION_TRIANGLE>);
  _TBCollisionSphere sphere = {{{10.5f, 0.2f, 0.5f, 1}}, 0.5f};
  for (int variant = 0; variant < 3; variant++) {
    const bool boxes = variant != 1, radius = variant != 0;
    _TBCollisionTriangleList* list = ThreeTriangles(boxes, radius);
    _TBCollision r[4];
    memset(r, 0x55, sizeof(r));
    const int n = bcCollide(EBBODY_SPHERE, &sphere, EBBODY_TRIANGLELIST, list, nullptr, nullptr, nullptr, 0x1F, r, 4);
    // without boxes the stub itself rejects the far triangles
    ASSERT_EQ(n, 1) << variant;
    EXPECT_EQ(r[0].info3D.tri2, 1) << variant;
    // The record started as 0x55 bytes, so a zero here shows that the mesh field was cleared for a
    // triangle list.
    EXPECT_EQ(r[0].info3D.mesh2.raw(), 0u);
  }
}

TEST(Adapters, TriangleListCullingAndFlags) {
  ArenaReset();
  ScopedCell<TBCollideFunc> cell(&bColPrimTriFuncList[EBCOLLISION_POINT], RecordingStub);
  _TBCollisionTriangleList* list = ThreeTriangles(true, true);
  list->flags = 0x30000000;
  _TBCollision r[4];
  // A far from the list's sphere: no triangle test runs at all
  _TBCollisionPoint far = {{100, 100, 100, 1}};
  memset(&gSeen, 0, sizeof(gSeen));
  // The point at 100, 100, 100 lies outside the list's sphere, so the whole list is dropped before
  // its boxes are looked at. RecordingStub would have counted even one triangle test.
  EXPECT_EQ(bcCollidePointTriList(&far, list, nullptr, nullptr, nullptr, 0x4F00001F, r, 4), 0);
  EXPECT_EQ(gSeen.calls, 0);
  // inside triangle 2's box only; the top byte of the flags is the list's
  _TBCollisionPoint p = {{20.5f, 0, 0.25f, 1}};
  memset(&gSeen, 0, sizeof(gSeen));
  bcCollidePointTriList(&p, list, nullptr, nullptr, nullptr, 0x4F00001F, r, 4);
  EXPECT_EQ(gSeen.calls, 1);
  EXPECT_EQ(gSeen.b[0], &list->list.get()[2]);
  // The list's 0x30 replaces the caller's 0x4F in the top byte and the low 24 bits stay the
  // caller's: 0x4F00001F becomes 0x3000001F.
  EXPECT_EQ(gSeen.flags, 0x3000001F);
  // a moving list passes the caller's flags on unchanged
  ScopedCell<TBCollideFunc> mirror(&bColTriPrimFuncList[EBCOLLISION_POINT], RecordingStub);
  memset(&gSeen, 0, sizeof(gSeen));
  bcCollideTriListPoint(list, &p, nullptr, nullptr, nullptr, 0x4F00001F, r, 4);
  EXPECT_EQ(gSeen.calls, 1);
  EXPECT_EQ(gSeen.flags, 0x4F00001F);
  // a kind without bounds cannot be culled: nothing is tested
  ScopedCell<TBCollideFunc> always(&bColPrimTriFuncList[EBCOLLISION_ALWAYS], RecordingStub);
  memset(&gSeen, 0, sizeof(gSeen));
  // Calls the adapter directly, since bcCollide would answer ALWAYS with a hit. The point lies in
  // triangle 2's box, so the missing call comes from the kind having no bounds and not from a
  // miss.
  EXPECT_EQ(bcCollidePrimTriList(EBBODY_ALWAYS, &p, list, nullptr, nullptr, nullptr, 0, r, 4), 0);
  EXPECT_EQ(gSeen.calls, 0);
}

// Moving the list by +4 is treated as moving B by -4. The sphere's box, y 3.25 to 3.75, then
// sweeps down to -0.75 and reaches the triangles at y 0. Swept by +4 instead, it would run up to
// 7.75 and the hit would be culled.
TEST(Adapters, MovingListCullsBByItsReverseMotion) {
  ArenaReset();
  ScopedCell<TBCollideFunc> cell(&bColTriPrimFuncList[EBCOLLISION_SPHERE],
                                 BoxStub<EBCOLLISION_TRIANGLE, EBCOLLISION_SPHERE>);
  _TBCollisionTriangleList* list = ThreeTriangles(true, true);
  // the sphere lies 3 above triangle 1; the list rises by 3 and meets it
  _TBCollisionSphere sphere = {{{10.5f, 3.5f, 0.5f, 1}}, 0.25f};
  const float up[4] = {0, 4, 0, 1}, down[4] = {0, -4, 0, 1};
  _TBCollision r[4];
  ASSERT_EQ(bcCollide(EBBODY_TRIANGLELIST, list, EBBODY_SPHERE, &sphere, up, nullptr, nullptr, 0x1F, r, 4), 1);
  EXPECT_EQ(r[0].info3D.tri1, 1);
  EXPECT_EQ(r[0].info3D.mesh1.raw(), 0u);
  // The sphere's lowest point is at 3.5 - 0.25 = 3.25, and the list covers 4 in the step, so they
  // meet at 0.8125 of it.
  EXPECT_NEAR(r[0].time, 3.25f / 4.0f, 1e-6f);
  EXPECT_EQ(bcCollide(EBBODY_TRIANGLELIST, list, EBBODY_SPHERE, &sphere, down, nullptr, nullptr, 0x1F, r, 4), 0);
}

// The four spheres share a centre and have radii 1 to 4, so each can be told apart by radius or
// address. List B takes the first two, list A the last two.
TEST(Adapters, SphereListKeepsTheFirstHitsAndLoopsOverAFirst) {
  ArenaReset();
  auto* spheres = (_TBCollisionSphere*)ArenaAlloc(4 * sizeof(_TBCollisionSphere));
  for (int i = 0; i < 4; i++) {
    const float c[4] = {0, 0, 0, 1};
    memcpy(spheres[i].centre, c, sizeof(c));
    spheres[i].radius = 1.0f + (float)i;
  }
  auto* listB = (_TBCollisionSphereList*)ArenaAlloc(sizeof(_TBCollisionSphereList));
  listB->noof = 2;
  listB->list = spheres;
  _TBCollisionPoint p = {{0, 0, 0, 1}};
  {
    ScopedCell<TBCollideFunc> cell(&bColPrimSphereFuncList[EBCOLLISION_POINT], RadiusStub);
    _TBCollision r[2];
    memset(r, 0, sizeof(r));
    EXPECT_EQ(bcCollide(EBBODY_POINT, &p, EBBODY_SPHERELIST, listB, nullptr, nullptr, nullptr, 0x10, r, 1), 1);
    // The second sphere would report a larger penetration, 2, yet the first stays: the adapter
    // fills records in list order and stops when they run out, without looking for the deepest
    // contact.
    EXPECT_EQ(r[0].penetration, 1.0f);  // the first sphere's contact
    EXPECT_EQ(bcCollide(EBBODY_POINT, &p, EBBODY_SPHERELIST, listB, nullptr, nullptr, nullptr, 0x10, r, 2), 2);
    EXPECT_EQ(r[1].penetration, 2.0f);
  }
  {
    ScopedCell<TBCollideFunc> cell(&bColPrimSphereFuncList[EBCOLLISION_SPHERE], RecordingStub);
    auto* listA = (_TBCollisionSphereList*)ArenaAlloc(sizeof(_TBCollisionSphereList));
    listA->noof = 2;
    listA->list = spheres + 2;
    memset(&gSeen, 0, sizeof(gSeen));
    _TBCollision r[4];
    bcCollide(EBBODY_SPHERELIST, listA, EBBODY_SPHERELIST, listB, nullptr, nullptr, nullptr, 0, r, 4);
    // Two spheres against two give four calls, with A's sphere fixed while B's list is run
    // through. The order matters because it decides which hits survive a small capacity.
    ASSERT_EQ(gSeen.calls, 4);
    const void* expectA[4] = {&spheres[2], &spheres[2], &spheres[3], &spheres[3]};
    const void* expectB[4] = {&spheres[0], &spheres[1], &spheres[0], &spheres[1]};
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(gSeen.a[i], expectA[i]) << i;
      EXPECT_EQ(gSeen.b[i], expectB[i]) << i;
    }
  }
}

TEST(Adapters, NeverWritePastTheCapacity) {
  ArenaReset();
  // Without boxes or a sphere there is nothing to cull the triangles by, so the capacity is what
  // has to stop the writing.
  _TBCollisionTriangleList* list = ThreeTriangles(false, false);
  auto* spheres = (_TBCollisionSphere*)ArenaAlloc(3 * sizeof(_TBCollisionSphere));
  auto* sl = (_TBCollisionSphereList*)ArenaAlloc(sizeof(_TBCollisionSphereList));
  sl->noof = 3;
  sl->list = spheres;
  _TBCollisionPoint p = {{0, 0, 0, 1}};
  ScopedCell<TBCollideFunc> c1(&bColPrimTriFuncList[EBCOLLISION_POINT], GreedyStub);
  ScopedCell<TBCollideFunc> c2(&bColTriPrimFuncList[EBCOLLISION_POINT], GreedyStub);
  ScopedCell<TBCollideFunc> c3(&bColPrimSphereFuncList[EBCOLLISION_POINT], GreedyStub);
  ScopedCell<TBCollideFunc> c4(&bColSpherePrimFuncList[EBCOLLISION_POINT], GreedyStub);
  // bcCollideEntry turns each typed adapter into the common untyped signature, so all four fit one
  // array. They are called without bcCollide, which leaves the records as filled until an adapter
  // writes them.
  const TBCollideFunc adapters[4] = {
      &bcCollideEntry<_TBCollisionPoint, _TBCollisionTriangleList, bcCollidePointTriList>,
      &bcCollideEntry<_TBCollisionTriangleList, _TBCollisionPoint, bcCollideTriListPoint>,
      &bcCollideEntry<_TBCollisionPoint, _TBCollisionSphereList, bcCollidePointSphereList>,
      &bcCollideEntry<_TBCollisionSphereList, _TBCollisionPoint, bcCollideSphereListPoint>};
  const void* as[4] = {&p, list, &p, sl};
  const void* bs[4] = {list, &p, sl, &p};
  for (int i = 0; i < 4; i++)
    for (int max = 0; max <= 3; max++) {
      // The largest capacity is 3, so at least two records always lie behind it to catch an
      // overrun.
      std::vector<_TBCollision> r(5);
      FillSentinel(r.data(), 5);
      EXPECT_EQ(adapters[i](as[i], bs[i], nullptr, nullptr, nullptr, 0x10, r.data(), max), max) << i;
      // Compares whole records byte by byte, so a write to any field beyond the capacity is
      // noticed. With max 0 this covers all five records.
      for (int j = max; j < 5; j++) {
        unsigned char sentinel[sizeof(_TBCollision)];
        memset(sentinel, kSentinel, sizeof(sentinel));
        EXPECT_EQ(memcmp(&r[j], sentinel, sizeof(sentinel)), 0) << "adapter " << i << " max " << max;
      }
    }
}
