// Body dynamics: the inertia tensor and its inverse, velocities in both spaces, the minimum-speed snap,
// impulses, forces and torques on awake, sleeping, unturnable and kinematic bodies, and the sign
// conventions that the solvers, controllers and the step share.
#include "bodyFixture.h"

namespace {

using Dynamics = BodyTest;

// Copies the identity over the whole of m before writing the three diagonal entries, so products
// of inertia have to be set after this call or they are wiped. Returning m lets a caller build the
// tensor inside an argument list.
TBMatrix& Diag(TBMatrix& m, float x, float y, float z) {
  memcpy(m, bIdentityMatrix, sizeof(TBMatrix));
  m[0][0] = x, m[1][1] = y, m[2][2] = z;
  return m;
}

TEST_F(Dynamics, TensorsAndTheirInverses) {
  // The expected approx equals the smallest diagonal entry in these rows: (1, 2, 4) gives 1 and
  // (0, 1, 1) gives 0. A zero entry must invert to 0, not to infinity, so that axis simply takes
  // no spin.
  struct Case {
    const char* name;
    float d[3];
    bool isotropic;
    float inverse[3];
    float approx;
  } cases[] = {
      {"isotropic", {2, 2, 2}, true, {0.5f, 0.5f, 0.5f}, 2},
      {"diagonal", {1, 2, 4}, false, {1, 0.5f, 0.25f}, 1},
      {"zero entry", {0, 1, 1}, false, {0, 1, 1}, 0},
  };
  _TBCollisionGeometry g;
  // The setter works on a bare geometry, with no primitive behind it. The same g serves all the
  // rows, so the isotropic bit set by the first row has to be cleared again by the second.
  memset(&g, 0, sizeof(g));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBMatrix m;
    bcCollisionGeometrySetMomentOfInertia(&g, Diag(m, c.d[0], c.d[1], c.d[2]));
    EXPECT_EQ((g.flags & BGEOMFLAG_ISOTROPIC) != 0, c.isotropic);
    ExpectDiag(g.momentOfInertiaInverse, c.inverse[0], c.inverse[1], c.inverse[2]);
    EXPECT_FLOAT_EQ(g.approxMOI, c.approx);
  }
  TBMatrix full;
  Diag(full, 2e11f, 1, 1);
  // Written after Diag, which would have reset it. The product of inertia makes the tensor
  // anisotropic, and the 2e11 entry is expected to come back limited to 1e11.
  full[0][1] = full[1][0] = 0.5f;
  bcCollisionGeometrySetMomentOfInertia(&g, full);
  EXPECT_FLOAT_EQ(g.momentOfInertia[0][0], 1e11f);
  EXPECT_FALSE(g.flags & BGEOMFLAG_ISOTROPIC);
}

// Gives a test one box body of mass 6 with half sizes of 1, so the tensor is 6 / 3 * (1 + 1) = 4
// on each axis and a unit force gives an acceleration of 1/6. The body starts outside sim_; a test
// that needs world settings adds it itself.
class Moving : public BodyTest {
 protected:
  void SetUp() override {
    BodyTest::SetUp();
    _TBCollisionBox obox;
    memset(&obox, 0, sizeof(obox));
    obox.position[3] = 1;
    // With w at 1 this is the identity rotation; the memset alone would leave a quaternion of
    // length zero.
    obox.orientation[3] = 1;
    obox.halfSize[0] = obox.halfSize[1] = obox.halfSize[2] = 1;
    body_ = Body(Geom(EBBODY_BOX, obox, 6));  // I = diag(4, 4, 4)
    ASSERT_NE(body_, nullptr);
    memset(&sim_, 0, sizeof(sim_));
  }
  void TearDown() override {
    // A body that a test added must leave sim_ before it is deleted, or the simulation would still
    // refer to it. The base teardown comes last, once the body is gone.
    if (body_->simulation) bcSimulationRemoveBody(&sim_, body_);
    bcBodyDelete(body_, 1);
    BodyTest::TearDown();
  }
  // Clears x, y and z of both accumulators and leaves the fourth component alone, so a table row
  // starts with no force or torque left from the row before.
  void Set4Zero() {
    for (float* v : {body_->force, body_->torque}) v[0] = v[1] = v[2] = 0;
  }
  _TBBody* body_ = nullptr;
  _TBSimulation sim_;
};

