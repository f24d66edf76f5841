// The patrolling enemy: its patrol fall-back, noticing the player with or without the attack list,
// the hits it takes, the rider it throws, touches, popping, the death box and the hold.
#include "enemy_support.h"

#include "Effects/FxElectric.h"
#include "Enemies/CPropMeleeEnemyArmour.h"
#include "qexp_ElectricEffect.h"
#include "qexp_EnemyAttachment.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// Puts patrolling enemies through hits, touches, death, a death box and a hold, and checks their
// state, health, flags and animation requests, and the calls logged on the player. A test sets the
// enemy's class through Info, calls Fix, and then acts on the enemy directly or steps it with
// Frames, Step or Update. State changes are requested first and take effect later, so Apply must
// run before a state name is read when no frame has been stepped. Touch works on the two bodies
// that Bodies has pointed at the current enemy and the player.
class PatrollingEnemy : public EnemyTest {
 protected:
  // Carries out a pending state change at once, without the rest of a frame, so no timer moves
  // between the cause and the check.
  static void Apply(CPropPatrollingEnemy* e) { e->m_xStateSystem.CheckForStateChange(); }
  // Hits from the player with a fixed force along +x, then applies the change. Tests that need
  // null vectors or the return value call the enemy's own Hit.
  void Hit(CPropPatrollingEnemy* e, EPSEHitType type, float damage = 1.0f) {
    float force[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float impact[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    e->Hit(type, player, force, impact, damage);
    Apply(e);
  }
  /// Bodies for the enemy and the player, each pointing back at its node.
  void Bodies(CPropPatrollingEnemy* e) {
    // Only the node pointers are filled in. Call this again for each new enemy, or Touch would
    // still report the previous one.
    memset(bodies, 0, sizeof bodies);
    bodies[0].feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(e);
    bodies[1].feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(player);
  }
  /// A touch between the enemy and the node of the second body, the first record's normal y as given.
  int Touch(float normalY) {
    // One contact record, zero but for its normal. In the tests below a normal y of -0.8 counts as
    // a touch on the head and 0 as one from the side.
    _TBSimulationCollision c;
    memset(&c, 0, sizeof c);
    c.collision.normal[1] = normalY;
    c.collision.normal[3] = 1.0f;
    return CPropPatrollingEnemy::EnemyColCallback(nullptr, &bodies[0], &bodies[1], &c, 1);
  }
  _TBBody bodies[2];
};

TEST_F(PatrollingEnemy, ASplinePatrolWithoutASplineStandsInIdle) {
  TestEnemy* e = Enemy("grunt");
  // The class asks for a spline loop but no spline is given, so Fix has to fall back to no patrol
  // at all.
  Info(e)->patrolStyle = EPSEENEMY_PATROL_TYPES_SPLINE_LOOP;
  Fix(e);
  EXPECT_EQ(e->m_ePatrolType, EPSEENEMY_PATROL_TYPES_NONE);
  EXPECT_EQ(StateName(e), "Idle");
  EXPECT_EQ(e->anims.back(), Crc(ESTRINGCRC_ANIM_BREATHE));
}

TEST_F(PatrollingEnemy, WithoutPointsItNeverListsAndAttacksInRangeWithPointsItJoinsTheList) {
  Place(player, 300.0f, 0.0f, 0.0f);
  TestEnemy* loner = Enemy("loner");
  // Zero points is what shuts an enemy out of the attack list; the flag is already set after Fix.
  Info(loner)->priorityPoints = 0;
  Fix(loner);
  EXPECT_TRUE(loner->m_boExcludeFromList);
  TestEnemy* member = Enemy("member", 0.0f, 10.0f);
  Fix(member);
  // One frame is enough for the loner, which decides for itself. The member has only joined the
  // list by then and attacks a frame later, once the list has shared out its points.
  Frames(1, {loner, member});
  EXPECT_TRUE(loner->m_boAttacking);
  EXPECT_FALSE(loner->m_boInList);
  EXPECT_EQ(StateName(loner), "Attack");
  EXPECT_TRUE(member->m_boInList);
  EXPECT_EQ(List()->m_nNoofEnemiesInList, 1);
  Frames(1, {loner, member});
  EXPECT_EQ(StateName(member), "Attack") << "the list's share-out (2 of 10 points)";
  // Out of range: neither notices.
  TestEnemy* far = Enemy("far", -400.0f, 0.0f);
  // It stands at x = -400 and the player at x = 300, so they are 700 apart.
  Fix(far);
  Frames(2, {far});
  EXPECT_FALSE(far->m_boAttacking);
  EXPECT_FALSE(far->m_boInList);
}

TEST_F(PatrollingEnemy, EachDamagingHitCostsOneUnitOrOneArmourPieceAndASecondOfInvulnerability) {
  TestEnemy* e = Enemy("grunt");
  Info(e)->hitpoints = 3;
  Fix(e);
  // An eighth of a second is exact in binary, so eight updates add up to exactly 1.0 with no
  // rounding at the limit.
  CFSystem::deltaTSeconds = 0.125f;
  Hit(e, EPSEHIT_TYPE_PLAYER_MELEE, 5.0f);
  EXPECT_EQ(e->m_fHealth, 2.0f) << "damage 5.0 removes one unit";
  EXPECT_EQ(StateName(e), "Hit");
  const struct {
    int frames;  // of 1/8 s since the last damaging hit
    float health;
  } rows[] = {{4, 2.0f}, {4, 1.0f}};  // 0.5 s: ignored; 1.0 s: counts
  // The rows follow on from each other: four updates reach 0.5 s and the hit is ignored, four more
  // reach 1.0 s and health drops from 2 to 1. The ignored hit must therefore not restart the
  // second.
  for (const auto& r : rows) {
    for (int i = 0; i < r.frames; ++i) e->Update();
    Hit(e, EPSEHIT_TYPE_PLAYER_MELEE, 1.0f);
    EXPECT_EQ(e->m_fHealth, r.health);
  }
  // An armour piece comes off instead of health.
  CPropMeleeEnemyArmour* piece = AddBare(new ("File", 0, 0x1001) CPropMeleeEnemyArmour(), "helmet");
  // Put on by hand, slot and count together, since this enemy was fixed without armour.
  e->m_pxArmourPiece[0] = piece;
  e->m_nNumberOfArmourPieces = 1;
  e->m_fInvulnTime = 0.0f;
  // The earlier hit locked the state; unlocked here so that the next one can change it.
  e->m_xStateSystem.m_boLockState = 0;
  g_scriptCallLog.Clear();
  Hit(e, EPSEHIT_TYPE_PLAYER_PROJECTILE);
  EXPECT_EQ(e->m_fHealth, 1.0f);
  EXPECT_EQ(e->m_nNumberOfArmourPieces, 0);
  EXPECT_TRUE(piece->m_boReleased) << "the piece comes off";
  // Other hit kinds do nothing; the last unit kills.
  e->m_fInvulnTime = 0.0f;
  // The invulnerability has just been cleared, so it is the kind of hit, not the timer, that
  // leaves the health at 1 despite a damage of 5.
  e->Hit(EPSEHIT_TYPE_HAZARD_TRIP, player, nullptr, nullptr, 5.0f);
  EXPECT_EQ(e->m_fHealth, 1.0f);
  e->m_xStateSystem.m_boLockState = 0;
  // The last unit goes from 1 to 0. The killing hit returns 1 and works without a force or an
  // impact point.
  EXPECT_EQ(e->Hit(EPSEHIT_TYPE_PLAYER_STOMP, player, nullptr, nullptr, 1.0f), 1);
  Apply(e);
  EXPECT_EQ(StateName(e), "FATALITY!");
  EXPECT_TRUE(e->m_boDefeated);
}

TEST_F(PatrollingEnemy, APuffBlowsItAndAMeleeHitStaggersItThenItGoesForThePlayer) {
  const struct {
    EPSEHitType type;
    EGlobalStringCRC anim;
    EFAnimLoopStyle loop;
  } rows[] = {{EPSEHIT_TYPE_PLAYER_PUFF, ESTRINGCRC_ANIM_BLOWN, EFANIMLOOPSTYLE_SEGMENT},
              {EPSEHIT_TYPE_PLAYER_MELEE, ESTRINGCRC_ANIM_HIT, EFANIMLOOPSTYLE_NONE}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE((int)r.type);
    // A new enemy for each row, so the second hit does not fall into the first one's
    // invulnerability or locked state.
    TestEnemy* e = Enemy(("grunt" + std::to_string(n++)).c_str());
    Info(e)->hitpoints = 3;
    Fix(e);
    Hit(e, r.type);
    EXPECT_EQ(e->anims.back(), Crc(r.anim));
    EXPECT_EQ(e->loops.back(), r.loop);
    EXPECT_TRUE(e->m_xStateSystem.m_boLockState);
    // Long enough for either reaction to run out; the lock has to be released on the way, or the
    // enemy could not leave for Attack.
    Frames(70, {e});  // the blown second, or the hit that no actor plays
    EXPECT_EQ(StateName(e), "Attack") << "forced, list or no list";
    EXPECT_FALSE(e->m_xStateSystem.m_boLockState);
  }
}

TEST_F(PatrollingEnemy, ARiderIsThrownOffByItsFirstHitUnhurt) {
  TestEnemy* e = Enemy("rider");
  Info(e)->hitpoints = 2;
  // The attachment must be there, with its class, before Fix, which is when the enemy takes it up
  // as its ride.
  CPropEnemyAttachment* unicycle = AddBare(new ("File", 0, 0x1001) CPropEnemyAttachment(), "unicycle", e);
  unicycle->entityClass = new ("File", 0, 0x1001) CIECEnemyAttachment();
  Fix(e);
  ASSERT_EQ(e->m_pxAttachment, unicycle);
  EXPECT_TRUE(e->m_boUseAttachment);
  // The same walk request gives a different animation while riding; the enum is looked up in
  // another table.
  e->PlayAnimByEnum(EPATROLLING_ENEMY_ANIM_WALK, EFANIMLOOPSTYLE_SEGMENT);
  EXPECT_EQ(e->anims.back(), Crc(ESTRINGCRC_ANIM_UNI_WALK)) << "the riding table";
  Hit(e, EPSEHIT_TYPE_PLAYER_MELEE);
  EXPECT_EQ(e->m_fHealth, 2.0f);
  EXPECT_EQ(StateName(e), "Hit");
  EXPECT_EQ(e->anims.back(), Crc(ESTRINGCRC_ANIM_UNI_FALL));
  EXPECT_FALSE(e->m_boUseAttachment);
  EXPECT_TRUE(e->m_boDismounting);
  EXPECT_TRUE(unicycle->m_boFalling);
  // Even with the lock taken away the second hit costs nothing, so the protection does not come
  // from the locked state.
  e->m_xStateSystem.m_boLockState = 0;
  Hit(e, EPSEHIT_TYPE_PLAYER_MELEE);
  EXPECT_EQ(e->m_fHealth, 2.0f) << "ignored while dismounting";
  unicycle->Update();
  EXPECT_FALSE(unicycle->nodeFlags.visible) << "the fall has played: hidden";
}

TEST_F(PatrollingEnemy, TouchesReboundOrDamageThePlayerByStyleAndTheContactSoundAlwaysPlays) {
  // The hit column is the tail of the expected log line: hit type, the enemy's name, force, impact
  // and damage. Damaging rows expect type 11 with damage 1, rebounds type 19 with damage 0. With
  // the player invulnerable, a damaging style falls back to the rebound.
  const struct {
    EPSEContactReactionType style;
    float normalY;
    float invulnerable;
    const char* hit;  // the player's hit type and damage, or none
  } rows[] = {
      {EPSECONTACT_REACTION_TYPE_HEAD_REBOUND, -0.8f, 0.0f, "19, %08X, -800 0 0, impact, 0"},
      {EPSECONTACT_REACTION_TYPE_HEAD_REBOUND, 0.0f, 0.0f, nullptr},
      {EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND, 0.0f, 0.0f, "19, %08X, -800 0 0, impact, 0"},
      {EPSECONTACT_REACTION_TYPE_HEAD_REBOUND_AND_DAMAGE, -0.8f, 0.0f, "11, %08X, -800 0 0, impact, 1"},
      {EPSECONTACT_REACTION_TYPE_HEAD_REBOUND_AND_DAMAGE, -0.8f, 1.0f, "19, %08X, -800 0 0, impact, 0"},
      {EPSECONTACT_REACTION_TYPE_HEAD_REBOUND_AND_DAMAGE, 0.0f, 0.0f, nullptr},
      {EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND_AND_DAMAGE, 0.0f, 0.0f, "11, %08X, -800 0 0, impact, 1"},
  };
  Place(player, 10.0f, 0.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  // An arbitrary value that is easy to find again in the log, as 00C0FFEE.
  Info(e)->contactSound.attributeCRC = 0xC0FFEEu;
  Fix(e);
  Bodies(e);
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string((int)r.style) + " at " + std::to_string(r.normalY));
    // Set on the enemy itself after Fix, so one enemy serves all the rows.
    e->m_eContactReactionType = r.style;
    player->m_fInvulnerable = r.invulnerable;
    g_scriptCallLog.Clear();
    EXPECT_EQ(Touch(r.normalY), 1);
    // The row's text has its own %08X, filled with the enemy's name, so the expected line is
    // formatted in two parts.
    if (r.hit)
      EXPECT_EQ(Count(gametest::F("CPropMainCharacter::Hit(%08X, ", gametest::N("player")) +
                      gametest::F(r.hit, gametest::N("grunt"))),
                1);
    else
      EXPECT_EQ(Count("CPropMainCharacter::Hit"), 0);
    // Checked for every row, including those where the player is not hit at all.
    EXPECT_EQ(Count("CFSoundContext::PlaySoundPositional(00C0FFEE, 255, 0 0 0, 300, 3000"), 1);
  }
}

// A damaging touch starts the contact effect on the player; an electric one arcs on to the player, 50
// above its origin, and its class names the player as the node it is attached to.
TEST_F(PatrollingEnemy, AnElectricContactEffectArcsOnToThePlayer) {
  CFxElectric* arc = Add(new ("File", 0, 0x1001) CFxElectric(), "zap", {0});
  CIECElectricEffect* arcClass = new ("File", 0, 0x1001) CIECElectricEffect();
  arc->entityClass = arcClass;
  Pool("zap");
  Place(player, 10.0f, 0.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  // The effect is named by its CRC in the class, so the arc has to be added under that name.
  Info(e)->contactDamageEffect.nodeCrc = gametest::N("zap");
  Fix(e);
  Bodies(e);
  e->m_eContactReactionType = EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND;
  Touch(0.0f);
  EXPECT_EQ(arc->m_pxEndPoint, nullptr) << "a rebound starts no effect";
  e->m_eContactReactionType = EPSECONTACT_REACTION_TYPE_ALL_CONTACT_REBOUND_AND_DAMAGE;
  Touch(0.0f);
  // The end point is the player's own transform, not a copy of its position, so the arc follows
  // the player.
  EXPECT_EQ(arc->m_pxEndPoint, player->transform);
  EXPECT_EQ(arc->m_fEndYOffset, 50.0f);
  EXPECT_EQ(arcClass->attachedTo.nodePtr, player);
  // Lets go of the player's transform before the fixture takes the nodes down.
  arc->SetEndPoint(nullptr, 0.0f);
}

TEST_F(PatrollingEnemy, ADeadBodyPopsFiveSecondsAfterDeathOrTheFrameAfterATouchPastHalfASecond) {
  CFSystem::deltaTSeconds = 0.125f;
  // Five seconds are 40 frames of 1/8 s, and the body goes on the next, 41. A touch at frame 2
  // (0.25 s) is too early to matter; one at frame 5 (0.625 s) is past half a second, so the body
  // goes at frame 6.
  const struct {
    const char* what;
    int touchAfter;  // frames of 1/8 s after death; -1 never
    int popsAfter;   // frames after death when it is gone
  } rows[] = {{"never touched", -1, 41}, {"touched at 0.25 s", 2, 41}, {"touched at 0.625 s", 5, 6}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TestEnemy* e = Enemy(("body" + std::to_string(n++)).c_str());
    Info(e)->numberOfPickups = 2;
    Fix(e);
    Bodies(e);
    e->KillEnemy();
    Apply(e);
    int gone = -1;
    for (int f = 1; f <= 50 && gone < 0; ++f) {
      Step(e);
      // The touch comes after the frame's step, so it can only show in the next one.
      if (f == r.touchAfter) Touch(0.0f);
      if (!e->nodeFlags.enabled) gone = f;
    }
    EXPECT_EQ(gone, r.popsAfter);
    EXPECT_FALSE(e->nodeFlags.visible);
    EXPECT_FALSE(e->m_xStateSystem.m_boLockState);
  }
}

TEST_F(PatrollingEnemy, ADeathBoxKillsOnce) {
  TestEnemy* e = Enemy("grunt");
  Fix(e);
  // Fix has signed the enemy up with the level's trigger box manager for death boxes.
  EXPECT_TRUE(e->m_xTriggerCallbackData.exTriggerTypes.bDeathbox);
  EXPECT_EQ(e->m_xTriggerCallbackData.m_list, &level->m_pxTriggerBoxManager->m_xCallbackData);
  CPropPatrollingEnemy::InTriggerBoxCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_DEATHBOX, e, e, nullptr);
  Apply(e);
  EXPECT_EQ(StateName(e), "FATALITY!");
  EXPECT_EQ(e->m_fHealth, -1.0f);
  EXPECT_FALSE(e->m_xTriggerCallbackData.exTriggerTypes.bDeathbox) << "no longer listens to death boxes";
  // The second call must add no animation, which would show the death starting over.
  const int anims = (int)e->anims.size();
  CPropPatrollingEnemy::InTriggerBoxCallback(ETRIGGERSTATE_INBOX_PERFORMACTION, EPSETRIGGER_TYPE_DEATHBOX, e, e, nullptr);
  Apply(e);
  EXPECT_EQ((int)e->anims.size(), anims) << "dead already: nothing new";
}

TEST_F(PatrollingEnemy, ReleasedFromAHoldItStartsNoAttackOfItsOwnForOnePointTwoSeconds) {
  Place(player, 100.0f, 0.0f, 0.0f);
  TestEnemy* e = Enemy("grunt");
  // Without points it attacks on its own, so the delay measured below is not a wait for the attack
  // list.
  Info(e)->priorityPoints = 0;
  e->actorResource = new ("File", 0, 0x1001) proptest::StillActor();
  const float box[3] = {0.0f, 0.0f, 0.0f};
  static_cast<proptest::StillActor*>(e->actorResource)->Arrive(box, box);  // the hold needs an instance
  Fix(e);
  // Holding and releasing are both requests, and each needs Apply before m_boHeld changes.
  e->PrepareForHoldState(PATROLLING_ENEMY_HOLD_FLAG);
  Apply(e);
  EXPECT_TRUE(e->m_boHeld);
  EXPECT_EQ(StateName(e), "Idle");
  e->PrepareForHoldState(0);
  Apply(e);
  EXPECT_FALSE(e->m_boHeld);
  EXPECT_FLOAT_EQ(e->m_fFriendlyTime, 1.2f);
  CFSystem::deltaTSeconds = 0.1f;
  int attackedAt = -1;
  for (int f = 1; f <= 20 && attackedAt < 0; ++f) {
    Step(e);
    // This is the attack state's own flag, set when it swings; the enemy can be in Attack well
    // before that.
    if (e->m_xStates.xAttack.m_boAttacking) attackedAt = f;
  }
  EXPECT_EQ(StateName(e), "Attack") << "it goes for the player at once";
  // 1.2 s at 0.1 s a frame is 12 frames. The upper bound of 14 leaves room for rounding, as 0.1 is
  // not exact in binary, and if it never swings the -1 fails here.
  EXPECT_GE(attackedAt, 12) << "but swings only after 1.2 s";
  EXPECT_LE(attackedAt, 14);
}

}  // namespace
