// The butt-bounce: the lead-up's hold and body flag at 50 and 60 Hz, the drop's acceleration up to its
// speed cap, one landing however many report it, the drop onto an enemy (a hit, the burst, the bounce
// into Jump) against a touch from the side, the growing shockwave volume, the return to Move and the
// callbacks given back on leaving.
#include "moves_support.h"
#include "qfscriptcalllog.h"

namespace {

using movestest::MovesTest;
using movestest::g_volumeQueries;

// Starts in the air, since ground contact would itself count as a landing.
class ButtBounce : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    Ground(false);
  }
  CMainCharacterStateButtBounce& bb() { return c->m_xStates.xButtBounce; }
  // Jumps straight to the drop by writing the substate. What the update does when the lead-up
  // ends, such as clearing the body flag and starting the bubble trail, is skipped, so tests of
  // those effects must run the frames instead.
  void Drop() {
    Enter(&bb());
    bb().m_eButtBounceSubstate = EBUTTBOUNCESUBSTATE_DROP;
  }
};

// This and the next function are told apart by address: the tests compare pointers to see whether
// the state has put back the callback it replaced.
static int Original(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationContact*, int) { return 1; }
static int OriginalCollision(_TBSimulation*, _TBBody*, _TBBody*, _TBSimulationCollision*, int) { return 1; }

TEST_F(ButtBounce, TheLeadUpHoldsFifteenSixtiethsWithTheBodyFlagAtFiftyAndSixtyHertz) {
  const struct Row {
    float sixtiethsPerFrame;
    int dropFrame;  // the frame whose update starts the drop (its time first beyond 15)
  } rows[] = {{1.0f, 16}, {1.2f, 13}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sixtiethsPerFrame);
    CFSystem::deltaT60ths = r.sixtiethsPerFrame;
    // The previous row ends inside the butt-bounce, so passing through Jump makes the next entry a
    // real one with its time and substate started again.
    Enter(&c->m_xStates.xJump);
    Enter(&bb());
    EXPECT_TRUE(body()->flags & BUTTBOUNCE_LEADUP_BODY_FLAG);
    EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement, 0u);
    // Frame n updates at n steps of time, and the drop needs more than 15. At a step of 1 frame 15
    // is still at 15 and frame 16 drops; at 1.2 frame 12 is at 14.4 and frame 13, at 15.6, drops.
    for (int frame = 0; frame < r.dropFrame; ++frame) {
      // A downward speed is put in before each frame, so the zero read afterwards must come from
      // the state's update.
      c->m_vMovementVelocity60ths[1] = -3.0f;
      Frame();
      EXPECT_EQ(bb().m_eButtBounceSubstate, EBUTTBOUNCESUBSTATE_LEADUP) << frame;
      EXPECT_TRUE(body()->flags & BUTTBOUNCE_LEADUP_BODY_FLAG) << frame;
      EXPECT_EQ(c->m_vMovementVelocity60ths[1], 0.0f) << "the height is held";
    }
    Frame();
    EXPECT_EQ(bb().m_eButtBounceSubstate, EBUTTBOUNCESUBSTATE_DROP);
    EXPECT_FALSE(body()->flags & BUTTBOUNCE_LEADUP_BODY_FLAG) << "the drop clears the flag";
    EXPECT_EQ(c->m_bBubbleTrail, 1);
  }
}

TEST_F(ButtBounce, TheDropAcceleratesUpToItsCapAndThenGravityIsOff) {
  Drop();
  const struct Row {
    float velocityY;  // units a second (the cap: 20 x 100)
    // The acceleration is expressed as a multiple of gravity: (-10 - 5000) / -10 = 501. It is all
    // or nothing, still 501 at -1999 and 0 from -2000 on, with the cap itself counted as reached.
    float multiplier;
  } rows[] = {{0.0f, (-10.0f - 50.0f * 100.0f) / -10.0f}, {-1999.0f, (-10.0f - 50.0f * 100.0f) / -10.0f},
              {-2000.0f, 0.0f}, {-2600.0f, 0.0f}};
  for (const Row& r : rows) {
    body()->velocity[1] = r.velocityY;
    bb().Update();
    EXPECT_FLOAT_EQ(body()->gravityMultiplier, r.multiplier) << r.velocityY;
  }
  // The rows above are worked out from this value, so a change of tuning shows up here as well.
  EXPECT_EQ(c->m_xControlProfile.m_fButtBounceMaxVelocity, 20.0f);
}

