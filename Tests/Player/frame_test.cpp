// The main character's frame: the control data read from scripted controller channels, the order of
// input, update and post-update around a change of state, holding the player, the bubble trail's
// particle count and the level's start actions.
#include <math.h>
#include <string.h>

#include "Game/CGameMode_ScreenFade.h"
#include "LevelObjects/CWindManager.h"
#include "bCollision/body.h"
#include "bCollision/collGeometry.h"
#include "bMaths/quat.h"
#include "feCore/CFMovingTransform.h"
#include "feCore/CFTransform.h"
#include "feCore/CFController.h"
#include "frRuntime/CFWorldNodeController.h"
#include "bInput/input.h"
#include "player_support.h"
#include "qfscriptcalllog.h"

namespace {

using playertest::PlayerTest;

// Feeds a main character from a controller whose channels are written directly, then checks what
// one call or one whole frame makes of them. Input() turns the channels into m_xControlData, which
// keeps its contents until it is next written; Update() and PostUpdate() follow in that order, and
// a requested change of state takes effect in the latter. Channel values also persist, so tests
// that try several inputs release all channels before each one. The state tests read the order of
// calls from the shared script call log.
class PlayerFrame : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    pad = new ("File", 0, 0x100D) CFController();
    // The count of 11 has to match the channels created below and the loop in Release(), which
    // indexes 0 to 10.
    pad->CreateControllerMap(-1, 11, nullptr, nullptr);
    for (int i = 0; i < 11; ++i) {
      _TFInputChannelDesc d = {"Channel", "", 0, 0, 0, 0};
      pad->CreateChannel(&d);
    }
    padNode.controller = pad;
    c = NewMainCharacter();
    c->m_pxController = &padNode;
  }
  void TearDown() override {
    // The node is a member and outlives this function, so it lets go of the pad before the pad is
    // deleted.
    padNode.controller = nullptr;
    delete pad;
    // Deleting null does nothing, so tests that made no fade need no special case; clearing the
    // global keeps the next test from seeing a freed one.
    delete g_globalData.m_pxScreenFade;
    g_globalData.m_pxScreenFade = nullptr;
    PlayerTest::TearDown();
  }
  // As the button rows below use it, value 1 means down, and edge is 2 on a press, 1 on a repeat
  // and 0 while merely held.
  void Set(int channel, int value, int edge) {
    pad->channels[channel]->value = value;
    pad->channels[channel]->edge = edge;
  }
  void Release() {
    for (int i = 0; i < 11; ++i) Set(i, 0, 0);
  }
  CFController* pad = nullptr;
  CFWorldNodeController padNode;
  CPropMainCharacter* c = nullptr;
};

TEST_F(PlayerFrame, TheStickIsScaledAndItsLengthTakenByTheOneStepRoot) {
  EXPECT_EQ(MAIN_CHARACTER_STICK_SCALE, 3.05250287e-05f);
  unsigned int bits;
  const float scale = MAIN_CHARACTER_STICK_SCALE;
  memcpy(&bits, &scale, sizeof bits);
  // The bits spell 2^-15 * (1 + 2^-12). A full deflection of 32760 is 32768 * (1 - 2^-12), so the
  // product is 1 - 2^-24, or 0.99999994, just short of one.
  EXPECT_EQ(bits, 0x38000800u);
  // The one Newton step lands a little above the true root except where the estimate is exact.
  EXPECT_EQ(MainCharacterStickLength(1.0f), 1.0f);
  // The argument is the squared length: 4 gives 2, and 0.01 gives a little over 0.1.
  EXPECT_EQ(MainCharacterStickLength(4.0f), 2.0f);
  EXPECT_GT(MainCharacterStickLength(0.01f), 0.1f);
  EXPECT_NEAR(MainCharacterStickLength(0.01f), 0.10003049f, 1e-7f);
  EXPECT_EQ(MainCharacterStickLength(0.0f), 0.0f);
  // A negative argument gives zero, as zero itself does, and not the NaN of a plain square root.
  EXPECT_EQ(MainCharacterStickLength(-1.0f), 0.0f);
}

