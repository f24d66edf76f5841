// The roof-top level's fixture: the roof-top boss on its manager (with the boss's laser), dishes made
// in code, groups whose slots the test fills, and the player put into a state of its own.
#pragma once
#include "Effects/FxLazer.h"
#include "Enemies/CPropRoofTopNimbrel.h"
#include "Enemies/CPropRoofTopSatellite.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "kinds_support.h"
#include "node_actor_support.h"

namespace enemytest {

class RoofTopTest : public KindsTest {
 protected:
  using Boss = Noting<CPropRoofTopNimbrel>;
  using Dish = Noting<CPropRoofTopSatellite>;

  void TearDown() override {
    player->m_xStateSystem.m_currentState = nullptr;
    KindsTest::TearDown();
  }
  /// The roof-top manager node (its class's charge time given) with the boss's laser.
  CFWorldNode* MakeManager(float chargeTime = 3.0f) {
    CPropBase* m = AddBare(new ("File", 0, 0x1001) CPropBase(), "manager");
    CIECRoofTopManager* info = new ("File", 0, 0x1001) CIECRoofTopManager();
    info->nimbrelChargeTime = chargeTime;
    m->entityClass = info;
    laser = AddBare(new ("File", 0, 0x1001) CFxLazer(), "laser");
    info->nimbrelLaserEffect.nodeCrc = gametest::N("laser");
    info->nimbrelLaserEffect.nodePtr = laser;
    return m;
  }
  /// The boss at the origin facing +z, on the manager, wearing the actor given (none by default);
  /// fixed up.
  Boss* MakeBoss(const char* name = "boss", EPSENimbrelBossLevel level = EPSENIMBREL_BOSS_LEVEL_ROOFTOP_1A,
                 NodeActor* actor = nullptr) {
    CFWorldNode* manager = MakeManager();
    Boss* b = Kind<CPropRoofTopNimbrel, CIECRoofTopNimbrel>(name);
    if (actor) actor->GiveTo(b);
    CECRoofTopNimbrel* info = static_cast<CECRoofTopNimbrel*>(b->entityClass);
    info->roofTopManager.nodeCrc = gametest::N("manager");
    info->roofTopManager.nodePtr = manager;
    info->level = level;
    info->trackPlayer = 0;
    Fix(b);
    return b;
  }
  /// A dish of the boss at (x, 0, z) in the state given; fixed up.
  Dish* MakeDish(const char* name, CPropCharacter* boss, ESatelliteState state = ESATELLITESTATE_NONE, float x = 0.0f,
                 float z = 0.0f, const char* bossName = "boss") {
    Dish* d = Kind<CPropRoofTopSatellite, CIECRoofTopSatellite>(name, x, z);
    CECRoofTopSatellite* info = static_cast<CECRoofTopSatellite*>(d->entityClass);
    if (boss) info->giantNimbrel.nodeCrc = gametest::N(bossName), info->giantNimbrel.nodePtr = boss;
    Fix(d);
    d->m_eState = state;
    return d;
  }
  /// A group of `slots` slots, all used, filled with the nodes given (null: an empty slot).
  CFWorldNodeGroup* Group(const char* name, std::initializer_list<CFWorldNode*> members) {
    CFWorldNodeGroup* group = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), name);
    const int slots = (int)members.size();
    group->nodePtrs = (CFWorldNode**)bkHeapAlloc((unsigned)(slots ? slots : 1) * sizeof(CFWorldNode*), "File", 0, 0x1001);
    int i = 0;
    for (CFWorldNode* m : members) group->nodePtrs[i++] = m;
    group->maxGroupItems = slots;
    group->lastUsedItem = slots - 1;
    return group;
  }
  /// The player in that state of its own.
  void PlayerIn(Util_CState& state, const char* name) {
    if (!state.m_stateSystem) state.Setup(name, &player->m_xStateSystem);
    player->m_xStateSystem.m_currentState = &state;
  }
  static qftools::WsActionEntry E(const char* action) { return qftools::WsActionEntry(action); }
  static qftools::WsActionEntry OnBoss(const char* action, const char* boss = "boss") {
    return qftools::WsActionEntry(action).Set("nimbrelBoss", {gametest::Nd(boss)});
  }

  CFxLazer* laser = nullptr;
};

}  // namespace enemytest
