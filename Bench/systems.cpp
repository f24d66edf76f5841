// Multi-body systems at scale: 50 ragdolls of the sample ragdoll (eleven capsules and spheres on ball
// joints) dropped onto a ground plane, and 100 chains of 20 ball-jointed capsules hanging from the world,
// laid out sideways so that they swing down; gravity -9.81, 500 steps of 1/50 s with one sub-step. Once
// with every joint in the world's joint list, solved rigidly by the world's constraint solver (the
// penalty method with rigid joints: the contacts stay penalty forces), once with each system's joints
// left to its own fast solver, and once with the world's joints left to the penalty method's soft joint
// forces alone. Those are springs of the world's soft-joint constant over the bodies' inverse masses:
// a chain link's joint gives 1/100 m per newton, so the second joint of a hanging chain, carrying 19
// links, stands 0.19 apart at rest and further while the chain swings. Each run reports bodies x steps
// per second and the largest joint separation after the 500 steps. Beside it, where Debian's Bullet is installed, the same scene of point-to-point constraints in
// Bullet's discrete dynamics world (sequential impulses at 10 iterations, a dynamic-tree broad phase),
// and the ratio of the times, both from the separate runs and from a run where the two worlds step in
// turns.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bCollision/simulationSystem.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "ratioReporter.h"
#include "simDataWriter.h"
#include "toolImage.h"

#ifdef QF_HAVE_BULLET
#include <btBulletDynamicsCommon.h>
#endif

namespace {

constexpr int kRagdolls = 50, kChains = 100, kLinks = 20, kSteps = 500;
constexpr float kStep = 1.0f / 50, kLinkRadius = 0.1f, kLinkCore = 0.3f, kLinkLength = 0.5f, kChainTop = 15;
constexpr int kBodies = kRagdolls * 11 + kChains * kLinks;
// The solver's rows: a chain is the largest group, three rows for each of its ball joints.
constexpr int kSolverRows = 64;
static_assert(kSolverRows >= 3 * kLinks, "a chain's rows fit");

/// Where the joints are solved: by the world's constraint solver, by each system's own fast solver, or
/// by the world's soft joint forces.
enum Joints { kWorldRigid = 0, kOwnSolver = 1, kWorldSoft = 2 };
const char* const kJointsName[] = {"systems, joints in the world", "systems, own fast solvers",
                                   "systems, soft joints in the world"};

/// Where ragdoll r stands (its feet at the data's height) and where chain c hangs from.
void RagdollAt(int r, float* p) { p[0] = (float)(r % 10) * 2.5f, p[1] = 0.5f, p[2] = -5.0f - (float)(r / 10) * 2.5f; }
void PivotAt(int c, float* p) { p[0] = (float)(c % 10) * 21.0f, p[1] = kChainTop, p[2] = 5.0f + (float)(c / 10) * 0.6f; }

/// A chain of capsules lying along +x from the origin, the first hung from the world at the origin.
qftools::SimData ChainData() {
  qftools::SimData d;
  d.crc = qftools::StringCRC("chain");
  qftools::SimGeometry g;
  g.type = EBBODY_CAPSULE;
  g.mass = 1.0f / kLinks;
  g.data[1] = qftools::W(-kLinkCore / 2), g.data[3] = qftools::W(1.0f);
  g.data[7] = qftools::W(1.0f);
  g.data[8] = qftools::W(kLinkRadius), g.data[9] = qftools::W(kLinkCore);
  d.geometries = {g};
  d.bodies.push_back(qftools::SimBody());
  d.joints.push_back(qftools::SimJoint());
  // A quarter turn about z takes each capsule's axis (its local +y) onto +x.
  const float s = sqrtf(0.5f);
  for (int i = 0; i < kLinks; i++) {
    qftools::SimBody b;
    b.position[0] = kLinkLength * (i + 0.5f);
    b.orientation[2] = s, b.orientation[3] = s;
    d.bodies.push_back(b);
    qftools::SimJoint j;
    j.body1 = i, j.body2 = i + 1;
    j.offset1[1] = kLinkLength / 2, j.offset2[1] = -kLinkLength / 2;
    if (i == 0) {
      j.flags = 0x1;  // the world end at the origin
      j.offset1[1] = 0;
    }
    d.joints.push_back(j);
  }
  return d;
}

float Separation(const _TBSimulationSystem* s) {
  float worst = 0;
  for (int k = 0; k < s->noofJoints; k++) {
    float a[4], b[4];
    bJointGetWorldPosition(s->joint[k], a, 0, 0);
    bJointGetWorldPosition(s->joint[k], b, 1, 0);
    worst = fmaxf(worst, sqrtf((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2])));
  }
  return worst;
}

