// What the pause menu starts around its pages: the screen wibble it asks for and stops, the menu and
// slider sounds at their volumes, and where the bubbles rise (ahead of the level's camera on closing,
// on the line through the newly selected item when the selection moves).
#include <math.h>

#include <string>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "Cameras/CCameraBaseNode.h"
#include "Cameras/CCameraManager.h"
#include "Effects/CWibbleEffect.h"
#include "FrontEnd/CGameMode_FullFrontEnd.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_World.h"
#include "Game/CGameOptions.h"
#include "Game/CGlobalData.h"
#include "bMaths/quat.h"
#include "bSound/wave.h"
#include "frRuntime/CFWorldNodeEffect.h"
#include "pause_support.h"

namespace pausetest {
namespace {

// Fixture that adds a sound recorder to the pause mode, so tests can read which sounds were played
// and at what volume. Options are created only by the tests that need them and deleted in
// teardown, where deleting a null pointer does nothing.
class PauseEffects : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    g_globalData.m_boControllerInserted = g_globalData.m_boControllerValidated = 1;
    pause_ = PAUSETEST_NEW CGameMode_PauseMenu();
    g_globalData.m_pxPauseMenu = pause_;
    pw_ = new PauseWorld(pause_, world, sector);
    sounds_ = PAUSETEST_NEW RecordingSounds();
    pause_->soundContext = sounds_;  // the mode deletes it
    // With a zero time step the updates made by these tests don't advance any timing based on it.
    CFSystem::deltaTSeconds = 0.0f;
  }
  void TearDown() override {
    // The page is closed and the mode updated once more while the world helper still exists; the
    // helper goes next, and the mode last.
    pause_->Deactivate(0);
    pause_->Update();
    delete pw_;
    g_globalData.m_pxPauseMenu = nullptr;
    delete pause_;
    delete g_globalData.m_pxGameOptions;
    g_globalData = CGlobalData();
    OverlayTest::TearDown();
  }
  CGameMode_PauseMenu* pause_ = nullptr;
  PauseWorld* pw_ = nullptr;
  RecordingSounds* sounds_ = nullptr;
};

// Straight-line distance over the first three components, so four-component vectors can be passed
// as well.
float Distance(const float* a, const float* b) {
  float d = 0.0f;
  for (int i = 0; i < 3; ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
  return sqrtf(d);
}

}  // namespace

TEST_F(PauseEffects, ThePausePageSwaysTheScreenGentlyUntilItClosesAndTheCountdownLeavesItStill) {
  CGameMode_ResidentData* resident = PAUSETEST_NEW CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  CWibbleEffect* wibble = resident->m_pxWibbleEffect;
  ASSERT_NE(wibble, nullptr);
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  const int index = pause_->m_nWibbleIndex;
  ASSERT_GE(index, 0);
  ASSERT_EQ(wibble->m_nCurrentControllerIndex, index);
  // This is a reference into the effect's own array, not a copy, so the checks after closing read
  // what the stop did to the same controller.
  const CWibbleEffectController& c = wibble->m_axControllers[index];
  EXPECT_EQ(c.m_fDuration, -1.0f) << "until stopped";
  EXPECT_EQ(c.m_fTransitionInTime, 30.0f);
  EXPECT_EQ(c.m_fTransitionOutTime, 0.0f);
  EXPECT_EQ(c.m_unFlags, WIBBLE_FLAG_INSTANT_ALPHA | WIBBLE_FLAG_INSTANT_FREQUENCY);
  // The target data is checked, the look the wibble blends towards over its transition. Index 0 of
  // the coordinate data is the sway across, index 1 the sway down.
  const CWibbleEffectData& look = c.m_xTargetData;
  const struct {
    const char* what;
    float value, expected;
  } rows[] = {
      {"across: frequency", look.m_axCoordData[0].m_fFrequency, 1.0f},
      {"across: speed", look.m_axCoordData[0].m_fUpdateSpeed, 0.03f},
      {"across: amplitude", look.m_axCoordData[0].m_fAmplitude, 4.0f},
      {"down: frequency", look.m_axCoordData[1].m_fFrequency, 2.0f},
      {"down: speed", look.m_axCoordData[1].m_fUpdateSpeed, 0.02f},
      {"down: amplitude", look.m_axCoordData[1].m_fAmplitude, 3.0f},
      {"edge blend", look.m_fEdgeBlend, 0.1f},
      {"focus", look.m_fFocusSize, 0.0f},
  };
  for (const auto& r : rows) EXPECT_FLOAT_EQ(r.value, r.expected) << r.what;
  // Closing stops it at once: no transition out, nothing left running for the menu.
  pause_->Deactivate(0);
  EXPECT_EQ(pause_->m_nWibbleIndex, -1);
  // The duration goes from -1, which runs on, to 0, and with no transition out the sway has no
  // time left to fade.
  EXPECT_EQ(c.m_fDuration, 0.0f);
  EXPECT_EQ(c.m_fTransitionOutTime, 0.0f);
  // The countdown opens bare.
  ++g_globalData.m_nFrameCounter;
  // Whatever still runs is stopped before the countdown opens, so an index other than -1
  // afterwards could only come from the countdown itself.
  wibble->StopWibble(-1, 0.0f);
  ASSERT_EQ(pause_->Activate321Go(nullptr, nullptr), 1);
  EXPECT_EQ(pause_->m_nWibbleIndex, -1);
  EXPECT_EQ(wibble->m_nCurrentControllerIndex, -1);
  pause_->Deactivate(0);
  // The global pointer is cleared before the resident data is deleted, so nothing reaches the
  // deleted object through it.
  g_globalData.m_pxResidentData = nullptr;
  delete resident;
}

