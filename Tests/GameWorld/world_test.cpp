// The game's level mode: node replacement on a world script, the simulation timing, render callbacks,
// hidden levels, hold state, main-character slots, the pause menu and node copies.
#include "LevelObjects/CPropProjectile.h"
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cfloat>

#include "../WorldRuntime/load_support.h"
#include "Game/CGameMode_World.h"
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Game/CGlobalData.h"
#include "LevelObjects/CNavMeshBase.h"
#include "LevelObjects/CSplineBase.h"
#include "Effects/CBloomEffect.h"
#include "Effects/CWibbleEffect.h"
#include "bCollision/simulation.h"
#include "Game/GameSectorNodes.h"
#include "Player/CPropMainCharacter.h"
#include "frRuntime/CFWorldNodeLight.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "worldScriptWriterPhysics.h"
#include "worldScriptWriterSimObjects.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "bInput/input.h"
#include "bMaths/scalar.h"
#include "worldScriptWriterConditions.h"
#include "worldScriptWriterEffects.h"
#include "feCore/CFController.h"

using qftools::WsNode;
using qftools::WsSector;
using qftools::WsWorld;

namespace {

// Describes a world in code, writes it as a text or binary script, lets a level parse it over
// repeated updates and then checks what the level did with its nodes, its services and the global
// data. NewLevel() makes the level and keeps its script, Load() drives the parsing and Node()
// finds the results by name. Some tests skip the script and set up a bare mode by hand. Services
// and characters reach the level through g_globalData, which is reset around each test. A test
// that publishes one of its own locals there must clear the pointer before the local dies.
class GameWorld : public worldtest::EntityClassTest {
 protected:
  void SetUp() override {
    EntityClassTest::SetUp();
    PLClockSetVirtual(1);
    bInitTimer();
    g_globalData = CGlobalData();
  }
  void TearDown() override {
    // The level goes first, while the global data is still as the test left it. Characters still
    // in the slots are then deleted, so a slot must hold a heap object that nobody else frees, or
    // NULL.
    delete level;
    level = nullptr;
    for (CPropMainCharacter*& c : g_globalData.m_axMainCharacters) {
      delete c;
      c = nullptr;
    }
    g_globalData = CGlobalData();
    EntityClassTest::TearDown();
  }
  /// A level "testworld" under "lv" whose script is the world written in the given form.
  CGameMode_World* NewLevel(const WsWorld& w, bool binary, int pushHidden = 0) {
    // A second call replaces the former level, so a test can loop over several worlds. The old
    // level goes before its script buffer is overwritten.
    delete level;
    qftools::WorldScript s;
    qftools::WriteWorld(s, w);
    // The script is kept in a member because the level reads it during later updates, after this
    // call has returned.
    data = worldtest::Form(s, binary);
    level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", pushHidden);
    worldtest::HoldScript(level, data);
    return level;
  }
  // Parsing is spread over updates, so the level is updated until it has parsed or failed, at most
  // 300 times. Nothing is reported here: the caller must check IsParsed() before it uses a node.
  void Load() {
    for (int i = 0; i < 300 && !level->IsParsed() && level->parseStatus != EFPARSESTATUS_FAILED; ++i) level->Update();
  }
  // Nodes are found by the checksum of the lower-cased name, so the case of the name given does
  // not matter.
  CFWorldNode* Node(const char* name) { return level->FindNodeByCrc(bkStringLwrCRC(name, 0), nullptr, 1); }
  /// A level of a visible world sector holding one prop, "crate": the crate, or NULL (a failure noted).
  struct HoldRecordingProp;
  HoldRecordingProp* LevelWithACrate();

  CGameMode_World* level = nullptr;
  std::vector<unsigned char> data;
};

WsNode MakeNode(const char* keyword, const char* name, bool withClass) {
  WsNode n;
  n.keyword = keyword;
  n.name = name;
  // The entity class decides who makes the node: without one the game puts its own class in place
  // of some kinds, with one the engine's node stays.
  if (withClass) {
    n.entityClass.none = false;
    n.entityClass.name = "TestLogging";
  }
  // A spline, a room and a navigation mesh read their own records: one straight segment; no portals;
  // one square zone.
  if (std::string(keyword) == "spline") qftools::WriteSplineRecord(n.kindData, qftools::WsStraightSpline({{0, 0, 0}, {10, 0, 0}}));
  if (std::string(keyword) == "room") qftools::WriteRoomRecord(n.kindData, qftools::RoomRecordDesc());
  if (std::string(keyword) == "prop") qftools::WritePropRecord(n.kindData, qftools::PropRecordDesc());
  if (std::string(keyword) == "navmesh") qftools::WriteNavMeshRecord(n.kindData, qftools::NavMeshGrid(1, 1, 10));
  // A simulation object of no body or system reads its type alone.
  if (std::string(keyword) == "simulation_object") qftools::WriteSimObjectRecord(n.kindData, qftools::SimObjectRecordDesc());
  if (std::string(keyword) == "simulation") qftools::WriteSimulationRecord(n.kindData, qftools::SimulationRecordDesc());
  if (std::string(keyword) == "decalsystem")
    qftools::WriteDecalSystemRecord(n.kindData, qftools::DecalSystemRecordDesc());
  return n;
}

/// A prop that keeps the masks it is held and released with.
struct GameWorld::HoldRecordingProp : CPropBase {
  void PrepareForHoldState(unsigned int mask) override { m_uHeldMask = mask; }
  void ReturnFromHoldState(unsigned int mask) override { m_uReturnedMask = mask; }
  // Both start at 0, so a call that never came shows as a mask of 0.
  unsigned int m_uHeldMask = 0, m_uReturnedMask = 0;
};

/// A level of one crate, and beside it a prop that records how it is held.
GameWorld::HoldRecordingProp* GameWorld::LevelWithACrate() {
  WsWorld w;
  WsSector main;
  main.name = "World";
  main.nodes = {MakeNode("simulation_object", "crate", false)};
  w.sectors = {main};
  NewLevel(w, false);
  Load();
  EXPECT_TRUE(level->IsParsed());
  // A function that returns a value cannot use the ASSERT macros, so a failure is noted by EXPECT
  // and the caller stops on NULL.
  if (!level->IsParsed() || !dynamic_cast<CPropBase*>(Node("crate"))) return nullptr;
  // This prop does not come from the script, so the steps the loader would take are done by hand:
  // it is initialised and then attached beside the crate. The sector owns it from there on.
  HoldRecordingProp* crate = new ("File", 0, 0x1001) HoldRecordingProp();
  crate->InitNode();
  level->worldSector->AttachSiblingNode(crate, Node("crate"));
  // Holding reaches the props of visible sectors only, so the sector is shown.
  level->worldSector->sectorFlags.visible = 1;
  return crate;
}

/// The world sector with one node of each replaced kind, each with and without an entity class,
/// and a simulation node.
WsWorld ReplacementWorld() {
  WsWorld w;
  WsSector main;
  main.name = "World";
  // Each kind gives two names, such as "prop_bare" and "prop_classed", which the tests look up.
  // With the simulation node the sector holds 13 nodes.
  for (const char* kw : {"simulation_object", "prop", "decalsystem", "spline", "navmesh", "refpoint"}) {
    main.nodes.push_back(MakeNode(kw, (std::string(kw) + "_bare").c_str(), false));
    main.nodes.push_back(MakeNode(kw, (std::string(kw) + "_classed").c_str(), true));
  }
  main.nodes.push_back(MakeNode("simulation", "physics", false));
  w.sectors = {main};
  return w;
}

}  // namespace

