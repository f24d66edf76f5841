// The coupling of bodies to actor nodes: following one node, two nodes or none, the force towards the
// nodes, and writing the body's place back to the actor.
#include "bActor/actorInstance.h"
#include "bodyFixture.h"

namespace {

class ActorCoupling : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    memset(&inst_, 0, sizeof(inst_));
    memset(nodes_, 0, sizeof(nodes_));
    for (_TBActorNodeInstance& n : nodes_) memcpy(n.nodeToLocalWorld, bIdentityMatrix, sizeof(TBMatrix));
    inst_.actor = &actor_;
    // The instance stands at (100, 0, 0), unturned.
    Set(inst_.position, 100, 0, 0);
    memcpy(inst_.orientation, bIdentityQuaternion, sizeof(TBQuaternion));
    memcpy(inst_.orientationMatrix, bIdentityMatrix, sizeof(TBMatrix));
    memcpy(inst_.objectToWorld, bIdentityMatrix, sizeof(TBMatrix));
    inst_.objectToWorld[3][0] = 100;
    body_ = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1));
  }
  void TearDown() override {
    bcBodyDelete(body_, 1);
    BodyTest::TearDown();
  }
  void PlaceNode(int i, float x, float y, float z) {
    nodes_[i].nodeToLocalWorld[3][0] = x, nodes_[i].nodeToLocalWorld[3][1] = y, nodes_[i].nodeToLocalWorld[3][2] = z;
  }
  static void Set(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1; }
  _TBActor actor_{};
  _TBActorInstance inst_;
  _TBActorNodeInstance nodes_[2];
  _TBBody* body_ = nullptr;
};

TEST_F(ActorCoupling, FollowingOneNodeGivesTheVelocityOfTheMove) {
  const float start[4] = {100, 5, 0, 1};
  bBodySetPosition(body_, start, EBBODYPOSREF_ORIGIN, 1);
  PlaceNode(0, 2, 7, 0);
  ASSERT_TRUE(bcBodySetActorData(body_, &inst_, BBODYACTOR_ANIMATED | BBODYACTOR_KEEPHEIGHT, &nodes_[0], nullptr));
  EXPECT_TRUE(body_->flags & BBODYFLAG_NEVERDISABLE);
  bBodyUpdateFromActorNodes(body_, 0.5f, 1);
  float p[4];
  bcBodyGetPosition(body_, p, EBBODYPOSREF_ORIGIN);
  ExpectVec(p, 102, 5, 0);  // keeps its height
  ExpectVec(body_->velocity, 4, 0, 0);
  bBodyUpdateFromActorNodes(body_, 0, 1);
  ExpectVec(body_->velocity, 0, 0, 0, 0);
}

TEST_F(ActorCoupling, FollowingTwoNodesOrNone) {
  PlaceNode(0, 1, 2, 3);
  PlaceNode(1, 3, 2, 1);
  bcBodySetActorData(body_, &inst_, BBODYACTOR_ANIMATED, &nodes_[0], &nodes_[1]);
  bBodyUpdateFromActorNodes(body_, 1, 1);
  float p[4];
  bcBodyGetPosition(body_, p, EBBODYPOSREF_ORIGIN);
  ExpectVec(p, 101, 2, 3);  // node 1 without the actor's flag 0x1
  EXPECT_NEAR(body_->distance, sqrtf(101 * 101 + 4 + 9), 0.05f);
  actor_.flags = 0x1;
  bBodyUpdateFromActorNodes(body_, 1, 1);
  bcBodyGetPosition(body_, p, EBBODYPOSREF_ORIGIN);
  ExpectVec(p, 102, 2, 2);  // the midpoint of the two nodes
  bcBodySetActorData(body_, &inst_, BBODYACTOR_ANIMATED, nullptr, nullptr);
  bBodyUpdateFromActorNodes(body_, 1, 1);
  ExpectVec(body_->position, 100, 0, 0);  // the instance's place
}

TEST_F(ActorCoupling, ForcesPullTowardsTheNodes) {
  PlaceNode(0, 0, 1, 0);
  PlaceNode(1, 0, 3, 0);
  bcBodySetActorData(body_, &inst_, BBODYACTOR_FORCED | BBODYACTOR_FORCEPOSITION, &nodes_[0], &nodes_[1]);
  bBodyForceFromActorNodes(body_, 1);
  ExpectVec(body_->force, 100 * 10000.0f, 2 * 10000.0f, 0, 1);
  // Under physics no force is applied.
  for (int k = 0; k < 3; k++) body_->force[k] = 0;
  bcBodySetActorFlags(body_, BBODYACTOR_PHYSICS, BBODYACTOR_PHYSICS);
  bBodyForceFromActorNodes(body_, 1);
  ExpectVec(body_->force, 0, 0, 0, 0);
}

