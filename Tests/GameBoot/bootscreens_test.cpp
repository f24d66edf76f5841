// The health-warning and legal screens traced over frames: black at once, nothing until a validated
// controller and the loaded package, the fade-in, the minute without a button, the legal screen's
// wait for the game, the pops that lead on (or not, during a reset), the skip of a missing picture,
// the pictures left out over a world named on the command line, and the full-screen quad and
// continue prompt they draw.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "FrontEnd/CGameMode_HealthScreen.h"
#include "FrontEnd/CGameMode_LegalScreens.h"
#include "FrontEnd/UtilBootScreen.h"
#include "Game/CGlobalData.h"
#include "feCore/CFEnvironmentVars.h"
#include "feCore/CFSystem.h"
#include "modequeue_support.h"

namespace {

using namespace pakfix;

qftools::PackageFile Picture(const std::string& name) { return modequeue::Texture(name, 0x406080FFu); }

class BootScreens : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640;
    feSystem->yRes = 512;
    CFSystem::deltaTSeconds = 0.02f;
    CFSystem::deltaT60ths = 1.2f;
    handler->AddReservedBlockGroup(1, 0x80000, "TransWorld", false, false);
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    g_globalData.m_pxScreenFade = fade;
    CGameMode_HealthScreen::s_boContinuePressed = 0;
    // The screens' packages live in the language's folder.
    PutPackage("uk/healthwarningscreen", qftools::BuildPackage("healthwarningscreen",
                                                               {Picture("cubewarningscreen"), Picture("cubewarningscreenoverlay")}));
    PutPackage("uk/legalscreen", qftools::BuildPackage("legalscreen", {Picture("legal")}));
  }
  void TearDown() override {
    // The next boot screens the pops asked for are never pushed (they would start loading).
    modequeue::DropQueuedPushes(stack);
    g_globalData.m_xResetFlags.m_boResetInProgress = 1;
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    fade->Release();
    g_globalData = CGlobalData();
    delete feSystem;
    feSystem = nullptr;
    PackageTest::TearDown();
  }
  std::vector<std::string> Queued() const { return modequeue::Queued(stack); }
  bool ExtractQueued(CFMode* mode) const { return modequeue::ExtractQueued(stack, mode); }
  /// Updates the mode (with the loader's frame) until done holds; the updates it took, or -1.
  template <class M, class F>
  int UpdatesUntil(M* mode, F done, int max = 4000) {
    for (int n = 0; n < max; ++n) {
      if (done()) return n;
      Frame();
      mode->Update();
    }
    return -1;
  }
  void RunHealthScreen(const std::vector<qftools::PackageFile>& files, bool reset, int setUp,
                       const std::vector<std::string>& next);
  CGameMode_ScreenFade* fade = nullptr;
};

}  // namespace

TEST_F(BootScreens, TheHealthScreenWaitsForTheControllerFadesInAndWithoutAButtonContinuesAfterAMinute) {
  g_globalData.m_boControllerValidated = 0;
  CGameMode_HealthScreen* health = new ("File", 0, 0x1001) CGameMode_HealthScreen();
  stack->fPushNow(health, nullptr);
  // Black at once, the package asked for per language in the transition worlds' group.
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_EQ(fade->m_fFade, 1.0f);
  ASSERT_NE(health->m_pxHealthScreenPackage, nullptr);
  EXPECT_EQ(health->m_pxHealthScreenPackage->flags.perLanguage, 1u);
  EXPECT_EQ(health->inputPriority, -10);
  EXPECT_EQ(health->renderPriority, 70);
  EXPECT_EQ(health->updateBehaviour, EFMODEBEHAVIOUR_ALWAYS);
  // Loaded, but no controller validated: nothing is set up.
  ASSERT_GE(UpdatesUntil(health, [&] { return health->m_pxHealthScreenPackage->state == EFPACKAGESTATE_LOADED; }), 0);
  for (int i = 0; i < 10; ++i) health->Update();
  EXPECT_EQ(health->m_boResourcesSetup, 0);
  g_globalData.m_boControllerValidated = 1;
  health->Update();
  ASSERT_EQ(health->m_boResourcesSetup, 1);
  EXPECT_EQ(health->m_eCurrentState, EHEALTHSCREENSTATE_FADINGIN);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  // Fading in for 1.0 s, on screen; buttons count from 1.5 s.
  // (Fifty steps of 0.02 s come to just under 1.0 in single precision: one more.)
  EXPECT_NEAR(UpdatesUntil(health, [&] { return health->m_eCurrentState == EHEALTHSCREENSTATE_ONSCREEN; }), 50, 1);
  EXPECT_EQ(UpdatesUntil(health, [&] { return health->m_boContinueAvailable != 0; }), 25);
  // No button: the screen goes at 60 s, fades out for 1 s and asks to be extracted.
  const int onScreen = UpdatesUntil(health, [&] { return health->m_eCurrentState == EHEALTHSCREENSTATE_FADINGOUT; });
  EXPECT_NEAR(75 + onScreen, 3000, 2);
  EXPECT_EQ(health->m_boContinueAvailable, 0);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_NEAR(UpdatesUntil(health, [&] { return health->m_boPopMode != 0; }), 50, 1);
  health->Update();
  EXPECT_TRUE(ExtractQueued(health));
  // The pop gives the package back and leads to the legal screens.
  health->PostPop(nullptr);
  EXPECT_EQ(health->m_pxHealthScreenPackage->flags.temporary, 1u);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"LegalScreens"}));
}

