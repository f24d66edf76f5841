// The main character's on-foot movement: the acceleration limit, the turn, the jump and fall tests
// at 50 and 60 frames a second, and the recoil that a second hit does not restart.
#include <math.h>
#include <string.h>

#include "bCollision/body.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"
#include "player_support.h"

namespace {

using playertest::PlayerTest;

// Calls CommonMovement, JumpTest, FallTest and the recoil methods directly on a main character,
// with no simulation step between the calls. A test writes the inputs (ground contact, air time,
// control data, velocity) into the character's own fields, makes the call and reads the results
// back from the same object. SetUp must give the character its controller before Ground is used,
// since Ground writes through that pointer. Rate sets the global frame time, which CommonMovement
// then reads.
class PlayerMovement : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    c = NewMainCharacter();
    c->SetCharacter(1, 1, 1, 1);
    // A fatal failure in SetUp makes gtest skip the test body, so Ground never writes through a
    // null controller.
    ASSERT_NE(c->character, nullptr);
    memset(&ground, 0, sizeof ground);
  }
  // Standing on ground is told by a non-null contact body; the zeroed bytes lend an address and
  // describe no real body.
  void Ground(bool on) { c->character->groundContactBody = on ? reinterpret_cast<_TBBody*>(&ground) : nullptr; }
  // Both units must change together: 50 Hz gives 0.02 s and 1.2 sixtieths, 60 Hz gives 1 sixtieth.
  static void Rate(float hz) {
    CFSystem::deltaTSeconds = 1.0f / hz;
    CFSystem::deltaT60ths = 60.0f / hz;
  }
  CPropMainCharacter* c = nullptr;
  alignas(16) unsigned char ground[sizeof(_TBBody)];
};

TEST_F(PlayerMovement, InTheDeadZoneTheSpeedDecaysByAtMostTheAccelerationLimitAFrame) {
  for (float hz : {50.0f, 60.0f}) {
    Rate(hz);
    Ground(true);
    c->m_vMovementVelocity60ths[0] = 5.0f, c->m_vMovementVelocity60ths[2] = 0.0f;
    c->m_xControlData.nMagnitude = 0.0f;
    // The limit is 2 a frame at both rates: 5, 3, 1, then 0 and not -1. Scaled by the frame time,
    // the first step at 50 Hz would take 2.4 and leave 2.6.
    for (float expected : {3.0f, 1.0f, 0.0f, 0.0f}) {
      c->CommonMovement();
      EXPECT_FLOAT_EQ(c->m_vMovementVelocity60ths[0], expected) << hz << " Hz: not scaled by the frame time";
    }
    EXPECT_EQ(c->m_eMoveState, EPROPCHARACTERMOVESTATE_STANDING);
  }
}

TEST_F(PlayerMovement, TheMoveStateFollowsTheShareOfTheTopSpeed) {
  Ground(true);
  struct Row {
    float speed;
    int state;
  };
  // The top speed is 9 a sixtieth: 0.1 of it walks, 0.5 runs; any movement at all walks.
  const Row rows[] = {{0.0f, EPROPCHARACTERMOVESTATE_STANDING}, {0.01f, EPROPCHARACTERMOVESTATE_WALKING},
                      {4.4f, EPROPCHARACTERMOVESTATE_WALKING}, {4.5f, EPROPCHARACTERMOVESTATE_RUNNING}};
  c->m_uCommonControlFlags = 0;  // no target, no slowing: the velocity drops to zero within the limit
  for (const Row& r : rows) {
    // CommonMovement takes 2 off before it picks the state, so the row's speed is raised by 2
    // first: 4.5 starts as 6.5 and is judged as 4.5, just half of 9.
    c->m_vMovementVelocity60ths[0] = r.speed + (r.speed > 0.0f ? 2.0f : 0.0f);
    c->CommonMovement();
    EXPECT_EQ(c->m_eMoveState, r.state) << r.speed;
  }
}

TEST_F(PlayerMovement, ATurnRateAboveOneIsClampedAndALongFrameDoesNotOvershoot) {
  c->m_xControlProfile.m_fTurnRate = 5.0f;
  c->m_xControlData.nMagnitude = 1.0f;
  for (float hz : {50.0f, 60.0f}) {
    Rate(hz);
    // Back to 0 for each rate, so that the second pass also has the whole radian to turn.
    bmVanillaQuatYRotation(c->nextTransform->orientation, 0.0f);
    bmVanillaQuatYRotation(c->m_xControlData.qOrientation, 1.0f);
    c->CommonMovement();
    // A quaternion and its negative are the same rotation, so a dot product of 1 or -1 both mean
    // the target is reached.
    EXPECT_NEAR(fabsf(bmVanillaQuatDot(c->nextTransform->orientation, c->m_xControlData.qOrientation)), 1.0f, 1e-5f)
        << hz << " Hz";
  }
}

