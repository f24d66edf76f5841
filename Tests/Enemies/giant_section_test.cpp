// The giant sections' enemies: the helicopter's sound range, hover distance and sway, the vehicle's aim
// without a turret and without a spline, what destroys each, and the collision cylinder's hand-on.
#include <algorithm>

#include "Enemies/CPropGiantNimbrelEnemy.h"
#include "Game/CSFXManager.h"
#include "bSound/wave.h"
#include "kinds_support.h"
#include "node_actor_support.h"
#include "qexp_GiantNimbrelHelicopter.h"
#include "qexp_GiantNimbrelVehicle.h"
#include "qfscriptcalllog.h"

using namespace enemytest;

namespace {

// Drives giant helicopters and vehicles by direct calls and whole frames, with the player at the
// origin, and reads back state names, the looping sound, velocity, animation requests and
// visibility. The two makers fill in an enemy's class and then call Fix, so a test gets an enemy
// ready to step. The level's sound manager and the global listener position are shared by
// everything in a test, so the fixture puts both back afterwards. The last test checks the
// collision cylinder through the log of calls made on the player.
class GiantSection : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    // The level exists only once the base SetUp has run, so the manager is made after it; TearDown
    // goes in the opposite order.
    level->m_pxSFXManager = sounds = new ("File", 0, 0x1001) CSFXManager(level);
    memcpy(savedListener, bSoundListenerPosition, sizeof savedListener);
    Place(player, 0.0f, 0.0f, 0.0f);
  }
  void TearDown() override {
    memcpy(bSoundListenerPosition, savedListener, sizeof savedListener);
    // Cleared before the delete, so the level holds no dangling pointer while the base fixture
    // tears down.
    level->m_pxSFXManager = nullptr;
    delete sounds;
    KindsTest::TearDown();
  }
  using Heli = Noting<CPropGiantNimbrelHelicopter>;
  using Vehicle = Noting<CPropGiantNimbrelVehicleEnemy>;
  // The ranges have to be in the class before Fix: m_fHoverDistance is already settled when this
  // returns, as the seed loop below relies on.
  Heli* MakeHeli(const char* name, float x, float z, float minRange = 500.0f, float maxRange = 900.0f) {
    Heli* h = Kind<CPropGiantNimbrelHelicopter, CIECGiantNimbrelHelicopter>(name, x, z);
    CECGiantNimbrelHelicopter* info = static_cast<CECGiantNimbrelHelicopter*>(h->entityClass);
    info->activationRadius = 5000.0f;
    info->minimumRange = minRange;
    info->maximumRange = maxRange;
    Fix(h);
    return h;
  }
  Vehicle* MakeVehicle(const char* name, float x, float z, bool turret, NodeActor* actor = nullptr) {
    Vehicle* v = Kind<CPropGiantNimbrelVehicleEnemy, CIECGiantNimbrelVehicle>(name, x, z);
    // The actor goes on before Fix. It belongs to the caller and must outlive every frame the
    // vehicle is stepped.
    if (actor) actor->GiveTo(v);
    CECGiantNimbrelVehicle* info = static_cast<CECGiantNimbrelVehicle*>(v->entityClass);
    info->activationRadius = 5000.0f;
    info->reloadTime = 1.0f;
    info->useRotatingTurret = turret ? 1 : 0;
    Fix(v);
    return v;
  }
  // Hides the base fixture's StateOf, which takes a CPropPlatformEnemy; an enemy without a current
  // state gives "none" instead of a null dereference.
  static std::string StateOf(CPropGiantNimbrelEnemy* e) {
    Util_CState* s = e->m_xStateSystem.m_currentState;
    return s ? s->m_name : "none";
  }
  static void Listener(float x, float z) {
    bSoundListenerPosition[0] = x, bSoundListenerPosition[1] = 0.0f, bSoundListenerPosition[2] = z;
  }
  CSFXManager* sounds = nullptr;
  float savedListener[4];
};

