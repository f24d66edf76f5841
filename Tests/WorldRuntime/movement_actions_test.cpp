// The engine's script actions that move, turn and scale nodes and set their velocity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bCollision/simulation.h"
#include "bMaths/quat.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "node_support.h"
#include "qexp_FaCopyOrientation.h"
#include "qexp_FaMoveNode.h"
#include "qexp_FaRotateNode.h"
#include "qexp_FaScaleNode.h"
#include "qexp_FaSetMaterialFriction.h"
#include "qexp_FaSetVelocity.h"

namespace {

using worldtest::NodeTest;
using worldtest::TestNode;

// Records what the simulation is told about a move. The override does not call the base class, so
// the arguments stay readable in the fields. They start at -1, apart from the counter, so a test
// can tell a call that passed 0 from no call.
class MovedObject : public CFWorldNodeSimulationObject {
 public:
  void UpdatePositionInSimulation(int position, int orientation, float distanceMovedSquared) override {
    ++updates;
    lastPosition = position;
    lastOrientation = orientation;
    lastDistanceSquared = distanceMovedSquared;
  }
  int updates = 0, lastPosition = -1, lastOrientation = -1;
  float lastDistanceSquared = -1.0f;
};

class Movement : public NodeTest {
 protected:
  void SetUp() override {
    NodeTest::SetUp();
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    // The world comes from the base fixture, so NodeTest::SetUp has to run before the mode stack
    // is given it as the current mode.
    feModeStack->currentMode = world;
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the stack lets go of the world before it is deleted,
    // and the global is nulled before the base fixture tears down.
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    feModeStack = nullptr;
    NodeTest::TearDown();
  }
  /// A placed node: a moving transform and the next one.
  TestNode* Placed(const char* name) {
    TestNode* node = AddNode(name);
    node->InitNode();
    // Cleared after InitNode so that a dirty flag seen later on this transform was set by the
    // action under test, as the scale test expects.
    node->transform->flags.dirtyTransform = 0;
    return node;
  }
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node->crc;
    r.nodePtr = node;
    return r;
  }
  // Writes a 90 degree turn about axis 0, 1 or 2 as x, y, z, w. The half angle is 45 degrees,
  // whose sine and cosine are both sqrt(0.5), about 0.707.
  static void Quarter(float* q, int axis) {
    const float s = std::sqrt(0.5f);
    q[0] = q[1] = q[2] = 0.0f;
    q[axis] = s;
    q[3] = s;
  }
};

TEST_F(Movement, MoveAddsTheOffsetTurnedByTheNodeWhenAsked) {
  TestNode* node = Placed("mover");
  Quarter(node->transform->orientation, 1);
  node->nextTransform->position[0] = 10.0f;
  CFFaMoveNode move;
  move.node = Ref(node);
  move.vector[2] = 2.0f;
  FaMoveNode(&move);
  // The node is already turned, yet the offset goes in as given: x stays 10 and z becomes 0 + 2.
  EXPECT_EQ(node->nextTransform->position[0], 10.0f);
  EXPECT_EQ(node->nextTransform->position[2], 2.0f);
  EXPECT_EQ(node->nextTransform->flags.dirtyTransform, 1u);

  move.useNodeOrientation = 1;
  FaMoveNode(&move);
  TBVector turned;
  // The second move adds to the first, so z starts from 2. The orientation comes from transform,
  // while the position builds up in nextTransform. Turning (0, 0, 2) a quarter about y leaves
  // almost all of its length on x.
  bmVanillaQuatRotateVector2(turned, node->transform->orientation, move.vector);
  EXPECT_NEAR(node->nextTransform->position[0], 10.0f + turned[0], 1e-5f);
  EXPECT_NEAR(node->nextTransform->position[2], 2.0f + turned[2], 1e-5f);
  EXPECT_GT(std::fabs(turned[0]), 1.9f) << "a quarter turn about y takes z onto x";
}

