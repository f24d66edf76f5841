// The screen fade over frames (fades at once and over time, callbacks, fades during a reset, the
// package-delayed fade-in, the music faded with the picture, the input held while a fade runs) and
// the movie mode; the loading text on the black screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_Videos.h"
#include "Game/CGameMode_World.h"
#include "Game/CGlobalData.h"
#include "bDisplay/display.h"
#include "bKernel/kernel.h"
#include "feCore/CFSystem.h"
#include "qfdrawstream.h"
#include "qfstreamrecorder.h"
#include "qftest.h"
#include "qfscriptcalllog.h"

namespace {

std::vector<EScreenFadeReason> g_calls;
void Record(EScreenFadeReason reason, void* context) {
  g_calls.push_back(reason);
  EXPECT_EQ(context, &g_calls);
}

class ScreenFade : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeap(1u * 1024u * 1024u);
    g_globalData = CGlobalData();
    g_calls.clear();
    savedT60ths = CFSystem::deltaT60ths;
    savedTSeconds = CFSystem::deltaTSeconds;
    // 50 frames a second.
    CFSystem::deltaT60ths = 1.2f;
    CFSystem::deltaTSeconds = 0.02f;
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
  }
  void TearDown() override {
    fade->Release();
    CFSystem::deltaT60ths = savedT60ths;
    CFSystem::deltaTSeconds = savedTSeconds;
    g_globalData = CGlobalData();
    bShutdownHeap();
  }
  /// Updates until the callback is called (at most limit times); the number of updates.
  int UpdatesUntilCalled(int limit) {
    for (int n = 1; n <= limit; ++n) {
      fade->Update();
      if (!g_calls.empty()) return n;
    }
    return -1;
  }
  CGameMode_ScreenFade* fade = nullptr;
  float savedT60ths = 0.0f, savedTSeconds = 0.0f;
};

}  // namespace

TEST_F(ScreenFade, FadesAtOnceAndOverTime) {
  EXPECT_EQ(fade->updatePriority, -20);
  EXPECT_EQ(fade->renderPriority, 74);
  // A fade-out at once is black at once and calls back at the next update.
  fade->StartFade(EFADETYPE_FADEOUT, 0.0f, Record, &g_calls, 0, 0);
  EXPECT_EQ(fade->m_fFade, 1.0f);
  EXPECT_TRUE(g_calls.empty());
  fade->Update();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0], ESCREENFADEREASON_COMPLETED);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT) << "black stays until the next fade";
  fade->Update();
  EXPECT_EQ(g_calls.size(), 1u) << "called once";

  // A fade-in of 1.0 s at 50 frames a second completes after 50 updates.
  g_calls.clear();
  fade->StartFade(EFADETYPE_FADEIN, 1.0f, Record, &g_calls, 0, 0);
  EXPECT_EQ(UpdatesUntilCalled(60), 50);
  EXPECT_EQ(fade->m_fFade, 0.0f);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE);

  // A fade-in at once clears and never calls back.
  fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);
  g_calls.clear();
  fade->StartFade(EFADETYPE_FADEIN, 0.0f, Record, &g_calls, 0, 0);
  EXPECT_EQ(fade->m_fFade, 0.0f);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE);
  EXPECT_EQ(UpdatesUntilCalled(10), -1);
}

TEST_F(ScreenFade, DuringAResetOnlyFadeOutsStart) {
  for (int inProgress : {0, 1}) {
    g_globalData.m_xResetFlags.m_boRequestReset = g_globalData.m_xResetFlags.m_boResetInProgress = 0;
    fade->StartFade(EFADETYPE_NONE, 0.0f, nullptr, nullptr, 0, 0);
    g_globalData.m_xResetFlags.m_boRequestReset = !inProgress;
    g_globalData.m_xResetFlags.m_boResetInProgress = inProgress;
    fade->StartFade(EFADETYPE_FADEIN, 1.0f, Record, &g_calls, 0, 0);
    fade->StartFade(EFADETYPE_PACKAGEDELAYED_FADEIN, 1.0f, Record, &g_calls, 0, 0);
    EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE);
    fade->StartFade(EFADETYPE_FADEOUT, 0.5f, nullptr, nullptr, 0, 0);
    EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  }
}

