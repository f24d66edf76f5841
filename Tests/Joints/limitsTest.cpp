// Joint limits and settings: the cone and twist blocks, spring factors, breakable joints' axis bits,
// scaling, world positions, edits of the world end, and actor coupling without actor data.
#include "bActor/actorInstance.h"
#include "bCollision/simulationContact.h"
#include "jointFixture.h"

namespace {

// Checks what the joint functions do to records and bodies after creation, without stepping a
// world. A typical test creates a joint, calls one function and compares the fields; where nothing
// may change, it copies the records first and compares bytes. Limits adds a builder for cone
// joints, and ActorCoupling, further down, ties the second of two bodies to actor nodes so that
// poses can pass from joint to node and torques from node to bodies. Joints and bodies are listed
// with the fixture, which deletes the joints first.
class Limits : public JointTest {
 protected:
  /// A limited ball joint between two balls one apart along Y whose cone half-angle is angle.
  _TBJoint* Cone(float angle) {
    _TBBody* a = Ball(0, 0, 0);
    _TBBody* b = Ball(0, 1, 0);
    // The cone angle is at index 8. Both twist sides are open, so the cone is the only limit block
    // built.
    const float p[11] = {0, 1, 0, 1, 0, 1, 0, 1, angle, FLT_MAX, FLT_MAX};
    return Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_LIMITEDBALLANDSOCKET, p, nullptr));
  }
};

// The cone is kept as a distance between two points, each s from the anchor along its body's axis.
// At an angle t they are 2s sin(t/2) apart, so 0.5 with s = 0.25 gives an upper bound of about
// 0.124. Beyond a right angle the first point is flipped, and the distance becomes 2s cos(t/2),
// which shrinks as t grows: 2.5 gives a lower bound of about 0.158.
TEST_F(Limits, TheConeIsAChordLimitAboveOrBelowARightAngle) {
  struct Case {
    float angle;
    bool maxDistance;
    float limit;
    float axisSign;
  };
  // The joint size that the fixture restores after each test; it sets how far the two points lie
  // from the anchor.
  const float s = 0.25f;
  const Case cases[] = {
      {1.5707964f, true, 2 * s * sinf(1.5707964f / 2), 1},  // exactly a right angle: still an upper bound
      {0.5f, true, 2 * s * sinf(0.25f), 1},
      {2.5f, false, 2 * s * cosf(1.25f), -1},  // beyond: a lower bound on the chord to the reversed axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    _TBJoint* j = Cone(c.angle);
    // Checked before the cast below, which is right only if the block is a rotation cone.
    ASSERT_TRUE(j->flags & BJOINTFLAG_ROTATIONCONE);
    const _TBJointParamRotationCone* cone = (const _TBJointParamRotationCone*)j->paramRot;
    EXPECT_EQ(cone->maxDistance, c.maxDistance);
    EXPECT_FLOAT_EQ(cone->distanceLimit, c.limit);
    EXPECT_FLOAT_EQ(cone->squaredDistanceLimit, c.limit * c.limit);
    // The flip touches the first body's point alone: for 2.5 it is (0, -0.25, 0), while the second
    // stays at (0, 0.25, 0).
    ExpectVec(cone->bodyPoint[0], 0, c.axisSign * s, 0);
    ExpectVec(cone->bodyPoint[1], 0, s, 0);
  }
}

TEST_F(Limits, SpringFactorsWithZeroLinearValuesChangeNothing) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  const float p[11] = {0, 1, 0, 1, 0, 1, 0, 1, 0.5f, -0.3f, 0.3f};
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_LIMITEDBALLANDSOCKET, p, nullptr));
  // Copying the joint copies just the pointers to its limit blocks, so the blocks need copies of
  // their own.
  _TBJoint before = *j;
  _TBJointParamRotationCone coneBefore = *(_TBJointParamRotationCone*)j->paramRot;
  _TBJointParamRotationCone twistBefore = *(_TBJointParamRotationCone*)j->paramTwist;
  // The two leading zeros make the whole call do nothing, even though the cone and twist values
  // after them are not zero.
  bcJointSetSpringFactors(j, 0, 0, 5, 6, 7, 8);
  EXPECT_EQ(memcmp(&before, j, sizeof(before)), 0);
  EXPECT_EQ(memcmp(&coneBefore, j->paramRot, sizeof(coneBefore)), 0);
  EXPECT_EQ(memcmp(&twistBefore, j->paramTwist, sizeof(twistBefore)), 0);
  // With non-zero linear values the pairs are taken in order: joint, cone, twist, each as force
  // and then damping.
  bcJointSetSpringFactors(j, 2, 3, 5, 6, 7, 8);
  EXPECT_EQ(j->springForceFactor, 2.0f);
  EXPECT_EQ(j->springDampingFactor, 3.0f);
  EXPECT_EQ(((_TBJointParamRotationCone*)j->paramRot)->springForceFactor, 5.0f);
  EXPECT_EQ(((_TBJointParamRotationCone*)j->paramRot)->springDampingFactor, 6.0f);
  EXPECT_EQ(((_TBJointParamRotationCone*)j->paramTwist)->springForceFactor, 7.0f);
  EXPECT_EQ(((_TBJointParamRotationCone*)j->paramTwist)->springDampingFactor, 8.0f);
}

