// Spline objects read from a world script written with the tools' writers: a level whose script names
// a spline manager with a trigger under it, a grapple target, a navigation mesh and a plain spline
// loads them as the game's classes, sorts the trigger onto the spline, registers the target and
// fixes the mesh's rectangle; the manager then fires the trigger as it passes it.
#include <gtest/gtest.h>

#include "../WorldRuntime/load_support.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CGrappleTargetManager.h"
#include "LevelObjects/CNavMeshBase.h"
#include "LevelObjects/CRefPointGrappleTarget.h"
#include "LevelObjects/CRefPointSplineTrigger.h"
#include "LevelObjects/CSplineManager.h"
#include "Player/CPropMainCharacter.h"
#include "bKernel/timer.h"
#include "feCore/CFSystem.h"
#include "frRuntime/Runtime.h"
#include "worldScriptWriter.h"

namespace {

using qftools::WsNode;

// Builds a world script in memory, loads it through a real level and then steps the loaded objects
// by hand. This helper makes one script node with its placement; the test adds the spline or mesh
// data, and the fixture turns the whole into bytes and updates the level until parsing ends. Nodes
// are then looked up by name and class, which shows that the registered factories made them. An
// empty class name leaves the choice to the node's keyword, as with the plain spline and the mesh.
WsNode Node(const char* keyword, const char* name, const char* className, float x, float y, float z) {
  WsNode n;
  n.keyword = keyword;
  n.name = name;
  n.className = className;
  n.record.placement.position[0] = x, n.record.placement.position[1] = y, n.record.placement.position[2] = z;
  return n;
}

class SplineLevel : public worldtest::EntityClassTest {
 protected:
  // The factory count is saved before the three classes are added, so that TearDown can drop them
  // by putting the count back. The names registered must match the class names given to the
  // script's nodes.
  void SetUp() override {
    EntityClassTest::SetUp();
    PLClockSetVirtual(1);
    bInitTimer();
    g_globalData = CGlobalData();
    // The game's classes the script names.
    savedFactories = fNoofRegisteredNodeFactories;
    frRegisterNodeFactory("CSplineManager", [] { return (CFWorldNode*)new ("File", 0, 0x1001) CSplineManager(); });
    frRegisterNodeFactory("CRefPointSplineTrigger",
                          [] { return (CFWorldNode*)new ("File", 0, 0x1001) CRefPointSplineTrigger(); });
    frRegisterNodeFactory("CRefPointGrappleTarget",
                          [] { return (CFWorldNode*)new ("File", 0, 0x1001) CRefPointGrappleTarget(); });
  }
  // The character slot is emptied before the player is deleted, and the global data is reset only
  // once the level is gone, so the level's destructor still sees the globals it ran with.
  void TearDown() override {
    fNoofRegisteredNodeFactories = savedFactories;
    g_globalData.m_axMainCharacters[0] = nullptr;
    delete player;
    delete level;
    g_globalData = CGlobalData();
    EntityClassTest::TearDown();
  }
  // The script's bytes go into a member, not a local, so they outlive this call for as long as the
  // level may read them. The level's own grapple manager is published before the first update, so
  // that targets created during parsing join its list.
  void Load(const qftools::WsWorld& w) {
    qftools::WorldScript s;
    qftools::WriteWorld(s, w);
    data = worldtest::Form(s, false);
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    worldtest::HoldScript(level, data);
    // The level is the current one while it loads, as when it is shown.
    g_globalData.m_pxCurrentLevel = level;
    g_globalData.m_pxGrappleTargetManager = level->m_pxGrappleTargetManager;
    // Stops on success, on failure or after 300 updates, so a stuck load cannot hang the test. The
    // caller has to check IsParsed to tell these apart.
    for (int i = 0; i < 300 && !level->IsParsed() && level->parseStatus != EFPARSESTATUS_FAILED; ++i) level->Update();
  }
  // Gives null both for a missing name and for a node of another class, so a null check on the
  // result also checks the type.
  template <class T>
  T* Find(const char* name) {
    CFWorldNode* n = level->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1);
    return n ? dynamic_cast<T*>(n) : nullptr;
  }
  CGameMode_World* level = nullptr;
  CPropMainCharacter* player = nullptr;
  std::vector<unsigned char> data;
  int savedFactories = 0;
};