TEST_F(PauseEffects, MenuSoundsPlayAtFullVolumeAndTheSliderAtTheVolumeItSets) {
  const struct {
    EFrontEndSound sound;
    const char* name;
  } menu[] = {{EFRONTENDSOUND_NAVIGATE, "s_move.wav"},
              {EFRONTENDSOUND_SELECT, "s_select.wav"},
              {EFRONTENDSOUND_CANCEL, "s_cancel.wav"},
              {EFRONTENDSOUND_BUBBLEBACK, "s_menu_back.wav"}};
  for (const auto& r : menu) {
    // Both lists are emptied for each sound, which lets the checks use a count of one and index 0.
    // The size is asserted first because reading volumes[0] of an empty list would be invalid.
    sounds_->played.clear(), sounds_->volumes.clear();
    pause_->PlayFrontEndSound(r.sound);
    ASSERT_EQ(sounds_->played.size(), 1u) << r.name;
    EXPECT_EQ(sounds_->Count(r.name), 1) << r.name;
    EXPECT_EQ(sounds_->volumes[0], 255) << r.name;
    // With the controller marked as out the same call must add nothing, so the list still holds
    // the one sound from before. The flag is put back at once for the next row.
    g_globalData.m_boControllerInserted = 0;
    pause_->PlayFrontEndSound(r.sound);
    g_globalData.m_boControllerInserted = 1;
    EXPECT_EQ(sounds_->played.size(), 1u) << r.name << ": nothing without a controller";
  }
  // Outside a level the slider sounds through the front end, at the volume of the option it moves;
  // the sample volume is opened fully for it.
  g_globalData.m_pxGameOptions = PAUSETEST_NEW CGameOptions();
  CGameOptionsData& o = g_globalData.m_pxGameOptions->m_xCurrentOptions;
  // Three different volumes, so a slider that sounded at another option's volume would be caught.
  o.m_nMusicVolume = 40, o.m_nSFXVolume = 90, o.m_nSpeechVolume = 200;
  CGameMode_FullFrontEnd* frontEnd = PAUSETEST_NEW CGameMode_FullFrontEnd(0, "FullFrontEnd");
  RecordingSounds* frontSounds = PAUSETEST_NEW RecordingSounds();
  // The front end gets a recorder of its own, which shows which of the two modes a sound went
  // through.
  frontEnd->soundContext = frontSounds;
  g_globalData.m_pxFullFrontEnd = frontEnd;
  const struct {
    int variable;
    // Variables 1, 2 and 3 are the music, sound-effect and speech volumes; 0 and 4 lie just
    // outside on either side and must stay silent.
    int volume;  // -1: no sound
  } sliders[] = {{0, -1}, {1, 40}, {2, 90}, {3, 200}, {4, -1}};
  for (const auto& r : sliders) {
    frontSounds->played.clear(), frontSounds->volumes.clear();
    // The low starting value of 10 makes the opening to 255 visible, and for the silent variables
    // it shows that the sample volume wasn't touched.
    bsSetGlobalSampleVolume(10);
    pause_->PlayVolumeAdjustSound(r.variable);
    if (r.volume < 0) {
      EXPECT_TRUE(frontSounds->played.empty()) << r.variable;
      EXPECT_EQ(bGlobalSampleVolume, 10) << r.variable;
      continue;
    }
    ASSERT_EQ(frontSounds->played.size(), 1u) << r.variable;
    EXPECT_EQ(frontSounds->Count("s_slider.wav"), 1) << r.variable;
    EXPECT_EQ(frontSounds->volumes[0], r.volume) << r.variable;
    EXPECT_EQ(bGlobalSampleVolume, 255) << r.variable;
  }
  // The menu's recorder still holds the last sound of the first loop, so an empty list can't be
  // demanded here; the absence of the slider sound is what is checked.
  EXPECT_TRUE(sounds_->played.empty() || sounds_->Count("s_slider.wav") == 0) << "never through the menu's own sounds";
  g_globalData.m_pxFullFrontEnd = nullptr;
  delete frontEnd;
}