TEST_F(PlayerFrame, TheControlDataFollowsTheChannels) {
  struct Row {
    const char* what;
    int x, z;
    float magnitude;
  };
  // Lengths below 0.1 count as zero and the rest is stretched back to the full range: half back is
  // (0.5 - 0.1) / 0.9, about 0.444. The diagonal, about 1.41 long, is cut to 1.
  const Row rows[] = {
      {"at rest", 0, 0, 0.0f},
      {"a deflection whose one-step length is 0.09997: in the dead zone", 3274, 0, 0.0f},
      {"full forward", 0, 32760, 0.99999994f},
      {"beyond the circle: clamped", 32760, 32760, 1.0f},
      {"half back", 0, -16380, (0.5f - 0.1f) / 0.9f},
  };
  for (const Row& r : rows) {
    Release();
    Set(0, r.x, 0);
    Set(1, r.z, 0);
    c->Input();
    EXPECT_NEAR(c->m_xControlData.nMagnitude, r.magnitude, 2e-6f) << r.what;
    // The raw vector skips the dead zone and the clamp: x = 3274 has magnitude 0 but a raw X of
    // about -0.0999. X changes sign and Z does not.
    EXPECT_FLOAT_EQ(c->m_xControlData.vRawStickVector[0], -(float)r.x * MAIN_CHARACTER_STICK_SCALE) << r.what;
    EXPECT_FLOAT_EQ(c->m_xControlData.vRawStickVector[2], (float)r.z * MAIN_CHARACTER_STICK_SCALE) << r.what;
  }
}

