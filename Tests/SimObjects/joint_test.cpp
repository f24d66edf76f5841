// The joint node: its record (limits in degrees, the planar normal, axes outside 0..2 refused), the
// parameters each kind gets, joints postponed until a body loads, and rigid or soft solving by the
// camera's distance; malformed records refused.
#include <gtest/gtest.h>

#include <float.h>

#include "feCore/CFCamera.h"
#include "simobject_support.h"
#include "worldScriptWriterSimObjects.h"

namespace {

using namespace qftools;
using namespace simtest;

// The tests here parse a written joint record into a new node, link object1 and object2 by hand
// and then call CreateJoint, so parsing and building can be checked apart. The boxes come from
// TwoBoxes, and CreateJoint needs their bodies.
class JointTest : public SimObjectTest {
 protected:
  /// Reads the common node record and the joint's; the joint node at the top of the sector.
  CFWorldNodeJoint* ParseJoint(const JointRecordDesc& d, bool binary = true, const char* name = nullptr) {
    // The counter is static, so each joint left unnamed gets a name of its own, also when one test
    // parses several in a loop.
    static int count = 0;
    std::string n = name ? name : "joint" + std::to_string(count++);
    CFWorldNodeJoint* j = Add(new ("File", 0, 0x1001) CFWorldNodeJoint(), n.c_str());
    WorldScript s;
    WriteNodeRecord(s, NodeRecordDesc());
    WriteJointRecord(s, d);
    // This word is a sentinel. If ParseNode reads one field too few or too many, the token fetched
    // after it is no longer "next".
    s.Word("next");
    script = worldtest::Form(s, binary);
    // The world is handed a pointer into script, which belongs to the fixture and so outlives this
    // function.
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = binary;
    // ParseNode is called directly, without a load around it, so the state of a load in progress
    // is set by hand.
    world->parseStatus = EFPARSESTATUS_PARSING;
    j->ParseNode(world);
    char token[32];
    world->fGetNextToken(token, sizeof token);
    EXPECT_STREQ(token, "next") << "the record was read whole";
    return j;
  }
  /// Two boxes at the origin and at (0, -2, 0) in a simulation.
  void TwoBoxes() {
    // The simulation is made first: the boxes have no simulation above them and join the first one
    // in the sector.
    sim = Simulation();
    a = Object("a", Box(1, 1, 1), 0, 0, 0);
    a->FixupBody();
    b = Object("b", Box(1, 1, 1), 0, -2, 0);
    b->FixupBody();
  }
  CFWorldNodeSimulation* sim = nullptr;
  CFWorldNodeSimulationObject *a = nullptr, *b = nullptr;
};

TEST_F(JointTest, AnglePairsOfZeroAreUnlimited) {
  JointRecordDesc d;
  // Only a pair with both ends at 0 means unlimited. The angles 0 and 10 stay a limit, 0 to about
  // 0.1745 radians, while the twist pair of 0 and 0 turns into FLT_MAX at both ends.
  d.minAngle = 0, d.maxAngle = 10, d.minTwist = 0, d.maxTwist = 0;
  for (bool binary : {false, true}) {
    CFWorldNodeJoint* j = ParseJoint(d, binary);
    EXPECT_FLOAT_EQ(j->minAngle, 0.0f);
    EXPECT_FLOAT_EQ(j->maxAngle, 10 * 0.017453292f);
    EXPECT_EQ(j->minTwist, FLT_MAX) << "0 and 0: no limit, not a locked one";
    EXPECT_EQ(j->maxTwist, FLT_MAX);
  }
}

TEST_F(JointTest, APlanarJointTakesTheThirdAxisAsItsNormal) {
  JointRecordDesc d;
  d.jointType = EBJOINT_PLANAR;
  // The normal is the axis the pair leaves over: 3 - 0 - 2 = 1. It replaces body1Axis1, and
  // body1Axis2 keeps its 2.
  d.body1Axis1 = 0, d.body1Axis2 = 2;
  CFWorldNodeJoint* j = ParseJoint(d);
  EXPECT_EQ(j->body1Axis1, 1);
  EXPECT_EQ(j->body1Axis2, 2);
}

TEST_F(JointTest, AxesOutsideTheThreeMakeNoJoint) {
  // The planar rows give a pair whose third axis is 3 - a1 - a2: 0 and 0 make 3, 2 and 2 make -1,
  // both refused, while 2 and 0 make 1. The 256 row would turn into 0 if cut to a byte, so the
  // range has to be checked on the whole integer.
  struct Case {
    const char* name;
    int type, a1, a2, a3;
    bool made;
  } cases[] = {
      {"in range", EBJOINT_HINGE, 0, 1, 2, true},
      {"3", EBJOINT_HINGE, 3, 1, 2, false},
      {"negative", EBJOINT_HINGE, 0, -1, 2, false},
      {"a byte's worth out", EBJOINT_LIMITEDBALLANDSOCKET, 0, 1, 127, false},
      {"wrapping into range as a byte", EBJOINT_HINGE, 256, 1, 2, false},
      {"a planar pair giving axis 3", EBJOINT_PLANAR, 0, 0, 2, false},
      {"a planar pair giving axis -1", EBJOINT_TWISTABLEPLANAR, 2, 2, 0, false},
      {"a planar pair giving axis 1", EBJOINT_PLANAR, 2, 0, 0, true},
  };
  TwoBoxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JointRecordDesc d;
    d.jointType = c.type;
    d.object1CRC = a->crc;
    d.object2CRC = b->crc;
    d.body1Axis1 = c.a1, d.body1Axis2 = c.a2, d.body2Axis1 = c.a3;
    // All cases share one world, so the count starts again at zero and a warning found below
    // belongs to this record.
    world->parseWarnings = 0;
    // The capture covers both parsing and creation, so it does not matter which of the two logs
    // the refusal.
    testing::internal::CaptureStderr();
    CFWorldNodeJoint* j = ParseJoint(d);
    j->object1 = a, j->object2 = b;
    j->CreateJoint(world);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(j->joint != nullptr, c.made);
    if (!c.made) {
      EXPECT_GT(world->parseWarnings, 0);
      EXPECT_NE(log.find("CFWorldNodeJoint"), std::string::npos) << log;
    } else {
      ASSERT_NE(j->joint, nullptr);
      EXPECT_EQ(j->joint->simulation, static_cast<_TBSimulation*>(sim));
    }
  }
}

