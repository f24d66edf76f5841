// Script actions on groups and the conditions on condition nodes, trigger volumes and controller
// channels, against nodes built in code and triggers read from records the world-script writer makes.
#include <gtest/gtest.h>

#include <vector>

#include "bInput/input.h"
#include "bKernel/heap.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeCondition.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "frRuntime/CFWorldNodeTrigger.h"
#include "node_support.h"
#include "qexp_FaEnableGroup.h"
#include "qexp_FaShowGroup.h"
#include "qexp_FfConditionIsExecuting.h"
#include "qexp_FfCrossedTriggerPlane.h"
#include "qexp_FfInTriggerZone.h"
#include "qexp_FfInputEdge.h"
#include "qexp_FfTestInputChannel.h"
#include "worldScriptWriterNodes.h"

namespace {

using namespace qftools;
using namespace worldtest;

// Calls script actions and conditions directly on hand-filled parameter structures and checks
// their results or the node flags they change. Groups, condition nodes and controllers are set up
// field by field, while trigger volumes are parsed from binary records so that their shapes and
// matrices come from the normal load path. Ref turns a node into the reference that the parameters
// hold, and Mover and MoveTo supply a point to test against the volumes. The plane-crossing
// condition keeps the last known side in its own parameters, so the order of its calls matters.
class TriggerActions : public NodeTest {
 protected:
  // Fills in both the crc and the pointer, as if the name had already been looked up. Null gives
  // crc 0 and a null pointer, the same as an empty reference.
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node ? node->crc : 0;
    r.nodePtr = node;
    return r;
  }
  // Writes the common node record, the kind's own record and a closing word as one binary script,
  // then lets a new T read it. Only the position is set; the rest of the placement keeps its
  // defaults.
  template <class T>
  T* ParseTrigger(const char* name, float px, float py, float pz, const WorldScript& kind) {
    NodeRecordDesc record;
    record.placement.position[0] = px, record.placement.position[1] = py, record.placement.position[2] = pz;
    WorldScript s;
    WriteNodeRecord(s, record);
    s.Append(kind);
    s.Word("next");
    T* node = Add(new ("File", 0, 0x1001) T(), name);
    scripts.push_back(Form(s, true));
    world->fSetData(scripts.back().data(), (unsigned int)scripts.back().size());
    // Must agree with the form the script was written in, and must be set before ParseNode reads
    // from it.
    world->binaryFile = true;
    node->ParseNode(world);
    return node;
  }
  /// A moving node placed at the point.
  TestNode* Mover(const char* name, float x, float y, float z) {
    TestNode* node = AddNode(name);
    // MoveTo writes through the node's transform, which a node from AddNode alone does not have
    // yet.
    node->InitNode();
    MoveTo(node, x, y, z);
    return node;
  }
  // Needs a node with a transform. It writes the current position directly, so the next condition
  // call sees it without a world update; w is 1 because this is a point.
  static void MoveTo(CFWorldNode* node, float x, float y, float z) {
    node->transform->position[0] = x, node->transform->position[1] = y, node->transform->position[2] = z;
    node->transform->position[3] = 1.0f;
  }
  // Keeps every script alive for the whole test, so the pointer handed to fSetData stays valid.
  // Growing the outer vector moves the inner ones without moving their bytes.
  std::vector<std::vector<unsigned char>> scripts;
};

// --- Groups ------------------------------------------------------------------------------------------

