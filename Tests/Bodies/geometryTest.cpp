// Collision geometry: the mass properties of each kind, composites, copying, deletion and scaling.
#include "bodyFixture.h"

namespace {

using Geometry = BodyTest;

// Solid: 0.4 * 5 * 2 * 2 = 8. Shell: 2/3 * 5 * 2 * 2 = 13.33. Creating the geometry moves the
// sphere's centre into centreOfMass and leaves the primitive at the origin.
TEST_F(Geometry, SolidAndShellSpheres) {
  _TBCollisionGeometry* solid = Geom(EBBODY_SPHERE, Sphere(1, 2, 3, 2), 5);
  ExpectDiag(solid->momentOfInertia, 8, 8, 8);
  EXPECT_FLOAT_EQ(solid->boundingRadius, 2);
  EXPECT_FLOAT_EQ(solid->volume, 33.510323f);
  ExpectVec(solid->centreOfMass, 1, 2, 3);
  ExpectVec(solid->data.sphere->centre, 0, 0, 0);
  EXPECT_TRUE(solid->flags & BGEOMFLAG_ISOTROPIC);
  _TBCollisionGeometry* shell = Geom(EBBODY_SPHERE_SHELL, Sphere(0, 0, 0, 2), 5);
  ExpectDiag(shell->momentOfInertia, 13.333333f, 13.333333f, 13.333333f);
  bcCollisionGeometryDelete(solid, 1);
  bcCollisionGeometryDelete(shell, 1);
}

// The corner-based box is rewritten around its centre, (1, 2, 3). With mass 12 the factor m / 12
// is 1, so the entries are 16 + 36 = 52, 4 + 36 = 40 and 4 + 16 = 20. The radius reaches a corner:
// sqrt(1 + 4 + 9).
TEST_F(Geometry, AxisAlignedBoxMovesToItsCentre) {
  _TBCollisionGeometry* g = Geom(EBBODY_AABOX, Box(0, 0, 0, 2, 4, 6), 12);
  ExpectVec(g->centreOfMass, 1, 2, 3);
  ExpectVec(g->data.aabox->min, -1, -2, -3);
  ExpectVec(g->data.aabox->max, 1, 2, 3);
  ExpectDiag(g->momentOfInertia, 52, 40, 20);
  EXPECT_FLOAT_EQ(g->volume, 48);
  EXPECT_NEAR(g->boundingRadius, sqrtf(14), 1e-5);
  bcCollisionGeometryDelete(g, 1);
}

// The base at the origin puts the centre half the height up, so the stored base becomes -2. Around
// the axis 3 * 1 / 2 = 1.5; across it 3 * (3 + 16) / 12 = 4.75. The radius reaches the rim: sqrt(1
// + 4).
TEST_F(Geometry, UprightCylinder) {
  _TBCollisionAACylinder c = {{0, 0, 0, 1}, 1, 4};
  _TBCollisionGeometry* g = Geom(EBBODY_AACYLINDER, c, 3);
  ExpectVec(g->centreOfMass, 0, 2, 0);
  ExpectVec(g->data.aacylinder->base, 0, -2, 0);
  ExpectDiag(g->momentOfInertia, 4.75f, 1.5f, 4.75f);
  EXPECT_NEAR(g->boundingRadius, sqrtf(5), 1e-5);
  EXPECT_NEAR(g->volume, 4 * 3.1415927f, 1e-4);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(Geometry, TurnedCylinderTensorIsTurnedIntoBodySpace) {
  // An oriented cylinder lying along x (turned 90 degrees about z) has its axial entry on x.
  _TBCollisionCylinder c;
  memset(&c, 0, sizeof(c));
  c.base[3] = 1;
  bmVanillaQuatZRotation(c.orientation, 1.5707964f);
  c.radius = 1, c.height = 4;
  _TBCollisionGeometry* g = Geom(EBBODY_CYLINDER, c, 3);
  ExpectDiag(g->momentOfInertia, 1.5f, 4.75f, 4.75f, 1e-3f);
  // The size alone is checked, so the test does not fix whether the cylinder points along +x or
  // -x.
  EXPECT_NEAR(fabsf(g->centreOfMass[0]), 2, 1e-4);
  bcCollisionGeometryDelete(g, 1);
}

// Length 2 and mass 6 give 6 * 4 / 12 = 2 across the line. Along it the entry is a small positive
// 0.0001 and not zero, so it still has a real inverse.
TEST_F(Geometry, LinesTakeTheYFormOnlyWhenUpright) {
  struct Case {
    const char* name;
    _TBCollisionLine line;
    float ixx, iyy, izz;
  } cases[] = {
      {"along y", {{0, 0, 0, 1}, {0, 2, 0, 1}}, 2, 0.0001f, 2},
      {"along x", {{0, 0, 0, 1}, {2, 0, 0, 1}}, 0.0001f, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _TBCollisionGeometry* g = Geom(EBBODY_LINE, c.line, 6);
    ExpectDiag(g->momentOfInertia, c.ixx, c.iyy, c.izz);
    EXPECT_FLOAT_EQ(g->boundingRadius, 1);
    bcCollisionGeometryDelete(g, 1);
  }
}

TEST_F(Geometry, TriangleRadiusHoldsItsVerticesAboutTheCentroid) {
  _TBCollisionTriangle t = {{{0, 0, 0, 1}, {3, 0, 0, 1}, {0, 3, 0, 1}}, {0, 0, 1, 1}};
  _TBCollisionGeometry* g = Geom(EBBODY_TRIANGLE, t, 1);
  ExpectVec(g->centreOfMass, 1, 1, 0);
  // After creation the vertices are relative to the centroid (1, 1, 0): (-1, -1), (2, -1) and (-1,
  // 2), the farthest at sqrt(5). The test asks only that the radius reaches them, not that it is
  // tight.
  for (int i = 0; i < 3; i++) EXPECT_LE(sqrtf(bmVanillaVectorSquaredDistance(g->data.triangle->verts[i], bIdentityVector) - 0), g->boundingRadius + 1e-5f);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(Geometry, TwoSpheresInAComposite) {
  _TBCollisionGeometry* a = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  _TBCollisionGeometry* b = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  // Set on the first child before the composite is made; the composite takes ownership from it,
  // and the single delete at the end relies on that to free both spheres.
  a->flags |= BGEOMFLAG_OWNSCHILDREN;
  const float pa[4] = {1, 0, 0, 1}, pb[4] = {-1, 0, 0, 1};
  _TBCollisionGeometry* c = bcCollisionGeometryAttach(nullptr, a, pa, nullptr, 4);
  ASSERT_NE(c, nullptr);
  // A null first argument makes a new composite with room for the given number of records;
  // attaching to an existing one returns the same pointer.
  EXPECT_EQ(bcCollisionGeometryAttach(c, b, pb, nullptr, 4), c);
  EXPECT_FLOAT_EQ(c->mass, 2);
  ExpectVec(c->centreOfMass, 0, 0, 0);
  // Offsets are kept relative to the combined centre. That centre was at (1, 0, 0) after the first
  // attach and moves to the origin with the second, so the first record has to be adjusted again.
  ExpectVec(c->data.attachment[0].offset, 1, 0, 0);
  ExpectVec(c->data.attachment[1].offset, -1, 0, 0);
  // Two solid unit spheres of mass 1 (0.4 each) plus 2 * 1 * 1 on the axes across x.
  ExpectDiag(c->momentOfInertia, 0.8f, 2.8f, 2.8f);
  EXPECT_FLOAT_EQ(c->volume, 2 * 4.1887903f);
  EXPECT_EQ(a->refCount, 1);
  bcCollisionGeometryDelete(c, 1);  // owns and deletes its children
}

// The order is the point here: a delete while the composite holds the child does nothing, deleting
// the composite drops the count to 0 without freeing the child, and the last delete is then the
// one that frees it.
TEST_F(Geometry, AChildOutlivesACompositeThatDoesNotOwnIt) {
  _TBCollisionGeometry* a = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  _TBCollisionGeometry* c = bcCollisionGeometryAttach(nullptr, a, nullptr, nullptr, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->refCount, 1);
  bcCollisionGeometryDelete(a, 1);  // still held: nothing happens
  bcCollisionGeometryDelete(c, 1);
  EXPECT_EQ(a->refCount, 0);
  bcCollisionGeometryDelete(a, 1);  // the fixture's leak check shows it went
}

TEST_F(Geometry, AttachingToAPlainGeometryWrapsIt) {
  _TBCollisionGeometry* a = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  _TBCollisionGeometry* b = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  a->flags |= BGEOMFLAG_OWNSCHILDREN;
  const float pb[4] = {0, 2, 0, 1};
  // The plain geometry becomes the first child of a new composite, so the returned pointer must be
  // used from here on. Equal masses at y = 0 and y = 2 put the centre at 1.
  _TBCollisionGeometry* c = bcCollisionGeometryAttach(a, b, pb, nullptr, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type, EBBODY_COMBINED);
  EXPECT_EQ(bCollisionGeometryChildren(c, nullptr, 0), 2);
  ExpectVec(c->centreOfMass, 0, 1, 0);
  bcCollisionGeometryDelete(c, 1);
}

TEST_F(Geometry, AttachingBeyondTheRecordsIsRefused) {
  _TBCollisionGeometry* kids[3];
  for (_TBCollisionGeometry*& k : kids) k = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1);
  kids[0]->flags |= BGEOMFLAG_OWNSCHILDREN;
  const float p0[4] = {1, 0, 0, 1}, p1[4] = {-1, 0, 0, 1}, p2[4] = {0, 5, 0, 1};
  _TBCollisionGeometry* c = bcCollisionGeometryAttach(nullptr, kids[0], p0, nullptr, 2);
  bcCollisionGeometryAttach(c, kids[1], p1, nullptr, 2);
  TBMatrix before;
  memcpy(before, c->momentOfInertia, sizeof(before));
  // A refused attach returns null, so assigning the result straight to c would lose the composite.
  EXPECT_EQ(bcCollisionGeometryAttach(c, kids[2], p2, nullptr, 2), nullptr);
  EXPECT_EQ(bCollisionGeometryChildren(c, nullptr, 0), 2);
  EXPECT_FLOAT_EQ(c->mass, 2);
  // Compared byte by byte: the refusal has to come before the mass, centre or tensor is touched.
  EXPECT_EQ(memcmp(before, c->momentOfInertia, sizeof(before)), 0);
  EXPECT_EQ(kids[2]->refCount, 0);
  bcCollisionGeometryDelete(c, 1);
  // The refused child was never referenced, so it still belongs to the caller.
  bcCollisionGeometryDelete(kids[2], 1);
}

TEST_F(Geometry, MasslessChildrenLeaveTheCentreAtTheOrigin) {
  _TBCollisionGeometry* a = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 0);
  _TBCollisionGeometry* b = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 0);
  a->flags |= BGEOMFLAG_OWNSCHILDREN;
  const float pa[4] = {3, 0, 0, 1}, pb[4] = {5, 0, 0, 1};
  _TBCollisionGeometry* c = bcCollisionGeometryAttach(nullptr, a, pa, nullptr, 2);
  bcCollisionGeometryAttach(c, b, pb, nullptr, 2);
  // A mass-weighted mean would be 0 / 0 here, which is not a number; the centre falls back to the
  // origin although the children sit at x = 3 and x = 5.
  for (int k = 0; k < 3; k++) EXPECT_TRUE(std::isfinite(c->centreOfMass[k]));
  ExpectVec(c->centreOfMass, 0, 0, 0);
  EXPECT_EQ(c->massInverse, 0);
  _TBBody* body = Body(c);
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->flags & BBODYFLAG_MOVABLE) << "a massless geometry makes the body static";
  bcBodyDelete(body, 1);
}