TEST_F(PauseEffects, TheAudioPageSoundsEachStepAtItsNewVolumeAndRestoresTheSampleVolumeOnLeaving) {
  g_globalData.m_pxGameOptions = PAUSETEST_NEW CGameOptions();
  CGameOptionsData& o = g_globalData.m_pxGameOptions->m_xCurrentOptions;
  o.m_nMusicVolume = 175, o.m_nSFXVolume = 120;
  CGameMode_FullFrontEnd* frontEnd = PAUSETEST_NEW CGameMode_FullFrontEnd(0, "FullFrontEnd");
  RecordingSounds* frontSounds = PAUSETEST_NEW RecordingSounds();
  frontEnd->soundContext = frontSounds;
  g_globalData.m_pxFullFrontEnd = frontEnd;
  ASSERT_EQ(pause_->ActivateOptionsMenu(nullptr, nullptr, 1), 1);
  // One frame in the order the pages need: the screen reads the input, its list is updated after
  // that, then the mode takes up any page change. The press is released only at the end, so it
  // lasts for exactly one frame.
  auto frame = [&] {
    if (pause_->m_pxCurrentScreen) {
      pause_->m_pxCurrentScreen->Input();
      // The screen pointer is tested again because Input may have closed the page, and not every
      // screen has a list.
      if (pause_->m_pxCurrentScreen && pause_->m_pxCurrentScreen->m_pxMenu) pause_->m_pxCurrentScreen->m_pxMenu->PostUpdate();
    }
    pause_->Update();
    pw_->Release();
    ++g_globalData.m_nFrameCounter;
  };
  // The comma joins the press and the frame into one loop body, so the selection moves down twice,
  // from the first item to the third, which is the audio page.
  for (int i = 0; i < 2; ++i) pw_->Press(EPAUSECHANNEL_VERTICAL2, 1), frame();
  pw_->Press(EPAUSECHANNEL_ACCEPT), frame();
  ASSERT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_AUDIOOPTIONS);
  // Music down two steps: each step sounds the slider at the volume it leaves.
  for (int expected : {165, 155}) {
    frontSounds->played.clear(), frontSounds->volumes.clear();
    pw_->Press(EPAUSECHANNEL_HORIZONTAL1, -1), frame();
    // A further frame without input follows before the check; the slider sound must still have
    // been played just once over both frames.
    frame();
    EXPECT_EQ(o.m_nMusicVolume, expected);
    ASSERT_EQ(frontSounds->Count("s_slider.wav"), 1) << expected;
    EXPECT_EQ(frontSounds->volumes.back(), expected);
    EXPECT_EQ(bGlobalSampleVolume, 255);
  }
  pw_->Press(EPAUSECHANNEL_BACK), frame();
  frame();
  EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_OPTIONS) << "stand-alone: back to the hub as a stand-alone page";
  // The sample volume was opened to 255 for the slider sounds. Leaving the page brings it down to
  // the sound-effect option, set to 120 above, and not to the value it had before the page.
  EXPECT_EQ(bGlobalSampleVolume, 120) << "the sound-effect volume again";
  EXPECT_EQ(g_globalData.m_uFlags.boOptionsChanged, 1u) << "over the front end a change is noted";
  pause_->Deactivate(0);
  g_globalData.m_pxFullFrontEnd = nullptr;
  delete frontEnd;
}

