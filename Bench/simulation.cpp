// The simulation world at scale: 100 stacks of 10 unit cubes (mass 1, friction 0.5) on a 10 x 10 grid
// 1.5 apart, on a static ground box whose top is y = 0, gravity -9.81, 500 steps of 1/50 s with one
// sub-step, once with sleeping and once with auto-disable off (create flag 0x40). Each run reports
// bodies x steps per second and how many stacks stand (top cube within 0.1 of y = 9.5). Beside it, where
// Debian's Bullet is installed, the same scene in Bullet's discrete dynamics world (sequential impulses
// at 10 iterations, a dynamic-tree broad phase, deactivation on and off to match), and the ratio, both
// from the separate runs and from a run where the two worlds step in turns.
//
// Friction: a unit cube (mass 1) resting on a static slope of 10 to 40 degrees with friction 0.5 (the
// friction angle atan 0.5 is 26.6 degrees), under the constraint-solver method and the impulse method,
// and in Bullet: below the friction angle it should hold (under 1 mm of travel over 10 s of steps),
// above it slide with an acceleration within 5% of g (sin a - 0.5 cos a). Each case reports its travel
// and its acceleration (from its velocity 0.5 s and 1.5 s after it settled); the end of the report
// lists them beside those goals.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bMaths/quat.h"
#include "ratioReporter.h"

#ifdef QF_HAVE_BULLET
#include <btBulletDynamicsCommon.h>
#endif

namespace {

constexpr int kGrid = 10, kHeight = 10, kSteps = 500;
/// The most of Bullet's time the stacks may take: all awake, and with sleeping.
constexpr double kAwakeGoal = 0.4, kSleepingGoal = 0.1;
constexpr float kSpacing = 1.5f, kStep = 1.0f / 50;

float CubeX(int i) { return (i % kGrid) * kSpacing; }
float CubeZ(int i) { return (i / kGrid) * kSpacing; }

/// The rate, the stacks standing and the mean height of the top cubes (9.5 where nothing sinks).
void Report(benchmark::State& state, int standing, double topSum) {
  state.counters["bodySteps/s"] = benchmark::Counter((double)state.iterations() * kGrid * kGrid * kHeight * kSteps,
                                                     benchmark::Counter::kIsRate);
  state.counters["standing"] = standing;
  state.counters["topMean"] = topSum / (kGrid * kGrid);
}

/// The digests of our worlds' end states, by run, printed after the table: speed work on the step must
/// leave them as they are.
std::map<std::string, unsigned int>& StateDigests() {
  static std::map<std::string, unsigned int> m;
  return m;
}

// The scene in our simulation world.
struct OurStacks {
  // Friction 0.5 for the pair: each material's coefficient is its square root. The world keeps
  // the table's address, so it lives as long as the world.
  _TBMaterialPair table[1] = {{0, 0.70710678f, 0, 0, 0, 0}};
  _TBSimulation* sim = nullptr;
  std::vector<_TBBody*> bodies, tops;

