// The projectile manager and the projectiles: the pool of a kind, restarts of the oldest, the limits
// on kinds and clones, hits (never the owner), deflection, homing, weave settling, lifetimes, a second
// destroy, and the collision groups of each kind of shot.
#include <math.h>

#include <string>
#include <vector>

#include "../Props/prop_support.h"
#include "Enemies/CPropRoofTopProjectile.h"
#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "bCollision/body.h"
#include "bCollision/simulationContact.h"
#include "feCore/CFMovingTransform.h"
#include "frRuntime/Runtime.h"
#include "frRuntime/TFAttachmentInfo.h"
#include "Player/CCharacterControlFlyingProfile.h"
#include "Player/CPropMainCharacter.h"
#include "Props/CPropCharacter.h"

namespace {

/// A prop that notes the hits it takes.
class Target : public CPropBase {
 public:
  // Both float pointers are ignored, so a test may pass whatever it likes for them. The values of
  // the latest hit overwrite the earlier ones, while hits keeps the running total.
  int Hit(EPSEHitType type, CPropBase* by, float*, float*, float damage) override {
    ++hits;
    lastType = type, lastBy = by, lastDamage = damage;
    return 1;
  }
  int hits = 0;
  // Starts on a type other than the EPSEHIT_TYPE_ENEMY_PROJECTILE that the collision test expects,
  // so that check can't pass unless a hit really arrived.
  EPSEHitType lastType = EPSEHIT_TYPE_PLAYER_MELEE;
  CPropBase* lastBy = nullptr;
  float lastDamage = 0.0f;
};

// The fixture works in a fixed order: Template() registers each kind, manager->PostScriptParse()
// then clones the templates into the free lists, and after that Fire() can hand out shots. A
// template made after PostScriptParse() would have no clones to fire.
class Projectiles : public proptest::PropTest {
 protected:
  void SetUp() override {
    PropTest::SetUp();
    // The factory is looked up first because TearDown() doesn't unregister it, so a later test in
    // the same process may find it already there.
    if (!frFindNodeFactory(bkStringCRC("CPropProjectile", 0)))
      frRegisterNodeFactory("CPropProjectile", []() -> CFWorldNode* { return new ("File", 0, 0x1001) CPropProjectile(); });
    manager = level->m_pxProjectileManager;
    // The global must name the same manager as the level, so that code reaching the pool through
    // g_globalData and the test's own calls work on the same lists.
    g_globalData.m_pxProjectileManager = manager;
  }
  void TearDown() override {
    // Cleared before the base class tears down, so that the global doesn't outlast the manager it
    // points to.
    g_globalData.m_pxProjectileManager = nullptr;
    PropTest::TearDown();
  }
  /// A template of the kind with maxActive copies, registered by its fix-up.
  CPropProjectile* Template(const char* name, int type, int maxActive, float lifetime = 5.0f) {
    CPropProjectile* p = AddBare(new ("File", 0, 0x1001) CPropProjectile(), name);
    // The node is built directly rather than through the factory, so its class name is filled in
    // by hand. It has to match the name registered in SetUp() for clones of the same class to be
    // made from it.
    p->nodeClassNameCrc = bkStringCRC("CPropProjectile", 0);
    CIECProjectile* c = new ("File", 0, 0x1001) CIECProjectile();
    c->projectilePSD.type = (EPSEProjectileType)type;
    c->projectilePSD.maxActive = maxActive;
    c->projectilePSD.maxLifetime = lifetime;
    c->projectilePSD.fireVelocity[2] = 600.0f;  // ten units a frame
    c->projectilePSD.damage = 2.0f;
    p->entityClass = c;
    // The entity class with its kind and pool size must already hang on the node here, because the
    // fix-up is what registers the template. Both the first and the last pass number are included.
    for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) p->PostLoadFixup(level, pass);
    return p;
  }
  // Returns a reference into the entity class, so a write through it changes the settings
  // themselves. The cast is unchecked: p must carry a projectile entity class, as those from
  // Template() do.
  static _TFEProjectilePSD& Info(CPropProjectile* p) { return static_cast<CECProjectile*>(p->entityClass)->projectilePSD; }
  // Fires from (x, 0, 0) with the identity rotation, so the template's fire velocity stays along
  // +z. The result is null when the kind has no template, or when its pool is used up and always
  // is 0.
  CPropProjectile* Fire(int type, float x, int always = 0, int player = 0, CFWorldNode* owner = nullptr) {
    const float at[4] = {x, 0.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    return manager->Create(type, nullptr, at, q, always, player, 0, owner);
  }
  /// One frame: the update, then the projectile moved by its velocity as its body would move it.
  void Frame(CPropProjectile* p) {
    // The update comes first because it may turn the velocity, and the move has to use the turned
    // one. The projectile is updated directly, not through manager->Update(), so the caller steps
    // just this one shot.
    p->UpdateProjectile();
    const float* v = p->Velocity();
    for (int k = 0; k < 3; ++k) {
      // The velocity is already in units per frame, so no time step is applied. The current and
      // the next transform get the same position, so the next update sees the moved shot whichever
      // of them it reads.
      p->transform->position[k] += v[k];
      p->nextTransform->position[k] = p->transform->position[k];
    }
  }
  static float Speed(CPropProjectile* p) {
    const float* v = p->Velocity();
    // Velocity() is dereferenced unchecked, so p has to be a fired shot.
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  CProjectileManager* manager = nullptr;
};

TEST_F(Projectiles, AFourthRequestOfAPoolOfThreeFailsAndWithAlwaysCreateTheOldestRestartsAtTheNewPlace) {
  CPropProjectile* t = Template("shot", EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 3);
  manager->PostScriptParse();
  // The firing order matters: a goes first and is therefore the oldest, the one a forced fourth
  // request has to take over.
  CPropProjectile* a = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 1.0f);
  CPropProjectile* b = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 2.0f);
  CPropProjectile* c = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 3.0f);
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(a != t && b != t && c != t) << "clones, never the template";
  EXPECT_TRUE(a != b && b != c && a != c);
  ASSERT_TRUE(a->Velocity());
  EXPECT_EQ(a->nodeFlags.visible, 1);
  EXPECT_EQ(a->m_fDamage, 2.0f);
  // The template fires at 600 units a second, and 600 / 60 = 10.
  EXPECT_NEAR(Speed(a), 10.0f, 1e-4f) << "the entity-class speed per sixtieth";
  // With always left at 0, a request on an exhausted pool gives null and leaves the three flying
  // shots alone.
  EXPECT_EQ(Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 4.0f), nullptr);
  CPropProjectile* again = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 9.0f, 1);
  EXPECT_EQ(again, a) << "the oldest";
  EXPECT_EQ(a->transform->position[0], 9.0f);
  EXPECT_EQ(a->m_fTimeRunningSeconds, 0.0f);
  // The lists are indexed by the order in which kinds were registered, not by the kind's enum
  // value; the single template here has list 0. The restarted shot moves from the front of the
  // active list to its back, so the next forced request would take b.
  EXPECT_EQ(manager->m_axActiveProjectiles[0].GetLast(), static_cast<Util_CListEntry*>(a)) << "now the newest";
  EXPECT_EQ(Fire(EPSEPROJECTILE_TYPE_CANNONBALL, 0.0f, 1), nullptr) << "no template of the kind";
}