// The caller numbers the free axes from 0, but a record keeps its free axes last, so the bits are
// moved up by 3 minus dof: by 2 for a line, by 1 for a plane and by 0 for a box. With no free axis
// they stay as given.
TEST_F(Limits, BreakableAxisBitsNameTheFreeAxes) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  struct Case {
    EBJointType type;
    std::vector<float> params;
    int in, out;
  };
  const int P0 = BJOINTBREAK_AXIS0POS, N0 = BJOINTBREAK_AXIS0NEG, P1 = BJOINTBREAK_AXIS1POS, N1 = BJOINTBREAK_AXIS1NEG;
  const int P2 = BJOINTBREAK_AXIS2POS, N2 = BJOINTBREAK_AXIS2NEG;
  const Case cases[] = {
      {EBJOINT_LINE, {0, 1, 0, 1, 2}, P0 | N0, P2 | N2},                  // dof 1
      {EBJOINT_BALLANDSOCKET, {}, P0 | N0, P0 | N0},                     // dof 0: as given
      {EBJOINT_PLANAR, {0, 1, 0, 1}, P0 | N0 | P1 | N1, P1 | N1 | P2 | N2},  // dof 2
      {EBJOINT_BOX, {1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1}, P0 | N1, P0 | N1},     // dof 3: as given
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, c.type,
                                     c.params.empty() ? nullptr : c.params.data(), nullptr));
    bcJointMakeBreakable(j, c.in | BJOINTBREAK_MAXFORCE, 10, 2, nullptr);
    EXPECT_EQ(j->breakFlags, c.out | BJOINTBREAK_MAXFORCE | BJOINTBREAK_BREAKABLE);
    // The forces are stored squared: 10 becomes 100 and 2 becomes 4.
    EXPECT_EQ(j->maxSquaredForce, 100.0f);
    EXPECT_EQ(j->minSquaredForce, 4.0f);
  }
}

TEST_F(Limits, ScalingByOneChangesNothingAndByTwoHalvesSprings) {
  _TBBody* a = Ball(0, 0, 0);
  const float p[5] = {0, 1, 0, 1, 2};
  const float at[4] = {3, 1, 0, 1};
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, nullptr, nullptr, at, 0, EBJOINT_LINE, p, nullptr));
  // A line takes no spring among its parameters, so the values are set by hand to give the scaling
  // something to change.
  j->springForce = 40;
  j->springForceFactor = 2;
  _TBJoint before = *j;
  bcJointScale(j, 1.0f);
  EXPECT_EQ(memcmp(&before, j, sizeof(before)), 0);
  bcJointScale(j, 2.0f);
  EXPECT_FLOAT_EQ(j->springForce, 20);
  EXPECT_FLOAT_EQ(j->springForceFactor, 1);
  // Lengths grow with the scale, 2 to 4 here and the creation size 0.25 to 0.5, while the spring
  // values are divided by it.
  EXPECT_FLOAT_EQ(j->maxDist[2], 4);
  EXPECT_FLOAT_EQ(j->creationSize, 0.5f);
  {
    SCOPED_TRACE("the world end scales about itself");
    ExpectVec(j->bodyP[1], 3, 1, 0);
  }
  // A hinge's world end scales about its middle: its two anchors move apart by the scale.
  const float z[4] = {0, 0, 1, 1};
  _TBJoint* h = Keep(bcJointCreate(nullptr, nullptr, a, at, nullptr, 0, EBJOINT_HINGE, z, nullptr));
  // This hinge has the world as its first end, with anchors at z = 0.125 and -0.125 about (3, 1,
  // 0). Scaling by 2 takes them to 0.25 and -0.25.
  bcJointScale(h, 2.0f);
  ExpectVec(h[0].bodyP[0], 3, 1, 0.25f);
  ExpectVec(h[1].bodyP[0], 3, 1, -0.25f);
}