TEST_F(Moving, VelocitiesRoundTripOnATurnedBody) {
  float q[4];
  bmVanillaQuatYRotation(q, 1.5707964f);
  bcBodySetOrientation(body_, q, EBBODYPOSREF_CENTREOFROTATION);
  const float v[4] = {1, 0, 0, 1};
  bcBodySetVelocity(body_, v, EBBODYSPACEREF_BODY);
  float expect[4] = {1, 0, 0, 1};
  // The expected world velocity comes from the same quaternion routine, so the test does not fix
  // which way a quarter turn about y sends the x axis.
  bmVanillaQuatRotateVector(q, expect);
  ExpectVec(body_->velocity, expect[0], expect[1], expect[2]);
  // Guards against a turn that did nothing: were q the identity, the comparison above would still
  // pass. After a true quarter turn the speed lies along z, with either sign.
  EXPECT_GT(fabsf(body_->velocity[2]), 0.99f);
  float back[4];
  bcBodyGetVelocity(body_, back, EBBODYSPACEREF_BODY);
  ExpectVec(back, 1, 0, 0);
  // The getter fills in the fourth component as well, with exactly 1.
  EXPECT_EQ(back[3], 1);
  bcBodySetAngularVelocity(body_, v, EBBODYSPACEREF_BODY);
  bcBodyGetAngularVelocity(body_, back, EBBODYSPACEREF_BODY);
  ExpectVec(back, 1, 0, 0);
}

TEST_F(Moving, MinSpeedSnapsSmallComponents) {
  sim_.minSpeed = 0.01f;
  // The limit is read from the simulation that holds the body, so the body has to be added before
  // its velocity is set.
  bcSimulationAddBody(&sim_, body_);
  // The snap goes by magnitude and includes the limit itself: 0.005 is below 0.01 and becomes 0,
  // -0.01 is exactly at it and also becomes 0, and 2 is kept.
  const float v[4] = {0.005f, 2, -0.01f, 1};
  bcBodySetVelocity(body_, v, EBBODYSPACEREF_WORLD);
  ExpectVec(body_->velocity, 0, 2, 0, 0);
  // The snapped value must reach this copy too, not the raw one that was passed in.
  ExpectVec(body_->preIntegrateVelocity, 0, 2, 0, 0);
}

TEST_F(Moving, ImpulsesOnSleepingUnturnableAndAwakeBodies) {
  const float up[4] = {0, 1, 0, 1}, at[4] = {1, 0, 0, 1};
  // An impulse on a sleeping body is dropped: it neither wakes the body nor is kept for later, so
  // the body has to be enabled before the next step can show a change.
  bcBodyDisable(body_, 0, 0, 1);
  bBodyApplyImpulse(body_, 6, up, at);
  ExpectVec(body_->velocity, 0, 0, 0, 0);
  bcBodyEnable(body_, 1);
  // The second argument picks the bits to change and the third gives their new values, so passing
  // 0 further down clears the flag.
  bcBodySetFlags(body_, BBODYFLAG_NOROTATION, BBODYFLAG_NOROTATION);
  bBodyApplyImpulse(body_, 6, up, at);
  // The linear part still applies to a body that cannot turn: 6 / 6 = 1. The next impulse adds to
  // this velocity, which is why 2 is expected there.
  ExpectVec(body_->velocity, 0, 1, 0);
  ExpectVec(body_->angularVelocity, 0, 0, 0, 0);
  bcBodySetFlags(body_, BBODYFLAG_NOROTATION, 0);
  bBodyApplyImpulse(body_, 6, up, at);
  ExpectVec(body_->velocity, 0, 2, 0);
  // L = J x r = (0, 6, 0) x (1, 0, 0) = (0, 0, -6); I^-1 = 1/4.
  ExpectVec(body_->angularVelocity, 0, 0, -1.5f);
}

