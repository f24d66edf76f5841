// Services over node hierarchies: a velocity pushed down a tree, hierarchies shown and hidden with
// their polls, and the frame-rate lock.
#include <gtest/gtest.h>

#include "Game/UtilNodes.h"
#include "bKernel/heap.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "qftest.h"

namespace {

// Builds a small tree of nodes in a sector and checks the helpers that walk such trees, reading
// back velocities, node and poll flags and the sector's mask of dirty polls. Tree gives one static
// node among moving ones and a grandchild, so both the skipping and the recursion show. The
// frame-rate test needs no nodes and installs its own CFSystem in feSystem.
class NodeServices : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(2u * 1024u * 1024u);
    sector = new ("File", 0, 0x1001) CFWorldSector("sector", nullptr, nullptr);
  }
  // Nodes go before the sector they are attached to, and the heap goes last. root stays null in a
  // test that never calls Tree, and deleting null does nothing.
  void TearDown() override {
    delete root;  // and the nodes below it
    delete sector;
    bShutdownHeap();
  }
  // Makes one node, attached below parent or, without one, straight to the sector. isStatic is set
  // before InitNode so that the node is initialised as static or moving from the start.
  CFWorldNode* Node(CFWorldNode* parent, bool moving) {
    CFWorldNode* node = new ("File", 0, 0x1001) CFWorldNode(EFWORLDNODETYPE_REFPOINT, EFWORLDNODESUBTYPE_FIRST);
    node->nodeFlags.isStatic = moving ? 0 : 1;
    node->InitNode();
    if (parent) sector->AttachChildNode(node, parent);
    else node->fAttachToSector(sector);
    return node;
  }
  /// root with children [a (child c), b]; b is static.
  void Tree() {
    root = Node(nullptr, true);
    a = Node(root, true);
    b = Node(root, false);
    c = Node(a, true);
  }
  CFWorldSector* sector = nullptr;
  CFWorldNode *root = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
};

}  // namespace

TEST_F(NodeServices, AVelocityReachesEveryMovingNodeBelow) {
  Tree();
  const float velocity[4] = {1.0f, -2.0f, 3.0f, 0.5f};
  UtilSetNodeVelocityRecursive(root, velocity);
  for (CFWorldNode* n : {root, a, c}) {
    ASSERT_TRUE(n->transform->flags.moving);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(n->movingTransform->velocityPer60th[k], velocity[k]);
  }
  EXPECT_FALSE(b->transform->flags.moving) << "a static node keeps no velocity";
  // Only the subtree given.
  const float stop[4] = {0, 0, 0, 0};
  UtilSetNodeVelocityRecursive(a, stop);
  EXPECT_EQ(c->movingTransform->velocityPer60th[1], 0.0f);
  EXPECT_EQ(root->movingTransform->velocityPer60th[1], -2.0f);
  UtilSetNodeVelocityRecursive(nullptr, stop);  // ignored
}

TEST_F(NodeServices, AHierarchyIsShownAndHiddenWithItsPolls) {
  Tree();
  // Hiding comes first, so the second pass starts with the flags cleared and has to set each of
  // them.
  for (int visible : {0, 1}) {
    // Cleared on each pass, so that the mask checked below comes from this call alone.
    sector->dirtyNodePolls = 0;
    SetHierarchyVisible(root, visible);
    for (CFWorldNode* n : {root, a, b, c}) {
      EXPECT_EQ((int)n->nodeFlags.visible, visible);
      EXPECT_EQ((int)n->nodeFlags.enabled, visible);
      EXPECT_EQ((int)n->pollFlags.update, visible);
      EXPECT_EQ((int)n->pollFlags.renderForeground, visible);
      EXPECT_EQ((int)n->pollFlags.visibleThisFrame, visible);
      EXPECT_EQ((int)n->pollFlags.testVisibility, 1) << "other polls are left alone";
    }
    // Node types count from the top bit, type t being bit 31 - t. The four nodes share one type,
    // so exactly one bit may be set.
    EXPECT_EQ(sector->dirtyNodePolls, 0x80000000u >> EFWORLDNODETYPE_REFPOINT);
  }
  // On a leaf it is the node alone.
  SetHierarchyVisible(c, 0);
  EXPECT_EQ(c->nodeFlags.visible, 0u);
  EXPECT_EQ(a->nodeFlags.visible, 1u);
  SetVisibleNodeAndPollFlags(nullptr, 1);  // ignored
  SetHierarchyVisible(nullptr, 1);
}

TEST_F(NodeServices, TheFrameRateLockSetsOneTargetOf25AndClearingOneOf50) {
  CFSystem* system = new ("File", 0, 0x1001) CFSystem();
  feSystem = system;
  // More than one target to start with, so that the drop to a single one can be seen.
  system->noofTargetFPS = 3;
  UtilLockFPSTo30();
  EXPECT_EQ(system->noofTargetFPS, 1);
  EXPECT_EQ(system->targetFPS[0], 25.0f);
  // Clearing does not bring back the three targets from before the lock; it leaves one of 50.
  UtilClearFPSLock();
  EXPECT_EQ(system->noofTargetFPS, 1);
  EXPECT_EQ(system->targetFPS[0], 50.0f);
  // Cleared before the system is deleted, so that the global never points at freed memory, and to
  // let the next call find no system.
  feSystem = nullptr;
  UtilLockFPSTo30();  // without a system: nothing
  delete system;
}
