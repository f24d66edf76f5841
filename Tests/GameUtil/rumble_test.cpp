// Controller rumble: envelopes over time (delay, the kick at the start, the cut below a tenth, full
// power from a half), their limits, their removal, and camera wobbles that rumble only with vibration
// on in the options.
#include <gtest/gtest.h>

#include <vector>

#include "Game/CGlobalData.h"
#include "Game/CQFController.h"
#include "Player/CPropMainCharacter.h"
#include "frRuntime/CFWorldNodeController.h"
#include "feCore/CFSystem.h"
#include "qftest.h"

namespace {

// Steps a controller's rumble in fixed frames of a 60th of a second and checks the motor value, of
// which 65535 is full power. Add hands an envelope to the controller, and Frames calls
// UpdateRumble once per frame; envelopes start, age and are deleted within those calls. The last
// test comes from the other side, where a camera wobble reaches the controllers through the main
// characters in the global data.
const float kFrame = 1.0f / 60.0f;
const int kFull = 65535;

class Rumble : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(4u * 1024u * 1024u);
    g_globalData = CGlobalData();
    // UpdateRumble takes no time argument; with this global fixed, a count of frames converts
    // directly to seconds.
    CFSystem::deltaTSeconds = kFrame;
    controller = new ("File", 0, 0x1001) CQFController();
    controller->m_boUpdateRumble = 1;
  }
  void TearDown() override {
    delete controller;
    bShutdownHeap();
  }
  /// The motor values of n frames.
  std::vector<int> Frames(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(controller->UpdateRumble());
    return v;
  }
  // Adds a smooth envelope for motor 1 with no attack or decay. The controller owns it from then
  // on and deletes it when it runs out or is stopped, so the returned pointer is good only until
  // then.
  CControllerRumble* Add(float delay, float amplitude, float duration) {
    auto* r = new ("File", 0, 0x1001) CControllerRumble(delay, amplitude, duration, 1, EBRUMBLESTYLE_SMOOTH, 0.0f, 0.0f);
    controller->AddRumble(r);
    return r;
  }
  CQFController* controller = nullptr;
};

}  // namespace

TEST_F(Rumble, ADelayedEnvelopeAddsNothingUntilItsDelayAndGoesAfterItsDuration) {
  Add(0.5f, 1.0f, 1.0f);
  const std::vector<int> v = Frames(30);  // 0.5 s
  for (int i = 0; i < 30; ++i) EXPECT_EQ(v[i], 0) << "frame " << i;
  EXPECT_EQ(Frames(1)[0], kFull);
  Frames(59);  // 1.5 s in all
  // 30 + 1 + 59 = 90 frames are 1.5 s, exactly the delay plus the duration, and the envelope is
  // still listed; it goes within the next two.
  EXPECT_EQ(controller->m_xRumbleList.GetNumEntries(), 1);
  Frames(2);
  EXPECT_EQ(controller->m_xRumbleList.GetNumEntries(), 0);
  EXPECT_EQ(Frames(1)[0], 0);
}

TEST_F(Rumble, TheStartKicksAndTheLevelIsCutBelowATenthOrFullFromAHalf) {
  // After the kick the amplitude counts double: 0.3 gives 0.6 * 65535 = 39321 and 0.5 already
  // reaches full, while 0.04 lies under the cut and gives 0.
  const struct {
    const char* what;
    float amplitude;
    int duringKick, afterKick;
  } rows[] = {
      {"amplitude 0.04: full only during the kick", 0.04f, kFull, 0},
      {"amplitude 0.5: full throughout", 0.5f, kFull, kFull},
      {"amplitude 0.3: 0.6 of full after the kick", 0.3f, kFull, (int)(0.3f * 2.0f * kFull)},
  };
  for (const auto& r : rows) {
    // The previous row's envelope lasts 1 s and would otherwise add to this one.
    controller->StopAllRumbles();
    Add(0.0f, r.amplitude, 1.0f);
    Frames(1);  // becomes active
    const std::vector<int> v = Frames(6);  // evaluated at t = 1/60 .. 6/60 s
    // The kick is checked at two frames inside it and one after it; v[2], at 0.05 s, is left out.
    EXPECT_EQ(v[0], r.duringKick) << r.what;
    EXPECT_EQ(v[1], r.duringKick) << r.what << " (t = 0.033 s)";
    EXPECT_EQ(v[3], r.afterKick) << r.what << " (t = 0.067 s)";
  }
}

TEST_F(Rumble, TwoHalfStrengthEnvelopesSumToFullPower) {
  Add(0.0f, 0.25f, 1.0f);
  Add(0.0f, 0.25f, 1.0f);
  // Waits out the kick, which gives full power by itself. After it, each 0.25 contributes half,
  // and only the sum is full.
  Frames(10);
  EXPECT_EQ(Frames(1)[0], kFull);
}

