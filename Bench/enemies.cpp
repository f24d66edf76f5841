// A frame of the ground enemies' AI for 50 and 400 patrolling enemies around the player (the level's
// AI manager with its attack list, re-shared each second, then every enemy's update and post-update:
// noticing, attacking, retreating, idling), beside the same number of plain character nodes updating
// in the same run, so the cost of the enemy layer shows as a ratio; and the 400 beside the 50 for both,
// where 8 is linear growth.
#include <benchmark/benchmark.h>
#include <math.h>

#include <vector>

#include "Enemies/CAIManager.h"
#include "Enemies/CPropPatrollingEnemy.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "ratioReporter.h"

namespace {

/// The level, its AI manager and the player at the origin, as a level's start has them.
struct Level {
  CGameMode_World* world = nullptr;
  CPropMainCharacter* player = nullptr;
  Level() {
    g_globalData = CGlobalData();
    g_globalData.m_xStringCRCs.Init();
    world = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    world->m_eGameType = EPSEGAMETYPE_PLATFORM;
    world->m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
    g_globalData.m_pxCurrentLevel = world;
    player = new ("File", 0, 0x1001) CPropMainCharacter();
    player->InitNode();
    g_globalData.m_axMainCharacters[0] = player;
  }
  ~Level() {
    g_globalData.m_axMainCharacters[0] = nullptr;
    delete player;
    delete world;
    g_globalData = CGlobalData();
  }
};

/// Where node i of n stands: rings from 100 to 1,500 units round the player, so that some are in
/// attack range (and share the budget) and some patrol.
void Place(CFWorldNode* node, int i, int n) {
  const float angle = 6.2831853f * (float)i / (float)n;
  const float radius = 100.0f + 1400.0f * (float)(i % 16) / 15.0f;
  node->transform->position[0] = radius * cosf(angle);
  node->transform->position[2] = radius * sinf(angle);
  node->nextTransform->position[0] = node->transform->position[0];
  node->nextTransform->position[2] = node->transform->position[2];
}

template <class TNode>
void Frame(Level& level, std::vector<TNode*>& nodes) {
  level.world->m_pxAIManager->Update();
  for (TNode* n : nodes) n->Update();
  for (TNode* n : nodes) n->PostUpdate();
}

void SetUpFrame() {
  CFSystem::deltaTSeconds = 0.02f;
  CFSystem::deltaT60ths = 1.2f;
}

void BM_PatrollingEnemiesFrame(benchmark::State& state) {
  SetUpFrame();
  const int n = (int)state.range(0);
  Level level;
  std::vector<CPropPatrollingEnemy*> enemies;
  for (int i = 0; i < n; ++i) {
    CPropPatrollingEnemy* e = new ("File", 0, 0x1001) CPropPatrollingEnemy();
    e->InitNode();
    CIECPatrollingEnemy* info = new ("File", 0, 0x1001) CIECPatrollingEnemy();
    info->patrolStyle = EPSEENEMY_PATROL_TYPES_NONE;
    info->priorityPoints = (unsigned char)(1 + i % 4);
    e->entityClass = info;
    Place(e, i, n);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) e->PostLoadFixup(level.world, pass);
    enemies.push_back(e);
  }
  for (auto _ : state) Frame(level, enemies);
  state.SetItemsProcessed(state.iterations() * n);
  for (CPropPatrollingEnemy* e : enemies) delete e;
}
BENCHMARK(BM_PatrollingEnemiesFrame)->Arg(50)->Arg(400);

void BM_CharactersFrame(benchmark::State& state) {
  SetUpFrame();
  const int n = (int)state.range(0);
  Level level;
  std::vector<CPropCharacter*> characters;
  for (int i = 0; i < n; ++i) {
    CPropCharacter* c = new ("File", 0, 0x1001) CPropCharacter();
    c->InitNode();
    c->entityClass = new ("File", 0, 0x1001) CIECCharacter();
    Place(c, i, n);
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) c->PostLoadFixup(level.world, pass);
    characters.push_back(c);
  }
  for (auto _ : state) Frame(level, characters);
  state.SetItemsProcessed(state.iterations() * n);
  for (CPropCharacter* c : characters) delete c;
}
BENCHMARK(BM_CharactersFrame)->Arg(50)->Arg(400);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bInitCRCTable();
  if (!bInitHeap(nullptr, 20u * 1024u * 1024u)) return 1;
  // Eight times the nodes is eight times the work; past that, the larger set's cache misses, which
  // the plain characters show as much: the enemies' growth is read beside theirs.
  benchratio::RatioReporter reporter({{"BM_PatrollingEnemiesFrame/50", "BM_CharactersFrame/50", 6.0},
                                      {"BM_PatrollingEnemiesFrame/400", "BM_CharactersFrame/400", 6.0},
                                      {"BM_PatrollingEnemiesFrame/400", "BM_PatrollingEnemiesFrame/50", 12.0},
                                      {"BM_CharactersFrame/400", "BM_CharactersFrame/50", 12.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