// Torque here is F x r, the opposite sign to the common r x F. For F = (0, 1, 0) at r = (1, 0, 0)
// it is (0, 0, -1); a quarter of that crossed as r x (0, 0, -0.25) gives (0, 0.25, 0), and 1/6
// from the linear part makes 0.4167 along y. Changing one of the two products alone would make an
// offset force pull its own point backwards.
TEST_F(Moving, SignConventions) {
  // One table pins: torque = F x r; point acceleration = F/m + r x (Iw^-1 (F x r)).
  struct Case {
    const char* name;
    float F[3], r[3];
    float torque[3];
    float acc[3];
  } cases[] = {
      {"up at +x", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1.0f / 6 + 0.25f, 0}},
      {"forward at +y", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1.0f / 6 + 0.25f}},
      {"through the centre", {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1.0f / 6, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set4Zero();
    const float F[4] = {c.F[0], c.F[1], c.F[2], 1}, r[4] = {c.r[0], c.r[1], c.r[2], 1};
    bcBodyApplyForce(body_, F, r, 255, 0, 0, 255);
    ExpectVec(body_->force, c.F[0], c.F[1], c.F[2]);
    ExpectVec(body_->torque, c.torque[0], c.torque[1], c.torque[2]);
    float acc[4];
    bBodyGetAccDueToForceAtOffset(body_, acc, r, F);
    ExpectVec(acc, c.acc[0], c.acc[1], c.acc[2]);
    // The scalar overload returns the point's acceleration dotted with F. In the last row r is
    // parallel to F, so there is no torque and the result is just 1/6.
    EXPECT_NEAR(bBodyGetAccDueToForceAtOffset(body_, r, F), c.acc[0] * c.F[0] + c.acc[1] * c.F[1] + c.acc[2] * c.F[2], 1e-5);
  }
}

TEST_F(Moving, KinematicBodiesIgnoreForcesButNotPureTorques) {
  bcBodySetFlags(body_, BBODYFLAG_KINEMATIC, BBODYFLAG_KINEMATIC);
  EXPECT_TRUE(body_->pushingGroups & 1);
  // Put to sleep first, so that waking can be observed: the offset force must leave the body
  // asleep with no force stored, while the pure torque wakes it and is stored.
  bcBodyDisable(body_, 0, 0, 1);
  const float F[4] = {0, 1, 0, 1}, r[4] = {1, 0, 0, 1};
  bcBodyApplyForce(body_, F, r, 0, 0, 0, 0);
  EXPECT_TRUE(body_->state & BBODYSTATE_DISABLED) << "not woken";
  ExpectVec(body_->force, 0, 0, 0, 0);
  bBodyApplyWorldTorque(body_, F);
  EXPECT_FALSE(body_->state & BBODYSTATE_DISABLED);
  ExpectVec(body_->torque, 0, 1, 0);
  bcBodySetFlags(body_, BBODYFLAG_KINEMATIC, 0);
  // Bit 0 of pushingGroups follows the kinematic flag in both directions, so clearing the flag
  // must clear the bit.
  EXPECT_FALSE(body_->pushingGroups & 1);
}

// Passing the flag at creation takes a different path from bcBodySetFlags and must set the same
// bit.
TEST_F(Dynamics, AKinematicBodyCreatedSoCannotPush) {
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1), nullptr, nullptr,
                    BBODYFLAG_MOVABLE | BBODYFLAG_KINEMATIC);
  EXPECT_TRUE(b->pushingGroups & 1);
  bcBodyDelete(b, 1);
}

TEST_F(Moving, LerpTowardsAVelocity) {
  const float target[4] = {4, 8, 0, 1};
  // Starting from rest, half way to (4, 8, 0) would be (2, 4, 0); the last argument of 1 leaves y
  // as it was, hence (2, 0, 0). With 0 there, y moves too.
  bcBodyLerpToVelocity(body_, target, 0.5f, 1);
  ExpectVec(body_->velocity, 2, 0, 0);
  bcBodyLerpToVelocity(body_, target, 1, 0);
  ExpectVec(body_->velocity, 4, 8, 0);
}

TEST_F(Moving, ScalingTheMomentOfInertia) {
  TBMatrix I;
  Diag(I, 1, 2, 3);
  I[0][1] = I[1][0] = 0.5f;
  bcBodySetMomentOfInertia(body_, I, EBBODYSPACEREF_BODY);
  // Even scaling doubles the whole tensor. Uneven scaling then starts from that result: 2 * 4 = 8
  // on x, y stays at 4, and the xy product grows by the geometric mean of the two factors, sqrt(4
  // * 1) = 2, from 1 to 2.
  const float even[3] = {2, 2, 2}, uneven[3] = {4, 1, 1};
  bcBodyScaleMomentOfInertia(body_, even);
  EXPECT_FLOAT_EQ(body_->collision->momentOfInertia[1][1], 4);
  EXPECT_FLOAT_EQ(body_->collision->momentOfInertia[0][1], 1);
  bcBodyScaleMomentOfInertia(body_, uneven);
  EXPECT_NEAR(body_->collision->momentOfInertia[0][0], 8, 0.05);
  EXPECT_NEAR(body_->collision->momentOfInertia[0][1], 2, 0.02);
  EXPECT_FLOAT_EQ(body_->collision->momentOfInertia[1][1], 4);
}

