// The enemies' script actions: the three projectile actions (where from, which way, which type), the
// hit node, the shield slam's reach, inflating, re-spawning a group and a new patrol mesh.
#include <signal.h>

#include "Enemies/CPropArmouredEnemy.h"
#include "Enemies/CPropBurstingEnemy.h"
#include "Enemies/CPropSpittingEnemy.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "bMaths/quat.h"
#include "host/plhost.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "kinds_support.h"
#include "qexp_Projectile.h"
#include "qftest.h"
#include "qfscriptcalllog.h"

using namespace enemytest;
using gametest::Nd;

// Runs the enemies' script actions one at a time with RunAction and checks what each leaves
// behind: a projectile in flight, changed enemy fields or lines in the call log. The fixture
// stocks the level's projectile manager with three pools of one, and a test that fires reads the
// shot back through FiredType, which also empties the pools. Actions that work from an animation
// event need PlayEventAt first; its parameters are global and hold for later actions until
// TearDown clears them. An enemy's class values are set before Fix, and values Fix could overwrite
// after it.
static qftools::WsActionEntry E(const char* action) { return qftools::WsActionEntry(action); }

namespace {

class EnemyActions : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    // A pool of one projectile of each kind a test fires.
    CProjectileManager* projectiles = level->m_pxProjectileManager;
    // The index in this list is the pool's slot in the manager and in shots, so the three must
    // keep the same order for FiredType to name the right projectile.
    const int types[3] = {EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE,
                          EPSEPROJECTILE_TYPE_ICE_RAY};
    for (int slot = 0; slot < 3; ++slot) {
      shots[slot] = AddBare(new ("File", 0, 0x1001) CPropProjectile(), ("shot" + std::to_string(slot)).c_str());
      CIECProjectile* c = new ("File", 0, 0x1001) CIECProjectile();
      // The type lives on the entity class, and FiredType reads it back from there rather than
      // from the slot number.
      c->projectilePSD.type = (EPSEProjectileType)types[slot];
      shots[slot]->entityClass = c;
      projectiles->m_apxProjectilePalette[slot] = shots[slot];
      projectiles->m_anMaxProjectilesOfType[slot] = 1;
      // Each projectile starts on its pool's free list; FiredType looks at the active lists, so a
      // projectile counts as fired only once it has moved from one to the other.
      projectiles->m_axFreeProjectiles[slot].AddEntry(shots[slot], 1);
    }
    projectiles->m_nProjectilesTypes = 3;
  }
  void TearDown() override {
    level->m_pxProjectileManager->DestroyAllProjectiles();
    level->m_pxProjectileManager->m_nProjectilesTypes = 0;
    // The event parameters are a global, so without this the next test would start with this one's
    // event and its node.
    fAnimEventParms = {};
    KindsTest::TearDown();
  }
  /// The type of the one projectile in flight (-1 for none), and that projectile.
  int FiredType(CPropProjectile** fired = nullptr) {
    CProjectileManager* projectiles = level->m_pxProjectileManager;
    int type = -1;
    // Should several pools have a projectile in flight, the highest slot wins.
    for (int slot = 0; slot < 3; ++slot)
      if (projectiles->m_axActiveProjectiles[slot].GetNumEntries()) {
        type = (int)static_cast<CECProjectile*>(shots[slot]->entityClass)->projectilePSD.type;
        if (fired) *fired = shots[slot];
      }
    // Emptying the pools lets the next call report only a later shot. The projectile handed out
    // through fired is still held by shots, and the tests read its transforms after this.
    projectiles->DestroyAllProjectiles();
    return type;
  }
  /// The height of the direction a projectile's orientation fires along (the manager's half turn
  /// about y changes no height).
  static float Rise(CPropProjectile* p) {
    float d[4], tilt = 0.0f;
    // Reads the next transform, not the current one, because no frame is run between the shot and
    // the check.
    bmVanillaQuatToDirection(d, p->nextTransform->orientation, &tilt);
    return d[1];
  }
  CPropProjectile* shots[3] = {};
};

