// The simulation node: its 33-row record makes and tunes the world (create flags, solver size,
// scaling), the step takes the frame time up to the longest step, a clone gets a world of its own, and
// the lookup of the simulation a node joins.
#include <cmath>
#include <functional>

#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "node_support.h"
#include "worldScriptWriterPhysics.h"

using qftools::SimulationRecordDesc;
using qftools::WorldScript;
using namespace worldtest;

namespace {

class SimulationNodeTest : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    savedDelta = CFSystem::deltaTSeconds;
  }
  void TearDown() override {
    CFSystem::deltaTSeconds = savedDelta;
    NodeTest::TearDown();
  }
  /// A simulation node read from the record; the record must end where the data does unless the load
  /// failed.
  CFWorldNodeSimulation* Read(const SimulationRecordDesc& desc, bool binary = false, const char* name = "physics",
                              CFWorldNode* parent = nullptr) {
    WorldScript s;
    qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
    qftools::WriteSimulationRecord(s, desc);
    s.Word("next");
    return ReadScript(s, binary, name, parent);
  }
  CFWorldNodeSimulation* ReadScript(const WorldScript& s, bool binary, const char* name = "physics",
                                    CFWorldNode* parent = nullptr) {
    CFWorldNodeSimulation* node = Add(new ("File", 0, 0x1001) CFWorldNodeSimulation(), name, parent);
    script = Form(s, binary);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    world->parseStatus = EFPARSESTATUS_PARSING;
    node->ParseNode(world);
    if (world->parseStatus != EFPARSESTATUS_FAILED) {
      char token[32];
      world->fGetNextToken(token, sizeof token);
      EXPECT_STREQ(token, "next") << "the record was read whole";
    }
    return node;
  }
  float savedDelta = 0.0f;
};

}  // namespace

