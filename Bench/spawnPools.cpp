// A frame of a level's spawned things: 120 live projectiles (half of them homing on a node) updated by
// the projectile manager, and 300 placed prop pickups updated and tested against the main character by
// the pickup manager, beside as many plain engine simulation-object nodes updating, so the cost of the
// pools, the flight and the collection tests shows as a ratio (time per object).
#include <benchmark/benchmark.h>

#include <vector>

#include "Game/CGlobalData.h"
#include "LevelObjects/CPickupManager.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropPickup.h"
#include "LevelObjects/CPropProjectile.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "ratioReporter.h"

namespace {

constexpr int kProjectiles = 120;
constexpr int kPickups = 300;
constexpr int kObjects = kProjectiles + kPickups;

/// The two managers filled as a level's pools would be: two kinds of 60 shots each in flight (the
/// second kind homing on a node that keeps out of reach), and 300 pickups present around a player
/// who stands beyond their collection radius.
struct SpawnedThings {
  CProjectileManager projectiles;
  CPickupManager pickups;
  CPropMainCharacter* player;
  CFWorldNodeRefPoint* goal;
  std::vector<CFWorldNode*> nodes;
  SpawnedThings() {
    g_globalData.m_pxProjectileManager = &projectiles;
    g_globalData.m_pxPickupManager = &pickups;
    player = new ("File", 0, 0x1001) CPropMainCharacter();
    player->InitNode();
    player->m_eCurrentGameType = EPSEGAMETYPE_PLATFORM;
    player->m_xControlProfile.m_fPickupCollectRadius = 50.0f;
    player->m_xControlProfile.m_fPickupAttractedRadius = 20.0f;
    g_globalData.m_axMainCharacters[0] = player;
    goal = new ("File", 0, 0x1001) CFWorldNodeRefPoint();
    goal->InitNode();
    goal->transform->position[2] = 1.0e9f;
    for (int slot = 0; slot < 2; ++slot) {
      for (int i = 0; i < kProjectiles / 2; ++i) {
        CPropProjectile* p = new ("File", 0, 0x1001) CPropProjectile();
        p->InitNode();
        CIECProjectile* c = new ("File", 0, 0x1001) CIECProjectile();
        c->projectilePSD.type = (EPSEProjectileType)slot;
        c->projectilePSD.maxLifetime = 0.0f;
        c->projectilePSD.fireVelocity[2] = 600.0f;
        p->entityClass = c;
        if (i == 0) {
          projectiles.m_apxProjectilePalette[slot] = p;
          projectiles.m_anMaxProjectilesOfType[slot] = kProjectiles / 2;
        }
        p->m_nLocalType = slot;
        projectiles.m_axFreeProjectiles[slot].AddEntry(p, 1);
        nodes.push_back(p);
      }
    }
    projectiles.m_nProjectilesTypes = 2;
    const float at[4] = {0.0f, 0.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int slot = 0; slot < 2; ++slot)
      for (int i = 0; i < kProjectiles / 2; ++i) {
        CPropProjectile* p = projectiles.Create(slot, nullptr, at, q, 0, 0, 0, nullptr);
        if (p && slot == 1) p->m_pxTarget = goal, p->m_eTarget = EPSEPROJECTILE_TARGET_TARGET;
      }
    for (int i = 0; i < kPickups; ++i) {
      CPropPickup* p = new ("File", 0, 0x1001) CPropPickup();
      p->InitNode();
      p->nodeFlags.visible = p->nodeFlags.enabled = 1;
      p->pollFlags.visibleThisFrame = 1;
      p->transform->position[0] = p->nextTransform->position[0] = 100.0f + (float)(i % 30) * 10.0f;
      p->transform->position[2] = p->nextTransform->position[2] = (float)(i / 30) * 10.0f;
      p->m_eType = EPSEPICKUP_TYPE_GENERAL_PICKUP;
      pickups.AddPickup(p);
      nodes.push_back(p);
    }
  }
  ~SpawnedThings() {
    g_globalData.m_axMainCharacters[0] = nullptr;
    g_globalData.m_pxProjectileManager = nullptr;
    g_globalData.m_pxPickupManager = nullptr;
    for (CFWorldNode* n : nodes) delete n;
    delete goal;
    delete player;
  }
  void Frame() {
    projectiles.Update();
    pickups.Update();
  }
};

void SetUpFrame() {
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  CFSystem::deltaT60ths = 1.0f;
}

void BM_SpawnedThingsFrame(benchmark::State& state) {
  SetUpFrame();
  SpawnedThings things;
  for (auto _ : state) things.Frame();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SpawnedThingsFrame);

void BM_PlainNodesFrame(benchmark::State& state) {
  SetUpFrame();
  std::vector<CFWorldNodeSimulationObject*> nodes;
  for (int i = 0; i < kObjects; ++i) {
    CFWorldNodeSimulationObject* n = new ("File", 0, 0x1001) CFWorldNodeSimulationObject();
    n->InitNode();
    nodes.push_back(n);
  }
  for (auto _ : state)
    for (CFWorldNodeSimulationObject* n : nodes) n->Update();
  state.SetItemsProcessed(state.iterations() * kObjects);
  for (CFWorldNodeSimulationObject* n : nodes) delete n;
}
BENCHMARK(BM_PlainNodesFrame);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  benchratio::RatioReporter reporter({{"BM_SpawnedThingsFrame", "BM_PlainNodesFrame", 12.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
