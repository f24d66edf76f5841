// The ramming enemy: idle until it sees the player, the turn, a charge of at least 800 units after a
// second standing, and the sprint's knock-back and daze.
#include "Enemies/CPropRammingEnemy.h"
#include "kinds_support.h"

using namespace enemytest;

namespace {

// These tests drive one ramming enemy by hand and read its state by name after each step. Every
// test places the player first, then makes the enemy through the fixture, which also fixes it in
// place for updating. Time passes only through the frames a test runs, and the length of a frame
// comes from the shared delta time, so a test that depends on seconds sets that first.
class Ramming : public KindsTest {
 protected:
  using Ram = Noting<CPropRammingEnemy>;
  Ram* Make(const char* name) {
    Ram* r = Kind<CPropRammingEnemy, CIECRammingEnemy>(name);
    Fix(r);
    return r;
  }
};

TEST_F(Ramming, ItIsARammingPropAndIdlesUntilThePlayerIsInSight) {
  Place(player, 600.0f, 0.0f, 0.0f);
  Ram* r = Make("ram");
  EXPECT_EQ(r->GetType(), EPROPBASE_RAMMING_ENEMY);
  EXPECT_EQ(r->m_fSightRange, 500.0f);
  EXPECT_EQ(StateOf(r), "Idle");
  const float idle = r->m_xStates.xRammingIdle.m_fTimeIdle;
  EXPECT_GE(idle, 10.0f);
  EXPECT_LE(idle, 19.0f);
  EXPECT_EQ(idle, floorf(idle)) << "whole seconds";
  Frames(5, {r});
  EXPECT_EQ(StateOf(r), "Idle");
  // The sight range is 500: at 600 the player goes unseen for five frames, at 300 one frame is
  // enough.
  Place(player, 300.0f, 0.0f, 0.0f);
  Frames(1, {r});
  EXPECT_EQ(StateOf(r), "Turn");
}

TEST_F(Ramming, AChargeStandsASecondThenRunsItsFull800UnitsEvenWithThePlayerNear) {
  Place(player, 0.0f, 0.0f, 300.0f);
  Ram* r = Make("ram");
  Face(r, 0.0f, 1.0f);  // already facing the player
  Frames(2, {r});       // Idle sees, Turn finds it facing
  ASSERT_EQ(StateOf(r), "Charge");
  EXPECT_EQ(r->m_xStates.xRammingCharge.m_fChargeDist, 800.0f);
  CFSystem::deltaTSeconds = 0.1f;
  // Ten frames of 0.1 s make the one second of standing.
  Frames(10, {r});
  EXPECT_NEAR(r->transform->position[2], 0.0f, 1e-3f) << "a second standing";
  int updates = 0;
  float run = 0.0f;
  // The cap of 1000 updates ends the loop if the charge never does. The distance is summed from
  // the speed after each frame.
  while (StateOf(r) == "Charge" && updates < 1000) {
    Frames(1, {r});
    ++updates;
    run += r->m_xStates.xRammingCharge.m_fCurrentSpeed;
  }
  EXPECT_EQ(StateOf(r), "Turn");
  EXPECT_GE(run, 800.0f);
  EXPECT_GT(r->transform->position[2], 500.0f) << "well past the player at 300";
}

TEST_F(Ramming, ASprintKnocksItBackAndDazesItForASecondOtherHitsDoNothing) {
  Place(player, 3000.0f, 0.0f, 0.0f);
  Ram* r = Make("ram");
  float force[4] = {100.0f, 5.0f, -20.0f, 1.0f};
  for (EPSEHitType t : {EPSEHIT_TYPE_PLAYER_MELEE, EPSEHIT_TYPE_PLAYER_PROJECTILE, EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE}) {
    EXPECT_EQ(r->Hit(t, player, force, nullptr, 1.0f), 0);
    r->PostUpdate();
    EXPECT_EQ(StateOf(r), "Idle") << "type " << t;
  }
  r->Hit(EPSEHIT_TYPE_PLAYER_SPRINT, player, force, nullptr, 1.0f);
  r->PostUpdate();
  EXPECT_EQ(StateOf(r), "Daze");
  const float* v = r->movingTransform->velocityPer60th;
  // The knock-back is 0.6 of the force, with 15 added to the height first: 100 gives 60, 5 + 15
  // gives 12, -20 gives -12.
  EXPECT_FLOAT_EQ(v[0], 60.0f);
  EXPECT_FLOAT_EQ(v[1], (5.0f + 15.0f) * 0.6f);
  EXPECT_FLOAT_EQ(v[2], -12.0f);
  EXPECT_EQ(r->LastAnim(), C("idle"));
  CFSystem::deltaTSeconds = 0.25f;
  // Four frames of 0.25 s fill the second exactly and the daze still holds; the fifth frame ends
  // it.
  Frames(4, {r});
  EXPECT_EQ(StateOf(r), "Daze");
  Frames(1, {r});
  EXPECT_EQ(StateOf(r), "Turn");
}

}  // namespace