TEST_F(EnemyActions, TheForwardShotsTypeIsTheCharactersOwnElseByTheLevelsGameType) {
  TestEnemy* grunt = Enemy("grunt");
  // The ice ray is neither of the two fallback types, so the first row can pass only if the
  // character's own type was used.
  Info(grunt)->projectileType = EPSEPROJECTILE_TYPE_ICE_RAY;
  CPropGameObject* cannon = Prop<CPropGameObject>("cannon");
  const struct {
    const char* what;
    CFWorldNode* node;
    EPSEGameType game;
    int type;
  } rows[] = {{"a character's own", grunt, EPSEGAMETYPE_PLATFORM, EPSEPROJECTILE_TYPE_ICE_RAY},
              {"a platform level's spit", cannon, EPSEGAMETYPE_PLATFORM, EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE},
              {"elsewhere the enemy shot", cannon, (EPSEGameType)(EPSEGAMETYPE_PLATFORM + 1),
               EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1}};
  // One event serves all three rows, since running an action does not play a new one.
  PlayEventAt(0, 50, 0, 0, 0, 0);
  for (const auto& r : rows) {
    // Set anew for each row, as the last row leaves the platform type that the fixture gave the
    // level.
    level->m_eGameType = r.game;
    RunAction(E("FireProjectileForwards"), r.node);
    EXPECT_EQ(FiredType(), r.type) << r.what;
  }
}

TEST_F(EnemyActions, AHorizontalForwardShotFromASlopeFliesLevel) {
  TestEnemy* grunt = Enemy("grunt");
  Info(grunt)->projectileType = EPSEPROJECTILE_TYPE_ICE_RAY;
  // Half a unit up for each unit forward, a climb of about 27 degrees.
  const float pitched[4] = {0.0f, 0.5f, 1.0f, 1.0f};
  bmVanillaDirectionToQuat(grunt->transform->orientation, pitched, 0.0f);
  // The grunt stands at the origin, so the 10 and 50 expected below can come only from the event
  // and not from the enemy.
  PlayEventAt(0, 50, 0, 10, 0, 0);
  // Stays null if nothing was fired, which is why the type is checked with ASSERT before the shot
  // is read.
  CPropProjectile* shot = nullptr;
  RunAction(E("FireProjectileForwards").Set("horizontalShot", {1}), grunt);
  ASSERT_EQ(FiredType(&shot), EPSEPROJECTILE_TYPE_ICE_RAY);
  EXPECT_NEAR(Rise(shot), 0.0f, 1e-5f);
  EXPECT_EQ(shot->transform->position[0], 10.0f) << "from the event's node";
  EXPECT_EQ(shot->transform->position[1], 50.0f);
  Info(grunt)->projectileType = EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1;  // a pool not yet used
  RunAction(E("FireProjectileForwards"), grunt);
  ASSERT_EQ(FiredType(&shot), EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1);
  // The pitch of 0.5 over 1 has a unit height of 0.5 / sqrt(1.25), about 0.45, well past 0.3. The
  // absolute value accepts either sign.
  EXPECT_GT(fabsf(Rise(shot)), 0.3f) << "without it, along the enemy's pitch";
}

