// The broad phase of a TREE collision space: 1,000 nodes (800 moving spheres and boxes in spatial
// groups, 200 static under grouping nodes), per step positioned, auto-updated and pair-checked.
// Beside it, where Debian's Bullet is installed, the same bodies in Bullet's dynamic-tree broad phase,
// and the ratio of the two step rates (above 1: the collision space is faster).
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>

#include <vector>

#include "bCollision/colSpace.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"

#ifdef QF_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace {

// Bodies 0 to 799 move and 800 to 999 are static; the static grouping below relies on that order.
// The 8 by 8 cells over x and z are 25 units wide.
constexpr int kMoving = 800, kStatic = 200, kCells = 8;
constexpr float kWorld = 200.0f;

// The velocity is in units per step, and half is the half-extent of the body's box on all three
// axes.
struct Body {
  float pos[3], vel[3], half;
  bool moving;
};

std::vector<Body> MakeBodies() {
  std::vector<Body> bodies;
  // The fixed seed gives the same bodies on every call, so both broad phases work on the same
  // input.
  unsigned int s = 12345;
  auto rnd = [&s](float lo, float hi) {
    // A linear congruential step that wraps at 32 bits. The upper 24 bits over 2^24 give a
    // fraction from 0 to just under 1, and a float holds 24 bits exactly.
    s = s * 1664525u + 1013904223u;
    return lo + (hi - lo) * (float)(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kMoving + kStatic; i++) {
    Body b;
    for (int k = 0; k < 3; k++) b.pos[k] = rnd(0, kWorld), b.vel[k] = rnd(-0.5f, 0.5f);
    // Flattens the world to a layer 20 high. The height drawn in the loop above is overwritten,
    // but that draw still advances the sequence; dropping it would change every later value.
    b.pos[1] = rnd(0, 20);
    b.half = rnd(0.5f, 2.0f);
    b.moving = i < kMoving;
    bodies.push_back(b);
  }
  return bodies;
}

/// Moves the bodies one step, bouncing inside their own cell so that the grouping stays spatial.
void Step(std::vector<Body>& bodies, int cellOf(const Body&)) {
  const float cell = kWorld / kCells;
  for (Body& b : bodies) {
    if (!b.moving) continue;
    const int c = cellOf(b);
    // The inverse of CellOf: the column is c % kCells, the row c / kCells.
    const float lo[3] = {(float)(c % kCells) * cell, 0, (float)(c / kCells) * cell};
    const float hi[3] = {lo[0] + cell, 20, lo[2] + cell};
    for (int k = 0; k < 3; k++) {
      float p = b.pos[k] + b.vel[k];
      // A step that would leave the cell is taken backwards instead. In the cell from 25 to 50, a
      // body at 49.8 moving 0.5 would reach 50.3, so it turns and goes to 49.3. Speeds of at most
      // 0.5 an axis are tiny beside the cell, so one reversal is enough.
      if (p < lo[k] || p > hi[k]) b.vel[k] = -b.vel[k], p = b.pos[k] + b.vel[k];
      b.pos[k] = p;
    }
  }
}

int CellOf(const Body& b) {
  const float cell = kWorld / kCells;
  int x = (int)(b.pos[0] / cell), z = (int)(b.pos[2] / cell);
  // Clamped because a position on the world's far edge divides to 8, one past the last cell. For
  // example x = 60, z = 130 gives column 2, row 5, cell 42.
  x = x < 0 ? 0 : (x >= kCells ? kCells - 1 : x);
  z = z < 0 ? 0 : (z >= kCells ? kCells - 1 : z);
  return z * kCells + x;
}

int CountPair(_TBCollisionSpace*, _TBCollisionNode*, _TBCollisionNode*, void* context) {
  ++*(long long*)context;
  return 1;
}

// Set by RatioReporter and read by main after the runs; 0 means that no such run was reported.
double gSpaceStepsPerSecond = 0, gBulletStepsPerSecond = 0;

void BM_CollisionSpaceTree(benchmark::State& state) {
  bInitCRCTable();
  // The benchmark function can be called more than once, so a heap left by an earlier call is shut
  // down before a new one is made.
  if (bHeap.heapSize) bShutdownHeap();
  bInitHeap(nullptr, 16u * 1024u * 1024u);
  std::vector<Body> bodies = MakeBodies();
  _TBCollisionSpace* space = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, BCOLLSPACE_STATICPARENT, nullptr);
  std::vector<_TBCollisionNode*> groups, nodes;
  for (int c = 0; c < kCells * kCells; c++) {
    // One movable grouping node per cell, with no owner or volume of its own; its bounds come from
    // its children.
    groups.push_back(bcCollisionNodeInit(nullptr, BCOLLNODE_MOVABLE | BCOLLNODE_AUTOBOUNDS, nullptr, nullptr));
    bcCollisionNodeAdd(space, groups.back(), nullptr);
  }
  std::vector<_TBCollisionNode*> staticGroups;
  for (int g = 0; g < kStatic / 10; g++) {
    staticGroups.push_back(bcCollisionNodeInit(nullptr, BCOLLNODE_AUTOBOUNDS, nullptr, nullptr));
    bcCollisionNodeAdd(space, staticGroups.back(), space->staticParent);
  }
  // Sized once, because the nodes are given the addresses of its elements: growing it later would
  // move them.
  std::vector<_TBCollisionAABox> boxes(bodies.size());
  // Gives each node a distinct owner address; the values are not used here.
  static int owners[kMoving + kStatic];
  for (size_t i = 0; i < bodies.size(); i++) {
    const Body& b = bodies[i];
    const int flags = b.moving ? BCOLLNODE_MOVABLE | BCOLLNODE_SWEPT : 0;
    _TBCollisionNode* n = bcCollisionNodeInit(nullptr, flags, &owners[i], &boxes[i]);
    nodes.push_back(n);
    // The square root of 3 times the half-extent reaches the box's corners: a half-extent of 2
    // needs a radius of about 3.46.
    const float r = b.half * 1.7320508f;
    bcCollisionNodeSetBounds(n, r, &boxes[i], nullptr);
    // Moving bodies join the group of their starting cell. Static ones are grouped ten at a time
    // by index, so body 815 goes to static group 1.
    bcCollisionNodeAdd(space, n, b.moving ? groups[CellOf(b)] : staticGroups[(i - kMoving) / 10]);
  }
  long long pairs = 0;
  auto place = [&]() {
    for (size_t i = 0; i < bodies.size(); i++) {
      const Body& b = bodies[i];
      const float pos[4] = {b.pos[0], b.pos[1], b.pos[2], 1};
      // Static bodies carry a random velocity too, which Step ignores, so their motion is zeroed
      // here.
      const float motion[4] = {b.moving ? b.vel[0] : 0, b.moving ? b.vel[1] : 0, b.moving ? b.vel[2] : 0, 1};
      for (int k = 0; k < 3; k++) boxes[i].min[k] = b.pos[k] - b.half, boxes[i].max[k] = b.pos[k] + b.half;
      bcCollisionNodePosition(nodes[i], pos, motion, sqrtf(motion[0] * motion[0] + motion[1] * motion[1] + motion[2] * motion[2]));
    }
  };
  for (auto _ : state) {
    Step(bodies, CellOf);
    place();
    // Brings the group bounds up to date with the children just placed; it must run before the
    // check, which would otherwise work from the previous step's groups.
    bCollisionSpaceAutoUpdate(space);
    bCollisionSpaceCheck(space, CountPair, &pairs);
  }
  state.counters["steps/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["pairs/s"] = benchmark::Counter((double)pairs, benchmark::Counter::kIsRate);
  // Leaves first, then their groups, then the space.
  for (_TBCollisionNode* n : nodes) bcCollisionNodeDelete(n);
  for (_TBCollisionNode* n : groups) bcCollisionNodeDelete(n);
  for (_TBCollisionNode* n : staticGroups) bcCollisionNodeDelete(n);
  bCollisionSpaceDelete(space);
}
BENCHMARK(BM_CollisionSpaceTree)->Unit(benchmark::kMicrosecond);

#ifdef QF_HAVE_BULLET
void BM_BulletDbvt(benchmark::State& state) {
  std::vector<Body> bodies = MakeBodies();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  std::vector<btBroadphaseProxy*> proxies;
  for (Body& b : bodies) {
    const btVector3 lo(b.pos[0] - b.half, b.pos[1] - b.half, b.pos[2] - b.half);
    const btVector3 hi(b.pos[0] + b.half, b.pos[1] + b.half, b.pos[2] + b.half);
    const int group = b.moving ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::StaticFilter;
    // Static bodies leave the static group out of their mask, so Bullet makes no static-static
    // pairs.
    const int mask = b.moving ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    proxies.push_back(broadphase.createProxy(lo, hi, b.moving ? SPHERE_SHAPE_PROXYTYPE : BOX_SHAPE_PROXYTYPE, &b,
                                             group, mask, &dispatcher));
  }
  long long pairs = 0;
  for (auto _ : state) {
    Step(bodies, CellOf);
    for (size_t i = 0; i < bodies.size(); i++) {
      const Body& b = bodies[i];
      // Static proxies keep the box they were created with.
      if (!b.moving) continue;
      // the swept box of the step, as the collision space's swept nodes are bounded
      btVector3 lo(b.pos[0] - b.half, b.pos[1] - b.half, b.pos[2] - b.half);
      btVector3 hi(b.pos[0] + b.half, b.pos[1] + b.half, b.pos[2] + b.half);
      const btVector3 v(b.vel[0], b.vel[1], b.vel[2]);
      // Extends the box only on the side the body moves to: with a velocity of -0.5, lo drops by
      // 0.5 and hi stays.
      lo.setMin(lo + v);
      hi.setMax(hi + v);
      broadphase.setAabb(proxies[i], lo, hi, &dispatcher);
    }
    broadphase.calculateOverlappingPairs(&dispatcher);
    // The cache keeps its pairs between steps, so this adds the pairs overlapping now, not just
    // the new ones.
    pairs += broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
  }
  state.counters["steps/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["pairs/s"] = benchmark::Counter((double)pairs, benchmark::Counter::kIsRate);
  for (btBroadphaseProxy* p : proxies) broadphase.destroyProxy(p, &dispatcher);
}
BENCHMARK(BM_BulletDbvt)->Unit(benchmark::kMicrosecond);
#endif

/// Prints the step rates' ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // A step of 250 microseconds gives 4,000 steps per second. This holds only while both
      // benchmarks are registered with kMicrosecond.
      const double perSecond = 1e6 / r.GetAdjustedRealTime();  // the runs report microseconds
      // Matched by part of the name, so renaming a benchmark can lose its rate. If several runs
      // match, the last one counts.
      if (r.benchmark_name().find("CollisionSpace") != std::string::npos) gSpaceStepsPerSecond = perSecond;
      if (r.benchmark_name().find("Bullet") != std::string::npos) gBulletStepsPerSecond = perSecond;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (gSpaceStepsPerSecond > 0 && gBulletStepsPerSecond > 0)
    printf("collision space / Bullet dynamic tree, steps per second: %.2fx\n",
           gSpaceStepsPerSecond / gBulletStepsPerSecond);
  else
    printf("no baseline run (Bullet not installed): no ratio\n");
  benchmark::Shutdown();
  return 0;
}