TEST_F(ActorCoupling, WritingBackToTheActor) {
  const float pos[4] = {103, 4, 5, 1};
  bBodySetPosition(body_, pos, EBBODYPOSREF_ORIGIN, 0);
  bcBodySetActorData(body_, &inst_, BBODYACTOR_UPDATEACTOR, &nodes_[0], nullptr);
  bBodyUpdateActorNodes(body_, 1);
  EXPECT_EQ(nodes_[0].flags, 0u) << "nothing without BBODYACTOR_PHYSICS";
  bcBodySetActorFlags(body_, BBODYACTOR_PHYSICS, BBODYACTOR_PHYSICS);
  bBodyUpdateActorNodes(body_, 1);
  EXPECT_EQ(nodes_[0].flags & 0xC0, 0xC0u);
  ExpectVec(nodes_[0].animState.position, 3, 4, 5);
  bcBodySetActorFlags(body_, BBODYACTOR_MOVEINSTANCE, BBODYACTOR_MOVEINSTANCE);
  body_->lastPosition[0] = 101;
  bBodyUpdateActorNodes(body_, 1);
  EXPECT_FLOAT_EQ(inst_.position[0], 102);
  EXPECT_EQ(bcBodySetActorFlags(body_, 0, 0), 1);
  bcBodySetActorData(body_, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(bcBodySetActorFlags(body_, 1, 1), 0);
}

TEST_F(ActorCoupling, WritingBackIntoATurnedInstance) {
  // The node's pose position is the body's offset from the instance in the instance's own frame.
  float q[4];
  bmVanillaEulerToQuatXYZ(q, 0, 1.5707963f, 0.4f);
  memcpy(inst_.orientation, q, sizeof q);
  bmVanillaQuatToMatrix(inst_.orientationMatrix, q);
  const float local[4] = {1, 2, 3, 1};
  float turned[4], at[4];
  bmGCMatMultiply33Vector2(turned, inst_.orientationMatrix, local);
  for (int k = 0; k < 3; k++) at[k] = inst_.position[k] + turned[k];
  at[3] = 1;
  bBodySetPosition(body_, at, EBBODYPOSREF_CENTREOFROTATION, 0);
  nodes_[0].flags = BNODEINSTFLAG_LOCKED | 0x1;
  bcBodySetActorData(body_, &inst_, BBODYACTOR_UPDATEACTOR | BBODYACTOR_PHYSICS, &nodes_[0], nullptr);
  bBodyUpdateActorNodes(body_, 1);
  ExpectVec(nodes_[0].animState.position, 1, 2, 3);
  EXPECT_EQ(nodes_[0].flags, BNODEINSTFLAG_LOCKED | 0x1u | 0xC0u) << "its other flags kept";
  ExpectVec(inst_.position, 100, 0, 0, 0);
}

TEST_F(ActorCoupling, TheSecondNodesTrackBits) {
  // The second node's bits 0x1, 0x2 and 0x4 are copied into the actor flags; outside a system the
  // node's 0x2 is cleared unless the body follows or is pulled by the actor, else set while copied.
  struct Case {
    unsigned int nodeFlags, actorFlags;
    unsigned int copies;  // the copy bits the actor flags get
    unsigned int nodeAfter;
  } cases[] = {
      {0x7 | BNODEINSTFLAG_LOCKED, 0, 0x70000000u, 0x5 | BNODEINSTFLAG_LOCKED},
      {0x2, BBODYACTOR_ANIMATED, 0x20000000u, 0x2},
      {0x2, BBODYACTOR_FORCED, 0x20000000u, 0x2},
      {0x5, BBODYACTOR_ANIMATED, 0x50000000u, 0x5},
      {0x1, 0, 0x10000000u, 0x1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    nodes_[1].flags = c.nodeFlags;
    ASSERT_TRUE(bcBodySetActorData(body_, &inst_, c.actorFlags, &nodes_[0], &nodes_[1]));
    EXPECT_EQ(body_->actorData->flags & 0x70000000u, c.copies);
    EXPECT_EQ(nodes_[1].flags, c.nodeAfter);
    EXPECT_EQ(nodes_[0].flags, 0u) << "the first node is not touched";
  }
}

}  // namespace
