// The attack on foot: the lead character's spin (its radius over time, an object hit in every frame
// inside it, the one chaining frame), the second character's spin (its chaining window and the costume
// sequence), the villain's ice ray (only in 2.5D levels, at most once in its shot rate, aimed at the
// nearest target ahead or straight on), and spins without their effect nodes.
#include <math.h>

#include "LevelObjects/CProjectileManager.h"
#include "LevelObjects/CPropProjectile.h"
#include "bMaths/quat.h"
#include "feCore/CFActorResource.h"
#include "frRuntime/CFWorldSector.h"
#include "moves_support.h"
#include "qexp_Projectile.h"
#include "qfscriptcalllog.h"

namespace {

using movestest::g_volumeQueries;
using movestest::MovesTest;

// Puts the character on the ground with one crate that logs its hits. Tests choose the attack by
// setting the control type, feed the sweep's result through g_volumeQueries.answer, and read what
// was asked from g_volumeQueries.asked.
class Attack : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    Ground(true);
    crate = NewProp(new ("File", 0, 0x1001) movestest::RecordingProp(), "crate");
  }
  CMainCharacterStateAttack& attack() { return c->m_xStates.xAttack; }
  void Control(EPSEMainCharacterControlType type) { Info(c)->controlType = type; }
  // Counts log lines since the last Clear that match this text exactly, so a hit with another
  // type, force or last argument is not counted.
  int CrateHits() { return Count("RecordingProp::Hit(" + movestest::Hex(crate->crc) + ", 0, 400, 1)"); }
  movestest::RecordingProp* crate = nullptr;
};

// The radius grows from 25 to 125 over the first 2 sixtieths, then shrinks evenly back to 25 at 40
// and stays there. At 21, 19 of the 38 sixtieths of shrinking are over, half of them, which gives
// 75.
TEST_F(Attack, TheLeadSpinReachesOneHundredAndTwentyFiveAtTwoAndTwentyFiveFromForty) {
  g_volumeQueries.answer = {crate};
  c->nextTransform->position[1] = 30.0f;
  Enter(&attack());
  const struct Row {
    float t, radius;
  } rows[] = {{0.0f, 25.0f}, {1.0f, 75.0f}, {2.0f, 125.0f}, {21.0f, 75.0f}, {40.0f, 25.0f}, {45.0f, 25.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.t);
    // Both records are emptied for each row, so the counts below speak of a single update.
    g_volumeQueries.asked.clear();
    g_scriptCallLog.Clear();
    // The state's clock is set by hand, so one update can be tried at any point of the spin
    // without running the frames before it.
    c->m_xStateSystem.m_timeInCurrentState60ths = r.t;
    attack().Update();
    ASSERT_EQ(g_volumeQueries.asked.size(), 1u);
    EXPECT_FLOAT_EQ(g_volumeQueries.asked[0].radius, r.radius);
    EXPECT_EQ(g_volumeQueries.asked[0].height, 90.0f);
    EXPECT_EQ(g_volumeQueries.asked[0].base[1], 40.0f) << "raised by 10";
    EXPECT_EQ(CrateHits(), 1) << "hit in every frame it stays inside";
    EXPECT_EQ(Next(), nullptr);
  }
  // At 50 the spin is over and the state asks for Move.
  c->m_xStateSystem.m_timeInCurrentState60ths = 50.0f;
  attack().Update();
  EXPECT_EQ(Next(), &c->m_xStates.xMove);
}

TEST_F(Attack, TheSpinsPushIsTurnedAnEighthOfATurn) {
  g_volumeQueries.answer = {crate};
  // An impact of 100 along x and 10 up must arrive as a level push of 400, turned 45 degrees about
  // y: about 283 along x and as much along z.
  g_volumeQueries.impact[0] = 100.0f, g_volumeQueries.impact[1] = 10.0f;
  // Keeps the force's components instead of logging the hit, because the test needs the push's
  // direction. They are copied during the call, so the check does not depend on how long the
  // caller's array lives.
  struct Pushed : movestest::RecordingProp {
    int Hit(EPSEHitType, CPropBase*, float* force, float*, float) override {
      for (int k = 0; k < 3; ++k) last[k] = force[k];
      return 1;
    }
    float last[3] = {};
  };
  auto* pushed = NewProp(new ("File", 0, 0x1001) Pushed(), "pushed");
  g_volumeQueries.answer = {pushed};
  Enter(&attack());
  attack().Update();
  float expected[4] = {400.0f, 0.0f, 0.0f, 1.0f}, turn[4];
  bmVanillaQuatYRotation(turn, -0.78539816f);
  bmVanillaQuatRotateVector(turn, expected);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pushed->last[k], expected[k], 1e-3f) << k;
}

