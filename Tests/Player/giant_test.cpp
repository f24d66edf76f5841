// The giant robot's state: its gaits at 50 and 60 Hz (walk, jog, run, and the step down after the stick
// is let go), the drive that stays low while the stick points away, the boost hint, head-on collisions
// by angle and gait, hazard hits and the long fall, the attack flags and the laser's recharge, the punch
// combo driven by its animation's actions, growls in stock, the growl's sweep and the stomp's shockwave.
#include <functional>

#include "Effects/FxLazer.h"
#include "Effects/CFxShockwave.h"
#include "qexp_ShockwaveEffect.h"
#include "Game/CGameOptions.h"
#include "Game/CQFController.h"
#include "LevelObjects/CPropHazard.h"
#include "bKernel/crc.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/FunctionAction.h"
#include "moves_support.h"
#include "qexp_EnableHitComboDamage.h"
#include "qexp_EnableLaser.h"
#include "qexp_HitComboCheck.h"
#include "qexp_Hazard.h"
#include "qexp_TwisterEffect.h"
#include "qfscriptcalllog.h"

// Drives the giant's state one frame at a time and reads back its gait, drive, attack flags,
// overlays and logged calls. The Giant fixture enters the state with a pad, options and ground in
// place, and replaces the player's volume query with one that records each sweep and answers with
// a chosen prop. The derived fixtures add the laser, the animation actions, or the growl and stomp
// effects; those that add effects enter the state again so that it picks them up. The script
// actions declared here are called directly, as an animation or a script would run them. A press
// lasts for one frame, so a test sets it just before the frame that should see it.
void HitComboCheck(CFFunctionActionParms* parms);
void EnableHitComboDamage(CFFunctionActionParms* parms);
void EnableShockwave(CFFunctionActionParms* parms);
void EnableLaser(CFFunctionActionParms* parms);

