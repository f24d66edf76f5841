// The roof-top boss: its throw attacks, the attack sequence, the eye laser and its reflection by the
// active dish, the dodge of a shrink-ray hit, hurts, the script conditions on the fight, and its
// snapshot record.
#include <string.h>

#include <set>

#include "Game/CStringCRC.h"
#include "Player/CPropMainCharacter.h"
#include "rooftop_support.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// The boss is stepped one update at a time here, and its state, counters and the list of
// animations it asked for are checked after each step. Attacks are begun by direct calls or by
// script actions, which mostly just set a state that the next update acts on. An animation counts
// as over at once in these tests, so a state that waits for one ends on a following update. The
// boss, its dishes, the laser and the player share state, so the order of placing, starting and
// updating matters in each test.
class RoofTopBoss : public RoofTopTest {
 protected:
  /// Frames of the boss until it is idle again (at most `limit`); the throws it started.
  int ThrowsOfOneAttack(Boss* b, int limit = 100) {
    // Remembers how long the animation list was, so that throws of earlier attacks are left out of
    // the count.
    const size_t before = b->anims.size();
    b->StartThrowAttack();
    // The test on i makes at least one update run before an idle state can end the loop; the limit
    // stops it if the boss never becomes idle.
    for (int i = 0; i < limit && !(b->m_eState == EROOFTOPNIMBRELSTATE_NONE && i > 0); ++i) b->Update();
    int n = 0;
    for (size_t k = before; k < b->anims.size(); ++k) n += b->anims[k] == C("rooftopcarthrow");
    return n;
  }
};

TEST_F(RoofTopBoss, ThrowAttacksMakeTwoThenFourThenEightThrowsAndWaitWhileTwoFly) {
  Boss* b = MakeBoss();
  // The throw count is kept on the boss and doubles after each attack: a new boss starts at 2,
  // then makes 4 and 8, and is left with 16 for the next one. The three calls must therefore run
  // in this order on the same boss.
  EXPECT_EQ(ThrowsOfOneAttack(b), 2);
  EXPECT_EQ(b->m_boAttacking, 0);
  EXPECT_EQ(ThrowsOfOneAttack(b), 4);
  EXPECT_EQ(ThrowsOfOneAttack(b), 8);
  EXPECT_EQ(b->m_nNoofThrows, 16);

  Boss* busy = MakeBoss("busy");
  busy->StartThrowAttack();
  busy->Update();  // the attack begins: nothing in flight
  // The number in flight is set by hand, as no real car is launched here. At two the boss holds
  // its throw through ten updates; at one it throws on the very next update.
  busy->m_nNoofProjectileActive = 2;
  busy->anims.clear();
  for (int i = 0; i < 10; ++i) busy->Update();
  EXPECT_TRUE(busy->anims.empty()) << "no throw while two cars fly";
  busy->m_nNoofProjectileActive = 1;
  busy->Update();
  EXPECT_EQ(busy->LastAnim(), C("rooftopcarthrow"));
}

TEST_F(RoofTopBoss, ASequenceBeginsWithTheLaserAndRunsRoarThrowShakeInTurn) {
  Boss* b = MakeBoss();
  RunAction(OnBoss("StartRoofTopBoosAttackSequence"));
  // The action only asks for the sequence. The first step is chosen by the update that follows,
  // which is why the step is checked after it.
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_ATTAcKSEQUENCE_INIT);
  b->Update();
  EXPECT_EQ(b->m_nInAttackSequence, 0);
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT);
  EXPECT_EQ(b->LastAnim(), C("rooftoplaser"));
  // Each row is the step that should follow the one before, the last row showing that step 3 wraps
  // round to 0. The throw row has no animation because its first state has not yet asked for one,
  // so the last animation of the cleared list reads as 0.
  const struct {
    int step;
    ERoofTopNimbrelState state;
    const char* anim;
  } next[] = {{1, EROOFTOPNIMBRELSTATE_ROAR_UPDATE, "growlstanding"},
              {2, EROOFTOPNIMBRELSTATE_THROW_INIT, nullptr},
              {3, EROOFTOPNIMBRELSTATE_SHAKE_UPDATE, "wakeypunch"},
              {0, EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT, "rooftoplaser"}};
  for (const auto& n : next) {
    b->m_eState = EROOFTOPNIMBRELSTATE_NONE;  // the last attack is over
    b->anims.clear();
    // Two updates are needed for each step: the first leaves the idle state for the sequence, the
    // second starts the next attack.
    b->Update();  // back to the sequence
    b->Update();
    EXPECT_EQ(b->m_nInAttackSequence, n.step);
    EXPECT_EQ(b->m_eState, n.state) << "step " << n.step;
    EXPECT_EQ(b->LastAnim(), n.anim ? C(n.anim) : 0u) << "step " << n.step;
  }
}

