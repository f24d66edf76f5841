// The hit reactions: the platform character's stagger (the hit pose, the impact sound by character, the
// rumble, the stop, and the return to moving on the ground or to falling in the air), the giant robot's
// electric shock and the net that holds it, and its trip.
#include "Game/CGameOptions.h"
#include "Game/CQFController.h"
#include "Game/CSFXManager.h"
#include "bMaths/quat.h"
#include "frRuntime/CFWorldNodeController.h"
#include "moves_support.h"
#include "qfscriptcalllog.h"

namespace {

using movestest::Hex;
using movestest::MovesTest;

// Fixture that adds what a hit reaches besides the character: a sound manager on the level, a pad
// behind a controller node, and game options with vibration on. The tests enter the hit states
// directly, then read the results from the script call log, the pad's rumble list, the velocities
// and the overlays.
class HitReactions : public MovesTest {
 protected:
  void SetUp() override {
    MovesTest::SetUp();
    level->m_pxSFXManager = sounds = new ("File", 0, 0x1001) CSFXManager(level);
    pad = new ("File", 0, 0x100D) CQFController();
    padNode = new ("File", 0, 0x1001) CFWorldNodeController();
    padNode->controller = pad;
    c->m_pxController = padNode;
    options = new ("File", 0, 0x1001) CGameOptions();
    options->m_xCurrentOptions.m_uOptionsFlags.m_boVibration = 1;
    g_globalData.m_pxGameOptions = options;
  }
  void TearDown() override {
    // Each link is cleared before the object behind it is deleted, so nothing left alive points at
    // freed memory. This comes before the base TearDown because it still needs the character and
    // the level.
    pad->StopAllRumbles();
    g_globalData.m_pxGameOptions = nullptr;
    delete options;
    c->m_pxController = nullptr;
    padNode->controller = nullptr;
    delete padNode;
    delete pad;
    level->m_pxSFXManager = nullptr;
    delete sounds;
    MovesTest::TearDown();
  }
  /// The pad's rumbles: none, or the one expected.
  void ExpectRumble(bool expected) {
    // The exact count also catches a rumble started twice. A failed ASSERT leaves this helper but
    // not the calling test; here it keeps GetFirst from being read on an empty list.
    ASSERT_EQ(pad->m_xRumbleList.GetNumEntries(), expected ? 1 : 0);
    if (!expected) return;
    const CControllerRumble* r = static_cast<const CControllerRumble*>(pad->m_xRumbleList.GetFirst());
    EXPECT_EQ(r->m_fAmplitude, 1.0f);
    EXPECT_EQ(r->m_fDuration, 0.5f);
    EXPECT_EQ(r->m_fAttack, 0.0f);
    EXPECT_EQ(r->m_fDecay, 0.0f);
    EXPECT_EQ(r->m_nMotor, 1);
  }
  // Sets w to 1 in each case, which suits positions and velocities.
  static void Set(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1.0f; }
  CMainCharacterStateGiantHit& GiantHit() { return c->m_xStates.xGiantHit; }
  CSFXManager* sounds = nullptr;
  CQFController* pad = nullptr;
  CFWorldNodeController* padNode = nullptr;
  CGameOptions* options = nullptr;
};

TEST_F(HitReactions, TheStaggerPosesSoundsByCharacterRumblesAndStopsUntilItIsLeft) {
  const struct Row {
    EPSEMainCharacterControlType type;
    const char* sound;  // none for the characters that make no sound
  } rows[] = {
      {EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_QUILLFIN, "s_qf_impact.wav"},
      {EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_TOBBLE, "s_impact.wav"},
      {EPSEMAIN_CHARACTER_CONTROL_TYPE_PLATFORM_NIMBREL, nullptr},
      {EPSEMAIN_CHARACTER_CONTROL_TYPE_FLYING_QUILLFIN_FORWARD, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    // The control type must be in place before the stagger is entered, because the sound is chosen
    // on entry.
    Info(c)->controlType = r.type;
    Enter(&c->m_xStates.xMove);
    // Rumbles and logged calls are cleared for each row, since the checks below count exactly one
    // of each.
    pad->StopAllRumbles();
    // Starting from this single flag, the equality after entry proves two things at once: movement
    // was switched off and sluggishness switched on.
    c->m_uCommonControlFlags = COMMONCONTROL_boEnableMovement;
    Set(c->character->originalInputVelocity, 5.0f, 0.0f, 3.0f);
    g_scriptCallLog.Clear();
    Enter(&c->m_xStates.xHit);
    EXPECT_EQ(c->m_uCommonControlFlags, (unsigned int)COMMONCONTROL_boSluggish);
    EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_HITPOSE), "in 0.1 out 0.2");
    // The count by name bounds the calls in total, and the one with full arguments identifies the
    // call. Together they rule out a second sound with other arguments.
    EXPECT_EQ(Count("PlaySoundPositional("), r.sound ? 1 : 0);
    if (r.sound) {
      EXPECT_EQ(Count("PlaySoundPositional(" + Hex(bkStringCRC(r.sound, 0)) + ", 255, 0 0 0, 300, 3000, 00000000)"), 1);
    }
    ExpectRumble(true);
    EXPECT_EQ(c->character->originalInputVelocity[0], 0.0f);
    EXPECT_EQ(c->character->originalInputVelocity[2], 0.0f);
    // The stagger still lets overlays play and takes a further hit, unlike the giant's hit and the
    // trip, which answer 0 to both.
    EXPECT_EQ(c->CanPlayOverlayAnim(), 1);
    EXPECT_EQ(c->m_xStates.xHit.Hit(EPSEHIT_TYPE_ENEMY_MELEE, nullptr, nullptr, nullptr, 1.0f), 1);
    // Leaving must give movement back, drop the sluggish flag and blend the pose out over 0.2.
    Enter(&c->m_xStates.xMove);
    EXPECT_TRUE(c->m_uCommonControlFlags & COMMONCONTROL_boEnableMovement);
    EXPECT_FALSE(c->m_uCommonControlFlags & COMMONCONTROL_boSluggish);
    EXPECT_EQ(characterActor.Overlay(EPSEOVERLAY_ANIM_ID_HITPOSE), "stop 0.2");
  }
}

