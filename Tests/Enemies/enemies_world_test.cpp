// Three patrolling enemies from a world script: a level loads them on their classes ("Patrolling
// Enemy" and "Tall Enemy") with the spline they patrol and the navigation mesh that bounds them; the
// player walks up, they notice it, share the attack budget (two attack, the third keeps its distance),
// are hit until they die and pop. The run's trace of states and places is the same on every run.
#include <gtest/gtest.h>

#include <math.h>

#include <sstream>

#include "../GameWorld/game_world_support.h"
#include "Enemies/CAIManager.h"
#include "Enemies/CEnemyAttackPriorityList.h"
#include "Enemies/CPropPatrollingEnemy.h"
#include "Game/CGameMode_World.h"
#include "Game/GameNode.h"
#include "Game/GameSectorNodes.h"
#include "Player/CPropMainCharacter.h"
#include "bMaths/scalar.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFNavMeshRouteFinder.h"
#include "feCore/CFSystem.h"
#include "sampleWorldWriter.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterSimObjects.h"

namespace {

using qftools::WsFieldValue;
using qftools::WsNode;

double NameCrc(const char* name) { return (double)bkStringLwrCRC(name, 0); }

/// A patrolling enemy of the class on the route (or at random over the ground), bounded by the
/// ground, at (x, 0, z), with no body.
WsNode EnemyNode(const char* name, const char* entityClass, float x, float z, bool random = false) {
  WsNode n = qftools::SamplePlacedNode("simulation_object", name, x, 0, z);
  n.record.isStatic = 0;
  n.className = "CPropPatrollingEnemy";
  std::map<std::string, WsFieldValue> values;
  values["hitpoints"].numbers = {2};
  values["attackRange"].numbers = {600};
  values["boundingAreaNavmesh"].numbers = {NameCrc("Ground")};
  values["patrolStyle"].numbers = {(double)(random ? EPSEENEMY_PATROL_TYPES_RANDOM : EPSEENEMY_PATROL_TYPES_SPLINE_BOUNCE)};
  values["navMesh"].numbers = {NameCrc("Ground")};
  values["patrolSpline"].numbers = {NameCrc("Route")};
  values["patrolVelocity"].numbers = {4};
  values["attackVelocity"].numbers = {8};
  values["priorityPoints"].numbers = {5};
  values["numberOfPickups"].numbers = {0};
  n.entityClass = qftools::EntityClassRecord(*qftools::WsFindEntityClassRow(entityClass), values);
  qftools::SimObjectRecordDesc sim;
  sim.type = 2;  // no body
  qftools::WriteSimObjectRecord(n.kindData, sim);
  return n;
}

class EnemiesWorld : public gameworldtest::GameClassesTest {
 protected:
  void SetUp() override {
    GameClassesTest::SetUp();
    for (const TGameNodeRegistration& r : g_gameNodeRegistrations) frRegisterNodeFactory(r.className, r.factory);
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
    g_globalData.m_xStringCRCs.Init();
    saved60ths = CFSystem::deltaT60ths, savedSeconds = CFSystem::deltaTSeconds;
    CFSystem::deltaT60ths = 1.0f, CFSystem::deltaTSeconds = 1.0f / 60.0f;
  }
  void TearDown() override {
    CFSystem::deltaT60ths = saved60ths, CFSystem::deltaTSeconds = savedSeconds;
    GameClassesTest::TearDown();
  }
  /// One run of the scenario; its trace.
  std::string Run(bool binary);
  float saved60ths = 1.0f, savedSeconds = 1.0f;
};

/// Moves a node by its velocity and takes its next orientation, as the character controller would.
void Move(CFWorldNode* node) {
  CFTransform* t = node->transform;
  for (int k = 0; k < 3; ++k) t->position[k] += node->movingTransform->velocityPer60th[k] * CFSystem::deltaT60ths;
  if (node->nextTransform->flags.dirtyTransform) {
    memcpy(t->orientation, node->nextTransform->orientation, sizeof(TBQuaternion));
    node->nextTransform->flags.dirtyTransform = 0;
  }
  memcpy(node->nextTransform->position, t->position, sizeof(TBVector));
}

std::string EnemiesWorld::Run(bool binary) {
  bmVanillaSRand(1);
  qftools::WsWorld w = worldtest::SmallWorld();
  WsNode route = qftools::SamplePlacedNode("spline", "Route", 0, 0, 0);
  qftools::WriteSplineRecord(route.kindData, qftools::WsStraightSpline({{-300, 0, 0}, {0, 0, 0}, {300, 0, 0}}));
  WsNode ground = qftools::SamplePlacedNode("navmesh", "Ground", 0, 0, 0);
  qftools::WriteNavMeshRecord(ground.kindData, qftools::NavMeshGrid(4, 4, 500, -1000, -1000));
  // The mesh's bounding box is its rectangle: the player counts as on it only inside the box.
  ground.record.customBoundingBox = 1;
  for (int a = 0; a < 6; ++a) ground.record.bounds[a] = a < 3 ? -1000.0f : 1000.0f;
  w.sectors[0].nodes.push_back(route);
  w.sectors[0].nodes.push_back(ground);
  w.sectors[0].nodes.push_back(EnemyNode("Grunt1", "Patrolling Enemy", -300, 0));
  w.sectors[0].nodes.push_back(EnemyNode("Grunt2", "Patrolling Enemy", 0, 100));
  w.sectors[0].nodes.push_back(EnemyNode("Tall", "Tall Enemy", 300, 200));
  qftools::WorldScript script;
  qftools::WriteWorld(script, w);
  std::vector<unsigned char> data = worldtest::Form(script, binary);

  // The player, main character 0, far off on the ground.
  CPropMainCharacter* player = new ("File", 0, 0x1001) CPropMainCharacter();
  player->InitNode();
  player->crc = bkStringLwrCRC("Player", 0);
  player->transform->position[2] = 900.0f;
  g_globalData.m_axMainCharacters[0] = player;
  CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  level->m_eGameType = EPSEGAMETYPE_PLATFORM;
  worldtest::HoldScript(level, data);
  g_globalData.m_pxCurrentLevel = level;
  for (int i = 0; i < 400 && level->parseStatus != EFPARSESTATUS_SUCCESS && level->parseStatus != EFPARSESTATUS_FAILED;
       ++i)
    level->Update();
  EXPECT_EQ(level->parseStatus, EFPARSESTATUS_SUCCESS);
  level->m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
  std::vector<CPropPatrollingEnemy*> enemies;
  for (const char* name : {"Grunt1", "Grunt2", "Tall"})
    enemies.push_back(dynamic_cast<CPropPatrollingEnemy*>(level->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1).node));
  CNavMeshBase* mesh = dynamic_cast<CNavMeshBase*>(level->FindNodeByCrc(bkStringLwrCRC("Ground", 0), nullptr, 1).node);
  std::ostringstream trace;
  if (!enemies[0] || !enemies[1] || !enemies[2] || !mesh) {
    ADD_FAILURE() << "the enemies and their mesh are their game classes";
  } else {
    for (CPropPatrollingEnemy* e : enemies) {
      EXPECT_EQ(e->m_ePatrolType, EPSEENEMY_PATROL_TYPES_SPLINE_BOUNCE);
      EXPECT_EQ(e->m_xBoundingMesh.m_pxBoundingNavMesh, mesh);
      EXPECT_EQ(e->m_fHealth, 2.0f);
    }
    EXPECT_EQ(enemies[2]->entityClass->classEnum, EFENTITYCLASSID_TALL_ENEMY);
    auto frame = [&](int f) {
      mesh->Update();
      level->m_pxAIManager->Update();
      for (CPropPatrollingEnemy* e : enemies) e->Update();
      for (CPropPatrollingEnemy* e : enemies) e->PostUpdate(), Move(e);
      if (f % 30 == 0) {
        trace << f << ":";
        for (CPropPatrollingEnemy* e : enemies)
          trace << " " << (e->m_xStateSystem.m_currentState ? e->m_xStateSystem.m_currentState->m_name : "-") << "@"
                << (int)e->transform->position[0] << "," << (int)e->transform->position[2];
        trace << "\n";
      }
    };
    int f = 0;
    for (; f < 60; ++f) frame(f);
    for (CPropPatrollingEnemy* e : enemies) EXPECT_STREQ(e->m_xStateSystem.m_currentState->m_name, "Patrol");
    EXPECT_EQ(level->m_pxAIManager->m_pxPriorityList->m_nNoofEnemiesInList, 0) << "the player is far";
    // The player walks up to the middle of the route: all three notice it; two attack, one keeps away.
    for (; f < 180; ++f) {
      player->transform->position[2] -= 5.0f;
      frame(f);
    }
    CEnemyAttackPriorityList* list = level->m_pxAIManager->m_pxPriorityList;
    EXPECT_EQ(list->m_nNoofEnemiesInList, 3);
    EXPECT_EQ(list->m_nNoofAttackingEnemies, 2);
    int attacking = 0, retreating = 0;
    for (CPropPatrollingEnemy* e : enemies) {
      attacking += e->m_xStateSystem.m_currentState == &e->m_xStates.xAttack;
      retreating += e->m_xStateSystem.m_currentState == &e->m_xStates.xRetreat;
    }
    EXPECT_EQ(attacking, 2);
    EXPECT_EQ(retreating, 1);
    // The player hits each twice, a second and a half apart: each dies and pops five seconds later.
    float force[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int round = 0; round < 2; ++round) {
      for (CPropPatrollingEnemy* e : enemies) e->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, force, force, 1.0f);
      for (int i = 0; i < 90; ++i) frame(f++);
    }
    for (CPropPatrollingEnemy* e : enemies) {
      EXPECT_TRUE(e->m_boDefeated);
      EXPECT_TRUE(e->nodeFlags.enabled) << "not popped yet";
    }
    EXPECT_EQ(list->m_nNoofEnemiesInList, 0) << "the dead leave the list";
    for (int i = 0; i < 240; ++i) frame(f++);
    for (CPropPatrollingEnemy* e : enemies) {
      EXPECT_FALSE(e->nodeFlags.enabled) << "popped";
      EXPECT_FALSE(e->nodeFlags.visible);
    }
  }
  g_globalData.m_pxCurrentLevel = nullptr;
  g_globalData.m_axMainCharacters[0] = nullptr;
  delete level;
  delete player;
  return trace.str();
}

}  // namespace

