// Boxes through the real step: a box lands flat on the ground and rests on the four corners of its
// face, with the penalty method and with the constraint solver; boxes stack under both methods; a box
// carrying a load rests on the ground under the constraint solver.
#include "sceneFixture.h"

namespace {

class BoxScene : public SceneTest {
 protected:
  void Method(EBSimulationMethodType m) {
    World();
    bcSimulationSetMethod(sim_, m, 1, 1, 1.0f / 60, 1.0f / 120);
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  }
  void Steps(int n) {
    for (int i = 0; i < n; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  }
  void End() {
    bcSimulationDelete(sim_);
    sim_ = nullptr;
  }
};

TEST_F(BoxScene, ABoxLandsFlatAndRestsOnTheFourCornersOfItsFace) {
  for (EBSimulationMethodType m : {BSIMMETHOD_PENALTYMETHODS, BSIMMETHOD_CONSTRAINTSOLVER}) {
    SCOPED_TRACE(m);
    Method(m);
    Plane();
    _TBBody* box = BoxBody(0, 1.5f, 0);
    Steps(180);
    const float y = box->position[1];
    EXPECT_NEAR(y, 0.5f, 0.12f) << "on its face, within a contact's give";
    EXPECT_LE(y, 0.5f);
    float drift = 0;
    for (int i = 0; i < 100; i++) {
      Steps(1);
      drift = fmaxf(drift, fabsf(box->position[1] - y));
    }
    EXPECT_LT(drift, 0.001f);
    ASSERT_GE(sim_->contacts, 1);
    EXPECT_EQ(sim_->contact[0].noofSimultaneousContacts, 4) << "a ring of the face's four corners";
    // Level: no turn about a horizontal axis.
    EXPECT_NEAR(box->orientation[3] * box->orientation[3] + box->orientation[1] * box->orientation[1], 1.0f, 1e-3f);
    End();
  }
}

TEST_F(BoxScene, AStackOfThreeBoxesSettlesUnderThePenaltyMethod) {
  {
    Method(BSIMMETHOD_PENALTYMETHODS);
    Plane();
    _TBBody* boxes[3];
    for (int i = 0; i < 3; i++) boxes[i] = BoxBody(0, 0.6f + 1.1f * i, 0);
    Steps(300);
    float y[3];
    for (int k = 0; k < 3; k++) y[k] = boxes[k]->position[1];
    float drift = 0;
    for (int i = 0; i < 100; i++) {
      Steps(1);
      for (int k = 0; k < 3; k++) drift = fmaxf(drift, fabsf(boxes[k]->position[1] - y[k]));
    }
    EXPECT_LT(drift, 0.003f);
    for (int i = 0; i < 3; i++) {
      const float below = i ? boxes[i - 1]->position[1] + 0.5f : 0.0f;
      EXPECT_NEAR(boxes[i]->position[1] - 0.5f, below, 0.15f) << i;
      EXPECT_NEAR(boxes[i]->position[0], 0.0f, 0.05f) << i << ": the stack stands";
      EXPECT_LT(fabsf(boxes[i]->velocity[1]), 0.05f) << i;
    }
    End();
  }
}

// Under the constraint solver the box-on-box test reports one point, the deepest corner; the ring takes
// the corners of the faces' overlap, so each upper box comes to lie flat on the one below and the stack
// rests, each box within the push-out slop (0.005) of the one below.
TEST_F(BoxScene, AStackOfThreeBoxesSettlesUnderTheConstraintSolver) {
  Method(BSIMMETHOD_CONSTRAINTSOLVER);
  Plane();
  _TBBody* boxes[3];
  for (int i = 0; i < 3; i++) boxes[i] = BoxBody(0, 0.6f + 1.1f * i, 0);
  Steps(400);
  float y[3];
  for (int k = 0; k < 3; k++) y[k] = boxes[k]->position[1];
  float drift = 0, tilt = 0;
  for (int i = 0; i < 100; i++) {
    Steps(1);
    for (int k = 0; k < 3; k++) {
      drift = fmaxf(drift, fabsf(boxes[k]->position[1] - y[k]));
      // Level: the box's own up axis stays the world's.
      tilt = fmaxf(tilt, 1 - boxes[k]->orientationMatrix[1][1]);
    }
  }
  EXPECT_LT(drift, 0.001f) << "the stack rests";
  EXPECT_LT(tilt, 1e-3f) << "each box lies flat";
  for (int i = 0; i < 3; i++) {
    const float below = i ? boxes[i - 1]->position[1] + 0.5f : 0.0f;
    EXPECT_NEAR(boxes[i]->position[1] - 0.5f, below, 0.005f) << i;
    EXPECT_NEAR(boxes[i]->position[0], 0.0f, 0.02f) << i << ": the stack stands";
    EXPECT_NEAR(boxes[i]->position[2], 0.0f, 0.02f) << i;
    EXPECT_LT(fabsf(boxes[i]->velocity[1]), 0.01f) << i;
  }
  // Each box on the one below by a ring of the four corners of the face, where the test alone gives one.
  for (int i = 1; i < 3; i++) {
    _TBSimulationContact* c = bSimIsBodyInContactWithBody(sim_, boxes[i], boxes[i - 1]);
    ASSERT_NE(c, nullptr) << i;
    EXPECT_EQ(c->noofSimultaneousContacts, 4) << i;
  }
  End();
}

// Under the constraint solver the ground ring's impulses stop the lower box, and the load's impulse then
// pushes it down again: the impulse pass must go on until nothing closes, or the box sinks steadily; the
// solver then carries the load, and the boxes rest within the push-out slop (0.005) of what holds them.
TEST_F(BoxScene, ABoxCarryingALoadRestsUnderTheConstraintSolver) {
  for (int load = 0; load < 2; load++) {
    SCOPED_TRACE(load ? "a box on top" : "a ball on top");
    Method(BSIMMETHOD_CONSTRAINTSOLVER);
    Plane();
    _TBBody* box = BoxBody(0, 0.6f, 0);
    _TBBody* top = load ? BoxBody(0, 1.7f, 0) : Ball(0, 1.6f, 0);
    Steps(200);
    const float y = box->position[1];
    EXPECT_NEAR(y, 0.5f, 0.006f) << "on the ground within the slop";
    float drift = 0, lowest = top->position[1];
    for (int i = 0; i < 100; i++) {
      Steps(1);
      drift = fmaxf(drift, fabsf(box->position[1] - y));
      lowest = fminf(lowest, top->position[1]);
    }
    EXPECT_LT(drift, 0.002f) << "the lower box rests";
    EXPECT_LT(fabsf(box->velocity[1]), 0.01f);
    if (load) {
      // The box-on-box test reports one corner at a time; with the ring taking the face's corners the
      // upper box lies on the lower one within the slop and stays.
      EXPECT_GT(lowest - y, 1.0f - 0.02f);
      EXPECT_NEAR(top->position[1], y + 1.0f, 0.006f) << "the box on the box";
      EXPECT_LT(fabsf(top->velocity[1]), 0.01f);
    } else {
      EXPECT_NEAR(top->position[1], y + 1.0f, 0.006f) << "the ball on the box";
      EXPECT_LT(fabsf(top->velocity[1]), 0.01f);
    }
    End();
  }
}

}  // namespace