TEST_F(Movement, MovingASimulationObjectTellsItsSimulation) {
  MovedObject* object = Add(new ("File", 0, 0x1001) MovedObject(), "crate");
  object->InitNode();
  CFFaMoveNode move;
  move.node = Ref(object);
  move.vector[0] = 3.0f;
  move.vector[1] = 4.0f;
  FaMoveNode(&move);
  EXPECT_EQ(object->updates, 1);
  EXPECT_EQ(object->lastPosition, 1);
  EXPECT_EQ(object->lastOrientation, 0);
  // The distance is reported squared: 3 * 3 + 4 * 4 = 25, with the position argument 1 and the
  // orientation argument 0 because nothing turned.
  EXPECT_EQ(object->lastDistanceSquared, 25.0f);

  // Turning it says which point it turns about: the collision offset, or its pivot.
  CFFaRotateNode rotate;
  rotate.node = Ref(object);
  rotate.rotation[1] = 90.0f;
  rotate.rotateAround = (EPSERotationPoint)1;
  FaRotateNode(&rotate);
  EXPECT_EQ(object->simObjectFlags.collisionRefPoint, 1u);
  // Setting the flag to 1 first and then asking for 0 shows that the action also clears it, not
  // just sets it.
  rotate.rotateAround = (EPSERotationPoint)0;
  FaRotateNode(&rotate);
  EXPECT_EQ(object->simObjectFlags.collisionRefPoint, 0u);
}

