// The spline-following character: its speed from the distance to its target (the band's worked
// values and the per-frame smoothing), a jump's launch and landing, the catch flag that the condition
// reads between updates, ignored hits, and the flying levels' hold on the main character.
#include <math.h>

#include <vector>

#include "Game/CGameMode_World.h"
#include "LevelObjects/CPropSplineBunletNPC.h"
#include "qexp_BunletJumpStart.h"
#include "qexp_HoldCharacter.h"
#include "qexp_IsBunletCatchable.h"
#include "spline_support.h"

namespace {

using namespace splinetest;

const float kUnits = 100.0f;  // units per metre

// The path runs along z for 100000 units. At the top speed of 10 metres a second a 0.02-second
// frame covers 20 units, so the speed test's 240 frames stay far from the end. State changes wait
// for PostUpdate, so a test that needs one must run whole frames.
class Bunlet : public SplineTest {
 protected:
  void SetUp() override {
    SplineTest::SetUp();
    level->unitsPerMetre = kUnits;
    level->m_uUpdateFlags.boNPC = 1;
    spline = NewManager("run", {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100000.0f}});
    FixUp(spline);
    bunlet = AddBare(new ("File", 0, 0x1001) CPropSplineBunletNPC(), "bunlet");
    info = new ("File", 0, 0x1001) CIECBunletSplineNPC();
    _TFEBunletSplineNPCPSD& s = info->bunletSplineNPCPSD;
    s.minDistance = 5.0f, s.maxDistance = 15.0f, s.minSpeed = 4.0f, s.maxSpeed = 10.0f;
    s.catchable = 1, s.catchDistance = 2.0f;
    s.initiallyActive = 1;
    s.target.nodeCrc = player->crc, s.target.nodePtr = player;
    s.spline.nodeCrc = spline->crc, s.spline.nodePtr = spline;
    bunlet->entityClass = info;
    FixUp(bunlet);
    bunlet->PostUpdate();  // the Move state takes effect
  }
  /// The player d metres from the character, level with it.
  void PlayerAt(float metres) {
    // The offset is along x, across the path, and is taken from where the character stands now.
    // Each frame moves the character on, so a test that needs a steady distance places the player
    // again every frame.
    const float* p = bunlet->transform->position;
    Place(player, p[0] + metres * kUnits, p[1], p[2]);
  }
  float Speed() const { return bunlet->m_xStates.xMove.m_fBunletSpeed / kUnits; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      bunlet->Update();
      bunlet->PostUpdate();
    }
  }
  CSplineManager* spline = nullptr;
  CPropSplineBunletNPC* bunlet = nullptr;
  CIECBunletSplineNPC* info = nullptr;
};

TEST_F(Bunlet, SpeedConvergesFromTheDistanceToTheTarget) {
  ASSERT_EQ(bunlet->m_xStateSystem.m_currentState, &bunlet->m_xStates.xMove);
  EXPECT_FLOAT_EQ(bunlet->m_fMinDistance, 500.0f);
  // The catch distance is kept squared, in units: 2 metres are 200 units, stored as 40000. The
  // minimum distance above is kept plain.
  EXPECT_FLOAT_EQ(bunlet->m_fCatchDistance, 200.0f * 200.0f);
  const struct {
    float metres, speed;
  } rows[] = {{3.0f, 10.0f}, {20.0f, 4.0f}, {10.0f, 7.75f}};
  for (const auto& r : rows) {
    PlayerAt(r.metres);
    // Each frame closes a quarter of the gap, so after 80 frames even the full gap of 6 is far
    // below the tolerance.
    for (int i = 0; i < 80; ++i) {
      PlayerAt(r.metres);  // the target keeps its distance
      Frames(1);
    }
    EXPECT_NEAR(Speed(), r.speed, 0.01f) << r.metres;
    EXPECT_NEAR(spline->m_fSpeed / kUnits, r.speed, 0.01f) << "the manager runs at it";
  }
}

TEST_F(Bunlet, SmoothingIsPerFrameWhateverTheFrameTime) {
  for (float dt : {1.0f / 60.0f, 0.1f}) {
    // The two clock values describe the same frame and must change together: 0.1 seconds are 6
    // sixtieths.
    CFSystem::deltaTSeconds = dt, CFSystem::deltaT60ths = dt * 60.0f;
    bunlet->m_xStates.xMove.m_fBunletSpeed = 4.0f * kUnits;
    for (int i = 0; i < 4; ++i) {
      PlayerAt(3.0f);
      Frames(1);
    }
    // The gap to 10 shrinks from 6 to 4.5, 3.375, 2.53 and 1.90 in four frames, which gives 8.10
    // for both frame times.
    EXPECT_NEAR(Speed(), 10.0f - 6.0f * powf(0.75f, 4.0f), 0.001f) << dt;
    EXPECT_NEAR(Speed(), 8.1f, 0.01f);
  }
}