TEST_F(JointTest, ALineJointCentresItsAnchorOnTheTravel) {
  TwoBoxes();
  JointRecordDesc d;
  d.jointType = EBJOINT_LINE;
  // The middle of the travel is (-2 + 4) / 2 = 1 and half its range is (4 - -2) / 2 = 3.
  d.minDist1 = -2, d.maxDist1 = 4;
  CFWorldNodeJoint* j = ParseJoint(d);
  j->object1 = a, j->object2 = b;
  j->CreateJoint(world);
  ASSERT_NE(j->joint, nullptr);
  EXPECT_NEAR(j->joint->bodyP[0][1], 1.0f, 1e-5f) << "moved by the mid-point along the second axis (Y)";
  EXPECT_NEAR(j->joint->bodyP[0][0], 0.0f, 1e-5f);
  // With the anchor moved to 1, a single limit of 3 either way gives back the travel from -2 to 4.
  EXPECT_FLOAT_EQ(j->joint->maxDist[2], 3.0f) << "half range";
}

TEST_F(JointTest, WithoutASecondObjectTheJointHoldsToTheWorld) {
  TwoBoxes();
  JointRecordDesc d;
  d.jointType = EBJOINT_BALLANDSOCKET;
  // With no second body the second offset ends up unchanged in bodyP[1], as a point in the world.
  // Three different values would show swapped components.
  d.offset2Position[0] = 5, d.offset2Position[1] = 6, d.offset2Position[2] = 7;
  CFWorldNodeJoint* j = ParseJoint(d);
  j->object1 = a;
  j->CreateJoint(world);
  ASSERT_NE(j->joint, nullptr);
  EXPECT_EQ(j->joint->body2, nullptr);
  EXPECT_FLOAT_EQ(j->joint->bodyP[1][0], 5.0f);
  EXPECT_FLOAT_EQ(j->joint->bodyP[1][1], 6.0f);
  EXPECT_FLOAT_EQ(j->joint->bodyP[1][2], 7.0f);
}

TEST_F(JointTest, KindsTheNodeDoesNotMakeLeaveItWithout) {
  TwoBoxes();
  // Both boxes have bodies, so a missing joint here comes from the kind and not from a
  // postponement.
  for (int type : {EBJOINT_PERPENDICULAR, EBJOINT_FIXEDDIRECTION, EBJOINT_SLIDINGHINGE, EBJOINT_TWISTINGHINGE,
                   EBJOINT_WHEEL, EBJOINT_PRISMATIC, EBJOINT_LIMITEDPRISMATIC, EBJOINT_SPRUNGPRISMATIC,
                   EBJOINT_SPRING, EBJOINT_FASTSPRING, EBJOINT_SUSPENSION}) {
    JointRecordDesc d;
    d.jointType = type;
    CFWorldNodeJoint* j = ParseJoint(d);
    j->object1 = a, j->object2 = b;
    j->CreateJoint(world);
    EXPECT_EQ(j->joint, nullptr) << type;
  }
}

