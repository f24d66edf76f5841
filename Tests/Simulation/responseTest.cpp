// The impulse and penalty responses and the kinematics they share, as worked values.
#include "sceneFixture.h"

namespace {

class Response : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Material 0: restitution 0.5 and no friction against itself (the pair takes the products).
    table_[0] = {0.70710678f, 0, 0, 0.6f, 500, 0};
    table_[1] = {1, 1, 0, 0.6f, 500, 0};
    World(8, 0, table_, 2);
  }
  _TBBody* Free(float x) { return Ball(x, 0, 0, 0.5f, 1, BBODYFLAG_MOVABLE | BBODYFLAG_NOGRAVITY); }
  _TBMaterialPair table_[2];
};

TEST_F(Response, RestitutionLeavesTheBodiesParting) {
  _TBBody* a = Free(0);
  _TBBody* b = Free(1);
  a->velocity[0] = 2, b->velocity[0] = -2;  // closing at 4 along -x (normal from b towards a)
  const float impact[4] = {0.5f, 0, 0, 1}, normal[4] = {-1, 0, 0, 1}, rel[4] = {4, 0, 0, 1};
  simpleCollisionResponse(sim_, a, b, impact, normal, rel, 1, 1);
  // Reduced by (1 + 0.5) x 4 = 6: they part at 2.
  EXPECT_NEAR(b->velocity[0] - a->velocity[0], 2, 1e-4f);
  EXPECT_NEAR(a->velocity[0] + b->velocity[0], 0, 1e-5f);
}

TEST_F(Response, APairsRecordsShareTheResponse) {
  _TBBody* a = Free(0);
  _TBBody* b = Free(1);
  a->velocity[0] = 2, b->velocity[0] = -2;
  const float impact[4] = {0.5f, 0, 0, 1}, normal[4] = {-1, 0, 0, 1}, rel[4] = {4, 0, 0, 1};
  simpleCollisionResponse(sim_, a, b, impact, normal, rel, 0.5f, 1);
  EXPECT_NEAR(b->velocity[0] - a->velocity[0], -(4 - 3), 1e-4f);  // each of two records does half
}

TEST_F(Response, AGroupThatCannotPushLeavesTheOtherStanding) {
  _TBBody* a = Free(0);
  _TBBody* b = Free(1);
  a->cantPushGroups = 0x4, b->pushingGroups = 0x4;  // a may not push b; b may push a
  a->velocity[0] = 4;
  const float impact[4] = {0.5f, 0, 0, 1}, normal[4] = {-1, 0, 0, 1}, rel[4] = {4, 0, 0, 1};
  simpleCollisionResponse(sim_, a, b, impact, normal, rel, 1, 1);
  EXPECT_EQ(b->velocity[0], 0.0f);
  EXPECT_NEAR(a->velocity[0], -2, 1e-4f);  // all of the impulse, as against an immovable body
  // When neither may push the other both take part.
  b->cantPushGroups = 0x8, a->pushingGroups = 0x8;
  a->velocity[0] = 2, b->velocity[0] = -2;
  simpleCollisionResponse(sim_, a, b, impact, normal, rel, 1, 1);
  EXPECT_NEAR(b->velocity[0], 1, 1e-4f);
}

TEST_F(Response, PenaltyForceSharedByInverseMassesAndPoints) {
  _TBBody* a = Free(0);
  _TBBody* b = Free(1);
  sim_->flags |= 0x80 | 0x100 | 0x1000;  // no friction, damping or rolling friction: the force alone
  _TBSimulationContact c;
  memset(&c, 0, sizeof(c));
  c.body1 = a, c.body2 = b;
  c.collision.penetration = 0.1f;
  c.collision.normal[0] = -1, c.collision.normal[3] = 1;
  c.collision.impact[0] = 0.5f, c.collision.impact[3] = 1;
  c.noofSimultaneousContacts = 1;
  sim_->softContactSpring = 2000;
  bSimulationSimplePenetrationResponse(sim_, &c, 0.01f);
  EXPECT_FLOAT_EQ(a->force[0], -100);  // 0.1 x 2000 / (1 + 1)
  EXPECT_FLOAT_EQ(b->force[0], 100);
  memset(a->force, 0, sizeof(float) * 3);
  memset(b->force, 0, sizeof(float) * 3);
  c.noofSimultaneousContacts = 2;
  bSimulationSimplePenetrationResponse(sim_, &c, 0.01f);
  EXPECT_FLOAT_EQ(a->force[0], -50);
  memset(a->force, 0, sizeof(float) * 3);
  a->methodFlags |= 0x80000000u;  // undivided
  bSimulationSimplePenetrationResponse(sim_, &c, 0.01f);
  EXPECT_FLOAT_EQ(a->force[0], -100);
}

