// The advanced node: its record, its motion after the update and at the end of the frame.
#include "feCore/CFSystem.h"
#include "node_support.h"

using qftools::AdvancedRecordDesc;
using qftools::NodeRecordDesc;
using namespace worldtest;

namespace {

/// Sets the frame time in sixtieths for one test.
struct FrameTime {
  // The member initialiser runs before the constructor body, so this holds the old value and not
  // the new one.
  float saved = CFSystem::deltaT60ths;
  explicit FrameTime(float t) { CFSystem::deltaT60ths = t; }
  // Runs on every way out of the test, a failed ASSERT included, so a changed frame time cannot
  // reach other tests.
  ~FrameTime() { CFSystem::deltaT60ths = saved; }
};

}  // namespace

TEST_F(NodeTest, AdvancedRecordInBothForms) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    // Both passes share one world, so the count is set back to zero for the check further down to
    // hold in the second pass too.
    world->parseWarnings = 0;
    {
      // Priorities are kept unless their flag is given; distances squared only when given.
      AdvancedRecordDesc a;
      // These numbers are in the record but their flags are not set, so the node must keep its
      // defaults of -64, 0, 64 and 96. The distance of 10 is ignored in the same way and stays 0.
      a.priority[0] = 5, a.priority[1] = 6, a.priority[2] = 7, a.priority[3] = 8;
      a.maxDistance = 10.0f;
      a.lightGroups = 0x00000005;
      a.viewportFlags = 0x00000003;
      a.hideWhenRoomNotCurrent = 1;
      TestAdvancedNode* node = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "defaults");
      Parse(node, NodeRecordDesc(), binary, a);
      EXPECT_EQ(node->backgroundPriority, -64);
      EXPECT_EQ(node->midgroundPriority, 0);
      EXPECT_EQ(node->foregroundPriority, 64);
      EXPECT_EQ(node->extraRenderPriority, 96);
      EXPECT_EQ(node->sqrMaxRenderDistance, 0.0f);
      EXPECT_EQ(node->lightGroups, 5u);
      EXPECT_EQ(node->viewportFlags, 3u);
      EXPECT_TRUE(node->nodeFlags.hideWhenRoomNotCurrent);
      EXPECT_TRUE(node->nodeFlags.advanced);
      EXPECT_EQ(node->renderStates, nullptr);
      node->Delete();
    }
    {
      AdvancedRecordDesc a;
      for (int i = 0; i < 4; ++i) a.priorityGiven[i] = 1;
      // The priorities end up in signed 8-bit values. -100 and 127 fit as they are, while 300 is
      // 256 + 44 and so keeps only 44.
      a.priority[0] = -100, a.priority[1] = 3, a.priority[2] = 300, a.priority[3] = 127;
      a.maxDistanceGiven = 1;
      a.maxDistance = 10.0f;
      a.renderStates.none = false;
      a.renderStates.name = "TestRenderStates";
      TestAdvancedNode* node = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "given");
      Parse(node, NodeRecordDesc(), binary, a);
      EXPECT_EQ(node->backgroundPriority, -100);
      EXPECT_EQ(node->midgroundPriority, 3);
      EXPECT_EQ(node->foregroundPriority, 44) << "the low 8 bits of 300";
      EXPECT_EQ(node->extraRenderPriority, 127);
      // The square is stored: 10 * 10 = 100.
      EXPECT_EQ(node->sqrMaxRenderDistance, 100.0f);
      ASSERT_NE(node->renderStates, nullptr);
      // The node points at the shared class object itself and not at a copy, so it has to hold a
      // reference for as long as it uses it.
      EXPECT_EQ(node->renderStates, fGlobalEntityClasses[kRenderStatesClassId]);
      EXPECT_EQ(world->parseWarnings, 0);
      node->Delete();
      // Deleting the node gives its reference back, which leaves the one that was there before the
      // parse.
      EXPECT_EQ(fGlobalEntityClasses[kRenderStatesClassId]->refCount, 1);
    }
    {
      // Another kind of class is no render-state block: released, counted, not kept.
      AdvancedRecordDesc a;
      a.renderStates.none = false;
      a.renderStates.name = "TestValues";
      world->parseWarnings = 0;
      TestAdvancedNode* node = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "wrong");
      Parse(node, NodeRecordDesc(), binary, a);
      EXPECT_EQ(node->renderStates, nullptr);
      EXPECT_EQ(world->parseWarnings, 1);
      // The lookup did find a class, so a reference was taken and must be released when the kind
      // is wrong; a count above 1 would be a leak.
      EXPECT_EQ(fGlobalEntityClasses[kValuesClassId]->refCount, 1);
      node->Delete();
    }
  }
}

TEST_F(NodeTest, PostUpdateIntegratesTheMovingTransform) {
  FrameTime frame(1.2f);
  TestAdvancedNode* node = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "falling");
  node->InitNode();
  // The moving transform is also the node's current placement. PostUpdate changes its velocity at
  // once but writes the new position only to nextTransform.
  CFMovingTransform* t = node->movingTransform;
  t->velocityPer60th[0] = 1.0f;
  t->acceleration[1] = -0.5f;
  node->PostUpdate();
  EXPECT_FLOAT_EQ(node->nextTransform->position[0], 1.2f);
  // Position uses half the acceleration times the time squared: 0.5 * -0.5 * 1.2 * 1.2 = -0.36.
  // The velocity becomes -0.5 * 1.2 = -0.6. Using that new velocity for the whole step would give
  // -0.72 instead.
  EXPECT_FLOAT_EQ(node->nextTransform->position[1], -0.36f);
  EXPECT_FLOAT_EQ(node->nextTransform->position[2], 0.0f);
  EXPECT_FLOAT_EQ(t->velocityPer60th[0], 1.0f);
  EXPECT_FLOAT_EQ(t->velocityPer60th[1], -0.6f);
  EXPECT_EQ(t->position[0], 0.0f) << "the current placement waits for the end of the update";
  // The end of the update makes the next placement current.
  node->fDoEndUpdate();
  EXPECT_FLOAT_EQ(t->position[0], 1.2f);
  // noVelocity and static nodes do not move.
  t->flags.noVelocity = 1;
  node->PostUpdate();
  EXPECT_FLOAT_EQ(node->nextTransform->position[0], 1.2f);
  // Cleared again so that the static flag alone has to stop the motion in the next call.
  t->flags.noVelocity = 0;
  node->nodeFlags.isStatic = 1;
  node->PostUpdate();
  EXPECT_FLOAT_EQ(node->nextTransform->position[0], 1.2f);
}

TEST_F(NodeTest, ATeleportedNodeSkipsOneEndOfUpdate) {
  TestAdvancedNode* node = Add(new ("File", 0, 0x1001) TestAdvancedNode(), "jumper");
  node->InitNode();
  node->nextTransform->position[0] = 50.0f;
  // Teleport copies the next placement to the current one at once and sets a flag. The first end
  // of update sees the flag, clears it and skips its copy, so the 60 arrives only with the second.
  node->Teleport();
  EXPECT_EQ(node->transform->position[0], 50.0f);
  node->nextTransform->position[0] = 60.0f;  // set after the teleport, in the same frame
  node->fDoEndUpdate();
  EXPECT_EQ(node->transform->position[0], 50.0f);
  EXPECT_FALSE(node->transform->flags.teleported);
  node->fDoEndUpdate();
  EXPECT_EQ(node->transform->position[0], 60.0f);
}