TEST_F(GameWorld, NodesWithoutAnEntityClassBecomeTheGameReplacementsAndOthersStayEngineNodes) {
  // Both script forms must give the same nodes, so the whole table is run over each.
  for (bool binary : {false, true}) {
    NewLevel(ReplacementWorld(), binary);
    Load();
    ASSERT_TRUE(level->IsParsed()) << binary;
    // One row for each node to look up, with the type it must keep whoever made it. The reference
    // point has no game class even when bare: that kind is not replaced.
    const struct {
      const char* name;
      const char* gameClass;  // null: an engine node
      int type;
    } rows[] = {{"simulation_object_bare", "CPropBase", EFWORLDNODETYPE_SIMULATIONOBJECT},
                {"prop_bare", "CNonSimPropBase", EFWORLDNODETYPE_PROP},
                {"decalsystem_bare", "CDecalSystemBase", EFWORLDNODETYPE_SYSTEM},
                {"spline_bare", "CSplineBase", EFWORLDNODETYPE_SPLINE},
                {"navmesh_bare", "CNavMeshBase", EFWORLDNODETYPE_AI},
                {"refpoint_bare", nullptr, EFWORLDNODETYPE_REFPOINT},
                {"simulation_object_classed", nullptr, EFWORLDNODETYPE_SIMULATIONOBJECT},
                {"prop_classed", nullptr, EFWORLDNODETYPE_PROP},
                {"decalsystem_classed", nullptr, EFWORLDNODETYPE_SYSTEM},
                {"spline_classed", nullptr, EFWORLDNODETYPE_SPLINE},
                {"navmesh_classed", nullptr, EFWORLDNODETYPE_AI}};
    for (const auto& r : rows) {
      CFWorldNode* n = Node(r.name);
      ASSERT_NE(n, nullptr) << r.name;
      EXPECT_EQ(n->type, r.type) << r.name;
      // This cast tells the replacements that only carry a class name from those with a class of
      // their own; the branches below check each sort in its own way.
      CGameNodeClass* game = dynamic_cast<CGameNodeClass*>(n);
      if (r.gameClass && r.type <= EFWORLDNODETYPE_PROP) {
        // The game's prop and simulation-object classes are the real ones.
        EXPECT_EQ(game, nullptr) << r.name;
        if (r.type == EFWORLDNODETYPE_PROP) EXPECT_NE(dynamic_cast<CNonSimPropBase*>(n), nullptr) << r.name;
        else EXPECT_NE(dynamic_cast<CPropBase*>(n), nullptr) << r.name;
      } else if (r.gameClass && (r.type == EFWORLDNODETYPE_SPLINE || r.type == EFWORLDNODETYPE_AI)) {
        // The game's spline and navigation-mesh classes are the real ones.
        EXPECT_EQ(game, nullptr) << r.name;
        if (r.type == EFWORLDNODETYPE_SPLINE) EXPECT_NE(dynamic_cast<CSplineBase*>(n), nullptr) << r.name;
        else EXPECT_NE(dynamic_cast<CNavMeshBase*>(n), nullptr) << r.name;
      } else if (r.gameClass) {
        // The decal system is the row that arrives here, and it is known by the name it carries.
        ASSERT_NE(game, nullptr) << r.name;
        EXPECT_STREQ(game->m_className, r.gameClass);
      } else {
        EXPECT_EQ(game, nullptr) << r.name;
      }
    }
    EXPECT_NE(dynamic_cast<CNonSimPropBase*>(Node("prop_bare")), nullptr) << "a prop of the engine's prop kind";
    EXPECT_NE(dynamic_cast<CSectorBase*>(level->worldSector), nullptr) << "every sector is the game's";
  }
}

TEST_F(GameWorld, ALevelTakes2000AttachmentsAndTimesEverySimulationNodeOfTheWorldSector) {
  NewLevel(ReplacementWorld(), false);
  // These are the values a level has from its constructor, before any of its script is read.
  EXPECT_EQ(level->noofAttachments, 2000);
  EXPECT_FALSE(level->worldFlags.dontSetListenerPos);
  EXPECT_EQ(level->m_uUpdateFlags.allFlags, LEVEL_UPDATE_FLAGS_ALL);
  EXPECT_EQ(level->m_nWibbleIndex, -1);
  Load();
  ASSERT_TRUE(level->IsParsed());
  EXPECT_EQ(level->m_nSimulationNodesTimed, 1) << "once, in the last fix-up pass of the world sector";
  CFWorldNodeSimulation* physics = dynamic_cast<CFWorldNodeSimulation*>(Node("physics"));
  ASSERT_NE(physics, nullptr);
  // The longest step of 0.04 s holds six sub-steps of 1/150 s, since 0.04 * 150 = 6.
  EXPECT_EQ(physics->maxTimestep, 0.04f) << "the record's 1/30 s gives way to the game's";
  EXPECT_EQ(physics->subStep, 1.0f / 150.0f);
  EXPECT_EQ(physics->subStepDesired, 1.0f / 150.0f);
}

