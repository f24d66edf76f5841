// Joint upkeep in the world: unmovable ends, limit blocks, loose joints, the velocity reduction, fast
// springs and breaking.
#include "bCollision/simulationContact.h"
#include "jointFixture.h"

// The tests call these stages of the world's step one at a time, so that a value set by hand can
// be followed through a single stage. A whole step would also move the bodies and change what the
// next check reads.
void bUpdateJoints(_TBSimulation* sim);
void bApplyJointForces(_TBSimulation* sim, float timestep);
void bApplyFastSpringForces(_TBSimulation* sim, float timestep);
void bCheckJoints(_TBSimulation* sim);

namespace {

class Upkeep : public JointTest {
 protected:
  void SetUp() override {
    JointTest::SetUp();
    World();
  }
  // Hands the joint to the fixture as well as to the world. A joint that the world or a break is
  // going to delete is added without this, so that it does not stay on the fixture's list after it
  // is gone.
  _TBJoint* Add(_TBJoint* j) {
    bcSimulationAddJoint(sim_, j, 0);
    return Keep(j);
  }
};

TEST_F(Upkeep, ADoorOnAnUnmovableWallAnchorsToTheWorldAndFollowsIt) {
  _TBBody* wall = Ball(0, 0, 0, 1, 0);
  _TBBody* door = Ball(1, 0, 0);
  AddToWorld({wall, door});
  const float hingeAt[4] = {0.5f, 0, 0, 1};
  const float z[4] = {0, 0, 1, 1};
  _TBJoint* j = Add(bcJointCreate(nullptr, wall, door, hingeAt, nullptr, BJOINTFLAG_ENABLED, EBJOINT_HINGE, z, nullptr));
  // Z is read back from the new joint instead of being assumed. The changes below touch only X and
  // Y, so this value has to come through all three upkeeps as it was.
  const float anchor = j[0].bodyP[0][2];
  bUpdateJoints(sim_);
  EXPECT_EQ(j[0].body1, nullptr);
  EXPECT_EQ(j[0].staticBody, wall);
  // The wall stands at the origin, so its own point and the world point are both (0.5, 0). Only
  // once the wall has moved to y = 2 do the two differ, and the next upkeep must then give (0.5,
  // 2).
  ExpectVec(j[0].bodyP[0], 0.5f, 0, anchor);
  const float moved[4] = {0, 2, 0, 1};
  bBodySetPosition(wall, moved, EBBODYPOSREF_CENTREOFROTATION, 1);
  bUpdateJoints(sim_);
  ExpectVec(j[0].bodyP[0], 0.5f, 2, anchor);
  // Once the wall can move, the swap has to be undone: body1 is the wall again and the point
  // returns to the wall's own space. The wall is still at y = 2, so world y 2 becomes 2 - 2 = 0.
  bcBodySetFlags(wall, BBODYFLAG_MOVABLE, BBODYFLAG_MOVABLE);
  bUpdateJoints(sim_);
  EXPECT_EQ(j[0].body1, wall);
  EXPECT_EQ(j[0].staticBody, nullptr);
  ExpectVec(j[0].bodyP[0], 0.5f, 0, anchor);
  RemoveAll();
}

TEST_F(Upkeep, AConeBeyondItsLimitSeparatesAndInsideDoesNothing) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 0, 0);
  AddToWorld({a, b});
  const float p[11] = {0, 1, 0, 1, 0, 1, 0, 1, 0.5f, FLT_MAX, FLT_MAX};
  _TBJoint* j = Add(bcJointCreate(nullptr, a, b, nullptr, nullptr, BJOINTFLAG_ENABLED, EBJOINT_LIMITEDBALLANDSOCKET, p,
                                  nullptr));
  _TBJointParamRotationCone* c = (_TBJointParamRotationCone*)j->paramRot;
  // The cone is held as a distance between one point on each body, and with maxDistance set it is
  // violated when that distance exceeds distanceLimit. Both bodies stand unturned at the origin,
  // so the body points written below are world points too.
  ASSERT_TRUE(c->maxDistance);
  struct Case {
    float past;
    float separation;
  };
  // Half a unit past the limit gives a separation of 0.5. At 0.2 inside it the result must be 0
  // and not -0.2, which would make the spring push the bodies towards the limit.
  for (const Case& k : {Case{0.5f, 0.5f}, Case{-0.2f, 0}}) {
    SCOPED_TRACE(k.past);
    Set4Test(c->bodyPoint[0], 0, 0, 0);
    Set4Test(c->bodyPoint[1], c->distanceLimit + k.past, 0, 0);
    bUpdateJoints(sim_);
    EXPECT_NEAR(c->seperationDist, k.separation, 1e-5);
    ExpectVec(c->seperation, k.separation, 0, 0);
    // Cleared so that the forces read afterwards come from this one call and not from the case
    // before.
    for (_TBBody* x : {a, b}) Set4Test(x->force, 0, 0, 0), Set4Test(x->torque, 0, 0, 0);
    bApplyJointForces(sim_, sim_->subStep);
    // The joint's own two points coincide at the origin and add nothing, so the whole force is the
    // limit spring's: equal and opposite, drawing a towards +X and b towards -X.
    const float expect = k.separation * c->springForce;
    EXPECT_NEAR(a->force[0], expect, 1e-3);
    EXPECT_NEAR(b->force[0], -expect, 1e-3);
  }
  RemoveAll();
}