TEST_F(Rumble, AnEnvelopesValuesAreKeptWithinTheirLimits) {
  // The delay is raised from -1 to 0, the amplitude cut from 2 to 1, the duration from 10 to 3 and
  // the attack from 5 to 1; the decay of 0.5 is in range and stays.
  CControllerRumble r(-1.0f, 2.0f, 10.0f, 1, EBRUMBLESTYLE_SQUARE, 5.0f, 0.5f);
  EXPECT_EQ(r.m_fDuration, 3.0f);
  EXPECT_EQ(r.m_fAmplitude, 1.0f);
  EXPECT_EQ(r.m_fAttack, 1.0f);
  EXPECT_EQ(r.m_fDecay, 0.5f);
  EXPECT_EQ(r.m_fDelay, 0.0f);
  EXPECT_EQ(r.CurrentAmplitude(1), 0.0f) << "not active yet";
  EXPECT_EQ(r.CurrentAmplitude(2), 0.0f);
}

TEST_F(Rumble, StoppingOrLosingVisibilityDeletesEveryEnvelope) {
  Add(0.0f, 1.0f, 3.0f);
  // Still waiting out its delay when visibility is lost, and deleted all the same.
  Add(1.0f, 1.0f, 3.0f);
  controller->fLostVisibility();
  EXPECT_EQ(controller->m_xRumbleList.GetNumEntries(), 0);
  controller->m_boUpdateRumble = 0;
  Add(0.0f, 1.0f, 3.0f);
  controller->fLostVisibility();
  EXPECT_EQ(controller->m_xRumbleList.GetNumEntries(), 1) << "a controller that does not mix keeps them";
}

TEST_F(Rumble, AWobbleRumblesEachMainCharacterOnlyWithVibrationOn) {
  CGameOptions options;
  options.Init();
  // The global data points at locals of this test from here on, so the pointers are cleared at the
  // end before those go out of scope.
  g_globalData.m_pxGameOptions = &options;
  CPropMainCharacter first, second;
  // Each character's controller node holds its pad's controller.
  CQFController pads[2];
  CFWorldNodeController nodes[2];
  for (int i = 0; i < 2; ++i) nodes[i].controller = &pads[i];
  first.m_pxController = &nodes[0];
  second.m_pxController = &nodes[1];
  g_globalData.m_axMainCharacters[0] = &first;
  g_globalData.m_axMainCharacters[1] = &second;
  CQFCameraContext camera;
  // Off comes first, so the expected count equals the setting: 0 after the first wobble, 1 after
  // the second.
  for (int vibration : {0, 1}) {
    options.m_xCurrentOptions.m_uOptionsFlags.m_boVibration = vibration;
    camera.Wobble(240.0f, 10.0f, 0, 2.0f);
    EXPECT_EQ(pads[0].m_xRumbleList.GetNumEntries(), vibration);
    EXPECT_EQ(pads[1].m_xRumbleList.GetNumEntries(), vibration);
  }
  const CControllerRumble* rumble = static_cast<const CControllerRumble*>(pads[0].m_xRumbleList.GetFirst());
  ASSERT_NE(rumble, nullptr);
  EXPECT_EQ(rumble->m_fAmplitude, 1.0f) << "the amplitude is held to 120";
  EXPECT_EQ(rumble->m_nMotor, 1);
  // Without rumble: no controller rumbles, and the wobble is as large as asked.
  const int before0 = pads[0].m_xRumbleList.GetNumEntries(), before1 = pads[1].m_xRumbleList.GetNumEntries();
  camera.WobbleWithoutRumble(240.0f, 10.0f, 0, 2.0f);
  EXPECT_EQ(pads[0].m_xRumbleList.GetNumEntries(), before0);
  EXPECT_EQ(pads[1].m_xRumbleList.GetNumEntries(), before1);
  EXPECT_EQ(camera.wobbleAmplitude, 240.0f);
  // The same request through Wobble ends at 120, which shows that the limit belongs to that call
  // and not to the camera.
  camera.Wobble(240.0f, 10.0f, 0, 2.0f);
  EXPECT_EQ(camera.wobbleAmplitude, 120.0f);
  // The controllers are elements of a local array, so the nodes let go of them before either is
  // destroyed.
  for (CFWorldNodeController& node : nodes) node.controller = nullptr;
  g_globalData.m_axMainCharacters[0] = g_globalData.m_axMainCharacters[1] = nullptr;
  g_globalData.m_pxGameOptions = nullptr;
}
