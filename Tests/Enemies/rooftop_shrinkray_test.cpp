// The roof-top shrink-ray cannon: mounting with the charge button near it, its targets (the last
// unfinished building, the boss once they are all done), the shot that makes the boss dodge, leaving
// without a shot, the wreck that follows a shot, the "IsOnShrinkRay" condition and the ray's record.
#include "Enemies/CPropRoofTopShrinkRay.h"
#include "Game/CQFController.h"
#include "bKernel/crc.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldNodeController.h"
#include "qexp_StartRoofTopBossThrowAttack.h"
#include "rooftop_support.h"

using namespace enemytest;

namespace {

// Runs the ray, the player's state system and a made-up controller together, without a level loop.
// A press written into a channel is read by the ray's Update, which asks for the player's
// ShrinkRay state; the state system then makes the change, and the mounted state charges and
// reports back through its fire flag. Frame drives the ray's side of this and StateFrame the
// mounted state's side, so charging can be tested apart from firing. Buildings, boss and final
// condition are plain nodes that the ray picks its target from.
class RoofTopShrinkRay : public RoofTopTest {
 protected:
  using Ray = Noting<CPropRoofTopShrinkRay>;
  // The base comes first because the player it provides is wired up here. The three states are
  // tied to the player's state system so that the ray can move the player between them.
  void SetUp() override {
    RoofTopTest::SetUp();
    pad = new ("File", 0, 0x100D) CQFController();
    pad->CreateControllerMap(-1, kChannels, nullptr, nullptr);
    for (int i = 0; i < kChannels; ++i) {
      _TFInputChannelDesc d = {"Channel", "", 0, 0, 0, 0};
      pad->CreateChannel(&d);
    }
    padNode.controller = pad;
    player->m_pxController = &padNode;
    player->m_xStates.xShrinkRay.Setup("ShrinkRay", &player->m_xStateSystem);
    player->m_xStates.xMove.Setup("Move", &player->m_xStateSystem);
    player->m_xStates.xHit.Setup("Hit", &player->m_xStateSystem);
  }
  // The player and the node let go of the controller before it is deleted, so neither is left with
  // a dangling pointer. The base goes last, since the player is still used here.
  void TearDown() override {
    player->m_pxController = nullptr;
    padNode.controller = nullptr;
    delete pad;
    RoofTopTest::TearDown();
  }
  void Press(int channel, int value) {
    // The edge is worked out from the old value, so it must be set before the value is
    // overwritten. Pressing twice in a row gives edge 2, then 0; a release gives 0 as well.
    pad->channels[channel]->edge = value && !pad->channels[channel]->value ? 2 : 0;
    pad->channels[channel]->value = value;
  }
  /// A building whose action list (one entry) is finished or not.
  CPropBase* Building(const char* name, bool finished) {
    CPropBase* b = Prop<CPropBase>(name);
    // The action serves only as a carrier of the finished flag, by which the ray tells whether a
    // building still needs shrinking.
    CFActionListEntry* entry = new ("File", 0, 0x1001) CFStartRoofTopBossThrowAttack();
    entry->flags.finished = finished;
    b->nodeActions = entry;
    return b;
  }
  /// The ray at the origin facing +z, up, of the boss, with its target group and final condition.
  Ray* MakeRay(Boss* boss, const char* group, CFWorldNode* final, const char* finalName = "final") {
    Ray* r = Kind<CPropRoofTopShrinkRay, CIECRoofTopShrinkRay>("ray");
    CECRoofTopShrinkRay* info = static_cast<CECRoofTopShrinkRay*>(r->entityClass);
    info->giantNimbrel.nodeCrc = gametest::N("boss"), info->giantNimbrel.nodePtr = boss;
    info->duration = 10.0f;
    // The group is looked up by name in the level, so a test has to make it before the ray.
    if (group) info->shrinkTargetGroup.nodeCrc = gametest::N(group), info->shrinkTargetGroup.nodePtr = level->FindNodeByCrc(gametest::N(group), nullptr, 1).node;
    if (final) info->shrinkFinalCondition.nodeCrc = gametest::N(finalName), info->shrinkFinalCondition.nodePtr = final;
    rayLaser = AddBare(new ("File", 0, 0x1001) CFxLazer(), "raylaser");
    info->laserEffect.nodeCrc = gametest::N("raylaser"), info->laserEffect.nodePtr = rayLaser;
    // The references must be filled in before the fix-up. The state is set after it, which puts
    // the ray up at once without playing its rise.
    Fix(r);
    r->m_eState = ESATELLITESTATE_RISE;
    return r;
  }
  /// The player stands at (x, z) with the charge button held: one frame of the ray, then the player's
  /// pending state change is made.
  void Frame(Ray* r) {
    // The update only requests a state change. Checking afterwards makes it take effect in the
    // same frame; the other way round, the player would mount one frame late.
    r->Update();
    player->m_xStateSystem.CheckForStateChange();
  }
  bool InShrinkRay() const { return player->m_xStateSystem.m_currentState == &player->m_xStates.xShrinkRay; }
  /// The player mounted on a raised ray (no targets) by the charge button: its ShrinkRay state.
  CMainCharacterStateShrinkRay* Mounted() {
    Ray* r = MakeRay(MakeBoss(), nullptr, nullptr);
    Place(player, 0.0f, 0.0f, 50.0f);
    Press(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL, 1);
    Frame(r);
    // Null when the mounting failed, so a caller has to assert before using the state. The charge
    // button is left held, and a test must release it before it can press again.
    return InShrinkRay() ? &player->m_xStates.xShrinkRay : nullptr;
  }
  /// One frame of the mounted state with the charge button held or not: its input, then its update.
  void StateFrame(CMainCharacterStateShrinkRay& state, int held) {
    // The ray itself is not updated here, so only the state's own charging moves on and no shot is
    // taken.
    Press(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL, held);
    state.Input();
    state.Update();
  }

