// The rotating platform (no spin without rates, a rider's sweep and yaw) and the see-saw pair (hops,
// the swap of roles, the lowest point, a see-saw without a partner).
#include <math.h>

#include "LevelObjects/CPropRotatingPlatform.h"
#include "LevelObjects/CPropSeeSawPlatform.h"
#include "bMaths/quat.h"
#include "platform_support.h"

namespace {

using namespace platformtest;

// Class rates are in degrees per second and the body's spin in radians per second, so a yAxis of
// 90 becomes about 1.571.
class Rotating : public PlatformTest {};

TEST_F(Rotating, NoRatesSetNoSpin) {
  CPropRotatingPlatform* p = Platform<CPropRotatingPlatform, CECRotatingPlatform>("still");
  Class<CECRotatingPlatform>(p)->yAxis = 0.0f;
  FixUp(p);
  // The 7 is a marker: an update that wrote a zero spin, instead of leaving the body alone, would
  // erase it.
  p->body->angularVelocity[0] = 7.0f;  // whatever it had
  p->Update();
  EXPECT_EQ(p->body->angularVelocity[0], 7.0f);
}

TEST_F(Rotating, SpinsAtItsRatesInItsStartingFrame) {
  CPropRotatingPlatform* p = Platform<CPropRotatingPlatform, CECRotatingPlatform>("turning");
  bmVanillaEulerToQuatXYZ(p->transform->orientation, 0.0f, 0.0f, 1.5707964f);  // on its side: y becomes x
  Class<CECRotatingPlatform>(p)->yAxis = 90.0f;
  FixUp(p);
  p->Update();
  // The rate is laid along the platform's own y axis and turned by its orientation, which gives
  // the spin in world space. Using the same quaternion as the platform keeps the check independent
  // of which way the quarter turn goes.
  float expected[4] = {0.0f, 90.0f * 0.017453292f, 0.0f, 1.0f};
  bmVanillaQuatRotateVector(p->transform->orientation, expected);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->body->angularVelocity[k], expected[k], 1e-5f) << k;
  p->SetActiveState(0, 0, 0, 0);
  EXPECT_EQ(p->body->angularVelocity[1], 0.0f) << "deactivation stops it";
  p->body->angularVelocity[1] = 3.0f;
  p->Update();
  EXPECT_EQ(p->body->angularVelocity[1], 3.0f) << "an inactive platform leaves the spin alone";
}