TEST_F(EnemyActions, ShotsAtTheTargetAndAtThePlayerLookBackFromWhereTheyAim) {
  // The player is at z 100 and the spitter's target at z -100, so a shot aimed at the wrong one
  // would face the opposite way and fail.
  Place(player, 0.0f, 0.0f, 100.0f);
  CPropSpittingEnemy* spitter = AddBare(new ("File", 0, 0x1001) CPropSpittingEnemy(), "spitter");
  CIECSpittingEnemy* spit = new ("File", 0, 0x1001) CIECSpittingEnemy();
  EXPECT_EQ(spit->projectileType, EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE) << "the class's own default";
  spit->projectileType = EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1;  // told apart from the spit below
  spitter->entityClass = spit;
  Place(spitter, 0.0f, 0.0f, 0.0f);
  Fix(spitter);
  spitter->m_vProjectileTarget[0] = 0.0f, spitter->m_vProjectileTarget[2] = -100.0f;
  PlayEventAt(0, 0, 0, 0, 0, 0);
  CPropProjectile* shot = nullptr;
  RunAction(E("FireProjectileAtTarget").Set("targetOffset", {0, 0, 0, 1}), spitter);
  ASSERT_EQ(FiredType(&shot), EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1) << "the enemy's own type";
  // From the target back to the shooter: 0 - (-100) gives z 100.
  float expected[4], back[4] = {0.0f, 0.0f, 100.0f, 1.0f};
  bmVanillaDirectionToQuat(expected, back, 0.0f);
  // A half turn about y as x, y, z, w: the sine of 90 degrees is 1 and its cosine 0.
  const float halfTurnY[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  float turned[4];
  bmVanillaQuatMultiply(turned, halfTurnY, expected);
  // Compared component by component, so a quaternion of opposite sign would fail even though it is
  // the same rotation.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(shot->nextTransform->orientation[k], turned[k], 1e-5f);
  CPropGameObject* turret = Prop<CPropGameObject>("turret");
  RunAction(E("FireProjectileAtPlayer").Set("offset", {0, 0, 0, 1}), turret);
  ASSERT_EQ(FiredType(&shot), EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE) << "not a character: the spit";
  // The player is at z 100, so looking back from there gives 0 - 100.
  float towards[4] = {0.0f, 0.0f, -100.0f, 1.0f};
  bmVanillaDirectionToQuat(expected, towards, 0.0f);
  bmVanillaQuatMultiply(turned, halfTurnY, expected);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(shot->nextTransform->orientation[k], turned[k], 1e-5f);
}

// A world script that gives the shot at a target to anything but a platform enemy is wrong as authored:
// the game stops on the fatal screen with the action's message, and the run ends as a failure.
TEST_F(EnemyActions, AShotAtTheTargetFromAnythingButAPlatformEnemyStopsTheGame) {
  CPropGameObject* turret = Prop<CPropGameObject>("turret");
  // EXPECT_EXIT runs this in a child process, so the started host, the signal and the exit do not
  // reach the other tests.
  auto shootFromTheTurret = [this, turret] {
    // A headless host already asked to end: the fatal screen then ends the run at once.
    std::string out = qftest::MakeTempDir("enemy_fatal");
    static char prog[] = "quillfin", headless[] = "--headless", outOption[] = "--out";
    char* argv[] = {prog, headless, outOption, out.data(), nullptr};
    int argc = 4;
    PLHostStart(&argc, argv);
    raise(SIGINT);
    RunAction(E("FireProjectileAtTarget"), turret);
    // Reached only if the action returns; exit code 0 then fails the test, which wants 1.
    _exit(0);
  };
  EXPECT_EXIT(shootFromTheTurret(), ::testing::ExitedWithCode(1),
              "fuFatalError: FireProjectileAtTarget can only be used on entity class Platform Enemy");
}

TEST_F(EnemyActions, TheHitNodeIsTheEventsNodeAndInflatingSetsTheBubbleWobbling) {
  TestEnemy* grunt = Enemy("grunt");
  Fix(grunt);
  PlayEventAt(0, 0, 0, 0, 0, 0);
  RunAction(E("EnableEnemyAttack").Set("enableAttack", {1}).Set("nodeRadius", {30}).Set("damage", {2}).Set("hitForce", {4}),
            grunt);
  EXPECT_TRUE(grunt->m_pxHitNode.m_boEnabled);
  EXPECT_EQ(grunt->m_pxHitNode.m_pxNode, fAnimEventParms.fAnimEventActorNodeInstance);
  EXPECT_EQ(grunt->m_pxHitNode.m_fRadius, 30.0f);
  EXPECT_EQ(grunt->m_pxHitNode.m_nDamage, 2);
  // Switching off needs no radius, damage or force.
  RunAction(E("EnableEnemyAttack").Set("enableAttack", {0}), grunt);
  EXPECT_FALSE(grunt->m_pxHitNode.m_boEnabled);
  CPropBurstingEnemy* bomb = AddBare(new ("File", 0, 0x1001) CPropBurstingEnemy(), "bomb");
  bomb->entityClass = new ("File", 0, 0x1001) CIECBurstingEnemy();
  Fix(bomb);
  // The bubble is expected to reach this scale in the one action, with no frame run in between.
  bomb->m_pxBurstingStates->xInflate.m_fKaboomScale = 60.0f;
  RunAction(E("InflateBurstingEnemy"), bomb);
  EXPECT_EQ(bomb->m_fCurrentBubbleSize, 60.0f);
  EXPECT_EQ(bomb->m_fBubbleWobbleSize, 10.0f);
}

TEST_F(EnemyActions, AShieldSlamHitsWithin220AcrossAnd80UpOrDown) {
  CPropArmouredEnemy* knight = AddBare(new ("File", 0, 0x1001) CPropArmouredEnemy(), "knight");
  knight->entityClass = new ("File", 0, 0x1001) CIECArmouredEnemy();
  Place(knight, 0.0f, 100.0f, 0.0f);
  Fix(knight);
  // Each miss breaks one limit only: 200 across is within 220 but 100 down is past 80, while 230
  // across is too far at equal height. Heights are relative to the knight's 100, so 170 is 70
  // above.
  const struct {
    const char* what;
    float px, py;
    int hits;
  } rows[] = {{"150 away at the same height", 150.0f, 100.0f, 1},
              {"200 away, 100 below", 200.0f, 0.0f, 0},
              {"230 away at the same height", 230.0f, 100.0f, 0},
              {"100 away, 70 above", 100.0f, 170.0f, 1}};
  for (const auto& r : rows) {
    // The counts below cover the whole log, so each row has to start with an empty one.
    g_scriptCallLog.Clear();
    Place(player, r.px, r.py, 0.0f);
    PlayEventAt(0, 0, 0, 0, 40, 0);  // the shield's node, above the enemy's feet
    RunAction(E("ArmouredShieldSlam"), knight);
    EXPECT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_EXPLOSION), r.hits) << r.what;
    // The camera shakes once for every slam, including the two that miss.
    EXPECT_EQ(Count("CFCameraContext::Wobble(15, 0.5, 2, 4)"), 1) << r.what;
  }
  g_scriptCallLog.Clear();
  Place(player, 150.0f, 100.0f, 0.0f);
  RunAction(E("ArmouredShieldSlam"), knight);
  ASSERT_EQ(PlayerHits(EPSEHIT_TYPE_ENEMY_EXPLOSION), 1);
  // Count matches the start of a call, but this text runs to the closing bracket and so pins every
  // argument.
  EXPECT_EQ(Count("CPropMainCharacter::Hit(" + Hex(gametest::N("player")) + ", 15, " + Hex(gametest::N("knight")) +
                  ", -10 0 0, impact, 1)"),
            1)
      << "pushed away along the ground";
}