TEST_F(HitReactions, WithoutAnAnimationSystemTheStaggerDoesNothingOnEntry) {
  delete c->m_pxCharacterAnimSystem;
  // The pointer is cleared along with the delete, as the state tests it on entry and must not find
  // a freed system.
  c->m_pxCharacterAnimSystem = nullptr;
  c->m_uCommonControlFlags = COMMONCONTROL_boEnableMovement;
  Enter(&c->m_xStates.xHit);
  // The flags, the sound and the rumble all stay as they were, so entry gives up before its first
  // effect and not halfway through.
  EXPECT_EQ(c->m_uCommonControlFlags, (unsigned int)COMMONCONTROL_boEnableMovement);
  EXPECT_EQ(Count("PlaySoundPositional("), 0);
  ExpectRumble(false);
}

TEST_F(HitReactions, TheStaggerEndsInMoveOnTheGroundOrFallingIntoJumpInTheAir) {
  const struct Row {
    const char* what;
    bool ground;
    float sixtiethsPerFrame;
    float limit;  // the time in the state the update must first see beyond
    bool jump;
  } rows[] = {
      {"on the ground at 60 Hz", true, 1.0f, 5.0f, false},
      {"on the ground at 50 Hz", true, 1.2f, 5.0f, false},
      {"in the air at 60 Hz", false, 1.0f, 25.0f, true},
      {"in the air at 50 Hz", false, 1.2f, 25.0f, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CFSystem::deltaT60ths = r.sixtiethsPerFrame;
    Ground(r.ground);
    // Cleared so that a falling value seen at the end was passed by this row's change of state,
    // and a ground row can expect 0.
    c->m_xStateSystem.m_nPassingData = 0;
    Enter(&c->m_xStates.xHit);
    // Holds the time the deciding update saw, because it is read before that update runs. It stays
    // at -1 and fails the check if a change was already queued on entry.
    float seen = -1.0f;
    // The limit of 100 frames is well above the longest wait, about 26 frames, and ends the loop
    // if no change ever comes.
    for (int frame = 0; frame < 100 && !Next(); ++frame) {
      seen = Time();
      c->m_xStateSystem.Input();
      c->m_xStateSystem.Update();
    }
    EXPECT_GT(seen, r.limit);
    // Together the two bounds leave a window one frame wide: above 5 and up to 6 at 60 Hz, up to
    // 6.2 at 50 Hz. The limit is therefore in sixtieths of a second and not in frames.
    EXPECT_LE(seen - r.sixtiethsPerFrame, r.limit) << "the first frame beyond the limit";
    EXPECT_EQ(Next(), r.jump ? (Util_CState*)&c->m_xStates.xJump : (Util_CState*)&c->m_xStates.xMove);
    EXPECT_EQ((unsigned int)c->m_xStateSystem.m_nPassingData, r.jump ? MAIN_CHARACTER_PASS_JUMP_FALLING : 0u);
    // Carries out the queued change, so the next row's loop doesn't stop at once on an old one.
    Apply(c);
  }
}

TEST_F(HitReactions, InGiantHitOrTripFurtherHitsAreRefusedAndNoOverlayStarts) {
  for (CMainCharacterState* state : {(CMainCharacterState*)&GiantHit(), (CMainCharacterState*)&c->m_xStates.xTrip}) {
    SCOPED_TRACE(state->m_name);
    Enter(state);
    // With no invulnerability left, the refusal has to come from the state, and the unchanged
    // health shows that no damage was taken first.
    c->m_fHealth = 3.0f, c->m_fInvulnerable = 0.0f;
    float force[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(c->Hit(EPSEHIT_TYPE_HAZARD_ELECTRICITY, nullptr, force, nullptr, 1.0f), 0);
    EXPECT_EQ(c->m_fHealth, 3.0f);
    EXPECT_EQ(Next(), nullptr);
    EXPECT_EQ(c->CanPlayOverlayAnim(), 0);
  }
}

TEST_F(HitReactions, AShockThrowsTheGiantUpAndBackThenItSlidesASecondAndReturnsToTheGiantState) {
  // Frames of 1/32 s, exact in binary: the slide is 32 frames.
  CFSystem::deltaTSeconds = 1.0f / 32.0f;
  CFSystem::deltaT60ths = 60.0f / 32.0f;
  Ground(false);
  // The state is entered without going through Hit, so the type and both positions must be filled
  // in beforehand; entry works out the repel direction from them.
  GiantHit().m_eHitType = EPSEHIT_TYPE_HAZARD_ELECTRICITY;
  Set(GiantHit().m_vHitSourcePosition, 10.0f, 0.0f, 20.0f);
  Set(GiantHit().m_vHitImpactPosition, 13.0f, 5.0f, 24.0f);
  // Leftover speeds of 7 would show up in the sums below if the recoil were added to them instead
  // of replacing them.
  Set(c->character->extraVelocity, 7.0f, 7.0f, 7.0f);
  Set(c->character->originalInputVelocity, 7.0f, 0.0f, 7.0f);
  Enter(&GiantHit());
  EXPECT_EQ(c->character->originalInputVelocity[0], 0.0f);
  // One frame is 60/32 = 1.875 sixtieths, and speeds are divided by that: 4000 becomes about 2133
  // and the jump's 1000 about 533.
  const float perSixtieth = 32.0f / 60.0f;
  // Impact minus source is (3, 5, 4), of length sqrt(50), so the direction is about (0.424, 0.707,
  // 0.566), pointing away from the source.
  const float away[3] = {3.0f / sqrtf(50.0f), 5.0f / sqrtf(50.0f), 4.0f / sqrtf(50.0f)};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(GiantHit().m_vRepelDirection[k], away[k]);
    EXPECT_FLOAT_EQ(c->character->extraVelocity[k], away[k] * 4000.0f * perSixtieth);
  }
  // The body: thrown back along the ground, and up by the jump alone (on no earlier velocity).
  EXPECT_FLOAT_EQ(body()->velocity[0], away[0] * 4000.0f * perSixtieth);
  EXPECT_FLOAT_EQ(body()->velocity[1], 1000.0f * perSixtieth);
  EXPECT_FLOAT_EQ(body()->velocity[2], away[2] * 4000.0f * perSixtieth);
  ExpectRumble(true);
  // In the air nothing slides yet.
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(GiantHit().m_boPerformSlide, 0);
  EXPECT_FLOAT_EQ(c->character->extraVelocity[2], away[2] * 4000.0f * perSixtieth);
  // Landed: the slide starts, then loses 5 % a frame until its second is up.
  c->character->characterFlags.jumping = 0;
  Ground(true);
  Frame();
  EXPECT_EQ(GiantHit().m_boPerformSlide, 1);
  // The frame that starts the slide takes nothing off the timer yet, so the full second is still
  // to run.
  EXPECT_EQ(GiantHit().m_fSlideTimer, 1.0f);
  float expected = c->character->extraVelocity[2];
  // These 31 frames leave 1/32 s on the timer and about a fifth of the speed; the 32nd, after the
  // loop, ends the slide.
  for (int frame = 1; frame < 32; ++frame) {
    Frame();
    expected *= 0.95f;
    ASSERT_EQ(Current(), &GiantHit()) << frame;
    EXPECT_FLOAT_EQ(c->character->extraVelocity[2], expected) << frame;
  }
  // Cleared so that finding the callback again proves that the return to the giant state installed
  // it.
  body()->collisionCallback = nullptr;
  Frame();
  EXPECT_EQ(Current(), &c->m_xStates.xGiantNimbrel);
  EXPECT_EQ(body()->collisionCallback, &CMainCharacterStateGiantNimbrel::NimbrelCollisionCallback);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(c->character->extraVelocity[k], 0.0f) << k;
  EXPECT_EQ(GiantHit().m_eHitType, EPSEHIT_TYPE_NOOF_ENTRIES) << "leaving forgets the hit";
}

TEST_F(HitReactions, ANetStopsTheGiantWithoutJumpRecoilOrRumbleAndHoldsIt) {
  GiantHit().m_eHitType = EPSEHIT_TYPE_HAZARD_NET;
  // Source and impact differ, so there is a proper direction to be thrown in; the zero velocities
  // come from the hit type and not from a missing direction.
  Set(GiantHit().m_vHitSourcePosition, 0.0f, 0.0f, 0.0f);
  Set(GiantHit().m_vHitImpactPosition, 1.0f, 0.0f, 0.0f);
  Set(c->character->extraVelocity, 7.0f, 7.0f, 7.0f);
  Set(body()->velocity, 9.0f, 9.0f, 9.0f);
  Ground(true);
  Enter(&GiantHit());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(c->character->extraVelocity[k], 0.0f) << k;
    EXPECT_EQ(body()->velocity[k], 0.0f) << k;
    EXPECT_EQ(GiantHit().m_vVelocity[k], 0.0f) << k;
  }
  ExpectRumble(false);
  // The giant stands on the ground, where a shock begins to slide on its first frame, yet the net
  // neither starts a slide nor lets go.
  for (int frame = 0; frame < 120; ++frame) Frame();
  EXPECT_EQ(Current(), &GiantHit());
  EXPECT_EQ(GiantHit().m_boPerformSlide, 0);
}

