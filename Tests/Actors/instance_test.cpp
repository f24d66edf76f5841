// Actor instances: creation, the rest pose, the motion bone, the full and fast preparations, the
// spring step and the node-flag setter.
#include <math.h>

#include "actorfix.h"
#include "bMaths/matrix.h"

namespace {

using namespace actorfix;

// The tolerance is absolute and taken per component, so it does not grow with the values. Callers
// pass a wider one where a result has gone through stored keys or a fast square root.
bool Near(const float* a, const float* b, int n, float eps = 1e-4f) {
  for (int i = 0; i < n; ++i)
    if (fabsf(a[i] - b[i]) > eps) return false;
  return true;
}

/// root -> motion -> hand, and a second root "tail"; the first segment poses them.
ActorDesc Rig(bool motion = true) {
  // The second node has the same parent, child and track under either name, so the two rigs differ
  // in nothing but whether a node is called "motion".
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  d.nodes.push_back(Node(motion ? "motion" : "pelvis", 0));
  d.nodes.push_back(Node("hand", 1));
  d.nodes.push_back(Node("tail", -1));
  ActorSegmentDesc s;
  s.name = "idle";
  s.startFrame = 5;
  s.endFrame = 9;
  ActorAnim root, mid, hand;
  // The second key sits on the end frame with values far from the first, so a rest pose taken
  // later than the start frame 5 would miss (1, 2, 3).
  root.position = {Key(5, 1, 2, 3), Key(9, 9, 9, 9)};
  root.scale = {Key(5, 2, 2, 2)};
  mid.position = {Key(7, 10, 0, 0)};  // one key: always its key
  hand.position = {Key(5, 0, 5, 0)};
  s.anims = {root, mid, hand};  // "tail" has no record
  s.noofNodes = 3;
  d.segments = {s};
  return d;
}

TEST_F(ActorTest, AnInstanceHoldsItsNodesDepthFirstWithTheirRestPose) {
  _TBActor* actor = Load(Rig());
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->animQueue, nullptr) << "queue size 0: no entries";
  EXPECT_EQ(in->flags, BACTORINSTFLAG_ALLOCATED | BACTORINSTFLAG_PLAIN);
  _TBActorNodeInstance* n = in->rootNodeInstance;
  const char* order[4] = {"root", "motion", "hand", "tail"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(n[i].crc, StringCRC(order[i])) << i;
    EXPECT_EQ(n[i].nodeIndex, i);
    // nextInList runs through the flat array and crosses from one root's subtree into the next
    // (hand to tail), while next, checked below, closes the ring of siblings: root to tail and
    // back to root.
    EXPECT_EQ(n[i].nextInList, i < 3 ? &n[i + 1] : nullptr);
  }
  EXPECT_EQ(n[0].next, &n[3]);
  EXPECT_EQ(n[3].next, &n[0]);
  // The count takes in the node itself and its descendants: root, motion and hand. The sibling
  // root "tail" is left out.
  EXPECT_EQ(n[0].noofNodes, 3u);
  EXPECT_EQ(n[2].parentNodeIndex, 1);
  const float rootPos[3] = {1, 2, 3}, midPos[3] = {10, 0, 0}, zero[3] = {0, 0, 0}, one[3] = {1, 1, 1};
  const float identity[4] = {0, 0, 0, 1};
  EXPECT_TRUE(Near(n[0].animState.position, rootPos, 3, 1e-3f)) << "the first segment at its start frame";
  EXPECT_TRUE(Near(n[0].animState.scale, one, 3) == false);
  EXPECT_TRUE(Near(n[1].animState.position, midPos, 3, 1e-3f)) << "a one-key track yields its key";
  EXPECT_TRUE(Near(n[3].animState.position, zero, 3)) << "no record: the identity rest pose";
  EXPECT_TRUE(Near(n[3].animState.scale, one, 3));
  EXPECT_TRUE(Near(n[3].animState.orientation, identity, 4));
  EXPECT_EQ(in->motionBone, &n[1]);
  EXPECT_TRUE(n[1].flags & BNODEINSTFLAG_MOTIONBONE);
  baFreeActorInstance(in);

  _TBActor* plain = Load(Rig(false));
  ASSERT_NE(plain, nullptr);
  // This instance lives in the test's own memory, so freeing it releases what hangs from it and
  // leaves the structure readable. That is why rootNodeInstance can still be checked after the
  // call.
  _TBActorInstance own;
  ASSERT_EQ(baInitActorInstance(&own, plain, 4, 0), &own);
  EXPECT_EQ(own.motionBone, nullptr) << "no node named motion";
  // The queue follows the node instances in one block. The 4 here is the rig's node count, not the
  // queue size of 4 passed above; adding a node to the rig means changing this number.
  EXPECT_EQ((u8*)own.animQueue, (u8*)(own.rootNodeInstance + 4));
  EXPECT_EQ(own.flags & BACTORINSTFLAG_ALLOCATED, 0);
  baFreeActorInstance(&own);
  EXPECT_EQ(own.rootNodeInstance, nullptr);
}

