// The patrolling enemy's states: the spline patrol's order of knots, idles, waiting and swinging,
// giving up a far player, the retreat's distances and its stuck run, ice death, and the frame without
// a route point.
#include "enemy_support.h"

#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// Some tests run whole frames, others only Step one enemy or call Update and PostUpdate directly,
// which lets them hold back movement or look at a state before its first frame.
class PatrollingStates : public EnemyTest {
 protected:
  // Carries out a pending state change without running a frame, so a test can look at the new
  // state before its first update.
  static void Apply(CPropPatrollingEnemy* e) { e->m_xStateSystem.CheckForStateChange(); }
  /// An enemy on a spline of three knots 300 apart along x, walking at 20 a sixtieth.
  TestEnemy* SplineWalker(EPSEEnemyPatrolTypes style) {
    CFWorldNodeSpline* spline = Spline("route", {{0.0f, 0.0f}, {300.0f, 0.0f}, {600.0f, 0.0f}});
    TestEnemy* e = Enemy("walker");
    Info(e)->patrolStyle = style;
    // The route is named by its node's crc, so the spline has to exist and be entered here before
    // Fix is called.
    Info(e)->patrolSpline.nodeCrc = spline->crc;
    // A leg of 300 at 20 a sixtieth takes 15 sixtieths, which is why some 130 steps are enough for
    // the knots the tests ask for.
    Info(e)->patrolVelocity = 20.0f;
    Fix(e);
    return e;
  }
  /// The knots reached, in order, over the frames.
  std::vector<int> KnotsReached(TestEnemy* e, int frames) {
    // A knot counts as reached when the patrol's next index changes during a step. With three
    // knots a looping walk can hold the index 3, one past the last, and its fall back to 0 is
    // skipped because that step only restarts the route.
    std::vector<int> out;
    for (int f = 0; f < frames; ++f) {
      const int before = e->m_xStates.xPatrol.m_nNextNode;
      Step(e);
      const int after = e->m_xStates.xPatrol.m_nNextNode;
      // Starting again at knot 0 is no knot reached.
      if (after == before || (after == 0 && !e->m_boBounceOnSpline && before == 3)) continue;
      // Rounds to the nearest knot: x = 290 gives 0.97 + 0.5, cut to 1, and x = 310 gives 1.53,
      // also 1.
      const int knot = (int)(e->transform->position[0] / 300.0f + 0.5f);
      // An index change away from a knot is left out, so the list holds only places where the
      // enemy really was.
      if (fabsf(e->transform->position[0] - 300.0f * (float)knot) < PATROL_POINT_REACHED_DISTANCE) out.push_back(knot);
    }
    return out;
  }
};

TEST_F(PatrollingStates, ASplineOfThreeKnotsIsWalkedInOrderWithAndWithoutBounce) {
  TestEnemy* bouncer = SplineWalker(EPSEENEMY_PATROL_TYPES_SPLINE_BOUNCE);
  EXPECT_EQ(StateName(bouncer), "Patrol");
  const std::vector<int> knots = KnotsReached(bouncer, 130);
  ASSERT_GE(knots.size(), 8u);
  // The end knots appear twice because the turn aims at the same knot again before walking back:
  // 2, 2 at the far end and 0, 0 at the near one.
  EXPECT_EQ(std::vector<int>(knots.begin(), knots.begin() + 8), (std::vector<int>{0, 1, 2, 2, 1, 0, 0, 1}));
}

