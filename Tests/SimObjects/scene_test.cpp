// A small physics scene read from a world script and run frame by frame through the world: the box
// falls onto the floor and comes to rest with its node following its body, and the second box swings
// on its hinge; every run gives the same poses.
#include <gtest/gtest.h>

#include <math.h>

#include "../WorldRuntime/load_support.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeJoint.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/SimEntityClasses.h"
#include "worldScriptWriterPhysics.h"
#include "worldScriptWriterSimObjects.h"

namespace {

using namespace qftools;

class PhysicsScene : public worldtest::LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    frShutdownEntityClassTables();
    frAddEngineEntityClassDescriptors();
    ASSERT_TRUE(frInitEntityClassTables(EFENTITYCLASSID_NOOF));
    savedSeconds = CFSystem::deltaTSeconds, saved60ths = CFSystem::deltaT60ths;
    CFSystem::deltaTSeconds = 1.0f / 50, CFSystem::deltaT60ths = 60.0f / 50;
  }
  void TearDown() override {
    CFSystem::deltaTSeconds = savedSeconds, CFSystem::deltaT60ths = saved60ths;
    LoadTest::TearDown();
  }
  static WsWorld Scene() {
    WsWorld w;
    WsSector main;
    main.name = "World";
    WsNode sim;
    sim.keyword = "simulation";
    sim.name = "Physics";
    SimulationRecordDesc tuning;
    tuning.method = 3;  // the constraint solver
    tuning.disabling = 0;
    // The game's sub-step: a body at rest gains more than the world's least speed in one sub-step.
    tuning.subStepsPerSecond = 150;
    WriteSimulationRecord(sim.kindData, tuning);
    sim.children = PhysicsSceneNodes();
    main.nodes = {sim};
    w.sectors = {main};
    return w;
  }
  template <class T>
  T* Node(const char* name) {
    CFWorldNode* n = world->FindNode(name, nullptr, 1);
    return n ? dynamic_cast<T*>(n) : nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ++bFlipCount;
      world->Update();
    }
  }
  float savedSeconds = 0, saved60ths = 0;
};

TEST_F(PhysicsScene, TheBoxFallsAndRestsAndTheSwingTurnsOnItsHinge) {
  std::vector<float> firstRun;
  for (int run = 0; run < 2; ++run) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(binary ? "binary" : "text");
      NewWorld(Scene(), binary);
      Load();
      ASSERT_EQ(world->parseStatus, EFPARSESTATUS_SUCCESS);
      auto* crate = Node<CFWorldNodeSimulationObject>("Crate");
      auto* swing = Node<CFWorldNodeSimulationObject>("Swing");
      auto* floor = Node<CFWorldNodeSimulationObject>("Floor");
      auto* hinge = Node<CFWorldNodeJoint>("Hinge");
      ASSERT_TRUE(crate && swing && floor && hinge);
      ASSERT_NE(crate->body, nullptr);
      ASSERT_NE(crate->simulationNode, nullptr) << "joined the simulation above it";
      ASSERT_NE(floor->body, nullptr);
      EXPECT_EQ(floor->body->collision->mass, 0.0f);
      ASSERT_NE(hinge->joint, nullptr) << "made once both boxes had bodies";
      EXPECT_EQ(hinge->joint->simulation, crate->body->simulation);
      Frames(200);
      EXPECT_NEAR(crate->transform->position[1], crate->body->position[1], 0.05f) << "the node follows its body";
      EXPECT_LT(crate->body->position[1], 1.5f) << "fallen onto the floor";
      EXPECT_GT(crate->body->position[1], 0.2f);
      float drift = 0;
      const float y = crate->body->position[1];
      for (int i = 0; i < 20; ++i) {
        Frames(1);
        drift = fmaxf(drift, fabsf(crate->body->position[1] - y));
      }
      EXPECT_LT(drift, 0.02f) << "at rest";
      // The swing stays a hinge's length from the crate's anchor.
      float d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const float d = swing->body->position[k] - crate->body->position[k];
        d2 += d * d;
      }
      EXPECT_NEAR(sqrtf(d2), 2.0f, 0.3f);
      std::vector<float> poses = {crate->body->position[0], crate->body->position[1], swing->body->position[0],
                                  swing->body->position[1]};
      if (firstRun.empty())
        firstRun = poses;
      else
        EXPECT_EQ(poses, firstRun) << "every run the same";
    }
  }
}

}  // namespace