TEST_F(Limits, WorldPositionOfAHingeIsItsMidpointOfAPrismaticItsFirstAnchor) {
  _TBBody* a = Ball(1, 2, 3);
  const float z[4] = {0, 0, 1, 1};
  _TBJoint* hinge = Keep(bcJointCreate(nullptr, a, nullptr, nullptr, nullptr, 0, EBJOINT_HINGE, z, nullptr));
  float pos[4];
  bJointGetWorldPosition(hinge, pos, 0, 0);
  ExpectVec(pos, 1, 2, 3);
  // With the last argument at 1, the answer is the anchor of the record itself, 0.125 above the
  // centre at z = 3, instead of the middle.
  bJointGetWorldPosition(hinge, pos, 0, 1);
  {
    SCOPED_TRACE("one sub-joint's own anchor");
    ExpectVec(pos, 1, 2, 3.125f);
  }
  _TBJoint* prism = Keep(bcJointCreate(nullptr, a, nullptr, nullptr, nullptr, 0, EBJOINT_PRISMATIC, z, nullptr));
  // Asked through its second record, the joint still answers with the position of the whole.
  bJointGetWorldPosition(&prism[1], pos, 0, 0);
  ExpectVec(pos, 1, 2, 3);
}

TEST_F(Limits, RotatingTheWorldEnd) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  float q[4];
  bmVanillaQuatZRotation(q, 1.5707964f);
  _TBJoint* both = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_HINGE, V({1, 0, 0, 1}).data(), nullptr));
  // Two records, because a hinge has two sub-joints and neither may change.
  _TBJoint copy[2];
  memcpy(copy, both, sizeof(copy));
  bJointRotateInWorld(both, q, nullptr);
  EXPECT_EQ(memcmp(copy, both, sizeof(copy)), 0) << "a joint between two bodies has no world end";
  // A ball joint to the world at (1, 0, 0) turned a quarter about Z around the origin goes to (0, 1, 0).
  const float at[4] = {1, 0, 0, 1};
  _TBJoint* w = Keep(bcJointCreate(nullptr, nullptr, b, at, nullptr, 0, EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  const float centre[4] = {0, 0, 0, 1};
  bJointRotateInWorld(w, q, centre);
  float turned[4];
  const float x[4] = {1, 0, 0, 1};
  // The expected place comes from the same quaternion, so the test doesn't depend on how the sense
  // of a turn is defined.
  bmVanillaQuatRotateVector2(turned, q, x);
  ExpectVec(w->bodyP[0], turned[0], turned[1], turned[2]);
  // The world copy of the anchor has to follow at once, since no step is run that would refresh
  // it.
  ExpectVec(w->worldP[0], turned[0], turned[1], turned[2]);
  // Moved in the world: only the world end shifts.
  const float by[4] = {0, 0, 5, 1};
  bJointMoveInWorld(w, by);
  ExpectVec(w->bodyP[0], turned[0], turned[1], 5);
  ExpectVec(w->bodyP[1], 0, 0, 0);
}

TEST_F(Limits, WheelSteeringRestoresTheBuildAngle) {
  _TBBody* chassis = Ball(0, 0, 0);
  _TBBody* wheel = Ball(1, 0, 0);
  // Index 8 is the build angle, 0.3. The zero suspension range leaves a wheel without suspension
  // travel.
  const float p[13] = {1, 0, 0, 1, 0, 1, 0, 1, 0.3f, 0, 0, 0, 0};
  _TBJoint* j = Keep(bcJointCreate(nullptr, chassis, wheel, nullptr, nullptr, 0, EBJOINT_WHEEL, p, nullptr));
  // Steering rewrites the anchor in place, so the built one is saved for the comparison at the
  // end.
  float built[4];
  Copy4Test(built, j[2].bodyP[0]);
  // The anchor is turned by the steering angle relative to the build angle: at 0.3 the two cancel
  // and it lies on the X axle, one joint size out, and at 0 it is back where it was built.
  bcJointSetWheelAngle(j, 0.3f);
  {
    SCOPED_TRACE("steered to the build angle: the anchor along the axle");
    ExpectVec(j[2].bodyP[0], 0.25f, 0, 0);
  }
  bcJointSetWheelAngle(j, 0);
  ExpectVec(j[2].bodyP[0], built[0], built[1], built[2]);
}

TEST_F(Limits, AnActorDrivenJointWithoutActorDataLeavesNodesAlone) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, BJOINTFLAG_ENABLED | BJOINTFLAG_ACTORDRIVEN |
                                   BJOINTFLAG_ACTORPOSITION, EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  _TBJoint before = *j;
  // The torque lives in the body and not in the joint, so the byte comparison below wouldn't
  // notice a change to it.
  const float torque[4] = {b->torque[0], b->torque[1], b->torque[2], b->torque[3]};
  bJointUpdateActorNodes(j, 1.0f / 60);
  bJointForceFromActorNodes(j);
  EXPECT_EQ(memcmp(&before, j, sizeof(before)), 0);
  ExpectVec(b->torque, torque[0], torque[1], torque[2]);
}

}  // namespace

