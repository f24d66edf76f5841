// The tethered enemy: its charge, the chain's yank and the daze, puffing, what the player's hits do
// (nothing to it; while dazed the attacker rebounds), contact, and giving up at the chain's end.
#include "Effects/CChainEffect.h"
#include "Enemies/CPropTetheredEnemy.h"
#include "Game/PowLookUpTables.h"
#include "bCollision/body.h"
#include "kinds_support.h"

using namespace enemytest;

namespace {

// The chain is a bare node that the tests steer by its end-of-tether flag, so a yank happens
// exactly when a test asks for one.
class Tethered : public KindsTest {
 protected:
  using Dog = Noting<CPropTetheredEnemy>;
  void SetUp() override {
    KindsTest::SetUp();
    InitPowLookUpTables();
  }
  /// A tethered enemy on a chain of length 500 at the origin, attack speed 15.
  Dog* Make(const char* name) {
    // The chain has to exist before Fix, which finds it by its crc and takes the tether's length
    // from it. The member holds only the chain made last, so a test calls this once.
    chain = AddBare(new ("File", 0, 0x1001) CChainEffect(), "chain");
    Dog* d = Kind<CPropTetheredEnemy, CIECTetheredEnemy>(name);
    CECTetheredEnemy* info = static_cast<CECTetheredEnemy*>(d->entityClass);
    info->tether.nodeCrc = gametest::N("chain");
    info->hitpoints = 1;
    Fix(d);
    return d;
  }
  // The state change is carried out at once, so a test can check what a hit does without running a
  // frame.
  void Hit(Dog* d, EPSEHitType type) {
    d->Hit(type, player, nullptr, nullptr, 1.0f);
    d->m_xStateSystem.CheckForStateChange();
  }
  CChainEffect* chain = nullptr;
};

TEST_F(Tethered, AChargeYankedByTheChainDazesItThenItChases) {
  Place(player, 400.0f, 0.0f, 0.0f);
  Dog* d = Make("dog");
  EXPECT_EQ(d->m_fTetherLength, 500.0f);
  EXPECT_EQ(StateOf(d), "Idle At Start");
  Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Charge");
  EXPECT_EQ(d->LastAnim(), C("movefast"));
  Frames(3, {d});
  EXPECT_GT(d->movingTransform->velocityPer60th[0], 0.0f) << "off towards the player";
  // Set by hand in place of a real pull; the charge reads it in the next frame and turns into the
  // daze.
  chain->m_boImAtTheEndOfMyTether = 1;
  Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Daze");
  EXPECT_EQ(d->LastAnim(), C("choke"));
  chain->m_boImAtTheEndOfMyTether = 0;
  CFSystem::deltaTSeconds = 0.25f;
  Frames(1, {d});  // the choke has ended: rocking
  EXPECT_EQ(d->LastAnim(), C("rock"));
  // Eight frames of 0.25 s make 2.0 s, which is not yet above the limit. The ninth reaches 2.25 s
  // and starts the getting up.
  Frames(8, {d});  // 2.0 s of rocking: not above it yet
  EXPECT_EQ(d->LastAnim(), C("rock"));
  Frames(1, {d});
  EXPECT_EQ(d->LastAnim(), C("getup"));
  Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Chase");
  EXPECT_EQ(d->m_fHealth, 1.0f);
}

TEST_F(Tethered, PuffingEveryFrameDazesItAfterAboutASecondShortPuffsDecay) {
  Place(player, 3000.0f, 0.0f, 0.0f);
  Dog* d = Make("dog");
  for (int i = 0; i < 30; ++i) d->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, nullptr, nullptr, 0.0f), Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Idle At Start") << "half a second of puffing";
  Frames(60, {d});
  // The blown time must be used up before the second count starts, or the first 30 puffs would
  // shorten it.
  EXPECT_LE(d->m_fBlownTime, 0.0f) << "decayed away";
  int frames = 0;
  while (StateOf(d) != "Daze" && frames < 200) d->Hit(EPSEHIT_TYPE_PLAYER_PUFF, player, nullptr, nullptr, 0.0f), Frames(1, {d}), ++frames;
  // About 60 frames make one second; the margin leaves room for rounding in the summed frame
  // times.
  EXPECT_GE(frames, 58);
  EXPECT_LE(frames, 63);
}

TEST_F(Tethered, ThePlayersHitsNeverHurtItAndWhileDazedTheAttackerRebounds) {
  Place(player, 3000.0f, 0.0f, 0.0f);
  Dog* d = Make("dog");
  for (EPSEHitType t : {EPSEHIT_TYPE_PLAYER_MELEE, EPSEHIT_TYPE_PLAYER_PROJECTILE, EPSEHIT_TYPE_PLAYER_SPRINT}) {
    Hit(d, t);
    EXPECT_EQ(d->m_fHealth, 1.0f);
    EXPECT_EQ(StateOf(d), "Idle At Start") << "type " << t;
  }
  // Before the daze the same kinds of hit throw nobody back, so the 3 counted below come from the
  // dazed hits alone.
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND), 0);
  Hit(d, EPSEHIT_TYPE_PLAYER_GENERAL);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_MELEE), 1) << "a general touch bites back";
  // The butt bounce dazes it without costing health, and the three hits that follow depend on that
  // state.
  Hit(d, EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE);
  EXPECT_EQ(StateOf(d), "Daze");
  // Each of these is answered with one rebound, the puff included, so the count comes to 3.
  for (EPSEHitType t : {EPSEHIT_TYPE_PLAYER_MELEE, EPSEHIT_TYPE_PLAYER_SPRINT, EPSEHIT_TYPE_PLAYER_PUFF}) Hit(d, t);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND), 3);
  EXPECT_EQ(d->m_fHealth, 1.0f);
}