TEST_F(Projectiles, AnEleventhKindOrASecondTemplateOfAKindIsIgnoredAndClonesStopAt120) {
  CPropProjectile* first = Template("first", 0, 100);
  Template("second of kind 0", 0, 5);
  Template("many", 1, 50);
  // Kinds 0 and 1 are already in, so this loop asks for ten more, twelve in all. Kinds 2 to 9 fill
  // the ten places, and 10 and 11 are turned away.
  for (int kind = 2; kind < 12; ++kind) Template(("kind" + std::to_string(kind)).c_str(), kind, 1);
  EXPECT_EQ(manager->m_nProjectilesTypes, 10);
  // The first template of a kind keeps its place. Had the second one replaced it, the pool below
  // would hold 5 copies instead of 100.
  EXPECT_EQ(manager->m_apxProjectilePalette[0], first);
  manager->PostScriptParse();
  EXPECT_EQ(manager->m_axFreeProjectiles[0].GetNumEntries(), 100);
  // Pools are filled in the order of registration until the shared limit is reached: kind 0 takes
  // 100, kind 1 gets 20 of the 50 it asked for, and kind 2 gets none.
  EXPECT_EQ(manager->m_axFreeProjectiles[1].GetNumEntries(), 20) << "the level's 120 are reached";
  EXPECT_EQ(manager->m_axFreeProjectiles[2].GetNumEntries(), 0);
  EXPECT_NE(manager->m_apxProjectiles[119], nullptr);
  // Kind 2 does have a template but its pool is empty, whereas kind 11 in the next check has no
  // template at all. Both must end in null.
  EXPECT_EQ(Fire(2, 0.0f), nullptr);
  EXPECT_EQ(Fire(11, 0.0f), nullptr) << "the eleventh kind was never registered";
}