// Rotation planes (no kind attaches them; the block is hung on by hand): body2's limit point behind a
// plane through the anchor is pushed back out along its normal, by the block's spring.
TEST_F(Upkeep, APointBehindALimitPlaneIsPushedOut) {
  _TBBody* b = Ball(0, -1, 0);
  AddToWorld({b});
  // From the ball's centre at y = -1 this point reaches the world's origin, where the joint is
  // anchored. The joint is therefore unstretched, and the force checked at the end is the plane's
  // alone.
  const float up[4] = {0, 1, 0, 1};
  _TBJoint* j = Add(bcJointCreate(nullptr, nullptr, b, nullptr, up, BJOINTFLAG_ENABLED, EBJOINT_BALLANDSOCKET, nullptr,
                                  nullptr));
  _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)bkHeapAlloc(sizeof(*p), __FILE__, __LINE__, 0);
  // Zeroed so that the fields not set below hold no chance values when the upkeep and the force
  // pass read the block.
  memset(p, 0, sizeof(*p));
  // Each plane is a normal and an offset, and a point's height over it is normal · point - offset.
  // For the point (-0.2, 0, 0) the first gives -0.2, which is behind it by 0.2. The others give
  // 0.2 + 1 = 1.2, 1 and 1, all in front.
  const float planes[4][4] = {{1, 0, 0, 0}, {-1, 0, 0, -1}, {0, 0, 1, -1}, {0, 0, -1, -1}};
  memcpy(p->body1Plane, planes, sizeof(planes));
  Set4Test(p->bodyPoint, -0.2f, 0, 0);
  p->springForce = 100;
  j->paramRot = p;
  j->flags |= BJOINTFLAG_LIMITED | BJOINTFLAG_ROTATIONPLANES;
  bUpdateJoints(sim_);
  EXPECT_EQ(p->collision[0], 1);
  EXPECT_NEAR(p->penetration[0], 0.2f, 1e-5);
  for (int k = 1; k < 4; k++) EXPECT_EQ(p->collision[k], 0) << k;
  // The limit point is in the body's space, so the impact is that point carried along by the
  // body's position (0, -1, 0).
  ExpectVec(p->worldImpact, -0.2f, -1, 0);
  Set4Test(b->force, 0, 0, 0);
  bApplyJointForces(sim_, sim_->subStep);
  // Penetration 0.2 times springForce 100 is 20, along the first plane's normal, +X.
  ExpectVec(b->force, 20, 0, 0);
  RemoveAll();
}

