// A frame of 1,000 game props (each with its prop-base class: a quarter outlined, a quarter fading by
// distance, a quarter scrolling their texture, a quarter fading their actor alpha) updating and drawing
// their midground and foreground passes, beside 1,000 plain engine simulation-object props doing the
// same, so the cost of the game's prop layer shows as a ratio (time per prop).
#include <benchmark/benchmark.h>

#include <vector>

#include "Props/CFadePropMesh.h"
#include "Props/CPropBase.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "ratioReporter.h"

namespace {

constexpr int kProps = 1000;

/// An actor that is there but has nothing to advance or draw, the same for both kinds of prop.
class QuietActor : public CFActorResource {
 public:
  QuietActor() : CFActorResource(0, "quiet", 0, 0) {}
  int Update(float) override { return 0; }
};

template <class TProp>
struct Props {
  std::vector<TProp*> props;
  Props() {
    for (int i = 0; i < kProps; ++i) {
      TProp* prop = new ("File", 0, 0x1001) TProp();
      prop->InitNode();
      prop->transform->position[2] = 10.0f + (float)(i % 100);
      prop->boundingRadius = 1.0f;
      prop->actorResource = new ("File", 0, 0x1001) QuietActor();
      props.push_back(prop);
    }
  }
  ~Props() {
    for (TProp* p : props) delete p;
  }
  void Frame() {
    for (TProp* p : props) p->Update();
    for (TProp* p : props) p->Render_Midground(nullptr);
    for (TProp* p : props) p->Render_Foreground(nullptr);
  }
};

/// The game props, each given its class and its passes as a level's fix-up would.
struct GameProps : Props<CPropBase> {
  GameProps() {
    int i = 0;
    for (CPropBase* prop : props) {
      CIECPropBase* info = new ("File", 0, 0x1001) CIECPropBase();
      prop->entityClass = info;
      switch (i++ % 4) {
        case 0: info->outlineThickness = 0.5f; break;
        case 1: info->fadesAtDistance = 1, info->fadeDistance = 50.0f; break;
        case 2: info->textureUScroll = 0.3f; break;
        default: break;
      }
      prop->BuildRenderPasses(nullptr);
      prop->m_pxFadeManager->Init(1.0f);
      if (i % 4 == 0) prop->FadeMeshAlpha(0.5f, 1000.0f);
    }
  }
};

void SetUpFrame() {
  CFSystem::deltaTSeconds = 0.02f;
  CFSystem::deltaT60ths = 1.2f;
  bViewInfo.xFovSin = 0.5f;
}

void BM_GamePropsFrame(benchmark::State& state) {
  SetUpFrame();
  GameProps props;
  for (auto _ : state) props.Frame();
  state.SetItemsProcessed(state.iterations() * kProps);
}
BENCHMARK(BM_GamePropsFrame);

void BM_EnginePropsFrame(benchmark::State& state) {
  SetUpFrame();
  Props<CFWorldNodeSimulationObject> props;
  for (auto _ : state) props.Frame();
  state.SetItemsProcessed(state.iterations() * kProps);
}
BENCHMARK(BM_EnginePropsFrame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  benchratio::RatioReporter reporter({{"BM_GamePropsFrame", "BM_EnginePropsFrame", 5.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