TEST_F(Projectiles, EachCloneTakesItsOwnHiddenCopyOfEveryNodeAttachedToTheTemplate) {
  CPropProjectile* t = Template("trailed", EPSEPROJECTILE_TYPE_ROCKET_PROJECTILE, 2);
  const unsigned int bone = bkStringCRC("tail", 0);
  const unsigned int flags = FATTACHFLAG_POSITION | FATTACHFLAG_ORIENTATION;
  CFWorldNodeRefPoint* trail = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "trail");
  CFWorldNodeRefPoint* glow = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "glow");
  CFTransform* offset = new ("File", 0, 0x1001) CFTransform(FTRANSFORMFLAG_ORIENTATION);
  // A value unlike a fresh offset, so that finding it on the clones shows the offset was carried
  // over.
  offset->position[2] = -25.0f;
  trail->MakeAttachment(t, bone, flags, offset);
  offset->Release(EFREFTYPE_HARD);  // the attachment's reference only
  // The second node has no bone and no offset. That covers the plainer kind of attachment and
  // leaves the bone as the mark by which the trail's copy is found later.
  glow->MakeAttachment(t, 0, FATTACHFLAG_POSITION, nullptr);
  manager->PostScriptParse();
  EXPECT_EQ(trail->nodeFlags.visible, 0) << "the template's own are hidden";
  EXPECT_EQ(trail->nodeFlags.enabled, 0);
  ASSERT_EQ(trail->attachmentInfo ? trail->attachmentInfo->attachParent : nullptr, t) << "and stay on the template";
  ASSERT_EQ(manager->m_axFreeProjectiles[0].GetNumEntries(), 2);
  // Collects the attached nodes of both clones, so that a node shared between them, or attached
  // twice to one, is caught.
  std::vector<CFWorldNode*> seen;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    CPropProjectile* copy = manager->m_apxProjectiles[i];
    ASSERT_NE(copy, nullptr);
    int n = 0;
    TFAttachmentInfo* copyOfTrail = nullptr;
    // The child list is circular: the last entry's next is the first one again. The step turns
    // that into null to end the loop after one round.
    for (TFAttachmentInfo* a = copy->childAttachmentInfo; a; a = a->next == copy->childAttachmentInfo ? nullptr : a->next) {
      ++n;
      ASSERT_NE(a->attachChild, nullptr);
      EXPECT_TRUE(a->attachChild != trail && a->attachChild != glow) << "a copy, not the template's node";
      for (CFWorldNode* other : seen) EXPECT_NE(a->attachChild, other) << "each clone its own";
      seen.push_back(a->attachChild);
      EXPECT_EQ(a->attachChild->nodeFlags.visible, 0);
      EXPECT_EQ(a->attachChild->nodeFlags.enabled, 0);
      if (a->attachMeshNodeCRC == bone) copyOfTrail = a;
    }
    EXPECT_EQ(n, 2) << "both attached nodes";
    ASSERT_NE(copyOfTrail, nullptr) << "on the same bone";
    // The mask looks at four flags and ignores the rest. Equality means that position and
    // orientation are set while scale and the cloned mark are clear.
    EXPECT_EQ(copyOfTrail->attachFlags.allFlags & (flags | FATTACHFLAG_SCALE | FATTACHFLAG_ISCLONED), flags);
    ASSERT_NE(copyOfTrail->attachOffset, nullptr);
    EXPECT_EQ(copyOfTrail->attachOffset->position[2], -25.0f) << "the same offset";
  }
  // Checked after the clones were made, so a cloning step that moved the offset over instead of
  // giving the clones their own would show up here.
  ASSERT_NE(trail->attachmentInfo->attachOffset, nullptr) << "the template keeps its offset";
  EXPECT_EQ(trail->attachmentInfo->attachOffset->position[2], -25.0f);
}

TEST_F(Projectiles, AShotHitsWhatItTouchesButNeverItsOwnerAndIsDestroyedByItsNextUpdate) {
  Template("shot", EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 2);
  manager->PostScriptParse();
  Target* owner = AddBare(new ("File", 0, 0x1001) Target(), "owner");
  Target* player = AddBare(new ("File", 0, 0x1001) Target(), "player2");
  CPropProjectile* p = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 0.0f, 0, 0, owner);
  ASSERT_NE(p, nullptr);
  // The bodies are zeroed apart from the pointer back to their node, which is how the callback
  // learns who touched whom.
  _TBBody shotBody{}, ownerBody{}, playerBody{};
  shotBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(p);
  ownerBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(owner);
  playerBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(player);
  _TBSimulationCollision hit{};
  // The shot is the second body here and the first one in the next call, so the callback has to
  // find the projectile on either side of the pair.
  EXPECT_EQ(CPropProjectile::CollisionCallback(nullptr, &ownerBody, &shotBody, &hit, 1), 0);
  EXPECT_EQ(owner->hits, 0) << "it passes through its owner";
  EXPECT_EQ(p->m_bDestroy, 0);
  // The return value doesn't tell whether a hit was dealt. It is 0 for the ignored owner and for
  // this hit, and 1 further down, where the shot survives the contact.
  EXPECT_EQ(CPropProjectile::CollisionCallback(nullptr, &shotBody, &playerBody, &hit, 1), 0);
  EXPECT_EQ(player->hits, 1);
  EXPECT_EQ(player->lastType, EPSEHIT_TYPE_ENEMY_PROJECTILE);
  EXPECT_EQ(player->lastBy, p);
  EXPECT_EQ(player->lastDamage, 2.0f);
  EXPECT_EQ(p->m_bDestroy, 1);
  EXPECT_EQ(CPropProjectile::CollisionCallback(nullptr, &shotBody, &playerBody, &hit, 1), 0);
  EXPECT_EQ(player->hits, 1) << "a shot marked for destruction hits nothing more";
  // The collision callback just marks the shot. The manager's update takes it off the active list
  // and hides it, so between the two it is still active and further contacts have to be ignored.
  manager->Update();
  EXPECT_EQ(p->m_list, &manager->m_axFreeProjectiles[0]);
  EXPECT_EQ(p->nodeFlags.visible, 0);
  // A second destroy changes nothing.
  const int freeCount = manager->m_axFreeProjectiles[0].GetNumEntries();
  // The shot is already on the free list. Entering it again would raise the count and could give
  // the same shot to two requests.
  manager->DestroyProjectile(p);
  EXPECT_EQ(manager->m_axFreeProjectiles[0].GetNumEntries(), freeCount);
  EXPECT_EQ(manager->m_axActiveProjectiles[0].GetNumEntries(), 0);
  // Without bDestroyOnHit the shot keeps its collisions and flies on.
  Info(manager->m_apxProjectilePalette[0]).flags.bDestroyOnHit = 0;
  CPropProjectile* q = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 0.0f);
  // The body is pointed at the new shot, since the pool holds two clones and q need not be the one
  // used before.
  shotBody.feSimulationObjectNode = static_cast<CFWorldNodeSimulationObject*>(q);
  EXPECT_EQ(CPropProjectile::CollisionCallback(nullptr, &shotBody, &playerBody, &hit, 1), 1);
  EXPECT_EQ(q->m_bDestroy, 0);
}