TEST_F(ActorTest, PreparedMatricesAreTheProductsOfThePoses) {
  // The rig without a motion bone is needed here, because the children of a motion bone do not
  // take their parent's matrix and the products below would not hold.
  _TBActor* actor = Load(Rig(false));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
  ASSERT_NE(in, nullptr);
  // The instance's placement goes into objectToWorld alone. The node matrices stay relative to the
  // object, so the 100 does not show up in any of the nodeToLocalWorld values below.
  in->position[0] = 100.0f;
  in->scale[1] = 3.0f;
  baPrepActorInstance(in, 1);
  _TBActorNodeInstance* n = in->rootNodeInstance;
  // The root: scale 2 and translation (1, 2, 3).
  EXPECT_NEAR(n[0].nodeToLocalWorld[0][0], 2.0f, 1e-4f);
  EXPECT_NEAR(n[0].nodeToLocalWorld[3][1], 2.0f, 1e-3f);
  // The child: its position scaled by the parent's scale, placed by the parent without its scale.
  EXPECT_NEAR(n[1].nodeToLocalWorld[3][0], 1.0f + 2.0f * 10.0f, 1e-3f);
  EXPECT_NEAR(n[1].nodeToLocalWorld[0][0], 1.0f, 1e-4f) << "children inherit no node scale";
  // The hand adds its own y of 5 to the pelvis, which stands at y 2 + 2 * 0 = 2. The root's scale
  // of 2 does not reach this far, or the result would be 12 instead of 7.
  EXPECT_NEAR(n[2].nodeToLocalWorld[3][1], 2.0f + 5.0f, 1e-3f);
  // The instance: scale first, then its position.
  EXPECT_NEAR(in->objectToWorld[1][1], 3.0f, 1e-5f);
  EXPECT_NEAR(in->objectToWorld[3][0], 100.0f, 1e-5f);
  EXPECT_TRUE(in->flags & BACTORINSTFLAG_INVVALID);
  // The x scale of the instance is 1, so the inverse translation is plainly -100; a scaled axis
  // would divide it.
  EXPECT_NEAR(in->worldToObject[3][0], -100.0f, 1e-3f);
  baFreeActorInstance(in);
}

TEST_F(ActorTest, TheMotionBonesChildrenHangUnderTheObjectInBothPreparations) {
  _TBActor* actor = Load(Rig());
  ASSERT_NE(actor, nullptr);
  // With flags 0 the full preparation runs, with NOSCALE the fast one. Both have to treat the
  // motion bone alike: under the plain rig the hand would stand at y 2 + 5 = 7, here it stands at
  // its own 5.
  for (unsigned flags : {0u, (unsigned)BACTORINSTFLAG_NOSCALE}) {
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, flags);
    ASSERT_NE(in, nullptr);
    baPrepActorInstance(in, 1);
    _TBActorNodeInstance* hand = &in->rootNodeInstance[2];
    EXPECT_NEAR(hand->nodeToLocalWorld[3][0], 0.0f, 1e-4f) << flags << ": not under the motion bone's (10, 0, 0)";
    EXPECT_NEAR(hand->nodeToLocalWorld[3][1], 5.0f, 1e-3f) << flags;
    baFreeActorInstance(in);
  }
}

TEST_F(ActorTest, AScaleLessPlainInstanceUsesTheFastPreparationUntilANodeIsChanged) {
  _TBActor* actor = Load(Rig(false));
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, BACTORINSTFLAG_NOSCALE);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->flags & (BACTORINSTFLAG_NOSCALE | BACTORINSTFLAG_PLAIN), BACTORINSTFLAG_NOSCALE | BACTORINSTFLAG_PLAIN);
  baPrepActorInstance(in, 1);
  EXPECT_NEAR(in->rootNodeInstance[0].nodeToLocalWorld[0][0], 1.0f, 1e-5f) << "the fast form ignores scale";
  // The root's x of 1 plus the unscaled offset of 10. The full form gives 1 + 2 * 10 = 21 for the
  // same rig.
  EXPECT_NEAR(in->rootNodeInstance[1].nodeToLocalWorld[3][0], 11.0f, 1e-3f);
  // What an additional node position does to the instance: the full form from then on.
  in->flags &= ~BACTORINSTFLAG_PLAIN;
  // NOSCALE is still set, yet the root's scale of 2 shows now: the fast form needs both flags, and
  // clearing PLAIN is enough to leave it.
  baPrepActorInstance(in, 1);
  EXPECT_NEAR(in->rootNodeInstance[0].nodeToLocalWorld[0][0], 2.0f, 1e-5f);
  baFreeActorInstance(in);
}

