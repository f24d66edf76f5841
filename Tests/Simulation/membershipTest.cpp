// Bodies and joints in the world: list order, caches, sleeping unmovable bodies, removal callbacks, the
// joint list's order keys and the joint groups.
#include <string.h>

#include "../Bodies/bodyFixture.h"
#include "bCollision/simulation.h"

namespace {

// The world is made after the base set-up and deleted before the base tear-down. Balls and joints
// enter it as the helpers make them. The joints' memory belongs to the fixture and not to the
// world, so it outlasts the world's deletion.
class Members : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    sim_ = bcSimulationCreate(nullptr, 4, 0, nullptr, 0, 0, 8, nullptr, 0, 2);
    ASSERT_NE(sim_, nullptr);
  }
  void TearDown() override {
    bcSimulationDelete(sim_);
    BodyTest::TearDown();
  }
  // With the default flags the world deletes the ball along with itself. A test that takes a ball
  // out of the world has to delete it with bcBodyDelete.
  _TBBody* Ball(unsigned int flags = BBODYFLAG_MOVABLE | BBODYFLAG_DELETEWITHSIMULATION) {
    _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 1.0f), nullptr, nullptr, flags);
    bcSimulationAddBody(sim_, b);
    return b;
  }
  // Takes the next of the eight slots without a bounds check, so a test can make at most eight
  // joints. The slot is zeroed first, and both spring factors are 1 so that the spring constants
  // checked later are the world's own, unscaled.
  _TBJoint* Joint(_TBBody* a, _TBBody* b, int order) {
    _TBJoint* j = &joints_[used_++];
    memset(j, 0, sizeof(*j));
    j->body1 = a, j->body2 = b;
    j->springForceFactor = j->springDampingFactor = 1;
    bcSimulationAddJoint(sim_, j, order);
    return j;
  }
  _TBSimulation* sim_ = nullptr;
  _TBJoint joints_[8];
  int used_ = 0;
};

TEST_F(Members, ActorBodiesFirstUnmovableAsleepCaches) {
  _TBBody* a = Ball();
  // Without the movable flag the body is put to sleep as it is added and stays out of the enabled
  // list, which therefore ends after a.
  _TBBody* wall = Ball(BBODYFLAG_DELETEWITHSIMULATION);
  EXPECT_TRUE(wall->state & BBODYSTATE_DISABLED);
  EXPECT_EQ(sim_->enabledBodyList, a);
  EXPECT_EQ(a->nextEnabled, nullptr);
  _TBBody* c = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 1.0f));
  _TBBodyActorData data;
  memset(&data, 0, sizeof(data));
  // Set before the add, because the add itself places the body by it: c comes last but goes to the
  // head of both lists and is marked actor-driven.
  c->actorData = &data;  // an actor body
  bcSimulationAddBody(sim_, c);
  EXPECT_EQ(sim_->bodyList, c);
  EXPECT_EQ(sim_->enabledBodyList, c);
  EXPECT_TRUE(c->flags & BBODYFLAG_ACTORDRIVEN);
  EXPECT_EQ(sim_->noofBodies, 3);
  // Two cache entries: the third body has none.
  EXPECT_EQ(a->bodyCache, &sim_->bodyCacheList[0]);
  EXPECT_EQ(wall->bodyCache, &sim_->bodyCacheList[1]);
  EXPECT_EQ(c->bodyCache, nullptr);
  bcSimulationRemoveBody(sim_, a);
  // The freed entry stays empty: it is not passed on to c, which had found none.
  EXPECT_EQ(sim_->bodyCacheList[0].body, nullptr);
  EXPECT_EQ(sim_->noofBodies, 2);
  // The actor data lives on this test's stack, so the body lets go of it before it is removed and
  // deleted.
  c->actorData = nullptr;
  bcSimulationRemoveBody(sim_, c);
  // Only the two removed bodies are deleted here; wall is still in the world and goes with it.
  bcBodyDelete(a, 1);
  bcBodyDelete(c, 1);
}

struct Calls {
  int n;
  _TBSimulation* sim;
};