TEST_F(Projectiles, APlayerMeleeHitSendsAnOwnedEnemyShotBackAtItsOwnerAsAPlayerShot) {
  Template("shot", EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 1);
  manager->PostScriptParse();
  Target* owner = AddBare(new ("File", 0, 0x1001) Target(), "owner");
  // The owner stands off to the side of the shot's +z flight, so a return towards it can't be
  // mistaken for the old course or its plain reversal.
  owner->transform->position[0] = -100.0f;
  CPropProjectile* p = Fire(EPSEPROJECTILE_TYPE_ENEMY_PROJECTILE_1, 0.0f, 0, 0, owner);
  ASSERT_NE(p, nullptr);
  // Just the upper 16 bits are compared; what the lower half holds is left open by this test.
  EXPECT_EQ((unsigned int)p->collisionGroups & 0xFFFF0000u, PROJECTILE_ENEMY_GROUPS);
  // One frame in flight gives the shot some running time, so the later check for 0 shows a real
  // reset. It also moves the shot to z 10.
  Frame(p);
  EXPECT_EQ(p->Hit(EPSEHIT_TYPE_PLAYER_PROJECTILE, nullptr, nullptr, nullptr, 1.0f), 0);
  EXPECT_EQ(p->m_pxOwner, owner) << "only a melee hit deflects";
  // Hit() returns 0 for the deflecting blow as well as for the ignored one, so the effect is read
  // from the owner, the timer and the groups.
  EXPECT_EQ(p->Hit(EPSEHIT_TYPE_PLAYER_MELEE, nullptr, nullptr, nullptr, 1.0f), 0);
  EXPECT_EQ(p->m_pxOwner, nullptr);
  EXPECT_EQ(p->m_fTimeRunningSeconds, 0.0f);
  EXPECT_EQ((unsigned int)p->collisionGroups & 0xFFFF0000u, PROJECTILE_PLAYER_GROUPS);
  EXPECT_EQ((unsigned int)p->excludedCollisionGroups & 0xFFFF0000u, PROJECTILE_PLAYER_EXCLUDED)
      << "a player shot excludes the player's group";
  const float* v = p->Velocity();
  // From (0, 0, 10) to the owner at (-100, 0, 0) the distance is about 100.5, so the x part of a
  // speed of 10 is about -9.95. That is why the limit is -9.9 and not -10.
  EXPECT_LT(v[0], -9.9f) << "straight back at the owner";
  EXPECT_NEAR(Speed(p), 10.0f, 1e-3f);
  EXPECT_EQ(p->Hit(EPSEHIT_TYPE_PLAYER_MELEE, nullptr, nullptr, nullptr, 1.0f), 0);  // no owner now: nothing
}