TEST_F(GameWorld, PushingALevelRegistersTheGameRenderCallbacksInOrder) {
  NewLevel(ReplacementWorld(), false);
  level->Pushed(nullptr);
  // The rows stand in the order of registration, which is not the order of priority: 92 comes
  // before -11. Effects register a start and an end at one priority, while the character light
  // brackets a range, from -11 to -10 and from 19 to 20.
  const struct {
    int priority;
    const char* name;
    bool selfContext;
    int flags;
  } expected[] = {{-96, "CPropSkyDome::RenderCallback_StartBatch", false, 5},
                  {-96, "CPropSkyDome::RenderCallback_EndBatch", false, 6},
                  {92, "CFxZipatone::RenderCallback_StartBatch", false, 5},
                  {92, "CFxZipatone::RenderCallback_EndBatch", false, 6},
                  {-11, "CharacterLightCallback_StartBatch", true, 1},
                  {-10, "CharacterLightCallback_EndBatch", true, 2},
                  {19, "CharacterLightCallback_StartBatch", true, 1},
                  {20, "CharacterLightCallback_EndBatch", true, 2},
                  {72, "CFxTintVolume::RenderCallback_StartBatch", false, 5},
                  {72, "CFxTintVolume::RenderCallback_EndBatch", false, 6},
                  {80, "CFxHalo::RenderCallback_StartBatch", false, 5},
                  {80, "CFxHalo::RenderCallback_EndBatch", false, 6},
                  {99, "DisplayEffectsRenderCallback", true, 2}};
  // The count is asserted first because the loop runs to the level's own count, and a longer list
  // would read past the table.
  ASSERT_EQ(level->m_nRenderCallbacks, (int)(sizeof expected / sizeof expected[0]));
  for (int i = 0; i < level->m_nRenderCallbacks; ++i) {
    const TGameRenderCallback& c = level->m_axRenderCallbacks[i];
    EXPECT_EQ(c.priority, expected[i].priority) << i;
    EXPECT_STREQ(c.name, expected[i].name) << i;
    EXPECT_EQ(c.flags, expected[i].flags) << i;
    // Rows that do not carry the level leave their context unchecked; entry 2 is looked at
    // separately below.
    if (expected[i].selfContext) {
      EXPECT_EQ(c.context, (void*)level) << i;
    }
  }
  EXPECT_EQ(level->m_axRenderCallbacks[2].context, (void*)-1);
  // The plain world base registers none.
  CGameMode_WorldBase base(0, "Base");
  base.Pushed(nullptr);
  EXPECT_EQ(base.m_nRenderCallbacks, 0);
  base.PostPop(nullptr);
  // Each push is matched by a pop before its mode goes away, for the base as for the level.
  level->PostPop(nullptr);
}

TEST_F(GameWorld, AHiddenLevelIsNotDrawnGivenInputUpdatedOrActivatedUntilRevealed) {
  CGameMode_World* hidden = NewLevel(ReplacementWorld(), false, 1);
  const unsigned int input = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  const unsigned int render = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
  // Poll flags say what the mode is given, opaque flags what it keeps from the modes beneath it. A
  // hidden level must neither be drawn nor cover what lies below.
  EXPECT_EQ(hidden->pollFlags.allFlags & render, 0u);
  EXPECT_EQ(hidden->opaqueFlags.allFlags & (input | render), 0u);
  // The same mode made without hiding has both bits, which shows that the constructor's last
  // argument takes them away.
  CGameMode_World shown(0, "Level", 0);
  EXPECT_NE(shown.pollFlags.allFlags & render, 0u);
  EXPECT_NE(shown.pollFlags.allFlags & input, 0u);
  // A script parses while hidden, but the global package's arrival activates nothing.
  CGameMode_ScreenFade fade;
  // The fade is published before loading, so a fade-in started by the level's arrival would show
  // in it.
  g_globalData.m_pxScreenFade = &fade;
  Load();
  ASSERT_TRUE(hidden->IsParsed());
  EXPECT_EQ(fade.m_eFadeType, EFADETYPE_NONE);
  // Once parsed it is not updated and takes no input.
  CPropMainCharacter* mc = new ("File", 0, 0x1001) CPropMainCharacter();
  // The character's input reaches its current state: one that counts it.
  struct CountingState : CMainCharacterState {
    void Input() override { ++inputs; }
    int inputs = 0;
  } counting;
  counting.Setup("Counting", &mc->m_xStateSystem);
  // A change of state is only asked for here; CheckForStateChange carries it out, so both calls
  // are needed before the state takes input.
  mc->m_xStateSystem.ChangeToState(&counting);
  mc->m_xStateSystem.CheckForStateChange();
  // The character now sits in a global slot, and TearDown deletes it.
  hidden->AddMainCharacter(mc);
  // Loading also calls Update, so the trace is emptied to count this one frame alone.
  g_levelServiceTrace = {};
  hidden->Update();
  hidden->Input(0);
  EXPECT_EQ(counting.inputs, 0);
  EXPECT_EQ(g_levelServiceTrace.count, 0) << "not updated";
  // Revealing it activates it: the fade-in over 0.15 s.
  hidden->m_boHidden = 0;
  hidden->WorldActivation();
  EXPECT_EQ(fade.m_eFadeType, EFADETYPE_FADEIN);
  hidden->Input(0);
  EXPECT_EQ(counting.inputs, 1);
  // The fade is a local and the level lives on until TearDown, so the pointer must not outlast
  // this test.
  g_globalData.m_pxScreenFade = nullptr;
  mc->m_xStateSystem.m_currentState = nullptr;  // the state goes before the character (and unlinks itself)
}

/// A one-shot pool of the level's projectile manager, its projectile put into flight by Launch; a
/// destroy-all shows as an empty active list. The pool gives the projectile back to the test.
struct OneShotPool {
  // The manager is filled by hand with one type of one projectile, placed in the free list. A
  // launch can then only move this projectile to the active list, and a destroy-all brings it back
  // to be launched again.
  explicit OneShotPool(CProjectileManager* m) : manager(m) {
    shot = new ("File", 0, 0x1001) CPropProjectile();
    shot->entityClass = info = new ("File", 0, 0x1001) CIECProjectile();
    manager->m_apxProjectilePalette[0] = shot;
    manager->m_nProjectilesTypes = 1;
    manager->m_anMaxProjectilesOfType[0] = 1;
    manager->m_axFreeProjectiles[0].AddEntry(shot, 1);
  }
  ~OneShotPool() {
    // The manager forgets the type and its palette entry before the projectile is deleted, so it
    // keeps no pointer to it.
    manager->m_nProjectilesTypes = 0;
    manager->m_apxProjectilePalette[0] = nullptr;
    delete shot;  // leaves its list, its class with it
  }
  void Launch() { manager->GetProjectile(info->projectilePSD.type, 1); }
  // With a single projectile in the pool this is 0 or 1, however often Launch is called.
  int InFlight() const { return manager->m_axActiveProjectiles[0].GetNumEntries(); }
  CProjectileManager* manager;
  CPropProjectile* shot;
  CIECProjectile* info;
};