TEST_F(Upkeep, ALooseJointPulledFarBecomesRigidInTheSameUpkeep) {
  _TBBody* a = Ball(0, 0, 0);
  // With no points given, the joints run from centre to centre, so the pairs start 2.5 and 3.5
  // apart. The distance at which a loose joint turns rigid lies between the two.
  _TBBody* b = Ball(0, 2.5f, 0);
  _TBBody* c = Ball(5, 0, 0);
  _TBBody* d = Ball(5, 3.5f, 0);
  AddToWorld({a, b, c, d});
  const unsigned f = BJOINTFLAG_ENABLED | BJOINTFLAG_TEMPNOCONSTRAINT;
  _TBJoint* near = Add(bcJointCreate(nullptr, a, b, nullptr, nullptr, f, EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  _TBJoint* far = Add(bcJointCreate(nullptr, c, d, nullptr, nullptr, f, EBJOINT_BALLANDSOCKET, nullptr, nullptr));
  bUpdateJoints(sim_);
  EXPECT_TRUE(near->flags & BJOINTFLAG_TEMPNOCONSTRAINT);
  EXPECT_FALSE(far->flags & BJOINTFLAG_TEMPNOCONSTRAINT);
  // The separation must be filled in by the same call that clears the flag, or the joint would be
  // rigid for a step with no error to correct.
  EXPECT_NEAR(far->seperationDist[1], 3.5f, 1e-5);
  RemoveAll();
}

TEST_F(Upkeep, DeletingTheWorldDeletesTheJointsMarkedToGoWithIt) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  AddToWorld({a, b});
  const float z[4] = {0, 0, 1, 1};
  // Not given to Keep, because deleting the world deletes this joint, and a second delete by the
  // fixture would act on freed memory.
  bcSimulationAddJoint(sim_, bcJointCreate(nullptr, a, b, nullptr, nullptr, BJOINTFLAG_DELETEWITHWORLD, EBJOINT_HINGE,
                                           z, nullptr), 0);
  _TBJoint* kept = Add(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_HINGE, z, nullptr));
  bcSimulationDelete(sim_);
  sim_ = nullptr;
  // A joint without the mark outlives the world, so both of the hinge's records must drop their
  // pointer to it.
  EXPECT_EQ(kept[0].simulation, nullptr);
  EXPECT_EQ(kept[1].simulation, nullptr);
  // The marked joint's heap block is gone: the fixture's leak check at the end sees no block left.
}

TEST_F(Upkeep, MovingABodysCentreOfMassShiftsEachSubJointOnce) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  AddToWorld({a, b});
  const float z[4] = {0, 0, 1, 1};
  _TBJoint* j = Add(bcJointCreate(nullptr, a, b, nullptr, nullptr, BJOINTFLAG_ENABLED, EBJOINT_HINGE, z, nullptr));
  const float before[2] = {j[0].bodyP[1][1], j[1].bodyP[1][1]};
  const float shift[4] = {0, 0.5f, 0, 1};
  bcBodyAdjustCentreOfMass(b, shift, -1, nullptr, 1, EBBODYSPACEREF_BODY);
  // The centre moves up by 0.5, so a point fixed on the body reads 0.5 lower. The hinge has two
  // records on the same body: shifting the whole joint once for each record would give -1.
  for (int i = 0; i < 2; i++) EXPECT_FLOAT_EQ(j[i].bodyP[1][1], before[i] - 0.5f) << i;
  RemoveAll();
}

