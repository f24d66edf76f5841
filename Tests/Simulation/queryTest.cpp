// Ray and swept-volume queries of a world: the nearest hit whatever order the space offers the bodies
// in, times over the whole ray or motion, count-only queries, a mesh's records per body, excluded faces
// and groups, the bounds of a large plane, callbacks that stop the walk, and static overlap tests.
#include <vector>

#include "bCollision/collMesh.h"
#include "bCollision/simulationQuery.h"
#include "collMeshWriter.h"
#include "sceneFixture.h"

namespace {

/// What a callback saw: one entry per call.
struct Seen {
  std::vector<_TBBody*> bodies;
  std::vector<int> counts;
  std::vector<float> times;
  int stopAfter = 0;  // non-zero: ask to stop on that call
};

// Reads records[0] without looking at count, so it suits only queries that set collisionInfo. The
// answer steers the walk: with stopAfter 0 it is 0 on each call, with stopAfter 1 the first call
// already answers 1.
int RayRecorder(_TBSimulation*, _TBBody* body, const float*, const float*, _TBCollision* records, int count,
                void* context) {
  Seen* s = (Seen*)context;
  s->bodies.push_back(body);
  s->counts.push_back(count);
  s->times.push_back(records[0].time);
  return s->stopAfter && (int)s->bodies.size() >= s->stopAfter;
}

// Passes null for the world, start and motion, which RayRecorder leaves unnamed and never reads. A
// recorder that starts to use them needs real values here.
int SweptRecorder(_TBSimulation*, _TBBody* body, EBBodyType, const void*, const float*, _TBCollision* records,
                  int count, void* context) {
  return RayRecorder(nullptr, body, nullptr, nullptr, records, count, context);
}

class QueryTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
    // Each test sets only the fields it is about and relies on the reset for the rest.
    bcSimRayTestParamsReset(&params);
  }
  // The order matters: the mesh bodies and their geometry go with the world, and that geometry
  // refers to the meshes, so the meshes are deleted only after it. The base fixture is torn down
  // last.
  void TearDown() override {
    if (sim_) bcSimulationDelete(sim_);
    sim_ = nullptr;
    for (_TBCollisionMesh* m : meshes) bDeleteCollisionMesh(m);
    SceneTest::TearDown();
  }
  /// An unmovable mesh body of flat squares (two triangles each) at the heights given, each square's
  /// faces carrying its face id.
  _TBBody* Layers(const std::vector<float>& heights, const std::vector<int>& faceIds) {
    // The two lists run in parallel, so faceIds needs at least as many entries as heights.
    std::vector<qftools::CollMeshTriangle> tris;
    for (size_t i = 0; i < heights.size(); i++) {
      const float y = heights[i];
      // Both triangles are wound so that the cross product of their first two edges points up the
      // y axis, towards the rays the tests send down. They share the diagonal x = z.
      const float v[2][3][3] = {{{-5, y, -5}, {-5, y, 5}, {5, y, 5}}, {{-5, y, -5}, {5, y, 5}, {5, y, -5}}};
      for (int t = 0; t < 2; t++) {
        qftools::CollMeshTriangle tri;
        memcpy(tri.v, v[t], sizeof tri.v);
        tri.faceId = faceIds[i];
        tris.push_back(tri);
      }
    }
    std::string error;
    const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, qftools::CollMeshOptions(), &error);
    // The function returns a value, so the fatal ASSERT forms cannot be used here; a failure is
    // recorded and the code runs on.
    EXPECT_FALSE(image.empty()) << error;
    // The image vector dies when this function returns, while the mesh must last until TearDown,
    // so the mesh gets a heap block of its own.
    unsigned char* copy = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "test", 0, 0);
    memcpy(copy, image.data(), image.size());
    _TBCollisionMesh* mesh = bFixupCollisionMesh(copy, (int)image.size());
    EXPECT_NE(mesh, nullptr);
    meshes.push_back(mesh);
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_MESH, mesh, 0, nullptr, 0);
    // Leaving out BBODYFLAG_MOVABLE makes the body unmovable. The two flags given tie the geometry
    // to the body and the body to the world, so only the mesh itself has to be remembered for
    // deletion.
    _TBBody* b = bcBodyCreate(nullptr, g, nullptr, nullptr, nullptr,
                              BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION, 0, nullptr);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  TBSimRayTestParams params;
  // Four is also the largest maxCollisionsPerBody a test sets; raising that limit means enlarging
  // this array.
  _TBCollision records[4] = {};
  std::vector<_TBCollisionMesh*> meshes;
};