// A health screen over the package's files (none: no package on the disc), with or without a reset
// in progress: whether it was set up, and what its pop leads to.
void BootScreens::RunHealthScreen(const std::vector<qftools::PackageFile>& files, bool reset, int setUp,
                                  const std::vector<std::string>& next) {
  std::filesystem::remove(std::filesystem::path(disc) / "PACKAGES_GCN/uk/healthwarningscreen.gcp");
  if (!files.empty()) PutPackage("uk/healthwarningscreen", qftools::BuildPackage("healthwarningscreen", files));
  g_globalData.m_xResetFlags.m_boResetInProgress = reset;
  CGameMode_HealthScreen* health = new ("File", 0, 0x1001) CGameMode_HealthScreen();
  stack->fPushNow(health, nullptr);
  ASSERT_GE(UpdatesUntil(health, [&] { return health->m_boPauseMenuLoaded != 0; }, 300), 0);
  EXPECT_EQ(health->m_boResourcesSetup, setUp);
  health->Update();
  EXPECT_EQ(ExtractQueued(health), !setUp);
  health->PostPop(nullptr);
  EXPECT_EQ(Queued(), next);
}

TEST_F(BootScreens, AMissingContinuePromptSkipsTheScreen) {
  RunHealthScreen({Picture("cubewarningscreen")}, false, 0, {"LegalScreens"});
}

TEST_F(BootScreens, AMissingPackageSkipsTheScreen) { RunHealthScreen({}, false, 0, {"LegalScreens"}); }

TEST_F(BootScreens, AResetInProgressStopsTheBootChainAtThePop) {
  RunHealthScreen({Picture("cubewarningscreen"), Picture("cubewarningscreenoverlay")}, true, 1, {});
}

TEST_F(BootScreens, TheLegalScreenStaysPastFiveSecondsUntilTheGameIsReadyAndLeadsToTheLogoMovies) {
  CGameMode_LegalScreens* legal = new ("File", 0, 0x1001) CGameMode_LegalScreens();
  stack->fPushNow(legal, nullptr);
  EXPECT_EQ(fade->m_fFade, 1.0f);
  ASSERT_GE(UpdatesUntil(legal, [&] { return legal->m_boResourcesSetup != 0; }), 0);
  EXPECT_EQ(fade->m_pxCallback, &CGameMode_LegalScreens::LegalFadeCallback);
  EXPECT_NEAR(UpdatesUntil(legal, [&] { return legal->m_eCurrentState == ELICENSESCREENSTATE_ONSCREEN; }), 50, 1);
  // The resident data, its package and the pause menu are not there: the game is not ready.
  EXPECT_EQ(UpdatesUntil(legal, [&] { return legal->m_eCurrentState != ELICENSESCREENSTATE_ONSCREEN; }, 600), -1);
  // The screen quad: the integer halves of the display, texture (0, 0) at the top left.
  const float expected[4][4] = {{-320, 256, 0, 0}, {-320, -256, 0, 1}, {320, 256, 1, 0}, {320, -256, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(legal->m_axLegalVerts[i].x, expected[i][0]);
    EXPECT_EQ(legal->m_axLegalVerts[i].y, expected[i][1]);
    EXPECT_EQ(legal->m_axLegalVerts[i].u, expected[i][2]);
    EXPECT_EQ(legal->m_axLegalVerts[i].v, expected[i][3]);
    EXPECT_EQ(legal->m_axLegalVerts[i].z, 0.0f);
    EXPECT_EQ(legal->m_axLegalVerts[i].rgba[3], 127);
  }
  legal->PostPop(nullptr);
  EXPECT_EQ(legal->m_pxLegalScreenPackage->flags.temporary, 1u);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"Videos"}));
}

