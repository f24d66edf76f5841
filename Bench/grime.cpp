// The cloud particle effect drawing 250 outlined puffs (outline, inner and interior-line passes) and
// a near plume of ten points drawn as one strip, each as a ratio to the game's standard sprite system
// drawing 250 particles in the same run. Every figure waits for the rasteriser. Nothing may be
// allocated after fix-up: a figure whose frames take heap blocks is marked as an error.
#include <benchmark/benchmark.h>

#include "Effects/CCloudParticleEffect.h"
#include "Effects/CFxPlume.h"
#include "Effects/CQFDefaultParticleSystem.h"
#include "Game/PowLookUpTables.h"
#include "bDisplay/display.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFCamera.h"
#include "feCore/CFSystem.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "host/plhost.h"
#include "qexp_CloudParticleEffect.h"
#include "qexp_PlumeEffect.h"
#include "ratioReporter.h"
#include "sdk/gx.h"

namespace {

constexpr int kPuffs = 250;

/// Particles that live far longer than a run, all released at once, still in front of the camera.
void Still(CECDefaultParticleSystem* t) {
  t->InitEntityClass();
  t->noofParticles = kPuffs;
  t->particleLife = 1.0e6f, t->particleLifeVariation = 0.0f;
  t->particleFadeIn = t->particleFadeOut = 0.0f;
  t->releaseTime = 1.0f / 60.0f, t->releaseNumber = kPuffs;
  t->spawnFalloffStart = 1.0e6f, t->spawnFalloffEnd = 2.0e6f;
  t->speed = 0.01f, t->speedVariation = 0.01f;
  t->releaseAngleVarX = t->releaseAngleVarY = 60.0f;
  t->initialSize = 0.3f, t->initialSizeVariation = 0.1f;
}

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_grime");
    PLClockSetVirtual(1);
    bkInit(nullptr, 16u << 20, 0);
    bdOpenDisplay(640, 512, 32, 32, BDDISPLAYFLAG_PAL);
    InitPowLookUpTables();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640, feSystem->yRes = 512;
    CFSystem::deltaT60ths = 1.0f;
    CFSystem::deltaTSeconds = 1.0f / 60.0f;
    world = new ("File", 0, 0x1001) CFMode_World(0, "CFMode_World");
    world->fCreateAttachmentPool();
    world->noofSharedVerts3D = 4 * kPuffs + 256;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, world->noofSharedVerts3D);
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP);
    CFTransform* view = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(view);
    view->Release(EFREFTYPE_HARD);
    camera->SetClipPlanes(0.1f, 5000.0f);
    camera->SetupView(nullptr);
    fCurrentCamera = camera;
    sprites = Place(new ("File", 0, 0x1001) CQFDefaultParticleSystem(), "sprites", 60.0f);
    Tune(sprites, new ("File", 0, 0x1001) CECQFDefaultParticleSystem());
    cloud = Place(new ("File", 0, 0x1001) CCloudParticleEffect(), "cloud", 60.0f);
    Tune(cloud, new ("File", 0, 0x1001) CECCloudParticleEffect());
    plume = Place(new ("File", 0, 0x1001) CFxPlume(), "plume", 800.0f);
    auto* p = new ("File", 0, 0x1001) CECPlumeEffect();
    p->InitEntityClass();
    Own(plume, p);
    plume->transform->position[1] = -300.0f;
    plume->SetFlag(FEFFECTFLAG_NEVERENDING, 1);
    plume->PostLoadFixup(world, 0);
    plume->SwitchOn();
    for (int i = 0; i < 600; ++i) plume->Update();  // a full column of points
  }
  template <class T>
  T* Place(T* s, const char* name, float z) {
    s->crc = bkStringLwrCRC(name, 0);
    s->InitNode();
    s->transform->position[2] = z;
    sector->AttachSiblingNode(s, nullptr);
    s->nodeFlags.enabled = s->nodeFlags.visible = 1;
    s->duration = 1.0e6f;
    return s;
  }
  static void Own(CFWorldNodeEffect* s, CFEntityClass* tuning) {
    s->entityClass = tuning;
    tuning->AddRef();
    s->parmBlock.parameters = tuning;
    s->noofParmBlocks = 1;
  }
  void Tune(CFWorldNodeParticleSystem* s, CECDefaultParticleSystem* tuning) {
    Still(tuning);
    Own(s, tuning);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) s->PostLoadFixup(world, pass);
    s->SwitchOn();
    s->Update();
  }
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  CFCamera* camera = nullptr;
  CQFDefaultParticleSystem* sprites = nullptr;
  CCloudParticleEffect* cloud = nullptr;
  CFxPlume* plume = nullptr;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

void Draw(benchmark::State& state, CFWorldNodeAdvanced* node) {
  Bed& bed = TheBed();
  const unsigned int blocks = bHeap.nextUID;
  for (auto _ : state) {
    bed.world->sharedVerts3D.Flip();
    node->Render_Foreground(nullptr);
    GXDrawDone();
  }
  state.counters["heapBlocks"] = (double)(bHeap.nextUID - blocks);
  if (bHeap.nextUID != blocks) state.SkipWithError("the drawing allocated heap blocks");
}

void BM_StandardSprites250(benchmark::State& state) { Draw(state, TheBed().sprites); }
BENCHMARK(BM_StandardSprites250)->Unit(benchmark::kMicrosecond);

void BM_CloudPuffs250(benchmark::State& state) { Draw(state, TheBed().cloud); }
BENCHMARK(BM_CloudPuffs250)->Unit(benchmark::kMicrosecond);

void BM_NearPlume(benchmark::State& state) {
  if (TheBed().plume->m_nNumPointsUsed < 2) state.SkipWithError("the plume has no column");
  Draw(state, TheBed().plume);
}
BENCHMARK(BM_NearPlume)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A puff is two quads of the sprite's size and every fourth a third, each pass with its own states:
  // at most five times the sprites' cost.
  // The plume's strip of 180 vertices covers a column of the screen: about the sprites' cost.
  benchratio::RatioReporter reporter({{"BM_CloudPuffs250", "BM_StandardSprites250", 5.0},
                                      {"BM_NearPlume", "BM_StandardSprites250", 2.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