const float kStart[4] = {0, 0, 0, 1};
// A motion from the start, 100 long, so a hit's time is its distance divided by 100.
const float kAlongZ[4] = {0, 0, 100, 1};

}  // namespace

TEST_F(QueryTest, NearestModeKeepsTheNearerBodyWhicheverTheSpaceOffersFirst) {
  // The farther ball joins the space first, so the walk meets it first.
  _TBBody* far = Ball(0, 0, 80, 1, 1, 0);
  _TBBody* near = Ball(0, 0, 40, 1, 1, 0);
  params.flags = BSIMRAYTEST_NEAREST | BCOLLFLAG_IMPACT;
  params.collisionInfo = records;
  Seen seen;
  // The 1 counts the records of the body kept, not the bodies met on the way.
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, kStart, kAlongZ, &params, RayRecorder, &seen), 1);
  EXPECT_EQ(params.body, near);
  // The near ball's surface is 39 along a ray of 100. Measured on a ray already cut short at the
  // far ball's 0.79, the time would come out as about 0.49.
  EXPECT_NEAR(records[0].time, 0.39f, 1e-5) << "a fraction of the whole ray";
  EXPECT_NEAR(records[0].impact[2], 39.0f, 1e-3);
  ASSERT_EQ(seen.bodies.size(), 1u) << "told once, at the end";
  EXPECT_EQ(seen.bodies[0], near);
  (void)far;
}

TEST_F(QueryTest, WithoutNearestModeEveryBodyHitIsReportedUntilTheCallbackStops) {
  _TBBody* a = Ball(0, 0, 80, 1, 1, 0);
  _TBBody* b = Ball(0, 0, 40, 1, 1, 0);
  Ball(0, 30, 40, 1, 1, 0);  // off the ray
  params.flags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT;
  params.collisionInfo = records;
  Seen seen;
  // Two bodies are reported, yet the result is 1: it belongs to the last body and is not a sum.
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, kStart, kAlongZ, &params, RayRecorder, &seen), 1);
  ASSERT_EQ(seen.bodies.size(), 2u);
  EXPECT_EQ(seen.bodies[0], a);
  EXPECT_EQ(seen.bodies[1], b);
  EXPECT_NEAR(seen.times[0], 0.79f, 1e-5);
  EXPECT_EQ(params.body, b) << "the last body kept";
  Seen stopping;
  stopping.stopAfter = 1;
  bcSimulationCheckRayCollisions(sim_, kStart, kAlongZ, &params, RayRecorder, &stopping);
  EXPECT_EQ(stopping.bodies.size(), 1u) << "a non-zero answer ends the walk";
  EXPECT_EQ(params.body, a);
}

TEST_F(QueryTest, ARayStartingInsideABodyStopsAtTimeZero) {
  // This ball joins first and would be hit at 0.59; the later one, which encloses the start, must
  // still replace it.
  Ball(0, 0, 60, 1, 1, 0);
  _TBBody* around = Ball(0, 0, 0, 2, 1, 0);
  params.flags = BSIMRAYTEST_NEAREST;
  params.collisionInfo = records;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, kStart, kAlongZ, &params, nullptr, nullptr), 1);
  EXPECT_EQ(params.body, around);
  EXPECT_EQ(records[0].time, 0.0f);
}