TEST_F(ButtBounce, TheLandingRunsOnceWhenTheContactAndTheGroundBothReportIt) {
  Drop();
  CPropGameObject* floor = NewProp(new ("File", 0, 0x1001) CPropGameObject(), "floor");
  _TBSimulationContact contact = Contact(body(), BodyOf(floor), 1.0f);
  // Landing on plain ground returns 1 and leaves the contact in force, unlike the hit on an enemy
  // in the next test, which returns 0.
  EXPECT_EQ(CMainCharacterStateButtBounce::ButtBounceContactCallback(nullptr, body(), contact.body2, &contact, 1), 1);
  Ground(true);
  // Two updates with the ground reported follow the contact. Together they give three chances to
  // land, yet the wobble below must be logged once.
  bb().Update();
  bb().Update();
  EXPECT_EQ(bb().m_eButtBounceSubstate, EBUTTBOUNCESUBSTATE_LAND);
  EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_BUTTBOUNCE_LAND), "in 0 out 0.2");
  EXPECT_EQ(Count("Wobble(25, 0.5, 2, 6)"), 1);
  EXPECT_EQ(c->m_vForceOnGroundContactPos[1], 2.0f) << "the contact point kept";
  EXPECT_EQ(c->m_uGameObjectFlags.boForceOnGround, 0u) << "the landing clears it";
}