TEST_F(Upkeep, ReducingBetweenUnmovableBodiesDoesNothing) {
  _TBBody* a = Ball(0, 0, 0, 1, 0);
  _TBBody* b = Ball(1, 0, 0, 1, 0);
  const float v[4] = {1, 0, 0, 1}, p[4] = {0.5f, 0, 0, 1};
  Set4Test(a->velocity, 2, 0, 0);
  // Neither body can take up an impulse, so the velocity of 2 set by hand must survive, both with
  // a direction given and with null.
  bReduceRelativeVelocity(sim_, a, b, p, 1, v, -1, nullptr);
  bReduceRelativeVelocity(sim_, a, b, p, 1, nullptr, -1, nullptr);
  ExpectVec(a->velocity, 2, 0, 0);
  ExpectVec(b->velocity, 0, 0, 0);
  // Between two movable bodies a fraction of 1 removes the whole relative velocity.
  _TBBody* c = Ball(0, 5, 0);
  _TBBody* d = Ball(1, 5, 0);
  Set4Test(c->velocity, 2, 0, 0);
  // Midway between the centres and in line with the relative velocity, so the impulse turns
  // neither ball. Their masses are equal, so 2 and 0 both become 1.
  const float at[4] = {0.5f, 5, 0, 1};
  bReduceRelativeVelocity(sim_, c, d, at, 1, nullptr, -1, nullptr);
  EXPECT_NEAR(c->velocity[0], d->velocity[0], 1e-5);
  EXPECT_NEAR(c->velocity[0] + d->velocity[0], 2, 1e-5) << "momentum kept";
}

TEST_F(Upkeep, AFastSpringPullsByItsStretchAndBreaksOverItsLimit) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 3, 0);
  AddToWorld({a, b});
  for (bool breakable : {false, true}) {
    SCOPED_TRACE(breakable);
    // The centres are 3 apart and the rest length is 2, so the spring of 50 pulls with 50 * (3 -
    // 2) = 50. That is over the limit of 10, which counts only when 0x4 is set.
    _TBSpring* s = bJointCreateFastSpring(nullptr, a, b, nullptr, nullptr, 50, 0, 2, 10,
                                          0x1 | 0x8 | (breakable ? 0x4 : 0), nullptr);
    ASSERT_NE(s, nullptr);
    // A fast spring is added and removed through the joint calls by a cast, yet it is counted in
    // springs and linked in springList.
    bcSimulationAddJoint(sim_, (_TBJoint*)s, 0);
    EXPECT_EQ(sim_->springs, 1);
    for (_TBBody* x : {a, b}) Set4Test(x->force, 0, 0, 0);
    bApplyFastSpringForces(sim_, sim_->subStep);
    // A spring that breaks leaves the world by itself and applies no force in that pass. One that
    // holds has to be removed by hand before its memory is freed below.
    if (breakable) {
      EXPECT_EQ(sim_->springs, 0);
      EXPECT_EQ(sim_->springList, nullptr);
      EXPECT_FALSE(s->flags & 0x1);
      ExpectVec(a->force, 0, 0, 0);
    } else {
      ExpectVec(a->force, 0, 50, 0);
      ExpectVec(b->force, 0, -50, 0);
      bcSimulationRemoveJoint(sim_, (_TBJoint*)s);
      EXPECT_EQ(sim_->springs, 0);
    }
    bkHeapFree(s);
  }
  RemoveAll();
}

// The callback receives just the joint and the reason, so what it saw is passed to the test
// through globals. The count is reset right before the check it belongs to.
int gBreaks = 0, gReason = 0;
_TBJoint* gBroken = nullptr;
void OnBreak(_TBJoint* j, int reason) {
  gBreaks++;
  gReason = reason;
  gBroken = j;
}

