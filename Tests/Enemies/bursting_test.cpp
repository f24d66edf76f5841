// The bursting enemy: it inflates instead of fighting, bursts on any player hit or after its fuse,
// hurts everything within reach (chaining into other bursting enemies), and its bubble's wobble.
#include "Enemies/CPropBurstingEnemy.h"
#include "Props/PropBodyContext.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "frRuntime/CFWorldSector.h"
#include "kinds_support.h"
#include "qfsimworld.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// A state change asked for by Hit or ChangeToAttack is only pending until PostUpdate applies it,
// and the new state does its work in the following Update. The tests below step enemies by hand or
// through Frames with that order in mind.
class Bursting : public KindsTest {
 protected:
  using Bomb = Noting<CPropBurstingEnemy>;
  Bomb* Make(const char* name, float x, float z = 0.0f) {
    Bomb* b = Kind<CPropBurstingEnemy, CIECBurstingEnemy>(name, x, z);
    // Set before Fix, so the enemy is fixed up with no patrol and stands in Idle until something
    // sets it off.
    static_cast<CECPatrollingEnemy*>(b->entityClass)->patrolStyle = EPSEENEMY_PATROL_TYPES_NONE;
    Fix(b);
    return b;
  }
  /// The level's sector holds a simulation in which each prop given has a ball of radius 20 where it
  /// stands, standing for its body.
  void Bodies(std::initializer_list<CPropBase*> props) {
    sector->sectorFlags.enabled = 1, sector->sectorFlags.visible = 1;
    sectorList[0] = sector;
    level->sectors = sectorList;
    level->noofSectors = 1;
    sim = new ("File", 0, 0x1001) CFWorldNodeSimulation();
    sim->nodeFlags.visible = 1;
    sector->AttachSiblingNode(sim, nullptr);
    // A failed ASSERT returns from this helper only, not from the calling test; it also needs the
    // function to return void.
    ASSERT_TRUE(qftest::MakeSimulation(sim->Simulation()));
    sim->feSimulationNode = sim;
    int i = 0;
    for (CPropBase* p : props) {
      const float* at = p->transform->position;
      _TBBody* ball = qftest::AddStaticSphere(sim->Simulation(), at[0], at[1], at[2], 20.0f);
      // The body keeps a pointer into the fixture's array, so the entry must outlive the
      // simulation's use of it. The array has room for four props.
      contexts[i] = {p, 0};
      ball->context = &contexts[i++];
    }
  }
  void TearDown() override {
    // The level points at sectorList, a member of this fixture, so it is detached before the base
    // class tears the level down.
    level->sectors = nullptr;
    level->noofSectors = 0;
    KindsTest::TearDown();
  }
  CFWorldSector* sectorList[1] = {};
  CFWorldNodeSimulation* sim = nullptr;
  TPropBodyContext contexts[4] = {};
};

TEST_F(Bursting, ThePlayerInRangeStartsItInflatingOutsideTheAttackList) {
  Place(player, 400.0f, 0.0f, 0.0f);
  Bomb* b = Make("bomb", 0.0f);
  EXPECT_TRUE(b->m_boExcludeFromList);
  EXPECT_TRUE(b->pollFlags.renderForeground);
  Frames(1, {b});
  EXPECT_EQ(StateOf(b), "Inflate");
  EXPECT_TRUE(b->m_boShowBubble);
  EXPECT_FALSE(b->m_boInList);
  EXPECT_EQ(b->LastAnim(), C("inflate_start"));
  EXPECT_EQ(b->ChangeToAttack(1), 0) << "already inflating";
  CIECBurstingEnemy fresh;
  EXPECT_EQ(fresh.attackVelocity, 10.0f);
}

TEST_F(Bursting, AMeleeHitBurstsItAtOnceAndHurtsThePlayerWithinReach) {
  Place(player, 250.0f, 0.0f, 0.0f);
  Bomb* b = Make("bomb", 0.0f);
  Bodies({player});
  // The hit only makes the burst state pending; PostUpdate enters it and the Update after the log
  // is cleared does the damage, so the log holds the burst's calls alone.
  b->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f);
  b->PostUpdate();
  EXPECT_EQ(StateOf(b), "Kabooooooom!");
  g_scriptCallLog.Clear();
  b->Update();
  EXPECT_TRUE(b->m_boDefeated);
  EXPECT_FALSE(b->nodeFlags.enabled);
  EXPECT_FALSE(b->nodeFlags.visible);
  EXPECT_FALSE(b->m_boShowBubble);
  // ASSERT rather than EXPECT, because the next line reads the first logged call.
  ASSERT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_EXPLOSION), 1);
  EXPECT_NE(g_scriptCallLog.calls[0].find(", impact, 1)"), std::string::npos) << g_scriptCallLog.calls[0];
}