void Report(benchmark::State& state, float separation) {
  state.counters["bodySteps/s"] =
      benchmark::Counter((double)state.iterations() * kBodies * kSteps, benchmark::Counter::kIsRate);
  state.counters["separation"] = separation;
}

_TBSimulationData* Load(const qftools::SimData& d) {
  const std::vector<uint8_t> image = qftools::BuildSimulationData(d);
  auto* block = static_cast<unsigned char*>(bkHeapAlloc((unsigned int)image.size(), __FILE__, __LINE__, 0));
  memcpy(block, image.data(), image.size());
  return bFixupSimulationData(block, (int)image.size());
}

// The scene in our world, built in the constructor, stepped one step at a time.
struct OurSystems {
  _TBSimulation* sim = nullptr;
  _TBBody* ground = nullptr;
  std::vector<_TBSimulationSystem*> systems;

  OurSystems(_TBSimulationData* ragdoll, _TBSimulationData* chain, Joints joints) {
    const bool ownSolver = joints == kOwnSolver, rigid = joints == kWorldRigid;
    sim = bcSimulationCreate(nullptr, 4 * kBodies, 0, nullptr, 0, 0, 2 * kBodies, nullptr, rigid ? kSolverRows : 0, 64);
    bcSimulationSetMethod(sim, rigid ? BSIMMETHOD_PENALTYWITHRIGIDJOINTS : BSIMMETHOD_PENALTYMETHODS, 1, 1, kStep, kStep);
    sim->minSpeed = 1e-10f;
    const float g[4] = {0, -9.81f, 0, 1};
    bcSimulationSetGravity(sim, g);
    _TBCollisionPlane plane = {{0, 1, 0, 0}};
    _TBCollisionGeometry* pg = bcCollisionGeometryCreate(nullptr, EBBODY_PLANE, &plane, 0, nullptr, BGEOMFLAG_COPYDATA);
    ground = bcBodyCreate(nullptr, pg, nullptr, nullptr, nullptr, BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
    bcSimulationAddBody(sim, ground);
    // The own solver reads the joints' world vectors, which the world's joint upkeep keeps: the joints stay
    // in its list, marked as solved elsewhere.
    const int flags =
        BSIMSYSTEMFLAG_BODIES | (ownSolver ? BSIMSYSTEMFLAG_OWNSOLVER | BSIMSYSTEMFLAG_JOINTSINWORLD : 0);
    auto add = [&](_TBSimulationData* data, float mass, const float* at) {
      _TBSimulationSystem* s = bcSystemCreate(nullptr, data, flags, mass, nullptr, 0, nullptr, 1);
      if (!s) return;
      const float root[4] = {at[0] + s->body[0]->position[0], at[1] + s->body[0]->position[1],
                             at[2] + s->body[0]->position[2], 1};
      bcSystemSetPosition(s, root, EBSIMSYSTEMPOSREF_SYSTEMROOT, 1, 0);
      if (ownSolver) bcSystemSetupFastConstraintSolver(s, 0);
      bcSimulationAddSystem(sim, s);
      bcSystemSetAnimType(s, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
      systems.push_back(s);
    };
    for (int r = 0; r < kRagdolls; r++) {
      float p[4];
      RagdollAt(r, p);
      add(ragdoll, 70, p);
    }
    for (int c = 0; c < kChains; c++) {
      float p[4];
      PivotAt(c, p);
      add(chain, 2, p);
    }
  }
  void Step() { bcSimulationStep(sim, kStep, -1, 8, 0); }
  float WorstSeparation() const {
    if (systems.size() != (size_t)(kRagdolls + kChains)) return INFINITY;  // the heap ran out
    float separation = 0;
    for (_TBSimulationSystem* s : systems) separation = fmaxf(separation, Separation(s));
    return separation;
  }
  ~OurSystems() {
    for (_TBSimulationSystem* s : systems) bcSystemDelete(s);
    bcSimulationRemoveBody(sim, ground);
    bcBodyDelete(ground, 0);
    bcSimulationDelete(sim);
  }
};

// The sample ragdoll and the chain loaded into a fresh heap, for the runs of one benchmark.
struct LoadedData {
  _TBSimulationData* ragdoll;
  _TBSimulationData* chain;
  LoadedData() {
    bInitCRCTable();
    if (bHeap.heapSize) bShutdownHeap();
    bInitHeap(nullptr, 20u * 1024u * 1024u);
    ragdoll = Load(qftools::SampleRagdollData());
    chain = Load(ChainData());
  }
  ~LoadedData() {
    bDeleteSimulationData(ragdoll);
    bDeleteSimulationData(chain);
  }
};

void BM_Systems(benchmark::State& state) {
  const Joints joints = (Joints)state.range(0);
  LoadedData data;
  float separation = 0;
  for (auto _ : state) {
    OurSystems scene(data.ragdoll, data.chain, joints);
    for (int i = 0; i < kSteps; i++) scene.Step();
    separation = scene.WorstSeparation();
  }
  Report(state, separation);
}
BENCHMARK(BM_Systems)->Arg(kWorldRigid)->Arg(kOwnSolver)->Arg(kWorldSoft)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef QF_HAVE_BULLET
/// Bullet's bodies and point-to-point constraints made from the same data, placed at at.
struct BulletScene {
  btDiscreteDynamicsWorld* world;
  std::vector<btCollisionShape*> shapes;
  std::vector<btDefaultMotionState*> states;
  std::vector<btRigidBody*> bodies;
  std::vector<btTypedConstraint*> constraints;

  void Add(const qftools::SimData& d, float mass, const float* at) {
    const size_t first = bodies.size();
    for (size_t i = 1; i < d.bodies.size(); i++) {
      const qftools::SimBody& b = d.bodies[i];
      const qftools::SimGeometry& g = d.geometries[(size_t)b.geometry];
      float words[44];
      memcpy(words, g.data, sizeof words);
      btCollisionShape* shape = g.type == EBBODY_SPHERE
                                    ? (btCollisionShape*)new btSphereShape(words[4])
                                    : (btCollisionShape*)new btCapsuleShape(words[8], words[9]);
      shapes.push_back(shape);
      const float m = g.mass * mass;
      btVector3 inertia;
      shape->calculateLocalInertia(m, inertia);
      btTransform t;
      t.setIdentity();
      t.setOrigin(btVector3(at[0] + b.position[0], at[1] + b.position[1], at[2] + b.position[2]));
      // Bullet turns the other way round to ours: the conjugate gives the same turn.
      t.setRotation(btQuaternion(-b.orientation[0], -b.orientation[1], -b.orientation[2], b.orientation[3]));
      states.push_back(new btDefaultMotionState(t));
      btRigidBody* body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(m, states.back(), shape, inertia));
      world->addRigidBody(body);
      bodies.push_back(body);
    }
    for (size_t i = 1; i < d.joints.size(); i++) {
      const qftools::SimJoint& j = d.joints[i];
      btRigidBody* b2 = bodies[first + (size_t)j.body2 - 1];
      const btVector3 off2(j.offset2[0], j.offset2[1], j.offset2[2]);
      btTypedConstraint* c;
      if (j.flags & 0x1) {
        // The world point in b2's frame.
        const btVector3 w(at[0] + j.offset1[0], at[1] + j.offset1[1], at[2] + j.offset1[2]);
        c = new btPoint2PointConstraint(*b2, b2->getWorldTransform().inverse() * w);
      } else {
        btRigidBody* b1 = bodies[first + (size_t)j.body1 - 1];
        c = new btPoint2PointConstraint(*b1, *b2, btVector3(j.offset1[0], j.offset1[1], j.offset1[2]), off2);
      }
      world->addConstraint(c, true);
      constraints.push_back(c);
    }
  }
  float Separation() const {
    float worst = 0;
    for (btTypedConstraint* c : constraints) {
      auto* p = static_cast<btPoint2PointConstraint*>(c);
      const btVector3 a = p->getRigidBodyA().getWorldTransform() * p->getPivotInA();
      const btVector3 b = p->getRigidBodyB().getWorldTransform() * p->getPivotInB();
      worst = fmaxf(worst, (a - b).length());
    }
    return worst;
  }
  ~BulletScene() {
    for (btTypedConstraint* c : constraints) {
      world->removeConstraint(c);
      delete c;
    }
    for (btRigidBody* b : bodies) {
      world->removeRigidBody(b);
      delete b;
    }
    for (btDefaultMotionState* s : states) delete s;
    for (btCollisionShape* s : shapes) delete s;
  }
};

// Bullet's world with the same scene, built in the constructor, stepped one step at a time.
struct BulletSystems {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btStaticPlaneShape groundShape{btVector3(0, 1, 0), 0};
  btDefaultMotionState groundState;
  btRigidBody ground{btRigidBody::btRigidBodyConstructionInfo(0, &groundState, &groundShape)};
  BulletScene scene{&world, {}, {}, {}, {}};

