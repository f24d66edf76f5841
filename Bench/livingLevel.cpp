// A frame of the living level's crowds and plants: five fleeing crowds of 1,199 characters in all
// (each character a block of the crowd pool) idling and bobbing round their waypoints, and 500
// plants bending under the level wind and 99 local winds registered afresh each frame, beside the
// same number of plain engine props updating and drawing in the same run, so the cost shows as a
// ratio (time per node).
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "LevelObjects/CFleeingCrowdWaypoint.h"
#include "LevelObjects/CPropFoliage.h"
#include "LevelObjects/CWindManager.h"
#include "bActor/actorInstance.h"
#include "bDisplay/view.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"
#include "bMaths/scalar.h"
#include "feCore/CFActorResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "ratioReporter.h"

namespace {

constexpr int kCrowdCharacters = 1199;
constexpr int kPlants = 500;
constexpr int kLocalWinds = 99;

/// An actor with an instance of its own that has nothing to advance, the same for every kind of node.
class QuietActor : public CFActorResource {
 public:
  QuietActor() : CFActorResource(0, "quiet", 0, 0) {
    memset(&instance, 0, sizeof instance);
    for (int a = 0; a < 3; ++a) instance.boundsMin[a] = -1.0f, instance.boundsMax[a] = 1.0f;
    actorInstance = &instance;
  }
  ~QuietActor() override { actorInstance = nullptr; }
  int Update(float) override { return 0; }
  _TBActorInstance instance;
};

/// The level with its crowd manager, its wind, and a view whose projection is the identity.
struct Level {
  CGameMode_World* world = nullptr;
  CFleeingCrowdManager* crowds = nullptr;
  CWindManager wind;
  Level() {
    g_globalData = CGlobalData();
    g_globalData.m_xStringCRCs.Init();
    world = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    world->m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
    g_globalData.m_pxCurrentLevel = world;
    g_globalData.m_pxWindManager = &wind;
    crowds = new ("File", 0, 0x1001) CFleeingCrowdManager();
    crowds->InitNode();
    world->m_pxFleeingCrowdManager = crowds;
    wind.m_fWindDirX = 40.0f, wind.m_fWindDirZ = 25.0f;
    bmVanillaMatTranslate(bViewInfo.worldToProjection, 0.0f, 0.0f, 0.0f);
    bViewInfo.worldToProjectionValid = 1;
    bViewInfo.xFovSin = 0.5f;
  }
  ~Level() {
    world->m_pxFleeingCrowdManager = nullptr;
    delete crowds;
    g_globalData.m_pxWindManager = nullptr;
    delete world;
    g_globalData = CGlobalData();
  }
  /// The frame's gusts: what moving characters register, spread over the plants' ground.
  void Gusts() {
    wind.m_un32NoofTempLocalWinds = 0;
    for (int i = 0; i < kLocalWinds; ++i) {
      const float p[4] = {(float)(i % 10) * 100.0f, 0.0f, (float)(i / 10) * 100.0f, 1.0f};
      const float v[4] = {1.0f, 0.0f, 0.5f, 1.0f};
      wind.ReactToPosition(p, v, 150.0f);
    }
  }
};

struct LivingNodes {
  std::vector<CFleeingCrowdWaypoint*> waypoints;
  std::vector<CPropFoliage*> plants;
  explicit LivingNodes(Level& level) {
    for (int left = kCrowdCharacters, k = 0; left > 0; ++k) {
      const int n = left > 255 ? 255 : left;
      left -= n;
      CFleeingCrowdWaypoint* w = new ("File", 0, 0x1001) CFleeingCrowdWaypoint();
      w->InitNode();
      CIECFleeingCrowdWaypoint* c = new ("File", 0, 0x1001) CIECFleeingCrowdWaypoint();
      _TFEFleeingCrowdWaypointPSD& s = c->fleeingCrowdWaypointPSD;
      s.noofCharacters = (unsigned char)n;
      s.initialCrowdState = EPSEFLEEING_CROWD_STATE_IDLE;
      s.crowdRadius = 300.0f;
      w->entityClass = c;
      w->transform->position[0] = w->nextTransform->position[0] = 1000.0f * (float)k;
      for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) w->PostLoadFixup(level.world, pass);
      level.crowds->RegisterWaypoint(w);
      w->CreateCharacterData();
      waypoints.push_back(w);
    }
    for (int i = 0; i < kPlants; ++i) {
      CPropFoliage* p = new ("File", 0, 0x1001) CPropFoliage();
      p->InitNode();
      p->entityClass = new ("File", 0, 0x1001) CIECFoliage();
      p->transform->position[0] = p->nextTransform->position[0] = (float)(i % 25) * 40.0f;
      p->transform->position[2] = p->nextTransform->position[2] = (float)(i / 25) * 40.0f;
      p->actorResource = new ("File", 0, 0x1001) QuietActor();
      for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) p->PostLoadFixup(level.world, pass);
      plants.push_back(p);
    }
  }
  ~LivingNodes() {
    for (CFleeingCrowdWaypoint* w : waypoints) {
      w->RemoveCharacterData();
      delete w;
    }
    for (CPropFoliage* p : plants) delete p;
  }
  void Frame(Level& level) {
    level.crowds->Update();
    for (CFleeingCrowdWaypoint* w : waypoints) w->Update();
    for (CPropFoliage* p : plants) p->Update();
    for (CFleeingCrowdWaypoint* w : waypoints) w->PostUpdate();
    for (CPropFoliage* p : plants) p->PostUpdate();
    level.Gusts();
    for (CPropFoliage* p : plants) p->UserFunction3(nullptr);
    for (CPropFoliage* p : plants) p->Render_Midground(nullptr);
    for (CPropFoliage* p : plants) p->Render_Foreground(nullptr);
  }
};