TEST_F(Bursting, APlayerOutOfReachIsNotHurt) {
  // With a ball of radius 20 the near side of the player is 340 away; in the test above, at 250,
  // it was 230 away and was hit.
  Place(player, 360.0f, 0.0f, 0.0f);
  Bomb* b = Make("bomb", 0.0f);
  Bodies({player});
  b->Hit(EPSEHIT_TYPE_PLAYER_SPRINT, player, nullptr, nullptr, 1.0f);
  b->PostUpdate();
  g_scriptCallLog.Clear();
  b->Update();
  EXPECT_TRUE(b->m_boDefeated);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_EXPLOSION), 0);
}

TEST_F(Bursting, TwoEnemies200ApartChainOnTheNextUpdate) {
  // Too far off to start either enemy inflating, so only the hit and the chain can change their
  // states.
  Place(player, 5000.0f, 0.0f, 0.0f);
  Bomb* first = Make("first", 0.0f);
  Bomb* second = Make("second", 200.0f);
  Bodies({first, second});
  first->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, player, nullptr, nullptr, 1.0f);
  first->PostUpdate();
  Frames(1, {first, second});
  EXPECT_TRUE(first->m_boDefeated);
  EXPECT_FALSE(second->m_boDefeated);
  EXPECT_EQ(StateOf(second), "Kabooooooom!") << "set off by the first";
  Frames(1, {second});
  EXPECT_TRUE(second->m_boDefeated);
}

TEST_F(Bursting, PuffIceAndStompDoNothing) {
  Place(player, 5000.0f, 0.0f, 0.0f);
  Bomb* b = Make("bomb", 0.0f);
  for (EPSEHitType t : {EPSEHIT_TYPE_PLAYER_PUFF, EPSEHIT_TYPE_PLAYER_ICE, EPSEHIT_TYPE_PLAYER_STOMP,
                        EPSEHIT_TYPE_ENEMY_MELEE}) {
    EXPECT_EQ(b->Hit(t, player, nullptr, nullptr, 1.0f), 0);
    // Would apply a pending change, so staying in Idle shows that the refused hit left none
    // behind.
    b->PostUpdate();
    EXPECT_EQ(StateOf(b), "Idle") << "type " << t;
  }
}

TEST_F(Bursting, FourSecondsOfInflatingBurstItWhereverThePlayerHasGone) {
  Place(player, 300.0f, 0.0f, 0.0f);
  Bomb* b = Make("bomb", 0.0f);
  // A quarter second is exact in binary, so the summed fuse time carries no rounding error.
  CFSystem::deltaTSeconds = 0.25f;
  Frames(1, {b});
  ASSERT_EQ(StateOf(b), "Inflate");
  Place(player, 9000.0f, 0.0f, 0.0f);
  Frames(8, {b});  // 2.0 s in: the bubble at half its size
  EXPECT_FLOAT_EQ(b->m_pxBurstingStates->xInflate.m_fKaboomScale, 75.0f);
  // Takes over the scale the state has reached, 75, as the size of the bubble drawn.
  b->Inflate();
  EXPECT_EQ(b->m_fCurrentBubbleSize, 75.0f);
  Frames(7, {b});
  EXPECT_FALSE(b->m_boDefeated);
  // 8 and 7 frames made 3.75 s; the first of these two reaches 4.0 s and changes the state, the
  // second runs the burst.
  Frames(2, {b});
  EXPECT_TRUE(b->m_boDefeated) << "the fuse is out";
}

TEST_F(Bursting, TheBubbleWobbleOfTenDiesAwayInFortySixtieths) {
  Bomb* b = Make("bomb", 0.0f);
  b->Inflate();
  EXPECT_EQ(b->m_fBubbleWobbleSize, 10.0f);
  int frames = 0;
  while (b->m_fBubbleWobbleSize > 0.0f && frames < 100) b->Render_Foreground(nullptr), ++frames;
  EXPECT_EQ(frames, 40);
  EXPECT_NEAR(b->m_fBubbleWobbleSize, 0.0f, 1e-5f);
  // The offset grows by 10 a second: 40 frames of 1/60 s give about 6.667. With the wobble gone,
  // the size drawn is the plain bubble size again.
  EXPECT_NEAR(b->m_fBubbleWobbleOffset, 40.0f / 60.0f * 10.0f, 1e-4f);
  EXPECT_NEAR(b->BubbleSize(), b->m_fCurrentBubbleSize, 1e-4f);
}

}  // namespace