TEST_F(TriggerActions, GroupActionsReachEveryMemberAndNothingElse) {
  CFWorldNodeGroup* group = Add(new ("File", 0, 0x1001) CFWorldNodeGroup(), "group");
  TestNode* a = AddNode("a");
  TestNode* b = AddNode("b");
  TestNode* outside = AddNode("outside");
  // All flags start at 1 so that switching off is visible. The casts give the list a single
  // element type.
  for (CFWorldNode* n : {(CFWorldNode*)group, (CFWorldNode*)a, (CFWorldNode*)b, (CFWorldNode*)outside})
    n->nodeFlags.enabled = n->nodeFlags.visible = 1;
  group->maxGroupItems = 3;
  group->nodePtrs = (CFWorldNode**)bkHeapCalloc(3 * sizeof(CFWorldNode*), 0, "File", 0, 0x2001);
  group->nodePtrs[0] = a;
  group->nodePtrs[1] = nullptr;  // a name that found nothing
  group->nodePtrs[2] = b;
  group->firstFreeItem = 3;
  // An inclusive index: 2 covers slots 0 to 2, with an unresolved member in the middle that the
  // actions have to step over.
  group->lastUsedItem = 2;

  CFFaEnableGroup enable;
  enable.groupName = Ref(group);
  enable.enabled = 0;
  FaEnableGroup(&enable);
  EXPECT_FALSE(a->nodeFlags.enabled);
  EXPECT_FALSE(b->nodeFlags.enabled);
  EXPECT_TRUE(outside->nodeFlags.enabled);
  EXPECT_TRUE(group->nodeFlags.enabled) << "the group itself is not a member";

  CFFaShowGroup show;
  show.groupName = Ref(group);
  show.visible = 0;
  FaShowGroup(&show);
  EXPECT_FALSE(a->nodeFlags.visible);
  EXPECT_FALSE(b->nodeFlags.visible);
  EXPECT_TRUE(outside->nodeFlags.visible);

  // One member; then an empty group; then a node that is not a group at all.
  group->lastUsedItem = 0;
  // Only slot 0 is in use now, although slot 2 still points to b. That b stays disabled shows the
  // loop is bounded by lastUsedItem and not by the capacity or firstFreeItem.
  enable.enabled = 1;
  FaEnableGroup(&enable);
  EXPECT_TRUE(a->nodeFlags.enabled);
  EXPECT_FALSE(b->nodeFlags.enabled) << "beyond the last used slot";
  // -1 means no slot is used. Node a was hidden above, so it would turn visible if slot 0 were
  // still visited.
  group->lastUsedItem = -1;
  show.visible = 1;
  FaShowGroup(&show);
  EXPECT_FALSE(a->nodeFlags.visible) << "an empty group does nothing";
  enable.groupName = Ref(outside);
  // The outside node is still enabled at this point, so treating it as a group or as a member
  // would show.
  enable.enabled = 0;
  FaEnableGroup(&enable);
  EXPECT_TRUE(outside->nodeFlags.enabled) << "not a group";
  enable.groupName = TFWorldNodeRef{};
  FaEnableGroup(&enable);  // no node: nothing
}

// --- Condition nodes ---------------------------------------------------------------------------------

TEST_F(TriggerActions, ConditionIsExecutingOnlyWhileWaitingBetweenFirings) {
  CFWorldNodeCondition* condition = Add(new ("File", 0, 0x1001) CFWorldNodeCondition(), "condition");
  TestNode* plain = AddNode("plain");
  CFFfConditionIsExecuting test;
  test.nodeName = Ref(condition);
  condition->state = EFCONDITIONSTATE_EXECUTION;
  EXPECT_EQ(FfConditionIsExecuting(&test), 1);
  // The values directly above and below show that exactly one state counts, not a range of states.
  condition->state = EFCONDITIONSTATE_EXECUTION + 1;
  EXPECT_EQ(FfConditionIsExecuting(&test), 0);
  condition->state = EFCONDITIONSTATE_EXECUTION - 1;
  EXPECT_EQ(FfConditionIsExecuting(&test), 0);
  test.nodeName = Ref(plain);
  EXPECT_EQ(FfConditionIsExecuting(&test), 0) << "not a condition node";
  test.nodeName = TFWorldNodeRef{};
  EXPECT_EQ(FfConditionIsExecuting(&test), 0);
}

// --- Trigger volumes ---------------------------------------------------------------------------------