namespace {

using movestest::MovesTest;
using movestest::RecordingProp;

/// What the giant's sweeps asked for, and the prop every sweep reaches (none when null).
struct GiantQueries {
  // The three vectors run in parallel: entry i of each describes the same sweep, with a height of
  // 0 for a sphere.
  std::vector<EBBodyType> types;
  std::vector<float> radii, heights;
  CPropBase* answer = nullptr;
};
// Global because the query is a plain function and has no fixture to reach; SetUp empties it for
// each test.
GiantQueries g_giantQueries;

unsigned int GiantVolumeQuery(EBBodyType type, const USweptVolumeData* volume, const float*, CSweptVolumeCollisioninfo* out,
                              unsigned int, unsigned int, _TBBody*, int, unsigned int, unsigned int) {
  // The sweep is recorded before the answer is looked at, so sweeps that hit nothing can be
  // counted too.
  g_giantQueries.types.push_back(type);
  // The type decides which member of the volume is read; whatever is not a sphere is read as a
  // cylinder.
  g_giantQueries.radii.push_back(type == EBBODY_SPHERE ? volume->sphere.radius : volume->cylinder.radius);
  g_giantQueries.heights.push_back(type == EBBODY_SPHERE ? 0.0f : volume->cylinder.height);
  if (!g_giantQueries.answer) return 0;
  // Only the first result is filled in, and the fields the tests do not set are zero. The return
  // value 1 is the number of hits.
  memset(out, 0, sizeof *out);
  out->pxSimObject = g_giantQueries.answer;
  out->xCollisionInfo.impact[2] = -300.0f;
  out->xCollisionInfo.impact[3] = 1.0f;
  return 1;
}

class Giant : public MovesTest {
 protected:
  /// The overlay is fading in or held on the character's tree.
  bool Started(int id) const { return characterActor.Overlay(id).rfind("in", 0) == 0; }
  // The pad, the options, the ground and the query are all in place before the state is entered.
  // The log is cleared last, so the calls made on entry do not reach a test's counts.
  void SetUp() override {
    MovesTest::SetUp();
    // Hz writes the system's own static clocks, so the old values are kept here and restored in
    // TearDown.
    savedSeconds = CFSystem::deltaTSeconds, saved60ths = CFSystem::deltaT60ths;
    Hz(60.0f);
    pad = new ("File", 0, 0x100D) CQFController();
    pad->CreateControllerMap(-1, 11, nullptr, nullptr);
    // Eleven channels, 0 to 10, the same number that Frame clears; Press indexes them without a
    // check.
    for (int i = 0; i < 11; ++i) {
      _TFInputChannelDesc d = {"Channel", "", 0, 0, 0, 0};
      pad->CreateChannel(&d);
    }
    padNode = new ("File", 0, 0x1001) CFWorldNodeController();
    padNode->controller = pad;
    c->m_pxController = padNode;
    options = new ("File", 0, 0x1001) CGameOptions();
    // Vibration is switched on because several tests count the rumbles on the pad's list.
    options->m_xCurrentOptions.m_uOptionsFlags.m_boVibration = 1;
    g_globalData.m_pxGameOptions = options;
    Ground(true);
    g_giantQueries = GiantQueries();
    g_pxPlayerVolumeQuery = GiantVolumeQuery;
    Enter(&G());
    g_scriptCallLog.Clear();
  }
  // Every pointer to the pad, its node and the options is taken away before the object behind it
  // is deleted. The base fixture goes last, because the character is still needed until then.
  void TearDown() override {
    pad->StopAllRumbles();
    g_globalData.m_pxGameOptions = nullptr;
    delete options;
    c->m_pxController = nullptr;
    padNode->controller = nullptr;
    delete padNode;
    delete pad;
    CFSystem::deltaTSeconds = savedSeconds, CFSystem::deltaT60ths = saved60ths;
    MovesTest::TearDown();
  }
  // Both clocks must agree. 60 Hz gives 1.0 sixtieths a frame, 50 Hz gives 0.02 s and 1.2
  // sixtieths, and 32 Hz gives 1/32 s and 1.875 sixtieths.
  static void Hz(float hz) {
    CFSystem::deltaTSeconds = 1.0f / hz;
    CFSystem::deltaT60ths = 60.0f / hz;
  }
  CMainCharacterStateGiantNimbrel& G() { return c->m_xStates.xGiantNimbrel; }
  // All attack flags as one word. In the masks below 0x80000000 means the laser is ready,
  // 0x08000000 no combo, 0x00020000 no growl and 0x00004000 no stomp; together they make
  // 0x88024000, every attack idle.
  unsigned int Flags() { return G().m_unAttackFlags.unAllFlags; }
  /// The stick at the magnitude, pointing the way the giant faces or turned by the angle about +Y.
  void Stick(float magnitude, float angle = 0.0f) {
    c->m_xControlData.nMagnitude = magnitude;
    float* q = c->m_xControlData.qOrientation;
    // A turn about +Y as a quaternion, hence the half angle: 2.0944 gives sin 0.866 and cos 0.5,
    // and an angle of 0 gives the identity.
    q[0] = 0.0f, q[1] = sinf(0.5f * angle), q[2] = 0.0f, q[3] = cosf(0.5f * angle);
  }
  /// A press of the channel seen on the next frame only.
  void Press(int channel) { pad->channels[channel]->edge = 2; }
  // Hides the base fixture's Frame and wraps it: the edges are cleared after the update, so a
  // press is seen by exactly one frame.
  void Frame() {
    MovesTest::Frame();
    for (int i = 0; i < 11; ++i) pad->channels[i]->edge = 0;
  }
  /// The speed the last update gave the character, units per second.
  float Speed() const {
    const float* v = c->character->originalInputVelocity;
    return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  }
  int Rumbles() const { return pad->m_xRumbleList.GetNumEntries(); }
  /// Frames until the gait is reached (at most 400).
  void RunUntil(ENimbrelStates gait) {
    for (int i = 0; i < 400 && G().m_eNimbrelState != gait; ++i) Frame();
    // A failed ASSERT leaves only this helper, and the calling test goes on. The limit in the loop
    // turns a gait that is not reached into a failure here instead of an endless loop.
    ASSERT_EQ(G().m_eNimbrelState, gait);
  }
  CQFController* pad = nullptr;
  CFWorldNodeController* padNode = nullptr;
  CGameOptions* options = nullptr;
  float savedSeconds = 0.0f, saved60ths = 0.0f;
};

/// The speed a gait moves at with the drive (after the frame's input).
float GaitSpeed(ENimbrelStates gait, float drive) {
  switch (gait) {
    case ENIMBRELSTATES_WALK: return 893.75f;
    // Linear in the drive: 0.65 gives 0.75 * 2800 = 2100 and 1.0 gives 2800. It is not clamped, so
    // a drive of 0 gives 800, which the test of letting go relies on.
    case ENIMBRELSTATES_JOG: return (0.75f + 0.25f * (drive - 0.65f) / 0.35f) * 2800.0f;
    case ENIMBRELSTATES_RUN: return 3270.0f;
    default: return 0.0f;
  }
}

TEST_F(Giant, EachUpdateMovesAtTheSpeedOfTheGaitItBeganInUpToARunThatOnlyABoostReaches) {
  for (float hz : {50.0f, 60.0f}) {
    SCOPED_TRACE(hz);
    Hz(hz);
    // Going out to Move and back in gives each frame rate a fresh start, without the gait and
    // boost of the one before.
    Enter(&c->m_xStates.xMove);
    Enter(&G());
    Stick(1.0f);
    bool seen[4] = {};
    for (int frame = 0; frame < 200; ++frame) {
      // Read before the frame, because an update moves at the speed of the gait it began in; a
      // change of gait shows in the speed one frame later.
      const ENimbrelStates began = G().m_eNimbrelState;
      // The boost comes only after 150 frames at full stick, long enough to show that the stick
      // alone does not lead to a run.
      if (frame == 150) G().ApplyBoost();
      Frame();
      seen[began] = true;
      ASSERT_NEAR(Speed(), GaitSpeed(began, G().m_fMovementAmount), 0.05f) << frame;
      if (began == ENIMBRELSTATES_JOG) {
        // The two ends of the jog: 2100 at a drive of 0.65 and 2800 at a full drive.
        EXPECT_GE(Speed(), 2100.0f - 0.05f);
        EXPECT_LE(Speed(), 2800.0f + 0.05f);
      }
      if (frame < 150) { EXPECT_NE(G().m_eNimbrelState, ENIMBRELSTATES_RUN) << "no run without a boost"; }
    }
    // The gaits' enum values serve as the indexes, and all four must have begun an update at least
    // once.
    for (int gait = 0; gait < 4; ++gait) EXPECT_TRUE(seen[gait]) << gait;
    EXPECT_EQ(c->m_eMoveState, EPROPCHARACTERMOVESTATE_SPRINTING);
  }
}

TEST_F(Giant, LettingGoEmptiesTheDriveInTwoFramesThenStepsDownOneGaitAnUpdate) {
  for (float hz : {50.0f, 60.0f}) {
    SCOPED_TRACE(hz);
    Hz(hz);
    Enter(&c->m_xStates.xMove);
    Enter(&G());
    Stick(1.0f);
    // A full drive and a boost are set by hand to reach the run quickly; the boost is then reset
    // so that it cannot hold the run up.
    G().m_fMovementAmount = 1.0f;
    G().m_boSpeedBoost = 1, G().m_fSpeedBoostTimer = 5.0f;
    RunUntil(ENIMBRELSTATES_RUN);
    G().ResetBoost();
    Stick(0.0f);
    // Each row pairs the gait after the update with the speed of the gait before it. The first
    // frame moves at 3270 and ends in the jog, the second at 800 (a jog with no drive) and ends in
    // the walk, the third at 893.75 and ends standing.
    const struct {
      ENimbrelStates after;
      float speed;  // of the gait the update began in
    } steps[] = {{ENIMBRELSTATES_JOG, 3270.0f},
                 {ENIMBRELSTATES_WALK, GaitSpeed(ENIMBRELSTATES_JOG, 0.0f)},
                 {ENIMBRELSTATES_BREATHE, 893.75f},
                 {ENIMBRELSTATES_BREATHE, 0.0f}};
    for (int i = 0; i < 4; ++i) {
      Frame();
      EXPECT_EQ(G().m_eNimbrelState, steps[i].after) << i;
      EXPECT_NEAR(Speed(), steps[i].speed, 0.05f) << i;
      if (i == 1) { EXPECT_EQ(G().m_fMovementAmount, 0.0f) << "the drive is gone after two frames"; }
    }
    EXPECT_EQ(c->m_eMoveState, EPROPCHARACTERMOVESTATE_STANDING);
  }
}

TEST_F(Giant, WhileTheStickPointsAwayTheDriveNeverPassesAQuarterOfItsMagnitude) {
  for (float angle : {2.0944f, 3.14159f}) {  // dot products 0.5 and 0
    SCOPED_TRACE(angle);
    Enter(&c->m_xStates.xMove);
    Enter(&G());
    Stick(0.8f, angle);
    for (int frame = 0; frame < 120; ++frame) {
      Frame();
      // With the stick at 0.8 the limit is 0.25 * 0.8 = 0.2; the small addition allows for
      // rounding. Checking every one of the 120 frames would also catch a drive that creeps up
      // slowly.
      ASSERT_LE(G().m_fMovementAmount, 0.25f * 0.8f + 1e-6f) << frame;
    }
  }
}

TEST_F(Giant, TheBoostHintShowsFromTheFirstStepUntilTheJog) {
  const unsigned int hint = bkStringCRC("GIANT_BASH_TO_BOOST", 0);
  Stick(1.0f);
  Frame();
  EXPECT_EQ(G().m_eNimbrelState, ENIMBRELSTATES_WALK);
  EXPECT_EQ(G().m_unInfoTextCRC, hint);
  RunUntil(ENIMBRELSTATES_JOG);
  EXPECT_EQ(G().m_unInfoTextCRC, 0u);
}

/// A collision of the giant (the first body, as the simulation hands a moving body meeting a still
/// one) with the other body; the recorded normal points back at the giant, making the angle with the
/// giant's facing (-z: a character faces along its own -z) whose cosine is -|d|.
_TBSimulationCollision Collision(_TBBody* other, _TBBody* giant, float absD) {
  _TBSimulationCollision record;
  memset(&record, 0, sizeof record);
  record.body1 = giant, record.body2 = other;
  // The normal has unit length for every cosine: 0.8 along z leaves 0.6 along x.
  record.collision.normal[0] = sqrtf(1.0f - absD * absD), record.collision.normal[2] = absD;
  record.collision.impact[2] = 200.0f, record.collision.impact[3] = 1.0f;
  return record;
}

TEST_F(Giant, AHeadOnImpactStunsAtSpeedAndAGlancingOneSlowsByTheAngle) {
  RecordingProp* wall = NewProp(new ("File", 0, 0x1001) RecordingProp(), "wall");
  _TBBody* wallBody = BodyOf(wall);
  const struct Row {
    const char* what;
    ENimbrelStates gait;
    float absD;
    float damage;
    // At an angle that counts but does not stun, the share is 2 * (1 - cosine): 0.9 leaves 0.2, so
    // the drive falls from 0.8 to 0.16, and 0.7 leaves 0.6, so it falls to 0.48. At 60 degrees
    // (cosine 0.5) the formula reaches 1, which fits the last row, where the drive is untouched.
    float driveShare;  // of 0.8
    bool stun;
  } rows[] = {
      {"head-on at a jog", ENIMBRELSTATES_JOG, 0.9f, 25.0f, 0.0f, true},
      {"head-on at a run", ENIMBRELSTATES_RUN, 0.8f, 25.0f, 0.0f, true},
      {"head-on at a walk", ENIMBRELSTATES_WALK, 0.9f, 0.25f, 2.0f * (1.0f - 0.9f), false},
      {"at an angle at a jog", ENIMBRELSTATES_JOG, 0.7f, 0.25f, 2.0f * (1.0f - 0.7f), false},
      {"past 60 degrees", ENIMBRELSTATES_RUN, 0.3f, 0.0f, 1.0f, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Reset first: a reset puts the gait and the drive back to rest and would wipe out the values
    // set below it.
    G().ResetState();
    G().m_eNimbrelState = r.gait;
    G().m_fMovementAmount = 0.8f;
    G().m_boSpeedBoost = 1;
    c->m_pxCharacterAnimSystem->StopOverlayAnim(26, 0.0f);  // the last row's stun
    g_scriptCallLog.Clear();
    _TBSimulationCollision record = Collision(wallBody, body(), r.absD);
    EXPECT_EQ(CMainCharacterStateGiantNimbrel::NimbrelCollisionCallback(sim(), body(), wallBody, &record, 1), 1);
    // The logged damage reads "0.25" or a whole number. std::to_string on the float would write
    // six decimals and not match, so the two forms are built separately.
    EXPECT_EQ(Count("RecordingProp::Hit(" + movestest::Hex(wall->crc) + ", " +
                    std::to_string((int)EPSEHIT_TYPE_PLAYER_GENERAL) + ", 200, " +
                    (r.damage == 0.25f ? std::string("0.25") : std::to_string((int)r.damage)) + ")"),
              1);
    EXPECT_NEAR(G().m_fMovementAmount, 0.8f * r.driveShare, 1e-5f);
    EXPECT_EQ(Started(26), r.stun) << characterActor.Overlay(26);
    EXPECT_EQ(Count("Wobble(20, 1.5, 3, 4)"), r.stun ? 1 : 0);
    EXPECT_EQ(G().m_boSpeedBoost, r.damage == 0.0f ? 1 : 0) << "only a collision that counts ends the boost";
  }
  // A body without a prop is hit by nothing.
  unsigned char bare[sizeof(_TBBody)] = {};
  g_scriptCallLog.Clear();
  // The bare body is all zero bytes, so it has no prop, yet the callback must still return 1.
  _TBSimulationCollision record = Collision(reinterpret_cast<_TBBody*>(bare), body(), 0.9f);
  EXPECT_EQ(CMainCharacterStateGiantNimbrel::NimbrelCollisionCallback(sim(), body(), reinterpret_cast<_TBBody*>(bare), &record, 1),
            1);
  EXPECT_EQ(Count("RecordingProp::Hit("), 0);
}

TEST_F(Giant, AHazardRunIntoTakesOneDamageWithoutAStun) {
  CPropHazard* hazard = NewProp(new ("File", 0, 0x1001) CPropHazard(), "hazard");
  hazard->entityClass = new ("File", 0, 0x1001) CIECHazard();
  G().m_eNimbrelState = ENIMBRELSTATES_JOG;
  G().m_fMovementAmount = 0.8f;
  // At a jog and nearly straight on, the collision would stun the giant against a plain prop, so
  // the result below comes from the other prop being a hazard.
  _TBSimulationCollision record = Collision(BodyOf(hazard), body(), 0.95f);
  EXPECT_EQ(G().HandleCollision(&record), 1.0f);
  EXPECT_EQ(G().m_fMovementAmount, 0.8f);
  EXPECT_EQ(characterActor.Overlay(26), "none");
  // The class was made by the test, so it is deleted here and the pointer cleared before the
  // fixture disposes of the hazard.
  delete hazard->entityClass;
  hazard->entityClass = nullptr;
}

TEST_F(Giant, TheThreeHazardsSendTheGiantToGiantHitOrTripAndEveryOtherHitIsIgnored) {
  const struct Row {
    EPSEHitType type;
    Util_CState* next;
  } rows[] = {
      {EPSEHIT_TYPE_HAZARD_ELECTRICITY, &c->m_xStates.xGiantHit},
      {EPSEHIT_TYPE_HAZARD_TRIP, &c->m_xStates.xTrip},
      {EPSEHIT_TYPE_HAZARD_NET, &c->m_xStates.xGiantHit},
      {EPSEHIT_TYPE_ENEMY_MELEE, nullptr},
      {EPSEHIT_TYPE_PLAYER_GENERAL, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE((int)r.type);
    Enter(&G());
    G().m_boDontResetLazer = 0;
    float source[4] = {1.0f, 2.0f, 3.0f, 1.0f}, impact[4] = {4.0f, 5.0f, 6.0f, 1.0f};
    // The return value is 1 for hits that are taken and hits that are ignored, so only the pending
    // state tells them apart.
    EXPECT_EQ(G().Hit(r.type, nullptr, source, impact, 1.0f), 1);
    EXPECT_EQ(Next(), r.next);
    // The mark that keeps the laser's recharge is set only by a hit that sends the giant out of
    // its state.
    EXPECT_EQ(G().m_boDontResetLazer, r.next ? 1 : 0);
    if (r.next == &c->m_xStates.xGiantHit) { EXPECT_EQ(c->m_xStates.xGiantHit.m_eHitType, r.type); }
    if (r.type == EPSEHIT_TYPE_HAZARD_ELECTRICITY) { EXPECT_EQ(c->m_xStates.xGiantHit.m_vHitImpactPosition[1], 5.0f); }
    // The request is dropped without being applied, so that it cannot be taken for the next row's
    // result.
    c->m_xStateSystem.m_nextState = nullptr;
  }
  // Out of focus nothing is taken.
  Enter(&c->m_xStates.xMove);
  EXPECT_EQ(G().Hit(EPSEHIT_TYPE_HAZARD_TRIP, nullptr, nullptr, nullptr, 1.0f), 1);
  EXPECT_EQ(Next(), nullptr);
}

TEST_F(Giant, AFallOfMoreThanSixSecondsRequestsDeath) {
  Hz(32.0f);  // exact seconds in binary: 192 frames make 6
  Ground(false);
  for (int frame = 0; frame < 192; ++frame) {
    Frame();
    ASSERT_EQ(Current(), &G()) << frame;
  }
  // Input and Update are called by hand instead of Frame so that the request can be read while it
  // is still pending.
  c->m_xStateSystem.Input();
  c->m_xStateSystem.Update();
  EXPECT_EQ(Next(), &c->m_xStates.xDeath);
  EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, 0x20000000u);
}

TEST_F(Giant, FocusMakesEveryAttackIdleAndTheLaserReadyUnlessAHazardKeptItsRecharge) {
  EXPECT_EQ(Flags(), 0x88024000u);
  EXPECT_EQ(G().m_fLazerRecharge, 1.0f);
  EXPECT_EQ(body()->collisionCallback, &CMainCharacterStateGiantNimbrel::NimbrelCollisionCallback);
  // A recharge going on when a hazard hit leaves the state continues when it comes back.
  G().m_unAttackFlags.boCanUseLazerEye = 0;
  // A consistent pair for a recharge of ten seconds: with 4 left, the meter stands at 1 - 4/10 =
  // 0.6.
  G().m_fLazerTimer = 4.0f;
  G().m_fLazerRecharge = 0.6f;
  G().Hit(EPSEHIT_TYPE_HAZARD_TRIP, nullptr, nullptr, nullptr, 1.0f);
  Apply(c);
  EXPECT_EQ(body()->collisionCallback, &CPropMainCharacter::CommonCollisionCallback);
  c->GiantNimbrelGeneralInit();
  Apply(c);
  // Every attack idle but the laser: 0x88024000 without its top bit.
  EXPECT_EQ(Flags(), 0x08024000u) << "still recharging";
  EXPECT_EQ(G().m_fLazerTimer, 4.0f);
  // The mark is used up on entry, so it protects the recharge for one return only.
  EXPECT_EQ(G().m_boDontResetLazer, 0);
  // Without the hazard's mark the laser is ready again.
  G().m_unAttackFlags.boCanUseLazerEye = 0;
  Enter(&c->m_xStates.xMove);
  Enter(&G());
  EXPECT_EQ(Flags(), 0x88024000u);
  EXPECT_EQ(G().m_fLazerTimer, 0.0f);
}

TEST_F(Giant, ACutsceneAHoldOrMovementOffEndsTheRunningActionAndStopsItsOverlay) {
  const struct Action {
    unsigned int clear;  // the idle bit the action clears
    int overlay;
  } actions[] = {{0x00020000u, 23}, {0x08000000u, 84}, {0x00004000u, 74}};
  const struct Trigger {
    const char* what;
    std::function<void(CMainCharacterStateGiantNimbrel&)> call;
    bool resets;
  } triggers[] = {
      {"cutscene", [](CMainCharacterStateGiantNimbrel& g) { g.PrepareForCutscene(); }, true},
      {"held", [](CMainCharacterStateGiantNimbrel& g) { g.PrepareForHoldState(0x20000000u); }, true},
      {"held otherwise", [](CMainCharacterStateGiantNimbrel& g) { g.PrepareForHoldState(0x10000000u); }, false},
      {"movement off", [](CMainCharacterStateGiantNimbrel& g) { g.EnableMovement(0); }, true},
      {"movement on", [](CMainCharacterStateGiantNimbrel& g) { g.EnableMovement(1); }, false},
  };
  for (const Trigger& t : triggers)
    for (const Action& a : actions) {
      SCOPED_TRACE(testing::Message() << t.what << " " << a.overlay);
      // All idle but one: clearing a single idle bit makes that action look as if it were running,
      // without playing it.
      G().m_unAttackFlags.unAllFlags = 0x88024000u & ~a.clear;
      // The growl and the combo have several overlays, so the state keeps the number of the one in
      // use; these match the table. The stomp's overlay, 74, has no such field to set.
      G().m_eCurrentGrowlAnim = 23, G().m_eCurrentHitComboMove = 84;
      G().m_eNimbrelState = ENIMBRELSTATES_JOG;
      G().m_fMovementAmount = 0.7f;
      g_scriptCallLog.Clear();
      c->m_pxCharacterAnimSystem->OverlaySingleAnim(a.overlay, 0.2f, 0.2f, 0);  // the running action's
      t.call(G());
      // A trigger that does not reset must leave the cleared bit as it was, so both outcomes are
      // checked on the whole word.
      EXPECT_EQ(Flags(), t.resets ? 0x88024000u : 0x88024000u & ~a.clear);
      if (t.resets)
        EXPECT_EQ(characterActor.Overlay(a.overlay), "stop 0.2");
      else
        EXPECT_TRUE(Started(a.overlay)) << characterActor.Overlay(a.overlay);
      EXPECT_EQ(G().m_eNimbrelState, t.resets ? ENIMBRELSTATES_BREATHE : ENIMBRELSTATES_JOG);
      EXPECT_EQ(G().m_fMovementAmount, t.resets ? 0.0f : 0.7f);
    }
}

class GiantLaser : public Giant {
 protected:
  void SetUp() override {
    Giant::SetUp();
    laser = NewProp(new ("File", 0, 0x1001) CFxLazer(), "laser");
    Info(c)->giantNimbrelLazerEffect.nodePtr = laser;
    // The base SetUp entered the state before the laser existed, so the state is left and entered
    // again with the effect in place.
    Enter(&c->m_xStates.xMove);
    Enter(&G());
    g_scriptCallLog.Clear();
  }
  CFxLazer* laser = nullptr;
};

TEST_F(GiantLaser, TheLaserNeedsEveryAttackIdleAndChannelSixThenRechargesOverTenSeconds) {
  // Clearing the idle bit stands for a running growl; the press is then expected to be dropped and
  // not kept for later.
  G().m_unAttackFlags.boCanGrowl = 0;
  Press(6);
  Frame();
  EXPECT_EQ(Flags() & 0x80000000u, 0x80000000u) << "a growl running keeps the laser back";
  G().m_unAttackFlags.boCanGrowl = 1;
  Frame();
  EXPECT_EQ(Flags() & 0x80000000u, 0x80000000u) << "no press, no laser";
  Press(6);
  Frame();
  // The mask takes the top three bits: the ready bit has gone and the animation bit, 0x20000000,
  // has come.
  EXPECT_EQ(Flags() & 0xE0000000u, 0x20000000u) << "the animation started";
  EXPECT_TRUE(Started(36)) << "the standing laser";
  // The script's "EnableLaser", naming the character, switches the beam on and off.
  CFEnableLaser action;
  action.nimbrelNode.nodePtr = c;
  action.enable = 1;
  EnableLaser(&action);
  EXPECT_EQ(Flags() & 0x10000000u, 0x10000000u);
  EXPECT_EQ(c->m_boLaserActive, 1) << "the laser sound";
  action.enable = 0;
  EnableLaser(&action);
  EXPECT_EQ(c->m_boLaserActive, 0);
  // The animation over, ten seconds of recharge at 1/32 s a frame.
  Hz(32.0f);
  c->m_pxCharacterAnimSystem->StopOverlayAnim(36, 0.0f);
  characterActor.PlayFrames(1);  // the tree lets the stopped overlay go
  Frame();
  EXPECT_EQ(G().m_fLazerTimer, 10.0f);
  // At 1/32 s a frame ten seconds take 320 frames. The meter is at 0.5 after 160, and the laser
  // stays locked up to frame 319 and is ready on the next.
  for (int frame = 1; frame < 320; ++frame) {
    Frame();
    ASSERT_EQ(Flags() & 0x80000000u, 0u) << frame;
    ASSERT_NEAR(G().m_fLazerRecharge, frame / 320.0f, 1e-5f) << frame;
  }
  Frame();
  EXPECT_EQ(Flags(), 0x88024000u);
  EXPECT_EQ(G().m_fLazerRecharge, 1.0f);
}

TEST_F(GiantLaser, AResetDuringTheAnimationRestartsTheRechargeFromTheMeterAndARechargeSurvivesAReset) {
  Press(6);
  Frame();
  c->m_pxCharacterAnimSystem->SetAnimationFrame(36, 0.25f, 0);
  Frame();
  EXPECT_FLOAT_EQ(G().m_fLazerRecharge, 0.75f) << "the meter drains as the animation plays";
  G().ResetState();
  // The time left follows from the meter: a quarter of the charge is gone, so 10 * (1 - 0.75) =
  // 2.5 seconds remain.
  EXPECT_FLOAT_EQ(G().m_fLazerTimer, 2.5f);
  EXPECT_EQ(Flags(), 0x08024000u);
  EXPECT_EQ(characterActor.Overlay(36), "stop 0.2");
  // Recharging, a further reset keeps it recharging.
  G().ResetState();
  EXPECT_EQ(Flags(), 0x08024000u);
  EXPECT_FLOAT_EQ(G().m_fLazerTimer, 2.5f);
}

TEST_F(Giant, WithoutALaserEffectThePressIsDroppedAndTheLaserStaysReady) {
  Press(6);
  Frame();
  // The mask is the four idle bits plus the laser's animation bit, so the check also shows that no
  // animation was marked as started.
  EXPECT_EQ(Flags() & 0xA8024000u, 0x88024000u) << "ready, no animation";
  EXPECT_EQ(characterActor.Overlay(36), "none");
}

/// The combo's actions as the punch animations run them, for the character.
class GiantCombo : public Giant {
 protected:
  void SetUp() override {
    Giant::SetUp();
    Info(c)->classEnum = EFENTITYCLASSID_MAIN_CHARACTER;
    // The actions learn whom they run for from this global node and from its class; both must name
    // the main character or they do nothing.
    fCurrentActionNode = c;
  }
  void TearDown() override {
    // Cleared first, so that the global does not point at a character the base fixture is about to
    // remove.
    fCurrentActionNode = nullptr;
    Giant::TearDown();
  }
  // A start of 1 opens the window in which a press chains the next punch, and 0 closes it.
  void Check(int start) {
    CFHitComboCheck parms;
    parms.start = (char)start;
    HitComboCheck(&parms);
  }
  void Damage(int enable) {
    CFEnableHitComboDamage parms;
    parms.enable = (char)enable;
    EnableHitComboDamage(&parms);
  }
  bool ComboRuns() { return !(Flags() & 0x08000000u); }
};

TEST_F(GiantCombo, ThreePunchesChainOnlyThroughTheirWindowsAndAFourthPressEndsTheCombo) {
  Press(4);
  Frame();
  ASSERT_TRUE(ComboRuns());
  EXPECT_TRUE(Started(81));
  // Stage 1 leads from overlay 81 to 82 and stage 2 from 82 to 83.
  for (int stage = 1; stage <= 2; ++stage) {
    if (stage == 1) {
      Press(4);
      Frame();
      EXPECT_EQ(Flags() & 0x00400000u, 0u) << "a press before the window asks for nothing";
    }
    Check(1);
    Press(4);
    Frame();
    // The bit 0x00400000 records that the next punch was asked for; it is acted on only after the
    // window closes.
    EXPECT_EQ(Flags() & 0x00400000u, 0x00400000u);
    Check(0);
    Frame();
    // The stage moves on in one frame and the new punch's overlay starts in the next, hence the
    // second Frame below.
    EXPECT_EQ(G().m_unComboStage, (unsigned int)stage);
    Frame();
    EXPECT_TRUE(Started(81 + stage)) << stage;
  }
  // A press in punch 3's window starts nothing more: the combo ends with the punch's overlay.
  Check(1);
  Press(4);
  Frame();
  Check(0);
  g_scriptCallLog.Clear();
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(G().m_eComboMoveState, ENIMBRELCOMBOMOVESTATES_FINISHING);
  EXPECT_TRUE(ComboRuns()) << "until the last punch's overlay is over";
  c->m_pxCharacterAnimSystem->StopOverlayAnim(83, 0.0f);
  characterActor.PlayFrames(1);  // the tree lets the stopped overlay go
  Frame();
  EXPECT_FALSE(ComboRuns());
  for (int id = 81; id <= 86; ++id) EXPECT_FALSE(Started(id)) << id;
  // Outside the window a press does not chain.
  Press(4);
  Frame();
  Frame();
  // The punch is already running but its window is not yet open, so this press is lost; opening
  // the window afterwards does not bring it back.
  Press(4);
  Frame();
  Check(1);
  Frame();
  EXPECT_EQ(Flags() & 0x00400000u, 0u);
  Check(0);
  Frame();
  c->m_pxCharacterAnimSystem->StopOverlayAnim(81, 0.0f);
  characterActor.PlayFrames(1);  // the tree lets the stopped overlay go
  Frame();
  EXPECT_FALSE(ComboRuns());
  EXPECT_EQ(G().m_unComboStage, 0u);
  EXPECT_EQ(characterActor.Overlay(82), "none");
}

TEST_F(GiantCombo, APunchHitsEveryFrameOfItsWindowButRumblesAndSparksOnce) {
  RecordingProp* crate = NewProp(new ("File", 0, 0x1001) RecordingProp(), "crate");
  CFWorldNodeEffect* impact = NewProp(new ("File", 0, 0x1001) CFWorldNodeEffect(), "impact");
  // The effect starts switched off, so finding it enabled later shows that the punch set it off.
  impact->nodeFlags.enabled = 0;
  Info(c)->punchImpactEffect.nodePtr = impact;
  g_giantQueries.answer = crate;
  // Called before any combo runs, to show that the action alone cannot open a damage window.
  Damage(1);
  EXPECT_EQ(Flags() & 0x02000000u, 0u) << "no combo, no damage window";
  // At 50 Hz a frame lasts 1.2 sixtieths, so a damage of 1.0 a sixtieth shows up as 1.2 a hit; at
  // 60 Hz the scaling could not be seen.
  Hz(50.0f);
  Press(4);
  Frame();
  Damage(1);
  g_scriptCallLog.Clear();
  for (int frame = 0; frame < 3; ++frame) Frame();
  EXPECT_EQ(Count("RecordingProp::Hit(" + movestest::Hex(crate->crc) + ", " + std::to_string((int)EPSEHIT_TYPE_PLAYER_MELEE) +
                  ", 0, 1.2)"),
            3)
      << "the first punch's damage 1.0 a sixtieth";
  EXPECT_EQ(Rumbles(), 1);
  EXPECT_EQ(impact->nodeFlags.enabled, 1u);
  ASSERT_FALSE(g_giantQueries.types.empty());
  EXPECT_EQ(g_giantQueries.types[0], EBBODY_SPHERE);
  EXPECT_EQ(g_giantQueries.radii[0], 200.0f);
  Damage(0);
  g_scriptCallLog.Clear();
  Frame();
  EXPECT_EQ(Count("RecordingProp::Hit("), 0);
}

TEST_F(Giant, GrowlsInStockAreCappedAtThreeAndOnlyGodModeGrowlsForFree) {
  const struct Row {
    float before;
    int amount, set, god;
    int result;
    float after;
  } rows[] = {
      {3.0f, 1, 0, 0, 0, 3.0f}, {2.0f, 1, 0, 0, 1, 3.0f}, {2.5f, 1, 0, 0, 1, 3.0f}, {0.0f, 5, 1, 0, 1, 3.0f},
      {2.0f, -1, 0, 0, 1, 1.0f}, {0.5f, -1, 0, 0, 1, 0.0f}, {2.0f, -1, 0, 1, 1, 2.0f}, {0.0f, -1, 0, 0, 1, 0.0f},
  };
  // The limits are 0 and 3. Adding to 3 is refused with 0, while 2.5 + 1 is accepted and cut to 3.
  // Taking 1 from 0.5 stops at 0, and in god mode the 2 stays a 2.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.before << " " << r.amount);
    G().m_fGrowlCounter = r.before;
    c->m_bGodMode = r.god;
    EXPECT_EQ(G().AddGrowl(r.amount, r.set), r.result);
    EXPECT_EQ(G().m_fGrowlCounter, r.after);
  }
  // The growl button: nothing without growls, but in god mode, at no cost.
  c->m_bGodMode = 0;
  G().m_fGrowlCounter = 0.0f;
  Press(7);
  Frame();
  // The idle bit is still up: with no growls left the press started nothing.
  EXPECT_EQ(Flags() & 0x00020000u, 0x00020000u);
  c->m_bGodMode = 1;
  Press(7);
  Frame();
  EXPECT_EQ(Flags() & 0x00020000u, 0u);
  EXPECT_EQ(G().m_fGrowlCounter, 0.0f);
}

class GiantGrowl : public Giant {
 protected:
  void SetUp() override {
    Giant::SetUp();
    shockwave = NewProp(new ("File", 0, 0x1001) CFxShockwave(), "shockwave");
    shockwaveClass = new ("File", 0, 0x1001) CIECShockwaveEffect();
    // Zeroed so that the lifetime and radius read later are known to come from the stomp.
    shockwaveClass->lifetime = shockwaveClass->finalRadius = 0.0f;
    shockwave->entityClass = shockwaveClass;
    Info(c)->giantNimbrelShockwaveEffect.nodePtr = shockwave;
    twisterClass = new ("File", 0, 0x1001) CIECTwisterEffect();
    twister = NewProp(new ("File", 0, 0x1001) CFWorldNodeEffect(), "twister");
    twister->entityClass = twisterClass;
    twister->transform = new ("File", 0, 0x1001) CFTransform(0u);
    twister->nodeFlags.enabled = 0;
    Info(c)->giantNimbrelTwisterEffect.nodePtr = twister;
    Enter(&c->m_xStates.xMove);
    Enter(&G());
    // Set after the state is entered again, and to exactly one, so that a single growl empties the
    // stock.
    G().m_fGrowlCounter = 1.0f;
    g_scriptCallLog.Clear();
  }
  void TearDown() override {
    // The twister's class belongs to the test, so it is detached before it is deleted and before
    // the base fixture removes the node.
    twister->entityClass = nullptr;
    delete twisterClass;
    Giant::TearDown();
  }
  CFxShockwave* shockwave = nullptr;
  CIECShockwaveEffect* shockwaveClass = nullptr;
  CFWorldNodeEffect* twister = nullptr;
  CIECTwisterEffect* twisterClass = nullptr;
};

TEST_F(GiantGrowl, TheGrowlsSweepFollowsTheTwistersScaleUntilTheTwisterAndOverlayAreDone) {
  RecordingProp* crate = NewProp(new ("File", 0, 0x1001) RecordingProp(), "crate");
  g_giantQueries.answer = crate;
  Press(7);
  Frame();
  EXPECT_EQ(G().m_fGrowlCounter, 0.0f) << "a growl costs one";
  EXPECT_TRUE(Started(83)) << "standing, the growl overlay";
  EXPECT_EQ(Count("Wobble(50, 3, 3, 8)"), 1);
  EXPECT_EQ(Rumbles(), 1);
  ASSERT_TRUE(twister->nodeFlags.enabled);
  // The sweep is a cylinder with the twister's x scale as radius and 5.7 times its y scale as
  // height: 300 and 900 wide, and 2 * 5.7 = 11.4 high both times.
  for (float scale : {300.0f, 900.0f}) {
    twister->transform->scale[0] = scale, twister->transform->scale[1] = 2.0f;
    g_giantQueries.radii.clear(), g_giantQueries.heights.clear();
    Frame();
    ASSERT_EQ(g_giantQueries.radii.size(), 1u);
    EXPECT_EQ(g_giantQueries.radii[0], scale);
    EXPECT_FLOAT_EQ(g_giantQueries.heights[0], 2.0f * 5.7f);
  }
  EXPECT_EQ(Count("RecordingProp::Hit(" + movestest::Hex(crate->crc) + ", " +
                  std::to_string((int)EPSEHIT_TYPE_PLAYER_PROJECTILE) + ", 300, 0.25)"),
            3)
      << "from the frame the twister starts";
  // The overlay over, the growl lasts while the twister is on.
  c->m_pxCharacterAnimSystem->StopOverlayAnim(83, 0.0f);
  characterActor.PlayFrames(1);  // the tree lets the stopped overlay go
  Frame();
  // The idle bit is still down: the growl needs both its overlay and the twister to be over, and
  // the twister is still enabled.
  EXPECT_EQ(Flags() & 0x00020000u, 0u);
  twister->nodeFlags.enabled = 0;
  g_giantQueries.radii.clear();
  Frame();
  EXPECT_EQ(Flags() & 0x00020000u, 0x00020000u);
  EXPECT_TRUE(g_giantQueries.radii.empty());
}

TEST_F(GiantGrowl, WithoutATwisterTheGrowlPlaysButNothingIsSwept) {
  // The effect is taken away and the state entered again, since it picks its effects up on entry;
  // the growl is then given back to the stock.
  Info(c)->giantNimbrelTwisterEffect.nodePtr = nullptr;
  Enter(&c->m_xStates.xMove);
  Enter(&G());
  G().m_fGrowlCounter = 1.0f;
  Press(7);
  Frame();
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_TRUE(Started(83));
  EXPECT_EQ(Rumbles(), 0);
  EXPECT_TRUE(g_giantQueries.types.empty());
}

TEST_F(GiantGrowl, TheStompsShockwaveGrowsToTwoThousandFiveHundredOverThreeQuartersOfASecond) {
  Press(5);
  Frame();
  EXPECT_TRUE(Started(74));
  // No action node is set at this point, so the shockwave's class must keep the zeros from SetUp.
  EnableShockwave(nullptr);  // not run for the character: nothing
  EXPECT_EQ(shockwaveClass->lifetime, 0.0f);
  Info(c)->classEnum = EFENTITYCLASSID_MAIN_CHARACTER;
  fCurrentActionNode = c;
  EnableShockwave(nullptr);
  fCurrentActionNode = nullptr;
  EXPECT_EQ(shockwaveClass->lifetime, 0.75f);
  EXPECT_EQ(shockwaveClass->finalRadius, 2500.0f);
  EXPECT_EQ(shockwave->transform->position[1], 20.0f);
  EXPECT_EQ(shockwave->Flag(FEFFECTFLAG_FINISHED), 0) << "running";
  EXPECT_EQ(Rumbles(), 1);
  RecordingProp* crate = NewProp(new ("File", 0, 0x1001) RecordingProp(), "crate");
  g_giantQueries.answer = crate;
  // The effect's scale is set by hand so that the sweep can be foreseen: 120 gives a radius of
  // 1200, ten times as much.
  shockwave->m_fScale = 120.0f;
  Frame();
  ASSERT_EQ(g_giantQueries.radii.size(), 1u);
  EXPECT_EQ(g_giantQueries.radii[0], 1200.0f);
  EXPECT_EQ(g_giantQueries.heights[0], 20.0f);
  // The text stops after the hit type, so the hit counts whatever its force and damage are.
  EXPECT_EQ(Count("RecordingProp::Hit(" + movestest::Hex(crate->crc) + ", " + std::to_string((int)EPSEHIT_TYPE_PLAYER_STOMP)),
            1);
  // The stomp ends when the overlay and the shockwave are both done.
  c->m_pxCharacterAnimSystem->StopOverlayAnim(74, 0.0f);
  characterActor.PlayFrames(1);  // the tree lets the stopped overlay go
  Frame();
  // The overlay is gone but the shockwave has not finished, so the stomp is still running.
  EXPECT_EQ(Flags() & 0x00004000u, 0u);
  shockwave->SetFlag(FEFFECTFLAG_FINISHED, 1);
  Frame();
  Frame();
  EXPECT_EQ(Flags(), 0x88024000u);
}

}  // namespace