// The press comes in one chosen frame, whose time is its number times the sixtieths per frame:
// frame 42 at 1.2 is 50.4, past the lead's 50, while frame 41 is 49.2 and too early. For the
// second character 49 is still too early, and 50 and 53 both chain.
TEST_F(Attack, ChainingOnlyInTheFramePastFiftyForTheLeadAndFrom49To53ForTheSecond) {
  const struct Row {
    const char* name;
    EPSEMainCharacterControlType type;
    float sixtiethsPerFrame;
    int pressFrame;  // the frame whose input has the press
    bool chains;
  } rows[] = {
      // 60 Hz: the lead's spin ends at exactly 50, so no frame lies beyond it.
      {"lead, 60 Hz, at 50", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, 1.0f, 50, false},
      {"lead, 60 Hz, at 49", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, 1.0f, 49, false},
      // 50 Hz: frame 42 is at 50.4.
      {"lead, 50 Hz, at 50.4", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, 1.2f, 42, true},
      {"lead, 50 Hz, at 49.2", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, 1.2f, 41, false},
      {"second, at 49", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE, 1.0f, 49, false},
      {"second, at 50", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE, 1.0f, 50, true},
      {"second, at 53", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE, 1.0f, 53, true},
      {"second, early", EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE, 1.0f, 20, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CFSystem::deltaT60ths = r.sixtiethsPerFrame;
    Control(r.type);
    // Going through Move first gives each row a newly entered attack, even if the row before ended
    // while still attacking.
    Enter(&c->m_xStates.xMove);
    Enter(&attack());
    bool chained = false;
    for (int frame = 0; frame <= r.pressFrame && Current() == &attack(); ++frame) {
      // The flag is up only in the chosen frame; held from the start, it could not show which
      // frame the press counted in.
      c->m_xControlData.m_uFlags = frame == r.pressFrame ? (unsigned int)CONTROL_boAttack2Hit : 0u;
      const float before = Time();
      Frame();
      // A chained spin enters the same state again, so the state pointer alone cannot show it.
      // What gives it away is the state's clock, which falls instead of growing.
      chained |= Current() == &attack() && Time() < before;
    }
    EXPECT_EQ(chained, r.chains);
    // The lead's chained swing plays the other way while the first swing's overlay is still on.
    if (r.type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN) {
      EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_ATTACK2), r.chains ? "in 0 out 0.2" : "none");
    }
    // The press and the overlays are cleared so that the next row's overlay check does not find
    // what this row left playing.
    c->m_xControlData.m_uFlags = 0;
    c->m_pxCharacterAnimSystem->StopAllOverlayAnims(0.0f);
    characterActor.Play(1.0f);
  }
}

// Five spins in a row show the costumes going 2, 0, 3, 0 and then starting over with 2.
TEST_F(Attack, TheSecondCharactersCostumeFollowsTheSequenceEightSixtiethsIntoEachSpin) {
  Control(EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE);
  CFActorResource* actor = new ("File", 0, 0x1001) CFActorResource(0u, 0u, 0, 0);
  c->actorResource = actor;
  c->m_nCurrCostume = 0;
  for (int costume : {2, 0, 3, 0, 2}) {
    SCOPED_TRACE(costume);
    const int before = c->m_nCurrCostume;
    Enter(&attack());
    // Eight frames run at times 0 to 7 and leave the costume alone. The ninth, at 8, changes it,
    // and the texture is then held on the frame of the same number with no animation speed.
    for (int frame = 0; frame < 8; ++frame) Frame();
    EXPECT_EQ(c->m_nCurrCostume, before) << "not yet at 7";
    Frame();
    EXPECT_EQ(c->m_nCurrCostume, costume);
    EXPECT_EQ(actor->textureFixedFrame, costume);
    EXPECT_EQ(actor->textureAnimSpeed, 0.0f);
    EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boSluggish, COMMONCONTROL_boSluggish);
    while (Current() == &attack()) Frame();
    EXPECT_EQ(c->m_nCurrCostume, costume) << "it stays on";
    EXPECT_EQ(c->m_uCommonControlFlags & COMMONCONTROL_boSluggish, 0u);
  }
  // The character lets go of the actor before it is deleted, so no dangling pointer is left for
  // the teardown.
  c->actorResource = nullptr;
  delete actor;
}