TEST_F(ScreenFade, APackageDelayedFadeInWithoutALevelFadesInWithoutCallingBack) {
  fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 0, 0);
  fade->StartFade(EFADETYPE_PACKAGEDELAYED_FADEIN, 0.5f, Record, &g_calls, 1, 0);
  // The packages are looked at after 0.1 s; until then the screen stays black.
  for (int i = 0; i < 5; ++i) fade->Update();
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_PACKAGEDELAYED_FADEIN);
  EXPECT_EQ(fade->m_fFade, 1.0f);
  fade->Update();
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  EXPECT_LT(fade->m_fFade, 1.0f);
  for (int i = 0; i < 40; ++i) fade->Update();
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(ScreenFade, MusicStoppedWithAFadeOutIsRestartedByTheNextFadeIn) {
  qftest::RecordingStreamHandler streams;
  CFStreamHandler* saved = feStreamHandler;
  feStreamHandler = &streams;
  {
    CMusicHandler music;
    g_globalData.m_pxMusicHandler = &music;
    music.PlayStream(0x1234u, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f);
    g_scriptCallLog.Clear();
    fade->StartFade(EFADETYPE_FADEIN, 1.0f, nullptr, nullptr, 0, 1);
    EXPECT_TRUE(g_scriptCallLog.calls.empty()) << "nothing was stopped";
    fade->StartFade(EFADETYPE_FADEOUT, 2.0f, nullptr, nullptr, 0, 1);
    EXPECT_EQ(g_scriptCallLog.calls, (std::vector<std::string>{"CFStreamHandler::StopStream(#0, 2)"}));
    EXPECT_EQ(music.m_unCurrentTrackCRC, 0u);
    g_scriptCallLog.Clear();
    fade->StartFade(EFADETYPE_FADEIN, 1.0f, nullptr, nullptr, 0, 1);
    const std::vector<std::string> restart = {
        "CFStreamHandler::PlayStream(00001234, music, 1, 2, 1, 1)", "CFStreamHandler::SetStreamVolume(#1, 1, 0, 1)",
        "CFStreamHandler::SetStreamVolume(#1, 0.5, 1, 1)", "CFStreamHandler::SetStreamVolume(#1, 0.25, 2, 1)",
        "CFStreamHandler::SetStreamVolume(#1, 0, 3, 1)"};
    EXPECT_EQ(g_scriptCallLog.calls, restart);
    EXPECT_EQ(music.m_unCurrentTrackCRC, 0x1234u);
    fade->StartFade(EFADETYPE_FADEIN, 1.0f, nullptr, nullptr, 0, 1);
    EXPECT_EQ(g_scriptCallLog.calls.size(), restart.size()) << "restarted once";
    g_globalData.m_pxMusicHandler = nullptr;
  }
  feStreamHandler = saved;
}

TEST_F(ScreenFade, InputIsHeldFromTheModesBelowOnlyWhileAFadeRuns) {
  const unsigned int input = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
  fade->Render();
  EXPECT_EQ(fade->opaqueFlags.allFlags & input, 0u);
  fade->StartFade(EFADETYPE_FADEOUT, 1.0f, nullptr, nullptr, 0, 0);  // still clear: nothing drawn yet
  fade->Render();
  EXPECT_EQ(fade->opaqueFlags.allFlags & input, input);
  fade->StartFade(EFADETYPE_FADEIN, 0.0f, nullptr, nullptr, 0, 0);
  fade->Render();
  EXPECT_EQ(fade->opaqueFlags.allFlags & input, 0u);
}

