// Joints through the world's step: pendulums on a hinge and on a ball joint, held by soft joint forces,
// the rows a rigid joint gives the constraint solver, and repeatability.
#include "bCollision/constraint.h"
#include "jointFixture.h"

void bUpdateJoints(_TBSimulation* sim);

namespace {

constexpr float kDt = 1.0f / 240;

class Pendulum : public JointTest {
 protected:
  /// A ball hanging on a length-L joint of the kind from the world's origin, started at angle theta in
  /// the XY plane; gravity along -Y. The ball is big enough (radius 0.5) that its turning under the
  /// joint's spring at a lever of L stays stable at the sub-step.
  /// It starts stretched as the soft joint holds it at rest (g cos theta / softJointSpring for a unit
  /// mass), so no spring oscillation is set off.
  _TBBody* Hang(EBJointType type, float L, float theta, _TBJoint** joint) {
    World(true);
    const float at = L + 9.8f * cosf(theta) / sim_->softJointSpring;
    _TBBody* b = Ball(at * sinf(theta), -at * cosf(theta), 0, 1, BBODYFLAG_MOVABLE, 0.5f);
    AddToWorld({b});
    const float anchor[4] = {0, 0, 0, 1};
    const float toPivot[4] = {-L * sinf(theta), L * cosf(theta), 0, 1};
    const float z[4] = {0, 0, 1, 1};
    *joint = Keep(bcJointCreate(nullptr, nullptr, b, anchor, toPivot, BJOINTFLAG_ENABLED, type,
                                type == EBJOINT_HINGE ? z : nullptr, nullptr));
    bcSimulationAddJoint(sim_, *joint, 0);
    return b;
  }
  static float Length(const _TBBody* b) { return sqrtf(b->position[0] * b->position[0] + b->position[1] * b->position[1] +
                                                       b->position[2] * b->position[2]); }
};

TEST_F(Pendulum, AHingeKeepsItsAxisOverFiveHundredSteps) {
  _TBJoint* j = nullptr;
  _TBBody* b = Hang(EBJOINT_HINGE, 1, 0.6f, &j);  // a period of about 2 s: 500 steps reach the far side
  float worst = 0, least = 1;
  for (int i = 0; i < 500; i++) {
    bcSimulationStep(sim_, kDt, -1, 8, 0);
    // The body's own Z axis in the world stays the hinge axis, and the ball stays in the swing plane.
    const float* zAxis = b->orientationMatrix[2];
    worst = fmaxf(worst, fabsf(zAxis[0]) + fabsf(zAxis[1]) + fabsf(zAxis[2] - 1));
    worst = fmaxf(worst, fabsf(b->position[2]));
    least = fminf(least, b->position[0]);
  }
  EXPECT_LT(worst, 0.001f);
  EXPECT_LT(least, -0.5f) << "it has swung to the other side";
  RemoveAll();
}

TEST_F(Pendulum, ABallJointKeepsItsLengthAndItsPeriod) {
  const float L = 1, theta = 0.1f;
  _TBJoint* j = nullptr;
  _TBBody* b = Hang(EBJOINT_BALLANDSOCKET, L, theta, &j);
  // The soft joint settles stretched by about g / softJointSpring: the length is held about that.
  const float stretch = 9.8f / sim_->softJointSpring;
  TBMatrix I;
  bcBodyGetMomentOfInertia(b, I, EBBODYSPACEREF_BODY);
  const float m = b->collision->mass, Lp = L + stretch;
  const float expected = 2 * 3.14159265f * sqrtf((I[2][2] + m * Lp * Lp) / (m * 9.8f * Lp));
  float lo = 1e9f, hi = -1e9f, lastCrossing = -1, period = 0;
  int crossings = 0;
  float prevX = b->position[0];
  for (int i = 1; i <= 1500; i++) {
    bcSimulationStep(sim_, kDt, -1, 8, 0);
    if (i > 60) {
      lo = fminf(lo, Length(b));
      hi = fmaxf(hi, Length(b));
    }
    const float x = b->position[0];
    if (prevX > 0 && x <= 0) {  // one downward crossing of the lowest point per period
      const float t = (i - 1 + prevX / (prevX - x)) * kDt;
      if (lastCrossing >= 0) period += t - lastCrossing, crossings++;
      lastCrossing = t;
    }
    prevX = x;
  }
  EXPECT_LT(hi - lo, 0.001f);
  EXPECT_NEAR((hi + lo) / 2, L + stretch, 0.001f);
  ASSERT_GE(crossings, 2);
  EXPECT_NEAR(period / crossings, expected, 0.01f * expected);
  RemoveAll();
}

// A pendulum started 0.6 rad out whose limit allows its body to turn only 0.3 rad from where it began:
// it cannot reach the bottom. A cone (limited ball joint) and a hinge's angle range both hold it, as
// springs on the violated limit, where free it would swing through to -0.6. The margin is the
// limit spring's give: the 1.3 J of the drop taken up by its turning stiffness of about 125 N m/rad.
TEST_F(Pendulum, RotationLimitsStopTheSwing) {
  for (EBJointType type : {EBJOINT_LIMITEDBALLANDSOCKET, EBJOINT_LIMITEDHINGE}) {
    SCOPED_TRACE(type);
    World(true);
    const float L = 1, theta = 0.6f;
    const float at = L + 9.8f * cosf(theta) / sim_->softJointSpring;
    _TBBody* b = Ball(at * sinf(theta), -at * cosf(theta), 0, 1, BBODYFLAG_MOVABLE, 0.5f);
    AddToWorld({b});
    const float anchor[4] = {0, 0, 0, 1};
    const float toPivot[4] = {-L * sinf(theta), L * cosf(theta), 0, 1};
    const float ball[11] = {0, -1, 0, 1, 0, -1, 0, 1, 0.3f, FLT_MAX, FLT_MAX};
    const float hinge[6] = {0, 0, 1, 1, -0.3f, 0.3f};
    _TBJoint* j = bcJointCreate(nullptr, nullptr, b, anchor, toPivot, BJOINTFLAG_ENABLED, type,
                                type == EBJOINT_LIMITEDHINGE ? (const float*)hinge : ball, nullptr);
    ASSERT_TRUE(j->flags & BJOINTFLAG_ROTATIONCONE);
    bcSimulationAddJoint(sim_, j, 0);
    float lowest = theta;
    for (int i = 0; i < 720; i++) {
      bcSimulationStep(sim_, kDt, -1, 8, 0);
      lowest = fminf(lowest, atan2f(b->position[0], -b->position[1]));
    }
    EXPECT_GT(lowest, 0.3f - 0.2f) << "held near the limit";
    EXPECT_LT(lowest, 0.3f) << "it swung down to the limit and into its spring";
    RemoveAll();
    bcSimulationDelete(sim_);
    sim_ = nullptr;
    bcJointDelete(j);
    bcBodyDelete(b, 0);
    bodies_.clear();
  }
}

TEST_F(Pendulum, RunsAreBitIdentical) {
  float result[2][8];
  for (int run = 0; run < 2; run++) {
    _TBJoint* j = nullptr;
    _TBBody* b = Hang(EBJOINT_HINGE, 1, 0.8f, &j);
    for (int i = 0; i < 300; i++) bcSimulationStep(sim_, kDt, -1, 8, 0);
    memcpy(result[run], b->position, 4 * sizeof(float));
    memcpy(result[run] + 4, b->orientation, 4 * sizeof(float));
    RemoveAll();
    bcSimulationDelete(sim_);
    sim_ = nullptr;
    bcJointDelete(j);
    joints_.clear();
    bcBodyDelete(b, 0);
    bodies_.clear();
  }
  EXPECT_EQ(memcmp(result[0], result[1], sizeof(result[0])), 0);
}

// The rigid rows each kind hands the constraint solver once its upkeep has run: a ball three, a hinge
// five, a fixed joint six, a prismatic five.
TEST_F(Pendulum, RigidJointsGiveTheSolverTheirRows) {
  struct Case {
    EBJointType type;
    int rows;
  };
  for (const Case& c : {Case{EBJOINT_BALLANDSOCKET, 3}, Case{EBJOINT_HINGE, 5}, Case{EBJOINT_FIXED, 6},
                        Case{EBJOINT_PRISMATIC, 5}}) {
    SCOPED_TRACE(c.type);
    _TBSimulation* sim = bcSimulationCreate(nullptr, 4, 0, nullptr, 0, 0, 16, nullptr, 32, 4);
    bcSimulationSetMethod(sim, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, 1.0f / 60, kDt);
    _TBBody* a = Ball(0, 0, 0);
    _TBBody* b = Ball(0, 1, 0);
    for (_TBBody* x : {a, b}) {
      bcSimulationAddBody(sim, x);
      bcBodySetMethodFlags(x, ~0u, sim->methodFlags);
    }
    const float y[4] = {0, 1, 0, 1};
    const float mid[4] = {0, 0.5f, 0, 1}, back[4] = {0, -0.5f, 0, 1};
    _TBJoint* j = bcJointCreate(nullptr, a, b, mid, back, BJOINTFLAG_ENABLED, c.type, y, nullptr);
    ASSERT_NE(j, nullptr);
    bcSimulationAddJoint(sim, j, 1);
    // One constraint group of the joint's records (the grouping of the step builds these rings).
    const int n = bJointGetNoof(j);
    for (int i = 0; i < n; i++) j[i].constraintGroupNext = &j[(i + 1) % n];
    bUpdateJoints(sim);
    EXPECT_EQ(bApplyConstraintSolverForces(sim, 0), c.rows);
    for (_TBBody* x : {a, b}) bcSimulationRemoveBody(sim, x);
    bcSimulationDelete(sim);
    bcJointDelete(j);
  }
}

}  // namespace