TEST_F(Response, PenaltyDampingAndFrictionFollowTheWorldFlags) {
  _TBBody* a = Free(0);
  a->material = 1;  // friction 1 against the ground's material 1
  _TBBody* ground = Ball(0, -1, 0, 0.5f, 1, 0);
  ground->material = 1;
  _TBSimulationContact c;
  memset(&c, 0, sizeof(c));
  c.body1 = a, c.body2 = ground;
  c.collision.penetration = 0.01f;
  c.collision.normal[1] = 1, c.collision.normal[3] = 1;
  c.collision.impact[1] = -0.5f, c.collision.impact[3] = 1;
  c.noofSimultaneousContacts = 1;
  sim_->flags |= 0x1000;
  sim_->subStepLast = 0.01f;
  a->velocity[0] = 0.05f, a->velocity[1] = -1;
  bSimulationSimplePenetrationResponse(sim_, &c, 0.01f);
  // Damping takes 40 x 0.01 of the closing speed; friction (within mu F dt = 0.2) stops the slide at
  // the contact point (the ball starts to roll).
  EXPECT_NEAR(a->velocity[1], -0.6f, 1e-4f);
  float slide[4];
  bGetRelativeVelocity(slide, sim_, a, ground, c.collision.impact, nullptr, nullptr);
  EXPECT_NEAR(slide[0], 0, 1e-5f);
  EXPECT_GT(a->velocity[0], 0.0f);
  EXPECT_TRUE(c.flags & BSIMCONTACT_TANGENT);
  ExpectVec(c.tangent, 1, 0, 0);
  // Flag 0x80: no friction; flag 0x100: no damping.
  sim_->flags |= 0x80 | 0x100;
  a->velocity[0] = 0.05f, a->velocity[1] = -1;
  memset(a->angularVelocity, 0, sizeof(float) * 3);
  bSimulationSimplePenetrationResponse(sim_, &c, 0.01f);
  EXPECT_FLOAT_EQ(a->velocity[0], 0.05f);
  EXPECT_FLOAT_EQ(a->velocity[1], -1);
}

TEST_F(Response, NormalThresholds) {
  struct Case {
    float in[3], v, h, out[3];
    int changed;
  } cases[] = {
      {{0.1f, 0.995f, 0}, 0.01f, 0, {0, 1, 0}, 1},
      {{0.1f, -0.995f, 0}, 0.01f, 0, {0, -1, 0}, 1},
      {{0.99f, 0.1f, 0}, 0, 0.2f, {1, 0, 0}, 1},
      {{0.6f, 0.8f, 0}, 0.01f, 0.2f, {0.6f, 0.8f, 0}, 0},
      {{0.1f, 0.995f, 0}, 0, 0, {0.1f, 0.995f, 0}, 0},
  };
  for (const Case& c : cases) {
    float n[4] = {c.in[0], c.in[1], c.in[2], 1};
    EXPECT_EQ(bApplyNormalThresholds(n, c.v, c.h), c.changed) << (&c - cases);
    ExpectVec(n, c.out[0], c.out[1], c.out[2], 1e-3f);
  }
}

TEST_F(Response, RelativeKinematics) {
  _TBBody* a = Free(0);
  _TBBody* still = Ball(3, 0, 0, 0.5f, 1, 0);
  _TBBody* passive = Free(6);
  passive->flags |= BBODYFLAG_KINEMATIC;
  passive->force[1] = 5;
  float out[4];
  bGetRelativeAcceleration(out, sim_, still, passive, still->position, true);
  ExpectVec(out, 0, 0, 0);
  EXPECT_EQ(out[3], 1.0f);
  // With the first left out the second takes its place and the sign turns.
  a->force[1] = 2;
  bGetRelativeAcceleration(out, sim_, still, a, a->position, true);
  ExpectVec(out, 0, -2, 0);
  // Velocity at a point: v + r x w, the linear part alone with flag 0x10.
  a->angularVelocity[2] = 1;
  const float p[4] = {1, 0, 0, 1};
  bGetRelativeVelocity(out, sim_, a, nullptr, p, nullptr, nullptr);
  ExpectVec(out, 0, 0 - 1, 0);  // (1, 0, 0) x (0, 0, 1) = (0, -1, 0)
  sim_->flags |= 0x10;
  bGetRelativeVelocity(out, sim_, a, nullptr, p, nullptr, nullptr);
  ExpectVec(out, 0, 0, 0);
}

// A held pair takes the restitution and friction the world's material lookup gives its bodies' pair,
// bit for bit, whatever the table's layout and for materials beyond it.
TEST_F(Response, HeldPairMaterialsMatchTheMaterialLookup) {
  // Rows of three materials; the packed table's six pairs and the full table's nine read as they stand.
  static _TBMaterialPair rows[9];
  for (int i = 0; i < 9; i++) rows[i] = {0.3f + 0.07f * (float)i, 0.9f - 0.11f * (float)i, 0, 0.6f, 500, 0};
  struct Case {
    unsigned int flags;
    int a, b;
  };
  const Case cases[] = {
      {0, 0, 0}, {0, 1, 2}, {0, 2, 1}, {0, 3, 0}, {0, 0, 3}, {0, 0x101, 2},
      {BSIMCREATE_PACKEDMATERIALTABLE, 2, 1}, {BSIMCREATE_PACKEDMATERIALTABLE, 0, 2},
      {BSIMCREATE_FULLMATERIALTABLE, 2, 1}, {BSIMCREATE_FULLMATERIALTABLE, 1, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << k.flags << " materials " << k.a << ", " << k.b);
    bcSimulationDelete(sim_);
    _TBSimulation* sim = World(8, k.flags, rows, 3);
    ASSERT_NE(sim, nullptr);
    _TBBody b1{}, b2{};
    b1.material = k.a, b2.material = k.b;
    _TBSimulationContact c{};
    c.body1 = &b1, c.body2 = &b2;
    TBHeldPair pair;
    bSimulationHeldPairOf(sim, &c, &pair);
    float e = -1, mu = -1;
    bGetMaterialPairProperties(sim, k.a, k.b, &e, &mu, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(memcmp(&pair.restitution, &e, sizeof e), 0) << pair.restitution << " against " << e;
    EXPECT_EQ(memcmp(&pair.friction, &mu, sizeof mu), 0) << pair.friction << " against " << mu;
  }
}

}  // namespace
