// Sphere lists standing in for boxes, cylinders, capsules and cones, and replacing a geometry by one.
#include "bodyFixture.h"

namespace {

using SphereList = BodyTest;

// A cylinder of radius 1 and height 2 leaves no length between a sphere resting on its base and
// one touching its top, so there is no row to build. The builders then return null, while the
// replacement returns the geometry it was given; a caller must compare pointers before deleting
// both.
TEST_F(SphereList, ShapesTooShortOrFlatGiveNoList) {
  _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, 1, 2};
  _TBCollisionAACone cone = {{0, 0, 0, 1}, 1, 1};
  _TBCollisionGeometry* g1 = Geom(EBBODY_AACYLINDER, cyl, 1);
  _TBCollisionGeometry* g2 = Geom(EBBODY_AACONE, cone, 1);
  EXPECT_EQ(bSetupSphereListFromCylinder(g1, 0), nullptr);
  EXPECT_EQ(bSetupSphereListFromCone(g2, 0), nullptr);
  // The replacement keeps such a geometry as it is, in place or not.
  EXPECT_EQ(bCollisionGeometryReplaceWithSphereList(g1, 0, 1), g1);
  EXPECT_EQ(g1->type, EBBODY_AACYLINDER);
  EXPECT_EQ(bCollisionGeometryReplaceWithSphereList(g2, 0, 0), g2);
  bcCollisionGeometryDelete(g1, 1);
  bcCollisionGeometryDelete(g2, 1);
}

// A file's lengths and radii are any numbers: a chain that would need more spheres than a list holds,
// or a count no number gives, makes no list, and the replacement keeps the geometry.
TEST_F(SphereList, AChainOfTooManySpheresGivesNoList) {
  // Infinity and not-a-number need their own rows: converting either to an integer is undefined in
  // C++, and every ordering test against a NaN is false, so a plain "too many" check would let it
  // pass.
  const float kHuge = 1e30f, kInf = INFINITY, kNaN = NAN;
  struct Case {
    const char* what;
    bool capsule;
    float radius, height;
    // Zero lets the builder choose the count. The capsule counts in these tests fit height /
    // diameter + 2: 254 / 1 + 2 = 256, the most a list holds, and 4 / 2 + 2 = 4. A request above
    // the limit is refused, not cut down.
    int asked;
    int noof;  // 0: no list
  } cases[] = {
      {"a capsule a billion radii long", true, 1e-6f, 1e3f, 0, 0},
      {"a capsule of a huge height", true, 1, kHuge, 0, 0},
      {"a capsule of an endless height", true, 1, kInf, 0, 0},
      {"a capsule whose height is no number", true, 1, kNaN, 0, 0},
      {"a capsule at the most spheres", true, 0.5f, 254, 0, 256},
      {"a capsule asked for too many", true, 1, 4, 100000, 0},
      {"a cylinder a billion radii long", false, 1e-6f, 1e3f, 0, 0},
      {"a cylinder of a huge height", false, 1, kHuge, 0, 0},
      {"a cylinder of an endless height", false, 1, kInf, 0, 0},
  };
  for (const Case& c : cases) {
    _TBCollisionGeometry* g;
    if (c.capsule) {
      _TBCollisionAACapsule cap = {{0, 0, 0, 1}, c.radius, c.height};
      g = Geom(EBBODY_AACAPSULE, cap, 1);
    } else {
      _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, c.radius, c.height};
      g = Geom(EBBODY_AACYLINDER, cyl, 1);
    }
    _TBCollisionSphereList* list = c.capsule ? bSetupSphereListFromCapsule(g, c.asked) : bSetupSphereListFromCylinder(g, c.asked);
    // A missing list counts as 0 spheres, so one comparison covers both outcomes.
    EXPECT_EQ(list ? list->noof : 0, c.noof) << c.what;
    // A single free releases the list together with its spheres.
    if (list) bkHeapFree(list);
    if (!c.noof) {
      // Getting g back unchanged is what keeps the delete below correct for these rows.
      EXPECT_EQ(bCollisionGeometryReplaceWithSphereList(g, c.asked, 1), g) << c.what;
    }
    bcCollisionGeometryDelete(g, 1);
  }
}