TEST_F(Projectiles, CollisionGroupsFollowThePlayerFlagAndTheKind) {
  const struct {
    const char* what;
    int type, player;
    unsigned int groups, excluded;
  } cases[] = {
      {"a player shot", EPSEPROJECTILE_TYPE_PROJECTILETYPE1, 1, 0x00200000u, 0x08E80000u},
      {"a body-collision shot", EPSEPROJECTILE_TYPE_GP_BODY_COL, 0, 0x00400000u, 0xFFF70000u},
      {"an arm-collision shot", EPSEPROJECTILE_TYPE_GP_ARM_COL, 0, 0x00400000u, 0xFFF70000u},
      {"a body-collision kind fired by the player", EPSEPROJECTILE_TYPE_GP_BODY_COL, 1, 0x00200000u, 0x08E80000u},
      {"any other enemy shot", EPSEPROJECTILE_TYPE_CANNONBALL, 0, 0x00400000u, 0x09E40000u},
  };
  // Two rows share the body-collision kind, and a second template of a kind would be ignored. The
  // palette is searched first, so each kind gets one template. All are registered before the
  // PostScriptParse() below.
  for (const auto& c : cases) {
    bool known = false;
    for (int i = 0; i < manager->m_nProjectilesTypes; ++i)
      known |= (int)Info(manager->m_apxProjectilePalette[i]).type == c.type;
    if (!known) Template(c.what, c.type, 1);
  }
  manager->PostScriptParse();
  for (const auto& c : cases) {
    // Each pool has a single copy, and the body-collision kind is fired by an enemy and later by
    // the player. Emptying the active lists lets each row start with a fresh shot.
    manager->DestroyAllProjectiles();
    CPropProjectile* p = Fire(c.type, 0.0f, 1, c.player);
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ((unsigned int)p->collisionGroups & 0xFFFF0000u, c.groups) << c.what;
    EXPECT_EQ((unsigned int)p->excludedCollisionGroups & 0xFFFF0000u, c.excluded) << c.what;
  }
}

TEST_F(Projectiles, HomingStopsWithinThreeFramesOfTheTargetAndTheShotFliesOnStraight) {
  Template("homer", EPSEPROJECTILE_TYPE_ROCKET_PROJECTILE, 1, 0.0f);
  manager->PostScriptParse();
  CFWorldNodeRefPoint* goal = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "goal");
  // The goal lies at 45 degrees to the launch direction, about 283 units away. That is some 28
  // frames at 10 units each, well inside the loop's limit of 200.
  goal->transform->position[0] = 200.0f;
  goal->transform->position[2] = 200.0f;
  CPropProjectile* p = Fire(EPSEPROJECTILE_TYPE_ROCKET_PROJECTILE, 0.0f);
  ASSERT_NE(p, nullptr);
  // Fire() passes no target, so the node and the mode are set by hand before the first update.
  p->m_pxTarget = goal;
  p->m_eTarget = EPSEPROJECTILE_TARGET_TARGET;
  int frames = 0;
  while (p->m_eTarget == EPSEPROJECTILE_TARGET_TARGET && frames < 200) Frame(p), ++frames;
  ASSERT_LT(frames, 200) << "it reached the point";
  // The height is left out of the distance below because shot and goal both stay at y 0.
  const float* at = p->nextTransform->position;
  const float dx = 200.0f - at[0], dz = 200.0f - at[2];
  // Three frames at 10 units make 30. The other 10 are there because Frame() still moves the shot
  // after the update that ended the homing.
  EXPECT_LE(sqrtf(dx * dx + dz * dz), 30.0f + 10.0f) << "within three frames (and the one it just flew)";
  float before[3];
  // Copied, because Velocity() returns a pointer and the flight goes on. The comparison below is
  // exact: once homing has ended, nothing may touch the velocity.
  memcpy(before, p->Velocity(), sizeof before);
  for (int i = 0; i < 5; ++i) Frame(p);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p->Velocity()[k], before[k]) << "straight on";
  EXPECT_EQ(p->m_list, &manager->m_axActiveProjectiles[0]) << "maxLifetime 0 lives on";
}