namespace {

// Two bodies, the second turned 0.4 about Z and one unit up, with actor data on the second only.
// The instance and nodes are members, so they outlive the bodies that point to them.
class ActorCoupling : public JointTest {
 protected:
  void SetUp() override {
    JointTest::SetUp();
    // Zeroing leaves the instance without an actor resource and the node flags at 0, so a bit
    // found later was set by the call under test.
    memset(&instance_, 0, sizeof(instance_));
    memset(nodes_, 0, sizeof(nodes_));
    a_ = Ball(0, 0, 0);
    float q[4];
    bmVanillaQuatZRotation(q, 0.4f);
    const float at[4] = {0, 1, 0, 1};
    b_ = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.1f), 1), at, q);
    bodies_.push_back(b_);
    ASSERT_EQ(bcBodySetActorData(b_, &instance_, BBODYACTOR_PHYSICS, &nodes_[0], &nodes_[1]), 1);
  }
  _TBJoint* Joint(unsigned int flags) {
    return Keep(bcJointCreate(nullptr, a_, b_, nullptr, nullptr, BJOINTFLAG_ENABLED | BJOINTFLAG_ACTORDRIVEN | flags,
                              EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  }
  // A quaternion and its negative are the same rotation, hence the absolute value. For unit
  // quaternions, 1 means the same turn; turns 0.2 apart give about 0.995, well outside the
  // tolerances used.
  static float AbsDot(const float* p, const float* q) {
    return fabsf(p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3] * q[3]);
  }
  _TBActorInstance instance_;
  _TBActorNodeInstance nodes_[2];
  _TBBody* a_ = nullptr;
  _TBBody* b_ = nullptr;
};

TEST_F(ActorCoupling, TheRelativeTurnAndOffsetGoToTheNode) {
  _TBJoint* j = Joint(BJOINTFLAG_ACTORPOSITION);
  bJointUpdateActorNodes(j, 1.0f / 60);
  // No actor resource: bit 0 of its flags is clear, so node1 is driven.
  EXPECT_NEAR(AbsDot(nodes_[0].animState.orientation, b_->orientation), 1, 1e-5);
  EXPECT_TRUE(nodes_[0].flags & 0x80);
  EXPECT_TRUE(instance_.flags & 4);
  EXPECT_EQ(nodes_[1].flags, 0u);
  ExpectVec(nodes_[0].animState.position, 0, 1, 0);
  // Angle factors scale the factored angles: half of the turn about Z.
  j->actorAngleFactors[0] = j->actorAngleFactors[1] = j->actorAngleFactors[2] = 0.5f;
  // The relative turn of 0.4 about Z, halved, leaves 0.2.
  bJointUpdateActorNodes(j, 1.0f / 60);
  float half[4];
  bmVanillaQuatZRotation(half, 0.2f);
  EXPECT_NEAR(AbsDot(nodes_[0].animState.orientation, half), 1, 1e-4);
  // The first body in a system scaled by 2: the offset reaches the node halved; unscaled, whole.
  _TBSimulationSystem system;
  memset(&system, 0, sizeof(system));
  system.scale = 2.0f;
  // The system is a local, so it must be detached again at the end of the test, before TearDown
  // deletes the body.
  a_->system = &system;
  bJointUpdateActorNodes(j, 1.0f / 60);
  ExpectVec(nodes_[0].animState.position, 0, 1, 0);  // without the flag the scale is not applied
  system.flags = BSIMSYSTEMFLAG_SCALED;
  bJointUpdateActorNodes(j, 1.0f / 60);
  ExpectVec(nodes_[0].animState.position, 0, 0.5f, 0);
  a_->system = nullptr;
}

TEST_F(ActorCoupling, TheNodePosePullsTheBodiesTogether) {
  _TBJoint* j = Joint(BJOINTFLAG_FOLLOWACTOR);
  // The zeroed node holds no valid rotation, so it gets the identity. The bodies are then 0.4 away
  // from the node's pose.
  memcpy(nodes_[0].animState.orientation, bIdentityQuaternion, sizeof(TBQuaternion));
  bJointForceFromActorNodes(j);
  EXPECT_NE(b_->torque[2], 0.0f);
  EXPECT_FLOAT_EQ(a_->torque[2], -b_->torque[2]) << "equal and opposite";
  // At the node's pose already: no torque.
  for (_TBBody* x : {a_, b_}) Set4Test(x->torque, 0, 0, 0);
  memcpy(nodes_[0].animState.orientation, b_->orientation, sizeof(TBQuaternion));
  bJointForceFromActorNodes(j);
  EXPECT_NEAR(b_->torque[2], 0, 1e-3);
}

}  // namespace