TEST_F(RoofTopBoss, OnlyABeamNearTheActiveDishIsReflectedAndNeverWhileThePlayerIsDead) {
  // The test is on XZ only, whatever the height of the impact.
  const struct {
    // The reach is 100 around the dish, measured as a true distance: 99 is in and 101 is out. The
    // offset 70, 72 is under 100 on both axes but about 100.4 away, so it is out too. The heights
    // 300 and 5000 make no difference.
    float dx, dz, y;
    bool dead;
    bool reflected;
  } cases[] = {{99.0f, 0.0f, 300.0f, false, true}, {0.0f, 0.0f, 5000.0f, false, true}, {70.0f, 72.0f, 300.0f, false, false},
               {101.0f, 0.0f, 300.0f, false, false}, {0.0f, 0.0f, 300.0f, true, false}};
  int i = 0;
  for (const auto& c : cases) {
    // Each case gets a boss and a dish with names of their own, so that nothing is carried over
    // from the case before.
    const std::string name = "boss" + std::to_string(i);
    Boss* b = MakeBoss(name.c_str());
    Dish* dish = MakeDish(("dish" + std::to_string(i++)).c_str(), b, ESATELLITESTATE_RISE, 1000.0f, 0.0f, name.c_str());
    // Set by hand, since no script action has raised this dish. A beam is matched against the
    // active dish of the boss.
    b->m_pxCurrentlyActiveSatellite = dish;
    // Being dead is read from the player's current state; the other branch clears that state so
    // that the player counts as alive.
    if (c.dead) PlayerIn(player->m_xStates.xDeath, "Death");
    else player->m_xStateSystem.m_currentState = nullptr;
    const float impact[4] = {1000.0f + c.dx, c.y, c.dz, 1.0f};
    float ray[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    b->OnLaserHit(dish, impact, ray);
    // A reflection electrifies the boss; once that animation is over (at once here) the laser goes off
    // and the dish that reflected it is destroyed.
    EXPECT_EQ(b->LastAnim() == C("rooftopelectrified"), c.reflected) << c.dx << " " << c.dz << " " << c.y << " dead " << c.dead;
    EXPECT_EQ(dish->m_boBeingDestroyed, c.reflected ? 1 : 0);
    EXPECT_EQ(dish->m_eState, c.reflected ? ESATELLITESTATE_DESTROY_INIT : ESATELLITESTATE_RISE);
    // The pointer is empty in both outcomes: either it was never set, or it was let go once the
    // dish was sent to be destroyed.
    EXPECT_EQ(b->m_pxReflectedDish, nullptr);
    EXPECT_EQ(b->m_vLaserTarget[0], impact[0]) << "the beam ends where it struck";
  }
}

TEST_F(RoofTopBoss, TheBeamHitsThePlayerAndReactiveObjectsItStrikes) {
  Boss* b = MakeBoss();
  const float impact[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  float ray[4] = {0.0f, 0.0f, 8000.0f, 1.0f};
  b->OnLaserHit(player, impact, ray);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_GENERAL), 1);
  // Hitting the player costs one enemy hit but starts no reflection, and the contact sprite of the
  // laser is still turned on.
  EXPECT_EQ(b->m_boReflectLaser, 0);
  EXPECT_EQ(laser->m_boDrawContactSprite, 1);
}