TEST_F(Projectiles, EachFlightPathModeHomesOnItsPointBesideTheFlyingPlayerAndTheOthersFlyStraight) {
  // The flight path's point lies 400 ahead of the origin; the flight area's X extent is 100, so the side,
  // top and bottom points lie 60 off it. A skydiving spin of a quarter turn about z turns those offsets
  // with the path (the engine turns +x towards -y by it).
  CCharacterControlFlyingProfile profile = {};
  profile.m_fMaxXExtent = 100.0f;
  // Kept different from the X extent, so a top or bottom point worked out from it would land away
  // from the expected 60.
  profile.m_fMaxYExtent = 30.0f;  // not used: the top and bottom points use the X extent too
  profile.m_fFlyForwardOffset = 400.0f;
  CPropMainCharacter* player = g_globalData.m_axMainCharacters[0];
  ASSERT_NE(player, nullptr);
  // The player now points to a local variable, so the pointer has to be cleared again before the
  // test returns.
  player->m_pxControlFlyingProfile = &profile;
  // A quaternion in x, y, z, w order: sin 45° and cos 45° give a turn of 90° about z. It carries
  // the right point (60, 0) to (0, -60) and the top point (0, 60) to (60, 0).
  const float spinZ[4] = {0.0f, 0.0f, 0.70710678f, 0.70710678f};
  const struct {
    const char* what;
    EPSEProjectileTarget mode;
    bool spun;
    float x, y;  // the point homed on (z 400), or a straight flight when homes is false
    bool homes;
  } cases[] = {
      {"vertical left", EPSEPROJECTILE_TARGET_VERTICAL_LEFT, false, -60.0f, 0.0f, true},
      {"vertical middle", EPSEPROJECTILE_TARGET_VERTICAL_MIDDLE, false, 0.0f, 0.0f, true},
      {"vertical right", EPSEPROJECTILE_TARGET_VERTICAL_RIGHT, false, 60.0f, 0.0f, true},
      {"horizontal top", EPSEPROJECTILE_TARGET_HORIZONTAL_TOP, false, 0.0f, 60.0f, true},
      {"horizontal middle", EPSEPROJECTILE_TARGET_HORIZONTAL_MIDDLE, false, 0.0f, 0.0f, true},
      {"horizontal bottom", EPSEPROJECTILE_TARGET_HORIZONTAL_BOTTOM, false, 0.0f, -60.0f, true},
      {"vertical right, the path spun a quarter turn", EPSEPROJECTILE_TARGET_VERTICAL_RIGHT, true, 0.0f, -60.0f, true},
      {"horizontal top, the path spun a quarter turn", EPSEPROJECTILE_TARGET_HORIZONTAL_TOP, true, 60.0f, 0.0f, true},
      {"none", EPSEPROJECTILE_TARGET_NONE, false, 0.0f, 0.0f, false},
      {"up and away: a plain shot does not steer", EPSEPROJECTILE_TARGET_UP_AND_AWAY, false, 0.0f, 0.0f, false},
      {"a node without one set", EPSEPROJECTILE_TARGET_TARGET, false, 0.0f, 0.0f, false},
  };
  Template("homer", EPSEPROJECTILE_TYPE_ROCKET_PROJECTILE, 1, 0.0f);
  manager->PostScriptParse();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The spin is written for each row, turned or identity, because all rows share the one player
    // and would inherit the previous row's turn.
    if (c.spun)
      memcpy(player->m_qSkyDiveSpin, spinZ, sizeof spinZ);
    else
      player->m_qSkyDiveSpin[0] = player->m_qSkyDiveSpin[1] = player->m_qSkyDiveSpin[2] = 0.0f, player->m_qSkyDiveSpin[3] = 1.0f;
    // Launched from the origin along +z, ten units a frame, offset sideways so that every point needs a turn.
    const float from[4] = {-100.0f, -100.0f, 0.0f, 1.0f}, q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CPropProjectile* p = manager->Create(EPSEPROJECTILE_TYPE_ROCKET_PROJECTILE, nullptr, from, q, 1, 0, c.mode, nullptr);
    ASSERT_NE(p, nullptr);
    // Clears any node the reused shot might hold, which makes the EPSEPROJECTILE_TARGET_TARGET row
    // a homing shot with nothing to home on.
    p->m_pxTarget = nullptr;
    // Homing ends when the mode changes. The farthest points are about 442 units from the launch,
    // some 45 frames, so 120 leaves room. The rows that fly straight keep their mode and run
    // through all 120.
    int frames = 0;
    while (p->m_eTarget == c.mode && frames < 120) Frame(p), ++frames;
    const float* at = p->nextTransform->position;
    if (!c.homes) {
      EXPECT_EQ(p->m_eTarget, c.mode) << "the mode stays";
      EXPECT_FLOAT_EQ(at[0], -100.0f);
      EXPECT_FLOAT_EQ(at[1], -100.0f);
      EXPECT_FLOAT_EQ(p->Velocity()[2], 10.0f) << "straight on";
    } else {
      ASSERT_LT(frames, 120) << "it reached the point";
      const float dx = c.x - at[0], dy = c.y - at[1], dz = 400.0f - at[2];
      EXPECT_LE(sqrtf(dx * dx + dy * dy + dz * dz), 30.0f + 10.0f) << "within three frames of the point";
    }
    // Gives the pool's single copy back before the next row asks for it.
    manager->DestroyProjectile(p);
  }
  player->m_pxControlFlyingProfile = nullptr;
  player->m_qSkyDiveSpin[0] = player->m_qSkyDiveSpin[1] = player->m_qSkyDiveSpin[2] = 0.0f, player->m_qSkyDiveSpin[3] = 1.0f;
}

TEST_F(Projectiles, AWeaveSettlingOverOneSecondFadesLinearlyToNothing) {
  CPropProjectile* t = Template("weaver", EPSEPROJECTILE_TYPE_JELLYFISH_PROJECTILE, 1, 0.0f);
  Info(t).weave = 1;
  Info(t).weaveAmplitudeSettleTime = 1.0f;
  manager->PostScriptParse();
  CPropProjectile* p = Fire(EPSEPROJECTILE_TYPE_JELLYFISH_PROJECTILE, 0.0f);
  ASSERT_NE(p, nullptr);
  Frame(p);
  // Read after the first frame, so the starting amplitude has been set by then; the rest of the
  // fade is measured against it.
  const float orig = p->m_fWeaveAmplitudeOrig;
  ASSERT_GT(orig, 0.0f);
  for (int frame = 2; frame <= 60; ++frame) {
    Frame(p);
    // This t is the running time and hides the template pointer of the same name. With a settle
    // time of one second, the amplitude at t = 0.5 should be half of orig.
    const float t = p->m_fTimeRunningSeconds;
    if (t < 1.0f) {
      EXPECT_NEAR(p->m_fWeaveAmplitude, orig * (1.0f - t), 1e-5f) << frame;
    }
  }
  // At the 0.02 s per update that the lifetime test counts with, 60 frames make 1.2 s, which is
  // past the settle time. The amplitude must stop at exactly 0 and not run on below it.
  EXPECT_EQ(p->m_fWeaveAmplitude, 0.0f);
  EXPECT_NEAR(Speed(p), 10.0f, 1e-3f) << "the weave turns the velocity, never changes its speed";
}