TEST_F(Geometry, CopyDataLeavesTheCallersPrimitive) {
  _TBCollisionSphere s = Sphere(4, 5, 6, 1);
  // With the copy flag the recentring happens on a private copy. The order matters: the later
  // creation without the flag moves s itself to the origin.
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &s, 1, nullptr, BGEOMFLAG_COPYDATA);
  ExpectVec(s.centre, 4, 5, 6);
  bcCollisionGeometryDelete(g, 1);
  g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &s, 1, nullptr, 0);
  ExpectVec(s.centre, 0, 0, 0);
  bcCollisionGeometryDelete(g, 1);
  // These kinds cannot be copied from a plain primitive, so asking for a copy makes no geometry at
  // all.
  for (EBBodyType t : {EBBODY_COMBINED, EBBODY_USER, EBBODY_SPHERELIST})
    EXPECT_EQ(bcCollisionGeometryCreate(nullptr, t, &s, 1, nullptr, BGEOMFLAG_COPYDATA), nullptr) << t;
}

TEST_F(Geometry, ReferencedAndCallerStorageGeometryIsNotFreed) {
  _TBCollisionSphere s = Sphere(0, 0, 0, 1);
  _TBCollisionGeometry storage;
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(&storage, EBBODY_SPHERE, &s, 1, nullptr, 0);
  ASSERT_EQ(g, &storage);
  // Stands in for a composite that holds the geometry: while the count is above zero, delete must
  // return without marking anything.
  g->refCount = 1;
  bcCollisionGeometryDelete(g, 1);
  EXPECT_FALSE(g->flags & BGEOMFLAG_DELETED);
  g->refCount = 0;
  bcCollisionGeometryDelete(g, 1);
  // Reading the flags after the delete is valid because the record is a local variable: for caller
  // storage, delete marks the record and does not free it.
  EXPECT_TRUE(g->flags & BGEOMFLAG_DELETED);
}