TEST_F(QueryTest, AQueryWithoutCallbackOrRecordsOnlyCounts) {
  _TBBody* ball = Ball(0, 0, 40, 1, 1, 0);
  // Details are asked for with nowhere to put them; the query must still count the hit.
  params.flags = BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, kStart, kAlongZ, &params, nullptr, nullptr), 1);
  EXPECT_EQ(params.body, ball);
  const float away[4] = {0, 0, -100, 1};
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, kStart, away, &params, nullptr, nullptr), 0);
  // A miss clears the body left by the query before it.
  EXPECT_EQ(params.body, nullptr);
  EXPECT_EQ(bcSimulationCheckRayCollisions(nullptr, kStart, kAlongZ, &params, nullptr, nullptr), 0);
}

TEST_F(QueryTest, AMeshGivesAsManyRecordsAsOneBodyMayAndExcludedFacesGiveNone) {
  // The face ids are single bits, so a mask can exclude either floor alone or, as 0x1 | 0x2 = 0x3,
  // both.
  _TBBody* floors = Layers({0.0f, -2.0f}, {0x1, 0x2});
  // The ray runs from y 5 to y -5 and so crosses both floors. Its x and z differ to keep it off
  // the diagonal x = z, where both triangles of a square could be struck and upset the counts.
  const float above[4] = {0.5f, 5, 0.3f, 1}, down[4] = {0, -10, 0, 1};
  params.flags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT;
  params.collisionInfo = records;
  params.maxCollisionsPerBody = 1;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, above, down, &params, nullptr, nullptr), 1);
  EXPECT_EQ(params.body, floors);
  params.maxCollisionsPerBody = 4;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, above, down, &params, nullptr, nullptr), 2) << "both floors";
  // The upper floor's faces excluded: only the lower one is hit.
  params.excludeMaterialFlags = 0x1;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, above, down, &params, nullptr, nullptr), 1);
  EXPECT_NEAR(records[0].impact[1], -2.0f, 1e-3);
  params.excludeMaterialFlags = 0x3;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, above, down, &params, nullptr, nullptr), 0);
  EXPECT_EQ(params.body, nullptr);
}

TEST_F(QueryTest, ExcludedGroupsAreNeverHit) {
  _TBBody* ball = Ball(0, 0, 40, 1, 1, 0);
  params.collisionInfo = records;
  params.flags = BCOLLFLAG_TIME;
  // Taking the ball's own groups as the mask excludes it whatever groups the fixture gave it.
  params.excludeGroups = (unsigned int)ball->cNode->collisionGroups;
  EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, kStart, kAlongZ, &params, nullptr, nullptr), 0);
}

TEST_F(QueryTest, ALargePlaneIsHitOnlyWithinItsBoundingRadius) {
  _TBBody* floor = Plane(0);
  // Set by hand so that the edge falls between the cases: x 9 is inside the radius of 10, x 11
  // outside.
  floor->collision->boundingRadius = 10.0f;
  // A motion, not an end point: each ray falls straight down and meets the plane at its own x.
  // Aimed at (0, -10, 0), the ray from x 11 would cross the plane at about 7.3 and hit.
  const float down[4] = {0, -10, 0, 1};
  const struct {
    float x;
    int hits;
  } cases[] = {{0, 1}, {9, 1}, {11, 0}, {500, 0}};
  params.flags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT;
  params.collisionInfo = records;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const float from[4] = {c.x, 5, 0, 1};
    EXPECT_EQ(bcSimulationCheckRayCollisions(sim_, from, down, &params, nullptr, nullptr), c.hits);
  }
}