namespace {

// Rigid joints through the step: under the constraint-solver method the grouping hands a hinge pendulum
// and a chain of ball joints to the solver, and their joints hold without soft forces.
class RigidJoints : public JointTest {
 protected:
  _TBSimulation* RigidWorld() {
    sim_ = bcSimulationCreate(nullptr, 4, 0, nullptr, 0, 0, 16, nullptr, 64, 8);
    bcSimulationSetMethod(sim_, BSIMMETHOD_CONSTRAINTSOLVER, 1, 1, 1.0f / 60, kDt);
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
    sim_->minSpeed = 1e-10f;
    return sim_;
  }
  /// Takes a case's world down with its joints and bodies, for the next case.
  void EndCase(const std::vector<_TBJoint*>& joints, const std::vector<_TBBody*>& bodies) {
    RemoveAll();
    bcSimulationDelete(sim_);
    sim_ = nullptr;
    for (_TBJoint* j : joints) bcJointDelete(j);
    joints_.clear();
    for (_TBBody* b : bodies) bcBodyDelete(b, 0);
    bodies_.clear();
  }
  static float Separation(const _TBJoint* j) {
    float worst = 0;
    for (int i = 0; i < bJointGetNoof(j); i++)
      for (int k = 0; k < 3; k++) worst = fmaxf(worst, fabsf(j[i].seperationDist[k]));
    return worst;
  }
};

TEST_F(RigidJoints, AHingePendulumAndABallChainHoldThroughTheStep) {
  for (EBJointType type : {EBJOINT_HINGE, EBJOINT_BALLANDSOCKET}) {
    SCOPED_TRACE(type);
    RigidWorld();
    const int links = type == EBJOINT_HINGE ? 1 : 4;
    std::vector<_TBBody*> chain;
    std::vector<_TBJoint*> made;
    const float z[4] = {0, 0, 1, 1};
    for (int i = 0; i < links; i++) {
      // Each link 1 below and 0.6 out from the one above: the chain starts swung out.
      _TBBody* b = Ball(0.6f * (i + 1), -0.8f * (i + 1), 0, 1, BBODYFLAG_MOVABLE, 0.2f);
      AddToWorld({b});
      const float anchor[4] = {0, 0, 0, 1};
      const float toPivot[4] = {-0.6f, 0.8f, 0, 1};
      _TBBody* above = i ? chain.back() : nullptr;
      const float atAbove[4] = {0, 0, 0, 1};
      _TBJoint* j = Keep(above ? bcJointCreate(nullptr, above, b, atAbove, toPivot, BJOINTFLAG_ENABLED, type, z, nullptr)
                               : bcJointCreate(nullptr, nullptr, b, anchor, toPivot, BJOINTFLAG_ENABLED, type, z, nullptr));
      ASSERT_NE(j, nullptr);
      bcSimulationAddJoint(sim_, j, 0);
      ASSERT_FALSE(j->flags & BJOINTFLAG_SOFT);
      chain.push_back(b);
      made.push_back(j);
    }
    float worst = 0, lowestX = 1;
    for (int i = 0; i < 400; i++) {
      bcSimulationStep(sim_, kDt, -1, 8, 0);
      for (_TBJoint* j : made) worst = fmaxf(worst, Separation(j));
      lowestX = fminf(lowestX, chain[0]->position[0]);
    }
    EXPECT_LT(worst, 0.02f) << "the joints hold";
    EXPECT_LT(lowestX, 0.3f) << "the chain has swung";
    for (_TBJoint* j : made) EXPECT_EQ(j->flags & BJOINTFLAG_INMATRIX, BJOINTFLAG_INMATRIX) << "taken by the solver";
    EndCase(made, chain);
  }
}

}  // namespace