TEST_F(RoofTopBoss, WhileThePlayerIsDeadTheLaserSwitchesItselfOffAndTheAttackIsOver) {
  Boss* b = MakeBoss();
  Dish* dish = MakeDish("dish", b, ESATELLITESTATE_RISE);
  b->EnableNimbrelLaser(1);
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_LASER_INIT);
  // The eyeball stops following its own update while the laser is on; the end of the attack must
  // turn it back on, as checked below.
  EXPECT_EQ(b->m_boUpdateEyeBall, 0);
  // These two lines put the boss in the middle of a reflection, so that the single update below
  // has to clean up the dish as well as the laser.
  b->m_pxReflectedDish = dish;
  b->m_boReflectLaser = 1;
  PlayerIn(player->m_xStates.xDeath, "Death");
  b->Update();
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_NONE);
  EXPECT_EQ(b->m_boAttacking, 0);
  EXPECT_EQ(b->m_boReflectLaser, 0);
  EXPECT_EQ(b->m_boUpdateEyeBall, 1);
  EXPECT_EQ(dish->m_eState, ESATELLITESTATE_DESTROY_INIT) << "the dish that reflected is destroyed";
  EXPECT_EQ(b->m_pxReflectedDish, nullptr);
}

TEST_F(RoofTopBoss, AShrinkRayHitDuringADodgeIsIgnoredAndAfterTheFourthTheBossAttacksNoMore) {
  Boss* b = MakeBoss();
  const char* dodges[] = {"dodge_right", "duck", "dodge_left", "dodge_left"};
  for (int hit = 1; hit <= 4; ++hit) {
    // The hit is counted when the dodge is asked for, not when it is played. The second call in
    // the same state therefore leaves the counter as it was.
    b->AttackedByLaser();
    EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_DODGE_INIT);
    b->AttackedByLaser();  // ignored: the dodge is under way
    EXPECT_EQ(b->m_nTimesAttackedByLaser, hit);
    // The fourth hit stops here because its dodge never gets past the first state, so there is no
    // animation to compare.
    if (hit > 3) break;
    b->Update();
    EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_DODGE);
    EXPECT_EQ(b->LastAnim(), C(dodges[hit - 1]));
    // The dodge holds off the setting of the animation speed, and its end must allow it again.
    EXPECT_EQ(b->m_boSetAnimSpeed, 0);
    b->AttackedByLaser();
    EXPECT_EQ(b->m_nTimesAttackedByLaser, hit) << "ignored while dodging";
    b->Update();  // the dodge has ended
    EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_NONE);
    EXPECT_EQ(b->m_boSetAnimSpeed, 1);
  }
  b->anims.clear();
  // Several updates show that the boss is stuck for good and not just late by one: the state stays
  // as it is and no animation is asked for.
  for (int i = 0; i < 5; ++i) b->Update();
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_DODGE_INIT) << "after the fourth hit no attack state runs";
  EXPECT_TRUE(b->anims.empty());
}