TEST_F(GiantSection, AHelicopterIsSilentBeyondThirtyThousandAndItsLoopRestartsInRange) {
  Heli* h = MakeHeli("heli", 100000.0f, 0.0f);
  Listener(0.0f, 0.0f);
  h->Update();
  EXPECT_EQ(h->m_pxLoopingSound, nullptr) << "70000 beyond hearing";
  // 29999 away, then 30001 below: the two steps bracket the limit of 30000 by one unit on each
  // side.
  Listener(100000.0f - 29999.0f, 0.0f);
  h->Update();
  ASSERT_NE(h->m_pxLoopingSound, nullptr);
  EXPECT_TRUE(sounds->IsSoundPlaying(h->m_pxLoopingSound));
  Listener(100000.0f - 30001.0f, 0.0f);
  h->Update();
  EXPECT_EQ(h->m_pxLoopingSound, nullptr) << "out of range again: stopped";
  Listener(100000.0f, 0.0f);
  h->Update();
  EXPECT_NE(h->m_pxLoopingSound, nullptr) << "back in range: the loop again";
  // The listener is still at the helicopter here, so distance cannot be what stops the loop.
  h->EnableNode(0);
  EXPECT_EQ(h->m_pxLoopingSound, nullptr) << "disabling silences it";
}

TEST_F(GiantSection, EqualMinimumAndMaximumRangesHoverThereAndTheHoverSwaysTenUnitsSideways) {
  // With both ranges at 600 the distance must come out as 600 whatever the random numbers are,
  // hence several seeds.
  for (int seed : {1, 7, 12345}) {
    bmVanillaSRand((unsigned)seed);
    Heli* h = MakeHeli(("heli" + std::to_string(seed)).c_str(), 0.0f, 600.0f, 600.0f, 600.0f);
    EXPECT_EQ(h->m_fHoverDistance, 600.0f) << "seed " << seed;
  }
  Heli* h = MakeHeli("hover", 0.0f, 600.0f, 600.0f, 600.0f);
  h->m_xStateSystem.ChangeToState(&h->m_xStates.m_xHover);
  h->PostUpdate();
  ASSERT_EQ(StateOf(h), "Hover");
  // With half a second the expected sideways velocity is 0.05 * 10 * sin(0.5), about 0.24.
  CFSystem::deltaTSeconds = 0.5f;
  float* v = h->movingTransform->velocityPer60th;
  // Zeroed, and the hover state is then updated alone, so what is read back is that one update's
  // contribution.
  v[0] = v[1] = v[2] = 0.0f;
  h->m_xStates.m_xHover.Update();
  // At its distance: no closing; the side of the line to the player (0, 0, -1) is (1, 0, 0).
  EXPECT_NEAR(v[0], 0.05f * 10.0f * sinf(0.5f), 1e-5f);
  EXPECT_NEAR(v[2], 0.0f, 1e-5f);
}

TEST_F(GiantSection, WhatDestroysEachKind) {
  // One row per hit type, with a fresh pair for each, because an exploded enemy stays locked in
  // its state.
  const struct {
    EPSEHitType type;
    bool heli, vehicle;
  } rows[] = {
      {EPSEHIT_TYPE_PLAYER_PROJECTILE, true, true},
      {EPSEHIT_TYPE_PLAYER_STOMP, false, true},
      {EPSEHIT_TYPE_PLAYER_GENERAL, false, true},
      {EPSEHIT_TYPE_PLAYER_MELEE, false, false},
  };
  int i = 0;
  for (const auto& row : rows) {
    // Both stand 9000 from the player, outside the activation radius of 5000 set by the makers.
    Heli* h = MakeHeli(("heli" + std::to_string(i)).c_str(), 0.0f, 9000.0f);
    Vehicle* v = MakeVehicle(("car" + std::to_string(i++)).c_str(), 0.0f, 9000.0f, false);
    // Hit returns 0 whether or not it destroys the enemy, so the outcome has to be read from the
    // state and the visible flag after the frames.
    EXPECT_EQ(h->Hit(row.type, player, nullptr, nullptr, 1.0f), 0);
    EXPECT_EQ(v->Hit(row.type, player, nullptr, nullptr, 1.0f), 0);
    Frames(2, {h, v});
    EXPECT_EQ(StateOf(h) == "Explode", row.heli) << "type " << row.type;
    EXPECT_EQ(StateOf(v) == "Explode", row.vehicle) << "type " << row.type;
    EXPECT_EQ((bool)h->nodeFlags.visible, !row.heli) << "type " << row.type;
    EXPECT_EQ((bool)v->nodeFlags.visible, !row.vehicle) << "type " << row.type;
    if (row.heli) {
      h->m_xStateSystem.ChangeToState(&h->m_xStates.m_xIdle);
      h->PostUpdate();
      EXPECT_EQ(StateOf(h), "Explode") << "an explosion locks the state";
    }
  }
}

