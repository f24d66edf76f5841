// The shop and the credits on the sample disc's worlds. The credits: the world's overlays and table
// found, the credits started once the world is resident, skipped by back with the same fade, and the
// front end loaded without the outro for credits started from the front end. The shop: its nodes and
// icons found, the fade-in to the prize machine, and the camera's way to the gallery.
#include <string>
#include <vector>

#include "../GameBoot/modequeue_support.h"
#include "../PackageHandler/packageFixture.h"
#include "FrontEnd/CGameCreditsOverlay.h"
#include "FrontEnd/CGameMode_Credits.h"
#include "FrontEnd/CGameMode_Shop.h"
#include "FrontEnd/CRefPointShopConceptViewer.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFTextureResource.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFWorldNodeCamera.h"
#include "frRuntime/CFWorldNodeController.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "Game/CGlobalData.h"
#include "frRuntime/Runtime.h"
#include "feCore/CFController.h"
#include "feCore/CFFactoryClass.h"
#include "feCore/CFSystem.h"
#include "bInput/input.h"
#include "packageWriter.h"
#include "sampleCreditsWorld.h"
#include "sampleShopWorld.h"

namespace {

using namespace pakfix;

class SampleWorlds : public PackageTest {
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
    frRegisterNodeFactory("CRefPointShopConceptViewer", NodeFactory_CRefPointShopConceptViewer);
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
  static void Uncover(CFMode* mode) {
    TFModeStackFocusFlags flags;
    flags.allFlags = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE) | FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_RENDER);
    mode->GainedVisibility(flags);
  }
  CGameMode_Shop* PushShop() {
    std::vector<qftools::SampleWorldPackage> packages;
    std::string error;
    EXPECT_TRUE(qftools::BuildSampleShopWorldPackages("", "Full FrontEnd Shop World", &packages, &error)) << error;
    for (const qftools::SampleWorldPackage& p : packages) PutPackage(p.name, p.image);
    PutPackage("s_front_end", qftools::BuildPackage("s_front_end", {{"readme.txt", {'s'}, {}}}));
    CGameMode_Shop* shop = new ("File", 0, 0x1001) CGameMode_Shop(0, "Shop");
    shop->SetWorld("Full FrontEnd Shop World", "", nullptr);
    stack->fPushNow(shop, nullptr);
    Uncover(shop);
    return shop;
  }
  CGameMode_ScreenFade* fade = nullptr;
};

TEST_F(SampleWorlds, TheCreditsRunFromTheWorldsTableAndBackSkipsThemToTheFrontEnd) {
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

TEST_F(SampleWorlds, TheShopFindsItsNodesFadesInAtTheMachineAndMovesToTheGallery) {
  CGameMode_Shop* shop = PushShop();
  ASSERT_EQ(g_globalData.m_pxShop, shop);
  EXPECT_GE(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_WAITINGFORFADEIN; }, 600), 0);
  for (void* node : {(void*)shop->m_pxSelectString, (void*)shop->m_pxBackString, (void*)shop->m_pxRotateString,
                     (void*)shop->m_pxPlayString, (void*)shop->m_pxNumberZsString, (void*)shop->m_pxZIconTexture,
                     (void*)shop->m_pxTitle, (void*)shop->m_pxCostString, (void*)shop->m_pxFilmStrip,
                     (void*)shop->m_pxArrow, (void*)shop->m_pxUpArrow, (void*)shop->m_pxDownArrow,
                     (void*)shop->m_pxCamera, (void*)shop->m_pxController, (void*)shop->m_pxConceptRefPoint,
                     (void*)shop->m_pxWonEffect, (void*)shop->m_pxLoadingImageString, (void*)shop->m_pxLockedString})
    EXPECT_NE(node, nullptr);
  for (CFWorldNodeTextureOverlay* icon : shop->m_apxConceptIcons) EXPECT_NE(icon, nullptr);
  for (CFTextureResource* icon : shop->m_apxIconResources) {
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->texturePtr, nullptr);
  }
  EXPECT_EQ(shop->m_boAllowWidescreenOverlays, 0);
  EXPECT_EQ(fade->m_eFadeType, EFADETYPE_FADEIN);
  EXPECT_NEAR(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_JELLYJUMBLE; }), 50, 2);
  const float* at = shop->m_pxCamera->transform->position;
  EXPECT_EQ(at[0], 0.0f);
  EXPECT_EQ(at[2], -25.0f);
  // Rotate: two seconds to the gallery, half a second to set it up, streaming (the sample world has
  // no gallery sectors: none is waited for), half a second to show the pictures.
  CFController* pad = shop->m_pxController->controller;
  ASSERT_NE(pad, nullptr);
  pad->channels[4]->edge = 2;
  shop->Input(0);
  pad->channels[4]->edge = 0;
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_MOVETO_CONCEPTVIEWER);
  EXPECT_NEAR(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER; }), 152, 3);
  EXPECT_EQ(at[0], -1000.0f);
  EXPECT_EQ(at[2], -52.0f);
  EXPECT_EQ(shop->m_nCurrentSectorIndex, 0);
  // Down to the next sector: its pictures are made and the first sector's let go, so the shop holds
  // the same number of texture clients.
  const int textures = feResourceHandler->resourceClients[EFRESCLIENT_TEXTURE];
  pad->channels[1]->edge = 2;
  pad->channels[1]->value = -32760;
  shop->Input(0);
  pad->channels[1]->edge = pad->channels[1]->value = 0;
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_CONCEPTVIEWER_INCREMENTUNLOAD);
  EXPECT_GE(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER; }), 0);
  EXPECT_EQ(shop->m_nCurrentSectorIndex, 1);
  EXPECT_EQ(feResourceHandler->resourceClients[EFRESCLIENT_TEXTURE], textures);
}

}  // namespace