TEST_F(RoofTopBoss, EverySecondHurtChargesTheLaserWhichFollowsWhenTheChargeTimeRunsOut) {
  Boss* b = MakeBoss();
  Place(player, -500.0f, 0.0f, 100.0f);  // on the boss's left: the hurt turns one way
  b->Hurt();
  ASSERT_GE(b->anims.size(), 2u);
  EXPECT_EQ(b->m_nHurtCounter, 1);
  // Copied before the second hurt, because the list grows then and the last two entries would be
  // others.
  const std::vector<unsigned int> first(b->anims.end() - 2, b->anims.end());
  b->Hurt();
  // The counter goes back to 0 on the second hurt, so that the next pair of hurts begins a new
  // count.
  EXPECT_EQ(b->m_nHurtCounter, 0);
  EXPECT_EQ(b->anims.back(), C("roofholdcharge"));
  EXPECT_EQ(b->loops.back(), EFANIMLOOPSTYLE_SEGMENT);
  EXPECT_FLOAT_EQ(b->m_fAttackTimer, 3.0f);
  // Either side is accepted for the first hurt, but the rest must agree with it. If it turns left,
  // the hold is the left one and the second hurt goes into the charge from the right.
  const bool left = first[0] == C("roofholdboth2left");
  EXPECT_TRUE(left || first[0] == C("roofholdboth2right"));
  EXPECT_EQ(first[1], C(left ? "roofholdleft" : "roofholdright"));
  EXPECT_EQ(b->anims[b->anims.size() - 2], C(left ? "roofholdright2charge" : "roofholdleft2charge"));
  CFSystem::deltaTSeconds = 0.5f;
  // After five updates of 0.5 s the charge is over and the boss is idle; the laser starts only on
  // the update after that.
  for (int i = 0; i < 5; ++i) b->Update();
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_NONE);
  b->Update();
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT);
  EXPECT_EQ(b->LastAnim(), C("rooftoplaser"));
}

TEST_F(RoofTopBoss, StoppingTheSequenceLeavesTheAttackFinishedAndTheLaserOff) {
  Boss* b = MakeBoss();
  RunAction(OnBoss("StartRoofTopBoosAttackSequence"));
  // This update starts the laser step, so the boss is busy and the script condition must answer 0
  // before the stop.
  b->Update();
  b->EnableNimbrelLaser(1);
  EXPECT_EQ(Test(OnBoss("FinishedRoofTopBossAttack")), 0);
  RunAction(OnBoss("StopRoofTopBoosAttackSequence").Set("idleAnim", {0.0, (double)C("idle1")}));
  EXPECT_EQ(Test(OnBoss("FinishedRoofTopBossAttack")), 1);
  // A step of -1 means that no sequence is running. Step 0 could not serve for that, as it is the
  // laser.
  EXPECT_EQ(b->m_nInAttackSequence, -1);
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_NONE);
  EXPECT_EQ(b->LastAnim(), C("idle1"));
  b->Update();
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_NONE) << "no sequence restarts";
  EXPECT_EQ(Test(OnBoss("IsLaserBeingReflected")), 0);
  b->m_boReflectLaser = 1;
  EXPECT_EQ(Test(OnBoss("IsLaserBeingReflected")), 1);
}

TEST_F(RoofTopBoss, ScriptActionsStartTheirAttacks) {
  // This level has a laser animation of its own, so the last row expects another name than the
  // sequence tests do.
  Boss* b = MakeBoss("boss", EPSENIMBREL_BOSS_LEVEL_ROOFTOP_4A);
  Place(player, 10.0f, 20.0f, 30.0f);
  const struct {
    qftools::WsActionEntry entry;
    ERoofTopNimbrelState state;
    unsigned int anim;
    int wobbles;
  } cases[] = {
      {OnBoss("StartRoofTopBossThrowAttack"), EROOFTOPNIMBRELSTATE_THROW_INIT, 0, 0},
      {OnBoss("StartRoofTopBossShakeAttack").Set("violence", {40.0}).Set("duration", {4.0}),
       EROOFTOPNIMBRELSTATE_SHAKE_UPDATE, C("wakeypunch"), 1},
      {OnBoss("StartRoofTopBossRoarAttack").Set("violence", {40.0}).Set("duration", {4.0}), EROOFTOPNIMBRELSTATE_ROAR_UPDATE,
       C("growlstanding"), 0},
      {OnBoss("StartRoofTopBossLaserAttack"), EROOFTOPNIMBRELSTATE_LASER_WAITFOREVENT, C("rooftop_laserahead"), 0},
  };
  for (const auto& c : cases) {
    // Cleared before each action, so that the 1 found afterwards was set by that action and not
    // left by the last.
    b->m_boAttacking = 0;
    b->anims.clear();
    g_scriptCallLog.Clear();
    RunAction(c.entry);
    EXPECT_EQ(b->m_eState, c.state) << c.entry.action;
    EXPECT_EQ(b->m_boAttacking, 1) << c.entry.action;
    EXPECT_EQ(b->LastAnim(), c.anim) << c.entry.action;
    // Shake and roar get the same violence and duration, yet only the shake wobbles the camera at
    // once.
    EXPECT_EQ(Count("CFCameraContext::Wobble(40, 4, 3, 2)"), c.wobbles) << c.entry.action;
  }
  EXPECT_EQ(b->m_boHeadTrackPlayer, 1) << "the level that tracks the player";
  EXPECT_FLOAT_EQ(b->m_vInitialTobblePosition[1], 20.0f);
  EXPECT_FLOAT_EQ(player->m_fShakeDuration, 3.5f);
  RunAction(OnBoss("HurtRoofTopBossNimbrel"));
  EXPECT_EQ(b->m_nHurtCounter, 1);
}

