// A winch from a world script: a level loads an object mover and the motion-controlled gate it names
// through the game's node classes and their entity classes; operated frame by frame, the gate reaches
// its end and locks, its completion actions show a hidden flag, and the mover locks after it and runs
// its activated actions to their end.
#include <gtest/gtest.h>

#include "game_world_support.h"

#include "Game/CGameMode_World.h"
#include "Game/GameNode.h"
#include "Props/CPropMotionControlledObject.h"
#include "Props/CPropObjectMover.h"
#include "feCore/CFSystem.h"
#include "sampleWorldWriter.h"
#include "worldScriptWriterEntityClasses.h"
#include "worldScriptWriterSimObjects.h"

namespace {

using qftools::WsFieldValue;
using qftools::WsNode;

// A name travels as a number in a script field; a double holds every 32-bit CRC exactly, where a
// float would round the larger ones.
double NameCrc(const char* name) { return (double)bkStringLwrCRC(name, 0); }

/// A game node of the class, with its entity class's values, and no body.
WsNode GameNode(const char* name, const char* className, const char* entityClass,
                const std::map<std::string, WsFieldValue>& values) {
  WsNode n = qftools::SamplePlacedNode("simulation_object", name, 0, 0, 0);
  n.record.isStatic = 0;
  n.className = className;
  // The row found is dereferenced at once, so entityClass has to be a name the table knows.
  n.entityClass = qftools::EntityClassRecord(*qftools::WsFindEntityClassRow(entityClass), values);
  qftools::SimObjectRecordDesc sim;
  sim.type = 2;  // no body
  qftools::WriteSimObjectRecord(n.kindData, sim);
  return n;
}

class MachinesWorld : public gameworldtest::GameClassesTest {
 protected:
  void SetUp() override {
    GameClassesTest::SetUp();
    // The factories have to stand before a script loads: they turn a className such as
    // "CPropObjectMover" into the game's own node, which the test's dynamic_casts rely on.
    for (const TGameNodeRegistration& r : g_gameNodeRegistrations) frRegisterNodeFactory(r.className, r.factory);
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
    // The frame step is a static shared with every other test, so it is kept here and put back in
    // TearDown. Fixed at 1, it makes the count of frames repeatable.
    savedDelta = CFSystem::deltaT60ths;
    CFSystem::deltaT60ths = 1.0f;
  }
  void TearDown() override {
    CFSystem::deltaT60ths = savedDelta;
    GameClassesTest::TearDown();
  }
  float savedDelta = 1.0f;
};

}  // namespace

TEST_F(MachinesWorld, AScriptedWinchOperatedToItsEndLocksAndItsGateShowsTheFlag) {
  qftools::WsWorld w = worldtest::SmallWorld();
  // The field value below takes only this list's address, so the list has to outlive the use of
  // the gate's values; the same holds for the winch's activated list.
  qftools::WsActionList completion = {qftools::WsActionEntry("faShowNode").Set("nodeName", {NameCrc("Flag")}).Set("visible", {1})};
  std::map<std::string, WsFieldValue> gate;
  gate["movementControlled"].numbers = {1};
  gate["motionVector"].numbers = {0, 5, 0};
  gate["movementSpeed"].numbers = {1.0};
  gate["movementLerp"].numbers = {0.25};
  gate["lockAtEnd"].numbers = {1};
  gate["completionActions"].list = &completion;
  qftools::WsActionList activated = {qftools::WsActionEntry("faShowNode").Set("nodeName", {NameCrc("Banner")}).Set("visible", {1})};
  std::map<std::string, WsFieldValue> winch;
  winch["movableObject1"].numbers = {NameCrc("Gate")};
  winch["lockAtEnd"].numbers = {1};
  winch["activatedActions"].list = &activated;
  WsNode flag = qftools::SamplePlacedNode("refpoint", "Flag", 0, 0, 0);
  flag.record.visible = 0;
  // The copy is hidden too, so each node can only be seen once its own action list has run: Flag
  // for the gate, Banner for the winch.
  WsNode banner = flag;
  banner.name = "Banner";
  w.sectors[0].nodes.push_back(GameNode("Gate", "CPropMotionControlledObject", "Motion Controlled Object", gate));
  w.sectors[0].nodes.push_back(GameNode("Winch", "CPropObjectMover", "Object Mover", winch));
  w.sectors[0].nodes.push_back(flag);
  w.sectors[0].nodes.push_back(banner);
  qftools::WorldScript script;
  qftools::WriteWorld(script, w);
  // Each form gets its own level, so the second pass starts again with an unlocked winch and
  // hidden nodes.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    std::vector<unsigned char> data = worldtest::Form(script, binary);
    CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
    worldtest::HoldScript(level, data);
    g_globalData.m_pxCurrentLevel = level;
    // DUBIOUS does not end this loop: a load that stays there uses up its 400 updates and fails
    // the assertion after it.
    for (int i = 0; i < 400 && level->parseStatus != EFPARSESTATUS_SUCCESS && level->parseStatus != EFPARSESTATUS_FAILED;
         ++i)
      level->Update();
    ASSERT_EQ(level->parseStatus, EFPARSESTATUS_SUCCESS);
    auto* mover = dynamic_cast<CPropObjectMover*>(level->FindNodeByCrc(bkStringLwrCRC("Winch", 0), nullptr, 1).node);
    auto* object = dynamic_cast<CPropMotionControlledObject*>(level->FindNodeByCrc(bkStringLwrCRC("Gate", 0), nullptr, 1).node);
    CFWorldNode* shown = level->FindNodeByCrc(bkStringLwrCRC("Flag", 0), nullptr, 1).node;
    CFWorldNode* raised = level->FindNodeByCrc(bkStringLwrCRC("Banner", 0), nullptr, 1).node;
    ASSERT_TRUE(mover && object && shown && raised);
    EXPECT_EQ(mover->m_unActiveObjects, 1u);
    EXPECT_EQ(mover->GetOperationCharacterAnim(), EPSEOVERLAY_ANIM_ID_WALK_OPERATE) << "a winch";
    EXPECT_EQ(shown->nodeFlags.visible, 0u);
    int frames = 0;
    // The mover updates before the gate. The gate arrives in its own update of frame 4 (4 x 0.25 =
    // 1), after the mover has looked, so the mover locks in frame 5. The cap of 100 ends the loop
    // if the lock never comes.
    while (!mover->m_boLock && frames < 100) {
      mover->OperateEx(1.0f);
      mover->Update();
      object->Update();
      ++frames;
    }
    EXPECT_EQ(mover->m_boLock, 1);
    EXPECT_EQ(object->m_unControlFlags.boLocked, 1u);
    EXPECT_EQ(frames, 5) << "4 frames of 0.25, then the mover sees the end";
    // Nobody operates the winch any more; plain updates alone have to carry both action lists to
    // their end.
    for (int i = 0; i < 3; ++i) {
      mover->Update();
      object->Update();
    }
    EXPECT_EQ(shown->nodeFlags.visible, 1u) << "the gate's completion actions ran";
    EXPECT_EQ(object->m_boUpdateActionList, 0);
    EXPECT_EQ(raised->nodeFlags.visible, 1u) << "the mover's activated actions ran";
    EXPECT_EQ(mover->m_boActivatedActionsComplete, 1) << "to their end";
    // Cleared before the delete, so the global data never points at a freed level.
    g_globalData.m_pxCurrentLevel = nullptr;
    delete level;
  }
}
