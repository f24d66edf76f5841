// The giant boss: its red flash, the tremble and the walk speed, the laser's sweep, hit test and
// switch-off, a boss without a travel spline, and its snapshot record.
#include "Enemies/CPropGiantNimbrelBoss.h"
#include "LevelObjects/CFleeingCrowdManager.h"
#include "LevelObjects/CSplineManager.h"
#include "Player/CCharacterControlFlyingProfile.h"
#include "feCore/CFRenderParms.h"
#include "kinds_support.h"
#include "qexp_GiantNimbrelBoss.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// Gives the player a flying profile with extents of 100 and 50, the units in which the laser's
// sweep is measured, and a flying direction that leaves the sweep's x unmirrored.
class GiantBoss : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    profile.m_fMaxXExtent = 100.0f;
    profile.m_fMaxYExtent = 50.0f;
    player->m_pxControlFlyingProfile = &profile;
    player->m_fFlyBackwards = 1.0f;
  }
  void TearDown() override {
    // The profile is a member of this fixture and the current state may have been pointed straight
    // at one of the player's own states, so both are let go before the base fixture takes the
    // player down.
    player->m_pxControlFlyingProfile = nullptr;
    player->m_xStateSystem.m_currentState = nullptr;
    KindsTest::TearDown();
  }
  using Boss = Noting<CPropGiantNimbrelBoss>;
  /// A boss at (x, 0, z), on the fixture's travel spline when asked; fixed up.
  Boss* MakeBoss(const char* name, bool onSpline, float x = 0.0f, float z = 0.0f) {
    Boss* b = Kind<CPropGiantNimbrelBoss, CIECGiantNimbrelBoss>(name, x, z);
    // The spline has to be in the class before Fix, because fixing up decides whether the boss
    // walks: with a spline it starts in Move, without one it has no state.
    if (onSpline) {
      CECGiantNimbrelBoss* info = static_cast<CECGiantNimbrelBoss*>(b->entityClass);
      info->travelSpline.nodeCrc = gametest::N("travel");
      info->travelSpline.nodePtr = travel;
    }
    Fix(b);
    return b;
  }
  void Laser(CPropGiantNimbrelBoss* b, EPSELaserTargets pattern, float duration) {
    b->m_eLaserTarget = pattern;
    b->m_fLaserDuration = duration;
    b->EnableNimbrelLaser(1);
  }
  CCharacterControlFlyingProfile profile;
};

TEST_F(GiantBoss, ARedFlashAgainRestartsTheTimerAndKeepsTheFirstHeldParameters) {
  Boss* b = MakeBoss("boss", false);
  proptest::StillActor* actor = new ("File", 0, 0x1001) proptest::StillActor();
  b->actorResource = actor;
  CFRenderParms* own = new ("File", 0, 0x1001) CFRenderParms();
  actor->SetRenderParms(own);
  // Creating the parameters gave the test a reference of its own. With that dropped, the count of
  // 1 can follow the handover from actor to boss and would expose a leaked reference.
  own->Release();  // the actor's reference only
  ASSERT_EQ(own->refCount, 1);
  b->FlashRed();
  EXPECT_EQ(actor->renderParms, b->m_pxRedFlashRenderParms);
  EXPECT_EQ(b->m_pxPreservedRenderParms, own);
  EXPECT_EQ(own->refCount, 1) << "held by the boss alone now";
  CFSystem::deltaTSeconds = 0.1f;
  b->Update();
  // The flash lasts 0.3 s and its alpha fades from 255 to 32. After 0.1 s two thirds are left: 32
  // / 3 + 255 * 2 / 3 = 180.67, cut to 180.
  EXPECT_EQ(b->m_pxRedFlashRenderParms->renderParms[1].shell.a, (int)(32.0f / 3.0f + 255.0f * 2.0f / 3.0f));
  // The actor is wearing the red parameters at this point. Preserving whatever it wears would lose
  // its own look and leave it red for good.
  b->FlashRed();
  EXPECT_EQ(b->m_fFlashRedTimer, 0.3f);
  EXPECT_EQ(b->m_pxPreservedRenderParms, own) << "not the red look held in its place";
  CFSystem::deltaTSeconds = 0.15f;
  b->Update();
  EXPECT_EQ(actor->renderParms, b->m_pxRedFlashRenderParms) << "0.15 s left of the second flash";
  // The second 0.15 s uses up the restarted timer, so the actor gets its own parameters back and
  // the boss lets go of them.
  b->Update();
  EXPECT_EQ(actor->renderParms, own);
  EXPECT_EQ(b->m_pxPreservedRenderParms, nullptr);
  EXPECT_EQ(b->m_fFlashRedTimer, 0.0f);
  EXPECT_EQ(b->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 1.0f), 0);
  EXPECT_EQ(actor->renderParms, own) << "its own hits flash only when asked to";
}