TEST_F(HitReactions, ATripSlidesOnAtSevenHundredTwentyTheWayTheGiantFacedWhenItTripped) {
  const struct Row {
    const char* what;
    float yaw;
    float z;  // the slide along z
  } rows[] = {{"facing ahead", 0.0f, -720.0f}, {"turned about", 3.14159265f, 720.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    bmVanillaQuatYRotation(c->transform->orientation, r.yaw);
    // The direction is fixed on entry, so the orientation has to be set before this.
    Enter(&c->m_xStates.xTrip);
    // Turning afterwards leaves the slide's direction.
    bmVanillaQuatYRotation(c->transform->orientation, 1.0f);
    for (int frame = 0; frame < 3; ++frame) {
      // Wiped before each frame, so a matching speed means the state writes it anew every time and
      // doesn't rely on the value from entry.
      Set(c->character->originalInputVelocity, 0.0f, 0.0f, 0.0f);
      Frame();
      EXPECT_NEAR(c->character->originalInputVelocity[0], 0.0f, 1e-3f);
      EXPECT_NEAR(c->character->originalInputVelocity[1], 0.0f, 1e-3f);
      EXPECT_NEAR(c->character->originalInputVelocity[2], r.z, 1e-3f);
    }
    EXPECT_EQ(Current(), &c->m_xStates.xTrip) << "no exit of its own";
    Enter(&c->m_xStates.xMove);
  }
}

}  // namespace