// Covers what a rider takes from the platform: the velocity at its place, and the yaw since it
// landed.
TEST_F(Rotating, ARiderGetsTheSweepAtItsOwnOffsetAndTheYawTurnedSinceLanding) {
  CPropRotatingPlatform* p = Platform<CPropRotatingPlatform, CECRotatingPlatform>("roundabout", 5.0f, 0.0f, 5.0f);
  Class<CECRotatingPlatform>(p)->yAxis = 90.0f;
  FixUp(p);
  p->Update();
  CFTransform rider(FTRANSFORMFLAG_ORIENTATION);
  rider.position[0] = 15.0f, rider.position[1] = 40.0f, rider.position[2] = 5.0f;  // 10 out along x, high up
  float v[4];
  p->GetVelocity(v, &rider);
  const float w = 90.0f * 0.017453292f;
  EXPECT_NEAR(v[0], 0.0f, 1e-6f);
  EXPECT_NEAR(v[1], 0.0f, 1e-6f) << "height takes no part";
  // The spin (0, w, 0) crossed with the offset (10, 40, 0) gives (0, 0, -10w). Divided by 60 it is
  // the movement in one sixtieth of a second, about -0.262.
  EXPECT_NEAR(v[2], -w * 10.0f / 60.0f, 1e-5f);
  p->GetVelocity(v, nullptr);
  EXPECT_EQ(v[0] + v[1] + v[2], 0.0f) << "no transform, no velocity";

  // A turn backwards is handed over as its positive equivalent, -30 as 330. The quaternion shows
  // the difference: half of 330 is 165 degrees, so w is about -0.966, where -30 would give +0.966
  // for the same rotation.
  struct Case {
    float turnDegrees, handedOverDegrees;
  } cases[] = {{30.0f, 30.0f}, {-30.0f, 330.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    // Landing sets the yaw that later turns are measured from. GetOrientation hands over the turn
    // since then and moves that reference on, which is why asking twice without turning gives no
    // rotation the second time.
    p->InContactInit();
    bmVanillaEulerToQuatZXY(p->transform->orientation, 0.0f, c.turnDegrees * 0.017453292f, 0.0f);
    float q[4];
    p->GetOrientation(q);
    const float half = 0.5f * c.handedOverDegrees * 0.017453292f;
    EXPECT_NEAR(q[1], sinf(half), 1e-4f) << c.turnDegrees;
    EXPECT_NEAR(q[3], cosf(half), 1e-4f) << c.turnDegrees;
    p->GetOrientation(q);
    EXPECT_NEAR(q[3], 1.0f, 1e-5f) << c.turnDegrees << ": nothing more turned since the hand-over";
    bmVanillaEulerToQuatZXY(p->transform->orientation, 0.0f, 0.0f, 0.0f);
  }
}

// Two see-saws 50 apart at height 100, each the other's partner, and one rider body that Frame
// puts on either of them or on neither.
class SeeSaw : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    a = Pair("left", 0.0f);
    b = Pair("right", 50.0f);
    // Both links are set before either fix-up, because the fix-up is where a see-saw looks for its
    // partner and logs when it has none.
    Class<CECSeeSawPlatform>(a)->partnerPlatform.nodeCrc = b->crc;
    Class<CECSeeSawPlatform>(b)->partnerPlatform.nodeCrc = a->crc;
    FixUp(a);
    FixUp(b);
    rider = &NewBody(0.0f, 5.0f, 0.0f);
  }
  CPropSeeSawPlatform* Pair(const char* name, float x) {
    CPropSeeSawPlatform* p = Platform<CPropSeeSawPlatform, CECSeeSawPlatform>(name, x, 100.0f, 0.0f);
    CECSeeSawPlatform* ec = Class<CECSeeSawPlatform>(p);
    ec->yMovementRange = 40.0f, ec->yMovementSpeed = 60.0f, ec->correctionSpeed = 60.0f;
    return p;
  }
  /// One frame: the contact tests of the rider on both (on: standing on `on`), then both updates.
  void Frame(CPropSeeSawPlatform* on) {
    // The previous frame's contact is dropped first, so a null argument means a frame in the air.
    // Both contact tests run before either update, so the two see-saws act on the same frame's
    // contact.
    Leave(*rider);
    rider->lastPosition[0] = on ? on->transform->position[0] : 0.0f;
    if (on) Touch(on, *rider, 1.0f);
    a->CheckContactWithBody(rider, nullptr);
    b->CheckContactWithBody(rider, nullptr);
    Step(a);
    Step(b);
  }
  CPropSeeSawPlatform* a = nullptr;
  CPropSeeSawPlatform* b = nullptr;
  _TBBody* rider = nullptr;
};

TEST_F(SeeSaw, TheLoadedSideSinksAndThePartnerRisesByAsMuch) {
  Frame(a);
  EXPECT_EQ(a->m_eSeeSawStates, SEESAW_PLATFORM_IN_CONTACT);
  EXPECT_EQ(b->m_eSeeSawStates, SEESAW_PARTNER_IN_CONTACT);
  for (int i = 0; i < 5; ++i) Frame(a);
  EXPECT_LT(Y(a), 100.0f);
  // What one side loses the other gains, so the two heights keep adding up to twice the starting
  // 100.
  EXPECT_FLOAT_EQ(Y(a) + Y(b), 200.0f);
}