TEST_F(EnemiesWorld, ThreeScriptedEnemiesNoticeThePlayerShareTheBudgetAreHitAndPopTheSameOnEveryRun) {
  const std::string first = Run(false);
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(Run(true), first) << "the binary script and a second run give the same trace";
}

TEST_F(EnemiesWorld, ARandomPatrolWalksRoutesOverItsMeshAndAnAttackerHeldUpAsksForARoute) {
  bmVanillaSRand(7);
  qftools::WsWorld w = worldtest::SmallWorld();
  WsNode ground = qftools::SamplePlacedNode("navmesh", "Ground", 0, 0, 0);
  qftools::WriteNavMeshRecord(ground.kindData, qftools::NavMeshGrid(4, 4, 500, -1000, -1000));
  // The mesh's bounding box is its rectangle: the player counts as on it only inside the box.
  ground.record.customBoundingBox = 1;
  for (int a = 0; a < 6; ++a) ground.record.bounds[a] = a < 3 ? -1000.0f : 1000.0f;
  w.sectors[0].nodes.push_back(ground);
  w.sectors[0].nodes.push_back(EnemyNode("Rover", "Patrolling Enemy", 100, 100, true));
  qftools::WorldScript script;
  qftools::WriteWorld(script, w);
  std::vector<unsigned char> data = worldtest::Form(script, true);
  CPropMainCharacter* player = new ("File", 0, 0x1001) CPropMainCharacter();
  player->InitNode();
  player->transform->position[0] = 5000.0f;
  g_globalData.m_axMainCharacters[0] = player;
  CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  level->m_eGameType = EPSEGAMETYPE_PLATFORM;
  worldtest::HoldScript(level, data);
  g_globalData.m_pxCurrentLevel = level;
  for (int i = 0; i < 400 && level->parseStatus != EFPARSESTATUS_SUCCESS && level->parseStatus != EFPARSESTATUS_FAILED;
       ++i)
    level->Update();
  ASSERT_EQ(level->parseStatus, EFPARSESTATUS_SUCCESS);
  level->m_uUpdateFlags.allFlags = LEVEL_UPDATE_FLAGS_ALL;
  auto* e = dynamic_cast<CPropPatrollingEnemy*>(level->FindNodeByCrc(bkStringLwrCRC("Rover", 0), nullptr, 1).node);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->m_pxNavMesh, nullptr);
  e->PostUpdate();  // the first state takes over
  ASSERT_NE(e->m_xStateSystem.m_currentState, nullptr);
  EXPECT_STREQ(e->m_xStateSystem.m_currentState->m_name, "Random Patrol");
  float travelled = 0.0f, maxOff = 0.0f;
  int longest = 0;
  for (int f = 0; f < 1200; ++f) {
    const float x = e->transform->position[0], z = e->transform->position[2];
    e->m_pxNavMesh->Update();
    e->Update();
    e->PostUpdate();
    Move(e);
    travelled += fabsf(e->transform->position[0] - x) + fabsf(e->transform->position[2] - z);
    maxOff = fmaxf(maxOff, fmaxf(fabsf(e->transform->position[0]), fabsf(e->transform->position[2])));
    if (e->m_pxRoute && e->m_pxRoute->noofPoints > longest) longest = e->m_pxRoute->noofPoints;
  }
  EXPECT_GT(travelled, 1000.0f) << "it walks from route to route";
  EXPECT_LT(maxOff, 1050.0f) << "on its mesh";
  EXPECT_GE(longest, 3) << "routes with inner points";
  // Attacking the player, held up in one place for over a second: it asks for a route to the player.
  player->transform->position[0] = e->transform->position[0] + 700.0f * (e->transform->position[0] < 0 ? 1.0f : -1.0f);
  player->transform->position[2] = e->transform->position[2];
  e->ChangeToAttack(1);
  e->PostUpdate();
  ASSERT_STREQ(e->m_xStateSystem.m_currentState->m_name, "Attack");
  for (int f = 0; f < 70 && !e->m_xStates.xAttack.m_boNavigatingMesh; ++f) {
    e->m_pxNavMesh->Update();
    e->Update();
    e->PostUpdate();  // not moved: a wall in the way
  }
  EXPECT_TRUE(e->m_xStates.xAttack.m_boNavigatingMesh);
  EXPECT_EQ(e->m_xStates.xAttack.m_nNextPositionNum, 1);
  g_globalData.m_pxCurrentLevel = nullptr;
  g_globalData.m_axMainCharacters[0] = nullptr;
  delete level;
  delete player;
}