TEST_F(PlayerFrame, AtRestTheWantedFacingIsThePresentOneAndAPushFacesAwayFromTheCamera) {
  ASSERT_NE(c->nextTransform, nullptr);
  // The character is turned first, so that an orientation merely left at its default would not
  // pass for the present facing.
  bmVanillaQuatYRotation(c->nextTransform->orientation, 1.0f);
  Release();
  c->Input();
  const float* q = c->m_xControlData.qOrientation;
  const float* now = c->nextTransform->orientation;
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(fabsf(bmVanillaQuatDot(q, now)), 1.0f, 1e-5f) << "the states do not turn the character";
  // Forward with no active camera: the movement's direction (+Z turned, X and Z negated) is -Z.
  Set(1, 32760, 0);
  c->Input();
  float dir[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  bmVanillaQuatRotateVector(c->m_xControlData.qOrientation, dir);
  EXPECT_NEAR(-dir[0], 0.0f, 1e-5f);
  EXPECT_NEAR(-dir[2], -1.0f, 1e-5f);
}

TEST_F(PlayerFrame, ButtonsSetTheirFlagsOnEdgesAndWhileHeld) {
  struct Row {
    const char* what;
    int channel, value, edge;
    unsigned int flags;
  };
  // Attack 2 and 3 have a Hit flag that marks a fresh press; a repeat of attack 2 sets boAttack2
  // again without it. Humour answers to the press alone and has no Down flag.
  const Row rows[] = {
      {"jump pressed", 4, 1, 2, CONTROL_boJump | CONTROL_boJumpDown},
      {"jump held", 4, 1, 0, CONTROL_boJumpDown},
      {"attack 1 pressed", 5, 1, 2, CONTROL_boAttack1 | CONTROL_boAttack1Down},
      {"attack 2 pressed", 6, 1, 2, CONTROL_boAttack2 | CONTROL_boAttack2Hit | CONTROL_boAttack2Down},
      {"attack 2 repeating", 6, 1, 1, CONTROL_boAttack2 | CONTROL_boAttack2Down},
      {"attack 3 pressed", 7, 1, 2, CONTROL_boAttack3 | CONTROL_boAttack3Hit | CONTROL_boAttack3Down},
      {"special pressed", 8, 1, 2, CONTROL_boSpecial | CONTROL_boSpecialDown},
      {"channel 9 is not read", 9, 1, 2, 0u},
      {"humour pressed", 10, 1, 2, CONTROL_boHumourButton},
      {"humour repeating", 10, 1, 1, 0u},
  };
  for (const Row& r : rows) {
    Release();
    Set(r.channel, r.value, r.edge);
    c->Input();
    // The whole word is compared, so a flag set by mistake fails as surely as a missing one.
    EXPECT_EQ(c->m_xControlData.m_uFlags, r.flags) << r.what;
  }
}

TEST_F(PlayerFrame, AScreenFadeClearsTheFlagsAndMagnitudeButKeepsTheOrientation) {
  Set(1, 32760, 0);
  Set(4, 1, 2);
  c->Input();
  float before[4];
  // Copied now because the next Input() works on the same control data.
  memcpy(before, c->m_xControlData.qOrientation, sizeof before);
  ASSERT_NE(c->m_xControlData.m_uFlags, 0u);
  g_globalData.m_pxScreenFade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
  g_globalData.m_pxScreenFade->m_fFade = 0.5f;
  // The stick moves to a diagonal, so an orientation worked out anew under the fade would differ
  // from the saved one.
  Set(0, 32760, 0);
  c->Input();
  EXPECT_EQ(c->m_xControlData.m_uFlags, 0u);
  EXPECT_EQ(c->m_xControlData.nMagnitude, 0.0f);
  EXPECT_EQ(memcmp(before, c->m_xControlData.qOrientation, sizeof before), 0);
}

TEST_F(PlayerFrame, NothingIsReadWhileTheLevelHoldsThePlayer) {
  Set(4, 1, 2);
  c->Input();
  ASSERT_NE(c->m_xControlData.m_uFlags, 0u);
  level->m_uUpdateFlags.boPlayer = 0;
  // With the button let go, a read would clear the flags; that they remain proves the channels
  // were not looked at.
  Release();
  c->Input();
  EXPECT_NE(c->m_xControlData.m_uFlags, 0u) << "the last frame's data stays";
}

TEST_F(PlayerFrame, HoldingAndReleasingRestoresTheVelocityWithZeroInputAndExtraVelocity) {
  c->SetCharacter(1, 1, 1, 1);
  ASSERT_NE(c->character, nullptr);
  ASSERT_NE(c->movingTransform, nullptr);
  float* v = c->movingTransform->velocityPer60th;
  v[0] = 3.0f, v[1] = -1.0f, v[2] = 2.0f;
  // Set to non-zero values so that the zeros checked after the release show a real clearing.
  c->character->inputVelocity[0] = c->character->extraVelocity[2] = 100.0f;
  c->m_eMoveState = EPROPCHARACTERMOVESTATE_RUNNING;
  c->HoldPlayer(1);
  EXPECT_EQ(c->m_bHeld, 1);
  EXPECT_EQ(c->m_eMoveState, EPROPCHARACTERMOVESTATE_STANDING);
  // The move state is already STANDING here. Saving it a second time would overwrite RUNNING, and
  // the release would bring back the wrong state.
  c->HoldPlayer(1);  // again: nothing
  // Wiped by the test, so that the 3, -1, 2 found after the release must come from the copy taken
  // by the first hold.
  v[0] = v[1] = v[2] = 0.0f;
  c->HoldPlayer(0);
  EXPECT_EQ(c->m_bHeld, 0);
  EXPECT_EQ(c->m_eMoveState, EPROPCHARACTERMOVESTATE_RUNNING);
  EXPECT_EQ(v[0], 3.0f);
  EXPECT_EQ(v[1], -1.0f);
  EXPECT_EQ(v[2], 2.0f);
  EXPECT_EQ(c->character->inputVelocity[0], 0.0f);
  EXPECT_EQ(c->character->extraVelocity[2], 0.0f);
  c->HoldPlayer(0);  // released again: nothing
  EXPECT_EQ(c->m_bHeld, 0);
}

/// A state that notes the calls it receives.
struct NotingState : CMainCharacterState {
  // The name tells the two states apart, and one common log keeps the order of calls across both.
  void Input() override { g_scriptCallLog.Add("%s Input", m_name); }
  void Update() override { g_scriptCallLog.Add("%s Update", m_name); }
  void PostUpdate() override { g_scriptCallLog.Add("%s PostUpdate", m_name); }
  void GainFocus() override { g_scriptCallLog.Add("%s GainFocus", m_name); }
  void LoseFocus() override { g_scriptCallLog.Add("%s LoseFocus", m_name); }
};

TEST_F(PlayerFrame, AChangeRequestedInInputIsAppliedInTheSameFramesPostUpdate) {
  NotingState a, b;
  a.Setup("A", &c->m_xStateSystem);
  b.Setup("B", &c->m_xStateSystem);
  c->m_xStateSystem.ChangeToState(&a);
  // ChangeToState() only makes a request; it has to be carried out here for A to be the current
  // state when the frame starts.
  Apply(c);
  c->m_eCurrentGameType = level->m_eGameType;  // the game type is set up
  g_scriptCallLog.Clear();
  c->Input();
  // Requested between Input() and Update(), as if A had asked for it while reading its input.
  c->m_xStateSystem.ChangeToState(&b);
  c->Update();
  c->PostUpdate();
  EXPECT_EQ(c->m_xStateSystem.m_currentState, &b);
  // A loses focus before B gains it, and B gets no update of its own in this frame.
  const std::vector<std::string> expected = {"A Input", "A LoseFocus", "B GainFocus"};
  EXPECT_EQ(Calls(), expected) << "the old state's update and post-update are skipped";
}

TEST_F(PlayerFrame, WithABodyTheCharacterStirsTheWindWhereItStands) {
  // Without a body nothing is stirred.
  c->PostUpdate();
  EXPECT_EQ(wind->m_un32NoofTempLocalWinds, 0u);
  // Zeroed, aligned storage stands for the body and its geometry, so the fields written below are
  // the only ones that are not zero.
  alignas(16) unsigned char bodyBytes[sizeof(_TBBody)] = {};
  alignas(16) unsigned char geometryBytes[sizeof(_TBCollisionGeometry)] = {};
  _TBBody* body = reinterpret_cast<_TBBody*>(bodyBytes);
  _TBCollisionGeometry* geometry = reinterpret_cast<_TBCollisionGeometry*>(geometryBytes);
  geometry->boundingRadius = 40.0f;
  body->collision = geometry;
  body->position[0] = 10.0f, body->position[1] = 85.0f, body->position[2] = -30.0f, body->position[3] = 1.0f;
  c->body = body;
  c->simObjectType = EFSIMOBJECT_BODY;
  c->PostUpdate();
  // The body is on this test's stack, so the character must drop it before the fixture is torn
  // down.
  c->body = nullptr;
  ASSERT_EQ(wind->m_un32NoofTempLocalWinds, 1u);
  const TTEMPORARYLOCALWIND& w = wind->m_axTempLocalWind[0];
  EXPECT_EQ(w.bUseDirection, 0) << "a still wind, blowing outwards";
  EXPECT_EQ(w.fMagnitude, 250.0f);
  // The radius is 40 * 1.5 = 60 and is stored squared, as 3600.
  EXPECT_EQ(w.fSquaredRadius, 60.0f * 60.0f) << "one and a half body radii";
  EXPECT_EQ(w.vPosition[1], 85.0f) << "at the body, not the feet";
  EXPECT_EQ(w.vPosition[2], -30.0f);
}

TEST_F(PlayerFrame, TheFirstFrameTakesTheGameTypeAndRequestsMove) {
  level->m_eGameType = EPSEGAMETYPE_PLATFORM;
  // Zero reports that the game type had to be taken over in this call; once it matches the
  // level's, the second call returns 1.
  EXPECT_EQ(c->CheckCurrentGameType(), 0);
  EXPECT_EQ(c->m_eCurrentGameType, EPSEGAMETYPE_PLATFORM);
  // Move is merely requested at this point and becomes current when the state system next applies
  // its changes.
  EXPECT_EQ(c->m_xStateSystem.m_nextState, &c->m_xStates.xMove);
  EXPECT_EQ(c->CheckCurrentGameType(), 1);
}

}  // namespace