TEST_F(RoofTopBoss, TheLaserSwitchedOffByItsNodeReturnsTheBossToItsAttackUnlessThatWasTheLaser) {
  Boss* b = MakeBoss();
  // Switching the laser off must not break off another attack: a throw keeps its state, while a
  // laser under way ends in the idle state.
  for (ERoofTopNimbrelState before : {EROOFTOPNIMBRELSTATE_THROW, EROOFTOPNIMBRELSTATE_LASER_UPDATE}) {
    b->m_eState = before;
    RunAction(E("EnableLaser").Set("enable", {0.0}).Set("nimbrelNode", {gametest::Nd("boss")}));
    EXPECT_EQ(b->m_eState, before == EROOFTOPNIMBRELSTATE_LASER_UPDATE ? EROOFTOPNIMBRELSTATE_NONE : before);
  }
  RunAction(E("EnableLaser").Set("enable", {1.0}).Set("nimbrelNode", {gametest::Nd("boss")}));
  EXPECT_EQ(b->m_eState, EROOFTOPNIMBRELSTATE_LASER_INIT);
}

TEST_F(RoofTopBoss, TheDishConditionAndActionSkipMembersThatAreNotDishes) {
  Boss* b = MakeBoss();
  CPropBase* stranger = Prop<CPropGameObject>("stranger");  // a node of another kind
  Dish* wreck = MakeDish("wreck", b, ESATELLITESTATE_DESTROYED);
  Dish* idle = MakeDish("idle", b, ESATELLITESTATE_NONE);
  Group("empty", {});
  // The null entry and the node of another kind are passed over, so this group counts as destroyed
  // on the strength of its one wreck. In the mixed group the idle dish is what turns the answer to
  // 0.
  Group("wrecks", {nullptr, wreck, stranger});
  Group("mixed", {stranger, nullptr, wreck, idle});
  const struct {
    // A group with no dishes counts as all destroyed, but a name that belongs to no group does
    // not.
    const char* group;
    int destroyed;
  } cases[] = {{"nothing", 0}, {"empty", 1}, {"wrecks", 1}, {"mixed", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Test(E("AreAllNodesDestroyedInGroup").Set("group", {gametest::Nd(c.group)})), c.destroyed) << c.group;

  auto activate = [&](const char* group) {
    RunAction(E("ActivateSatellite").Set("satelliteRefPtGroup", {gametest::Nd(group)}).Set("satelliteNode", {0.0}));
  };
  activate("wrecks");  // all destroyed: nothing to raise
  EXPECT_EQ(wreck->m_eState, ESATELLITESTATE_DESTROYED);
  activate("mixed");
  EXPECT_EQ(idle->m_eState, ESATELLITESTATE_RISE_INIT) << "the only idle dish rises";
  // The dish raised just before is still up, and that alone keeps this one down.
  Dish* other = MakeDish("other", b, ESATELLITESTATE_NONE);
  Group("busy", {idle, other});
  activate("busy");
  EXPECT_EQ(other->m_eState, ESATELLITESTATE_NONE) << "nothing rises while a dish is up";
  // Nothing is checked after these two; the calls need only return for a group with no members and
  // for one that does not exist.
  activate("empty");
  activate("nothing");
}

TEST_F(RoofTopBoss, ActivatingPicksAmongTheIdleDishesAtRandom) {
  Boss* b = MakeBoss();
  Dish* dishes[3] = {MakeDish("a", b), MakeDish("b", b), MakeDish("c", b)};
  Group("dishes", {dishes[0], dishes[1], dishes[2]});
  std::set<int> picked;
  // With an even draw among three dishes, the chance that 60 rounds miss one of them is far below
  // one in a million, so the test does not fail by bad luck.
  for (int i = 0; i < 60; ++i) {
    RunAction(E("ActivateSatellite").Set("satelliteRefPtGroup", {gametest::Nd("dishes")}).Set("satelliteNode", {0.0}));
    int up = 0;
    for (int k = 0; k < 3; ++k)
      if (dishes[k]->m_eState == ESATELLITESTATE_RISE_INIT) picked.insert(k), ++up, dishes[k]->m_eState = ESATELLITESTATE_NONE;
    EXPECT_EQ(up, 1);
  }
  EXPECT_EQ(picked.size(), 3u);
}

TEST_F(RoofTopBoss, TheRecordReadsBackAndBadRecordsAreRefusedWithALog) {
  Boss* b = MakeBoss();
  // The values differ from those of a new boss where they are checked below, so a field that was
  // not read back would show.
  b->m_boHeadTrackPlayer = 1, b->m_nThrowsTaken = 3, b->m_eState = EROOFTOPNIMBRELSTATE_SHAKE_UPDATE;
  b->m_nNoofProjectileActive = 1, b->m_boAttacking = 0, b->m_nNoofThrows = 8, b->m_fAttackTimer = 1.5f;
  b->m_nInAttackSequence = 2, b->m_nHurtCounter = 1;
  const std::vector<char> record = Record(b);
  Boss* back = MakeBoss("back");
  ASSERT_EQ(ReadRecord(back, record), 1);
  EXPECT_EQ(back->m_eState, EROOFTOPNIMBRELSTATE_SHAKE_UPDATE);
  EXPECT_EQ(back->m_nNoofThrows, 8);
  EXPECT_FLOAT_EQ(back->m_fAttackTimer, 1.5f);
  EXPECT_EQ(back->m_nInAttackSequence, 2);
  // Writing the restored boss out again compares the whole record, including the values not
  // checked one by one.
  EXPECT_EQ(Record(back), record);
  // The cuts fall at every fourth byte over the last 36, which is room for the nine values set
  // above at four bytes each. The shortest cut lacks all of them, the longest only the last.
  for (size_t n = record.size() - 36; n < record.size(); n += 4) {
    Boss* reader = MakeBoss(("cut" + std::to_string(n)).c_str());
    std::vector<char> cut(record.begin(), record.begin() + (long)n);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(reader, cut), 0) << "cut at " << n;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cut short"), std::string::npos) << "cut at " << n;
    // A new boss has 2 throws and the record holds 8, so 2 shows that a refused record was not
    // applied in part.
    EXPECT_EQ(reader->m_nNoofThrows, 2);
  }
  const struct {
    size_t fromEnd;
    // With four bytes for each value in the order set above, 28 from the end is the state and 8
    // from the end the sequence step. The steps run from -1 to 3, so -2 and 4 lie just outside.
    int value;
  } wrong[] = {{28, -1}, {28, 11}, {8, -2}, {8, 4}};
  for (const auto& w : wrong) {
    std::vector<char> bad = record;
    const size_t at = bad.size() - w.fromEnd;
    // The value is written with its highest byte first: 4 becomes 0, 0, 0, 4, and -1 becomes four
    // bytes of 255.
    for (int k = 0; k < 4; ++k) bad[at + k] = (char)((unsigned)w.value >> (24 - 8 * k));
    Boss* reader = MakeBoss(("bad" + std::to_string(w.fromEnd) + std::to_string(w.value)).c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRecord(reader, bad), 0) << w.fromEnd << " " << w.value;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("out of range"), std::string::npos);
    EXPECT_EQ(reader->m_nNoofThrows, 2);
  }
}

}  // namespace