  enum { kChannels = 13 };
  CQFController* pad = nullptr;
  // Stands between the player and the pad: the player points to this node, and the node to the
  // controller.
  CFWorldNodeController padNode;
  CFxLazer* rayLaser = nullptr;
};

TEST_F(RoofTopShrinkRay, MountingNeedsTheChargeButtonNearTheActivationPointWhileTheRayIsUpAndUnfired) {
  Boss* boss = MakeBoss();
  const struct {
    float x, z;
    bool charge;
    ESatelliteState state;
    bool fired;
    bool mounts;
  } cases[] = {{0.0f, 50.0f, true, ESATELLITESTATE_RISE, false, true},     // on the activation point
               {134.0f, 50.0f, true, ESATELLITESTATE_RISE, false, true},   // just within 135
               {0.0f, 186.0f, true, ESATELLITESTATE_RISE, false, false},   // 136 away
               {0.0f, 50.0f, false, ESATELLITESTATE_RISE, false, false},   // no button
               {0.0f, 50.0f, true, ESATELLITESTATE_NONE, false, false},    // down
               {0.0f, 50.0f, true, ESATELLITESTATE_RISE, true, false}};    // already fired
  Ray* r = MakeRay(boss, nullptr, nullptr);
  // The ray stands at the origin facing +z, so the activation point lies 50 in front of it. The
  // distances in the table count from there: z = 186 is 136 away.
  EXPECT_FLOAT_EQ(r->m_vActivatePosition[2], 50.0f);
  for (const auto& c : cases) {
    // All that an earlier row may have changed is put back, since one ray and one player serve the
    // whole table.
    r->m_eState = c.state;
    r->m_boHasFiredOnce = c.fired;
    r->m_fFiringTime = 0.0f;
    player->m_xStateSystem.m_currentState = &player->m_xStates.xMove;
    Place(player, c.x, 0.0f, c.z);
    // In the second row the button is already down from the first, so Press gives no edge. That
    // row must still mount: holding the button is enough.
    Press(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL, c.charge ? 1 : 0);
    Frame(r);
    EXPECT_EQ(r->m_eState == ESATELLITESTATE_SHRINK_UPDATE, c.mounts) << c.x << " " << c.z << " state " << r->m_eState;
    EXPECT_EQ(InShrinkRay(), c.mounts) << c.x << " " << c.z;
    // The player was placed at height 0, so the position kept for leaving is 50 higher than where
    // it stood.
    if (c.mounts) { EXPECT_FLOAT_EQ(player->m_xStates.xShrinkRay.m_vRestorePosition[1], 50.0f); }
  }
}

TEST_F(RoofTopShrinkRay, TheFirstTargetIsTheLastUnfinishedBuildingAndTheBossOnceAllAreDone) {
  Boss* boss = MakeBoss();
  CPropBase* final = Prop<CPropBase>("final");
  CPropBase* a = Building("a", false);
  CPropBase* b = Building("b", false);
  CPropBase* done = Building("done", true);
  // The last slot is empty and the one before it is finished, so a search from the end has to pass
  // over both to reach b.
  Group("buildings", {a, b, done, nullptr});
  Ray* r = MakeRay(boss, "buildings", final);
  ASSERT_NE(r->m_pxShrinkGroup, nullptr);
  EXPECT_EQ(r->SelectTarget(), b);
  b->nodeActions->flags.finished = 1;
  EXPECT_EQ(r->SelectTarget(), a);
  a->nodeActions->flags.finished = 1;
  EXPECT_EQ(r->SelectTarget(), static_cast<CFWorldNode*>(boss));
  // The boss is a target only through the final condition; with that gone and the buildings done,
  // nothing is left to aim at.
  static_cast<CECRoofTopShrinkRay*>(r->entityClass)->shrinkFinalCondition.nodePtr = nullptr;
  EXPECT_EQ(r->SelectTarget(), nullptr) << "all done and no final condition";
}

TEST_F(RoofTopShrinkRay, AShotMakesTheBossDodgeStartsTheTargetsActionsAndTheRayIsDestroyedFiveSecondsLater) {
  Boss* boss = MakeBoss();
  CPropBase* target = Building("target", false);
  Group("buildings", {target});
  Ray* r = MakeRay(boss, "buildings", nullptr);
  Place(player, 0.0f, 0.0f, 50.0f);
  Press(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL, 1);
  Frame(r);
  ASSERT_TRUE(InShrinkRay());
  EXPECT_EQ(r->m_pxShrinkTarget, target);
  // Set by hand in place of hammering the button, so the next frame of the ray takes the shot.
  player->m_xStates.xShrinkRay.m_boFireLaserNow = 1;  // charged
  Frame(r);
  EXPECT_EQ(r->m_boHasFiredOnce, 1);
  EXPECT_EQ(boss->m_nTimesAttackedByLaser, 1);
  EXPECT_EQ(boss->m_eState, EROOFTOPNIMBRELSTATE_DODGE_INIT);
  // A further frame after the shot starts the building's actions and must not count a second hit
  // on the boss.
  Frame(r);
  EXPECT_EQ(target->nodeFlags.actionListEnabled, 1) << "the building's actions run";
  EXPECT_EQ(boss->m_nTimesAttackedByLaser, 1) << "one shot, one hit";
  CFSystem::deltaTSeconds = 0.5f;
  int frames = 0;
  // Any of the destruction states counts, which relies on their standing together in the enum from
  // DESTROY_INIT to DESTROYED.
  auto wrecked = [&] { return r->m_eState >= ESATELLITESTATE_DESTROY_INIT && r->m_eState <= ESATELLITESTATE_DESTROYED; };
  while (!wrecked() && frames < 20) Frame(r), ++frames;
  EXPECT_TRUE(wrecked()) << r->m_eState;
  // One frame of 0.5 s is allowed over the five seconds, so 11 frames at most. The loop's own
  // limit of 20 only keeps a failing test from running on.
  EXPECT_LE(frames * 0.5f, 5.0f + 0.5f);
  EXPECT_TRUE(player->m_xStateSystem.m_currentState == &player->m_xStates.xMove) << "the player is let go";
}

TEST_F(RoofTopShrinkRay, LeavingWithoutAShotSendsTheRayDownOnTheNextUpdate) {
  Boss* boss = MakeBoss();
  Ray* r = MakeRay(boss, nullptr, nullptr);
  Place(player, 0.0f, 0.0f, 50.0f);
  Press(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL, 1);
  Frame(r);
  ASSERT_TRUE(InShrinkRay());
  Frame(r);  // aiming
  EXPECT_EQ(r->m_boInShrinkRayState, 1);
  Press(ROOF_TOP_SHRINK_RAY_CHARGE_CHANNEL, 0);
  Press(ROOF_TOP_SHRINK_RAY_EXIT_CHANNEL, 1);
  Frame(r);
  EXPECT_FALSE(InShrinkRay());
  // The duration given in MakeRay is 10, so a timer set to 10 makes the next update lower the ray
  // instead of waiting out the rest.
  EXPECT_FLOAT_EQ(r->m_fTimer, 10.0f) << "its time used up";
  Frame(r);  // back up, and its time is over at once
  EXPECT_EQ(r->m_eState, ESATELLITESTATE_LOWER);
  EXPECT_EQ(r->LastAnim(), C("godown"));
  EXPECT_EQ(boss->m_nTimesAttackedByLaser, 0);
}

TEST_F(RoofTopShrinkRay, HammeringTheChargeButtonFiresTheRayAndLeavingPutsThePlayerBackWhereItMounted) {
  CMainCharacterStateShrinkRay* mounted = Mounted();
  ASSERT_NE(mounted, nullptr);
  CMainCharacterStateShrinkRay& state = *mounted;
  EXPECT_EQ(state.m_nChargeStringCRC, bkStringCRC("SHRINKRAY_BASH_TO_CHARGE", 0));
  EXPECT_FLOAT_EQ(player->m_fInvulnerable, 60.0f) << "mounted, it cannot be hurt";
  EXPECT_EQ(player->m_eMoveState, EPROPCHARACTERMOVESTATE_STANDING);
  CFSystem::deltaTSeconds = 0.1f;
  auto frame = [&](int held) { StateFrame(state, held); };
  // Releasing first is needed for a new edge. It also lets 0.1 s pass, which is why the first
  // press below adds 0.9 and not 1.
  frame(0);  // the press that mounted is over
  EXPECT_FLOAT_EQ(state.m_fValueTotal, 0.0f) << "mounting does not charge";
  // Quick presses, every other frame: each adds a full step less the time since the last (the first, since
  // mounting).
  const float totals[] = {0.9f, 1.7f, 2.5f, 3.3f, 4.1f, 4.9f, 5.7f, 6.5f, 7.3f};
  // Later presses come two frames, 0.2 s, apart and add 0.8 each: 0.9 + 8 * 0.8 = 7.3 after nine.
  // A full charge is 8, so the factor after the first press is 0.9 / 8 = 0.1125.
  for (float total : totals) {
    frame(1);
    frame(0);
    EXPECT_NEAR(state.m_fValueTotal, total, 1e-5f);
    EXPECT_NEAR(state.m_fChargedFactor, total / 8.0f, 1e-6f);
    EXPECT_EQ(state.m_boFireLaserNow, 0);
  }
  frame(1);  // 8.1: over the top
  EXPECT_EQ(state.m_boFireLaserNow, 1);
  EXPECT_FLOAT_EQ(state.m_fValueTotal, 8.0f) << "held at a full charge";
  EXPECT_FLOAT_EQ(state.m_fChargedFactor, 1.0f);
  // Leaving: the character is back where it mounted (raised), free to collide again.
  player->m_xStateSystem.ChangeToState(&player->m_xStates.xMove);
  // ChangeToState leaves the change pending; the old state is left, and the player put back, only
  // here.
  player->m_xStateSystem.CheckForStateChange();
  EXPECT_FALSE(InShrinkRay());
  EXPECT_FLOAT_EQ(player->transform->position[1], 50.0f);
  EXPECT_FLOAT_EQ(player->transform->position[2], 50.0f);
  // The 60 given on mounting must not outlast the ride, so leaving cuts it down to almost nothing.
  EXPECT_FLOAT_EQ(player->m_fInvulnerable, 0.01f);
  EXPECT_EQ(player->collisionGroups, 0x00080000);
  EXPECT_EQ(player->excludedCollisionGroups, 0x00080000);
}

TEST_F(RoofTopShrinkRay, PressingOnceASecondAddsNothingAfterTheFirstPress) {
  CMainCharacterStateShrinkRay* state = Mounted();
  ASSERT_NE(state, nullptr);
  CFSystem::deltaTSeconds = 0.5f;
  // Each round is a release and a press of 0.5 s each. The first press adds 1 - 0.5 = 0.5; the
  // later ones come a full second apart and add 1 - 1 = 0. The total does not drain either.
  for (int press = 0; press < 20; ++press)
    for (int held : {0, 1}) StateFrame(*state, held);
  EXPECT_FLOAT_EQ(state->m_fValueTotal, 0.5f) << "half a second after mounting, then nothing";
  EXPECT_EQ(state->m_boFireLaserNow, 0);
}

TEST_F(RoofTopShrinkRay, IsOnShrinkRayAnswersForTheCharactersOwnState) {
  Boss* boss = MakeBoss();
  MakeRay(boss, nullptr, nullptr);
  const qftools::WsActionEntry on = E("IsOnShrinkRay").Set("tobble", {gametest::Nd("player")});
  player->m_xStateSystem.m_currentState = &player->m_xStates.xMove;
  EXPECT_EQ(Test(on), 0);
  // The state is set directly and no ray is mounted, so the answer can come only from the player's
  // current state.
  player->m_xStateSystem.m_currentState = &player->m_xStates.xShrinkRay;
  EXPECT_EQ(Test(on), 1);
  // The player is still in the ShrinkRay state here, so the 0 is down to the node asked about.
  EXPECT_EQ(Test(E("IsOnShrinkRay").Set("tobble", {gametest::Nd("boss")})), 0);
}

TEST_F(RoofTopShrinkRay, TheRecordReadsBackAndBadRecordsAreRefusedWithALog) {
  Boss* boss = MakeBoss();
  Ray* r = MakeRay(boss, nullptr, nullptr);
  r->m_ePrevState = ESATELLITESTATE_RISE, r->m_boInShrinkRayState = 1, r->m_fTransformLerpT = 0.5f, r->m_fFiringTime = 2.0f;
  const std::vector<char> record = Record(r);
  // The same ray reads its record back, so these values are changed first; otherwise a read that
  // did nothing would pass.
  r->m_ePrevState = ESATELLITESTATE_NONE, r->m_fTransformLerpT = 0.0f;
  ASSERT_EQ(ReadRecord(r, record), 1);
  EXPECT_EQ(r->m_ePrevState, ESATELLITESTATE_RISE);
  EXPECT_FLOAT_EQ(r->m_fTransformLerpT, 0.5f);
  EXPECT_EQ(Record(r), record);
  // Cuts off the last 16, 12, 8 and 4 bytes in turn.
  for (size_t n = record.size() - 16; n < record.size(); n += 4) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(r, std::vector<char>(record.begin(), record.begin() + (long)n)), 0) << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos) << n;
  }
  std::vector<char> bad = record;
  // Overwrites the low byte of the value that starts 16 bytes before the end, as the high byte
  // comes first.
  bad[record.size() - 16 + 3] = 9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadRecord(r, bad), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
}

}  // namespace
