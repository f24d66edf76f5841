// Collisions of a partial step: time-of-impact partial steps, the pair filter, triggers, the limits of
// the collision list and of mesh contact points, duplicates against static geometry, and resolution.
#include <math.h>
#include <string.h>

#include <string>

#include "bCollision/collMesh.h"
#include "collMeshWriter.h"
#include "sceneFixture.h"

namespace {

class Collide : public SceneTest {
 protected:
  /// A static box whose top is at y = 0, centred at x.
  _TBBody* StaticBox(float x) {
    const float p[4] = {x, -0.5f, 0, 1};
    _TBBody* b = Body(Geom(EBBODY_AABOX, Box(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), 1), p, nullptr,
                      BBODYFLAG_DELETEWITHSIMULATION);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  /// A swept ball (radius 0.5) falling at 10 with its bottom gap above the box at x.
  _TBBody* FallingBall(float x, float gap) {
    _TBBody* b = Ball(x, 0.5f + gap, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_SWEPT | BBODYFLAG_NOGRAVITY);
    b->velocity[1] = -10;
    return b;
  }
};

TEST_F(Collide, ABallHittingABoxWithinASubStepStopsThePartialStepThere) {
  World();
  StaticBox(0);
  StaticBox(5);
  _TBBody* hit = FallingBall(0, 0.02f);
  _TBBody* other = FallingBall(5, 0.035f);
  const float dt = 1.0f / 240;
  const float advanced = bSimulationSubStep(sim_, dt, -1, 8, 0);
  // The first impact: the ball touches the box after 0.02 of its 0.0417 travel.
  EXPECT_NEAR(advanced / dt, 0.02f / (10 * dt), 0.01f);
  EXPECT_NEAR(hit->position[1], 0.5f, 1e-3f);
  // Every body went to that time; only the ball that hit was answered (restitution 0.25 of 10).
  EXPECT_NEAR(other->position[1], 0.535f - 10 * advanced, 1e-4f);
  EXPECT_NEAR(hit->velocity[1], 2.5f, 0.05f);
  EXPECT_FLOAT_EQ(other->velocity[1], -10);
  EXPECT_EQ(sim_->contacts, 1);
  EXPECT_EQ(hit->groundContact, &sim_->contact[0]);
}

TEST_F(Collide, PartialStepsUpToTheLimitThenTheRestCompletes) {
  for (unsigned int flags : {0u, (unsigned int)BSIMFLAG_NOPARTIALSTEPS}) {
    World();
    for (int i = 0; i < 4; i++) {
      StaticBox(5.0f * i);
      FallingBall(5.0f * i, 0.004f + 0.009f * i);
    }
    sim_->flags |= flags;
    const int count = bSimulationSubStepFull(sim_, 1.0f / 240, -1, 8, 0);
    // Four impacts in one sub-step: three partial steps, then the rest forced to complete.
    EXPECT_EQ(count, flags ? 1 : 3);
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
}

TEST_F(Collide, PairFilter) {
  World();
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;  // the still balls would fall asleep
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 0.9f, 0);
  _TBSimulationSystem s1, s2;
  memset(&s1, 0, sizeof(s1));
  memset(&s2, 0, sizeof(s2));
  struct Case {
    unsigned int flagsA, flagsB;
    int jointA, jointB, typeA, typeB;
    _TBSimulationSystem *sysA, *sysB;
    int allowed;
  } cases[] = {
      {0x10, 0, 3, 3, 0, 0, nullptr, nullptr, 0},     // one joint group, no collision within it
      {0x10, 0, 3, 4, 0, 0, nullptr, nullptr, 1},     // different joint groups
      {0x10, 0, 0, 0, 0, 0, nullptr, nullptr, 1},     // group 0 is no group
      {0x20, 0x20, 0, 0, 1, 1, &s1, &s1, 0},          // one ragdoll: never tested
      {0x20, 0x20, 0, 0, 1, 1, &s1, &s2, 1},          // two ragdolls
      {0x40, 0, 0, 0, 1, 1, &s1, &s2, 0},             // no collision with bodies of systems
      {0x40, 0, 0, 0, 1, 2, &s1, &s2, 1},             // different system types always collide
      {0, 0, 0, 0, 1, 1, &s1, &s1, 1},                // one system without the flags
  };
  for (const Case& c : cases) {
    a->flags = (a->flags & ~0x70u) | c.flagsA, b->flags = (b->flags & ~0x70u) | c.flagsB;
    a->jointGroup = c.jointA, b->jointGroup = c.jointB;
    a->systemType = c.typeA, b->systemType = c.typeB;
    a->system = c.sysA, b->system = c.sysB;
    EXPECT_EQ(bAllowCollision(a, b), c.allowed) << (&c - cases);
  }
  // A ragdoll's two touching bodies are never tested through the step.
  a->flags |= BBODYFLAG_NOGRAVITY | 0x20, b->flags |= BBODYFLAG_NOGRAVITY | 0x20;
  a->systemType = b->systemType = 1;
  a->system = b->system = &s1;
  bSimulationSubStep(sim_, 1.0f / 240, -1, 8, 0);
  EXPECT_EQ(sim_->collisions, 0);
  a->system = b->system = nullptr;
  a->systemType = b->systemType = 0;
  bSimulationSubStep(sim_, 1.0f / 240, -1, 8, 0);
  EXPECT_EQ(sim_->collisions, 1);
}

TEST_F(Collide, ATriggerIsToldEverySubStepAndNothingResponds) {
  World();
  StaticBox(0);
  _TBBody* trigger = Ball(0, 0.3f, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY | BBODYFLAG_NODRAG);
  trigger->methodFlags |= 0x20000000u;
  trigger->velocity[1] = -1;
  static int told;
  told = 0;
  trigger->collisionCallback = [](_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationCollision*, int n) {
    told += n > 0;
    return 1;
  };
  for (int i = 0; i < 5; i++) bSimulationSubStep(sim_, 1.0f / 240, -1, 8, 0);
  EXPECT_EQ(told, 5);
  EXPECT_EQ(sim_->contacts, 0);
  EXPECT_FLOAT_EQ(trigger->velocity[1], -1);
}

TEST_F(Collide, AFullCollisionListTestsNoFurtherPairs) {
  World(1);
  StaticBox(0);
  StaticBox(5);
  _TBBody* first = Ball(0, 0.4f, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  _TBBody* second = Ball(5, 0.4f, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  static int tested;
  tested = 0;
  auto count = [](_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationCollision*, int) {
    tested++;
    return 1;
  };
  first->collisionCallback = second->collisionCallback = count;
  sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  bCheckCollisions(sim_, 1.0f / 240);
  EXPECT_EQ(sim_->collisions, 1);
  bProcessCollisions(sim_, 1.0f / 240);
  bValidateCollisions(sim_);
  EXPECT_EQ(tested, 1);
}

/// A stand-in mesh geometry for processing: only its type is read there.
TEST_F(Collide, MeshContactLimitAndDuplicatesAgainstStaticPieces) {
  World();
  _TBBody* ball = Ball(0, 0.45f, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  _TBBody* ground = StaticBox(0);
  _TBBody* piece = StaticBox(0.5f);
  _TBCollisionGeometry* own = ground->collision;
  _TBCollisionGeometry mesh = *own;
  mesh.type = EBBODY_MESH;
  ground->collision = &mesh;
  _TBCollision r[3];
  memset(r, 0, sizeof(r));
  const float pens[3] = {0.02f, 0.05f, 0.03f};
  for (int i = 0; i < 3; i++) {
    r[i].impact[0] = 0.1f * i, r[i].impact[3] = 1;
    r[i].normal[1] = 1, r[i].normal[3] = 1;
    r[i].penetration = pens[i];
  }
  // Three triangles report one contact: a sphere keeps one point, the deepest.
  EXPECT_EQ(bSimulationProcessCollisions(ball, ground, 0, 0x1056, r, 3, 2), 1);
  EXPECT_FLOAT_EQ(r[0].penetration, 0.05f);
  ball->maxMeshContactPoints = 2;
  EXPECT_EQ(bSimulationProcessCollisions(ball, ground, 0, 0x1056, r, 3, 2), 2);
  ground->collision = own;

  // The kept record is found; another static piece reporting within 1 unit on the same normal is a
  // duplicate: the shallower of the two is marked.
  sim_->collisions = 1;
  sim_->collision[0].body1 = ball, sim_->collision[0].body2 = ground;
  bCopyCollision(&sim_->collision[0].collision, &r[0]);
  _TBCollision d = r[0];
  d.impact[0] += 0.5f, d.penetration = 0.01f;
  EXPECT_EQ(bSimulationProcessCollisions(ball, piece, 0, 0x1056, &d, 1, 1), 1);
  EXPECT_TRUE(d.flags & BSIMCOLL_DUPLICATE);
  d.normal[0] = 0.3f, d.normal[1] = 0.954f, d.flags = 0;  // another normal: no duplicate
  bSimulationProcessCollisions(ball, piece, 0, 0x1056, &d, 1, 1);
  EXPECT_FALSE(d.flags & BSIMCOLL_DUPLICATE);
  d.normal[0] = 0, d.normal[1] = 1, d.impact[2] = 1.5f, d.flags = 0;  // beyond 1 unit of the line
  bSimulationProcessCollisions(ball, piece, 0, 0x1056, &d, 1, 1);
  EXPECT_FALSE(d.flags & BSIMCOLL_DUPLICATE);
  sim_->collisions = 0;
}

// A combined body of two balls over a box-tree mesh of a 16 x 16 grid of flat squares: the pieces walk
// only the mesh nodes inside the body's box, find what a walk of the whole tree finds, and the mesh's
// node list is cleared afterwards; a body far from the mesh is apart at once.
TEST_F(Collide, ACombinedBodyWalksOnlyTheMeshNodesInItsBox) {
  World();
  std::vector<qftools::CollMeshTriangle> tris;
  for (int x = 0; x < 16; x++)
    for (int z = 0; z < 16; z++) {
      const float x0 = (float)x - 8, z0 = (float)z - 8;
      const float v[2][3][3] = {{{x0, 0, z0}, {x0, 0, z0 + 1}, {x0 + 1, 0, z0 + 1}},
                                {{x0, 0, z0}, {x0 + 1, 0, z0 + 1}, {x0 + 1, 0, z0}}};
      for (int t = 0; t < 2; t++) {
        qftools::CollMeshTriangle tri;
        memcpy(tri.v, v[t], sizeof(v[t]));
        tris.push_back(tri);
      }
    }
  qftools::CollMeshOptions o;
  o.layout = qftools::CollMeshLayout::BoxTree;
  std::string error;
  const std::vector<uint8_t> image = qftools::BuildCollisionMesh(tris, o, &error);
  ASSERT_FALSE(image.empty()) << error;
  auto* copy = static_cast<unsigned char*>(bkHeapAlloc((unsigned)image.size(), "test", 0, 0));
  memcpy(copy, image.data(), image.size());
  _TBCollisionMesh* mesh = bFixupCollisionMesh(copy, (int)image.size());
  ASSERT_NE(mesh, nullptr);
  _TBCollisionGeometry* mg = bcCollisionGeometryCreate(nullptr, EBBODY_MESH, mesh, 0, nullptr, 0);
  _TBBody* ground = bcBodyCreate(nullptr, mg, nullptr, nullptr, nullptr, 0, 0, nullptr);
  ASSERT_NE(ground, nullptr);
  _TBCollisionMeshInstance* inst = ground->worldCollision.meshInstance;

  _TBCollisionGeometry* left = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 1);
  _TBCollisionGeometry* right = Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 1);
  left->flags |= BGEOMFLAG_OWNSCHILDREN;
  const float pl[4] = {-0.6f, 0, 0, 1}, pr[4] = {0.6f, 0, 0, 1};
  _TBCollisionGeometry* pair = bcCollisionGeometryAttach(nullptr, left, pl, nullptr, 2);
  bcCollisionGeometryAttach(pair, right, pr, nullptr, 2);
  const float at[4] = {2.3f, 0.4f, 1.7f, 1};
  _TBBody* balls = Body(pair, at);
  const int kAsk = BCOLLFLAG_IMPACT | BCOLLFLAG_NORMAL | BCOLLFLAG_PENETRATION;

  _TBCollision narrowed[8], whole[8];
  memset(narrowed, 0, sizeof(narrowed));
  memset(whole, 0, sizeof(whole));
  // A list left on the mesh by an earlier query is replaced by the body's own and then cleared.
  _TBCollMeshNodeInfo earlier[4];
  _TBCollisionAABox earlierLimit;
  const _TBCollisionAABox corner = Box(-8, -1, -8, -7, 1, -7);
  ASSERT_GT(bcGetAABBMeshNodesIntersectingBox(&inst->header, &corner, 4, earlier, &earlierLimit, 0, 1), 0);
  const int n = bSimulationCollide(balls, ground, nullptr, nullptr, nullptr, kAsk, narrowed, 8);
  EXPECT_GT(n, 1) << "both balls touch the floor";
  EXPECT_EQ(inst->nodeInfo, nullptr) << "the node list is cleared afterwards";
  EXPECT_EQ(inst->noofNodeInfo, 0);
  // The same pieces against the whole tree (the narrowed list switched off) find the same records.
  useFastAABBMeshNodeLists = 0;
  const int m = bSimulationCollide(balls, ground, nullptr, nullptr, nullptr, kAsk, whole, 8);
  useFastAABBMeshNodeLists = 1;
  ASSERT_EQ(m, n);
  for (int i = 0; i < n; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(memcmp(narrowed[i].impact, whole[i].impact, sizeof(narrowed[i].impact)), 0);
    EXPECT_EQ(narrowed[i].penetration, whole[i].penetration);
  }
  // Either order of the pair narrows the same way.
  EXPECT_EQ(bSimulationCollide(ground, balls, nullptr, nullptr, nullptr, kAsk, whole, 8), n);
  EXPECT_EQ(inst->noofNodeInfo, 0);

  // Far above the mesh the body is apart; swept down onto it, its box takes in the motion.
  const float high[4] = {2.3f, 20.0f, 1.7f, 1};
  bcBodySetWorldCollisionGeometry(balls, high, nullptr, 0);
  EXPECT_EQ(bSimulationCollide(balls, ground, nullptr, nullptr, nullptr, kAsk, narrowed, 8), 0);
  const float down[4] = {0, -20.0f, 0, 1};
  EXPECT_GT(bSimulationCollide(balls, ground, down, nullptr, nullptr, kAsk | BCOLLFLAG_TIME, narrowed, 8), 0);
  EXPECT_EQ(inst->noofNodeInfo, 0);
  bcBodyDelete(balls, 1);
  bcBodyDelete(ground, 1);
  bcCollisionGeometryDelete(mg, 1);
  bDeleteCollisionMesh(mesh);
}

TEST_F(Collide, OnlyApproachingRecordsThatAreNoDuplicatesAreAnswered) {
  World();
  _TBBody* a = Ball(0, 0, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  _TBBody* b = Ball(3, 0, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  _TBBody* g = StaticBox(10);
  static float factors[8];
  static int answered;
  answered = 0;
  sim_->collisionResponse = [](_TBSimulation*, _TBSimulationCollision*, float f) { factors[answered++] = f; };
  sim_->methodFlags |= 0x100;
  struct Rec {
    _TBBody *b1, *b2;
    float time, vy;
    unsigned int dup;
  } recs[] = {
      {a, g, 0.5f, +1, 0},  // the earliest, but separating
      {b, g, 0.5f, -1, 0},  // approaching
      {b, g, 0.5f, -1, 0},  // the same pair: factor 1/2 each
      {b, g, 0.5f, -1, BSIMCOLL_DUPLICATE},
      {a, b, 0.8f, -1, 0},  // later: not in this partial step
  };
  sim_->collisions = 5;
  for (int i = 0; i < 5; i++) {
    _TBSimulationCollision& c = sim_->collision[i];
    memset(&c, 0, sizeof(c));
    c.body1 = recs[i].b1, c.body2 = recs[i].b2;
    c.collision.time = recs[i].time;
    c.collision.normal[1] = 1, c.collision.normal[3] = 1;
    c.collision.flags = recs[i].dup;
    c.relativeVelocity[1] = recs[i].vy;
  }
  const float advanced = bResolveCollisions(sim_, 0.01f);
  EXPECT_FLOAT_EQ(advanced, 0.005f);
  ASSERT_EQ(answered, 2);
  EXPECT_FLOAT_EQ(factors[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(factors[1], 1.0f / 3);
  for (int i = 0; i < 4; i++) EXPECT_TRUE(sim_->collision[i].flags & BSIMCOLL_RESPONDED) << i;
  EXPECT_FALSE(sim_->collision[4].flags & BSIMCOLL_RESPONDED);
  sim_->collisions = 0;
}

TEST_F(Collide, DuplicatesOfAContactWithAnotherStaticPiece) {
  World();
  _TBBody* ball = Ball(0, 0.45f, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
  _TBBody* ground = StaticBox(0);
  _TBBody* piece = StaticBox(0.5f);
  _TBSimulationCollision& c = sim_->collision[0];
  memset(&c, 0, sizeof(c));
  c.body1 = ball, c.body2 = ground, c.flags = BSIMCOLL_RESPONDED;
  c.collision.impact[1] = -0.05f, c.collision.impact[3] = 1;
  c.collision.normal[1] = 1, c.collision.normal[3] = 1;
  c.collision.penetration = 0.05f;
  sim_->collisions = 1;
  bAddNewContacts(sim_);
  sim_->collisions = 0;
  ASSERT_EQ(sim_->contacts, 1);
  _TBCollision r = c.collision;
  r.impact[0] = 0.4f;
  for (float pen : {0.01f, 0.09f}) {
    r.penetration = pen, r.flags = 0;
    sim_->contact[0].collision.flags = 0;
    EXPECT_EQ(bSimulationProcessCollisions(ball, piece, 0, 0x1056, &r, 1, 2), 1);
    // The shallower of the record and the contact is the duplicate.
    EXPECT_EQ((r.flags & BSIMCOLL_DUPLICATE) != 0, pen < 0.05f) << pen;
    EXPECT_EQ((sim_->contact[0].collision.flags & BSIMCOLL_DUPLICATE) != 0, pen > 0.05f) << pen;
  }
  // The pair's own contact is no duplicate of itself.
  r.flags = 0, r.penetration = 0.01f;
  sim_->contact[0].collision.flags = 0;
  bSimulationProcessCollisions(ball, ground, 0, 0x1056, &r, 1, 2);
  EXPECT_FALSE(r.flags & BSIMCOLL_DUPLICATE);
}

/// The pose of a box body: its place and its turn about an axis (unit quaternion).
struct BoxPose {
  float p[4], q[4];
  BoxPose(float x, float y, float z, float ax, float ay, float az, float angle) {
    const float l = sqrtf(ax * ax + ay * ay + az * az), s = sinf(angle / 2) / l;
    p[0] = x, p[1] = y, p[2] = z, p[3] = 1;
    q[0] = ax * s, q[1] = ay * s, q[2] = az * s, q[3] = cosf(angle / 2);
  }
};

void PlaceBody(_TBBody* b, const BoxPose& pose) {
  bcBodySetOrientation(b, pose.q, EBBODYPOSREF_ORIGIN);
  bBodySetPosition(b, pose.p, EBBODYPOSREF_ORIGIN, 0);
  bcBodySetWorldCollisionGeometry(b, pose.p, pose.q, 0);
}

int penetrationStubCalls = 0;
int PenetrationStub(const void*, const void*, const float*, const float*, const float*, int,
                    _TBCollision* collisionInfo, int) {
  penetrationStubCalls++;
  collisionInfo[0].penetration = 42;
  return 1;
}

// Two box bodies meet through the dispatcher's box test, with the first box's turn matrix kept with its
// world copy: every byte of the records as bcCollide writes them for the two world copies, whether the
// boxes rest on a face, meet on an edge, lie apart or move, and where the kept matrix no longer matches
// the copy's orientation.
TEST_F(Collide, TwoBoxBodiesGetTheRecordsOfTheDispatchersBoxTest) {
  World();
  _TBBody* a = BoxBody(0, 0, 0);
  _TBBody* b = BoxBody(0, 1, 0, 0.4f);
  const float down[4] = {0.01f, -0.2f, 0.03f, 1};
  struct Case {
    const char* name;
    BoxPose first, second;
    const float* motion;
    int flags;
    bool stale;
  };
  const Case cases[] = {
      {"resting on a face", {0, 0, 0, 0, 1, 0, 0}, {0.1f, 0.88f, 0, 0, 1, 0, 0.1f}, nullptr, 0x56, false},
      {"tilted onto an edge", {0, 0, 0, 1, 0, 0, 0.3f}, {0.2f, 0.85f, -0.1f, 0, 0, 1, 0.785f}, nullptr, 0x1056, false},
      {"both turned", {1, 2, 3, 1, 1, 0, 1.0f}, {1.4f, 2.6f, 3.2f, 0, 1, 1, 2.0f}, nullptr, 0x56, false},
      {"side by side, apart", {0, 0, 0, 0, 1, 0, 0}, {1.05f, 0, 0, 0, 1, 0, 0}, nullptr, 0x56, false},
      {"spheres apart", {0, 0, 0, 0, 1, 0, 0}, {3, 0, 0, 0, 1, 0, 0}, nullptr, 0x56, false},
      {"moving, times clamped", {0, 0, 0, 0, 0, 1, 0.2f}, {0, 0.85f, 0, 0, 1, 0, 0.4f}, down, 0x1057, false},
      {"kept matrix stale", {0, 0, 0, 1, 0, 0, 0.3f}, {0.2f, 0.85f, -0.1f, 0, 0, 1, 0.785f}, nullptr, 0x56, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceBody(a, c.first);
    PlaceBody(b, c.second);
    _TBCollisionBox* copy = a->worldCollision.box;
    ASSERT_EQ(a->worldBuild.kept, 1);
    if (c.stale) {
      // The copy turned on its own after it was built: its kept matrix stands for another orientation.
      const BoxPose other(0, 0, 0, 0, 1, 1, 0.5f);
      memcpy(copy->orientation, other.q, sizeof(other.q));
    }
    _TBCollision got[4], want[4];
    memset(got, 0xA5, sizeof(got));
    memset(want, 0xA5, sizeof(want));
    const int n = bSimulationCollide(a, b, c.motion, nullptr, nullptr, c.flags, got, 4);
    const int m = bcCollide(EBBODY_BOX, copy, EBBODY_BOX, b->worldCollision.box, c.motion, nullptr, nullptr,
                            c.flags | 0x800000, want, 4);
    EXPECT_EQ(n, m);
    EXPECT_EQ(memcmp(got, want, sizeof(got)), 0);
  }
  // Records were found where the boxes touch.
  PlaceBody(a, cases[0].first);
  PlaceBody(b, cases[0].second);
  _TBCollision r[4];
  EXPECT_EQ(bSimulationCollide(a, b, nullptr, nullptr, nullptr, 0x56, r, 4), 1);
  // A test put in the dispatcher's table in place of the box test is the one two box bodies run.
  TBCollideFunc& cell = bColFuncList[(bUniqueCollisionTypes[EBBODY_BOX] << 5) | bUniqueCollisionTypes[EBBODY_BOX]];
  const TBCollideFunc kept = cell;
  cell = &PenetrationStub;
  penetrationStubCalls = 0;
  const int stubbed = bSimulationCollide(a, b, nullptr, nullptr, nullptr, 0x56, r, 4);
  cell = kept;
  EXPECT_EQ(stubbed, 1);
  EXPECT_EQ(penetrationStubCalls, 1);
  EXPECT_EQ(r[0].penetration, 42);
}

}  // namespace