TEST_F(PlayerMovement, JumpTestAllowsAShortGraceAfterLeavingAnEdge) {
  struct Row {
    const char* what;
    bool onGround;
    float airTime;
    unsigned int flags;
    int canSingle, result;
  };
  // The rows place the end of the grace between 0.23 and 0.24 s, and show that the held flag
  // counts, not the press flag.
  const Row rows[] = {
      {"held on the ground", true, 0.0f, CONTROL_boJumpDown, 1, 1},
      {"pressed only (not held)", true, 0.0f, CONTROL_boJump, 1, 0},
      {"just off an edge", false, 0.23f, CONTROL_boJumpDown, 1, 1},
      {"past the grace", false, 0.24f, CONTROL_boJumpDown, 1, 0},
      {"no single jump left", true, 0.0f, CONTROL_boJumpDown, 0, 0},
  };
  for (const Row& r : rows) {
    // JumpTest leaves its answer as a pending state, so a request from the row before would hide a
    // refusal in this one.
    c->m_xStateSystem.m_nextState = nullptr;
    c->m_xStateSystem.m_nPassingData = 0;
    Ground(r.onGround);
    c->m_fAirTimeSeconds = r.airTime;
    c->m_xControlData.m_uFlags = r.flags;
    c->m_xStates.xJump.m_boCanSingleJump = r.canSingle;
    EXPECT_EQ(c->JumpTest(), r.result) << r.what;
    EXPECT_EQ(c->m_xStateSystem.m_nextState, r.result ? &c->m_xStates.xJump : nullptr) << r.what;
    EXPECT_EQ(c->m_xStateSystem.m_nPassingData, 0) << "a jump leaves the passing word: " << r.what;
  }
}

TEST_F(PlayerMovement, FallTestStartsAFallAfterTheFloatLimit) {
  struct Row {
    const char* what;
    bool onGround;
    float airTime;
    int sprint, result;
  };
  // The limit lies between 0.24 and 0.25 s, and from the sprint between 0.5 and 0.76 s.
  const Row rows[] = {
      {"on the ground", true, 5.0f, 0, 0},
      {"at the limit", false, 0.24f, 0, 0},
      {"past it", false, 0.25f, 0, 1},
      {"from the sprint, under its limit", false, 0.5f, 1, 0},
      {"from the sprint, past its limit", false, 0.76f, 1, 1},
  };
  for (const Row& r : rows) {
    c->m_xStateSystem.m_nextState = nullptr;
    c->m_xStateSystem.m_nPassingData = 0;
    Ground(r.onGround);
    c->m_fAirTimeSeconds = r.airTime;
    EXPECT_EQ(c->FallTest(r.sprint), r.result) << r.what;
    // A fall hands the next state a passing word with the top bit set; the cast keeps the
    // comparison unsigned.
    EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, r.result ? 0x80000000u : 0u) << r.what;
    // The 5 s of the grounded row are cleared by FallTest itself.
    if (r.onGround) {
      EXPECT_EQ(c->m_fAirTimeSeconds, 0.0f);
    }
  }
}

TEST_F(PlayerMovement, OnTheGroundBothJumpsAreAllowedAgainAndInTheAirTheAirTimeGrows) {
  // Both permissions start cleared, so a 1 after landing can only come from CommonMovement.
  c->m_xStates.xJump.m_boCanSingleJump = c->m_xStates.xJump.m_boCanDoubleJump = 0;
  Ground(false);
  Rate(50.0f);
  c->CommonMovement();
  EXPECT_FLOAT_EQ(c->m_fAirTimeSeconds, 0.02f);
  EXPECT_EQ(c->m_xStates.xJump.m_boCanSingleJump, 0);
  Ground(true);
  c->CommonMovement();
  EXPECT_EQ(c->m_xStates.xJump.m_boCanSingleJump, 1);
  EXPECT_EQ(c->m_xStates.xJump.m_boCanDoubleJump, 1);
}

TEST_F(PlayerMovement, ASecondHitDuringARecoilDoesNotRestartIt) {
  float first[4] = {10.0f, 0.0f, 0.0f, 1.0f}, second[4] = {-10.0f, 0.0f, 0.0f, 1.0f};
  c->ApplyRecoil(first);
  // One update moves the recoil time on, so a restart by the second hit would show in the time as
  // well as in the impact point.
  c->UpdateRecoil();
  const float time = c->m_fRecoilTime;
  c->ApplyRecoil(second);
  EXPECT_EQ(c->m_vRecoilImpactPoint[0], 10.0f);
  EXPECT_EQ(c->m_fRecoilTime, time);
  // Twenty updates outlast the 0.25 s at either rate: 0.33 s at 60 Hz, 0.4 s at 50 Hz.
  for (int i = 0; i < 20; ++i) c->UpdateRecoil();
  EXPECT_EQ(c->m_boRecoil, 0) << "over after 0.25 s";
  float force[4];
  float impact[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  c->GetRecoilForce(force, impact);
  // Away from the impact, twice as much up as across, at the recoil force.
  EXPECT_NEAR(force[2], c->m_xControlProfile.m_fHitRecoilForce / sqrtf(5.0f), 1e-4f);
  // The impact at z = -1 pushes along (0, 2, 1), whose length is sqrt(5), so the whole force has
  // the length m_fHitRecoilForce.
  EXPECT_NEAR(force[1], 2.0f * force[2], 1e-4f);
}

}  // namespace