TEST_F(PatrollingStates, ALoopingSplineStartsAgainAtKnotZero) {
  TestEnemy* looper = SplineWalker(EPSEENEMY_PATROL_TYPES_SPLINE_LOOP);
  const std::vector<int> knots = KnotsReached(looper, 125);
  ASSERT_GE(knots.size(), 6u);
  // Without bounce it walks straight back from knot 2 to knot 0, so no knot is doubled.
  EXPECT_EQ(std::vector<int>(knots.begin(), knots.begin() + 6), (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST_F(PatrollingStates, AnEnemyWithIdlesStopsAtAboutOneKnotInFiveAndResumesItsWalk) {
  CFWorldNodeSpline* spline = Spline("route", {{0.0f, 0.0f}, {100.0f, 0.0f}});
  TestEnemy* e = Enemy("walker");
  Info(e)->patrolSpline.nodeCrc = spline->crc;
  Info(e)->patrolStyle = EPSEENEMY_PATROL_TYPES_SPLINE_LOOP;
  // Legs of 100 at 50 a sixtieth are short, which gives enough knots for a share of one in five to
  // show.
  Info(e)->patrolVelocity = 50.0f;
  Info(e)->hasIdles = 1;
  // The walk plays on the actor instance: the idle remembers it and resumes it when it has ended.
  proptest::StillActor* actor = new ("File", 0, 0x1001) proptest::StillActor();
  const float box[3] = {0.0f, 0.0f, 0.0f};
  actor->Arrive(box, box);
  _TBQueuedAnim queue[1];
  // Queue and segment are cleared first, so only the fields set below carry a value.
  memset(queue, 0, sizeof queue);
  _TBActorAnimSegment walk;
  memset(&walk, 0, sizeof walk);
  walk.crc = Crc(ESTRINGCRC_ANIM_WALK);
  queue[0].active = 1, queue[0].animSeg1 = &walk;
  actor->instance.animQueue = queue;
  e->actorResource = actor;
  Fix(e);
  int knots = 0, idles = 0, resumed = 0;
  for (int f = 0; f < 2000; ++f) {
    const int before = e->m_xStates.xPatrol.m_nNextNode;
    // Remembers how many animations had been played, so the inner loop looks only at those this
    // step added.
    const size_t played = e->anims.size();
    Step(e);
    // Changes to 0 are left out, as they are the restart of the loop and not a knot reached.
    knots += e->m_xStates.xPatrol.m_nNextNode != before && e->m_xStates.xPatrol.m_nNextNode != 0;
    for (size_t i = played; i < e->anims.size(); ++i) {
      idles += e->anims[i] == Crc(ESTRINGCRC_ANIM_IDLE);
      // The walk counts as resumed only if it is also played with the segment loop style.
      resumed += e->anims[i] == walk.crc && e->loops[i] == EFANIMLOOPSTYLE_SEGMENT;
    }
  }
  ASSERT_GT(knots, 200);
  // The bounds are 12 and 28 percent around the expected 20. At 400 knots that allows 49 to 111
  // idles.
  EXPECT_GT(idles * 100, knots * 12) << idles << " idles at " << knots << " knots";
  EXPECT_LT(idles * 100, knots * 28) << idles << " idles at " << knots << " knots";
  EXPECT_EQ(resumed, idles) << "each idle gives the walk back";
  // The enemy is still there after this test body, so it must let go of the actor before the actor
  // is deleted.
  e->actorResource = nullptr;
  delete actor;
}

TEST_F(PatrollingStates, BelowThePlayerItWaitsAndSwingsOnceLevel) {
  // The player is 200 higher, which is too high to swing at; the 140 used further down counts as
  // level.
  Place(player, 100.0f, 200.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  Info(e)->priorityPoints = 0;
  Info(e)->attackVelocity = 1.0f;
  Fix(e);
  Frames(3, {e});
  EXPECT_EQ(StateName(e), "Attack");
  EXPECT_TRUE(e->m_xStates.xAttack.m_boWaiting);
  EXPECT_FALSE(e->m_xStates.xAttack.m_boAttacking);
  EXPECT_EQ(e->anims.back(), Crc(ESTRINGCRC_ANIM_BREATHE)) << "it waits";
  // Placed from the enemy's own x, because it may have moved during the first frames.
  Place(player, e->transform->position[0] + 100.0f, 140.0f, 0.0f);
  Frames(1, {e});
  EXPECT_FALSE(e->m_xStates.xAttack.m_boWaiting);
  EXPECT_TRUE(e->m_xStates.xAttack.m_boAttacking);
  EXPECT_EQ(e->anims.back(), Crc(ESTRINGCRC_ANIM_ATTACK_START)) << "the wind-up";
  Frames(1, {e});
  EXPECT_EQ(e->anims.back(), Crc(ESTRINGCRC_ANIM_ATTACK)) << "no actor plays the wind-up: the swing";
}

TEST_F(PatrollingStates, AFarPlayerForOverSixSecondsSendsItBackToItsPatrolAndOutOfTheList) {
  Place(player, 400.0f, 0.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  // Very slow, so the enemy hardly closes the distance while the seconds of the far player are
  // counted.
  Info(e)->attackVelocity = 0.1f;
  Fix(e);
  Frames(2, {e});
  ASSERT_EQ(StateName(e), "Attack");
  ASSERT_TRUE(e->m_boInList);
  Place(player, 2000.0f, 0.0f, 0.0f);
  CFSystem::deltaTSeconds = 0.25f;
  // 24 frames of 0.25 s make exactly 6 s, and the limit has to be passed: the 25th frame, at 6.25
  // s, sends it back.
  Frames(24, {e});
  EXPECT_EQ(StateName(e), "Attack") << "6 s: not over";
  Frames(1, {e});
  EXPECT_EQ(StateName(e), "Idle");
  EXPECT_FALSE(e->m_boInList);
  // Giving up also frees its place in the list, which would otherwise stay taken.
  EXPECT_EQ(List()->m_nNoofEnemiesInList, 0);
}

TEST_F(PatrollingStates, ARetreatingEnemyRunsFromANearPlayerChargesAFarOneAndStandsBetween) {
  const struct {
    float distance;
    ERetreatEnemyState state;
    float vx;  // the velocity's sign along x (the player is at +x)
  } rows[] = {{300.0f, ERETREATENEMYSTATE_RUN, -1.0f},
              {900.0f, ERETREATENEMYSTATE_CHARGE, 1.0f},
              {750.0f, ERETREATENEMYSTATE_IDEAL, 0.0f}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.distance);
    ++n;
    // Each enemy gets its own z, 5000 apart, and the player is moved to the same z, so only the
    // distance along x differs between rows.
    TestEnemy* e = Enemy(("grunt" + std::to_string(n)).c_str(), 0.0f, 5000.0f * (float)n);
    Info(e)->priorityPoints = 11;  // over the budget: it always retreats
    Info(e)->attackRange = 1000.0f;
    Fix(e);
    Place(player, r.distance, 0.0f, e->transform->position[2]);
    Frames(4, {e});  // noticed, told to retreat, retreating, and its first move
    ASSERT_EQ(StateName(e), "Retreat");
    EXPECT_EQ(e->m_xStates.xRetreat.m_eRetreatState, r.state);
    const float vx = e->movingTransform->velocityPer60th[0];
    // Reduces the velocity to its sign: -3 gives 0 - 1 = -1, and a standing enemy gives 0.
    EXPECT_EQ((vx > 0.0f) - (vx < 0.0f), (int)r.vx);
    // Taken out so that the next row starts with an empty list.
    List()->RemoveEnemy(e);
  }
}

TEST_F(PatrollingStates, ARunIntoAWallStopsAndFacesThePlayerUntilItIsFarThenCharges) {
  TestEnemy* e = Enemy("grunt");
  Info(e)->priorityPoints = 11;
  Info(e)->attackRange = 2000.0f;
  Fix(e);
  Place(player, 300.0f, 0.0f, 0.0f);
  Frames(4, {e});
  ASSERT_EQ(e->m_xStates.xRetreat.m_eRetreatState, ERETREATENEMYSTATE_RUN);
  // The wall: the enemy updates but does not move, from here.
  CFSystem::deltaTSeconds = 0.125f;
  // Timer and last position are set to this moment, so the stuck time is counted from the first
  // blocked update.
  e->m_xStates.xRetreat.m_fTimeNearLastPos = 0.0f;
  memcpy(e->m_xStates.xRetreat.m_vLastPos, e->transform->position, sizeof(TBVector));
  // Manager, enemy and PostUpdate run, but nothing applies the velocity, so the position stays as
  // it was saved.
  for (int f = 0; f < 6; ++f) {
    level->m_pxAIManager->Update();
    e->Update();
    e->PostUpdate();
  }
  EXPECT_EQ(e->m_xStates.xRetreat.m_eRetreatState, ERETREATENEMYSTATE_RUN) << "0.75 s: not over";
  // The seventh update brings the time to 0.875 s and so over the limit.
  e->Update();
  EXPECT_EQ(e->m_xStates.xRetreat.m_eRetreatState, ERETREATENEMYSTATE_STUCK);
  e->Update();
  EXPECT_EQ(e->movingTransform->velocityPer60th[0], 0.0f) << "it faces the player without moving";
  // At 700 it remains stuck although the player has moved off; only the greater distance below
  // releases it, and then into a charge, not another run.
  Place(player, 700.0f, 0.0f, 0.0f);
  e->Update();
  EXPECT_EQ(e->m_xStates.xRetreat.m_eRetreatState, ERETREATENEMYSTATE_STUCK);
  Place(player, 900.0f, 0.0f, 0.0f);
  e->Update();
  EXPECT_EQ(e->m_xStates.xRetreat.m_eRetreatState, ERETREATENEMYSTATE_CHARGE);
}

TEST_F(PatrollingStates, FrozenAndIcedAgainItDiesAtOnceAndPopsTheNextFrame) {
  player->m_xControlProfile.m_fIceThawTime = 2.0f;
  CPropBlock* block = AddBare(new ("File", 0, 0x1001) CPropBlock(), "ice");
  block->entityClass = new ("File", 0, 0x1001) CIECGameObject();
  AddIceBlock(block);
  TestEnemy* e = Enemy("grunt");
  Info(e)->hitpoints = 3;
  Fix(e);
  float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  e->Hit(EPSEHIT_TYPE_PLAYER_ICE, player, none, none, 1.0f);
  Apply(e);
  ASSERT_EQ(StateName(e), "Iced");
  EXPECT_EQ(e->m_pxIceBlock, block);
  // The lock is on while it is frozen, yet the second ice hit below still gets it into its death.
  EXPECT_TRUE(e->m_xStateSystem.m_boLockState);
  // Cleared so that the count below covers only the sounds of the second hit.
  g_scriptCallLog.Clear();
  e->Hit(EPSEHIT_TYPE_PLAYER_ICE, player, none, none, 1.0f);
  // With 3 hitpoints a strength of 1 would not be enough: being iced while frozen takes all the
  // health that is left.
  EXPECT_EQ(e->m_fHealth, 0.0f);
  Apply(e);
  EXPECT_EQ(StateName(e), "IceDeath");
  EXPECT_EQ(e->m_pxIceBlock, nullptr) << "broken";
  EXPECT_EQ(Count(gametest::F("CFSoundContext::PlaySoundPositional(%08X", bkStringCRC("s_jelly_die.wav", 0))), 1);
  EXPECT_TRUE(e->nodeFlags.enabled);
  // The death state lasts one step, and only then is the node switched off.
  Step(e);
  EXPECT_FALSE(e->nodeFlags.enabled) << "popped";
  EXPECT_FALSE(e->nodeFlags.visible);
  // A strong ice hit kills at once; the thaw of a weak one sends it for the player.
  TestEnemy* strong = Enemy("strong");
  Fix(strong);
  strong->Hit(EPSEHIT_TYPE_PLAYER_ICE, player, none, none, 2.0f);
  Apply(strong);
  EXPECT_EQ(StateName(strong), "IceDeath");
  TestEnemy* thaw = Enemy("thaw");
  Fix(thaw);
  thaw->Hit(EPSEHIT_TYPE_PLAYER_ICE, player, none, none, 0.5f);
  Apply(thaw);
  CFSystem::deltaTSeconds = 0.5f;
  // Six steps of 0.5 s make 3 s, longer than the thaw time of 2 s set on the player.
  for (int f = 0; f < 6; ++f) Step(thaw);
  EXPECT_EQ(StateName(thaw), "Attack");
  EXPECT_EQ(thaw->m_pxIceBlock, nullptr);
}

TEST_F(PatrollingStates, ARandomRouteWithoutAnInnerPointLeavesTheEnemyStandingForTheFrame) {
  CNavMeshBase* mesh = Mesh("ground", -1000.0f, -1000.0f, 1000.0f, 1000.0f);
  TestEnemy* e = Enemy("rover");
  Info(e)->patrolStyle = EPSEENEMY_PATROL_TYPES_RANDOM;
  Info(e)->navMesh.nodeCrc = mesh->crc;
  Fix(e);
  ASSERT_EQ(StateName(e), "Random Patrol");
  // Given a speed beforehand, so the zero below shows that the step stopped it and not that it
  // never moved.
  e->movingTransform->velocityPer60th[0] = 5.0f;
  Step(e);
  EXPECT_EQ(e->movingTransform->velocityPer60th[0], 0.0f);
  EXPECT_EQ(e->movingTransform->velocityPer60th[2], 0.0f);
}

}  // namespace
