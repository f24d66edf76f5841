// Ray queries through a simulation world whose 1,024 static balls (a 32 x 32 grid, 4 apart) hang under
// one grouping collision node: the flat group (the baseline: the walk meets all 1,024 children of the
// one node) beside the same group divided into a collision tree of at most 4 children a level. Each
// iteration casts 256 short nearest-hit rays straight down at scattered points; the ratio is the tree's
// time over the flat group's (below 1: division pays).
#include <benchmark/benchmark.h>
#include <string.h>

#include <vector>

#include "bCollision/body.h"
#include "bCollision/simulation.h"
#include "bCollision/simulationQuery.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bMaths/dataArray.h"
#include "frRuntime/CFWorldNodeCollisionNode.h"
#include "ratioReporter.h"

namespace {

constexpr int kSide = 32, kBalls = kSide * kSide, kRays = 256, kBranches = 4;
constexpr float kSpacing = 4.0f;

struct Scene {
  _TBSimulation* sim = nullptr;
  _TBCollisionNode* group = nullptr;
  std::vector<_TBCollisionNode*> treeNodes;
  int noofTreeNodes = 0;
};

Scene Build(bool divided) {
  bInitCRCTable();
  if (bHeap.heapSize) bShutdownHeap();
  bInitHeap(nullptr, 16u * 1024u * 1024u);
  Scene s;
  s.sim = bcSimulationCreate(nullptr, 16, 0x400, nullptr, 0, 0, 0, nullptr, 0, kBalls);
  s.group = bcCollisionNodeInit(nullptr, BCOLLNODE_AUTOBOUNDS | BCOLLNODE_OWNBOX, nullptr, nullptr);
  bcCollisionNodeAdd(s.sim->space, s.group, nullptr);
  for (int i = 0; i < kBalls; i++) {
    _TBCollisionSphere ball;
    memset(&ball, 0, sizeof ball);
    ball.position[3] = 1, ball.radius = 1;
    _TBCollisionGeometry* g = bcCollisionGeometryCreate(nullptr, EBBODY_SPHERE, &ball, 0, nullptr, BGEOMFLAG_COPYDATA);
    const float p[4] = {(i % kSide) * kSpacing, 0, (i / kSide) * kSpacing, 1};
    _TBBody* b = bcBodyCreate(nullptr, g, nullptr, p, nullptr, BBODYFLAG_OWNSGEOMETRY | BBODYFLAG_DELETEWITHSIMULATION,
                              0, nullptr);
    bcSimulationAddBody(s.sim, b, nullptr, s.group);
  }
  if (divided) {
    s.treeNodes.resize(kBalls);
    TBDataArray* array = bmDataArrayCreate(kBalls, BDATAARRAY_NOTEMP);
    MakeCollisionNodeTreeByDivision(s.group, kBranches, s.treeNodes.data(), kBalls - 1, &s.noofTreeNodes, array);
    bkHeapFree(array);
  }
  return s;
}

void Destroy(Scene& s) {
  bcSimulationDelete(s.sim);
  for (int i = 0; i < s.noofTreeNodes; i++) bcCollisionNodeDelete(s.treeNodes[i]);
  bcCollisionNodeDelete(s.group);
}

void Rays(benchmark::State& state, bool divided) {
  Scene s = Build(divided);
  unsigned int seed = 99;
  std::vector<float> xs(kRays), zs(kRays);
  for (int i = 0; i < kRays; i++) {
    seed = seed * 1664525u + 1013904223u;
    xs[i] = (float)(seed >> 8) / 16777216.0f * kSide * kSpacing;
    seed = seed * 1664525u + 1013904223u;
    zs[i] = (float)(seed >> 8) / 16777216.0f * kSide * kSpacing;
  }
  _TBCollision hit[1];
  TBSimRayTestParams params;
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (int i = 0; i < kRays; i++) {
      bcSimRayTestParamsReset(&params);
      params.flags = BSIMRAYTEST_NEAREST | BCOLLFLAG_IMPACT;
      params.collisionInfo = hit;
      const float start[4] = {xs[i], 5, zs[i], 1}, down[4] = {0, -10, 0, 1};
      hits += bcSimulationCheckRayCollisions(s.sim, start, down, &params, nullptr, nullptr) > 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["rays/s"] = benchmark::Counter((double)state.iterations() * kRays, benchmark::Counter::kIsRate);
  state.counters["hits"] = hits;
  state.counters["treeNodes"] = s.noofTreeNodes;
  Destroy(s);
}

void BM_RaysFlatGroup(benchmark::State& state) { Rays(state, false); }
void BM_RaysCollisionTree(benchmark::State& state) { Rays(state, true); }
BENCHMARK(BM_RaysFlatGroup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysCollisionTree)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchratio::RatioReporter reporter({{"BM_RaysCollisionTree", "BM_RaysFlatGroup", 0.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