  explicit OurStacks(bool sleeping) {
    bInitCRCTable();
    if (bHeap.heapSize) bShutdownHeap();
    bInitHeap(nullptr, 20u * 1024u * 1024u);
    const int cubes = kGrid * kGrid * kHeight;
    // Contact room for a ring of four points under every cube, and as many again for the pairs that
    // touch while the stacks settle.
    const unsigned int create = sleeping ? 0u : (unsigned int)BSIMCREATE_NOAUTODISABLE;
    sim = bcSimulationCreate(nullptr, 8 * cubes, create, table, 1, 0, cubes + 1, nullptr, 64, 16);
    bcSimulationSetMethod(sim, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, kStep, kStep);
    const float g[4] = {0, -9.81f, 0, 1};
    bcSimulationSetGravity(sim, g);
    _TBCollisionBox ground;
    memset(&ground, 0, sizeof(ground));
    ground.position[3] = 1, ground.orientation[3] = 1;
    ground.halfSize[0] = ground.halfSize[2] = 10, ground.halfSize[1] = 0.5f, ground.halfSize[3] = 1;
    const float gp[4] = {CubeX(kGrid - 1) / 2, -0.5f, CubeZ(kGrid * kGrid - 1) / 2, 1};
    _TBCollisionGeometry* gg = bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &ground, 0, nullptr, BGEOMFLAG_COPYDATA);
    _TBBody* gb = bcBodyCreate(nullptr, gg, nullptr, gp, nullptr, BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
    bcSimulationAddBody(sim, gb);
    bodies.push_back(gb);
    for (int s = 0; s < kGrid * kGrid; s++)
      for (int h = 0; h < kHeight; h++) {
        _TBCollisionBox box;
        memset(&box, 0, sizeof(box));
        box.position[3] = 1, box.orientation[3] = 1;
        box.halfSize[0] = box.halfSize[1] = box.halfSize[2] = 0.5f, box.halfSize[3] = 1;
        const float p[4] = {CubeX(s), 0.5f + h, CubeZ(s), 1};
        _TBCollisionGeometry* cg = bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &box, 1, nullptr, BGEOMFLAG_COPYDATA);
        _TBBody* b = bcBodyCreate(nullptr, cg, nullptr, p, nullptr, BBODYFLAG_MOVABLE | BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
        bcSimulationAddBody(sim, b);
        bodies.push_back(b);
        if (h == kHeight - 1) tops.push_back(b);
      }
  }
  ~OurStacks() {
    for (_TBBody* b : bodies) {
      bcSimulationRemoveBody(sim, b);
      bcBodyDelete(b, 0);
    }
    bcSimulationDelete(sim);
  }
  void Step() { bcSimulationStep(sim, kStep, -1, 8, 0); }
  void Count(int* standing, double* topSum) const {
    *standing = 0, *topSum = 0;
    for (_TBBody* t : tops) *standing += fabsf(t->position[1] - 9.5f) < 0.1f, *topSum += t->position[1];
  }
  /// A CRC of every body's position, orientation, velocities and sleep state.
  unsigned int Digest() const {
    unsigned int crc = 0;
    for (const _TBBody* b : bodies) {
      crc = bkCRC32((const unsigned char*)b->position, sizeof(b->position), crc);
      crc = bkCRC32((const unsigned char*)b->orientation, sizeof(b->orientation), crc);
      crc = bkCRC32((const unsigned char*)b->velocity, sizeof(b->velocity), crc);
      crc = bkCRC32((const unsigned char*)b->angularVelocity, sizeof(b->angularVelocity), crc);
      crc = bkCRC32((const unsigned char*)&b->state, sizeof(b->state), crc);
    }
    return crc;
  }
};

void BM_Stacks(benchmark::State& state) {
  const bool sleeping = state.range(0) != 0;
  int standing = 0;
  double topSum = 0;
  for (auto _ : state) {
    OurStacks w(sleeping);
    for (int i = 0; i < kSteps; i++) w.Step();
    w.Count(&standing, &topSum);
    StateDigests()[sleeping ? "stacks with sleeping" : "stacks all awake"] = w.Digest();
  }
  Report(state, standing, topSum);
}
BENCHMARK(BM_Stacks)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- A cube on a slope -------------------------------------------------------------------------------

constexpr float kFrictionG = 9.81f, kSlopeMu = 0.5f;
constexpr int kSlopeSettle = 10, kSlopeSteps = 500;

/// What a cube on a slope did: its travel down the slope over the 10 s after settling, and its
/// acceleration down it over the second second of that.
struct SlopeResult {
  double travel = 0, acceleration = 0;
};
std::map<std::string, SlopeResult>& SlopeResults() {
  static std::map<std::string, SlopeResult> m;
  return m;
}

float Radians(int degrees) { return (float)degrees * 3.14159265f / 180; }

/// Downhill on a slope whose up axis is `up`: gravity's direction along the slope, unit length.
void Downhill(const float* up, float* out) {
  const float g[3] = {0, -1, 0};
  const float along = g[0] * up[0] + g[1] * up[1] + g[2] * up[2];
  float len = 0;
  for (int k = 0; k < 3; k++) out[k] = g[k] - along * up[k], len += out[k] * out[k];
  len = sqrtf(len);
  for (int k = 0; k < 3; k++) out[k] = len > 0 ? out[k] / len : 0;
}

/// Steps a cube on a slope (World: Step(), Position(p), Velocity(v)) and measures it.
template <class World>
SlopeResult MeasureSlope(World& w, const float* downhill) {
  auto along = [&](const float* v) { return v[0] * downhill[0] + v[1] * downhill[1] + v[2] * downhill[2]; };
  for (int i = 0; i < kSlopeSettle; i++) w.Step();
  float from[3], at[3], v[3];
  w.Position(from);
  double v1 = 0, v2 = 0;
  for (int i = 1; i <= kSlopeSteps; i++) {
    w.Step();
    if (i == 25) w.Velocity(v), v1 = along(v);
    if (i == 75) w.Velocity(v), v2 = along(v);
  }
  w.Position(at);
  const float moved[3] = {at[0] - from[0], at[1] - from[1], at[2] - from[2]};
  return {along(moved), (v2 - v1) / (50 * kStep)};
}

struct OurSlope {
  _TBMaterialPair table[1] = {{0, 0.70710678f, 0, 0, 0, 0}};
  _TBSimulation* sim = nullptr;
  _TBBody *slope = nullptr, *cube = nullptr;
  OurSlope(EBSimulationMethodType method, int degrees) {
    bInitCRCTable();
    if (bHeap.heapSize) bShutdownHeap();
    bInitHeap(nullptr, 4u * 1024u * 1024u);
    sim = bcSimulationCreate(nullptr, 64, (unsigned int)BSIMCREATE_NOAUTODISABLE, table, 1, 0, 4, nullptr, 64, 4);
    bcSimulationSetMethod(sim, method, 1, 1, kStep, kStep);
    const float g[4] = {0, -kFrictionG, 0, 1};
    bcSimulationSetGravity(sim, g);
    float q[4];
    bmVanillaQuatZRotation(q, Radians(degrees));
    // The slope: a static box of half size 10 x 0.5 x 10 whose top face's centre is at the origin.
    _TBCollisionBox box;
    memset(&box, 0, sizeof(box));
    box.position[3] = 1, box.orientation[3] = 1;
    box.halfSize[0] = box.halfSize[2] = 10, box.halfSize[1] = 0.5f, box.halfSize[3] = 1;
    TBMatrix turn;
    bmVanillaQuatToMatrix(turn, q);
    const float* up = turn[1];
    const float sp[4] = {-0.5f * up[0], -0.5f * up[1], -0.5f * up[2], 1};
    _TBCollisionGeometry* sg = bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &box, 0, nullptr, BGEOMFLAG_COPYDATA);
    slope = bcBodyCreate(nullptr, sg, nullptr, sp, q, BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
    bcSimulationAddBody(sim, slope);
    box.halfSize[0] = box.halfSize[1] = box.halfSize[2] = 0.5f;
    _TBCollisionGeometry* cg = bcCollisionGeometryCreate(nullptr, EBBODY_BOX, &box, 1, nullptr, BGEOMFLAG_COPYDATA);
    const float cp[4] = {0.501f * up[0], 0.501f * up[1], 0.501f * up[2], 1};
    cube = bcBodyCreate(nullptr, cg, nullptr, cp, q, BBODYFLAG_MOVABLE | BBODYFLAG_OWNSGEOMETRY, 0, nullptr);
    bcSimulationAddBody(sim, cube);
  }
  ~OurSlope() {
    for (_TBBody* b : {cube, slope}) {
      bcSimulationRemoveBody(sim, b);
      bcBodyDelete(b, 0);
    }
    bcSimulationDelete(sim);
  }
  void Step() { bcSimulationStep(sim, kStep, -1, 8, 0); }
  void Position(float* p) const { memcpy(p, cube->position, 3 * sizeof(float)); }
  void Velocity(float* v) const { memcpy(v, cube->velocity, 3 * sizeof(float)); }
};

void BM_SlopeCube(benchmark::State& state) {
  const auto method = (EBSimulationMethodType)state.range(0);
  const int degrees = (int)state.range(1);
  SlopeResult r;
  for (auto _ : state) {
    OurSlope w(method, degrees);
    float down[3];
    Downhill(w.slope->orientationMatrix[1], down);
    r = MeasureSlope(w, down);
  }
  const char* name = method == BSIMMETHOD_CONSTRAINTSOLVER ? "constraint solver" : "impulses";
  SlopeResults()[std::string(name) + "|" + std::to_string(degrees)] = r;
  state.counters["travel_mm"] = r.travel * 1e3;
  state.counters["accel"] = r.acceleration;
  state.SetLabel(name);
}
BENCHMARK(BM_SlopeCube)
    ->ArgsProduct({{BSIMMETHOD_CONSTRAINTSOLVER, BSIMMETHOD_IMPULSEBASED}, {10, 15, 20, 25, 30, 35, 40}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// The cases beside their goals.
void PrintSlopes() {
  if (SlopeResults().empty()) return;
  printf("\n%-34s %12s %10s %10s  %s\n", "a cube on a slope, friction 0.5", "travel 10 s", "accel", "expected",
         "goal");
  for (const auto& [key, r] : SlopeResults()) {
    const size_t bar = key.find('|');
    const int degrees = atoi(key.c_str() + bar + 1);
    const float a = Radians(degrees);
    const double expected = kFrictionG * (sinf(a) - kSlopeMu * cosf(a));
    char what[64];
    snprintf(what, sizeof what, "%s, %d degrees", key.substr(0, bar).c_str(), degrees);
    const bool holds = expected <= 0;
    const bool met = holds ? fabs(r.travel) < 1e-3 : fabs(r.acceleration / expected - 1) <= 0.05;
    // A cube that slides off the slope's end (10 m from its start) has its travel shown as such.
    char travel[32];
    if (fabs(r.travel) < 9.5)
      snprintf(travel, sizeof travel, "%10.4f m", r.travel);
    else
      snprintf(travel, sizeof travel, "%12s", "off the end");
    printf("%-34s %s %10.4f %10.4f  %s%s\n", what, travel, r.acceleration, holds ? 0.0 : expected,
           holds ? "holds (< 1 mm)" : "slides (within 5%)", met ? "" : " (not met)");
  }
}

#ifdef QF_HAVE_BULLET
// Bullet's discrete dynamics world: sequential impulses at 10 iterations, a dynamic-tree broad phase.
struct BulletWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  explicit BulletWorld(float gravity) {
    world.setGravity(btVector3(0, -gravity, 0));
    world.getSolverInfo().m_numIterations = 10;
  }
};

// The same scene in Bullet's discrete dynamics world.
struct BulletStacks : BulletWorld {
  btBoxShape groundShape{btVector3(10, 0.5f, 10)};
  btBoxShape cubeShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<btDefaultMotionState*> states;
  std::vector<btRigidBody*> bodies, tops;

  explicit BulletStacks(bool sleeping) : BulletWorld(9.81f) {
    btVector3 inertia;
    cubeShape.calculateLocalInertia(1, inertia);
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(CubeX(kGrid - 1) / 2, -0.5f, CubeZ(kGrid * kGrid - 1) / 2));
    states.push_back(new btDefaultMotionState(t));
    bodies.push_back(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0, states.back(), &groundShape)));
    bodies.back()->setFriction(0.5f);
    world.addRigidBody(bodies.back());
    for (int s = 0; s < kGrid * kGrid; s++)
      for (int h = 0; h < kHeight; h++) {
        t.setOrigin(btVector3(CubeX(s), 0.5f + h, CubeZ(s)));
        states.push_back(new btDefaultMotionState(t));
        btRigidBody* b = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(1, states.back(), &cubeShape, inertia));
        b->setFriction(1.0f);  // Bullet multiplies the two: 0.5 with the ground's, 1 between cubes as ours
        if (!sleeping) b->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b);
        bodies.push_back(b);
        if (h == kHeight - 1) tops.push_back(b);
      }
  }
  ~BulletStacks() {
    for (btRigidBody* b : bodies) {
      world.removeRigidBody(b);
      delete b;
    }
    for (btDefaultMotionState* s : states) delete s;
  }
  void Step() { world.stepSimulation(kStep, 1, kStep); }
  void Count(int* standing, double* topSum) const {
    *standing = 0, *topSum = 0;
    for (btRigidBody* b : tops) {
      const float y = b->getCenterOfMassPosition().y();
      *standing += fabsf(y - 9.5f) < 0.1f, *topSum += y;
    }
  }
};

