// Halos at 640 x 512: 500 halos of one texture and blend mode written into one batch and drawn as one
// draw, as a ratio to the same 500 halos each flushed as its own draw in the same run. Every figure
// waits for the rasteriser.
#include <benchmark/benchmark.h>

#include <vector>

#include "Effects/FxHalo.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "qexp_HaloEffect.h"
#include "ratioReporter.h"
#include "sdk/gx.h"

namespace {

constexpr int kHalos = 500;

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_halos");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640, feSystem->yRes = 512;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    world->noofSharedVerts3D = 4 * kHalos + 64;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, world->noofSharedVerts3D);
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    CECHaloEffect* tuning = new ("File", 0, 0x1001) CECHaloEffect();
    tuning->InitEntityClass();
    tuning->radius = 6.0f;
    // A grid of small halos in front of the camera (which looks down -z).
    for (int i = 0; i < kHalos; ++i) {
      CFxHalo* h = new ("File", 0, 0x1001) CFxHalo();
      h->InitNode();
      h->transform->position[0] = (float)(i % 25 - 12) * 20.0f;
      h->transform->position[1] = (float)(i / 25 - 10) * 20.0f;
      h->transform->position[2] = -600.0f;
      sector->AttachSiblingNode(h, nullptr);
      tuning->AddRef();
      h->entityClass = tuning;
      h->PostLoadFixup(world, 0);
      halos.push_back(h);
    }
    bdSetViewClipPlanes(1.0f, 5000.0f);
    bdSetupView();
  }
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  std::vector<CFxHalo*> halos;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

void BM_HalosEachFlushed(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.world->sharedVerts3D.Flip();
    for (CFxHalo* h : bed.halos) {
      CFxHalo::RenderCallback_StartBatch(bed.world, nullptr);
      h->Render_Foreground(nullptr);
      CFxHalo::RenderCallback_EndBatch(bed.world, nullptr);
    }
    GXDrawDone();
  }
}
BENCHMARK(BM_HalosEachFlushed)->Unit(benchmark::kMicrosecond);

void BM_HalosInOneBatch(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.world->sharedVerts3D.Flip();
    CFxHalo::RenderCallback_StartBatch(bed.world, nullptr);
    for (CFxHalo* h : bed.halos) h->Render_Foreground(nullptr);
    CFxHalo::RenderCallback_EndBatch(bed.world, nullptr);
    GXDrawDone();
  }
}
BENCHMARK(BM_HalosInOneBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The same sprites and pixels either way: one batch saves 499 draws and their state changes.
  benchratio::RatioReporter reporter({{"BM_HalosInOneBatch", "BM_HalosEachFlushed", 1.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