TEST_F(PauseEffects, PagesOverTheFrontEndLetItRunButALevelAboveItMakesThemLevelPages) {
  const unsigned int input = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  const unsigned int update = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
  CGameMode_FullFrontEnd* frontEnd = PAUSETEST_NEW CGameMode_FullFrontEnd(0, "FullFrontEnd");
  g_globalData.m_pxFullFrontEnd = frontEnd;
  // The level is only built here. It counts as running once the loop puts it into the global data,
  // so the first row sees the front end alone.
  CGameMode_World* level = PAUSETEST_NEW CGameMode_World(0, "Level", 0);
  const struct {
    const char* what;
    CGameMode_World* current;
    // The focus kinds the page keeps from the modes beneath it. Over the front end alone only
    // input is held back, so the front end goes on updating; over a level updates are held back
    // too, which freezes it.
    unsigned int opaque;
    EPauseMenuPage back;  // where BACK from the audio page leads
  } rows[] = {
      {"the front end alone", nullptr, input, EPAUSEMENUPAGE_OPTIONS},
      {"a level over the front end", level, input | update, EPAUSEMENUPAGE_OPTIONS},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    g_globalData.m_pxCurrentLevel = r.current;
    ++g_globalData.m_nFrameCounter;
    ASSERT_EQ(pause_->ActivateOptionsMenu(nullptr, nullptr, 0), 1);
    // The mask leaves out the other flag bits, which this test makes no statement about.
    EXPECT_EQ(pause_->opaqueFlags.allFlags & (input | update), r.opaque);
    // The selection is reported straight to the page instead of through key presses. Item 2 is the
    // audio page, and the change shows only after the update that follows.
    static_cast<CPauseMenuListScreen*>(pause_->m_pxCurrentScreen)->MenuCallback(EMENUCALLBACKREASON_SELECT, 2);
    pause_->Update();
    ASSERT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_AUDIOOPTIONS);
    pw_->Press(EPAUSECHANNEL_BACK);
    pause_->m_pxCurrentScreen->Input();
    pw_->Release();
    pause_->Update();
    // Both rows come back to the options page; what tells them apart is the stand-alone flag
    // checked next.
    EXPECT_EQ(pause_->m_eCurrentPage, r.back);
    // Over the front end alone the hub comes back as the stand-alone page: its BACK reports to the
    // front end; in a level it leads back to the pause page.
    EXPECT_EQ(static_cast<CPauseMenuScreen_Options*>(pause_->m_pxCurrentScreen)->m_boStandalone, r.current ? 0 : 1);
    pause_->Deactivate(0);
  }
  // The globals are cleared first and the modes deleted afterwards, so teardown, which still
  // closes and updates the pause mode, finds no deleted level or front end.
  g_globalData.m_pxCurrentLevel = nullptr;
  g_globalData.m_pxFullFrontEnd = nullptr;
  delete level;
  delete frontEnd;
}

