// World sprites at 640 x 512: 2,000 sprites of one batch written into the shared vertex buffer and
// drawn as one strip, as a ratio to the same 2,000 sprites each in a batch of its own and so drawn one
// quad a call, in the same run. Every figure waits for the rasteriser.
#include <benchmark/benchmark.h>

#include <vector>

#include "Effects/Sprite.h"
#include "Effects/SpriteList.h"
#include "Effects/SpriteManager.h"
#include "Game/CGlobalData.h"
#include "bDisplay/display.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "host/plhost.h"
#include "qexpEntityClassTypes.h"
#include "ratioReporter.h"
#include "sdk/gx.h"

namespace {

constexpr int kSprites = 2000;

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_sprites");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640, feSystem->yRes = 512;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    world->noofSharedVerts3D = 6 * kSprites + 64;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, world->noofSharedVerts3D);
    manager = new ("File", 0, 0x1001) CSpriteManager();
    manager->m_pxWorld = world;
    one = new ("File", 0, 0x1001) CSpriteList(manager, nullptr, EPSEALPHABLENDMODE_ADDITIVE, 1, 1, 0, 0, 0);
    // A grid of small sprites in front of the camera (which looks down -z).
    positions.resize(kSprites * 4);
    for (int i = 0; i < kSprites; ++i) {
      float* p = &positions[(size_t)i * 4];
      p[0] = (float)(i % 50 - 25) * 10.0f, p[1] = (float)(i / 50 - 20) * 10.0f, p[2] = -600.0f, p[3] = 1.0f;
      one->AddSprite(p, 4.0f, 4.0f, 0.0f, 0, 0, 127, 127, 127, 100, 0.0f, 0, nullptr);
      CSpriteList* own = new ("File", 0, 0x1001) CSpriteList(manager, nullptr, EPSEALPHABLENDMODE_ADDITIVE, 1, 1, 0, 0, 0);
      own->AddSprite(p, 4.0f, 4.0f, 0.0f, 0, 0, 127, 127, 127, 100, 0.0f, 0, nullptr);
      each.push_back(own);
    }
    bdSetViewClipPlanes(1.0f, 5000.0f);
    bdSetupView();
  }
  CFMode_World* world = nullptr;
  CSpriteManager* manager = nullptr;
  CSpriteList* one = nullptr;
  std::vector<CSpriteList*> each;
  std::vector<float> positions;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

void BM_SpritesOneQuadACall(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.world->sharedVerts3D.Flip();
    for (CSpriteList* b : bed.each) b->Render();
    GXDrawDone();
  }
}
BENCHMARK(BM_SpritesOneQuadACall)->Unit(benchmark::kMicrosecond);

void BM_SpritesInOneBatch(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.world->sharedVerts3D.Flip();
    bed.one->Render();
    GXDrawDone();
  }
}
BENCHMARK(BM_SpritesInOneBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The same squares and pixels either way: one strip saves 1,999 locks, draws and state changes.
  benchratio::RatioReporter reporter({{"BM_SpritesInOneBatch", "BM_SpritesOneQuadACall", 1.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