void BM_StacksBullet(benchmark::State& state) {
  const bool sleeping = state.range(0) != 0;
  int standing = 0;
  double topSum = 0;
  for (auto _ : state) {
    BulletStacks w(sleeping);
    for (int i = 0; i < kSteps; i++) w.Step();
    w.Count(&standing, &topSum);
  }
  Report(state, standing, topSum);
}
BENCHMARK(BM_StacksBullet)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// A cube on a slope in Bullet (friction 0.5 x 1 = 0.5, as ours).
struct BulletSlope : BulletWorld {
  btBoxShape slopeShape{btVector3(10, 0.5f, 10)};
  btBoxShape cubeShape{btVector3(0.5f, 0.5f, 0.5f)};
  btDefaultMotionState *slopeState = nullptr, *cubeState = nullptr;
  btRigidBody *slope = nullptr, *cube = nullptr;
  float up[3];
  explicit BulletSlope(int degrees) : BulletWorld(kFrictionG) {
    const btQuaternion q(btVector3(0, 0, 1), Radians(degrees));
    const btVector3 u = btMatrix3x3(q) * btVector3(0, 1, 0);
    up[0] = u.x(), up[1] = u.y(), up[2] = u.z();
    slopeState = new btDefaultMotionState(btTransform(q, u * -0.5f));
    slope = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0, slopeState, &slopeShape));
    slope->setFriction(kSlopeMu);
    world.addRigidBody(slope);
    btVector3 inertia;
    cubeShape.calculateLocalInertia(1, inertia);
    cubeState = new btDefaultMotionState(btTransform(q, u * 0.501f));
    cube = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(1, cubeState, &cubeShape, inertia));
    cube->setFriction(1.0f);
    cube->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(cube);
  }
  ~BulletSlope() {
    for (btRigidBody* b : {cube, slope}) {
      world.removeRigidBody(b);
      delete b;
    }
    delete cubeState;
    delete slopeState;
  }
  void Step() { world.stepSimulation(kStep, 1, kStep); }
  void Position(float* p) const {
    const btVector3 x = cube->getCenterOfMassPosition();
    p[0] = x.x(), p[1] = x.y(), p[2] = x.z();
  }
  void Velocity(float* v) const {
    const btVector3 x = cube->getLinearVelocity();
    v[0] = x.x(), v[1] = x.y(), v[2] = x.z();
  }
};