TEST_F(Attack, WithoutTheirEffectNodesTheSpinsStillSweepAndPlayTheirOverlays) {
  g_volumeQueries.answer = {crate};
  for (EPSEMainCharacterControlType type :
       {EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE}) {
    SCOPED_TRACE(type);
    g_scriptCallLog.Clear();
    Control(type);
    Enter(&attack());
    attack().Update();
    EXPECT_EQ(CrateHits(), 1);
    // The two characters play different overlays, so the id to look for depends on the control
    // type.
    const int overlay = type == EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN ? 5 : 38;
    EXPECT_NE(characterActor.Overlay(overlay), "none");
    // Leaving for Move ends this spin before the control type changes for the next one.
    Enter(&c->m_xStates.xMove);
  }
}

TEST_F(Attack, TheVillainShootsOnlyIn25DLevelsAtMostOnceInItsShotRate) {
  Control(EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL);
  // One ice ray in the level's pool.
  CProjectileManager* projectiles = level->m_pxProjectileManager;
  ASSERT_NE(projectiles, nullptr);
  CPropProjectile* ray = NewProp(new ("File", 0, 0x1001) CPropProjectile(), "ray");
  CIECProjectile* ec = new ("File", 0, 0x1001) CIECProjectile();
  ec->projectilePSD.type = EPSEPROJECTILE_TYPE_ICE_RAY;
  ray->entityClass = ec;
  projectiles->m_apxProjectilePalette[0] = ray;
  projectiles->m_anMaxProjectilesOfType[0] = 1;
  projectiles->m_axFreeProjectiles[0].AddEntry(ray, 1);
  projectiles->m_nProjectilesTypes = 1;
  const struct Row {
    const char* name;
    EPSEGameType type;
    float now, lastShot;
    bool shoots;
  } rows[] = {
      {"a platform level", EPSEGAMETYPE_PLATFORM, 10.0f, 0.0f, false},
      {"a 2.5D level", EPSEGAMETYPE_2_5D_PLATFORM, 10.0f, 0.0f, true},
      {"again within 0.2 s", EPSEGAMETYPE_2_5D_PLATFORM, 10.1f, 10.0f, false},
  };
  // The running time is a static shared by the whole program, so it is put back at the end.
  const float savedTime = CFSystem::timeRunningSeconds;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_scriptCallLog.Clear();
    level->m_eGameType = r.type;
    CFSystem::timeRunningSeconds = r.now;
    // The gap between the two times decides the shot: 10 s is long enough, while 10.1 after 10.0
    // is only 0.1 s, inside the 0.2 s shot rate.
    c->m_fLastShotTime = r.lastShot;
    Enter(&attack());
    if (r.type != EPSEGAMETYPE_2_5D_PLATFORM) { EXPECT_EQ(Next(), &c->m_xStates.xMove) << "leaves at once"; }
    EXPECT_EQ(attack().m_pxAttachedProjectile != nullptr, r.shoots);
    Frame();  // the first update asks for Move; leaving releases the shot
    if (Next()) Apply(c);
    EXPECT_EQ(Current(), &c->m_xStates.xMove);
    EXPECT_EQ(attack().m_pxAttachedProjectile, nullptr);
    // A shot stores the current time as the last shot's, which is what the next attempt is
    // measured against.
    if (r.shoots) { EXPECT_EQ(c->m_fLastShotTime, r.now); }
  }
  CFSystem::timeRunningSeconds = savedTime;
}