TEST_F(SplineLevel, TheScriptsSplineObjectsLoadAsTheGamesClassesAndRun) {
  qftools::WsWorld w;
  qftools::WsSector main;
  main.name = "World";
  WsNode track = Node("spline", "track", "CSplineManager", 0, 0, 0);
  qftools::WriteSplineRecord(track.kindData, qftools::WsStraightSpline({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}));
  track.children.push_back(Node("refpoint", "gate", "CRefPointSplineTrigger", 120, 0, 4));
  // The node is copied into the sector, so its record and children must be complete by now; a
  // child added to the local afterwards would not reach the script.
  main.nodes.push_back(track);
  main.nodes.push_back(Node("refpoint", "hook", "CRefPointGrappleTarget", 0, 0, 300));
  WsNode bare = Node("spline", "bare", "", 0, 0, 0);
  // The segments measure 30 and 40, which gives the length of 70 expected after loading.
  qftools::WriteSplineRecord(bare.kindData, qftools::WsStraightSpline({{0, 0, 0}, {30, 0, 0}, {30, 0, 40}}));
  main.nodes.push_back(bare);
  WsNode ground = Node("navmesh", "ground", "", 100, 0, 100);
  qftools::WriteNavMeshRecord(ground.kindData, qftools::NavMeshGrid(2, 2, 10));
  ground.record.customBoundingBox = 1;
  // Minimum x, y, z, then maximum, relative to the node. Placed at x 100 and z 100, the 20 by 20
  // grid covers 100 to 120 on both axes; the loaded bounds hold x at index 0 and z at index 1.
  const float box[6] = {0, -1, 0, 20, 1, 20};
  for (int i = 0; i < 6; ++i) ground.record.bounds[i] = box[i];
  main.nodes.push_back(ground);
  w.sectors = {main};
  Load(w);
  ASSERT_TRUE(level->IsParsed());

  CSplineBase* plain = Find<CSplineBase>("bare");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->length, 70.0f) << "the segments' lengths summed";
  CSplineManager* manager = Find<CSplineManager>("track");
  CRefPointSplineTrigger* gate = Find<CRefPointSplineTrigger>("gate");
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(gate->m_pxParentSpline, manager);
  // Spline time is distance along the track here: the whole first segment of 100 plus 20 of the
  // second. The gate's offset of 4 in z does not change it.
  EXPECT_EQ(gate->m_fSplineTime, 120.0f);
  EXPECT_EQ(manager->m_eStatus, ESPLINEMANAGER_LIST_SORTED);
  EXPECT_EQ(manager->nodeFlags.enabled, 0u) << "created switched off";
  CRefPointGrappleTarget* hook = Find<CRefPointGrappleTarget>("hook");
  ASSERT_NE(hook, nullptr);
  // The cast gives the address of the list entry inside the target, which is what the list holds.
  EXPECT_EQ(level->m_pxGrappleTargetManager->m_xGrappleTargets.GetFirst(), static_cast<Util_CListEntry*>(hook));
  CNavMeshBase* mesh = Find<CNavMeshBase>("ground");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->m_vMinBounds[0], 100.0f);
  EXPECT_EQ(mesh->m_vMaxBounds[1], 120.0f);

  // The manager runs; the gate's actions are switched on as it passes 120.
  CFSystem::deltaTSeconds = 0.02f;
  // Needed because the manager loads switched off.
  manager->EnableSplineManager(1);
  manager->SetSpeed(1000.0f);
  int firedAt = -1;
  // At 1000 a second and 0.02 seconds a frame, frame 5 reaches 100 and frame 6 reaches 120, so
  // arriving exactly at the gate already fires it. Ten frames cover the full 200 of the track, and
  // -1 is left if it never fires.
  for (int frame = 1; frame <= 10 && firedAt < 0; ++frame) {
    manager->Update();
    if (gate->nodeFlags.actionListEnabled) firedAt = frame;
  }
  EXPECT_EQ(firedAt, 6) << "at 120 of 20 a frame";
  // The player on the mesh, and off it.
  player = new ("File", 0, 0x1001) CPropMainCharacter();
  player->InitNode();
  g_globalData.m_axMainCharacters[0] = player;
  for (CFTransform* t : {player->transform, player->nextTransform}) t->position[0] = 105.0f, t->position[2] = 115.0f;
  mesh->Update();
  EXPECT_EQ(mesh->m_boPlayerInBounds, 1);
  EXPECT_NE(mesh->m_pxNearestSectorToPlayer, nullptr);
  // Only x leaves the 100 to 120 range; z stays inside at 115, so being outside on one axis is
  // enough. The next transform is left at its old place, so the current one decides.
  player->transform->position[0] = 130.0f;
  mesh->Update();
  EXPECT_EQ(mesh->m_boPlayerInBounds, 0);
}

}  // namespace
