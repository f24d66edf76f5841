// Route finding over a generated 2,000-zone navigation mesh (50 by 40 squares): routes per second from
// one corner to the other with an unlimited budget in one call, and at a budget of 50 states per call
// (the calls repeated until the route is found), beside a baseline of one scan of every zone for the
// zone that holds a point. Both searches open the same states (the budget only cuts the work into
// calls), so their ratio stays near 1: the budgeted figure measures the cost of resuming, and one
// under 1 is noise of the run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/timer.h"
#include "feCore/CFDataResource.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "frRuntime/Runtime.h"
#include "ratioReporter.h"
#include "worldScriptWriter.h"

namespace {

constexpr int kX = 50, kZ = 40;

struct MeshWorld {
  std::vector<uint8_t> data;
  CFMode_World* world = nullptr;
  CFWorldNodeNavMesh* mesh = nullptr;
  MeshWorld() {
    qftools::WsWorld w;
    qftools::WsSector s;
    s.name = "World";
    qftools::WsNode n;
    n.keyword = "navmesh";
    n.name = "Mesh";
    qftools::WriteNavMeshRecord(n.kindData, qftools::NavMeshGrid(kX, kZ, 2.0f));
    s.nodes = {n};
    w.sectors = {s};
    qftools::WorldScript script;
    qftools::WriteWorld(script, w);
    data = script.Binary();
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->SetWorld("bench", "", nullptr);
    world->fCreateAttachmentPool();
    world->vwtResource = new ("File", 0, 0x1001) CFDataResource(0, "bench.vwtm");
    world->vwtResource->dataPtr = (char*)data.data();
    world->vwtResource->dataLength = (int)data.size();
    world->vwtResource->clientFlags.inMemory = 1;
    world->fixupTimeMS = 1e9f;
    for (int f = 0; f < 100 && world->parseStatus != EFPARSESTATUS_SUCCESS && world->parseStatus != EFPARSESTATUS_FAILED; ++f)
      world->Update();
    mesh = dynamic_cast<CFWorldNodeNavMesh*>((CFWorldNode*)world->FindNode("Mesh", nullptr, 0));
  }
  ~MeshWorld() { delete world; }
};

MeshWorld& Shared() {
  static MeshWorld* w = new MeshWorld();
  return *w;
}

const float kStart[3] = {1, 0, 1}, kTarget[3] = {kX * 2.0f - 1, 0, kZ * 2.0f - 1};

void BM_RouteUnlimited(benchmark::State& state) {
  MeshWorld& w = Shared();
  if (!w.mesh || !w.mesh->assignedRouteFinder) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  _CFNavMeshRouteFinder* f = w.mesh->assignedRouteFinder;
  for (auto _ : state) {
    f->Reset(kStart, kTarget, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (CFWorldNodeNavMesh::SearchRoute(f, -1) != 1) state.SkipWithError("no route");
  }
  state.counters["routes_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["states"] = f->usedStates;
}
BENCHMARK(BM_RouteUnlimited)->Unit(benchmark::kMicrosecond);

void BM_RouteBudget50(benchmark::State& state) {
  MeshWorld& w = Shared();
  if (!w.mesh || !w.mesh->assignedRouteFinder) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  _CFNavMeshRouteFinder* f = w.mesh->assignedRouteFinder;
  // The same search as the unlimited one, cut into calls: it must open as many states, or the two
  // figures are not of the same work.
  f->Reset(kStart, kTarget, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (CFWorldNodeNavMesh::SearchRoute(f, -1) != 1) {
    state.SkipWithError("no route");
    return;
  }
  const int unlimitedStates = f->usedStates;
  int calls = 0;
  for (auto _ : state) {
    f->Reset(kStart, kTarget, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    int r;
    calls = 0;
    do {
      r = CFWorldNodeNavMesh::SearchRoute(f, 50);
      ++calls;
    } while (r == 0 && calls < 100000);
    if (r != 1) state.SkipWithError("no route");
    if (f->usedStates != unlimitedStates) state.SkipWithError("the budgeted search did other work than the unlimited one");
  }
  state.counters["routes_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["calls"] = calls;
  state.counters["states"] = f->usedStates;
}
BENCHMARK(BM_RouteBudget50)->Unit(benchmark::kMicrosecond);

/// The baseline: one scan over every zone for the zone that holds the far corner.
void BM_ScanEveryZone(benchmark::State& state) {
  MeshWorld& w = Shared();
  if (!w.mesh) {
    state.SkipWithError("the mesh did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(w.mesh->FindZoneFromLocalPosition(kTarget[0], 0, kTarget[2], nullptr, 0));
}
BENCHMARK(BM_ScanEveryZone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  bInitTimer();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  frInitRuntimeEx(EFENTITYCLASSID_NOOF);
  benchratio::RatioReporter reporter({{"BM_RouteUnlimited", "BM_ScanEveryZone", 400.0},
                                      {"BM_RouteBudget50", "BM_RouteUnlimited", 1.5}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  delete &Shared();
  frShutdownRuntime();
  bShutdownHeap();
  return 0;
}