TEST_F(SimulationNodeTest, TheRowsGiveTheCreateFlagsAndTheSolverSize) {
  const struct {
    const char* name;
    std::function<void(SimulationRecordDesc&)> set;
    unsigned int createFlags;  // without the caller-storage bit
    int matrixSize;
  } cases[] = {
      {"no solver rows at all, 2 joints: 6 rows a joint", [](SimulationRecordDesc& d) {
         d.noCollisionRows = d.noJointRows = 1;
         d.maxJoints = 2;
       }, 0x430, 12},
      {"1 joint with collision rows: raised to 10", [](SimulationRecordDesc& d) { d.maxJoints = 1; }, 0x40C, 10},
      {"no joint rows only: matrices still sized", [](SimulationRecordDesc& d) {
         d.noJointRows = 1;
         d.maxJoints = 3;
       }, 0x42C, 18},
      {"the solver's own joint count wins", [](SimulationRecordDesc& d) {
         d.maxJoints = 1;
         d.solverJoints = 4;
       }, 0x40C, 24},
      {"an explicit matrix size", [](SimulationRecordDesc& d) { d.matrixSize = 7; }, 0x40C, 7},
      {"disabling 0: none automatic", [](SimulationRecordDesc& d) { d.disabling = 0; }, 0x44C, 48},
      {"disabling 1: quick", [](SimulationRecordDesc& d) { d.disabling = 1; }, 0x48C, 48},
      {"impulses without penetration: no contacts", [](SimulationRecordDesc& d) { d.method = 5; }, 0xC0C, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimulationRecordDesc d;
    c.set(d);
    CFWorldNodeSimulation* node = Read(d);
    ASSERT_TRUE(node->HasSimulation());
    EXPECT_EQ(node->createFlags & ~(unsigned int)BSIMCREATE_CALLERSTORAGE, c.createFlags);
    EXPECT_EQ(node->matrixSize, c.matrixSize);
    EXPECT_EQ(node->feSimulationNode, (void*)node);
    node->Delete();
  }
}

TEST_F(SimulationNodeTest, TheTuningIsScaledByTheWorldsUnits) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    world->unitsPerMetre = 100.0f;
    SimulationRecordDesc d;
    d.gravity[1] = -10.0f;
    d.subStepsPerSecond = 200.0f;
    d.lowestFrameRate = 20.0f;
    d.maxCollisions = 40;
    d.maxBodies = 12;
    d.maxJoints = 3;
    d.maxPointsPerContact = 6;
    d.maxSpeed = 5.0f;
    d.maxAngularVelocity = 30.0f;
    d.fluidViscosity = 0.5f;
    d.contactSpringFactor = 2.0f;
    d.disableVelocity = 0.2f;
    d.disableAcceleration = 3.0f;
    d.stableVelocity = 1;
    d.stableTimeOut = 0.0f;  // no time-out: the stable-velocity switch alone turns it on
    d.stableDistance = 0.5f;
    d.row12 = 0;
    CFWorldNodeSimulation* node = Read(d, binary);
    ASSERT_TRUE(node->HasSimulation());
    EXPECT_FLOAT_EQ(node->gravity[1], -1000.0f);
    EXPECT_FLOAT_EQ(node->maxTimestep, 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(node->subStep, 1.0f / 200.0f);
    EXPECT_EQ(node->maxCollisions, 40);
    EXPECT_EQ(node->maxBodies, 12);
    EXPECT_EQ(node->maxJoints, 3);
    EXPECT_EQ(node->maxPointsPerContact, 6);
    EXPECT_FLOAT_EQ(node->maxSpeed, 500.0f);
    EXPECT_FLOAT_EQ(node->maxAngVel, 30.0f);
    EXPECT_FLOAT_EQ(node->globalFluidViscosity, 0.5f);
    EXPECT_FLOAT_EQ(node->softContactSpring, 4000.0f) << "twice the default";
    EXPECT_FLOAT_EQ(node->disablingVelSqrd, 20.0f * 20.0f);
    EXPECT_FLOAT_EQ(node->disablingAccSqrd, 300.0f * 300.0f);
    EXPECT_FLOAT_EQ(node->stableVelocityMaxDistanceSqrd, 50.0f * 50.0f);
    EXPECT_TRUE(node->_TBSimulation::flags & BSIMFLAG_STABLEVELOCITY);
    EXPECT_FALSE(node->_TBSimulation::flags & 0x200000u);
    EXPECT_TRUE(node->constraintFlags & 0x10u) << "row 12 of 0 sets it";
    EXPECT_TRUE(node->pollFlags.postUpdate);
    EXPECT_FALSE(node->pollFlags.testVisibility);
    EXPECT_TRUE(sector->dirtyNodePolls & (0x80000000u >> EFWORLDNODETYPE_SIMULATION));
    node->Delete();

    // Thresholds given in world units are taken as they stand; the stable-velocity switch off wins over
    // a time-out.
    d.thresholdsInWorldUnits = 1;
    d.stableVelocity = 0;
    d.stableTimeOut = 2.0f;
    d.row12 = 1;
    node = Read(d, binary);
    EXPECT_FLOAT_EQ(node->disablingVelSqrd, 0.2f * 0.2f);
    EXPECT_FLOAT_EQ(node->stableVelocityMaxDistanceSqrd, 0.25f);
    EXPECT_FALSE(node->_TBSimulation::flags & BSIMFLAG_STABLEVELOCITY);
    EXPECT_TRUE(node->_TBSimulation::flags & 0x200000u);
    EXPECT_FALSE(node->constraintFlags & 0x10u);
    node->Delete();
    world->unitsPerMetre = 1.0f;
  }
}