TEST_F(GameWorld, HoldStateFreezesTheVisibleSectorsPropsAndIsIgnoredWhileLocked) {
  HoldRecordingProp* crate = LevelWithACrate();
  ASSERT_NE(crate, nullptr);
  // The global hold calls are passed on to the current level, so it has to be published for the
  // test.
  g_globalData.m_pxCurrentLevel = level;
  // As a local the pool empties the manager before TearDown deletes the level that owns it.
  OneShotPool pool(level->m_pxProjectileManager);
  pool.Launch();
  // The lock is tried first, while every flag is still set and a projectile is flying, so any
  // effect of the ignored call would show.
  g_globalData.LockHoldState(1);
  g_globalData.SetHoldState(0x80000000u);
  EXPECT_EQ(level->m_uUpdateFlags.allFlags, LEVEL_UPDATE_FLAGS_ALL) << "locked: nothing changes";
  EXPECT_EQ(pool.InFlight(), 1);
  g_globalData.LockHoldState(0);
  g_globalData.SetHoldState(0x80000000u);
  EXPECT_EQ(g_globalData.GetHoldStateFlags(), 0x80000000u);
  // The state names what keeps running, and the props are given the complement, what stops:
  // ~0x80000000 = 0x7FFFFFFF.
  EXPECT_EQ(crate->m_uHeldMask, 0x7FFFFFFFu);
  EXPECT_EQ(pool.InFlight(), 0) << "players held: projectiles go";
  pool.Launch();
  // This goes to the level directly and keeps the player's bit, so the newly launched projectile
  // stays in flight.
  level->SetHoldState(0x80000000u | LEVEL_UPDATE_FLAG_PLAYER);
  EXPECT_EQ(pool.InFlight(), 1);
  g_globalData.ClearHoldState();
  // Props are released with the complement of the latest state, not of the first one they were
  // held by.
  EXPECT_EQ(crate->m_uReturnedMask, ~(0x80000000u | LEVEL_UPDATE_FLAG_PLAYER));
  EXPECT_EQ(level->m_uUpdateFlags.allFlags, LEVEL_UPDATE_FLAGS_ALL);
  g_globalData.m_pxCurrentLevel = nullptr;
}

TEST_F(GameWorld, HoldStateOfEachCategoryAloneReadsItsOwnNamedBit) {
  HoldRecordingProp* crate = LevelWithACrate();
  ASSERT_NE(crate, nullptr);
  // Each row clears one bit and lists what the four named flags must then read: 0 for its own and
  // 1 for the others. A flag that read a neighbour's bit would fail in two rows.
  struct Case {
    const char* held;
    unsigned int bit;
    int gameObject, npc, player, splineManager;
    int projectilesGo;
  } cases[] = {
      {"game objects", LEVEL_UPDATE_FLAG_GAMEOBJECT, 0, 1, 1, 1, 0},
      {"NPCs", LEVEL_UPDATE_FLAG_NPC, 1, 0, 1, 1, 0},
      {"the player", LEVEL_UPDATE_FLAG_PLAYER, 1, 1, 0, 1, 1},
      {"spline managers", LEVEL_UPDATE_FLAG_SPLINEMANAGER, 1, 1, 1, 0, 0},
  };
  OneShotPool pool(level->m_pxProjectileManager);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    pool.Launch();
    // All bits but one keep running, so the complement passed to the props is exactly the bit of
    // the row.
    level->SetHoldState(LEVEL_UPDATE_FLAGS_ALL & ~c.bit);
    EXPECT_EQ(level->m_uUpdateFlags.boGameObject, (unsigned)c.gameObject);
    EXPECT_EQ(level->m_uUpdateFlags.boNPC, (unsigned)c.npc);
    EXPECT_EQ(level->m_uUpdateFlags.boPlayer, (unsigned)c.player);
    EXPECT_EQ(level->m_uUpdateFlags.boSplineManager, (unsigned)c.splineManager);
    EXPECT_EQ(crate->m_uHeldMask, c.bit) << "the sector's objects are held by the clear bit";
    // One projectile less those in flight gives 1 when it was destroyed and 0 when it still flies.
    EXPECT_EQ(1 - pool.InFlight(), c.projectilesGo)
        << "projectiles go only when the player is held";
    // Clearing sets every update flag again, so each row starts from the same state.
    level->ClearHoldState();
  }
}

TEST_F(GameWorld, MainCharactersFillTwoSlotsAndAThirdIsIgnored) {
  CGameMode_World mode(0, "Level", 0);
  // The first two are on the heap because TearDown deletes what the slots hold. The third is a
  // local and must therefore never get into a slot.
  CPropMainCharacter* a = new ("File", 0, 0x1001) CPropMainCharacter();
  CPropMainCharacter* b = new ("File", 0, 0x1001) CPropMainCharacter();
  CPropMainCharacter c;
  mode.AddMainCharacter(a);
  mode.AddMainCharacter(b);
  mode.AddMainCharacter(&c);
  EXPECT_EQ(g_globalData.m_axMainCharacters[0], a);
  EXPECT_EQ(g_globalData.m_axMainCharacters[1], b);
  // Removing leaves a gap: b stays in slot 1, and the next character added takes the free slot 0.
  mode.RemoveMainCharacter(a);
  EXPECT_EQ(g_globalData.m_axMainCharacters[0], nullptr);
  mode.AddMainCharacter(a);
  EXPECT_EQ(g_globalData.m_axMainCharacters[0], a);
}