void BM_SlopeCubeBullet(benchmark::State& state) {
  const int degrees = (int)state.range(0);
  SlopeResult r;
  for (auto _ : state) {
    BulletSlope w(degrees);
    float down[3];
    Downhill(w.up, down);
    r = MeasureSlope(w, down);
  }
  SlopeResults()["bullet|" + std::to_string(degrees)] = r;
  state.counters["travel_mm"] = r.travel * 1e3;
  state.counters["accel"] = r.acceleration;
}
BENCHMARK(BM_SlopeCubeBullet)->DenseRange(10, 40, 5)->Iterations(1)->Unit(benchmark::kMillisecond);

// The ratio itself: the virtual cores of a shared machine change speed by up to 2x from one moment
// to the next, so the two worlds step in turns, 25 steps each, and the ratio is of the summed times.
void BM_StacksPaired(benchmark::State& state) {
  constexpr int kTurn = 25;
  const bool sleeping = state.range(0) != 0;
  double ours = 0, theirs = 0;
  int standing = 0, theirStanding = 0;
  double topSum = 0, theirTopSum = 0;
  for (auto _ : state) {
    OurStacks a(sleeping);
    BulletStacks b(sleeping);
    benchratio::StepInTurns(a, b, kSteps, kTurn, &ours, &theirs);
    a.Count(&standing, &topSum);
    b.Count(&theirStanding, &theirTopSum);
  }
  state.counters["ratio"] = ours / std::max(1e-9, theirs);
  state.counters["standing"] = standing;
  state.counters["bulletStanding"] = theirStanding;
  benchratio::InTurns()[sleeping ? "stacks with sleeping" : "stacks all awake"] = ours / std::max(1e-9, theirs);
}
BENCHMARK(BM_StacksPaired)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::vector<benchratio::Pair> pairs;
#ifdef QF_HAVE_BULLET
  // The goals: all awake at least 2.5 times Bullet's rate (at most 0.4 of its time), with sleeping at
  // least 10 times (at most a tenth of its time).
  pairs.push_back({"BM_Stacks/1/iterations:1", "BM_StacksBullet/1/iterations:1", kSleepingGoal});
  pairs.push_back({"BM_Stacks/0/iterations:1", "BM_StacksBullet/0/iterations:1", kAwakeGoal});
#else
  printf("no baseline run (Bullet not installed): no ratio\n");
#endif
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
#ifdef QF_HAVE_BULLET
  for (const auto& [name, ratio] : benchratio::InTurns())
    benchratio::PrintRatio(name + ", in turns with Bullet (summed time)", ratio,
                           name == "stacks with sleeping" ? kSleepingGoal : kAwakeGoal);
#endif
  for (const auto& [name, digest] : StateDigests()) printf("end state of the %s: %08x\n", name.c_str(), digest);
  PrintSlopes();
  benchmark::Shutdown();
  return 0;
}