TEST_F(GiantSection, AVehicleWithoutASplineFiresAtOnceAndWithoutATurretTurnsItsWholeBody) {
  Vehicle* v = MakeVehicle("car", 0.0f, 1000.0f, true);  // asks for a turret its actor lacks
  // Facing +x while the player lies towards -z leaves a quarter turn to make before it can fire.
  Face(v, 1.0f, 0.0f);
  Frames(1, {v});
  EXPECT_EQ(StateOf(v), "Fire") << "no spline manager: straight on from its first state";
  Frames(1, {v});
  EXPECT_FALSE(v->m_boRotateTurret) << "no \"rocket_base\": the body aims";
  EXPECT_FALSE(v->m_boMovingShots);
  EXPECT_TRUE(v->anims.empty()) << "nothing more in the frame the turret was missed";
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  // The limit of 600 frames is ten seconds at 1/60 s; a vehicle that never shoots fails the test
  // instead of hanging it.
  int frames = 0;
  while (std::find(v->anims.begin(), v->anims.end(), C("shoot")) == v->anims.end() && frames < 600) Frames(1, {v}), ++frames;
  ASSERT_LT(frames, 600) << "it fires once it faces the player";
  const float towards[4] = {0.0f, 0.0f, -1.0f, 1.0f};
  float facing[4];
  bmVanillaDirectionToQuat(facing, towards, 0.0f);
  // The dot product of two unit quaternions is the cosine of half the angle between them, so
  // cos(0.1) allows 0.2 radians, about 11 degrees. The starting quarter turn would give about 0.71
  // and fail.
  EXPECT_GT(bmVanillaQuatDot(facing, v->transform->orientation), cosf(0.1f))
      << "the body turned to look at the player at the origin";
}

TEST_F(GiantSection, AVehicleWhoseActorHasARocketBaseAimsItAndKeepsItsBodyStill) {
  // A local, so it goes before TearDown runs; its destructor takes the resource off the vehicle
  // first.
  NodeActor actor("node body -\nnode rocket_base body\n");
  Vehicle* v = MakeVehicle("tank", 0.0f, 1000.0f, true, &actor);
  Face(v, 1.0f, 0.0f);
  float body[4];
  memcpy(body, v->transform->orientation, sizeof body);
  CFSystem::deltaTSeconds = 1.0f / 60.0f;
  int frames = 0;
  while (std::find(v->anims.begin(), v->anims.end(), C("shoot")) == v->anims.end() && frames < 600) Frames(1, {v}), ++frames;
  ASSERT_LT(frames, 600) << "it fires once the turret faces the player";
  EXPECT_TRUE(v->m_boRotateTurret);
  ASSERT_NE(v->m_pxTurretNode, nullptr);
  EXPECT_EQ(v->m_pxTurretNode->nodeInstance, actor.Node("rocket_base"));
  // 0.9999 allows the body a turn of about 0.03 radians in all, against the quarter turn the
  // turret has to make.
  EXPECT_GT(bmVanillaQuatDot(body, v->transform->orientation), 0.9999f) << "the turret turned, not the body";
}

TEST_F(GiantSection, TheCollisionCylinderHandsEveryHitOnToThePlayerUnchanged) {
  CPropGiantNimbrelCollisionCylinder* c = Prop<CPropGiantNimbrelCollisionCylinder>("cylinder");
  for (EPSEHitType type : {EPSEHIT_TYPE_PLAYER_PROJECTILE, EPSEHIT_TYPE_ENEMY_EXPLOSION, EPSEHIT_TYPE_HAZARD_ELECTRICITY}) {
    // Emptied for each type, so the count of one belongs to this hit alone.
    g_scriptCallLog.Clear();
    float force[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    // The player is both the one hit and the source passed in, so its name stands twice in the
    // expected line; the null impact is logged as "none".
    c->Hit(type, player, force, nullptr, 2.5f);
    EXPECT_EQ(Count("CPropMainCharacter::Hit(" + Hex(gametest::N("player")) + ", " + std::to_string((int)type) + ", " +
                    Hex(gametest::N("player")) + ", 1 2 3, none, 2.5)"),
              1)
        << "type " << type;
  }
}

}  // namespace