TEST_F(SphereList, UprightCylinderRowStartsOneRadiusUp) {
  _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, 1, 6};
  _TBCollisionGeometry* g = Geom(EBBODY_AACYLINDER, cyl, 1);
  _TBCollisionSphereList* list = bSetupSphereListFromCylinder(g, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->noof, 4);
  // The centres run from one radius above the base to one radius below the top, 1 to 5, in three
  // equal gaps of 4/3. They are in the coordinates the cylinder was given in, not relative to the
  // centre of mass at y = 3.
  const float y[4] = {1, 2.3333333f, 3.6666667f, 5};
  for (int i = 0; i < 4; i++) {
    ExpectVec(list->list[i].centre, 0, y[i], 0);
    EXPECT_FLOAT_EQ(list->list[i].radius, 1);
  }
  bkHeapFree(list);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(SphereList, UprightCapsuleRunsAlongItsCore) {
  _TBCollisionAACapsule cap = {{0, 0, 0, 1}, 1, 4};
  _TBCollisionGeometry* g = Geom(EBBODY_AACAPSULE, cap, 1);
  _TBCollisionSphereList* list = bSetupSphereListFromCapsule(g, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->noof, 4);
  // Creation has made the stored base relative to the centre of mass, so the centre is added back
  // before comparing with the list.
  const float* base = g->data.aacapsule->base;
  ExpectVec(list->list[0].centre, base[0] + g->centreOfMass[0], base[1] + g->centreOfMass[1],
            base[2] + g->centreOfMass[2]);
  // A capsule's height is the length of its core without the round ends, so the first and last
  // centres lie on the core's ends, 4 apart, with no inset as for a cylinder.
  EXPECT_NEAR(list->list[3].centre[1] - list->list[0].centre[1], 4, 1e-5);
  bkHeapFree(list);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(SphereList, TurnedCapsuleFollowsItsOrientation) {
  // Turned a quarter about z: the core runs along -x.
  const float s = sqrtf(0.5f);
  _TBCollisionCapsule cap = {{0, 0, 0, 1}, {0, 0, s, s}, 1, 4};
  _TBCollisionGeometry* g = Geom(EBBODY_CAPSULE, cap, 1);
  // A count that is asked for and fits is used as given: 3 here, where an upright capsule of the
  // same size gets 4 by default.
  _TBCollisionSphereList* list = bSetupSphereListFromCapsule(g, 3);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->noof, 3);
  float d[3];
  for (int k = 0; k < 3; k++) d[k] = list->list[2].centre[k] - list->list[0].centre[k];
  // Taken as a size, so the direction along x is not fixed by the test; what matters is that the
  // row keeps its full length and does not leave the x axis.
  EXPECT_NEAR(fabsf(d[0]), 4, 1e-4);
  EXPECT_NEAR(d[1], 0, 1e-4);
  EXPECT_NEAR(d[2], 0, 1e-4);
  bkHeapFree(list);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(SphereList, TallConeShrinksUpItsAxis) {
  _TBCollisionAACone cone = {{0, 0, 0, 1}, 1, 10};
  _TBCollisionGeometry* g = Geom(EBBODY_AACONE, cone, 1);
  _TBCollisionSphereList* list = bSetupSphereListFromCone(g, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_GT(list->noof, 1);
  EXPECT_LE(list->noof, 16);
  const float* base = g->data.aacone->base;
  const float start = base[1] + g->centreOfMass[1];
  // The first sphere rests on the base and has the cone's own radius at its centre: 1 * 10 / (1 +
  // 10) = 10/11, and at that height the cone's radius is 1 - (10/11) / 10 = 10/11 again.
  EXPECT_NEAR(list->list[0].radius, 10.0f / 11.0f, 1e-5);
  EXPECT_NEAR(list->list[0].centre[1] - start, 10.0f / 11.0f, 1e-5);
  for (int i = 1; i < list->noof; i++) {
    EXPECT_LT(list->list[i].radius, list->list[i - 1].radius);
    // A centre lies one previous radius above the one before, so neighbours overlap. The chain
    // stops before the radius falls under a tenth of the base radius, since the spheres would
    // otherwise go on shrinking towards the tip.
    EXPECT_NEAR(list->list[i].centre[1] - list->list[i - 1].centre[1], list->list[i - 1].radius, 1e-4);
    EXPECT_GE(list->list[i].radius, 0.1f - 1e-6f);
  }
  bkHeapFree(list);
  // A count asked for below the natural one is kept.
  list = bSetupSphereListFromCone(g, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->noof, 2);
  bkHeapFree(list);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(SphereList, CubeGetsEightCornersAndOneCentre) {
  _TBCollisionGeometry* g = Geom(EBBODY_AABOX, Box(-1, -1, -1, 1, 1, 1), 9);
  _TBCollisionSphereList* list = bSetupSphereListFromBox(g, 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->noof, 9);
  // Corners first, in the order +++ ++- +-+ ... ---, radius t/2 at s - t/2 on each axis.
  const float sign[8][3] = {{1, 1, 1},  {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                            {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
  // With half size 1 and t = 1, the radius is 0.5 and the centres lie at 1 - 0.5 = 0.5, so each
  // corner sphere touches three faces from inside.
  for (int i = 0; i < 8; i++) {
    ExpectVec(list->list[i].centre, 0.5f * sign[i][0], 0.5f * sign[i][1], 0.5f * sign[i][2]);
    EXPECT_FLOAT_EQ(list->list[i].radius, 0.5f);
  }
  ExpectVec(list->list[8].centre, 0, 0, 0);
  // The middle sphere is 0.95 of the half size, just short of the faces.
  EXPECT_FLOAT_EQ(list->list[8].radius, 0.95f);
  bkHeapFree(list);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(SphereList, FlatBoxSlabLiesAcrossItsThinAxis) {
  // Thin along y: the slab lies in x and z, 8 + na * nb spheres, all at y = 0 apart from the corners.
  _TBCollisionGeometry* g = Geom(EBBODY_AABOX, Box(-4, -0.5f, -4, 4, 0.5f, 4), 1);
  _TBCollisionSphereList* list = bSetupSphereListFromBox(g, 24);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->noof, 24);
  // Starts after the eight corner spheres, which do not lie in the middle plane. Of the 24 asked
  // for, 16 remain for the slab.
  for (int i = 8; i < list->noof; i++) {
    EXPECT_NEAR(list->list[i].centre[1], 0, 1e-5);
    // 0.95 of the thin half size, 0.5. The limit of 3.5 below is the long half size less the thin
    // one, 4 - 0.5, so the slab spheres stay inside the box.
    EXPECT_FLOAT_EQ(list->list[i].radius, 0.475f);
    EXPECT_LE(fabsf(list->list[i].centre[0]), 3.5f + 1e-5f);
    EXPECT_LE(fabsf(list->list[i].centre[2]), 3.5f + 1e-5f);
  }
  bkHeapFree(list);
  bcCollisionGeometryDelete(g, 1);
}

TEST_F(SphereList, ShapesWithoutABuilderGiveNull) {
  _TBCollisionSphere sphere = Sphere(0, 0, 0, 1);
  _TBCollisionCylinder shell = {{0, 0, 0, 1}, {{0, 0, 0, 1}}, 1, 6};
  _TBCollisionGeometry* s = Geom(EBBODY_SPHERE, sphere, 1);
  _TBCollisionGeometry* c = Geom(EBBODY_CYLINDER_SHELL, shell, 1);
  // Null means that the kind has no builder at all, unlike a shape that is merely too short, for
  // which the geometry itself comes back. The original is untouched either way and still has to be
  // deleted.
  EXPECT_EQ(bCollisionGeometryReplaceWithSphereList(s, 0, 1), nullptr);
  EXPECT_EQ(bCollisionGeometryReplaceWithSphereList(c, 0, 1), nullptr);
  EXPECT_EQ(s->type, EBBODY_SPHERE);
  bcCollisionGeometryDelete(s, 1);
  bcCollisionGeometryDelete(c, 1);
}

TEST_F(SphereList, ReplacementInPlaceReleasesTheOldPrimitive) {
  // The heap check of the fixture catches both the old primitive and the record left behind.
  _TBCollisionGeometry* g = Geom(EBBODY_AABOX, Box(-1, -1, -1, 1, 1, 1), 9);
  // An arbitrary pointer that is never followed; it is there to show that the context is carried
  // over to the replaced geometry.
  void* ctx = reinterpret_cast<void*>(0x1234);
  g->context = ctx;
  _TBCollisionGeometry* r = bCollisionGeometryReplaceWithSphereList(g, 0, 1);
  ASSERT_EQ(r, g);
  EXPECT_EQ(r->type, EBBODY_SPHERELIST);
  EXPECT_EQ(r->data.sphereList->noof, 9);
  // The stored mass is the old mass divided by the number of spheres, 9 / 9 = 1.
  EXPECT_FLOAT_EQ(r->mass, 1.0f);
  EXPECT_EQ(r->context, ctx);
  // The new list belongs to the geometry, so the delete below frees it too.
  EXPECT_TRUE(r->flags & BGEOMFLAG_OWNSDATA);
  EXPECT_TRUE(r->flags & BGEOMFLAG_SEPARATEWORLD);
  bcCollisionGeometryDelete(r, 1);
}

TEST_F(SphereList, ReplacementInCallerStorageMarksItDeleted) {
  _TBCollisionAACapsule cap = {{0, 0, 0, 1}, 1, 4};
  _TBCollisionGeometry storage;
  memset(&storage, 0, sizeof storage);
  // The copy flag gives the geometry its own heap primitive, which the replacement can release;
  // cap itself is a local variable.
  bcCollisionGeometryCreate(&storage, EBBODY_AACAPSULE, &cap, 4, nullptr, BGEOMFLAG_COPYDATA);
  _TBCollisionGeometry* r = bCollisionGeometryReplaceWithSphereList(&storage, 0, 1);
  ASSERT_EQ(r, &storage);
  // This flag has to survive the replacement: without it the delete would try to free a local
  // variable instead of marking it deleted.
  EXPECT_TRUE(r->flags & BGEOMFLAG_CALLERSTORAGE);
  bcCollisionGeometryDelete(r, 1);
  EXPECT_TRUE(storage.flags & BGEOMFLAG_DELETED);
}

TEST_F(SphereList, ReplacementBesideKeepsTheOld) {
  _TBCollisionAACylinder cyl = {{0, 0, 0, 1}, 1, 6};
  _TBCollisionGeometry* g = Geom(EBBODY_AACYLINDER, cyl, 8);
  // With 0 as the last argument the result is a second geometry and the cylinder is left as it
  // was, so both need their own delete.
  _TBCollisionGeometry* r = bCollisionGeometryReplaceWithSphereList(g, 0, 0);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r, g);
  EXPECT_EQ(g->type, EBBODY_AACYLINDER);
  EXPECT_EQ(r->type, EBBODY_SPHERELIST);
  // The same division as in place: mass 8 over the four spheres of a cylinder of radius 1 and
  // height 6.
  EXPECT_FLOAT_EQ(r->mass, 2.0f);
  bcCollisionGeometryDelete(r, 1);
  bcCollisionGeometryDelete(g, 1);
}

}  // namespace