TEST(Videos, TheLogoMoviesAreNamedInTheirOrderAndNonePlaysDuringAReset) {
  const char* const expected[GAME_NOOF_LOGO_VIDEOS] = {"videogcn\\lbnin.thp", "videogcn\\Orvane.thp",
                                                       "videogcn\\Lumora.thp", "videogcn\\Harrow.thp"};
  for (int i = 0; i < GAME_NOOF_LOGO_VIDEOS; ++i) EXPECT_STREQ(g_aszVideoName[i], expected[i]);
  qftest::StartHeap(1u * 1024u * 1024u);
  g_globalData = CGlobalData();
  // The front end's music comes back with a fade-in of the screen: the fade shows whether it did.
  CGameMode_ScreenFade* fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
  g_globalData.m_pxScreenFade = fade;
  CGameMode_FullFrontEnd* frontEnd = new ("File", 0, 0x1001) CGameMode_FullFrontEnd(0, "FullFrontEnd");
  // A reset asked for: nothing plays and nothing follows, whether a named movie or the logos.
  g_globalData.m_xResetFlags.m_boRequestReset = 1;
  for (const char* name : {"attract", (const char*)nullptr}) {
    CGameMode_Videos* videos = new ("File", 0, 0x1001) CGameMode_Videos(1);
    videos->Pushed((void*)name);
    EXPECT_EQ(videos->m_boSingleVideoMode, name ? 1 : 0);
    videos->PostPop(nullptr);
    videos->Release();
  }
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_NONE);
  // A named movie after no reset brings the front end's music back and leads nowhere else.
  g_globalData.m_xResetFlags.m_boRequestReset = 0;
  CGameMode_Videos* single = new ("File", 0, 0x1001) CGameMode_Videos(1);
  single->m_boSingleVideoMode = 1;
  single->PostPop(nullptr);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  single->Release();
  frontEnd->Release();
  fade->Release();
  g_globalData = CGlobalData();
  bShutdownHeap();
}

namespace {

// The fade over an open display, so that its drawing reaches the graphics processor.
class ScreenFadeDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    qftest::StartHeadlessHost("fadedraw");
    testing::internal::CaptureStderr();
    ASSERT_EQ(bkInit(nullptr, 16u << 20, 0), 1);
    ASSERT_EQ(bdOpenDisplay(640, 512, 32, 32, 4), 1);
    testing::internal::GetCapturedStderr();
    g_globalData = CGlobalData();
    CFSystem::deltaTSeconds = 0.02f;
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
  }
  void TearDown() override {
    fade->Release();
    g_globalData = CGlobalData();
    testing::internal::CaptureStderr();
    bdCloseDisplay();
    bkShutdown();
    testing::internal::GetCapturedStderr();
  }
  CGameMode_ScreenFade* fade = nullptr;
};

}  // namespace

TEST_F(ScreenFadeDrawing, TheLoadingTextWaitsForTheScreenToBeBlackAndShowsOnce) {
  // A fade-in waiting for a level whose script has not begun asks for the loading text.
  CGameMode_World* level = new ("File", 0, 0x1001) CGameMode_World(0, "Level", 0);
  g_globalData.m_pxCurrentLevel = level;
  fade->StartFade(EFADETYPE_FADEOUT, 0.0f, nullptr, nullptr, 1, 0);
  fade->StartFade(EFADETYPE_PACKAGEDELAYED_FADEIN, 1.0f, nullptr, nullptr, 1, 0);
  for (int i = 0; i < 10; ++i) fade->Update();
  ASSERT_EQ(fade->m_eFadeType, EFADETYPE_PACKAGEDELAYED_FADEIN);
  ASSERT_EQ(fade->m_boRenderLoadingText, 1);
  const struct {
    float fade;
    int stillWaiting;
  } rows[] = {{126.5f / 127.0f, 1}, {1.0f, 0}};  // alpha 126, then 127
  for (const auto& r : rows) {
    fade->m_fFade = r.fade;
    qftest::Stream s;
    fade->Render();
    EXPECT_EQ(s.Prims().size(), 1u) << "the black quad";
    EXPECT_EQ(fade->m_boRenderLoadingText, r.stillWaiting) << r.fade;
  }
  g_globalData.m_pxCurrentLevel = nullptr;
  level->Release();
}
