// Animation and actor coupling in the partial step: an actor shared by two bodies is advanced once,
// the animation impulse and its fraction, and a recorded motion without a time that only brakes.
#include "bActor/actorInstance.h"
#include "sceneFixture.h"

extern float bSimActorImpulseFraction;

namespace {

class ActorStep : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World();
    sim_->subStepLast = 1.0f / 60;
    memset(&inst_, 0, sizeof(inst_));
    inst_.orientation[3] = 1;
    // Each advance of the actor moves it by its root motion.
    inst_.motionVector[0] = 0.25f;
  }
  void TearDown() override {
    for (_TBBody* b : actorBodies_) {
      bcSimulationRemoveBody(sim_, b);
      bcBodyDelete(b, 1);
    }
    SceneTest::TearDown();
  }
  _TBBody* ActorBody(unsigned int flags) {
    const float p[4] = {0, 5, 0, 1};
    _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.5f), 2), p, nullptr, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY);
    bcSimulationAddBody(sim_, b);
    EXPECT_TRUE(bcBodySetActorData(b, &inst_, flags, nullptr, nullptr));
    b->flags |= BBODYFLAG_ACTORDRIVEN;
    b->actorData->flags = flags;
    bSimulationEnsureBodyPositionInList(sim_, b);
    actorBodies_.push_back(b);
    return b;
  }
  _TBActorInstance inst_;
  std::vector<_TBBody*> actorBodies_;
};

TEST_F(ActorStep, TwoBodiesOnOneActorAdvanceItOnce) {
  ActorBody(0x1 | 0x2);
  ActorBody(0x1 | 0x2);
  ASSERT_TRUE(sim_->bodyList->flags & BBODYFLAG_ACTORDRIVEN);
  bUpdateAnimation(sim_);
  EXPECT_FLOAT_EQ(inst_.position[0], 0.25f);
  bUpdateAnimation(sim_);
  EXPECT_FLOAT_EQ(inst_.position[0], 0.5f) << "once per partial step";
}

TEST_F(ActorStep, TheAnimationImpulseAndItsFraction) {
  // Recorded motion over a time: the animation velocity is motion x (T / timeDeltaLast) / subStepLast.
  _TBBody* b = ActorBody(0x1 | 0x2 | 0x100 | 0x200);
  _TBSimulationSystem sys;
  memset(&sys, 0, sizeof(sys));
  struct Case {
    float timeDeltaLast;
    bool inSystem;
    float fraction;
    float expected;  // the x velocity after one pass from 1
  };
  // With T = 1 sixtieth and timeDeltaLast 1: motion 0.25 in 1/60 s is 15 per second; dv = 14.
  const Case cases[] = {
      {1, false, 0, 1 + 0.2f * 14},   // the world's fraction
      {1, true, 0, 1},                // the system's fraction 0: no impulse
      {1, true, -1, 1 + 0.2f * 14},   // a negative system fraction: the world's
      {1, true, 0.5f, 1 + 0.5f * 14},
      {0, false, 0, 0.8f},            // no recorded time: zero animation velocity, the impulse brakes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    inst_.timeDeltaLast = c.timeDeltaLast;
    sys.actorImpulseFraction = c.fraction;
    b->system = c.inSystem ? &sys : nullptr;
    b->velocity[0] = 1, b->velocity[1] = b->velocity[2] = 0;
    bUpdateAnimation(sim_);
    EXPECT_NEAR(b->velocity[0], c.expected, 1e-4f);
    EXPECT_EQ(inst_.position[0], 0) << "a recorded motion does not advance the actor";
  }
  b->system = nullptr;
  EXPECT_EQ(bSimActorImpulseFraction, 0.2f);
}

TEST_F(ActorStep, TheImpulseNeverPushesIntoABlockingContact) {
  _TBBody* b = ActorBody(0x1 | 0x2 | 0x100 | 0x200 | 0x80);
  _TBBody* wall = Ball(3, 5, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY | BBODYFLAG_BLOCKSANIMATED);
  // A contact slot with normal +x from the wall towards b, b its first body: dv along -x is removed.
  _TBSimulationContact& c = sim_->contact[0];
  memset(&c, 0, sizeof(c));
  c.body1 = b, c.body2 = wall, c.flags = BSIMCONTACT_ACTIVE;
  c.collision.normal[0] = 1, c.collision.normal[3] = 1;
  b->contact[0].body2 = wall, b->contact[0].index = 0;
  inst_.timeDeltaLast = 1;
  inst_.motionVector[0] = -0.25f, inst_.motionVector[2] = 0.25f, inst_.motionVector[1] = 1;
  bUpdateAnimation(sim_);
  EXPECT_NEAR(b->velocity[0], 0, 1e-5f) << "nothing into the contact";
  EXPECT_NEAR(b->velocity[2], 0.2f * 15, 1e-4f) << "the tangential part stays";
  EXPECT_EQ(b->velocity[1], 0) << "no vertical part";
  b->contact[0].body2 = nullptr;
  memset(&c, 0, sizeof(c));
}

// Through the partial step: flag 0x400 skips the animation update alone, 0x400000 every coupling pass
// (the actor is not advanced and no body is moved to its nodes).
TEST_F(ActorStep, TheWorldFlagsSkipThePasses) {
  _TBBody* b = ActorBody(0x1 | 0x2);
  struct Case {
    unsigned int flags;
    float advanced;
  };
  for (const Case& c : {Case{0, 0.25f}, Case{BSIMFLAG_NOANIMUPDATE, 0}, Case{BSIMFLAG_NOACTORCOUPLING, 0}}) {
    SCOPED_TRACE(c.flags);
    inst_.position[0] = 0;
    sim_->flags = (sim_->flags & ~(BSIMFLAG_NOANIMUPDATE | BSIMFLAG_NOACTORCOUPLING)) | c.flags;
    bSimulationSubStep(sim_, 1.0f / 60, -1, 8, 0);
    EXPECT_FLOAT_EQ(inst_.position[0], c.advanced);
  }
  EXPECT_TRUE(b->flags & BBODYFLAG_ACTORDRIVEN);
}

}  // namespace