TEST_F(ActorTest, TheSpringStepWithNoStretchKeepsThePointAtItsTarget) {
  ActorDesc d;
  d.nodes.push_back(Node("root", -1));
  d.nodes.push_back(Node("tip", 0));
  ActorSegmentDesc s;
  s.name = "still";
  ActorAnim root, tip;
  // The parent stands at (4, 0, 0) and the tip 3 above it, which gives the target (4, 3, 0) and
  // the rest length 3 used below.
  root.position = {Key(0, 4, 0, 0)};
  tip.position = {Key(0, 0, 3, 0)};
  s.anims = {root, tip};
  d.segments = {s};
  _TBActor* actor = Load(d);
  ASSERT_NE(actor, nullptr);
  struct Case {
    float stretch;
    bool atTarget;
  } cases[] = {{0.0f, true}, {1000.0f, false}};
  for (const Case& c : cases) {
    // A new instance for each case, so that the spring state left in referenceMatrix by one step
    // does not carry over into the next.
    _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, BACTORINSTFLAG_NOSCALE);
    ASSERT_NE(in, nullptr);
    _TBActorNodeInstance* tip = &in->rootNodeInstance[1];
    tip->flags |= BNODEINSTFLAG_SPRING;
    // For a spring node this matrix holds the state and settings of the spring, not a transform:
    // the point in row 0 and the parameters in row 3. Clearing it first makes the step depend on
    // the values set here alone.
    memset(tip->referenceMatrix, 0, sizeof(TBMatrix));
    tip->referenceMatrix[0][0] = 50.0f;  // the point starts far away
    tip->referenceMatrix[3][0] = 0.0f;   // damping
    tip->referenceMatrix[3][1] = 0.5f;   // stiffness
    tip->referenceMatrix[3][2] = c.stretch;
    baPrepActorInstance(in, 1);
    const float target[3] = {4, 3, 0};
    const float* got = tip->nodeToLocalWorld[3];
    EXPECT_EQ(Near(got, target, 3, 5e-3f), c.atTarget) << "(the rest length is a fast square root)" << c.stretch << ": " << got[0] << ", " << got[1] << ", " << got[2];
    // Either way the point ends on the sphere of the rest length about the parent.
    const float dx = got[0] - 4, dy = got[1], dz = got[2];
    // The distance is measured from the parent at x 4. Without this check the second case would
    // also pass with a point that had simply stayed at x 50.
    EXPECT_NEAR(sqrtf(dx * dx + dy * dy + dz * dz), 3.0f, 1e-2f) << c.stretch;
    baFreeActorInstance(in);
  }
}

TEST_F(ActorTest, NodeFlagsAreSetOnANodeItsSubtreeOrTheRootRing) {
  _TBActor* actor = Load(Rig());
  ASSERT_NE(actor, nullptr);
  _TBActorInstance* in = baInitActorInstance(nullptr, actor, 0, 0);
  ASSERT_NE(in, nullptr);
  _TBActorNodeInstance* n = in->rootNodeInstance;
  // A null node stands for the ring of roots, and the last argument 0 keeps the change from going
  // down to children.
  baSetActorNodeFlags(in, nullptr, 0x1000, 0x1000, 0);
  EXPECT_TRUE(n[0].flags & 0x1000);
  EXPECT_TRUE(n[3].flags & 0x1000) << "the ring's other root";
  EXPECT_FALSE(n[1].flags & 0x1000) << "no descent";
  // The mask names the bits to replace and the value what they become. With mask 0x3000 and value
  // 0x2000 the root loses the 0x1000 set above and gains 0x2000, as do its descendants.
  baSetActorNodeFlags(in, &n[0], 0x2000, 0x3000, 1);
  EXPECT_EQ(n[0].flags & 0x3000, 0x2000u);
  EXPECT_EQ(n[2].flags & 0x3000, 0x2000u);
  EXPECT_EQ(n[3].flags & 0x3000, 0x1000u) << "a sibling is not a descendant";
  EXPECT_EQ(baFindNode(n, "Hand"), nullptr) << "names keep their case";
  EXPECT_EQ(baFindNode(n, "hand"), &n[2]);
  EXPECT_EQ(baSetActorRenderMode(in, 3, BACTRENDERMODE_NORMAL, nullptr), 0);
  baFreeActorInstance(in);
}

}  // namespace