namespace {

// A rigid pendulum through the step: a ball on a ball joint or a hinge to the world, under the
// constraint-solver method, started 0.1 rad out. Its length holds within 0.001 with no soft stretch,
// its period is the small-angle one within 1 %, and a hinge keeps its axis within 0.001.
TEST_F(RigidJoints, APendulumKeepsItsLengthAndItsPeriod) {
  for (EBJointType type : {EBJOINT_BALLANDSOCKET, EBJOINT_HINGE}) {
    SCOPED_TRACE(type);
    RigidWorld();
    const float L = 1, theta = 0.1f;
    _TBBody* b = Ball(L * sinf(theta), -L * cosf(theta), 0, 1, BBODYFLAG_MOVABLE, 0.5f);
    AddToWorld({b});
    const float anchor[4] = {0, 0, 0, 1};
    const float toPivot[4] = {-L * sinf(theta), L * cosf(theta), 0, 1};
    const float z[4] = {0, 0, 1, 1};
    _TBJoint* j = Keep(bcJointCreate(nullptr, nullptr, b, anchor, toPivot, BJOINTFLAG_ENABLED, type,
                                     type == EBJOINT_HINGE ? z : nullptr, nullptr));
    ASSERT_NE(j, nullptr);
    bcSimulationAddJoint(sim_, j, 0);
    TBMatrix I;
    bcBodyGetMomentOfInertia(b, I, EBBODYSPACEREF_BODY);
    const float m = b->collision->mass;
    const float expected = 2 * 3.14159265f * sqrtf((I[2][2] + m * L * L) / (m * 9.8f * L));
    float lo = 1e9f, hi = -1e9f, axis = 0, lastCrossing = -1, period = 0;
    int crossings = 0;
    float prevX = b->position[0];
    for (int i = 1; i <= 1500; i++) {
      bcSimulationStep(sim_, kDt, -1, 8, 0);
      const float length = sqrtf(b->position[0] * b->position[0] + b->position[1] * b->position[1] +
                                 b->position[2] * b->position[2]);
      lo = fminf(lo, length), hi = fmaxf(hi, length);
      if (type == EBJOINT_HINGE) {
        const float* zAxis = b->orientationMatrix[2];
        axis = fmaxf(axis, fabsf(zAxis[0]) + fabsf(zAxis[1]) + fabsf(zAxis[2] - 1));
      }
      const float x = b->position[0];
      if (prevX > 0 && x <= 0) {
        const float t = (i - 1 + prevX / (prevX - x)) * kDt;
        if (lastCrossing >= 0) period += t - lastCrossing, crossings++;
        lastCrossing = t;
      }
      prevX = x;
    }
    EXPECT_LT(hi - L, 0.001f);
    EXPECT_LT(L - lo, 0.001f);
    EXPECT_LT(axis, 0.001f);
    ASSERT_GE(crossings, 2);
    EXPECT_NEAR(period / crossings, expected, 0.01f * expected);
    EXPECT_EQ(j->flags & BJOINTFLAG_INMATRIX, BJOINTFLAG_INMATRIX) << "taken by the solver";
    RemoveAll();
    bcSimulationDelete(sim_);
    sim_ = nullptr;
    bcJointDelete(j);
    joints_.clear();
    bcBodyDelete(b, 0);
    bodies_.clear();
  }
}

}  // namespace