TEST_F(Tethered, TouchingItForAFifthOfASecondThrowsThePlayerOff) {
  Place(player, 3000.0f, 0.0f, 0.0f);
  Dog* d = Make("dog");
  _TBBody bodies[2];
  memset(bodies, 0, sizeof bodies);
  bodies[0].feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(d);
  bodies[1].feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(player);
  // Three contacts add up to 0.18 s, below the fifth of a second; the fourth makes 0.24 s and
  // throws the player off.
  CFSystem::deltaTSeconds = 0.06f;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CPropTetheredEnemy::TetheredContactCallback(nullptr, &bodies[1], &bodies[0], nullptr, 1), 1);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND), 0) << "0.18 s: not yet";
  // The bodies are passed the other way round this time: the callback has to find the enemy in
  // either place and add to the same time.
  CPropTetheredEnemy::TetheredContactCallback(nullptr, &bodies[0], &bodies[1], nullptr, 1);
  EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_FORCED_REBOUND), 1);
  // The time starts again after a throw, so the next one needs another full fifth of a second.
  EXPECT_EQ(d->m_fContactTime, 0.0f);
  bodies[1].feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(d);
  CPropTetheredEnemy::TetheredContactCallback(nullptr, &bodies[0], &bodies[1], nullptr, 1);
  EXPECT_EQ(d->m_fContactTime, 0.0f) << "only the player counts";
}

TEST_F(Tethered, BeyondOneAndAHalfChainLengthsItStandsFiveSecondsAndWalksHome) {
  Place(player, 300.0f, 0.0f, 0.0f);
  Dog* d = Make("dog");
  // Put straight into the chase, so that the charge and the daze need not be played first.
  d->m_xStateSystem.ChangeToState(&d->m_xStates.xTetherChase);
  d->PostUpdate();
  // At 500 from its start the enemy stands at the full length of the chain.
  Place(d, 500.0f, 0.0f, 0.0f);
  chain->m_boImAtTheEndOfMyTether = 1;
  // The distance is 1190 - 500 = 690, under the limit of 700, so it goes on chasing. The later
  // 1210 makes 710 and it gives up.
  Place(player, 1190.0f, 0.0f, 0.0f);  // just inside 1.4 x 500 of the enemy
  Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Chase");
  EXPECT_TRUE(d->m_xStates.xTetherChase.m_boAtTetherLength);
  EXPECT_FLOAT_EQ(d->movingTransform->velocityPer60th[0], -12.0f) << "the chain pulls it back";
  // Put back because the chain's pull may have moved it, which would change the distance being
  // tested.
  Place(d, 500.0f, 0.0f, 0.0f);
  Place(player, 1210.0f, 0.0f, 0.0f);
  Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Idle At Range");
  chain->m_boImAtTheEndOfMyTether = 0;
  CFSystem::deltaTSeconds = 0.5f;
  // Ten frames of 0.5 s make exactly 5 s, which is not yet enough; the next one starts the walk
  // home.
  Frames(10, {d});
  EXPECT_EQ(StateOf(d), "Idle At Range");
  Frames(1, {d});
  EXPECT_EQ(StateOf(d), "Return");
  EXPECT_EQ(d->LastAnim(), C("move"));
  int frames = 0;
  while (StateOf(d) == "Return" && frames < 200) Frames(1, {d}), ++frames;
  EXPECT_EQ(StateOf(d), "Idle At Start");
  // Home is reached within a distance, not at the exact point, so the check allows 150 around the
  // origin.
  EXPECT_LE(fabsf(d->transform->position[0]), 150.0f);
}

TEST_F(Tethered, ExplodeRemovesItAndARestoreShowsTheChainLikeTheEnemy) {
  Place(player, 3000.0f, 0.0f, 0.0f);
  Dog* d = Make("dog");
  // The chain starts out shown, so the checks at the end prove that the restore hid it along with
  // the defeated enemy.
  chain->nodeFlags.visible = 1, chain->nodeFlags.enabled = 1;
  d->Explode();
  EXPECT_TRUE(d->m_boDefeated);
  EXPECT_FALSE(d->nodeFlags.visible);
  EXPECT_FALSE(d->nodeFlags.enabled);
  const std::vector<char> record = Record(d);
  ASSERT_EQ(ReadRecord(d, record), 1);
  EXPECT_FALSE(chain->nodeFlags.visible);
  EXPECT_FALSE(chain->nodeFlags.enabled);
}

}  // namespace