TEST_F(EnemyActions, ReSpawnGroupResetsOnlyTheGroupsCharacters) {
  TestEnemy* grunt = Enemy("grunt", 10.0f, 0.0f);
  Info(grunt)->hitpoints = 3;
  Fix(grunt);
  CPropGameObject* crate = Prop<CPropGameObject>("crate");
  Place(crate, 5.0f, 0.0f, 0.0f);
  CFWorldNodeGroup* group = AddBare(new ("File", 0, 0x1001) CFWorldNodeGroup(), "squad");
  group->nodePtrs = (CFWorldNode**)bkHeapAlloc(3 * sizeof(CFWorldNode*), "File", 0, 0x1001);
  // The empty middle entry makes the action pass over a null node and still go on to the crate
  // behind it.
  group->nodePtrs[0] = grunt, group->nodePtrs[1] = nullptr, group->nodePtrs[2] = crate;
  // The last used item is an index and the first free one lies just past it: 2 and 3 for a full
  // group of three.
  group->maxGroupItems = 3, group->lastUsedItem = 2, group->firstFreeItem = 3;
  grunt->m_fHealth = 1.0f;
  grunt->EnableNode(0);
  Place(grunt, 400.0f, 0.0f, 0.0f);
  // Moved off its starting 5, so a reset of the crate would show as a change from 99.
  Place(crate, 99.0f, 0.0f, 0.0f);
  RunAction(E("ReSpawnGroup").Set("group", {Nd("squad")}));
  EXPECT_EQ(grunt->m_fHealth, 3.0f);
  EXPECT_TRUE(grunt->nodeFlags.enabled);
  EXPECT_EQ(crate->transform->position[0], 99.0f) << "not a character: left alone";
}

TEST_F(EnemyActions, ANewMeshForARandomPatrollerGivesItANewRouteAtOnce) {
  CNavMeshBase* first = Mesh("first", -100.0f, -100.0f, 100.0f, 100.0f);
  // The meshes share no ground: the first ends at x 100 and this one begins at 1000, so a route
  // point's x alone tells which mesh it is on.
  CNavMeshBase* second = Mesh("second", 1000.0f, 1000.0f, 1200.0f, 1200.0f);
  TestEnemy* e = Enemy("walker");
  Info(e)->patrolStyle = EPSEENEMY_PATROL_TYPES_RANDOM;
  Info(e)->navMesh.nodeCrc = gametest::N("first");
  Fix(e);
  ASSERT_EQ(StateName(e), "Random Patrol");
  ASSERT_EQ(e->m_pxNavMesh, first);
  RunAction(E("SetEnemyNavmesh").Set("enemy", {Nd("walker")}).Set("navMesh", {Nd("second")}));
  EXPECT_EQ(e->m_pxNavMesh, second);
  float point[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Accepts a route point at index 1 or, failing that, at index 0; whichever call succeeds first
  // fills point.
  ASSERT_TRUE(e->GetNavMeshPointPos(1, point) || e->GetNavMeshPointPos(0, point));
  EXPECT_GE(point[0], 1000.0f) << "the new route is on the new mesh";
  RunAction(E("SetEnemyNavmesh").Set("enemy", {Nd("walker")}));
  EXPECT_EQ(e->m_pxNavMesh, second) << "without a mesh nothing changes";
}

}  // namespace