TEST_F(Movement, RotateTurnsBeforeOrAfterThePresentOrientation) {
  TestNode* node = Placed("spinner");
  CFFaRotateNode rotate;
  rotate.node.nodeCrc = node->crc;  // found when it runs
  rotate.rotation[1] = 90.0f;
  FaRotateNode(&rotate);
  const float* q = node->nextTransform->orientation;
  EXPECT_NEAR(q[0], 0.0f, 1e-4f);
  // The rotation is given in degrees: 90 halves to 45, which puts about 0.707 in both y and w.
  EXPECT_NEAR(std::fabs(q[1]), std::sqrt(0.5f), 1e-3f) << "a quarter turn about y";
  EXPECT_NEAR(q[2], 0.0f, 1e-4f);
  EXPECT_NEAR(q[3], std::sqrt(0.5f), 1e-3f);
  EXPECT_EQ(node->nextTransform->flags.dirtyTransform, 1u);

  // From a quarter turn about x, the two orders turn forward differently: the present orientation
  // first (localAxis 0), or the new turn first (localAxis 1).
  TBQuaternion aboutX, aboutY;
  Quarter(aboutX, 0);
  // This helper takes radians, so the 90 degrees are multiplied by pi / 180 here, unlike the
  // action's own input.
  bmVanillaEulerToQuatYXZ(aboutY, 0.0f, 90.0f * 0.017453292f, 0.0f);
  for (int local : {0, 1}) {
    SCOPED_TRACE(local);
    // Each pass uses a new node, so both orders start from the same quarter turn about x.
    TestNode* turned = Placed(local ? "local" : "world");
    for (int i = 0; i < 4; ++i) turned->transform->orientation[i] = aboutX[i];
    rotate.node = Ref(turned);
    rotate.localAxis = (char)local;
    FaRotateNode(&rotate);
    // Turned vectors are compared, since q and -q are the same turn. In world order the turn about
    // x carries z onto the y axis, and the turn about y leaves it there. In local order z goes
    // onto the x axis first and stays there through the turn about x.
    float expected[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(local ? aboutY : aboutX, expected);
    bmVanillaQuatRotateVector(local ? aboutX : aboutY, expected);
    float got[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    bmVanillaQuatRotateVector(turned->nextTransform->orientation, got);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 2e-3f) << i;
  }
}

TEST_F(Movement, ScaleSetsTheScaleFlagOnlyAwayFromOne) {
  TestNode* node = Placed("grower");
  ASSERT_NE(node->nextTransform, node->transform);
  // The action multiplies the scale in transform and stores the result in nextTransform: 2 * 1 =
  // 2. The flag follows the resulting scale, so it is set although the vector given is all ones.
  node->transform->scale[0] = 2.0f;
  CFFaScaleNode scale;
  scale.node = Ref(node);
  scale.vector[0] = scale.vector[1] = scale.vector[2] = 1.0f;
  FaScaleNode(&scale);
  EXPECT_EQ(node->nextTransform->scale[0], 2.0f) << "relative: multiplied into the present scale";
  EXPECT_EQ(node->nextTransform->flags.scale, 1u);
  EXPECT_EQ(node->transform->flags.scale, 1u);
  EXPECT_EQ(node->transform->flags.dirtyTransform, 1u);

  scale.absolute = 1;
  FaScaleNode(&scale);
  EXPECT_EQ(node->nextTransform->scale[0], 1.0f);
  EXPECT_EQ(node->nextTransform->flags.scale, 0u) << "(1, 1, 1) absolute clears the flag";
  EXPECT_EQ(node->nextTransform->flags.dirtyTransform, 1u);
}

TEST_F(Movement, CopyOrientationAndVelocity) {
  TestNode* from = Placed("leader");
  TestNode* to = Placed("follower");
  Quarter(from->transform->orientation, 2);
  CFFaCopyOrientation copy;
  copy.destination_Node = Ref(to);
  copy.source_Node = Ref(from);
  FaCopyOrientation(&copy);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(to->nextTransform->orientation[i], from->transform->orientation[i]);

  CFFaSetVelocity velocity;
  velocity.node = Ref(to);
  velocity.velocity[0] = 60.0f;
  velocity.velocity[2] = -30.0f;
  FaSetVelocity(&velocity);
  // An assertion rather than an expectation, so the test stops before it reads movingTransform on
  // a node that is not moving. The values after it are 60 / 60 = 1 and -30 / 60 = -0.5.
  ASSERT_EQ(to->transform->flags.moving, 1u);
  EXPECT_EQ(to->movingTransform->velocityPer60th[0], 1.0f) << "units per second to units per 60th";
  EXPECT_EQ(to->movingTransform->velocityPer60th[2], -0.5f);

  // Missing nodes change nothing.
  CFFaCopyOrientation none;
  FaCopyOrientation(&none);
  CFFaSetVelocity noVelocity;
  FaSetVelocity(&noVelocity);
  CFFaScaleNode noScale;
  FaScaleNode(&noScale);
  CFFaMoveNode noMove;
  FaMoveNode(&noMove);
  CFFaRotateNode noRotate;
  // Unlike the empty references above, this one carries a crc without a pointer. These calls have
  // no expectations of their own; they pass by returning.
  noRotate.node.nodeCrc = 0x1234;
  FaRotateNode(&noRotate);
}

TEST_F(Movement, MaterialFrictionChangesItsRowOnlyForTheFifteenMaterials) {
  _TBMaterialPair saved[15];
  // The table is global, so its 15 rows are kept and put back; otherwise the friction set here
  // would carry over into later tests.
  memcpy(saved, bSimDefaultMaterialTable, sizeof saved);
  CFFaSetMaterialFriction set;
  set.value = 0.25f;
  // 0 and 14 are the two ends of the accepted range; -1 and 15 further down are the values just
  // outside it.
  for (int material : {0, 14}) {
    set.material = (EPSEMaterialType)material;
    FaSetMaterialFriction(&set);
    EXPECT_EQ(bSimDefaultMaterialTable[material].coefficientOfFriction, 0.25f) << material;
  }
  memcpy(bSimDefaultMaterialTable, saved, sizeof saved);
  for (int material : {-1, 15, 1000}) {
    set.material = (EPSEMaterialType)material;
    FaSetMaterialFriction(&set);
  }
  EXPECT_EQ(memcmp(saved, bSimDefaultMaterialTable, sizeof saved), 0) << "outside 0 to 14: ignored";
}

}  // namespace