TEST_F(TriggerActions, InTriggerZoneByShapeAndNeverForAPlane) {
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  WorldScript boxRecord, sphereRecord, planeRecord;
  WriteTriggerBoxRecord(boxRecord, lo, hi);
  WriteTriggerSphereRecord(sphereRecord, 1.0f);
  WriteTriggerPlaneRecord(planeRecord, 100.0f, 100.0f, EFPLANEID_XZ);
  CFWorldNodeTriggerBox* box = ParseTrigger<CFWorldNodeTriggerBox>("box", 10, 0, 0, boxRecord);
  CFWorldNodeTriggerSphere* sphere = ParseTrigger<CFWorldNodeTriggerSphere>("sphere", 0, 10, 0, sphereRecord);
  CFWorldNodeTriggerPlane* plane = ParseTrigger<CFWorldNodeTriggerPlane>("plane", 0, 0, 0, planeRecord);
  TestNode* mover = Mover("mover", 10.5f, 0, 0);
  // Not given InitNode, so it has no transform to take a position from.
  TestNode* noTransform = AddNode("bare");
  TestNode* notTrigger = AddNode("other");

  CFFfInTriggerZone test;
  test.node = Ref(mover);
  test.trigger = Ref(box);
  // The box is centred at x 10 and reaches from 9 to 11: 10.5 is inside, and the 12 that follows
  // is outside.
  EXPECT_EQ(FfInTriggerZone(&test), 1);
  MoveTo(mover, 12, 0, 0);
  EXPECT_EQ(FfInTriggerZone(&test), 0);
  test.trigger = Ref(sphere);
  MoveTo(mover, 0, 10.5f, 0);
  EXPECT_EQ(FfInTriggerZone(&test), 1);
  // This point lies on the plane and well within its 100 by 100 rectangle, and still does not
  // count as inside.
  MoveTo(mover, 0, 0, -1);
  test.trigger = Ref(plane);
  EXPECT_EQ(FfInTriggerZone(&test), 0) << "a plane holds no points";
  test.trigger = Ref(notTrigger);
  EXPECT_EQ(FfInTriggerZone(&test), 0);
  test.trigger = Ref(box);
  // The trigger is a valid box again, so the missing node is what gives 0.
  test.node = TFWorldNodeRef{};
  EXPECT_EQ(FfInTriggerZone(&test), 0) << "no node";
  test.node = Ref(noTransform);
  EXPECT_EQ(FfInTriggerZone(&test), 0) << "a node with no position";
}

TEST_F(TriggerActions, CrossingAPlaneCountsOnceThroughItsRectangleTheChosenWay) {
  // A horizontal rectangle 4 wide (x) and 2 deep (z) centred on (10, 0, 0), its front facing up.
  WorldScript planeRecord;
  // Centred on x 10, the rectangle covers x from 8 to 12 and z from -1 to 1.
  WriteTriggerPlaneRecord(planeRecord, 4.0f, 2.0f, EFPLANEID_XZ);
  CFWorldNodeTriggerPlane* plane = ParseTrigger<CFWorldNodeTriggerPlane>("plane", 10, 0, 0, planeRecord);
  TestNode* mover = Mover("mover", 10, 1, 0);

  CFFfCrossedTriggerPlane test;
  test.node = Ref(mover);
  test.plane = Ref(plane);
  test.crossing = (EPSECrossingMode)0;  // from the front
  test.infinite = 0;
  // -1 stands for a side not yet known, 0 for behind. Plain char may be unsigned, hence the casts
  // to signed char wherever the value is read back.
  test.temp = (char)-1;
  struct Step {
    float x, y, z;
    int expected;
    const char* what;
  };
  // Whether a crossing lies in the rectangle is judged by the node's new position, not by where
  // its path meets the plane. Going from (10, 1, 0) to (13, -1, 0) the path passes the plane at x
  // 11.5, inside 8 to 12, yet the step gives 0 because 13 is outside.
  const Step steps[] = {
      {10, 1, 0, 0, "the first call only learns the side"},
      {10, 0.5f, 0, 0, "still in front"},
      {11.5f, -1, 0.5f, 1, "down through the rectangle"},
      {11.5f, -2, 0.5f, 0, "staying behind"},
      {10, 1, 0, 0, "back up is the other way"},
      {13, -1, 0, 0, "down beside the rectangle (x)"},
      {13, 1, 0, 0, "and back up beside it"},
      {10, -1, -1.5f, 0, "down beside the rectangle (z)"},
      {10, 1, 0, 0, "up through it: the wrong way"},
      {10, -1, 0, 1, "down through it again"},
  };
  // The steps share one parameter structure and each starts from the side the previous one stored,
  // so they cannot be reordered or run singly.
  for (const Step& s : steps) {
    MoveTo(mover, s.x, s.y, s.z);
    EXPECT_EQ(FfCrossedTriggerPlane(&test), s.expected) << s.what;
  }
  EXPECT_EQ((signed char)test.temp, 0) << "behind";

  // From the back, and either way; with infinite set a crossing beside the rectangle counts too.
  test.crossing = (EPSECrossingMode)1;
  MoveTo(mover, 10, 1, 0);
  EXPECT_EQ(FfCrossedTriggerPlane(&test), 1);
  // Mode 2 counts both ways, here from the front to behind.
  test.crossing = (EPSECrossingMode)2;
  MoveTo(mover, 10, -1, 0);
  EXPECT_EQ(FfCrossedTriggerPlane(&test), 1);
  test.infinite = 1;
  // Far outside the 4 by 2 rectangle, which is ignored while infinite is set.
  MoveTo(mover, 50, 1, 50);
  EXPECT_EQ(FfCrossedTriggerPlane(&test), 1) << "an endless plane";
  test.crossing = (EPSECrossingMode)3;
  MoveTo(mover, 10, -1, 0);
  EXPECT_EQ(FfCrossedTriggerPlane(&test), 0) << "an unknown crossing mode";
  EXPECT_EQ((signed char)test.temp, 0) << "the side is kept all the same";

  // A missing node or a plane that is some other trigger gives 0 and keeps the stored side.
  const float lo[3] = {-1, -1, -1}, hi[3] = {1, 1, 1};
  WorldScript boxRecord;
  WriteTriggerBoxRecord(boxRecord, lo, hi);
  CFWorldNodeTriggerBox* box = ParseTrigger<CFWorldNodeTriggerBox>("box", 0, 0, 0, boxRecord);
  // Either-way mode, an endless plane and a move to the front would give 1 with valid references.
  // The stored side stays 0 although the node is now in front, so the calls that fail leave it
  // alone.
  test.crossing = (EPSECrossingMode)2;
  MoveTo(mover, 10, 1, 0);
  test.plane = Ref(box);
  EXPECT_EQ(FfCrossedTriggerPlane(&test), 0);
  test.plane = Ref(plane);
  test.node = TFWorldNodeRef{};
  EXPECT_EQ(FfCrossedTriggerPlane(&test), 0);
  EXPECT_EQ((signed char)test.temp, 0);
}