TEST_F(Members, ARemovalCallbackMayRemoveItself) {
  // Static, because the callbacks are plain function pointers and their lambdas can capture
  // nothing. The counter is reset on the next line for each run.
  static Calls calls;
  calls = {0, sim_};
  _TBBodyRemovalCallbackInfo first, second;
  memset(&first, 0, sizeof(first));
  memset(&second, 0, sizeof(second));
  first.callback = [](_TBSimulation* s, _TBBody*, _TBBodyRemovalCallbackInfo* self) {
    calls.n++;
    // Unlinks the entry that is being called, so the walk over the callbacks must still find its
    // way to the second one.
    bcSimulationRemoveBodyRemovalCallback(s, self);
  };
  second.callback = [](_TBSimulation*, _TBBody*, _TBBodyRemovalCallbackInfo*) { calls.n += 10; };
  bcSimulationAddBodyRemovalCallback(sim_, &second);
  bcSimulationAddBodyRemovalCallback(sim_, &first);  // at the head: called first
  _TBBody* a = Ball();
  bcSimulationRemoveBody(sim_, a);
  // The first callback adds 1 and the second 10, so 11 means both ran. After the next removal 21
  // means only the second did.
  EXPECT_EQ(calls.n, 11);
  bcSimulationAddBody(sim_, a);
  bcSimulationRemoveBody(sim_, a);
  EXPECT_EQ(calls.n, 21);
  bcSimulationRemoveBodyRemovalCallback(sim_, &second);
  bcSimulationRemoveBodyRemovalCallback(sim_, &second);  // twice is harmless
  EXPECT_EQ(sim_->bodyRemoveCallbackList, nullptr);
  bcBodyDelete(a, 1);
}

TEST_F(Members, JointsStandByOrder) {
  _TBBody* a = Ball();
  _TBBody* b = Ball();
  _TBJoint* j5a = Joint(a, b, 5);
  _TBJoint* j0 = Joint(a, b, 0);
  _TBJoint* j5b = Joint(a, b, 5);
  _TBJoint* j3 = Joint(a, b, 3);
  // The keys arrive as 5, 0, 5, 3 and stand as 0, 3, 5, 5; the two joints of order 5 keep the
  // order in which they were added.
  _TBJoint* expect[] = {j0, j3, j5a, j5b};
  _TBJoint* j = sim_->jointList;
  for (_TBJoint* e : expect) {
    EXPECT_EQ(j, e);
    j = j->next;
  }
  // The list is a ring: the joint after the last one is the head again, not null.
  EXPECT_EQ(j, sim_->jointList);
  _TBJoint* j0b = Joint(a, b, 0);
  EXPECT_EQ(sim_->jointList, j0b);  // the later order-0 joint first
  EXPECT_EQ(sim_->joints, 5);
  // Spring constants: the world's soft spring over the summed inverse masses.
  EXPECT_FLOAT_EQ(j3->springForce, sim_->softJointSpring / 2);
  // Unlike the spring force, which is halved because the two inverse masses add up to 2, the
  // damping is not divided.
  EXPECT_FLOAT_EQ(j3->springDamping, sim_->softJointDamping);
  // Removal walks on with the joint that follows.
  EXPECT_EQ(bcSimulationRemoveJoint(sim_, j3), j5a);
  EXPECT_EQ(sim_->joints, 4);
}

TEST_F(Members, JointGroups) {
  _TBBody* a = Ball();
  _TBBody* b = Ball();
  _TBBody* c = Ball();
  Joint(a, b, 1);
  // b is in group 1 already, so c joins that group and no second one is started.
  _TBJoint* bc = Joint(b, c, 1);
  EXPECT_EQ(sim_->jointGroups, 1);
  EXPECT_EQ(c->jointGroup, 1);
  bcSimulationRemoveJoint(sim_, bc);
  EXPECT_EQ(a->jointGroup, 1);
  EXPECT_EQ(b->jointGroup, 1);
  // c has no joint left, and 0 stands for no group.
  EXPECT_EQ(c->jointGroup, 0);
}

TEST_F(Members, TriangleJointRemoval) {
  _TBBody* a = Ball();
  _TBBody* b = Ball();
  _TBBody* c = Ball();
  _TBJoint* ab = Joint(a, b, 1);
  Joint(b, c, 1);
  Joint(c, a, 1);
  EXPECT_EQ(sim_->jointGroups, 1);
  bcSimulationRemoveJoint(sim_, ab);
  // The joints b-c and c-a still link all three bodies, so they stay together, but under the new
  // number 2. The counter can thus stand above the number of groups that are left.
  EXPECT_EQ(sim_->jointGroups, 2);
  EXPECT_EQ(a->jointGroup, 2);
  EXPECT_EQ(b->jointGroup, 2);
  EXPECT_EQ(c->jointGroup, 2);
}

TEST_F(Members, SeparateGroupsMerge) {
  _TBBody* a = Ball();
  _TBBody* b = Ball();
  _TBBody* c = Ball();
  _TBBody* d = Ball();
  Joint(a, b, 1);
  Joint(c, d, 1);
  EXPECT_EQ(sim_->jointGroups, 2);
  // Links group 1 with group 2. The lower number wins and reaches d as well, which the new joint
  // does not touch.
  Joint(b, c, 1);
  EXPECT_EQ(sim_->jointGroups, 1);
  for (_TBBody* x : {a, b, c, d}) EXPECT_EQ(x->jointGroup, 1);
}

}  // namespace
