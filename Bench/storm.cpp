// A stormy camp at 640 x 512: a frame of a world with 20 fires and 20 glows in view (each updated, tested
// for visibility and drawn) as a ratio to the same world without them (its cleared frame and its floor)
// in the same run. Every figure waits for the rasteriser.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "Effects/CFireEffect.h"
#include "Effects/CGlowEffect.h"
#include "bDisplay/display.h"
#include "bDisplay/primitive.h"
#include "bDisplay/renderState.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "qexp_FireEffect.h"
#include "qexp_GlowEffect.h"
#include "ratioReporter.h"
#include "sdk/gx.h"

namespace {

// The layout in Bed puts ten effects in a row, so 20 fires and 20 glows fill two rows each.
constexpr int kEach = 20;

// Makes one effect node in the sector. InitNode comes before the position is written through
// node->transform, and only x and z are set, so the height stays as InitNode left it.
template <class T, class C>
T* Place(CFWorldSector* sector, C* tuning, float x, float z) {
  T* node = new ("File", 0, 0x1001) T();
  node->InitNode();
  node->transform->position[0] = x;
  node->transform->position[2] = z;
  sector->AttachSiblingNode(node, nullptr);
  // The node holds the shared tuning through two pointers, entityClass and the parameter block,
  // and each takes its own reference: twenty nodes add forty.
  tuning->AddRef();
  node->entityClass = tuning;
  tuning->AddRef();
  node->parmBlock.parameters = tuning;
  node->noofParmBlocks = 1;
  node->duration = 1000.0f;
  // The number of frames is chosen by the benchmark library, so the effects must not run out
  // partway through a measurement.
  node->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
  return node;
}

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_storm");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640, feSystem->yRes = 512;
    // One step in two units, which must agree: 1 sixtieth of a second is 1/60 s.
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    world->noofSharedVerts3D = 2048;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, world->noofSharedVerts3D);
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP);
    CFTransform* t = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(t);
    // Gives up the creation reference; the camera keeps the transform, which is used through
    // camera->transform just below.
    t->Release(EFREFTYPE_HARD);
    camera->SetClipPlanes(1.0f, 5000.0f);
    camera->transform->position[1] = 60.0f;
    camera->SetupView(nullptr);
    fCurrentCamera = camera;

    CECFireEffect* fire = new ("File", 0, 0x1001) CECFireEffect();
    fire->InitEntityClass();
    CECGlowEffect* glow = new ("File", 0, 0x1001) CECGlowEffect();
    glow->InitEntityClass();
    glow->numAlphaDiscs = 2, glow->numRGBDiscs = 3;
    glow->rgbRadiationSpeed = 0.5f, glow->alphaRotationSpeed = 1.0f;
    glow->radius = 40.0f;
    // Two rows in front of the camera (which looks down +z): fires nearer, glows behind them.
    for (int i = 0; i < kEach; ++i) {
      // Worked through: i = 0 gives x = -450, z = 500; i = 9 gives x = 360; i = 10 starts the
      // second row at x = -450, z = 650. The glows are shifted by 45 and 300, so they show between
      // the fires, at z = 800 and 950.
      const float x = (float)(i % 10 - 5) * 90.0f, z = 500.0f + (float)(i / 10) * 150.0f;
      fires.push_back(Place<CFireEffect>(sector, fire, x, z));
      glows.push_back(Place<CGlowEffect>(sector, glow, x + 45.0f, z + 300.0f));
    }
    for (CFireEffect* f : fires) {
      f->PostLoadFixup(world, fFirstFixupPassNumber);
      f->CalculateBounds();
      f->Update();
    }
    // The glows are only switched on here; their first Update comes in Effects().
    for (CGlowEffect* g : glows) {
      g->PostLoadFixup(world, fFirstFixupPassNumber);
      g->SwitchOn();
    }
    int inView = 0;
    // The printed count tells whether the ratio covers all forty effects: one out of view skips
    // its drawing in Effects() and makes the frame look cheaper.
    for (CFireEffect* f : fires) inView += f->TestVisibility(nullptr, nullptr);
    for (CGlowEffect* g : glows) inView += g->TestVisibility(nullptr, nullptr);
    printf("effects in view: %d of %d\n", inView, 2 * kEach);
    // The floor: a wide quad below the camera.
    const float corners[4][3] = {{-3000, 0, 100}, {3000, 0, 100}, {-3000, 0, 4000}, {3000, 0, 4000}};
    // The corners run near left, near right, far left, far right, the zigzag order in which a
    // four-vertex strip covers the whole quad with two triangles. The memset zeroes the vertex
    // fields not filled in here.
    for (int i = 0; i < 4; ++i) {
      memset(&floor[i], 0, sizeof floor[i]);
      floor[i].x = corners[i][0], floor[i].y = corners[i][1], floor[i].z = corners[i][2];
      floor[i].rgba[0] = 40, floor[i].rgba[1] = 60, floor[i].rgba[2] = 30, floor[i].rgba[3] = 127;
    }
  }
  /// The world without the effects: a cleared frame and its floor.
  void Scene() {
    bdClear(10, 14, 24, 127, 1.0f, 0, BDCLEARFLAG_COLOUR | BDCLEARFLAG_Z);
    camera->SetupView(nullptr);
    bdSetProjectionMode(BDPROJECTION_PERSPECTIVE, 0);
    // The floor's corners are already world positions, so they need no object transform.
    bdSetIdentityObjectMatrix();
    bdSetTexture(0, nullptr);
    bdDrawPrimitive(BDPRIMTYPE_TRIANGLESTRIP, floor, 4);
    // Flipped once a frame in both benchmarks, so its cost falls on both sides of the ratio.
    world->sharedVerts3D.Flip();
  }
  // Call after Scene(), whose clear would wipe out anything drawn earlier. Updating comes before
  // the visibility test, so the test sees this frame's state, and effects out of view still cost
  // their update.
  void Effects() {
    for (CFireEffect* f : fires) {
      f->Update();
      if (f->TestVisibility(nullptr, nullptr)) f->Render_Foreground(nullptr);
    }
    for (CGlowEffect* g : glows) {
      g->Update();
      if (g->TestVisibility(nullptr, nullptr)) g->Render_Foreground(nullptr);
    }
  }
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  CFCamera* camera = nullptr;
  std::vector<CFireEffect*> fires;
  std::vector<CGlowEffect*> glows;
  _TBPrimVertex floor[4];
};

// Built on the first call and never deleted: the library may call a benchmark function several
// times, and the display and heap must be set up only once. Both benchmarks share it, and the
// building falls before the timed loop.
Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

// The effects exist here too, but are neither updated nor drawn.
void BM_FrameWithoutTheEffects(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.Scene();
    GXDrawDone();
  }
}
BENCHMARK(BM_FrameWithoutTheEffects)->Unit(benchmark::kMicrosecond);

void BM_FrameWith20FiresAnd20Glows(benchmark::State& state) {
  Bed& bed = TheBed();
  for (auto _ : state) {
    bed.Scene();
    bed.Effects();
    GXDrawDone();
  }
}
// The reporter in main finds both benchmarks by their names as strings, so a renamed function
// needs its string changed as well.
BENCHMARK(BM_FrameWith20FiresAnd20Glows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Leaves before any benchmark has run, so the bed and its display have not been created yet.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Forty camera-facing sprites and strips over a frame that is mostly floor: a few times its cost.
  benchratio::RatioReporter reporter({{"BM_FrameWith20FiresAnd20Glows", "BM_FrameWithoutTheEffects", 4.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