TEST_F(ButtBounce, ADropOntoAnEnemyHitsItAndBouncesButASideTouchDoesNothing) {
  const struct Row {
    const char* name;
    bool characterFirst;
    // The normal is read relative to the body order: 0.8 with the character first and -0.8 with
    // the enemy first describe the same drop from above. The same -0.8 with the character first is
    // a touch from below and does nothing.
    float normalY;
    int hits, lands, result;
  } rows[] = {
      {"from above, the character first", true, 0.8f, 1, 1, 0},
      {"from above, the enemy first", false, -0.8f, 1, 1, 0},
      {"from the side", true, 0.0f, 0, 0, 1},
      {"from below", true, -0.8f, 0, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The counts below are per row, so the calls of the previous row have to go.
    g_scriptCallLog.Clear();
    Drop();
    auto* enemy = NewProp(new ("File", 0, 0x1001) RecordingEnemy(EPROPBASE_PLATFORM_ENEMY), "enemy");
    _TBBody* enemyBody = BodyOf(enemy);
    _TBSimulationContact contact =
        r.characterFirst ? Contact(body(), enemyBody, r.normalY) : Contact(enemyBody, body(), r.normalY);
    EXPECT_EQ(CMainCharacterStateButtBounce::ButtBounceContactCallback(nullptr, contact.body1, contact.body2, &contact, 1),
              r.result);
    EXPECT_EQ(Count("RecordingEnemy::Hit(" + movestest::Hex(enemy->crc) + ", 2, 1)"), r.hits);
    EXPECT_EQ(Count("Wobble(25"), r.lands) << "the landing burst";
    EXPECT_EQ(Next(), r.result ? nullptr : &c->m_xStates.xJump);
    // Drops the request for Jump without applying it, so that the next row's check sees only its
    // own request.
    c->m_xStateSystem.m_nextState = nullptr;
  }
}

TEST_F(ButtBounce, TheShockwaveGrowsToOneHundredAndEightyAndPushesFromTwoHundredToFourHundred) {
  auto* crate = NewProp(new ("File", 0, 0x1001) movestest::RecordingProp(), "crate");
  g_volumeQueries.answer = {crate};
  Drop();
  Ground(true);
  bb().Update();  // lands
  ASSERT_EQ(bb().m_eButtBounceSubstate, EBUTTBOUNCESUBSTATE_LAND);
  const struct Row {
    // Both values grow linearly over 15 sixtieths. Halfway, at 7.5, the radius is 180 / 2 = 90 and
    // the push is 200 + 200 / 2 = 300.
    float since60ths;
    float radius, push;
  } rows[] = {{0.0f, 0.0f, 200.0f}, {7.5f, 90.0f, 300.0f}, {15.0f, 180.0f, 400.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.since60ths);
    g_volumeQueries.asked.clear();
    g_scriptCallLog.Clear();
    // Sets the clock relative to the recorded landing time instead of running frames, which gives
    // exact points on the curve.
    c->m_xStateSystem.m_timeInCurrentState60ths = bb().m_fLandingStateTime60ths + r.since60ths;
    bb().Update();
    ASSERT_EQ(g_volumeQueries.asked.size(), 1u);
    EXPECT_FLOAT_EQ(g_volumeQueries.asked[0].radius, r.radius);
    EXPECT_EQ(g_volumeQueries.asked[0].height, 50.0f);
    char hit[96];
    snprintf(hit, sizeof hit, "RecordingProp::Hit(%08X, 3, %g, 1)", crate->crc, r.push);
    EXPECT_EQ(Count(hit), 1) << g_scriptCallLog.calls.size();
  }
  g_volumeQueries.asked.clear();
  // At 15 the volume was still asked for, so the end is tested just past it.
  c->m_xStateSystem.m_timeInCurrentState60ths = bb().m_fLandingStateTime60ths + 15.5f;
  bb().Update();
  EXPECT_TRUE(g_volumeQueries.asked.empty()) << "after 0.25 s the volume is gone";
}

TEST_F(ButtBounce, MoveFollowsThirtySixtiethsAfterLandingAndTheCallbacksComeBack) {
  // Both callbacks are installed before the state is entered, because entering is when it takes
  // them over and saves what was there.
  c->SetContactCallback(Original);
  body()->collisionCallback = OriginalCollision;
  Enter(&bb());
  EXPECT_EQ(c->GetContactCallback(), &CMainCharacterStateButtBounce::ButtBounceContactCallback);
  EXPECT_EQ(body()->collisionCallback, nullptr);
  bb().m_eButtBounceSubstate = EBUTTBOUNCESUBSTATE_DROP;
  // The landing records this time, so Move is due after 20 + 30 = 50. The rows show that 50 itself
  // is too early and 50.5 is late enough.
  c->m_xStateSystem.m_timeInCurrentState60ths = 20.0f;
  Ground(true);
  bb().Update();
  EXPECT_EQ(c->GetContactCallback(), &Original) << "the landing gives the contact callback back";
  EXPECT_EQ(bb().m_fLandingStateTime60ths, 20.0f);
  const struct Row {
    float time;
    Util_CState* next;
  } rows[] = {{50.0f, nullptr}, {50.5f, &c->m_xStates.xMove}};
  for (const Row& r : rows) {
    c->m_xStateSystem.m_timeInCurrentState60ths = r.time;
    bb().Update();
    EXPECT_EQ(Next(), r.next) << r.time;
  }
  // Applies the requested Move and so leaves the state. The contact callback came back at the
  // landing already, and leaving must not replace it a second time with something else.
  Apply(c);
  EXPECT_EQ(c->GetContactCallback(), &Original) << "leaving keeps it";
  EXPECT_EQ(body()->collisionCallback, &OriginalCollision);
  EXPECT_EQ(c->m_fInvulnerable, 0.0f);
  // Leaving before a landing gives both back too.
  Enter(&bb());
  // No landing has happened here, so leaving the state has to restore the contact callback as well
  // as the collision one.
  Enter(&c->m_xStates.xMove);
  EXPECT_EQ(c->GetContactCallback(), &Original);
  EXPECT_EQ(body()->collisionCallback, &OriginalCollision);
}

TEST_F(ButtBounce, ThreeHundredSixtySixtiethsWithoutLeavingIsAFallDeath) {
  Enter(&bb());
  // Just past the limit of 360, with the character still in the air.
  c->m_xStateSystem.m_timeInCurrentState60ths = 361.0f;
  bb().Update();
  EXPECT_EQ(Next(), &c->m_xStates.xDeath);
  EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, MAIN_CHARACTER_PASS_DEATH_FALL);
}

}  // namespace
