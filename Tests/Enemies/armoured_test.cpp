// The armoured enemy: what gets past its shield (a stun first, then melee from in front), the
// super-armoured knock-back, the stunned effect, its death and the attack list, and melee armour.
#include "Enemies/CPropArmouredEnemy.h"
#include "Enemies/CPropMeleeEnemyArmour.h"
#include "kinds_support.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// Tests follow one order: Make creates the enemy with its class settings, the test adjusts those
// settings, Fix applies them, and Hit or Frames then drives the state machine. StateOf and
// LastAnim show where it ended up.
class Armoured : public KindsTest {
 protected:
  using Knight = Noting<CPropArmouredEnemy>;
  // The enemy is returned before Fix, so a test can still change its entityClass. Patrolling is
  // off, which leaves an undisturbed enemy in Idle.
  Knight* Make(const char* name, int hitpoints = 2, int superArmoured = 0) {
    Knight* k = Kind<CPropArmouredEnemy, CIECArmouredEnemy>(name);
    CECArmouredEnemy* info = static_cast<CECArmouredEnemy*>(k->entityClass);
    info->patrolStyle = EPSEENEMY_PATROL_TYPES_NONE;
    info->hitpoints = (char)hitpoints;
    info->superArmoured = (char)superArmoured;
    return k;
  }
  /// The hit, then the state change it asked for.
  int Hit(CPropArmouredEnemy* e, EPSEHitType type, const float* force = nullptr) {
    // The force is copied into a local array because the enemy's Hit takes a non-const pointer,
    // while tests pass constant arrays. Without a force the push is one unit along x.
    float f[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    if (force) memcpy(f, force, sizeof f);
    const int r = e->Hit(type, player, f, nullptr, 5.0f);
    // Hit on the enemy only requests a new state; without this call StateOf would still report the
    // old one.
    e->m_xStateSystem.CheckForStateChange();
    return r;
  }
};

TEST_F(Armoured, ItsClassSettingsStatesAndAnimationTable) {
  Knight* k = Make("knight");
  static_cast<CECArmouredEnemy*>(k->entityClass)->turnSpeed = 2.0f;
  Fix(k);
  // The class setting is scaled by 0.06: 2.0 * 0.06 = 0.12.
  EXPECT_FLOAT_EQ(k->GetTurnSpeed(), 0.12f);
  EXPECT_EQ(k->m_nShieldSmashEffectCRC, C("shield smash"));
  EXPECT_EQ(k->m_pnEnemyAnimCRCs[EARMOURED_ENEMY_ANIM_ATTACK_MELEE], C("shockwave_slam"));
  // An entry of 0 means the table names no animation for this slot.
  EXPECT_EQ(k->m_pnEnemyAnimCRCs[EARMOURED_ENEMY_ANIM_ATTACK_START], 0u);
  EXPECT_EQ(k->m_pnEnemyAnimCRCs[EARMOURED_ENEMY_ANIM_STUN_END], C("stun_end"));
  // A freshly constructed settings object is used here, since the one from Make has already been
  // altered.
  CIECArmouredEnemy fresh;
  EXPECT_EQ(fresh.patrolVelocity, 2.0f) << "an armoured enemy patrols slowly by default";
}

TEST_F(Armoured, OnlyAStunLetsMeleeHitsFromTheFrontThrough) {
  Place(player, 0.0f, 0.0f, 200.0f);
  Knight* k = Make("knight", 3);
  Fix(k);
  Face(k, 0.0f, 1.0f);  // towards the player
  const struct {
    EPSEHitType type;
  } ignored[] = {{EPSEHIT_TYPE_PLAYER_MELEE}, {EPSEHIT_TYPE_PLAYER_PROJECTILE}, {EPSEHIT_TYPE_PLAYER_STOMP},
                 {EPSEHIT_TYPE_PLAYER_PUFF}, {EPSEHIT_TYPE_ENEMY_EXPLOSION}};
  // One enemy takes all five hits in turn, so the health of 3 and the Idle state also prove that
  // nothing builds up between them.
  for (const auto& r : ignored) {
    EXPECT_EQ(Hit(k, r.type), 0);
    EXPECT_EQ(k->m_fHealth, 3.0f) << "unstunned, type " << r.type;
    EXPECT_EQ(StateOf(k), "Idle");
  }
  // A sprint does no damage itself; it opens the enemy to melee by stunning it.
  Hit(k, EPSEHIT_TYPE_PLAYER_SPRINT);
  EXPECT_EQ(StateOf(k), "Stun");
  EXPECT_TRUE(k->m_boVulnerable);
  for (EPSEHitType t : {EPSEHIT_TYPE_PLAYER_PROJECTILE, EPSEHIT_TYPE_PLAYER_STOMP}) {
    Hit(k, t);
    EXPECT_EQ(k->m_fHealth, 3.0f) << "never, even stunned: type " << t;
  }
  // From behind: the enemy turns its back.
  Face(k, 0.0f, -1.0f);
  // A blow from behind neither hurts nor ends the stun, so the frontal blow below still lands
  // within the same stun.
  Hit(k, EPSEHIT_TYPE_PLAYER_MELEE);
  EXPECT_EQ(k->m_fHealth, 3.0f);
  EXPECT_EQ(StateOf(k), "Stun");
  // From in front: one health (whatever the damage), a stagger, and the stun is over.
  Face(k, 0.0f, 1.0f);
  Hit(k, EPSEHIT_TYPE_PLAYER_MELEE);
  // The helper passes a damage of 5, yet health drops only from 3 to 2.
  EXPECT_EQ(k->m_fHealth, 2.0f);
  EXPECT_EQ(StateOf(k), "Hit");
  EXPECT_FALSE(k->m_boVulnerable);
}

TEST_F(Armoured, WhileStunnedTheAttackListOnlyNotesItsWish) {
  Knight* k = Make("knight");
  Fix(k);
  // A butt bounce stuns just as a sprint does.
  Hit(k, EPSEHIT_TYPE_PLAYER_BUTT_BOUNCE);
  ASSERT_EQ(StateOf(k), "Stun");
  // The return of 0 reports that no attack began; only the wish is kept in m_boAttacking, and
  // ChangeToRetreat clears it again.
  EXPECT_EQ(k->ChangeToAttack(1), 0);
  EXPECT_TRUE(k->m_boAttacking);
  k->ChangeToRetreat();
  EXPECT_FALSE(k->m_boAttacking);
  // Any state change requested by the two calls above would take effect here, so staying in Stun
  // proves that neither made one.
  k->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(StateOf(k), "Stun");
}

TEST_F(Armoured, AStunLastsThreeSecondsOfItsLoopAndItsEffectGoesOutInTheLastOne) {
  Place(player, 0.0f, 0.0f, 2000.0f);
  Knight* k = Make("knight");
  gametest::RecordingEffect* stars = Add(new ("File", 0, 0x1001) gametest::RecordingEffect(), "stars", {0});
  static_cast<CECArmouredEnemy*>(k->entityClass)->stunnedEffect.nodeCrc = gametest::N("stars");
  Fix(k);
  // An eighth of a second is exact in binary, so the summed frame times meet the limits below
  // without rounding error.
  CFSystem::deltaTSeconds = 0.125f;
  Hit(k, EPSEHIT_TYPE_PLAYER_SPRINT);
  EXPECT_EQ(k->LastAnim(), C("stun_start"));
  EXPECT_EQ(k->m_pxStunnedEffect, stars);
  EXPECT_EQ(Count("start("), 1) << "the stunned effect is on";
  // The log is emptied so that the shutdown counts below start from zero.
  g_scriptCallLog.Clear();
  Frames(1, {k});  // "stun_start" has ended: the loop
  EXPECT_EQ(k->LastAnim(), C("stun"));
  Frames(15, {k});  // 1.875 s of the loop
  EXPECT_EQ(Count("shutdown("), 0);
  // This is the sixteenth frame of the loop: 16 * 0.125 = 2.0 s of the 3 s have gone.
  Frames(1, {k});  // 1.0 s left
  EXPECT_EQ(Count("shutdown("), 1) << "out one second before the end";
  // Eight more frames bring the loop to 3.0 s, which starts the closing animation; the enemy stays
  // vulnerable until that ends too.
  Frames(8, {k});
  EXPECT_EQ(k->LastAnim(), C("stun_end"));
  EXPECT_TRUE(k->m_boVulnerable) << "melee counts to the last frame";
  Frames(2, {k});
  EXPECT_EQ(StateOf(k), "Attack");
  EXPECT_FALSE(k->m_boVulnerable);
}

TEST_F(Armoured, ASuperArmouredOneIsPushedBackForASecondThenAttacksAndNeverTakesMelee) {
  Place(player, 0.0f, 0.0f, 2000.0f);
  Knight* k = Make("brute", 2, 1);
  Fix(k);
  CFSystem::deltaTSeconds = 0.125f;
  const float force[4] = {100.0f, 0.0f, -50.0f, 1.0f};
  Hit(k, EPSEHIT_TYPE_PLAYER_SPRINT, force);
  EXPECT_EQ(StateOf(k), "Knockback");
  EXPECT_FALSE(k->m_boVulnerable);
  k->Update();
  const float* v = k->movingTransform->velocityPer60th;
  // The horizontal force is scaled by 0.8 and the frame time, giving 10 along x and -5 along z.
  // The upward 10 does not come from the force, whose y is 0.
  EXPECT_FLOAT_EQ(v[0], 100.0f * 0.8f * 0.125f);
  EXPECT_FLOAT_EQ(v[1], 10.0f);
  EXPECT_FLOAT_EQ(v[2], -50.0f * 0.8f * 0.125f);
  Face(k, 0.0f, 1.0f);
  // The enemy faces the player, so it is the super armour, not the direction, that stops this
  // blow.
  Hit(k, EPSEHIT_TYPE_PLAYER_MELEE);
  EXPECT_EQ(k->m_fHealth, 2.0f);
  // With the update above this makes eight, 8 * 0.125 = 1.0 s. The limit must be exceeded, so the
  // ninth update, at 1.125 s, ends the knock-back.
  for (int i = 0; i < 7; ++i) k->Update();  // 1.0 s: not above it
  k->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(StateOf(k), "Knockback");
  k->Update();
  k->m_xStateSystem.CheckForStateChange();
  EXPECT_EQ(StateOf(k), "Attack");
}

TEST_F(Armoured, TheLastBlowKillsItWithAHardKnockBack) {
  Place(player, 0.0f, 0.0f, 200.0f);
  Knight* k = Make("knight", 1);
  Fix(k);
  Face(k, 0.0f, 1.0f);
  Hit(k, EPSEHIT_TYPE_PLAYER_SPRINT);
  // Only the direction of the force counts: a z of -3 becomes -1 and is scaled to -1200, with 0.7
  // * 1200 = 840 added upwards.
  const float force[4] = {0.0f, 0.0f, -3.0f, 1.0f};
  EXPECT_EQ(Hit(k, EPSEHIT_TYPE_PLAYER_MELEE, force), 1);
  EXPECT_EQ(StateOf(k), "Death");
  EXPECT_TRUE(k->m_boDefeated);
  EXPECT_TRUE(k->m_xStateSystem.m_boLockState);
  EXPECT_FLOAT_EQ(k->m_vHitForce[1], 0.7f * 1200.0f);
  EXPECT_FLOAT_EQ(k->m_vHitForce[2], -1200.0f);
  EXPECT_EQ(k->LastAnim(), C("dead"));
  const float still[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Health is restored and the state lock opened by hand, so that the same enemy can be killed a
  // second time, now with a zero force.
  k->m_fHealth = 1.0f;
  k->m_xStateSystem.m_boLockState = 0;
  Hit(k, EPSEHIT_TYPE_PLAYER_SPRINT);
  k->m_boVulnerable = 1;
  EXPECT_EQ(k->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, (float*)still, nullptr, 1.0f), 1);
  // A zero force has no direction to scale, so even the upward part is left out.
  EXPECT_EQ(k->m_vHitForce[0], 0.0f) << "no force: no knock-back";
  EXPECT_EQ(k->m_vHitForce[1], 0.0f);
}

TEST_F(Armoured, ADeadArmouredEnemyLeavesTheBudgetToTheLiveOnes) {
  Place(player, 0.0f, 0.0f, 0.0f);
  Knight* k = Make("knight");
  Place(k, 100.0f, 0.0f, 0.0f);
  // The dead enemy is the nearest and costs 6 points. Were it counted, 6 + 5 = 11 would exceed the
  // budget of 10 and keep the others from attacking together.
  static_cast<CECArmouredEnemy*>(k->entityClass)->priorityPoints = 6;
  Fix(k);
  TestEnemy* a = Enemy("a", 200.0f, 0.0f);
  Info(a)->priorityPoints = 5;
  Fix(a);
  TestEnemy* b = Enemy("b", 300.0f, 0.0f);
  Info(b)->priorityPoints = 5;
  Fix(b);
  // Killed before it noticed the player.
  k->m_fHealth = 0.0f;
  // RecheckHealth turns the zero health into a request for Death without any hit, and the next
  // call carries it out.
  k->RecheckHealth();
  k->m_xStateSystem.CheckForStateChange();
  ASSERT_EQ(StateOf(k), "Death");
  EXPECT_TRUE(k->m_boExcludeFromList);
  Frames(70, {k, a, b});
  EXPECT_FALSE(k->m_boInList) << "a dead enemy never joins the list";
  EXPECT_EQ(List()->m_nNoofEnemiesInList, 2);
  EXPECT_EQ(StateName(a), "Attack");
  EXPECT_EQ(StateName(b), "Attack") << "5 + 5 of the 10 points";
}

// --- Melee armour ---------------------------------------------------------------------------------

class MeleeArmour : public KindsTest {
 protected:
  /// A patrolling enemy whose actor has one node, "head", and armour pieces as its children.
  TestEnemy* Wearer() {
    TestEnemy* e = Enemy("grunt");
    Fix(e);
    // The node is cleared first so that its other fields hold no stray values when the actor is
    // searched.
    memset(&head, 0, sizeof head);
    head.crc = bkStringLwrCRC("head", 0);
    const float box[3] = {0.0f, 0.0f, 0.0f};
    actor.Arrive(box, box);
    actor.instance.rootNodeInstance = &head;
    e->actorResource = &actor;
    return e;
  }
  // The piece gets its settings and parent before the fixup passes, which run in order from first
  // to last. It is not yet worn afterwards: registration happens in its Update.
  CPropMeleeEnemyArmour* Piece(TestEnemy* wearer, const char* name) {
    CPropMeleeEnemyArmour* p = AddBare(new ("File", 0, 0x1001) CPropMeleeEnemyArmour(), name);
    CIECMeleeEnemyArmour* info = new ("File", 0, 0x1001) CIECMeleeEnemyArmour();
    // The capital is deliberate input: the name is hashed in lower case, so "Head" finds the node
    // "head".
    strcpy(info->attachedNodeName, "Head");
    p->entityClass = info;
    p->parent = wearer;
    p->nodeFlags.enabled = 1;
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) p->PostLoadFixup(level, pass);
    pieces.push_back(p);
    return p;
  }
  // Pieces are detached and the borrowed actor is taken back before the base class tears the level
  // down, because actor and head belong to the fixture.
  void TearDown() override {
    for (CPropMeleeEnemyArmour* p : pieces) p->BreakAttachment(), p->parent = nullptr;
    for (CPropPatrollingEnemy* e : wearers) e->actorResource = nullptr;
    KindsTest::TearDown();
  }
  proptest::StillActor actor;
  _TBActorNodeInstance head;
  std::vector<CPropMeleeEnemyArmour*> pieces;
  // Wearer does not fill this list; each test must add its enemy itself for TearDown to release
  // the actor.
  std::vector<CPropPatrollingEnemy*> wearers;
};