TEST_F(JointTest, AnObjectWithoutABodyPostponesTheJointUntilItLoads) {
  TwoBoxes();
  CFWorldNodeSimulationObject* later = Object("later", Box(1, 1, 1), 0, 3, 0);
  // Object() has already made a body; taking it away leaves a linked node that has none.
  later->DeleteBody();
  JointRecordDesc d;
  CFWorldNodeJoint* j = ParseJoint(d);
  j->object1 = a, j->object2 = later;
  j->CreateJoint(world);
  EXPECT_EQ(j->joint, nullptr);
  // The order matters: the body is made and fixed up first, and UpdateJointNodes(1) then builds
  // the joint that CreateJoint had put off.
  later->CreateBody();
  later->FixupBody();
  later->UpdateJointNodes(1);
  ASSERT_NE(j->joint, nullptr);
  EXPECT_EQ(j->joint->simulation, static_cast<_TBSimulation*>(sim));
  // An argument of 0 takes the joint out of the simulation but keeps it, so j->joint can still be
  // read; 1 puts it back.
  later->UpdateJointNodes(0);
  EXPECT_EQ(j->joint->simulation, nullptr) << "out of the simulation while its object is unloaded";
  later->UpdateJointNodes(1);
  EXPECT_EQ(j->joint->simulation, static_cast<_TBSimulation*>(sim));
  // The body going takes the joint with it; the body back makes it again.
  later->DeleteBody();
  // The node's pointer has to be cleared along with the joint, or the next UpdateJointNodes would
  // work on a dead one.
  EXPECT_EQ(j->joint, nullptr);
  later->CreateBody();
  later->FixupBody();
  later->UpdateJointNodes(1);
  EXPECT_NE(j->joint, nullptr);
}

TEST_F(JointTest, TheJointIsRigidNearTheCameraAndSoftFromTheDistance) {
  TwoBoxes();
  JointRecordDesc d;
  d.maxConstraintDist = 50;
  CFWorldNodeJoint* j = ParseJoint(d);
  // The flag is already set by parsing, before there is a joint.
  EXPECT_TRUE(j->pollFlags.update);
  j->object1 = a, j->object2 = b;
  j->CreateJoint(world);
  ASSERT_NE(j->joint, nullptr);
  CFCamera* camera = new ("File", 0, 0x1001) CFCamera("CFCamera", 0);
  CFTransform view(0);
  camera->transform = &view;
  CFCamera* saved = fCurrentCamera;
  fCurrentCamera = camera;
  // The limit itself counts as soft: 49.9 is rigid and 50.0 is not. The rows alternate so that the
  // flag is seen being cleared as well as set.
  struct Case {
    float distance;
    bool soft;
  } cases[] = {{49.9f, false}, {50.0f, true}, {10.0f, false}, {80.0f, true}};
  for (const Case& c : cases) {
    // The camera is moved along X alone, so its distance from the joint is exactly c.distance.
    view.position[0] = j->transform->position[0] + c.distance;
    view.position[1] = j->transform->position[1];
    view.position[2] = j->transform->position[2];
    j->Update();
    EXPECT_EQ((j->joint->flags & BJOINTFLAG_SOFT) != 0, c.soft) << c.distance;
  }
  fCurrentCamera = saved;
  // The transform lives on the stack, so it is taken back before the camera is deleted.
  camera->transform = nullptr;
  delete camera;
}

TEST_F(JointTest, MalformedRecordsAreRefused) {
  JointRecordDesc d;
  d.breakable = 1;
  WorldScript whole;
  // The good record is written once and copied token by token below, so each case differs from it
  // in one place.
  WriteJointRecord(whole, d);
  struct Case {
    const char* name;
    size_t keep;       // tokens of the record kept
    int replaceIndex;  // a token replaced by a float (-1: none)
  } cases[] = {{"cut after the kind", 1, -1},
               {"cut before maxForce", 20, -1},
               {"cut before the last field", whole.Tokens().size() - 1, -1},
               {"a float for the kind", whole.Tokens().size(), 0},
               {"a float for an object CRC", whole.Tokens().size(), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldScript r;
    for (size_t i = 0; i < c.keep; ++i) {
      const WsToken& t = whole.Tokens()[i];
      // The float takes the place of an integer token and the count stays the same, so the refusal
      // must come from the token's type.
      if ((int)i == c.replaceIndex) {
        r.Float(1.5f);
        continue;
      }
      // Only these three kinds are copied. If the joint record gains a token of another kind, it
      // would be dropped here and every case would be cut short.
      if (t.kind == WsKind::S32) r.Int(t.value);
      if (t.kind == WsKind::Hex) r.Hex((uint32_t)t.value);
      if (t.kind == WsKind::Float) r.Float(t.f);
    }
    // This node is not added to the world, so the test owns it and deletes it at the end of the
    // pass.
    CFWorldNodeJoint* j = new ("File", 0, 0x1001) CFWorldNodeJoint();
    WorldScript s;
    WriteNodeRecord(s, NodeRecordDesc());
    s.Append(r);
    script = worldtest::Form(s, true);
    world->fSetData(script.data(), (unsigned int)script.size());
    world->binaryFile = 1;
    // The case before left the status at failed, so it is set back for each record.
    world->parseStatus = EFPARSESTATUS_PARSING;
    testing::internal::CaptureStderr();
    j->ParseNode(world);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(world->parseStatus, EFPARSESTATUS_FAILED);
    EXPECT_NE(log.find("CFWorldNodeJoint::ParseNode: *** ERROR"), std::string::npos) << log;
    delete j;
  }
}

}  // namespace
