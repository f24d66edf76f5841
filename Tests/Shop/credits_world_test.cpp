// The credits mode on the sample disc's credits world: the world's overlays and table found, the
// credits started once the world is resident, skipped by back with the same fade, and the front end
// loaded without the outro for credits started from the front end.
#include <string>
#include <vector>

#include "../GameBoot/modequeue_support.h"
#include "../PackageHandler/packageFixture.h"
#include "FrontEnd/CGameCreditsOverlay.h"
#include "FrontEnd/CGameMode_Credits.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "Game/CGlobalData.h"
#include "frRuntime/Runtime.h"
#include "feCore/CFController.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "bInput/input.h"
#include "sampleCreditsWorld.h"

namespace {

using namespace pakfix;

class CreditsWorld : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640;
    feSystem->yRes = 512;
    CFSystem::deltaTSeconds = 0.02f;
    CFSystem::deltaT60ths = 1.2f;
    fade = new ("File", 0, 0x1001) CGameMode_ScreenFade();
    g_globalData.m_pxScreenFade = fade;
    noofRegisteredClasses = 0;
    feRegisterEngineClasses();
    GameAddEntityClassDescriptors();
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
    frRegisterNodeFactory("CGameCreditsOverlay", NodeFactory_CGameCreditsOverlay);
  }
  void TearDown() override {
    modequeue::DropQueuedPushes(stack);
    stack->fFlushNow(1, nullptr);
    stack->fRunActionQueue();
    modequeue::DropQueuedPushes(stack);
    fade->Release();
    noofRegisteredClasses = 0;
    frShutdownRuntime();
    g_globalData = CGlobalData();
    delete feSystem;
    feSystem = nullptr;
    PackageTest::TearDown();
  }
  void Step(CFMode* mode) {
    Frame();
    fade->Update();
    mode->Update();
  }
  template <class F>
  int StepsUntil(CFMode* mode, F done, int max = 3000) {
    for (int n = 0; n < max; ++n) {
      if (done()) return n;
      Step(mode);
    }
    return -1;
  }
  CGameMode_Credits* PushCredits(int fromFrontEnd) {
    std::vector<qftools::SampleWorldPackage> packages;
    std::string error;
    EXPECT_TRUE(qftools::BuildSampleCreditsWorldPackages("", "Credits World", &packages, &error)) << error;
    for (const qftools::SampleWorldPackage& p : packages) PutPackage(p.name, p.image);
    CGameMode_Credits* credits = new ("File", 0, 0x1001) CGameMode_Credits(0, "Credits", fromFrontEnd);
    credits->SetWorld("Credits World", "", nullptr);
    stack->fPushNow(credits, nullptr);
    TFModeStackFocusFlags flags;
    flags.allFlags = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
    credits->GainedVisibility(flags);
    return credits;
  }
  CGameMode_ScreenFade* fade = nullptr;
};

TEST_F(CreditsWorld, TheCreditsRunFromTheWorldsTableAndBackSkipsThemToTheFrontEnd) {
  CGameMode_Credits* credits = PushCredits(1);
  ASSERT_EQ(g_globalData.m_pxGameCredits, credits);
  ASSERT_GE(StepsUntil(credits, [credits] { return credits->m_eCurrentState == ECREDITSSTATE_IDLE; }, 600), 0);
  CGameCreditsOverlay* overlay = credits->m_pxGameCreditsOverlay;
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(credits->m_pxBackgroundOverlay, nullptr);
  EXPECT_EQ(overlay->m_eCurrentState, EGAMECREDITSTATE_RUNNING);
  EXPECT_EQ(overlay->m_nNumTextures, 2);
  EXPECT_EQ(overlay->m_ucStartIndex, 4);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  // The title group of three a second after the start.
  const int frames = StepsUntil(credits, [overlay] { return overlay->m_nCurrentStringNumber > 0; });
  EXPECT_NEAR(frames, 50, 2);
  EXPECT_EQ(overlay->m_cNumActiveStrings, 3);
  // Back: the overlay stops, the screen fades for a second, the mode leaves for the front end.
  CFController* pad = overlay->m_pxController;
  ASSERT_NE(pad, nullptr);
  pad->channels[3]->edge = 2;
  Step(credits);
  pad->channels[3]->edge = 0;
  // The overlay runs inside the world's frame, before the mode's step, which starts the fade at once.
  EXPECT_EQ(overlay->m_eCurrentState, EGAMECREDITSTATE_IDLE);
  EXPECT_EQ(credits->m_eCurrentState, ECREDITSSTATE_NOOF);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEOUT);
  EXPECT_NEAR(StepsUntil(credits, [this] { return modequeue::Queued(stack).size() > 0; }), 50, 2);
  EXPECT_TRUE(modequeue::ExtractQueued(stack, credits));
  EXPECT_EQ(modequeue::Queued(stack).back(), "FullFrontEnd");
}

}  // namespace