// A world named on the command line runs beneath the boot chain and is named to be seen: both
// screens leave their pictures out over it, and load, wait, fade and start the game as always. An
// empty value names no world.
TEST_F(BootScreens, AWorldNamedOnTheCommandLineShowsThroughInPlaceOfThePictures) {
  const struct {
    const char* name;
    const char* value;
    int shown;
  } cases[] = {{"world", "lv/scriptworld", 0}, {"w", "lv\\physicsworld", 0}, {"world", "", 1}, {nullptr, nullptr, 1}};
  // Each screen is taken off again before the next (the two packages share one reserved slot).
  auto takeOff = [&] {
    modequeue::DropQueuedPushes(stack);
    g_globalData.m_xResetFlags.m_boResetInProgress = 1;
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    g_globalData.m_xResetFlags.m_boResetInProgress = 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? std::string(c.name) + "=" + c.value : std::string("no world"));
    feEnvVars = new ("File", 0, 0x100D) CFEnvironmentVars();
    if (c.name) feEnvVars->SetVar(c.name, c.value, 0);
    CGameMode_HealthScreen* health = new ("File", 0, 0x1001) CGameMode_HealthScreen();
    stack->fPushNow(health, nullptr);
    EXPECT_EQ(health->m_boPictureShown, c.shown);
    EXPECT_EQ(fade->m_fFade, 1.0f) << "black at once all the same";
    ASSERT_GE(UpdatesUntil(health, [&] { return health->m_boResourcesSetup != 0; }), 0);
    EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
    EXPECT_NEAR(UpdatesUntil(health, [&] { return health->m_boContinueAvailable != 0; }), 75, 1);
    health->PostPop(nullptr);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"LegalScreens"}));
    takeOff();
    CGameMode_LegalScreens* legal = new ("File", 0, 0x1001) CGameMode_LegalScreens();
    stack->fPushNow(legal, nullptr);
    EXPECT_EQ(legal->m_boPictureShown, c.shown);
    ASSERT_GE(UpdatesUntil(legal, [&] { return legal->m_boResourcesSetup != 0; }), 0);
    EXPECT_EQ(fade->m_pxCallback, &CGameMode_LegalScreens::LegalFadeCallback) << "the game starts at the fade-in's end";
    legal->PostPop(nullptr);
    EXPECT_EQ(Queued(), (std::vector<std::string>{"Videos"}));
    takeOff();
    feEnvVars->Free();
    delete feEnvVars;
    feEnvVars = nullptr;
  }
}

TEST(BootScreenQuad, AnOddDisplayTakesTheIntegerHalves) {
  CFSystem* saved = feSystem;
  qftest::StartHeap(1u << 20);
  feSystem = new ("File", 0, 0x100D) CFSystem();
  feSystem->xRes = 641;
  feSystem->yRes = 481;
  _TBPrimVertex v[4];
  UtilBootScreenQuad(v, 240.0f, -240.0f, 127);
  EXPECT_EQ(v[0].x, -320.0f);
  EXPECT_EQ(v[3].x, 320.0f);
  int w, h;
  UtilBootScreenHalfSize(&w, &h);
  EXPECT_EQ(h, 240);
  delete feSystem;
  feSystem = saved;
  bShutdownHeap();
}

TEST(HealthScreenPrompt, FadesInOverSixteenFramesThenPulsesBetweenSixtyAndOneTwentyFour) {
  qftest::StartHeap(1u << 20);
  CGameMode_HealthScreen* health = new ("File", 0, 0x1001) CGameMode_HealthScreen();
  std::vector<int> alphas;
  for (int i = 0; i < 200; ++i) alphas.push_back(health->StepContinuePrompt());
  EXPECT_EQ(alphas[0], 0);
  for (int i = 1; i < 16; ++i) EXPECT_GT(alphas[i], alphas[i - 1]) << i;
  EXPECT_EQ(health->m_boContinueFadeUp, 0);
  int low = 127, high = 0;
  for (int i = 16; i < 200; ++i) low = std::min(low, alphas[i]), high = std::max(high, alphas[i]);
  EXPECT_NEAR(low, 60, 1);
  EXPECT_NEAR(high, 124, 1);
  health->Release();
  bShutdownHeap();
}