TEST_F(Moving, WorldTensorFollowsTheTurn) {
  TBMatrix I, W;
  bcBodySetMomentOfInertia(body_, Diag(I, 1, 2, 3), EBBODYSPACEREF_BODY);
  float q[4];
  bmVanillaQuatZRotation(q, 1.5707964f);
  bcBodySetOrientation(body_, q, EBBODYPOSREF_CENTREOFROTATION);
  bcBodyGetMomentOfInertia(body_, W, EBBODYSPACEREF_WORLD);
  // Turned a quarter about z, the body's x and y axes swap places in the world.
  ExpectDiag(W, 2, 1, 3);
  ExpectDiag(body_->worldSpaceMoIInverse, 0.5f, 1, 1.0f / 3);
  // Feeding the world tensor back must undo the turn and store the body-space diagonal 1, 2, 3 in
  // the geometry again.
  bcBodySetMomentOfInertia(body_, W, EBBODYSPACEREF_WORLD);
  ExpectDiag(body_->collision->momentOfInertia, 1, 2, 3);
}

TEST_F(Moving, DefaultDragFromTheMaterialTable) {
  _TBMaterialPair pair = {0, 0, 0, 0.5f, 0.25f, 0};
  sim_.noofMaterials = 1;
  sim_.materialTable = &pair;
  float d = 0, a = 0;
  // The world is passed in as an argument, and the body is not a member of it. The fourth and
  // fifth fields of the pair feed the linear and angular results.
  body_->dragCoefficientCallback(&sim_, body_, body_->velocity, body_->angularVelocity, &d, &a);
  const float k = 18.849556f * body_->collision->boundingRadius;
  EXPECT_FLOAT_EQ(d, k * 0.5f);
  EXPECT_FLOAT_EQ(a, k * 0.25f);
}

// A body's default drag is its material paired with itself, scaled by its size, whatever table the
// world has: its own, one row per material given, a packed triangle, a full matrix; for a material past
// the table, one whose high byte is set, and with no world at all. Either output may be left out.
TEST_F(Dynamics, TheDefaultDragIsTheMaterialPairedWithItselfForEveryTable) {
  _TBMaterialPair table[9];
  // The entries all differ, and nine are enough for a full matrix of three materials. Linear and
  // angular values lie 9 apart, so a wrong entry or a swapped output shows up as a wrong number.
  for (int i = 0; i < 9; i++) table[i] = {0, 0, 0, 1.0f + (float)i, 10.0f + (float)i, 0};
  struct Case {
    const char* name;
    bool world, given;
    unsigned int flags;
    int material;
  } cases[] = {
      {"the world's own table", true, false, 0, 2},  {"a row per material", true, true, 0, 1},
      {"a packed triangle", true, true, 0x2, 1},     {"a full matrix", true, true, 0x1, 2},
      {"a material past the table", true, true, 0, 5}, {"the material's low byte", true, true, 0, 0x102},
      {"no world", false, false, 0, 1},
  };
  _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 0.75f), 1));
  ASSERT_TRUE(b);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _TBSimulation* sim =
        c.world ? bcSimulationCreate(nullptr, 1, c.flags, c.given ? table : nullptr, c.given ? 3 : 0, 0, 0, nullptr, 0, 0)
                : nullptr;
    ASSERT_TRUE(sim || !c.world);
    b->material = c.material;
    float d = 0, a = 0;
    // The expected values come from the pair lookup with the same material twice, so this test
    // ties the drag to the lookup and not to fixed numbers.
    bGetMaterialPairProperties(sim, c.material, c.material, nullptr, nullptr, nullptr, &d, &a, nullptr);
    const float k = 18.849556f * b->collision->boundingRadius;
    // Starting at -1 makes an output that was never written fail the comparison.
    float drag = -1, angular = -1;
    bBodyDefaultDragCoefficient(sim, b, nullptr, nullptr, &drag, &angular);
    EXPECT_EQ(drag, k * d);
    EXPECT_EQ(angular, k * a);
    float only = -1;
    bBodyDefaultDragCoefficient(sim, b, nullptr, nullptr, nullptr, &only);
    EXPECT_EQ(only, k * a);
    // Reuses the variable that still holds the angular result, so the call has to overwrite it
    // with the linear one.
    bBodyDefaultDragCoefficient(sim, b, nullptr, nullptr, &only, nullptr);
    EXPECT_EQ(only, k * d);
    if (sim) bcSimulationDelete(sim);
  }
  bcBodyDelete(b, 1);
}

}  // namespace
