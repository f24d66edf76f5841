// Falling leaves: the update of a 300-leaf node seen from 6000 units (a slice of a quarter of its
// leaves a frame, each integrating the frames it skipped) as a ratio to the same node told to ignore
// the level of detail, in the same run.
#include <benchmark/benchmark.h>

#include "Effects/CFallingLeaves.h"
#include "Game/PowLookUpTables.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "qexp_FallingLeavesEffect.h"
#include "ratioReporter.h"

namespace {

constexpr int kLeaves = 300;
constexpr float kDistance = 6000.0f;

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_leaves");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    CFSystem::deltaT60ths = 1.0f;
    InitPowLookUpTables();
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    zone = new ("File", 0, 0x1001) CFWorldNodeTriggerBox();
    zone->InitNode();
    sector->AttachSiblingNode(zone, nullptr);
    zone->bounds.min[0] = zone->bounds.min[2] = -1000.0f, zone->bounds.max[0] = zone->bounds.max[2] = 1000.0f;
    zone->bounds.min[1] = 0.0f, zone->bounds.max[1] = 2000.0f;
    bmVanillaSRand(1);
    lod = Make(0);
    bmVanillaSRand(1);
    full = Make(1);
  }
  CFallingLeaves* Make(int ignoreLod) {
    CFallingLeaves* e = new ("File", 0, 0x1001) CFallingLeaves();
    e->InitNode();
    sector->AttachSiblingNode(e, nullptr);
    CECFallingLeavesEffect* t = new ("File", 0, 0x1001) CECFallingLeavesEffect();
    t->InitEntityClass();
    t->numberFalling = kLeaves;
    t->ignoreLod = (char)ignoreLod;
    t->texture.resourceCrc = 0;
    t->zone.nodePtr = zone;
    e->entityClass = t;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) e->PostLoadFixup(world, pass);
    return e;
  }
  /// One frame of the node seen from the distance (the visibility pass sets it every frame).
  static void Step(CFallingLeaves* e) {
    const float reach = kDistance + e->boundingRadius;
    e->sqrCurRenderDistance = reach * reach;
    e->Update();
  }
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  CFWorldNodeTriggerBox* zone = nullptr;
  CFallingLeaves* lod = nullptr;
  CFallingLeaves* full = nullptr;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

void BM_LeavesAtADistance(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) Bed::Step(bed.lod);
  state.counters["share"] = bed.lod->m_fFractionToUpdate;
}
BENCHMARK(BM_LeavesAtADistance)->Unit(benchmark::kMicrosecond);

void BM_LeavesIgnoringLod(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) Bed::Step(bed.full);
}
BENCHMARK(BM_LeavesIgnoringLod)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A quarter of the leaves a frame, with what every update costs besides them.
  benchratio::RatioReporter reporter({{"BM_LeavesAtADistance", "BM_LeavesIgnoringLod", 0.35}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