// Time off the see-saw adds up over the hops, and the single landing frame between them does not
// clear it. Two hops of 7 frames make 14/60, about 0.233 s; the 2 further frames make 16/60, about
// 0.267 s, and only that passes the quarter second.
TEST_F(SeeSaw, ShortHopsAddingUpToLessThanAQuarterSecondKeepItDown) {
  for (int i = 0; i < 10; ++i) Frame(a);
  const float low = Y(a);
  for (int hop = 0; hop < 2; ++hop) {
    for (int i = 0; i < 7; ++i) Frame(nullptr);  // 7/60 s off, 14/60 in all
    Frame(a);
  }
  EXPECT_EQ(a->m_boInContact, 1);
  EXPECT_LE(Y(a), low);
  EXPECT_GT(Y(b), 100.0f) << "the partner stays up";
  for (int i = 0; i < 2; ++i) Frame(nullptr);  // past a quarter in all since the landing
  EXPECT_EQ(a->m_eSeeSawStates, SEESAW_CORRECTING);
  EXPECT_EQ(b->m_eSeeSawStates, SEESAW_CORRECTING);
}

TEST_F(SeeSaw, StandingOnThePartnerWhileCorrectingSwapsTheRolesAtOnce) {
  for (int i = 0; i < 10; ++i) Frame(a);
  // 16 frames off are about 0.267 s, just past the quarter second after which both sides start to
  // correct.
  for (int i = 0; i < 16; ++i) Frame(nullptr);
  ASSERT_EQ(a->m_eSeeSawStates, SEESAW_CORRECTING);
  const float bHeight = Y(b);
  Frame(b);
  EXPECT_EQ(b->m_eSeeSawStates, SEESAW_PLATFORM_IN_CONTACT);
  EXPECT_EQ(a->m_eSeeSawStates, SEESAW_PARTNER_IN_CONTACT);
  EXPECT_LT(Y(b), bHeight);
}

// Half the range of 40 is 20, so sinking ends at 80. The last step may overshoot it, by less than
// 1 here. The 120 frames off cover the quarter-second wait and the way back, which must end at
// exactly 100.
TEST_F(SeeSaw, ItStopsSinkingAtHalfItsRangeAndBothReturnWhenLeft) {
  for (int i = 0; i < 60; ++i) Frame(a);
  EXPECT_LE(Y(a), 80.0f);
  EXPECT_GT(Y(a), 79.0f);
  EXPECT_EQ(Velocity(a)[1], 0.0f);
  EXPECT_EQ(Velocity(b)[1], 0.0f);
  for (int i = 0; i < 120; ++i) Frame(nullptr);
  EXPECT_EQ(a->m_eSeeSawStates, SEESAW_IDLE);
  EXPECT_EQ(Y(a), 100.0f);
  EXPECT_EQ(Y(b), 100.0f);
}

// One see-saw names no partner and the other names itself; both must end with a null partner, yet
// still carry a rider.
TEST_F(SeeSaw, WithoutAPartnerItStaysAPlainPlatform) {
  CPropSeeSawPlatform* lone = Pair("lone", 200.0f);
  CPropSeeSawPlatform* self = Pair("self", 300.0f);
  Class<CECSeeSawPlatform>(self)->partnerPlatform.nodeCrc = self->crc;
  for (CPropSeeSawPlatform* p : {lone, self}) {
    testing::internal::CaptureStderr();
    FixUp(p);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has no partner see-saw"), std::string::npos);
    EXPECT_EQ(p->m_pxPartner, nullptr);
    Touch(p, *rider, 1.0f);
    rider->lastPosition[0] = p->transform->position[0];
    EXPECT_EQ(p->CheckContactWithBody(rider, nullptr), 1) << "the plain contact test";
    for (int i = 0; i < 10; ++i) Step(p);
    EXPECT_EQ(Y(p), 100.0f) << "it does not tip";
  }
}

}  // namespace