/// As many plain engine props, updating and drawing their midground and foreground passes.
struct PlainNodes {
  std::vector<CFWorldNodeSimulationObject*> props;
  PlainNodes() {
    for (int i = 0; i < kCrowdCharacters + kPlants; ++i) {
      CFWorldNodeSimulationObject* p = new ("File", 0, 0x1001) CFWorldNodeSimulationObject();
      p->InitNode();
      p->transform->position[2] = 10.0f + (float)(i % 100);
      p->boundingRadius = 1.0f;
      p->actorResource = new ("File", 0, 0x1001) QuietActor();
      props.push_back(p);
    }
  }
  ~PlainNodes() {
    for (CFWorldNodeSimulationObject* p : props) delete p;
  }
  void Frame() {
    for (CFWorldNodeSimulationObject* p : props) p->Update();
    for (CFWorldNodeSimulationObject* p : props) p->PostUpdate();
    for (CFWorldNodeSimulationObject* p : props) p->Render_Midground(nullptr);
    for (CFWorldNodeSimulationObject* p : props) p->Render_Foreground(nullptr);
  }
};

void SetUpFrame() {
  CFSystem::deltaTSeconds = 0.02f;
  CFSystem::deltaT60ths = 1.2f;
  bmVanillaSRand(1);
}

void BM_CrowdsAndPlantsFrame(benchmark::State& state) {
  SetUpFrame();
  Level level;
  LivingNodes nodes(level);
  for (auto _ : state) nodes.Frame(level);
  state.SetItemsProcessed(state.iterations() * (kCrowdCharacters + kPlants));
}
BENCHMARK(BM_CrowdsAndPlantsFrame);

void BM_PlainPropsFrame(benchmark::State& state) {
  SetUpFrame();
  Level level;
  PlainNodes nodes;
  for (auto _ : state) nodes.Frame();
  state.SetItemsProcessed(state.iterations() * (kCrowdCharacters + kPlants));
}
BENCHMARK(BM_PlainPropsFrame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 24u * 1024u * 1024u)) return 1;
  // Each plant asks the wind at its place, which measures it against every one of the 99 local winds,
  // and each crowd character bobs: work a plain prop does not have.
  benchratio::RatioReporter reporter({{"BM_CrowdsAndPlantsFrame", "BM_PlainPropsFrame", 12.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