// Of the four enemies, the one behind, at 200, and the wide one, at about 361, are closer than
// "near", at about 512, but must be passed over. The wide one is some 56 degrees off the aim,
// beyond the 50 allowed, and "near" only about 11. "Far", at 900, is in range but loses to "near".
TEST_F(Attack, TheIceRayAimsAtTheNearestTargetAheadOrFliesStraightOnFlattened) {
  CFWorldSector* sector = new ("File", 0, 0x1001) CFWorldSector("S", nullptr, level);
  sector->sectorFlags.visible = 1;
  CFWorldSector* sectors[1] = {sector};
  // The level is pointed at an array local to this test, so the pointer must be cleared before the
  // test returns.
  level->sectors = sectors;
  level->noofSectors = 1;
  auto* near = NewProp(new ("File", 0, 0x1001) RecordingEnemy(EPROPBASE_PLATFORM_ENEMY), "near");
  auto* far = NewProp(new ("File", 0, 0x1001) RecordingEnemy(EPROPBASE_FLYING_ENEMY), "far");
  auto* behind = NewProp(new ("File", 0, 0x1001) RecordingEnemy(EPROPBASE_PLATFORM_ENEMY), "behind");
  auto* wide = NewProp(new ("File", 0, 0x1001) RecordingEnemy(EPROPBASE_PLATFORM_ENEMY), "wide");
  const struct Place {
    CPropBase* prop;
    float x, y, z;
  } places[] = {{far, 0, 0, 900}, {near, 100, 50, 500}, {behind, 0, 0, -200}, {wide, 300, 0, 200}};
  // The sector's list of simulation objects, in this order.
  CFWorldNode* previous = nullptr;
  // Each enemy is made visible and enabled and hung on the previous one's nextOfType, the first on
  // the sector's list head.
  for (const Place& p : places) {
    p.prop->nodeFlags.visible = p.prop->nodeFlags.enabled = 1;
    p.prop->nextTransform->position[0] = p.x, p.prop->nextTransform->position[1] = p.y;
    p.prop->nextTransform->position[2] = p.z;
    p.prop->nextOfType = nullptr;
    (previous ? previous->nextOfType : sector->firstNodeOfType[0]) = p.prop;
    previous = p.prop;
  }
  // Aimed along +z, tilted up: the forward axis is +z when flattened.
  float q[4], along[4] = {0.0f, -0.3f, -1.0f, 1.0f}, pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  bmVanillaDirectionToQuat(q, along, 0.0f);
  float forward[4];
  EXPECT_EQ(attack().CalculateNearestProjectileTarget2_5D(pos, q, 1), 1);
  bmVanillaQuatToForwardVector(forward, q);
  // The direction's height is dropped before normalising, so x is 100 over about 509.9, roughly
  // 0.196.
  EXPECT_NEAR(forward[0], 100.0f / sqrtf(100.0f * 100.0f + 500.0f * 500.0f), 1e-4f) << "towards the nearest, flattened";
  EXPECT_NEAR(forward[1], 0.0f, 1e-5f);
  // Nothing within 1000 and 50 degrees: straight along the flattened aim.
  for (CPropBase* p : {(CPropBase*)near, (CPropBase*)far}) p->nodeFlags.enabled = 0;
  // The aim is rebuilt because the first call wrote its result into q.
  bmVanillaDirectionToQuat(q, along, 0.0f);
  EXPECT_EQ(attack().CalculateNearestProjectileTarget2_5D(pos, q, 1), 0);
  bmVanillaQuatToForwardVector(forward, q);
  EXPECT_NEAR(forward[0], 0.0f, 1e-5f);
  EXPECT_NEAR(forward[1], 0.0f, 1e-5f);
  EXPECT_NEAR(forward[2], 1.0f, 1e-5f);
  // The enemies are unlinked and the level loses its sector list before the sector is deleted, so
  // neither keeps a pointer to freed or local memory.
  for (const Place& p : places) p.prop->nextOfType = nullptr;
  sector->firstNodeOfType[0] = nullptr;
  level->sectors = nullptr;
  level->noofSectors = 0;
  delete sector;
}

}  // namespace