TEST_F(RoofTopBoss, TheEyeBeamRunsTheWayTheBossFacesNotOutOfTheBackOfItsHead) {
  // Without a pupil node the beam leaves from the boss along its facing direction (a character faces
  // its own -z); with nothing in the way it ends at its full reach.
  struct Case {
    const char* name;
    // Stored as x, y, z, w: the unturned case has just the last one set.
    float orientation[4];
    float end[3];
  };
  const Case cases[] = {{"unturned, facing -z", {0, 0, 0, 1}, {0, 100, -ROOFTOP_NIMBREL_LASER_LENGTH}},
                        {"half a turn about y, facing +z", {0, 1, 0, 0}, {0, 100, ROOFTOP_NIMBREL_LASER_LENGTH}},
                        {"a quarter turn about y, facing +x", {0, 0.70710678f, 0, 0.70710678f}, {ROOFTOP_NIMBREL_LASER_LENGTH, 100, 0}}};
  for (const Case& c : cases) {
    Boss* b = MakeBoss(c.name);
    // Raised to 100 so that the height of the beam can be checked; it runs level, so its end has
    // the same height.
    b->transform->position[1] = 100.0f;
    memcpy(b->transform->orientation, c.orientation, sizeof c.orientation);
    // Makes sure that the beam falls back on the boss's own place and facing.
    b->m_pxPupil = nullptr;
    b->UpdateLaser();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(b->m_vLaserTarget[k], c.end[k], 0.5f) << c.name << " axis " << k;
  }
}

