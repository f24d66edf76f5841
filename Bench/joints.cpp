// A hanging chain of 32 balls on ball joints, swinging under gravity, stepped one frame (four
// sub-steps of 1/240 s) per iteration: the joint upkeep and soft joint forces of the world's step.
// Beside it, where Debian's Bullet is installed, the same chain of point-to-point constraints in
// Bullet's dynamics world, and the ratio of the times.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "bCollision/body.h"
#include "bCollision/joint.h"
#include "bCollision/simulation.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "ratioReporter.h"

#ifdef QF_HAVE_BULLET
#include <btBulletDynamicsCommon.h>
#endif

namespace {

constexpr int kLinks = 32;
// 1/240 is 1/60 divided by a power of two, so both floats round alike and kFrame is exactly four
// times kSubStep: no remainder of time builds up from frame to frame.
constexpr float kLink = 0.5f, kRadius = 0.1f, kFrame = 1.0f / 60, kSubStep = 1.0f / 240;

/// Where link i starts: a chain laid out sideways from the pivot, so that it falls and swings.
void LinkAt(int i, float* p) { p[0] = (i + 1) * kLink, p[1] = 0, p[2] = 0, p[3] = 1; }

// Only the stepping is timed. Iterations carry on one swing instead of restarting it, so the
// figure averages over the chain's motion.
void BM_JointChain(benchmark::State& state) {
  bInitCRCTable();
  // The library may call this function several times while it settles the iteration count, so a
  // heap left by the previous call is closed before a new one is opened.
  if (bHeap.heapSize) bShutdownHeap();
  bInitHeap(nullptr, 16u * 1024u * 1024u);
  _TBSimulation* sim = bcSimulationCreate(nullptr, 8, 0, nullptr, 0, 0, kLinks + 1, nullptr, 0, kLinks);
  bcSimulationSetMethod(sim, BSIMMETHOD_PENALTYMETHODS, 1, 1, kFrame, kSubStep);
  sim->createFlags |= BSIMCREATE_NOAUTODISABLE;
  sim->minSpeed = 1e-10f;
  std::vector<_TBBody*> bodies;
  std::vector<_TBJoint*> joints;
  for (int i = 0; i < kLinks; i++) {
    float p[4];
    LinkAt(i, p);
    // s lives only for this pass of the loop, hence the flag asking the geometry to copy it.
    _TBCollisionSphere s = {{0, 0, 0, 1}, kRadius};
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &s, 1, nullptr, BGEOMFLAG_COPYDATA);
    _TBBody* b = bcBodyCreate(nullptr, g, nullptr, p, nullptr, BBODYFLAG_MOVABLE | BBODYFLAG_OWNSGEOMETRY |
                              BBODYFLAG_NOCOLLISION, 0, nullptr);
    bcSimulationAddBody(sim, b);
    bcBodySetMethodFlags(b, ~0u, sim->methodFlags);
    // Anchors sit half a link from each centre, so every joint starts closed: ball 1 at x = 1.0
    // has its back anchor at 0.75, as has ball 0 at 0.5 with its front one.
    const float back[4] = {-kLink / 2, 0, 0, 1};
    _TBBody* prev = i ? bodies.back() : nullptr;
    // Equal numbers in different frames: front is relative to the previous ball, while pivot is
    // the fixed point x = 0.25 that ball 0 hangs from.
    const float front[4] = {kLink / 2, 0, 0, 1}, pivot[4] = {kLink / 2, 0, 0, 1};
    _TBJoint* j = bcJointCreate(nullptr, prev, b, prev ? front : pivot, back, BJOINTFLAG_ENABLED,
                                EBJOINT_BALLANDSOCKET, nullptr, nullptr);
    bcSimulationAddJoint(sim, j, 0);
    bodies.push_back(b);
    joints.push_back(j);
  }
  for (auto _ : state) bcSimulationStep(sim, kFrame, -1, 8, 0);
  benchmark::DoNotOptimize(bodies.back()->position[1]);
  state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  // Joints go before the bodies they link, and the simulation last. The geometries are not deleted
  // here because each body was created as the owner of its own.
  for (_TBJoint* j : joints) bcJointDelete(j);
  for (_TBBody* b : bodies) {
    bcSimulationRemoveBody(sim, b);
    bcBodyDelete(b, 0);
  }
  bcSimulationDelete(sim);
}
BENCHMARK(BM_JointChain)->Unit(benchmark::kMicrosecond);

#ifdef QF_HAVE_BULLET
void BM_JointChainBullet(benchmark::State& state) {
  // The world keeps pointers to these four objects. Declared before it, they are destroyed after
  // it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.8f, 0));
  // One shape serves all the balls, so it has to outlive them and is not deleted with them.
  btSphereShape shape(kRadius);
  btVector3 inertia;
  shape.calculateLocalInertia(1, inertia);
  std::vector<btDefaultMotionState*> states;
  std::vector<btRigidBody*> bodies;
  std::vector<btTypedConstraint*> constraints;
  for (int i = 0; i < kLinks; i++) {
    float p[4];
    LinkAt(i, p);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(p[0], p[1], p[2]));
    states.push_back(new btDefaultMotionState(t));
    btRigidBody* b = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(1, states.back(), &shape, inertia));
    // A chain that came to rest would otherwise be put to sleep and cost almost nothing, which
    // would spoil the ratio.
    b->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(b, 0, 0);  // no collisions: the chain's joints alone
    // The first ball's constraint takes a single anchor and pins it where it lies in the world at
    // that moment, x = 0.5 - 0.25 = 0.25, so the body's transform must already be set.
    btTypedConstraint* c =
        i ? (btTypedConstraint*)new btPoint2PointConstraint(*bodies.back(), *b, btVector3(kLink / 2, 0, 0),
                                                            btVector3(-kLink / 2, 0, 0))
          : (btTypedConstraint*)new btPoint2PointConstraint(*b, btVector3(-kLink / 2, 0, 0));
    world.addConstraint(c, true);
    bodies.push_back(b);
    constraints.push_back(c);
  }
  // Bullet drops time beyond the given maximum of sub-steps; a frame needs exactly four, so none
  // is lost.
  for (auto _ : state) world.stepSimulation(kFrame, 4, kSubStep);
  benchmark::DoNotOptimize(bodies.back()->getCenterOfMassPosition().y());
  state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  // Constraints refer to bodies and bodies to motion states, so they are deleted in that order.
  for (btTypedConstraint* c : constraints) {
    world.removeConstraint(c);
    delete c;
  }
  for (btRigidBody* b : bodies) {
    world.removeRigidBody(b);
    delete b;
  }
  for (btDefaultMotionState* s : states) delete s;
}
BENCHMARK(BM_JointChainBullet)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Stays empty without Bullet; the engine's chain is then still timed, with nothing to compare it
  // to.
  std::vector<benchratio::Pair> pairs;
#ifdef QF_HAVE_BULLET
  pairs.push_back({"BM_JointChain", "BM_JointChainBullet", 1.0});
#else
  printf("no baseline run (Bullet not installed): no ratio\n");
#endif
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