TEST_F(MeleeArmour, AFourthPieceIsRefusedAndTriedEveryFrame) {
  TestEnemy* e = Wearer();
  wearers.push_back(e);
  e->nodeFlags.enabled = 0;
  CPropMeleeEnemyArmour* first = Piece(e, "helmet");
  EXPECT_EQ(first->m_nAttachedNodeCRC, bkStringLwrCRC("head", 0));
  first->Update();
  EXPECT_FALSE(first->m_boRegistered) << "waits for its enemy to be enabled";
  e->nodeFlags.enabled = 1;
  for (const char* n : {"visor", "plume", "extra"}) Piece(e, n);
  // Updates run in order of creation, so helmet, visor and plume take the three places and "extra"
  // is turned away.
  for (CPropMeleeEnemyArmour* p : pieces) p->Update();
  EXPECT_EQ(e->m_nNumberOfArmourPieces, 3);
  EXPECT_FALSE(pieces[3]->m_boRegistered);
  // A piece knocked off frees a place: the fourth takes it on its next try.
  e->Hit(EPSEHIT_TYPE_PLAYER_MELEE, player, nullptr, nullptr, 1.0f);
  // The piece registered last comes off first, and it leaps up at 15.
  EXPECT_TRUE(pieces[2]->m_boReleased);
  EXPECT_EQ(pieces[2]->movingTransform->velocityPer60th[1], 15.0f);
  pieces[3]->Update();
  EXPECT_TRUE(pieces[3]->m_boRegistered);
  // Three less the lost piece plus the new one is three again.
  EXPECT_EQ(e->m_nNumberOfArmourPieces, 3);
}

