// The pause menu and the game's audio: a page up pauses the music once, closing leaves it as it was
// found; and the other pages are refused while one is up.
#include <string>
#include <vector>

#include "../Overlays/overlay_support.h"
#include "Game/CGlobalData.h"
#include "Game/CMusicHandler.h"
#include "pause_support.h"
#include "qfstreamrecorder.h"

namespace pausetest {
namespace {

// Callback that counts its calls in the int passed as context, so each activation can be given a
// counter of its own.
void Count(const char*, void*, void* context) { ++*static_cast<int*>(context); }

// Fixture with a pause mode that is registered globally, has a world to draw on and sees a
// controller as present. Teardown closes any page first, then removes the world helper, and clears
// the global pointer before deleting the mode.
class PauseAudio : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    g_globalData.m_boControllerInserted = g_globalData.m_boControllerValidated = 1;
    pause_ = PAUSETEST_NEW CGameMode_PauseMenu();
    g_globalData.m_pxPauseMenu = pause_;
    pw_ = new PauseWorld(pause_, world, sector);
  }
  void TearDown() override {
    pause_->Deactivate(0);
    delete pw_;
    g_globalData.m_pxPauseMenu = nullptr;
    delete pause_;
    g_globalData = CGlobalData();
    OverlayTest::TearDown();
  }
  CGameMode_PauseMenu* pause_ = nullptr;
  PauseWorld* pw_ = nullptr;
};

}  // namespace

TEST_F(PauseAudio, AnActivationWhileAPageIsUpIsRefusedAndChangesNothing) {
  int first = 0, second = 0;
  ASSERT_EQ(pause_->ActivateMessageMenu(Count, &first, (unsigned short*)u"Hallo"), 1);
  const struct {
    const char* what;
    // Lambdas without captures convert to plain function pointers, which lets activations with
    // different argument lists share one table.
    int (*activate)(CGameMode_PauseMenu*, int*);
  } rows[] = {
      {"boot check", [](CGameMode_PauseMenu* p, int* c) { return p->ActivateBootcheckMenu(Count, c); }},
      {"detect save", [](CGameMode_PauseMenu* p, int* c) { return p->ActivateDetectSaveMenu(Count, c); }},
      {"load game", [](CGameMode_PauseMenu* p, int* c) { return p->ActivateLoadGameMenu(Count, c); }},
      {"save game", [](CGameMode_PauseMenu* p, int* c) { return p->ActivateSaveGameMenu(Count, c, 1); }},
      {"pause page", [](CGameMode_PauseMenu* p, int* c) { return p->ActivateVariableMenu(Count, c); }},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.activate(pause_, &second), 0) << r.what;
    EXPECT_EQ(pause_->m_eCurrentPage, EPAUSEMENUPAGE_MESSAGE) << r.what;
    // The save-game row passes 1 as its last argument, so this shows that a refused call doesn't
    // leave its request behind in the mode.
    EXPECT_EQ(pause_->m_boCreateSave, 0) << r.what;
  }
  // A refused activation doesn't call its callback at all, and the page that stays up hears
  // nothing of the attempts either.
  EXPECT_EQ(second, 0);
  EXPECT_EQ(first, 1) << "the message's opening only";
}

TEST_F(PauseAudio, ThePageUpPausesTheMusicOnceAndClosingLeavesItAsItWasFound) {
  qftest::RecordingStreamHandler streams;
  feStreamHandler = &streams;
  CMusicHandler music;
  g_globalData.m_pxMusicHandler = &music;
  const struct {
    const char* what;
    int pausedBefore;
  } rows[] = {{"music playing", 0}, {"music paused already", 1}};
  for (const auto& r : rows) {
    // The music is put into the row's starting state by hand, so the result doesn't depend on what
    // the previous row left.
    if (r.pausedBefore) music.Pause(); else music.Unpause();
    ASSERT_EQ(pause_->ActivateVariableMenu(nullptr, nullptr), 1) << r.what;
    EXPECT_EQ(music.m_boPaused, 1) << r.what;
    pause_->PauseAudio(1, 0);  // asked again while paused: nothing more
    EXPECT_EQ(pause_->m_boAudioPaused, 1) << r.what;
    pause_->Deactivate(0);
    // The second row is the telling one: music that was paused before the page opened must stay
    // paused when it closes, so closing can't simply unpause.
    EXPECT_EQ(music.m_boPaused, r.pausedBefore) << r.what;
    EXPECT_EQ(pause_->m_boAudioPaused, 0) << r.what;
  }
  // Both globals point at locals of this test and must be cleared before these go out of scope,
  // since teardown still closes the pause mode afterwards.
  g_globalData.m_pxMusicHandler = nullptr;
  feStreamHandler = nullptr;
}

}  // namespace pausetest