TEST_F(RoofTopBoss, TheEyeBeamLeavesFromThePupilNodeOfTheBossesActor) {
  // The boss's actor nodes are found at load: the beam starts at the pupil (here 160 up and 20 ahead
  // of the feet, as the eyes of a character stand), not at the boss's origin, and runs the way it looks.
  NodeActor actor("node body -\nnode neck body\nnode head neck\nnode pupil head\n");
  // The actor goes in when the boss is made, as the nodes are looked up then. Each line of its
  // description names a node and its parent, with a dash for the root.
  Boss* b = MakeBoss("eyed", EPSENIMBREL_BOSS_LEVEL_ROOFTOP_1A, &actor);
  ASSERT_NE(b->m_pxPupil, nullptr);
  ASSERT_NE(b->m_pxHead, nullptr);
  ASSERT_NE(b->m_pxNeck, nullptr);
  EXPECT_EQ(b->m_pxPupil->nodeInstance, actor.Node("pupil"));
  EXPECT_EQ(b->m_pxHead->nodeInstance, actor.Node("head"));
  EXPECT_EQ(b->m_pxNeck->nodeInstance, actor.Node("neck"));
  // Ahead is -z, so 20 ahead is -20. The end of the beam lies a full laser length further along -z
  // from there, at the same height.
  actor.PlaceNode("pupil", 0.0f, 160.0f, -20.0f);
  b->UpdateLaser();
  const float source[3] = {0.0f, 160.0f, -20.0f}, end[3] = {0.0f, 160.0f, -20.0f - ROOFTOP_NIMBREL_LASER_LENGTH};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b->m_vLaserSource[k], source[k], 0.01f) << "axis " << k;
    EXPECT_NEAR(b->m_vLaserTarget[k], end[k], 0.5f) << "axis " << k;
  }
}