TEST_F(MeleeArmour, AWornPieceHidesWithItsEnemyAndAFallenOneVanishesAtTheGround) {
  TestEnemy* e = Wearer();
  wearers.push_back(e);
  CPropMeleeEnemyArmour* p = Piece(e, "helmet");
  p->Update();
  ASSERT_TRUE(p->m_boRegistered);
  EXPECT_TRUE(p->nodeFlags.visible);
  e->nodeFlags.visible = 0;
  // Visibility is copied from the enemy during the piece's own Update, so each change needs one
  // before it shows.
  p->Update();
  EXPECT_FALSE(p->nodeFlags.visible);
  e->nodeFlags.visible = 1;
  p->Update();
  EXPECT_TRUE(p->nodeFlags.visible);
  // Knocked off at the enemy's height 0 from 40 up: it leaps and falls, moved by its post-update.
  Place(p, 0.0f, 40.0f, 0.0f);
  // The argument is the ground height at which the falling piece disappears.
  p->RemovedFromParent(0.0f);
  int frames = 0;
  // The cap of 200 frames makes a piece that never lands fail the test rather than hang it.
  while (p->nodeFlags.enabled && frames < 200) {
    p->Update();
    p->PostUpdate();
    // The test carries the next position over to the current one itself, so that each frame's
    // movement starts from the last.
    memcpy(p->transform->position, p->nextTransform->position, sizeof(TBVector));
    ++frames;
  }
  EXPECT_LT(frames, 200);
  EXPECT_FALSE(p->nodeFlags.visible);
  // A restore brings it back hidden, to be worn again.
  p->ResetArmour();
  EXPECT_TRUE(p->nodeFlags.enabled);
  EXPECT_FALSE(p->nodeFlags.visible);
  EXPECT_FALSE(p->m_boRegistered);
  EXPECT_FALSE(p->m_boReleased);
}

}  // namespace