TEST_F(Projectiles, ALifetimeEndsTheShotAndZeroLivesUntilDestroyed) {
  Template("short", EPSEPROJECTILE_TYPE_TURRET_PROJECTILE, 1, 0.1f);
  Template("forever", EPSEPROJECTILE_TYPE_GIRDER_PROJECTILE, 1, 0.0f);
  manager->PostScriptParse();
  CPropProjectile* s = Fire(EPSEPROJECTILE_TYPE_TURRET_PROJECTILE, 0.0f);
  CPropProjectile* f = Fire(EPSEPROJECTILE_TYPE_GIRDER_PROJECTILE, 0.0f);
  ASSERT_TRUE(s && f);
  // Four updates of 0.02 s make 0.08 s, short of the 0.1 s lifetime. The two after the check bring
  // it to 0.12 s, so the test doesn't depend on how rounding falls at exactly 0.1 s.
  for (int i = 0; i < 4; ++i) manager->Update();
  EXPECT_EQ(s->m_list, &manager->m_axActiveProjectiles[0]) << "0.08 s";
  manager->Update();
  manager->Update();
  EXPECT_EQ(s->m_list, &manager->m_axFreeProjectiles[0]) << "0.1 s passed";
  for (int i = 0; i < 600; ++i) manager->Update();
  // List 1 belongs to the second template registered. After some 600 updates, or 12 s, a shot with
  // lifetime 0 must still be flying.
  EXPECT_EQ(f->m_list, &manager->m_axActiveProjectiles[1]);
  f->m_bDestroy = 1;  // as a script would
  manager->Update();
  EXPECT_EQ(f->m_list, &manager->m_axFreeProjectiles[1]);
  // Destroying every projectile empties every active list.
  Fire(EPSEPROJECTILE_TYPE_TURRET_PROJECTILE, 0.0f);
  // Both kinds are back in flight, so the single call below has to clear more than one list.
  Fire(EPSEPROJECTILE_TYPE_GIRDER_PROJECTILE, 0.0f);
  manager->DestroyAllProjectiles();
  EXPECT_EQ(manager->m_axActiveProjectiles[0].GetNumEntries() + manager->m_axActiveProjectiles[1].GetNumEntries(), 0);
}

TEST_F(Projectiles, TheActionsSetACharactersProjectileAttachItToTheEventsBoneLaunchItAndDestroyIt) {
  using qftools::WsActionEntry;
  Template("spit", EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE, 1, 0.0f);
  manager->PostScriptParse();
  CPropCharacter* spitter = AddBare(new ("File", 0, 0x1001) CPropCharacter(), "spitter");
  CFWorldNodeRefPoint* aim = AddBare(new ("File", 0, 0x1001) CFWorldNodeRefPoint(), "aim");
  // This action just stores the choice on the character; the shot itself is made by the attach
  // action further down.
  RunAction(WsActionEntry("SetCurrentProjectile")
                .Set("targetCharacter", {gametest::Nd("spitter")})
                .Set("projectileType", {(double)EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE})
                .Set("target", {(double)EPSEPROJECTILE_TARGET_TARGET})
                .Set("angularVelocity", {1, 2, 3})
                .Set("targetPoint", {gametest::Nd("aim")}));
  EXPECT_EQ(spitter->m_eCurrentProjectileType, EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE);
  EXPECT_EQ(spitter->m_eCurrentProjectileTarget, EPSEPROJECTILE_TARGET_TARGET);
  EXPECT_EQ(spitter->m_vCurrentProjectileAngVel[1], 2.0f);
  EXPECT_EQ(spitter->m_pxCurrentProjectileTargetPoint, aim);
  PlayEventAt(0, 1, 0, 0, 0, 0);
  RunAction(WsActionEntry("CreateAndActorAttachCurrentProjectile").Set("disableCollision", {1}), spitter);
  // The pool holds one copy, so the first active entry is the shot just created. The list gives
  // out bare entries, hence the cast.
  CPropProjectile* p = static_cast<CPropProjectile*>(manager->m_axActiveProjectiles[0].GetFirst());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_pxTarget, aim);
  EXPECT_EQ(p->m_eTarget, EPSEPROJECTILE_TARGET_TARGET);
  EXPECT_FALSE(p->InSimulation()) << "collision off while it rides";
  ASSERT_NE(p->attachmentInfo, nullptr);
  EXPECT_EQ(p->attachmentInfo->attachParent, spitter);
  RunAction(WsActionEntry("LaunchActorAttachedProjectile"), spitter);
  EXPECT_EQ(p->attachmentInfo, nullptr) << "let go";
  // The owner is checked after the launch, from when the shot is loose and must not strike the
  // character that fired it.
  EXPECT_EQ(p->m_pxOwner, spitter);
  EXPECT_TRUE(p->InSimulation());
  // The third component of the {1, 2, 3} stored on the character, which shows that the spin has
  // travelled with the shot.
  EXPECT_EQ(p->m_vAngVel[2], 3.0f);
  // Created again on the bone and destroyed there: its next update takes it back.
  RunAction(WsActionEntry("CreateAndActorAttachProjectile")
                .Set("projectileType", {(double)EPSEPROJECTILE_TYPE_SPITTING_ENEMY_PROJECTILE})
                .Set("disableCollision", {0}),
            spitter);
  // The launched shot is still in flight and is the pool's only copy, so the create action has to
  // take it back and attach it again. That is why p can still be used.
  ASSERT_NE(p->attachmentInfo, nullptr) << "the pool of one restarts its shot";
  RunAction(WsActionEntry("DestroyActorAttachedProjectile"), spitter);
  EXPECT_EQ(p->attachmentInfo, nullptr);
  // The action detaches the shot at once but merely marks it for destruction; it returns to the
  // free list with the manager's next update.
  EXPECT_EQ(p->m_bDestroy, 1);
  manager->Update();
  EXPECT_EQ(p->m_list, &manager->m_axFreeProjectiles[0]);
}