TEST_F(SimulationNodeTest, AStepTakesTheFrameTimeUpToTheLongestStep) {
  const struct {
    float lowestFrameRate, frame, step;
  } cases[] = {{30.0f, 0.1f, 1.0f / 30.0f}, {30.0f, 0.02f, 0.02f}, {0.0f, 0.1f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lowestFrameRate);
    SimulationRecordDesc d;
    d.lowestFrameRate = c.lowestFrameRate;
    CFWorldNodeSimulation* node = Read(d);
    CFSystem::deltaTSeconds = c.frame;
    const int subSteps = node->SimulationStep();
    EXPECT_FLOAT_EQ(node->stepSize, c.step);
    EXPECT_EQ(subSteps, (int)(c.step * 240.0f + 0.5f)) << "sub-steps of 1/240 s";
    node->Delete();
  }
  CFWorldNodeSimulation bare;
  EXPECT_EQ(bare.SimulationStep(), 0) << "a node without a world steps nothing";
}

TEST_F(SimulationNodeTest, TheSectorStepsItsSimulationsAtTheEndOfItsUpdate) {
  CFWorldNodeSimulation* node = Read(SimulationRecordDesc());
  node->nodeFlags.enabled = 1;
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  node->timeStepAt = 0.0f;
  sector->UpdateNodes();
  sector->PostUpdateNodes();
  EXPECT_EQ(node->timeStepAt, 0.0f);
  sector->EndUpdate();
  EXPECT_NEAR(node->timeStepAt, 1.0f / 60.0f, 1e-6);
  node->Delete();
}

TEST_F(SimulationNodeTest, ACloneGetsAWorldOfItsOwnWithTheSameTuning) {
  SimulationRecordDesc d;
  d.maxCollisions = 20;
  d.maxJoints = 2;
  d.lowestFrameRate = 25.0f;
  d.contactSpringFactor = 0.5f;
  CFWorldNodeSimulation* node = Read(d);
  node->maxSpeed = 77.0f;
  CFWorldNode* copy = node->ReplicateNode(nullptr, sector, EFWORLDNODEATTACH_SIBLING, "_copy", 0, 0);
  CFWorldNodeSimulation* clone = dynamic_cast<CFWorldNodeSimulation*>(copy);
  ASSERT_NE(clone, nullptr);
  ASSERT_TRUE(clone->HasSimulation());
  EXPECT_NE(clone->block, node->block);
  EXPECT_NE(clone->space, node->space);
  EXPECT_EQ(clone->feSimulationNode, (void*)clone);
  EXPECT_EQ(clone->maxCollisions, 20);
  EXPECT_EQ(clone->matrixSize, node->matrixSize);
  EXPECT_EQ(clone->createFlags, node->createFlags);
  EXPECT_EQ(clone->maxTimestep, node->maxTimestep);
  EXPECT_EQ(clone->softContactSpring, node->softContactSpring);
  EXPECT_EQ(clone->maxSpeed, 77.0f);
  EXPECT_EQ(clone->_TBSimulation::flags, node->_TBSimulation::flags);
  EXPECT_EQ(clone->gravity[1], node->gravity[1]);
  clone->Delete();
  node->Delete();
}