TEST_F(GiantBoss, TheTrembleRunsAFrameForwardsAFrameBackThenStandsAndTheWalkFollowsTheTravel) {
  Boss* b = MakeBoss("boss", true);
  travel->SetSpeed(1780.0f);
  // 1780 of travel speed gives an animation speed of 1000 at scale 1, and the answer is in
  // proportion to both speed and scale.
  EXPECT_EQ(b->NextAnimSpeed(), 1000);
  RunAction(qftools::WsActionEntry("FreezeSplineTravel").Set("bossCharacter", {gametest::Nd("boss")}).Set("freeze", {1}));
  EXPECT_EQ(travel->m_boFrozen, 1);
  RunAction(qftools::WsActionEntry("Unfreeze Anim Tremble").Set("giantBunletBoss", {gametest::Nd("boss")}));
  // NextAnimSpeed advances the tremble each time it is called, so these four calls are four frames
  // and an extra call would shift the results.
  EXPECT_EQ(b->NextAnimSpeed(), 200);
  EXPECT_EQ(b->NextAnimSpeed(), -100);
  EXPECT_EQ(b->NextAnimSpeed(), 0);
  EXPECT_EQ(b->NextAnimSpeed(), 0);
  RunAction(qftools::WsActionEntry("FreezeSplineTravel").Set("bossCharacter", {gametest::Nd("boss")}).Set("freeze", {0}));
  RunAction(qftools::WsActionEntry("SetGiantNimbrelAnimationScale")
                .Set("giantNimbrel", {gametest::Nd("boss")})
                .Set("animationScale", {0.5}));
  travel->SetSpeed(890.0f);
  // Half the travel speed gives 500, and the scale of 0.5 halves that to 250.
  EXPECT_EQ(b->NextAnimSpeed(), 250) << "the walk follows the spline again";
  b->m_fAnimScale = 0.0f;
  // A scale of zero does not stop the walk: the answer is what 890 gives unscaled.
  EXPECT_EQ(b->NextAnimSpeed(), 500);
  Boss* still = MakeBoss("still", false);
  EXPECT_EQ(still->NextAnimSpeed(), 500) << "no manager";
}

// A sweep's progress is its active time over its duration, which has no meaning for a duration of
// zero or less. Such a laser must end without waiting for any progress.
TEST_F(GiantBoss, ALaserOfNoDurationSwitchesItselfOffOnTheNextUpdate) {
  Boss* b = MakeBoss("boss", false);
  for (float duration : {0.0f, -1.0f}) {
    Laser(b, EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, duration);
    ASSERT_EQ(b->m_bLaserEye, 1);
    b->Update();
    EXPECT_EQ(b->m_bLaserEye, 0) << "duration " << duration;
  }
}

