// The flying enemies' states: the hover enemy's wait for the trigger point, its swoop, pace-keeping and
// charge, the bank into turns, the fall of a dying enemy, and a spline enemy restored from a snapshot.
#include <algorithm>

#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "flyers_support.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "qfsimworld.h"

using namespace enemytest;

namespace {

class FlyerStates : public FlyersTest {
 protected:
  /// Frames of the enemies until the state system has a state of that name (at most `limit`).
  int Until(CPropFlyingEnemy* e, const char* state, int limit) {
    int n = 0;
    while (StateOf(e) != state && n < limit) Frames(1, {e}), ++n;
    return n;
  }
};

// The camera's trigger point is 3 s of travel ahead (30 along the spline); the enemy waits at z 50.
TEST_F(FlyerStates, TheSwoopStartsOnTheFirstCheckAtWhichTheTriggerPointIsFartherThanBefore) {
  Hover* h = MakeHover("hover", 4.0f, 9.0f, 50.0f, [](CECFlyingHoverEnemy& c) { c.triggerDistance = 3.0f; });
  Trigger("hover");
  h->PostUpdate();
  CFlyingStateInitAttack& wait = h->m_xStates.xInitAttack;
  const struct {
    float cameraT;      // the camera's spline value at the check
    bool startsMoving;  // trigger points at z 36.5, 46.5, 56.5, 66.5: 13.5, 3.5, 6.5 away
  } checks[] = {{0.0f, false}, {10.0f, false}, {20.0f, true}};
  for (const auto& check : checks) {
    travel->m_fTValue = check.cameraT;
    Frames(1, {h});  // the check of this half second
    EXPECT_EQ((bool)wait.m_boStartedMoving, check.startsMoving) << "camera at " << check.cameraT;
    if (check.startsMoving) break;
    EXPECT_EQ(h->transform->position[2], 50.0f) << "nothing moves while waiting";
    for (int i = 0; i < 29; ++i) Frames(1, {h});
    EXPECT_FALSE(wait.m_boStartedMoving) << "no check before the half second";
  }
  EXPECT_FLOAT_EQ(wait.m_fLastCheckDist, 3.5f);
}

TEST_F(FlyerStates, WithSuicideTimeZeroTheSwoopAndThePaceKeepingEndOnTheirFirstFrames) {
  Hover* h = MakeHover("hover", 4.0f, 9.0f, 50.0f, [](CECFlyingHoverEnemy& c) { c.suicideTime = 0.0f; });
  Trigger("hover");
  h->PostUpdate();
  h->m_xStates.xInitAttack.m_boStartedMoving = 1;
  Frames(1, {h});
  EXPECT_EQ(StateOf(h), "Match Speed");
  Frames(1, {h});
  EXPECT_EQ(StateOf(h), "Charge");
}

TEST_F(FlyerStates, TheSwoopGoesFromTheStartToTheStationOverTheSuicideTime) {
  Hover* h = MakeHover("hover", 104.0f, 9.0f, 50.0f, [](CECFlyingHoverEnemy& c) {
    c.suicideTime = 1.0f;
    c.combatDistance = 2.0f;  // 20 ahead of the camera at 0: z 26.5
  });
  Trigger("hover");
  h->PostUpdate();
  h->m_xStates.xInitAttack.m_boStartedMoving = 1;
  Frames(30, {h});
  EXPECT_NEAR(h->transform->position[0], 54.0f, 0.5f) << "half way across";
  EXPECT_NEAR(h->transform->position[2], 38.25f, 0.5f);
  EXPECT_NEAR(Until(h, "Match Speed", 100), 30, 1) << "the rest of the second, give or take the sum's rounding";
}

// The simulation writes a body's pose back over its node after each step: a swoop that placed only the
// node would be pulled back to its start as soon as the body moves it (at the pace keeping).
TEST_F(FlyerStates, TheSwoopAndTheTurnCarryTheEnemysBodyWithTheNode) {
  Hover* h = MakeHover("hover", 104.0f, 9.0f, 50.0f, [](CECFlyingHoverEnemy& c) {
    c.suicideTime = 1.0f;
    c.combatDistance = 2.0f;
  });
  CFWorldNodeSimulation* world = AddBare(new ("File", 0, 0x1001) CFWorldNodeSimulation(), "sim");
  ASSERT_TRUE(qftest::MakeSimulation(world->Simulation()));
  _TBCollisionSphere sphere;
  memset(&sphere, 0, sizeof sphere);
  sphere.position[3] = 1.0f;
  sphere.radius = 1.0f;
  _TBBody* body = qftest::AddBody(world->Simulation(), EBBODY_SPHERE, sphere, h->transform->position, BBODYFLAG_MOVABLE);
  ASSERT_NE(body, nullptr);
  h->body = body, h->simObjectType = EFSIMOBJECT_BODY;
  owners.push_back(h);
  Trigger("hover");
  h->PostUpdate();
  h->m_xStates.xInitAttack.m_boStartedMoving = 1;
  Frames(30, {h});
  ASSERT_NEAR(h->transform->position[0], 54.0f, 0.5f) << "half way across";
  float at[4];
  bcBodyGetPosition(body, at, EBBODYPOSREF_ORIGIN);
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(at[k], h->transform->position[k]) << "axis " << k;
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(body->orientation[k], h->transform->orientation[k]) << "component " << k;
}

TEST_F(FlyerStates, TheBankIsClampedToAQuarterTurnAndDecaysThreePercentAFrame) {
  Hover* h = MakeHover("hover");
  CFlyingStateMatchSpeed& s = h->m_xStates.xMatchSpeed;
  s.GainFocus();
  bmVanillaQuatYRotation(h->transform->orientation, 1.2f);
  h->m_vLastEulerRotation[1] = -1.0f;  // a turn of 2.2 since the last step
  float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  s.ApplyTilt(q);
  EXPECT_FLOAT_EQ(h->m_fRollAngle, 1.5707964f * 0.97f);
  float expected[4];
  bmVanillaQuatZRotation(expected, 1.5707964f * 0.97f);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(q[k], expected[k], 1e-6f);
  float roll = h->m_fRollAngle;
  for (int frame = 0; frame < 5; ++frame) {
    float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    s.ApplyTilt(still);  // no further turn
    roll *= 0.97f;
    EXPECT_FLOAT_EQ(h->m_fRollAngle, roll) << "frame " << frame;
  }
  h->m_vLastEulerRotation[1] = 5.2f;  // a turn of 4 the other way
  s.ApplyTilt(q);
  EXPECT_FLOAT_EQ(h->m_fRollAngle, -1.5707964f * 0.97f);
}

TEST_F(FlyerStates, AChargerThatIsNeverHitVanishesAfterFourSecondsUndefeated) {
  Hover* h = MakeHover("hover");
  Trigger("hover");
  h->PostUpdate();
  h->m_xStateSystem.ChangeToState(&h->m_xStates.xCharge);
  h->PostUpdate();
  ASSERT_EQ(StateOf(h), "Charge");
  CFSystem::deltaTSeconds = 0.25f;
  Frames(15, {h});
  EXPECT_TRUE(h->nodeFlags.visible);
  Frames(1, {h});
  EXPECT_FALSE(h->nodeFlags.visible);
  EXPECT_FALSE(h->nodeFlags.enabled);
  EXPECT_FALSE(h->m_boDefeated);
  EXPECT_EQ(StateOf(h), "Charge");
  EXPECT_NEAR(h->m_xStates.xCharge.m_fCurrentVel, 30.0f * (1.0f - powf(0.9f, 16.0f)), 1e-3f);
}

TEST_F(FlyerStates, ADyingEnemyFallsFasterByTwentyASecondAndShutsDownAfterFiveSeconds) {
  Hover* h = MakeHover("hover", 4.0f, 1000.0f, 50.0f, [](CECFlyingHoverEnemy& c) { c.hitPoints = 1.0f; });
  Trigger("hover");
  h->PostUpdate();
  h->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 1.0f);
  h->PostUpdate();
  ASSERT_EQ(StateOf(h), "Death");
  EXPECT_EQ(h->LastAnim(), C("death"));
  CFSystem::deltaTSeconds = 0.5f;
  Frames(2, {h});
  EXPECT_EQ(std::count(h->anims.begin(), h->anims.end(), C("dead")), 1) << "once the death animation has stopped";
  // Fall speeds -10 then -20, each applied in its frame.
  EXPECT_FLOAT_EQ(h->transform->position[1], 1000.0f - 10.0f - 20.0f);
  EXPECT_FLOAT_EQ(h->m_xStates.xDeath.m_fFallSpeed, -20.0f);
  Frames(8, {h});  // 5.0 s: not yet past
  EXPECT_TRUE(h->nodeFlags.visible);
  EXPECT_FALSE(h->m_boDefeated);
  Frames(1, {h});
  EXPECT_FALSE(h->nodeFlags.visible);
  EXPECT_TRUE(h->m_boDefeated);
  EXPECT_EQ(h->LastAnim(), C("breathe"));
}

TEST_F(FlyerStates, ARestoredSplineEnemyContinuesFromItsSavedDistance) {
  Flyer* f = MakeFlyer("flyer", [](CECFlyingSplineEnemy& c) { c.flightSpeed = 3.0f; });
  Trigger("flyer");
  Frames(20, {f});
  const float saved = f->m_xStates.xTrackSpline.m_fTime;
  ASSERT_NEAR(saved, 1.0f, 1e-4f);
  const std::vector<char> record = Record(f);
  const float x = f->transform->position[0];
  Frames(40, {f});
  ASSERT_EQ(ReadRecord(f, record), 1);
  EXPECT_EQ(f->m_xStates.xTrackSpline.m_fTime, saved);
  EXPECT_NEAR(f->transform->position[0], x, 1.0f) << "the graphic status (short vectors), read last, puts it back";
  Frames(1, {f});
  EXPECT_NEAR(f->m_xStates.xTrackSpline.m_fTime, saved + 3.0f / 60.0f, 1e-5f) << "on from there, not from the start";
  EXPECT_EQ(Record(f).size(), record.size());
}

}  // namespace