namespace {

// The chains of the systems benchmark, shorter: 20 balls of 0.1 on ball joints 0.5 apart, hung from the
// world and laid out sideways so that they swing down, 250 frames of 1/50 s in sub-steps of 1/240 s.
// Under the penalty method with rigid joints the world's constraint solver holds every joint within
// 0.1 through the whole swing and its whip. The penalty method's soft joints are springs of the world's
// soft-joint constant over the bodies' inverse masses (100 N/m between two links): the second joint
// carries 19 links and stands 0.19 apart at rest, and they give more than that as the chain swings.
TEST_F(RigidJoints, AHangingChainHoldsUnderRigidJointsWhereSoftJointsGive) {
  struct Case {
    const char* name;
    EBSimulationMethodType method;
    float atLeast, below;  // the largest separation over the run lies in [atLeast, below)
  };
  const Case cases[] = {
      {"rigid joints", BSIMMETHOD_PENALTYWITHRIGIDJOINTS, 0.0f, 0.1f},
      {"soft joints", BSIMMETHOD_PENALTYMETHODS, 0.2f, FLT_MAX},
  };
  constexpr int kLinks = 20, kFrames = 250;
  constexpr float kFrame = 1.0f / 50, kLink = 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_ = bcSimulationCreate(nullptr, 4, 0, nullptr, 0, 0, 2 * kLinks, nullptr, 3 * kLinks, 2 * kLinks);
    bcSimulationSetMethod(sim_, c.method, 1, 1, kFrame, kDt);
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
    sim_->minSpeed = 1e-10f;
    std::vector<_TBBody*> chain;
    std::vector<_TBJoint*> made;
    const float back[4] = {-kLink / 2, 0, 0, 1}, front[4] = {kLink / 2, 0, 0, 1}, pivot[4] = {0, 0, 0, 1};
    for (int i = 0; i < kLinks; i++) {
      _TBBody* b = Ball(kLink * (i + 0.5f), 0, 0, 0.1f, BBODYFLAG_MOVABLE | BBODYFLAG_NOCOLLISION, 0.1f);
      AddToWorld({b});
      _TBBody* above = i ? chain.back() : nullptr;
      _TBJoint* j = Keep(bcJointCreate(nullptr, above, b, above ? front : pivot, back, BJOINTFLAG_ENABLED,
                                       EBJOINT_BALLANDSOCKET, nullptr, nullptr));
      ASSERT_NE(j, nullptr);
      bcSimulationAddJoint(sim_, j, i);
      chain.push_back(b);
      made.push_back(j);
    }
    float worst = 0, lowest = 0;
    for (int frame = 0; frame < kFrames; frame++) {
      bcSimulationStep(sim_, kFrame, -1, 8, 0);
      for (_TBJoint* j : made) {
        float a[4], b[4];
        bJointGetWorldPosition(j, a, 0, 0);
        bJointGetWorldPosition(j, b, 1, 0);
        worst = fmaxf(worst, sqrtf((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   (a[2] - b[2]) * (a[2] - b[2])));
      }
      lowest = fminf(lowest, chain.back()->position[1]);
    }
    EXPECT_GE(worst, c.atLeast);
    EXPECT_LT(worst, c.below);
    EXPECT_LT(lowest, -8.0f) << "the chain has swung down";
    EndCase(made, chain);
  }
}

}  // namespace