TEST_F(QueryTest, ASweptSphereFindsTheNearestAlongItsMotion) {
  Ball(0, 0, 80, 1, 1, 0);
  _TBBody* near = Ball(0, 0, 40, 1, 1, 0);
  _TBCollisionSphere probe = Sphere(0, 0, 0, 1);
  params.flags = BSIMRAYTEST_NEAREST | BCOLLFLAG_IMPACT;
  params.collisionInfo = records;
  Seen seen;
  EXPECT_EQ(bcSimulationCheckSweptVolumeCollisions(sim_, EBBODY_SPHERE, &probe, kAlongZ, &params, SweptRecorder, &seen), 1);
  EXPECT_EQ(params.body, near);
  // The centres are 40 apart and the radii are 1 each, so the probe travels 40 - 2 = 38 of 100
  // before it touches.
  EXPECT_NEAR(records[0].time, 0.38f, 1e-4) << "touching at z 38, over the whole motion";
  EXPECT_EQ(seen.bodies.size(), 1u);
  // Kinds that are not swept give nothing.
  _TBCollisionPoint point = {{0, 0, 0, 1}};
  EXPECT_EQ(bcSimulationCheckSweptVolumeCollisions(sim_, EBBODY_POINT, &point, kAlongZ, &params, nullptr, nullptr), 0);
}

TEST_F(QueryTest, AStaticOverlapTestNeverShortensAndKeepsTheLastBody) {
  _TBBody* a = Ball(0, 0, 0, 1, 1, 0);
  _TBBody* b = Ball(1.5f, 0, 0, 1, 1, 0);
  Ball(20, 0, 0, 1, 1, 0);
  // The probe stands midway between the first two balls, 0.75 from each centre, well under the 1.5
  // at which they would just touch; the third ball is far out of reach.
  _TBCollisionSphere probe = Sphere(0.75f, 0, 0, 0.5f);
  params.flags = BSIMRAYTEST_NEAREST;
  params.collisionInfo = records;
  // A null motion makes this an overlap test. With no distance to compare, nearest mode has no
  // reason to prefer the first body found.
  EXPECT_EQ(bcSimulationCheckSweptVolumeCollisions(sim_, EBBODY_SPHERE, &probe, nullptr, &params, nullptr, nullptr), 1);
  EXPECT_EQ(params.body, b) << "both overlap; the walk goes on to the last";
  params.flags = 0;
  Seen seen;
  bcSimulationCheckSweptVolumeCollisions(sim_, EBBODY_SPHERE, &probe, nullptr, &params, SweptRecorder, &seen);
  ASSERT_EQ(seen.bodies.size(), 2u);
  EXPECT_EQ(seen.bodies[0], a);
  EXPECT_EQ(seen.bodies[1], b);
}

TEST_F(QueryTest, AStaticOverlapTestFindsABoxTheVolumeAlreadyReachesInto) {
  // A box and a sphere reaching past its middle (a sweep of no length would find nothing there):
  // without motion the overlap is found where the sphere stands.
  _TBBody* box = BoxBody(0, 0, 3, 1, 1, 0);
  // The sphere reaches z 3.5, beyond the box's centre at z 3.
  _TBCollisionSphere probe = Sphere(0, 0, 0, 3.5f);
  params.flags = BCOLLFLAG_TIME | BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL;
  params.collisionInfo = records;
  Seen seen;
  EXPECT_EQ(bcSimulationCheckSweptVolumeCollisions(sim_, EBBODY_SPHERE, &probe, nullptr, &params, SweptRecorder, &seen), 1);
  ASSERT_EQ(seen.bodies.size(), 1u);
  EXPECT_EQ(seen.bodies[0], box);
  EXPECT_EQ(seen.times[0], 0.0f);
  // The box lies on the positive z side of the probe, so the way out is along negative z.
  EXPECT_NEAR(records[0].normal[2], -1.0f, 1e-5f) << "the sphere is pushed back out of the near face";
  // Out of reach: nothing.
  _TBCollisionSphere shorter = Sphere(0, 0, 0, 1.5f);
  Seen none;
  EXPECT_EQ(bcSimulationCheckSweptVolumeCollisions(sim_, EBBODY_SPHERE, &shorter, nullptr, &params, SweptRecorder, &none), 0);
  EXPECT_TRUE(none.bodies.empty());
}