TEST_F(SimulationNodeTest, MalformedRecordsFailTheLoadAndMakeNoWorld) {
  const struct {
    const char* name;
    std::function<void(WorldScript&)> write;
  } cases[] = {
      {"cut after the gravity", [](WorldScript& s) { s.Float(0).Float(-9.8f).Float(0); }},
      {"cut before the last row", [](WorldScript& s) {
         WorldScript whole;
         qftools::WriteSimulationRecord(whole, SimulationRecordDesc());
         for (const auto& t : whole.Tokens())
           if (t.kind != qftools::WsKind::LineEnd && s.TokenCount() < 32) {
             if (t.kind == qftools::WsKind::Float) s.Float(t.f);
             else s.Int(t.value);
           }
       }},
      {"a word where the method belongs", [](WorldScript& s) {
         s.Float(0).Float(-9.8f).Float(0).Float(1).Float(240).Float(30).Word("impulse");
       }},
      {"a float where the method belongs", [](WorldScript& s) {
         s.Float(0).Float(-9.8f).Float(0).Float(1).Float(240).Float(30).Float(2.5f);
       }},
  };
  for (bool binary : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      WorldScript s;
      qftools::WriteNodeRecord(s, qftools::NodeRecordDesc());
      c.write(s);
      testing::internal::CaptureStderr();
      CFWorldNodeSimulation* node = ReadScript(s, binary);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      EXPECT_FALSE(node->HasSimulation());
      node->Delete();
    }
  const struct {
    const char* name;
    std::function<void(SimulationRecordDesc&)> spoil;
  } ranges[] = {
      {"method 9", [](SimulationRecordDesc& d) { d.method = 9; }},
      {"negative method", [](SimulationRecordDesc& d) { d.method = -1; }},
      {"negative maximum collisions", [](SimulationRecordDesc& d) { d.maxCollisions = -4; }},
      {"negative maximum bodies", [](SimulationRecordDesc& d) { d.maxBodies = -1; }},
      {"huge maximum joints", [](SimulationRecordDesc& d) { d.maxJoints = 0x7FFFFFFF; }},
      {"huge maximum collisions", [](SimulationRecordDesc& d) { d.maxCollisions = 50000000; }},
      {"huge solver matrix", [](SimulationRecordDesc& d) { d.matrixSize = 100000; }},
      {"no sub-steps", [](SimulationRecordDesc& d) { d.subStepsPerSecond = 0; }},
      {"sub-steps past the solver's rate", [](SimulationRecordDesc& d) { d.subStepsPerSecond = 2.4e29f; }},
      {"sub-steps not a number", [](SimulationRecordDesc& d) { d.subStepsPerSecond = std::nanf(""); }},
      {"negative lowest frame rate", [](SimulationRecordDesc& d) { d.lowestFrameRate = -30; }},
  };
  for (bool binary : {false, true})
    for (const auto& c : ranges) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
      SimulationRecordDesc d;
      c.spoil(d);
      testing::internal::CaptureStderr();
      CFWorldNodeSimulation* node = Read(d, binary);
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
      EXPECT_NE(log.find("simulation record"), std::string::npos) << log;
      EXPECT_FALSE(node->HasSimulation());
      node->Delete();
    }
}

TEST_F(SimulationNodeTest, ANodeJoinsItsNearestSimulationAncestorElseTheWorldSectorsFirst) {
  world->worldSector = sector;
  EXPECT_EQ(frFindSimulationNode(AddNode("alone")), nullptr) << "no simulation at all";
  CFWorldNodeSimulation* top = Read(SimulationRecordDesc(), false, "top");
  TestNode* group = AddNode("group");
  CFWorldNodeSimulation* inner = Read(SimulationRecordDesc(), false, "inner", group);
  TestNode* deep = AddNode("deep", AddNode("middle", inner));
  EXPECT_EQ(frFindSimulationNode(deep), inner);
  EXPECT_EQ(frFindSimulationNode(inner), inner) << "a simulation node is its own";
  EXPECT_EQ(frFindSimulationNode(group), frFindSimulationNode(AddNode("other")))
      << "without an ancestor: the world sector's first";
  EXPECT_TRUE(frFindSimulationNode(group) == top || frFindSimulationNode(group) == inner);
  EXPECT_EQ(frFindSimulationNode(group), (CFWorldNodeSimulation*)sector->firstNodeOfType[EFWORLDNODETYPE_SIMULATION]);
  // A node of another sector without an ancestor joins the world sector's first too.
  CFWorldSector* east = NewSector("East");
  TestNode* far = Add(new ("File", 0, 0x1001) TestNode(), "far", nullptr, east);
  EXPECT_EQ(frFindSimulationNode(far), frFindSimulationNode(group));
  EXPECT_EQ(frFindSimulationNode(nullptr, east), frFindSimulationNode(group)) << "the sector given";
  world->worldSector = nullptr;
}