TEST_F(Geometry, SpheresListWeighsCentresByVolume) {
  // Image pointers hold 32-bit addresses: the spheres live in the engine heap.
  _TBCollisionSphere* spheres = (_TBCollisionSphere*)bkHeapAlloc(2 * sizeof(_TBCollisionSphere), "test", 0, 0);
  spheres[0] = Sphere(0, 0, 0, 1);
  spheres[1] = Sphere(3, 0, 0, 2);
  _TBCollisionSphereList list;
  list.noof = 2;
  list.list = spheres;
  _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERELIST, &list, 9, nullptr, 0);
  // Volumes go with the cube of the radius, 1 to 8, so the centre is (0 * 1 + 3 * 8) / 9 = 2.67.
  // From there the small sphere reaches 2.67 + 1 and the large one only 0.33 + 2.
  ExpectVec(g->centreOfMass, 3 * 8.0f / 9.0f, 0, 0);
  EXPECT_NEAR(g->volume, 9 * 4.1887903f, 1e-3);
  EXPECT_NEAR(g->boundingRadius, 24.0f / 9.0f + 1, 1e-4);  // the small sphere lies farther out
  bcCollisionGeometryDelete(g, 1);
  // The geometry was created without owning its data, so the spheres are still the test's to free,
  // after the geometry is gone.
  bkHeapFree(spheres);
}