TEST_F(Projectiles, OnlyTheRoofTopKindLetGoUpAndAwayRecordsItsLaunchHeightAndGetsItsOwnCollisionCallback) {
  using qftools::WsActionEntry;
  if (!frFindNodeFactory(bkStringCRC("CPropRoofTopProjectile", 0)))
    frRegisterNodeFactory("CPropRoofTopProjectile",
                          []() -> CFWorldNode* { return new ("File", 0, 0x1001) CPropRoofTopProjectile(); });
  // Template() builds plain CPropProjectile nodes, so its steps are repeated here with the derived
  // node and entity class.
  CPropRoofTopProjectile* t = AddBare(new ("File", 0, 0x1001) CPropRoofTopProjectile(), "car");
  t->nodeClassNameCrc = bkStringCRC("CPropRoofTopProjectile", 0);
  CIECRooftopProjectile* c = new ("File", 0, 0x1001) CIECRooftopProjectile();
  c->projectilePSD.type = EPSEPROJECTILE_TYPE_GIRDER_PROJECTILE;
  c->projectilePSD.maxActive = 1;
  c->projectilePSD.fireVelocity[2] = 600.0f;
  t->entityClass = c;
  for (int pass = fFirstFixupPassNumber; pass <= fLastFixupPassNumber; ++pass) t->PostLoadFixup(level, pass);
  manager->PostScriptParse();
  // The dynamic cast gives null if the manager cloned the template as a plain CPropProjectile.
  CPropRoofTopProjectile* car = dynamic_cast<CPropRoofTopProjectile*>(manager->m_apxProjectiles[0]);
  ASSERT_NE(car, nullptr) << "its copies are of its own class";
  EXPECT_EQ(car->BodyCollisionCallback(), &CPropRoofTopProjectile::CollisionCallback);
  CPropCharacter* boss = AddBare(new ("File", 0, 0x1001) CPropCharacter(), "boss");
  const struct {
    const char* what;
    EPSEProjectileTarget mode;
    int records;
  } cases[] = {
      {"up and away", EPSEPROJECTILE_TARGET_UP_AND_AWAY, 1},
      {"homing on a node", EPSEPROJECTILE_TARGET_TARGET, 0},
      {"straight", EPSEPROJECTILE_TARGET_NONE, 0},
  };
  PlayEventAt(0, 1, 0, 0, 0, 0);
  for (const auto& r : cases) {
    SCOPED_TRACE(r.what);
    RunAction(WsActionEntry("SetCurrentProjectile")
                  .Set("targetCharacter", {gametest::Nd("boss")})
                  .Set("projectileType", {(double)EPSEPROJECTILE_TYPE_GIRDER_PROJECTILE})
                  .Set("target", {(double)r.mode}));
    RunAction(WsActionEntry("CreateAndActorAttachCurrentProjectile").Set("disableCollision", {1}), boss);
    ASSERT_EQ(manager->m_axActiveProjectiles[0].GetFirst(), static_cast<Util_CListEntry*>(car));
    // Reset by hand, since the same copy serves every row and a 1 left by the first would spoil
    // the two that expect 0.
    car->m_boRecordHeight = 0;
    RunAction(WsActionEntry("LaunchActorAttachedProjectile"), boss);
    EXPECT_EQ(car->m_pxOwner, boss);
    EXPECT_EQ(car->m_boRecordHeight, r.records);
    // Frees the single copy, so the next row's attach action starts from the pool and not from a
    // shot in flight.
    manager->DestroyAllProjectiles();
  }
}

}  // namespace