TEST_F(Upkeep, AJointOverItsForceIsDisabledToldAndDeleted) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  AddToWorld({a, b});
  const float y[4] = {0, 1, 0, 1};
  _TBJoint* j = bcJointCreate(nullptr, a, b, nullptr, nullptr, BJOINTFLAG_ENABLED, EBJOINT_PRISMATIC, y, nullptr);
  bcSimulationAddJoint(sim_, j, 1);  // its records in order, the first one first
  _TBJoint* intact = Add(bcJointCreate(nullptr, a, b, nullptr, nullptr, BJOINTFLAG_ENABLED, EBJOINT_BALLANDSOCKET,
                                       nullptr, nullptr));
  bcJointMakeBreakable(intact, BJOINTBREAK_MAXFORCE | BJOINTBREAK_DELETE, 10, 0, OnBreak);
  bcJointMakeBreakable(j, BJOINTBREAK_MAXFORCE | BJOINTBREAK_DELETE, 10, 0, OnBreak);
  EXPECT_EQ(sim_->joints, 4);
  // Only the first of the prismatic's three records is loaded, 20 against a limit of 10, yet the
  // whole joint must go. The other joint has the same limit but no load, and stays.
  j->lastConstraintForce[0] = 20;
  gBreaks = 0;
  bCheckJoints(sim_);
  EXPECT_EQ(gBreaks, 1);
  EXPECT_EQ(gReason, BJOINTBREAK_MAXFORCE);
  // Only the pointer's value is compared here; the joint has been deleted by now and must not be
  // read.
  EXPECT_EQ(gBroken, j);
  EXPECT_EQ(sim_->joints, 1) << "the prismatic's three records left the world";
  EXPECT_TRUE(intact->flags & BJOINTFLAG_ENABLED);
  // With no callback a joint still breaks; REMOVE takes it out without deleting it.
  bcJointMakeBreakable(intact, BJOINTBREAK_MAXFORCE | BJOINTBREAK_REMOVE, 10, 0, nullptr);
  // Loads the second component this time, 11 against 10. The fixture still owns this joint, which
  // is why it breaks with REMOVE and not DELETE.
  intact->lastConstraintForce[1] = 11;
  bCheckJoints(sim_);
  EXPECT_FALSE(intact->flags & BJOINTFLAG_ENABLED);
  EXPECT_EQ(intact->simulation, nullptr);
  EXPECT_EQ(sim_->joints, 0);
  EXPECT_EQ(gBreaks, 1);
  RemoveAll();
}

TEST_F(Upkeep, BreakTestsInOrderWithFreeAndConstrainedParts) {
  _TBBody* a = Ball(0, 0, 0);
  _TBBody* b = Ball(0, 1, 0);
  const float p[5] = {0, 1, 0, 1, 2};  // a line along Y: X and Z constrained, Y free
  _TBJoint* j = Keep(bcJointCreate(nullptr, a, b, nullptr, nullptr, 0, EBJOINT_LINE, p, nullptr));
  // Asked for as axis 0, the free axis is reported as axis 2, so the results below name AXIS2POS
  // and AXIS2NEG. The sign follows the separation along Y: 2.5 either way breaks it, 1 does not.
  const int axes = BJOINTBREAK_AXIS0POS | BJOINTBREAK_AXIS0NEG;  // the free axis once renumbered
  bcJointMakeBreakable(j, axes | BJOINTBREAK_MAXFORCE | BJOINTBREAK_FREEONLY, 5, 0, nullptr);
  Set4Test(j->seperation, 0, 2.5f, 0);
  EXPECT_EQ(bJointIsBroken(j), BJOINTBREAK_AXIS2POS);
  Set4Test(j->seperation, 0, -2.5f, 0);
  EXPECT_EQ(bJointIsBroken(j), BJOINTBREAK_AXIS2NEG);
  // Brought back within the limit first, since an axis break would otherwise be returned in place
  // of the force result.
  Set4Test(j->seperation, 0, 1, 0);
  Set4Test(j->lastConstraintForce, 100, 0, 0);  // along a constrained axis: not counted
  EXPECT_EQ(bJointIsBroken(j), 0);
  // With FREEONLY just the part along the free Y axis counts: 6 is over the limit of 5, where 100
  // along X was ignored.
  Set4Test(j->lastConstraintForce, 0, 6, 0);
  EXPECT_EQ(bJointIsBroken(j), BJOINTBREAK_MAXFORCE);
}

}  // namespace