// --- Controller channels -----------------------------------------------------------------------------

TEST_F(TriggerActions, InputConditionsReadTheControllersActiveChannels) {
  CFWorldNodeController* node = Add(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
  CFController* controller = new ("File", 0, 0x100D) CFController();
  _TFInputChannelDesc descs[2] = {{"Walk", "", 0, 100, 0, 0}, {"Jump", "", 0, 0, 0, 0}};
  // Two of the three places get filled, which makes index 2 a valid place without an active
  // channel.
  controller->CreateControllerMap(-1, 3, nullptr, nullptr);  // room for three, two made
  for (_TFInputChannelDesc& d : descs) controller->CreateChannel(&d);
  ASSERT_EQ(controller->fNoofActiveInputs, 2);
  node->controller = controller;
  // A channel value of 50 is compared as 0.5, so it exactly equals the compare value used below.
  controller->channels[0]->value = 50;  // half deflection
  controller->channels[1]->edge = 2;    // the first frame of a press

  CFFfTestInputChannel test;
  test.controller = Ref(node);
  test.channel = 0;
  test.compareValue = 0.5f;
  struct Case {
    int channel, mode, expected;
  };
  // At equality modes 0, 2 and 4 hold and modes 1, 3 and 5 do not; mode 6 gives 0. Mode 1 is
  // less-than and would hold for a plain 0, so the 0 for channels 2, -1 and 3 shows that the index
  // itself was refused.
  const Case cases[] = {{0, 4, 1}, {0, 0, 1}, {0, 1, 0}, {0, 2, 1}, {0, 3, 0}, {0, 5, 0}, {0, 6, 0},
                        {1, 1, 1},  // released: 0 below 0.5
                        {2, 1, 0}, {-1, 1, 0}, {3, 1, 0}};  // not an active channel
  for (const Case& c : cases) {
    test.channel = c.channel;
    test.compareMode = (EPSECompareMode)c.mode;
    EXPECT_EQ(FfTestInputChannel(&test), c.expected) << "channel " << c.channel << " mode " << c.mode;
  }

  CFFfInputEdge edge;
  edge.controller = Ref(node);
  // The channel's edge value is passed on as it is, 2 for Jump. An index without an active channel
  // gives 0, the same as no edge.
  const int edges[][2] = {{0, 0}, {1, 2}, {2, 0}, {-1, 0}};
  for (const auto& e : edges) {
    edge.channel = e[0];
    EXPECT_EQ(FfInputEdge(&edge), e[1]) << "channel " << e[0];
  }

  TestNode* other = AddNode("other");
  edge.controller = Ref(other);
  // Channel 1 has an edge of 2, so a 0 here comes from the kind of node.
  edge.channel = 1;
  EXPECT_EQ(FfInputEdge(&edge), 0) << "not a controller node";
  // Detached first, so the node holds no pointer to the controller deleted at the end of the test.
  node->controller = nullptr;
  edge.controller = Ref(node);
  EXPECT_EQ(FfInputEdge(&edge), 0) << "a controller node without a controller";
  delete controller;
}

}  // namespace