TEST_F(GameWorld, ThePauseMenuOpensOnANewPressOnlyWhenNoFadeDeathOrQuitStandsInTheWay) {
  NewLevel(ReplacementWorld(), false);
  Load();
  ASSERT_TRUE(level->IsParsed());
  CGameMode_ScreenFade fade;
  CGameMode_PauseMenu pause;
  g_globalData.m_pxScreenFade = &fade;
  g_globalData.m_pxPauseMenu = &pause;
  CPropMainCharacter* mc = new ("File", 0, 0x1001) CPropMainCharacter();
  g_globalData.m_axMainCharacters[0] = mc;
  // A controller whose first channel has a new press.
  _TBIInputChannel channel{};
  // A controller made by hand, with one channel. The rows write the channel's edge value directly,
  // 2 for a new press and 0 for none, so no input device takes part.
  _TBIInputChannel* channels[1] = {&channel};
  CFController controller;
  controller.channels = channels;
  controller.fNoofInputs = 1;
  pause.m_pxController = &controller;
  // Each row differs from the first in one value only, so the menu staying shut can be put down to
  // that value.
  struct {
    const char* what;
    int edge;
    EFadeType fade;
    int dead, quitting, saving;
    int opens;
  } rows[] = {{"a new press", 2, EFADETYPE_NONE, 0, 0, 0, 1},   {"no press", 0, EFADETYPE_NONE, 0, 0, 0, 0},
              {"during a fade", 2, EFADETYPE_FADEOUT, 0, 0, 0, 0}, {"while dying", 2, EFADETYPE_NONE, 1, 0, 0, 0},
              {"while quitting", 2, EFADETYPE_NONE, 0, 1, 0, 0}, {"while saving to quit", 2, EFADETYPE_NONE, 0, 0, 1, 0}};
  for (const auto& r : rows) {
    channel.edge = r.edge;
    fade.m_eFadeType = r.fade;
    // Dying is not a flag: the level tells it from the character's current state, so the row
    // switches states and lets the change take effect.
    mc->m_xStateSystem.ChangeToState(r.dead ? (Util_CState*)&mc->m_xStates.xDeath : &mc->m_xStates.xMove);
    mc->m_xStateSystem.CheckForStateChange();
    pause.m_boQuitToFrontend = r.quitting;
    pause.m_boWaitForQuitSavingToFinish = r.saving;
    // The counter runs on over the rows, so each row looks at the difference its own input makes.
    const int before = level->m_nPauseMenuActivations;
    level->Input(0);
    EXPECT_EQ(level->m_nPauseMenuActivations - before, r.opens) << r.what;
  }
  // The channel array is a local of the test, so the controller gives it up, and the menu and the
  // fade are withdrawn before they go out of scope.
  controller.channels = nullptr;
  g_globalData.m_pxScreenFade = nullptr;
  g_globalData.m_pxPauseMenu = nullptr;
}