TEST_F(Geometry, ScalingData) {
  _TBCollisionSphere s = Sphere(1, 2, 3, 4);
  _UBGeometryType d;
  d.sphere = &s;
  bCollisionDataScale(d, EBBODY_SPHERE, 1);
  ExpectVec(s.centre, 1, 2, 3);
  EXPECT_EQ(s.radius, 4);
  bCollisionDataScale(d, EBBODY_SPHERE, 2);
  ExpectVec(s.centre, 2, 4, 6);
  EXPECT_EQ(s.radius, 8);
  // Scaling covers x, y, z and the radius; the fourth component must stay at 1.
  EXPECT_EQ(s.centre[3], 1);
}

TEST_F(Geometry, ScalingABodyByTwo) {
  _TBBody* body = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 5));
  _TBCollisionGeometry* g = body->collision;
  // Read before the scaling, which changes the geometry in place. Volume grows by 2 cubed and
  // inertia by 2 squared because the mass stays at 5; the world copy's radius has to follow as
  // well.
  const float v = g->volume, ixx = g->momentOfInertia[0][0];
  bBodyScale(body, 2);
  EXPECT_NEAR(g->volume, 8 * v, 1e-4);
  EXPECT_NEAR(g->momentOfInertia[0][0], 4 * ixx, 1e-4);
  EXPECT_FLOAT_EQ(g->mass, 5);
  EXPECT_FLOAT_EQ(body->worldCollision.sphere->radius, 2);
  bcBodyDelete(body, 1);
}

}  // namespace