TEST_F(PauseEffects, BubblesRiseAheadOfTheLevelsCameraOnClosingAndOnTheLineThroughANewSelection) {
  // A level whose camera stands at (10, 5, -3) turned a quarter round the vertical: it looks down +x.
  CGameMode_World* level = PAUSETEST_NEW CGameMode_World(0, "Level", 0);
  ASSERT_NE(level->m_pxCameraManager, nullptr);
  // The camera lives on this test's stack while the level's manager only borrows it, which is why
  // the active camera is set back to null before the level is deleted.
  CCameraBaseNode camera;
  camera.InitNode();
  ASSERT_NE(camera.transform, nullptr);
  const float eye[3] = {10.0f, 5.0f, -3.0f};
  for (int i = 0; i < 3; ++i) camera.transform->position[i] = eye[i];
  const float half = 0.70710678f;
  // A quaternion stored as x, y, z, w: for a turn of 90 degrees round y, the y and w parts are the
  // sine and cosine of 45 degrees, both 0.7071.
  const float quarter[4] = {0.0f, half, 0.0f, half};
  for (int i = 0; i < 4; ++i) camera.transform->orientation[i] = quarter[i];
  float forward[4], up[4];
  const float z[4] = {0, 0, 1, 0}, y[4] = {0, 1, 0, 0};
  // Forward and up are the z and y axes turned by the same rotation the camera holds, so the
  // expected positions below follow from it rather than from typed-in axes.
  bmVanillaQuatRotateVector2(forward, quarter, z);
  bmVanillaQuatRotateVector2(up, quarter, y);
  // Checks the set-up itself: after a quarter turn the view must lie along the x axis, whichever
  // sign the rotation gives it.
  ASSERT_NEAR(fabsf(forward[0]), 1.0f, 1e-5f);
  level->m_pxCameraManager->m_pxActiveCamera = &camera;
  g_globalData.m_pxCurrentLevel = level;

  // The sector owns the bubble node.
  CFWorldNodeEffect* bubbles = PAUSETEST_NEW CFWorldNodeEffect();
  bubbles->crc = bkStringLwrCRC("Bubble Spawn", 0);
  bubbles->InitNode();
  ASSERT_NE(bubbles->transform, nullptr);
  // Registering makes the node known to the pause mode under its name, so the page picks it up as
  // m_pxBubbles when it opens. Attaching it to the sector passes on the ownership, so this test
  // doesn't delete it.
  pause_->RegisterNode("Bubble Spawn", bubbles);
  sector->AttachSiblingNode(bubbles, nullptr);

  // Closing the page: 100 ahead of the camera and 20 below it.
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  ASSERT_EQ(pause_->m_pxBubbles, bubbles);
  pause_->Deactivate(1);
  // With the camera at (10, 5, -3), forward along +x and up along +y, the bubbles belong at (10 +
  // 100, 5 - 20, -3) = (110, -15, -3).
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(bubbles->transform->position[i], eye[i] + forward[i] * 100.0f - up[i] * 20.0f, 1e-3f) << i;

  // A new selection: 1000 out from the camera, towards the item's side of the screen.
  ++g_globalData.m_nFrameCounter;
  ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1);
  CPauseOverlayMenu* list = pause_->m_pxCurrentScreen->m_pxMenu;
  ASSERT_NE(list, nullptr);
  // The flag is switched on by hand, and the bubbles are then started directly with screen
  // coordinates instead of by moving the selection. These have their origin at the screen's
  // centre, with y growing upwards.
  list->m_boUseSelectionBubbles = 1;
  const struct {
    const char* what;
    float x, y;
  } points[] = {{"the centre", 0.0f, 0.0f}, {"up and left", -160.0f, 120.0f}, {"down and right", 200.0f, -90.0f}};
  for (const auto& p : points) {
    SCOPED_TRACE(p.what);
    pause_->StartSelectionBubbles(p.x, p.y);
    const float* at = bubbles->transform->position;
    // The distance is the same for every item, at the centre or near an edge, so the points lie on
    // a sphere round the camera and not on a flat plane. The tolerance allows for float rounding
    // at this size.
    EXPECT_NEAR(Distance(at, eye), 1000.0f, 0.05f);
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = at[i] - eye[i];
    // Projecting the offset onto the unit vectors forward and up gives how far the bubbles lie
    // along the view and how far above it, independent of the way the camera is turned.
    const float ahead = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
    const float above = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
    // The distance alone would also accept a point behind the camera; this rules it out.
    EXPECT_GT(ahead, 0.0f);
    // Above or below the line of sight as the item is above or below the screen's centre.
    if (p.y == 0.0f) EXPECT_NEAR(above, 0.0f, 0.05f);
    else EXPECT_EQ(above > 0.0f, p.y > 0.0f);
  }
  pause_->Deactivate(0);
  // The manager lets go of the local camera and the global lets go of the level before the level
  // is deleted, since teardown closes the pause mode once more after this.
  level->m_pxCameraManager->m_pxActiveCamera = nullptr;
  g_globalData.m_pxCurrentLevel = nullptr;
  delete level;
}

}  // namespace pausetest