TEST_F(GameWorld, CopiesAreNamedFromTheSharedRandomSequence) {
  WsWorld w;
  WsSector main;
  main.name = "World";
  main.nodes = {MakeNode("refpoint", "marker", false)};
  w.sectors = {main};
  NewLevel(w, false);
  Load();
  ASSERT_TRUE(level->IsParsed());
  CFWorldNode* marker = Node("marker");
  ASSERT_NE(marker, nullptr);
  // The source is marked as saved, so the 0 found in the copy below shows that the mark is not
  // carried over.
  marker->nodeFlags.saveStatus = 1;
  bHoldRand = 1;
  // One step of the generator from a seed of 1 gives 2745024. Its upper part, 2745024 >> 16, is
  // 41, and %3d pads that to three places, so the copy is called "markercopy 41", with a space.
  const unsigned int next = 1u * 214013u + 2531011u;
  char name[32];
  snprintf(name, sizeof name, "marker" "copy%3d", (int)(((next >> 16) & 0x7FFF) % 1000));
  CFWorldNode* copy = level->CloneNode(marker, 1, nullptr, 1, nullptr, 0);
  ASSERT_NE(copy, nullptr);
  // Exactly one number is drawn for each copy; a second draw would shift everything that shares
  // the sequence.
  EXPECT_EQ(bHoldRand, next);
  EXPECT_EQ(copy->crc, bkStringLwrCRC(name, 0));
  EXPECT_EQ(copy->nodeFlags.saveStatus, 0u);
  EXPECT_EQ(copy->nodeFlags.visible, 1u);
  EXPECT_EQ(copy->nodeFlags.enabled, 1u);
  EXPECT_EQ(marker->nodeFlags.cloned, 0u) << "the source's flag is restored";
  // A NULL source gives NULL.
  EXPECT_EQ(level->CloneNode(nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
}

TEST_F(GameWorld, AFrameRunsTheLevelServicesInTheirOrder) {
  NewLevel(ReplacementWorld(), false);
  Load();
  ASSERT_TRUE(level->IsParsed());
  CLeafManager leaves;
  CWindManager wind;
  // These two managers are not the level's own, so the test supplies them; a service that is
  // present can leave its line in the trace.
  g_globalData.m_pxLeafManager = &leaves;
  g_globalData.m_pxWindManager = &wind;
  TFModeStackFocusFlags update;
  update.allFlags = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
  level->GainedVisibility(update);  // publishes the level's managers
  // The updates made while loading have left their lines, so the trace is emptied to hold one
  // frame.
  g_levelServiceTrace = {};
  level->Update();
  // The projectile and pickup managers and the leaf manager are the real ones and leave no line here
  // (their updates are shown by their own tests).
  const char* expected[] = {"AI",         "TriggerBoxes", "MiniGames",
                            "HotOrCold",  "SleepySeedLocator", "Camera", "Wind", "CameraPost",
                            "CameraTeleport"};
  // The number of lines is asserted before the loop, which runs to the trace's count and must not
  // pass the end of the table.
  ASSERT_EQ(g_levelServiceTrace.count, (int)(sizeof expected / sizeof expected[0]));
  for (int i = 0; i < g_levelServiceTrace.count; ++i) EXPECT_STREQ(g_levelServiceTrace.names[i], expected[i]) << i;
  // Losing the update focus withdraws what gaining it published, so no global pointer to this
  // level's managers remains.
  level->LostVisibility(update);
  EXPECT_EQ(g_globalData.m_pxProjectileManager, nullptr);
  EXPECT_EQ(g_globalData.m_pxHotOrColdManager, nullptr);
  // While a reset is in progress nothing of the level runs.
  g_levelServiceTrace = {};
  g_globalData.m_xResetFlags.m_boResetInProgress = 1;
  level->Update();
  EXPECT_EQ(g_levelServiceTrace.count, 0);
  // Both managers are locals and must be out of the global data before they are destroyed.
  g_globalData.m_pxLeafManager = nullptr;
  g_globalData.m_pxWindManager = nullptr;
}

TEST_F(GameWorld, ALoadedGameWithASavedRoomStartsThere) {
  // The saved room is set in both rounds, so the loaded flag alone decides whether it is used.
  for (bool loaded : {false, true}) {
    WsWorld w;
    WsSector main;
    main.name = "World";
    main.nodes = {MakeNode("room", "hall", false), MakeNode("room", "cellar", false)};
    w.sectors = {main};
    CPropMainCharacter* lead = new ("File", 0, 0x1001) CPropMainCharacter();
    g_globalData.m_axMainCharacters[0] = lead;
    g_globalData.m_uFlags.boLoadedSaveGame = loaded;
    g_globalData.m_unLoadedStartingRoomCrc = bkStringLwrCRC("cellar", 0);
    NewLevel(w, false);
    // The level is published before it loads, because the start in the saved room takes place
    // during loading.
    g_globalData.m_pxCurrentLevel = level;
    Load();
    ASSERT_TRUE(level->IsParsed());
    if (loaded) {
      EXPECT_EQ((CFWorldNode*)level->currentRoom, Node("cellar"));
      EXPECT_EQ(lead->parent, Node("cellar")) << "the main character is moved under the saved room";
    } else {
      EXPECT_EQ(level->currentRoom, nullptr) << "no starting room without settings";
    }
    g_globalData.m_pxCurrentLevel = nullptr;
    delete level;  // a main character moved into the world goes with it
    level = nullptr;
    // The slot is emptied in both rounds so that TearDown does not delete the character again: in
    // the loaded round it went with the level, in the other it is deleted here.
    g_globalData.m_axMainCharacters[0] = nullptr;
    if (!loaded) delete lead;
  }
}

TEST_F(GameWorld, ActivationPlaysTheLevelMusicAndOpensWithTheCutsceneOrAFadeIn) {
  CMusicHandler music;
  CGameMode_ScreenFade fade;
  CGameMode_PauseMenu pause;
  CGameProgress* progress = new ("File", 0, 0x1001) CGameProgress();
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxMusicHandler = &music;
  g_globalData.m_pxScreenFade = &fade;
  g_globalData.m_pxPauseMenu = &pause;
  g_globalData.m_pxGameProgress = progress;
  g_globalData.m_pxResidentData = resident;
  CCutsceneCameraNode* opening = new ("File", 0, 0x1001) CCutsceneCameraNode();
  for (bool cutscene : {false, true}) {
    // Both rounds share one music handler, so the first must leave no track or excitement behind
    // that the second could pass with.
    music.EnableExcitement(0);  // as the last level's shutdown left it
    music.StopStream(0.0f);
    NewLevel(ReplacementWorld(), false);
    Load();
    ASSERT_TRUE(level->IsParsed());
    // The world has no settings of its own, so they are attached after loading and before the
    // activation that reads them.
    CECWorldSector* settings = new ("File", 0, 0x1001) CECWorldSector();
    settings->levelMusic = 0x5151u;
    settings->musicSubstreamVolume1 = 255;
    settings->musicSubstreamVolume2 = 51;
    settings->useExcitementSystem = 1;
    settings->exciteThreshold = 35.0f;
    settings->boredMinPlayTimeSecs = 4.0f;
    if (cutscene) settings->openingCutscene.nodePtr = opening;
    level->worldSector->entityClass = settings;  // the sector releases it
    fade.m_eFadeType = EFADETYPE_NONE;
    resident->m_pxCutsceneManager->m_cutsceneState = ECUTSCENESTATE_INACTIVE;
    fade.m_fFade = 0.0f;  // a clear screen: the cutscene that plays at once fades nothing in
    // The objective is set in both rounds and the page is closed again, so the cutscene alone
    // decides whether the objectives page opens.
    progress->m_unCurrentObjectiveTextCRC = 0x0B7;
    pause.Deactivate(0);
    level->WorldActivation();
    EXPECT_EQ(music.m_unCurrentTrackCRC, 0x5151u);
    // Volumes are stored as bytes and played as fractions of 255: 255 gives 1.0 and 51 gives 51 /
    // 255 = 0.2.
    EXPECT_EQ(music.m_fCurrentStreamVolumes[0], 1.0f);
    EXPECT_EQ(music.m_fCurrentStreamVolumes[1], 0.2f);
    // The excitement was switched off at the top of the round, so this state shows that the
    // activation switched it on.
    EXPECT_EQ(music.m_xExcitement.eExciteCurrentState, EMUSICEXCITEMENT_STATE_NOTEXCITED);
    EXPECT_EQ(music.m_xExcitement.fExciteThreshold, 35.0f) << "the level's own excitement values";
    EXPECT_EQ(music.m_xExcitement.fBoredMinPlayTimeSecs, 4.0f);
    if (cutscene) {
      EXPECT_EQ(resident->m_pxCutsceneManager->m_cameraNode, opening);
      EXPECT_EQ(resident->m_pxCutsceneManager->m_cutsceneState, ECUTSCENESTATE_PLAYING);
      EXPECT_EQ(fade.m_eFadeType, EFADETYPE_NONE);
      EXPECT_NE(pause.m_eCurrentPage, EPAUSEMENUPAGE_OBJECTIVES);
      resident->m_pxCutsceneManager->EndCutscene();
      EXPECT_EQ(fade.m_eFadeType, EFADETYPE_FADEIN) << "an ended cutscene comes back through black";
    } else {
      EXPECT_EQ(fade.m_eFadeType, EFADETYPE_FADEIN);
      EXPECT_EQ(pause.m_eCurrentPage, EPAUSEMENUPAGE_OBJECTIVES);
    }
  }
  // The level is deleted while the music, the fade and the resident data are still published,
  // since its shutdown may reach for them. Only then are the pointers cleared.
  delete level;
  level = nullptr;
  g_globalData.m_pxResidentData = nullptr;
  resident->Release();
  delete progress;
  g_globalData.m_pxGameProgress = nullptr;
  g_globalData.m_pxMusicHandler = nullptr;
  g_globalData.m_pxScreenFade = nullptr;
  g_globalData.m_pxPauseMenu = nullptr;
}

TEST_F(GameWorld, ParsingALevelGivesMaterialPair14TheGamesFrictionAndNoDrag) {
  // The table is global to the physics, so pairs 0 to 14 are saved here and put back at the end
  // for the tests that follow.
  _TBMaterialPair saved[15];
  memcpy(saved, bSimDefaultMaterialTable, sizeof saved);
  // The six values are all different and none is one the level writes, so a field that was kept
  // can be told from one that was overwritten or swapped.
  bSimDefaultMaterialTable[14] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f};
  NewLevel(ReplacementWorld(), false);
  Load();
  ASSERT_TRUE(level->IsParsed());
  const _TBMaterialPair& pair = bSimDefaultMaterialTable[14];
  EXPECT_EQ(pair.coefficientOfFriction, 1.3f);
  EXPECT_EQ(pair.coefficientOfRollingFriction, 0.0f);
  EXPECT_EQ(pair.coefficientOfDrag, 0.0f);
  EXPECT_EQ(pair.coefficientOfAngularDrag, 0.0f);
  EXPECT_EQ(pair.coefficientOfRestitution, 0.25f) << "restitution and stickiness stay";
  EXPECT_EQ(pair.coefficientOfStickiness, 1.5f);
  // Fourteen pairs are compared, 0 to 13, which stops just before the changed one.
  EXPECT_EQ(memcmp(saved, bSimDefaultMaterialTable, 14 * sizeof saved[0]), 0) << "the other pairs stay";
  memcpy(bSimDefaultMaterialTable, saved, sizeof saved);
}

TEST_F(GameWorld, ALevelWithABloomMultiplierTakesAnEndlessBloomFromTheResidentEffect) {
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  CBloomEffect* bloom = resident->m_pxBloomEffect;
  // No script is needed: the mode is given a sector with settings by hand, and the activation
  // reads only those.
  CGameMode_World mode(0, "Level", 0);
  CFWorldSector sector("World", nullptr, nullptr);
  CECWorldSector* settings = new ("File", 0, 0x1001) CECWorldSector();
  sector.entityClass = settings;
  mode.worldSector = &sector;
  const struct {
    const char* what;
    float multiplier;
    int stackFull;
    bool granted;
  } rows[] = {{"no multiplier", 0.0f, 0, false}, {"a multiplier", 1.5f, 0, true}, {"a full stack", 1.5f, 1, false}};
  for (const auto& r : rows) {
    settings->bloomMultiplier = r.multiplier;
    settings->bloomThreshold.r = 200, settings->bloomThreshold.g = 150, settings->bloomThreshold.b = 100;
    settings->bloomPasses = 3, settings->bloomWidth = 160, settings->bloomHeight = 128;
    // A full stack: five live requests of earlier sources.
    bloom->RemoveAllBlooms();
    // The factor turns the row's 0 or 1 into no requests or five, which is as many as the effect
    // can hold.
    for (int i = 0; i < r.stackFull * 5; ++i) bloom->GetNewBloom(0)->Init();
    const int before = bloom->m_nCurrentControllerIndex;
    bloom->m_axControllers[0].m_fDecaySeconds = 9.0f;  // what Init clears
    // A pointer left from before must not survive: when no bloom is granted, the activation has to
    // set it to NULL.
    mode.m_pxBloomController = &bloom->m_axControllers[4];  // a controller of an earlier activation
    mode.WorldActivation();
    EXPECT_EQ(mode.m_pxBloomController != nullptr, r.granted) << r.what;
    EXPECT_EQ(bloom->m_nCurrentControllerIndex, before + (r.granted ? 1 : 0)) << r.what;
    // A refused row has no controller to look into.
    if (!r.granted) continue;
    // The stack was emptied for this row, so the new request takes the first controller, the one
    // given a decay of 9 above. Finding 1 there shows that it was initialised before the level's
    // values went in.
    EXPECT_EQ(mode.m_pxBloomController, &bloom->m_axControllers[0]) << r.what;
    const CBloomEffectController& c = *mode.m_pxBloomController;
    EXPECT_EQ(c.m_fAttackSeconds, 0.0f);
    // The level has no moment at which to end the bloom, so the sustain is the largest float.
    EXPECT_EQ(c.m_fSustainSeconds, FLT_MAX) << "it never decays";
    EXPECT_EQ(c.m_fDecaySeconds, 1.0f) << "initialised first";
    EXPECT_EQ(c.m_xBloomData.diffRGB[0], 200);
    EXPECT_EQ(c.m_xBloomData.diffRGB[1], 150);
    EXPECT_EQ(c.m_xBloomData.diffRGB[2], 100);
    EXPECT_EQ(c.m_xBloomData.blur.mult, 1.5f);
    EXPECT_EQ(c.m_xBloomData.blur.noof, 3);
    EXPECT_EQ(c.m_xBloomData.blur.bufWidth, 160);
    EXPECT_EQ(c.m_xBloomData.blur.bufHeight, 128);
  }
  // The sector was declared after the mode and is destroyed before it, so the mode must forget it
  // here.
  mode.worldSector = nullptr;
  g_globalData.m_pxResidentData = nullptr;
  resident->Release();
}

TEST_F(GameWorld, SectorsPassTheirExcitementValuesToTheMusicAndTheLevelsHoldsWithout) {
  CMusicHandler music;
  g_globalData.m_pxMusicHandler = &music;
  CGameMode_World mode(0, "Level", 0);
  CFWorldSector world("World", nullptr, nullptr), cave("Cave", nullptr, nullptr), hall("Hall", nullptr, nullptr);
  // This local hides the fixture's level: here the name means the settings of the world sector.
  CECWorldSector* level = new ("File", 0, 0x1001) CECWorldSector();
  CECNormalSector* caveClass = new ("File", 0, 0x1001) CECNormalSector();
  world.entityClass = level;
  cave.entityClass = caveClass;
  mode.worldSector = &world;
  // The cave is given values of its own, so the checks can tell them from the handler's defaults.
  caveClass->exciteThreshold = 40.0f, caveClass->exciteDecayPerSec = 2.0f;
  caveClass->exciteFadeInTime = 1.5f, caveClass->exciteFadeOutTime = 2.5f;
  caveClass->exciteMax = 90.0f, caveClass->boredTimeOutSecs = 12.0f, caveClass->restartTrackOnBored = 1;
  const struct {
    const char* what;
    int caveExcites, levelExcites;
    EMusicExcitement_States state;
  } rows[] = {{"the sector's own values", 1, 0, EMUSICEXCITEMENT_STATE_NOTEXCITED},
              {"neither excites: off", 0, 0, EMUSICEXCITEMENT_STATE_DISABLED},
              {"the level's excitement holds", 0, 1, EMUSICEXCITEMENT_STATE_NOTEXCITED}};
  for (const auto& r : rows) {
    // Each row begins with the default values and the excitement on, so "off" in the second row is
    // a change and "on" in the third is something left alone.
    music.SetDefaultExcitementValues();
    music.EnableExcitement(1);
    caveClass->useExcitementSystem = r.caveExcites;
    level->useExcitementSystem = r.levelExcites;
    // The current sector is set directly to another one, so that the call below is a real change
    // of sector in every row.
    mode.currentSector = &hall;  // a sector without settings changes nothing
    mode.SetCurrentSector(&cave);
    EXPECT_EQ(mode.currentSector, &cave) << r.what;
    EXPECT_EQ(music.m_xExcitement.eExciteCurrentState, r.state) << r.what;
    // The threshold becomes 40 only when the cave itself excites. When the level's excitement
    // holds, the system stays on but the cave's values are not taken.
    EXPECT_EQ(music.m_xExcitement.fExciteThreshold == 40.0f, r.caveExcites == 1) << r.what;
    if (r.caveExcites) {
      EXPECT_EQ(music.m_xExcitement.fExciteFadeInTimeSecs, 1.5f);
      EXPECT_EQ(music.m_xExcitement.fExciteFadeOutTimeSecs, 2.5f);
      EXPECT_EQ(music.m_xExcitement.fExciteMaxValue, 90.0f);
      EXPECT_EQ(music.m_xExcitement.fBoredTimeSecs, 12.0f);
      EXPECT_EQ(music.m_xExcitement.boRestartOnBored, 1);
    }
  }
  // The level's end switches the excitement off and stops the wibbles.
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  CWibbleEffectData look;
  // One wibble is running before the shutdown, so the index of -1 afterwards shows that it was
  // stopped.
  resident->m_pxWibbleEffect->StartWibble(-1.0f, 30.0f, 0.0f, &look, 0);
  mode.PreShutdown(0);
  EXPECT_EQ(music.m_xExcitement.eExciteCurrentState, EMUSICEXCITEMENT_STATE_DISABLED);
  EXPECT_EQ(resident->m_pxWibbleEffect->m_nCurrentControllerIndex, -1) << "every wibble stopped at once";
  g_globalData.m_pxResidentData = nullptr;
  resident->Release();
  // The sectors are locals declared after the mode and go before it, so it must not keep pointers
  // to them.
  mode.currentSector = nullptr;
  mode.worldSector = nullptr;
  g_globalData.m_pxMusicHandler = nullptr;
}

TEST_F(GameWorld, TheWorldSectorsSettingsGiveTheLevelItsMajorLevelLightsAndGameType) {
  NewLevel(ReplacementWorld(), false);
  Load();
  ASSERT_TRUE(level->IsParsed());
  EXPECT_EQ(g_globalData.m_eCurrentMajorLevelName, EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES) << "no settings: no level";
  // Settings whose lights are set in code, kept through the world's fix-up.
  struct CodeSetSettings : CECWorldSector {
    void PostLoadFixup(CFMode_World*, int) override {}
  };
  CECWorldSector* settings = new ("File", 0, 0x1001) CodeSetSettings();
  CFWorldNodeLight character, shadow;
  // Major levels are counted from 0, so a reference of the fourth level gives 3 below.
  settings->levelReferenceName = EPSELEVEL_REFERENCE_NAME_QF_4_0;  // a reference of the fourth level
  settings->characterLight.nodePtr = &character;
  settings->shadowLight.nodePtr = &shadow;
  settings->gameType = EPSEGAMETYPE_DRIVING;
  level->worldSector->entityClass = settings;  // the sector releases it
  // The first argument is the pass. Pass 1 is tried before pass 0, because once pass 0 has set the
  // level an idle pass 1 could no longer be told apart.
  level->PostLoadFixup(1, 0);
  EXPECT_EQ(g_globalData.m_eCurrentMajorLevelName, EPSEMAJOR_LEVEL_NAME_NOOF_ENTRIES) << "only in the first pass";
  level->PostLoadFixup(0, 0);
  EXPECT_EQ(g_globalData.m_eCurrentMajorLevelName, 3);
  EXPECT_EQ(level->m_pxCharacterLight, &character);
  ASSERT_NE(level->m_pxShadowLightingRig, nullptr);
  // The level builds a lighting rig for the shadow light and puts the light into its first place,
  // while the character light is kept as a plain pointer.
  EXPECT_EQ(level->m_pxShadowLightingRig->lights[0].lightPtr, &shadow);
  EXPECT_EQ(level->m_eGameType, EPSEGAMETYPE_DRIVING);
  level->m_pxCharacterLight = nullptr;
  // The level is deleted here rather than in TearDown because both lights are locals, and its
  // pointers to them must end while they still exist.
  delete level;
  level = nullptr;
}

TEST_F(GameWorld, ConditionsAreNotEvaluatedWhileACutsceneRuns) {
  WsWorld w;
  WsSector main;
  main.name = "World";
  WsNode condition;
  // The node is put together by hand because MakeNode writes no record for a condition.
  condition.keyword = "condition";
  condition.name = "check";
  qftools::WriteConditionRecord(condition.kindData, qftools::ConditionRecordDesc());
  main.nodes = {condition};
  w.sectors = {main};
  NewLevel(w, false);
  Load();
  ASSERT_TRUE(level->IsParsed());
  level->Update();  // the frame notes the enabled sectors
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  for (ECutsceneState state : {ECUTSCENESTATE_PLAYING, ECUTSCENESTATE_INACTIVE}) {
    resident->m_pxCutsceneManager->m_cutsceneState = state;
    // The last poll is set to the end marker of the list, so finding the condition poll there
    // afterwards shows that this call reached the sector, and the marker still standing shows that
    // it did not.
    level->worldSector->lastPoll = EFWORLDPOLL_NOOF;
    level->EvalConditions();
    EXPECT_EQ(level->worldSector->lastPoll == EFWORLDPOLL_EVALCONDITIONS, state == ECUTSCENESTATE_INACTIVE) << state;
  }
  // The resident data is withdrawn before its release, so the level deleted in TearDown finds no
  // pointer to it.
  g_globalData.m_pxResidentData = nullptr;
  resident->Release();
}