TEST_F(GiantBoss, TheSweepPatterns) {
  Boss* b = MakeBoss("boss", false);
  const float X = 100.0f, Y = 50.0f;
  const struct {
    EPSELaserTargets pattern;
    // `f` is the part of the sweep done. Straight sweeps run over six X extents, so at 0.25 the
    // bottom one is at -3 + 6 * 0.25 = -1.5 X; positive x is left. The circling ones follow grid
    // points (column, row) placed at x = (1 - column / 4) * X and y = (row / 3 - 1) * Y, with 19
    // steps between them, so 0.5 / 19 is half way along the first step.
    float f, x, y;
  } rows[] = {
      {EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, 0.0f, 3 * X, 0.6f * X},  // far left at the start
      {EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, 1.0f, -3 * X, 0.6f * X},
      {EPSELASER_TARGETS_BOTTOM_RIGHT_TO_LEFT, 0.25f, -1.5f * X, -0.6f * X},
      {EPSELASER_TARGETS_LEFT_TOP_TO_BOTTOM, 0.0f, 0.7f * X, 3 * X},
      {EPSELASER_TARGETS_RIGHT_BOTTOM_TO_TOP, 0.5f, -0.7f * X, 0.0f},
      {EPSELASER_TARGETS_TOP_RIGHT_ANTICLOCKWISE, 0.0f, -X, (5.0f / 3.0f - 1.0f) * Y},           // (8, 5)
      {EPSELASER_TARGETS_TOP_RIGHT_ANTICLOCKWISE, 1.0f, (1 - 7 * 0.25f) * X, (6.0f / 3.0f - 1.0f) * Y},  // (7, 6)
      {EPSELASER_TARGETS_BOTTOM_LEFT_CLOCKWISE, 0.5f / 19.0f, 0.75f * X, (0.5f / 3.0f - 1.0f) * Y},   // half way (1,0)-(1,1)
      {EPSELASER_TARGETS_BOTTOM_LEFT_CLOCKWISE, 2.0f, X, (1.0f / 3.0f - 1.0f) * Y},  // capped at the end: (0, 1)
  };
  for (const auto& row : rows) {
    Laser(b, row.pattern, 2.0f);
    // The time is set directly instead of running updates. For f = 2 it is 4 s of a 2 s sweep,
    // past the end, where the path must stay on its last point.
    b->m_fLaserActiveTime = row.f * 2.0f;
    float o[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    b->GetLaserScreenOffset(o, 1.0f);
    EXPECT_NEAR(o[0], row.x, 1e-3f) << "pattern " << row.pattern << " at " << row.f;
    EXPECT_NEAR(o[1], row.y, 1e-3f) << "pattern " << row.pattern << " at " << row.f;
    float twice[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The last argument scales the offset, so doubling it doubles x, and the tolerance is doubled
    // along with it.
    b->GetLaserScreenOffset(twice, 2.0f);
    EXPECT_NEAR(twice[0], 2.0f * row.x, 2e-3f);
  }
  Laser(b, EPSELASER_TARGETS_CUSTOM_REF_POINTS, 2.0f);
  // Values that no sweep row yields, so that any write for the custom pattern would show.
  float untouched[4] = {7.0f, 8.0f, 9.0f, 1.0f};
  b->GetLaserScreenOffset(untouched, 1.0f);
  EXPECT_EQ(untouched[0], 7.0f);
  EXPECT_EQ(untouched[1], 8.0f);
}

TEST_F(GiantBoss, TheBeamHitsOnlyAFlyingPlayerAtTheUnscaledSweepPointAndNotForTheCustomPattern) {
  Boss* b = MakeBoss("boss", false);
  const struct {
    bool flying;
    EPSELaserTargets pattern;
    float x, y;
    bool hit;
  } rows[] = {
      {true, EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, 300.0f, 60.0f, true},
      {true, EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, 600.0f, 120.0f, false},  // where the beam aims, twice out
      {false, EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, 300.0f, 60.0f, false},
      {true, EPSELASER_TARGETS_CUSTOM_REF_POINTS, 0.0f, 0.0f, false},
  };
  for (const auto& row : rows) {
    // The state is assigned directly, so nothing of entering or leaving Fly runs; TearDown clears
    // it again.
    player->m_xStateSystem.m_currentState = row.flying ? &player->m_xStates.xFly : nullptr;
    // (300, 60) is the start of the top sweep, 3 * 100 and 0.6 * 100. The custom row puts the
    // player at the origin, where an offset left at zero would strike if the pattern were tested
    // at all.
    player->m_xFlyTrans.position[0] = row.x, player->m_xFlyTrans.position[1] = row.y;
    Laser(b, row.pattern, 10.0f);
    g_scriptCallLog.Clear();
    // A ten-second sweep moves by only 600 * 0.00001 = 0.006 in this step, so the beam is still
    // practically at its starting point.
    CFSystem::deltaTSeconds = 1e-4f;
    b->Update();
    EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_PROJECTILE), row.hit ? 1 : 0)
        << "flying " << row.flying << ", pattern " << row.pattern << " at " << row.x;
  }
  player->m_fFlyBackwards = 0.0f;  // flying the other way: the sweep's x turns over
  player->m_xStateSystem.m_currentState = &player->m_xStates.xFly;
  // The mirror image of the hit in the first row: x changes sign while the height stays.
  player->m_xFlyTrans.position[0] = -300.0f, player->m_xFlyTrans.position[1] = 60.0f;
  Laser(b, EPSELASER_TARGETS_TOP_LEFT_TO_RIGHT, 10.0f);
  g_scriptCallLog.Clear();
  b->Update();
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_PROJECTILE), 1);
}

TEST_F(GiantBoss, ABossWithoutATravelSplineNeverUpdatesAStateAndKeepsItsPlace) {
  // Emptied first, because a boss without a spline registers only when no other is there.
  g_globalData.m_pxGiantNimbrel = nullptr;
  Boss* b = MakeBoss("boss", false, 120.0f, -40.0f);
  EXPECT_EQ(g_globalData.m_pxGiantNimbrel, b) << "the first one registers";
  Boss* second = MakeBoss("second", false);
  EXPECT_EQ(g_globalData.m_pxGiantNimbrel, b) << "not a second";
  Frames(20, {b, second});
  EXPECT_EQ(b->m_xStateSystem.m_currentState, nullptr);
  EXPECT_EQ(b->transform->position[0], 120.0f);
  EXPECT_EQ(b->transform->position[2], -40.0f);
  Boss* walker = MakeBoss("walker", true, 500.0f, 500.0f);
  EXPECT_EQ(g_globalData.m_pxGiantNimbrel, walker) << "a boss with a travel spline takes over";
  EXPECT_STREQ(walker->m_xStateSystem.m_currentState ? walker->m_xStateSystem.m_currentState->m_name : "none", "Move");
}