  BulletSystems(const qftools::SimData& ragdoll, const qftools::SimData& chain) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 10;
    world.addRigidBody(&ground);
    for (int r = 0; r < kRagdolls; r++) {
      float p[4];
      RagdollAt(r, p);
      scene.Add(ragdoll, 70, p);
    }
    for (int c = 0; c < kChains; c++) {
      float p[4];
      PivotAt(c, p);
      scene.Add(chain, 2, p);
    }
  }
  void Step() { world.stepSimulation(kStep, 1, kStep); }
  // The scene, declared last, leaves the world first of the members, while the world still stands.
  ~BulletSystems() { world.removeRigidBody(&ground); }
};

void BM_SystemsBullet(benchmark::State& state) {
  const qftools::SimData ragdoll = qftools::SampleRagdollData(), chain = ChainData();
  float separation = 0;
  for (auto _ : state) {
    BulletSystems b(ragdoll, chain);
    for (int i = 0; i < kSteps; i++) b.Step();
    separation = b.scene.Separation();
  }
  Report(state, separation);
}
BENCHMARK(BM_SystemsBullet)->Iterations(1)->Unit(benchmark::kMillisecond);

// The ratio itself: the virtual cores of a shared machine change speed by up to 2x from one moment
// to the next, so the two worlds step in turns, 25 steps each, and the ratio is of the summed times.
void BM_SystemsPaired(benchmark::State& state) {
  constexpr int kTurn = 25;
  const Joints joints = (Joints)state.range(0);
  LoadedData data;
  const qftools::SimData ragdoll = qftools::SampleRagdollData(), chain = ChainData();
  double ours = 0, theirs = 0;
  float separation = 0, theirSeparation = 0;
  for (auto _ : state) {
    OurSystems a(data.ragdoll, data.chain, joints);
    BulletSystems b(ragdoll, chain);
    benchratio::StepInTurns(a, b, kSteps, kTurn, &ours, &theirs);
    separation = a.WorstSeparation();
    theirSeparation = b.scene.Separation();
  }
  state.counters["ratio"] = ours / std::max(1e-9, theirs);
  state.counters["separation"] = separation;
  state.counters["bulletSeparation"] = theirSeparation;
  benchratio::InTurns()[kJointsName[joints]] = ours / std::max(1e-9, theirs);
}
BENCHMARK(BM_SystemsPaired)
    ->Arg(kWorldRigid)
    ->Arg(kOwnSolver)
    ->Arg(kWorldSoft)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<benchratio::Pair> pairs;
#ifdef QF_HAVE_BULLET
  // The goal: at least 1.5 times Bullet's rate, so at most two thirds of its time.
  pairs.push_back({"BM_Systems/0/iterations:1", "BM_SystemsBullet/iterations:1", 0.667});
  pairs.push_back({"BM_Systems/1/iterations:1", "BM_SystemsBullet/iterations:1", 0.667});
  pairs.push_back({"BM_Systems/2/iterations:1", "BM_SystemsBullet/iterations:1", 0.667});
#else
  printf("no baseline run (Bullet not installed): no ratio\n");
#endif
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef QF_HAVE_BULLET
  benchratio::PrintInTurns("in turns with Bullet (summed time)", 0.667);
#endif
  benchmark::Shutdown();
  return 0;
}