TEST_F(Bunlet, AJumpOfOneSecondToEqualHeightLeavesAt2000UpAndLandsAfterASecond) {
  CRefPointSplineTrigger* end = NewTrigger("landing", spline, 0.0f, 0.0f, 3000.0f);
  // The trigger is not fixed up here, so its place along the spline is set by hand; the landing
  // puts the manager at this value.
  end->m_fSplineTime = 3000.0f;
  CFBunletJumpStart block;
  block.bunlet.nodePtr = bunlet;
  block.targetPosition.nodePtr = end;
  block.jumpTime = 1.0f;
  fCurrentActionNode = end;  // the node whose actions run it
  BunletJumpStart(&block);
  EXPECT_EQ(spline->m_fSpeed, 0.0f);
  Frames(1);  // the Jump state takes effect
  ASSERT_EQ(bunlet->m_xStateSystem.m_currentState, &bunlet->m_xStates.xJump);
  CPropSplineBunletStateJump& jump = bunlet->m_xStates.xJump;
  // The count is bounded so that a turn that never ends fails the assertion below instead of
  // hanging.
  for (int i = 0; i < 60 && jump.m_eCurrentState == EJUMPSTATE_PREPARE; ++i) Frames(1);  // the turn
  ASSERT_EQ(jump.m_eCurrentState, EJUMPSTATE_JUMP);
  bunlet->Update();
  // The moving transform holds velocity per sixtieth of a second, hence the factor of 60.
  EXPECT_NEAR(bunlet->movingTransform->velocityPer60th[1] * 60.0f, 2000.0f, 0.01f);
  int frames = 0;
  while (jump.m_eCurrentState != EJUMPSTATE_LAND && frames < 1000) bunlet->Update(), ++frames;
  // The landing is noticed only on a frame, so the time may be off by one frame.
  EXPECT_NEAR(jump.m_fTime, 1.0f, CFSystem::deltaTSeconds);
  EXPECT_NEAR(frames, 50, 1) << "a second of 0.02-second frames";
  bunlet->Update();
  bunlet->PostUpdate();
  EXPECT_EQ(bunlet->m_xStateSystem.m_currentState, &bunlet->m_xStates.xMove);
  EXPECT_FLOAT_EQ(spline->m_fTValue, 3000.0f) << "back on its spline at the landing";
  // The action node is a global that outlives the test, and this trigger belongs to the test's
  // level.
  fCurrentActionNode = nullptr;
}

TEST_F(Bunlet, TheCatchFlagStandsBetweenUpdatesWhileTheTargetIsNear) {
  CFIsBunletCatchable condition;
  condition.bunlet.nodePtr = bunlet;
  // 150 units squared are 22500, inside 40000; the 2.5 metres below give 62500, outside it.
  PlayerAt(1.5f);
  Frames(1);
  EXPECT_EQ(IsBunletCatchable(&condition), 1);
  PlayerAt(2.5f);
  Frames(1);
  EXPECT_EQ(IsBunletCatchable(&condition), 0);
  // Well within reach, so only the class setting can make the condition fail.
  PlayerAt(1.0f);
  info->bunletSplineNPCPSD.catchable = 0;
  Frames(1);
  EXPECT_EQ(IsBunletCatchable(&condition), 0) << "not a catchable kind";
  condition.bunlet.nodePtr = nullptr;
  EXPECT_EQ(IsBunletCatchable(&condition), 0);
}

TEST_F(Bunlet, HitsAreIgnoredAndHoldingStopsIt) {
  float force[4] = {100.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(bunlet->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, force, nullptr, 5.0f), 0);
  EXPECT_EQ(bunlet->GetType(), EPROPBASE_NPC);
  bunlet->HoldBunlet(1);
  EXPECT_EQ(bunlet->m_boActive, 0);
  bunlet->EnableBunlet(0, nullptr);
  EXPECT_EQ(bunlet->nodeFlags.visible, 0u);
}

/// A main character that records what it is told about its movement.
class HeldCharacter : public CPropMainCharacter {
 public:
  // Recording replaces the real movement switch, so the test sees just the calls and their order.
  void EnableMovement(int i_boEnable) override { calls.push_back(i_boEnable); }
  std::vector<int> calls;
};

TEST_F(Bunlet, HoldCharacterOnlyHoldsInFlyingLevels) {
  HeldCharacter* held = AddBare(new ("File", 0, 0x1001) HeldCharacter(), "held");
  CFHoldCharacter block;
  block.target.nodePtr = held;
  block.hold = 1;
  level->m_eGameType = EPSEGAMETYPE_PLATFORM;
  HoldCharacter(&block);
  EXPECT_TRUE(held->calls.empty()) << "a platform level";
  level->m_eGameType = EPSEGAMETYPE_FLYING;
  HoldCharacter(&block);
  block.hold = 0;
  HoldCharacter(&block);
  // The argument is the opposite of hold: holding disables movement (0) and releasing enables it
  // (1). The platform level added no entry.
  EXPECT_EQ(held->calls, (std::vector<int>{0, 1}));
}

}  // namespace
