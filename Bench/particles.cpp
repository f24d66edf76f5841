// The game's standard sprite particle effect with 2,000 live particles, one frame's update and its
// drawing into the shared vertex buffer and on to the rasteriser, as a ratio to the engine's particle
// system with the same tuning and count in the same run. Every figure waits for the rasteriser.
#include <benchmark/benchmark.h>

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
#include "qexp_QFDefaultParticleSystem.h"
#include "ratioReporter.h"
#include "sdk/gx.h"

namespace {

constexpr int kParticles = 2000;

/// The one tuning of both systems: particles that live far longer than a run, released all at once
/// and drifting slowly under gravity in front of the camera, spinning and growing.
void Tune(CECDefaultParticleSystem* t) {
  t->InitEntityClass();
  t->noofParticles = kParticles;
  t->particleLife = 1.0e6f, t->particleLifeVariation = 0.0f;
  t->particleFadeIn = t->particleFadeOut = 0.0f;
  t->releaseTime = 1.0f / 60.0f, t->releaseNumber = kParticles;
  t->spawnFalloffStart = 1.0e6f, t->spawnFalloffEnd = 2.0e6f;
  t->speed = 0.01f, t->speedVariation = 0.01f;
  t->releaseAngleVarX = t->releaseAngleVarY = 60.0f;
  t->gravity[1] = -0.001f;
  t->initialSize = 0.2f, t->initialSizeVariation = 0.1f, t->sizeDelta = 0.0001f;
  t->rotationSpeed = 0.1f, t->rotationSpeedVariation = 0.1f;
}

struct Bed {
  Bed() {
    bInitCRCTable();
    PLHostSetOutputDir("/tmp/qf_bench_particles");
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
    world->noofSharedVerts3D = 4 * kParticles + 16;
    world->sharedVerts3D.Create(BVERTTYPE_SINGLE, world->noofSharedVerts3D);
    sector = new ("File", 0, 0x1001) CFWorldSector("World", nullptr, world);
    camera = new ("File", 0, 0x100D) CFCamera("CFCamera", FCAMERAFLAG_SETFOV | FCAMERAFLAG_SETCLIP);
    CFTransform* view = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
    camera->SetTransform(view);
    view->Release(EFREFTYPE_HARD);
    camera->SetClipPlanes(0.1f, 1000.0f);
    camera->SetupView(nullptr);
    fCurrentCamera = camera;
    engine = Place(new ("File", 0, 0x1001) CFWorldNodeParticleSystem(), "engine", new ("File", 0, 0x1001) CECDefaultParticleSystem());
    game = Place(new ("File", 0, 0x1001) CQFDefaultParticleSystem(), "game", new ("File", 0, 0x1001) CECQFDefaultParticleSystem());
  }
  /// The system named name, 10 in front of the camera with its own tuning, switched on and full.
  template <class T>
  T* Place(T* s, const char* name, CECDefaultParticleSystem* tuning) {
    s->crc = bkStringLwrCRC(name, 0);
    s->InitNode();
    s->transform->position[2] = 10.0f;
    sector->AttachSiblingNode(s, nullptr);
    s->nodeFlags.enabled = s->nodeFlags.visible = 1;
    Tune(tuning);
    s->entityClass = tuning;
    tuning->AddRef();
    s->parmBlock.parameters = tuning;
    s->noofParmBlocks = 1;
    s->duration = 1.0e6f;
    s->PostLoadFixup(world, 0);
    s->SwitchOn();
    s->Update();
    return s;
  }
  CFMode_World* world = nullptr;
  CFWorldSector* sector = nullptr;
  CFCamera* camera = nullptr;
  CFWorldNodeParticleSystem* engine = nullptr;
  CQFDefaultParticleSystem* game = nullptr;
};

Bed& TheBed() {
  static Bed* bed = new Bed();
  return *bed;
}

int Live(const CFWorldNodeParticleSystem* s) {
  int n = 0;
  for (int i = 0; i < s->noofParticles; ++i) n += s->particles[i].life > 0.0f;
  return n;
}

void Frame(benchmark::State& state, CFWorldNodeParticleSystem* s) {
  Bed& bed = TheBed();
  if (Live(s) != kParticles) state.SkipWithError("the system is not full");
  for (auto _ : state) {
    s->Update();
    bed.world->sharedVerts3D.Flip();
    s->Render_Foreground(nullptr);
    GXDrawDone();
  }
  state.counters["live"] = Live(s);
}

void BM_EngineParticleSystem2000(benchmark::State& state) { Frame(state, TheBed().engine); }
BENCHMARK(BM_EngineParticleSystem2000)->Unit(benchmark::kMicrosecond);

void BM_QFDefaultParticleSystem2000(benchmark::State& state) { Frame(state, TheBed().game); }
BENCHMARK(BM_QFDefaultParticleSystem2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The game's update does more per particle (angular damping, intensity, zone and floor checks) and
  // draws through the same quads: no more than a quarter slower.
  benchratio::RatioReporter reporter({{"BM_QFDefaultParticleSystem2000", "BM_EngineParticleSystem2000", 1.25}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