TEST_F(GiantBoss, TheCrowdKeepsAwayFromTheBossUntilItShutsDown) {
  CFleeingCrowdManager* crowd = AddBare(new ("File", 0, 0x1001) CFleeingCrowdManager(), "crowd");
  // The crowd manager must be in the level before the boss is made, since the boss adds its scare
  // point while being fixed up.
  level->m_pxFleeingCrowdManager = crowd;
  Boss* b = MakeBoss("boss", false, 120.0f, -40.0f);
  ASSERT_EQ(crowd->m_un32NoofScarePoints, 1u);
  // The scare point holds a pointer into the boss's transform, so it has to be gone before the
  // boss is.
  EXPECT_EQ((const void*)crowd->m_axScarePoints[0].pvPosition, (const void*)b->transform->position) << "it follows the boss";
  EXPECT_LT(crowd->m_axScarePoints[0].fDuration, 0.0f) << "persistent";
  EXPECT_EQ(crowd->m_axScarePoints[0].fSquaredRadius, b->boundingRadius * b->boundingRadius);
  b->PreShutdown(0);
  EXPECT_EQ(crowd->m_un32NoofScarePoints, 0u);
  level->m_pxFleeingCrowdManager = nullptr;
}

TEST_F(GiantBoss, TheRecordReadsBackAndACutRecordIsRefusedWithALog) {
  Boss* b = MakeBoss("boss", false);
  // Two different values show a mix-up of the fields, and both are exact in binary, so they can be
  // compared for equality.
  b->m_fTargetVerticalAlignment = 0.75f;
  b->m_fVerticalAlignment = 0.25f;
  b->EnableNimbrelLaser(1);
  const std::vector<char> record = Record(b);
  Boss* back = MakeBoss("back", false);
  // Switched on in the reader as well as in the saved boss, so that off afterwards can only come
  // from the read.
  back->EnableNimbrelLaser(1);
  ASSERT_EQ(ReadRecord(back, record), 1);
  EXPECT_EQ(back->m_fTargetVerticalAlignment, 0.75f);
  EXPECT_EQ(back->m_fVerticalAlignment, 0.25f);
  EXPECT_EQ(back->m_bLaserEye, 0) << "a restored boss's laser is off";
  for (size_t n = 0; n < record.size(); ++n) {
    std::vector<char> cut(record.begin(), record.begin() + (long)n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(back, cut), 0) << "cut at " << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos) << "cut at " << n;
  }
}

TEST_F(GiantBoss, TheIcedModelIsToldTheAnimationPlayingAndHowFarItHasGot) {
  Boss* b = MakeBoss("boss", false);
  unsigned int anim = 0;
  // Outside the range 0 to 1 that progress is given in.
  float progress = -1.0f;
  EXPECT_EQ(b->CurrentAnimProgress(&anim, &progress), 0) << "no actor";
  proptest::StillAnimActor* actor = new ("File", 0, 0x1001) proptest::StillAnimActor(4);
  actor->Arrive(4);
  b->actorResource = actor;
  EXPECT_EQ(b->CurrentAnimProgress(&anim, &progress), 0) << "nothing queued";
  _TBActorAnimSegment walk;
  memset(&walk, 0, sizeof walk);
  walk.crc = C("walk");
  walk.startFrame = 1024, walk.endFrame = 5120;
  // The actor has four queue entries and the counter runs on past them: 5 modulo 4 is 1.
  actor->instance.currentQueue = 5;  // the queue wraps: entry 1
  actor->queue[1].active = 1;
  actor->queue[1].animSeg1 = &walk;
  const struct {
    int frame;
    float progress;
  } cases[] = {{1024, 0.0f}, {2048, 0.25f}, {5120, 1.0f}, {9000, 1.0f}, {0, 0.0f}};
  // The segment is 5120 - 1024 = 4096 long, so frame 2048 is 1024 / 4096 = 0.25 of the way. Frames
  // before the start or after the end are held at 0 and 1.
  for (const auto& c : cases) {
    actor->queue[1].frame1 = c.frame;
    ASSERT_EQ(b->CurrentAnimProgress(&anim, &progress), 1) << c.frame;
    EXPECT_EQ(anim, C("walk"));
    EXPECT_FLOAT_EQ(progress, c.progress) << c.frame;
  }
  // An iced model without an actor of its own is simply left as it is.
  CPropBase* iced = Prop<CPropBase>("iced");
  static_cast<CECGiantNimbrelBoss*>(b->entityClass)->icedModel.nodePtr = iced;
  // Nothing is expected afterwards: the test is that the call returns although the iced model has
  // no actor to pose.
  b->FollowWithIcedModel();
  // `walk` lives on this function's stack while the actor outlives it until TearDown, so the queue
  // must not go on pointing at it.
  actor->queue[1].animSeg1 = nullptr;
}

}  // namespace
