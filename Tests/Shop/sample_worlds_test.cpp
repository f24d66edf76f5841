// The shop and the credits on the sample disc's worlds. The credits: the world's overlays and table
// found, the credits started once the world is resident, skipped by back with the same fade, and the
// outro cutscene played only for credits reached from the game. The shop: its nodes, props and icons
// found, the fade-in to the prize machine, the machine's take outlasting the count-down, the camera's
// way to the gallery, and the gallery's walk round its 17 streamed sectors, three held at a time.
#include <algorithm>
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
#include "Cameras/CCutsceneCameraNode.h"
#include "Cameras/CCutsceneManager.h"
#include "Effects/CBloomEffect.h"
#include "Game/CGameMode_ResidentData.h"
#include "Props/CPropBase.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldSector.h"
#include "Game/CMusicHandler.h"
#include "qfscriptcalllog.h"
#include "qfstreamrecorder.h"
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
    frRegisterNodeFactory("CPropBase", [] { return (CFWorldNode*)new ("File", 0, 0x1001) CPropBase(); });
    frRegisterNodeFactory("CCutsceneCameraNode", NodeFactory_CCutsceneCameraNode);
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
  /// The shop faded in at the prize machine.
  CGameMode_Shop* OpenShop() {
    CGameMode_Shop* shop = PushShop();
    EXPECT_GE(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_JELLYJUMBLE; }), 0);
    return shop;
  }
  /// One press of the shop pad's channel (value: the stick's direction).
  static void Press(CGameMode_Shop* shop, int channel, int value = 0) {
    CFController* pad = shop->m_pxController->controller;
    pad->channels[channel]->edge = 2;
    pad->channels[channel]->value = value;
    shop->Input(0);
    pad->channels[channel]->edge = pad->channels[channel]->value = 0;
  }
  /// The gallery sector c's package, when the package handler holds it loaded.
  static bool SectorPackageLoaded(int c) {
    const std::string name = "full frontend shop world_" + qftools::SampleShopSectorName(c);
    CFPackage* package = fePackageHandler->GetPackageHandleByCRC(bkStringLwrCRC(name.c_str(), 0));
    return package && package->state == EFPACKAGESTATE_LOADED;
  }
  CGameMode_ScreenFade* fade = nullptr;
};

TEST_F(SampleWorlds, TheCreditsRunFromTheWorldsTableAndBackSkipsThemToTheFrontEnd) {
  // A cutscene manager stands ready, but credits started from the front end play no outro.
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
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
  EXPECT_EQ(resident->m_pxCutsceneManager->m_cameraNode, nullptr) << "no outro";
  EXPECT_EQ(resident->m_pxCutsceneManager->m_cutsceneState, ECUTSCENESTATE_INACTIVE);
  g_globalData.m_pxResidentData = nullptr;
  delete resident;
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
  // Rotate: two seconds to the gallery, half a second to set it up, three sectors streamed in, half a
  // second to show the pictures.
  CFController* pad = shop->m_pxController->controller;
  ASSERT_NE(pad, nullptr);
  pad->channels[4]->edge = 2;
  shop->Input(0);
  pad->channels[4]->edge = 0;
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_MOVETO_CONCEPTVIEWER);
  EXPECT_NEAR(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER; }), 152, 8);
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

TEST_F(SampleWorlds, TheShopsPropsShowTheirActorsAndTheMachinesTakeOutlastsTheCountDown) {
  CGameProgress progress;
  progress.m_nTotalZsCollected = progress.m_nSavedTotalZsCollected = 100;
  g_globalData.m_pxGameProgress = &progress;
  CGameMode_Shop* shop = OpenShop();
  for (CPropBase* prop : {shop->m_pxJellyJumble, shop->m_pxJellyQuill, shop->m_pxJellyPrize, shop->m_pxConceptViewer,
                          shop->m_pxConceptSkib}) {
    ASSERT_NE(prop, nullptr);
    EXPECT_NE(prop->actorResource, nullptr);
  }
  EXPECT_EQ(shop->m_pxJellyPrize->nodeFlags.visible, 0u) << "hidden once the shop fades in";
  // Select: the machine and the lead character play "jumblesuck" (1.5 s); the count of 2 a frame is
  // done in 50 frames, but the draw waits for the machine's take to end.
  Press(shop, 2);
  ASSERT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_SUCKING);
  EXPECT_TRUE(shop->m_pxJellyJumble->IsAnimPlaying(0));
  EXPECT_TRUE(shop->m_pxJellyQuill->IsAnimPlaying(0));
  for (int f = 0; f < 52; ++f) Step(shop);
  EXPECT_EQ(progress.m_nTotalZsCollected, 0);
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_SUCKING) << "the machine's take still plays";
  EXPECT_NEAR(StepsUntil(shop, [shop] { return shop->m_eCurrentState != ESHOPSTATE_JELLYJUMBLE_SUCKING; }), 23, 3);
  // The won effect runs its second, then the prize is drawn.
  EXPECT_EQ(shop->m_eCurrentState, ESHOPSTATE_JELLYJUMBLE_WAITINGEFFECT);
  EXPECT_NEAR(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_JELLYJUMBLE_WON; }), 50, 3);
  EXPECT_EQ(shop->m_boItemUnlocked, 1);
  g_globalData.m_pxGameProgress = nullptr;
}

TEST_F(SampleWorlds, TheGalleryWalksRoundItsSeventeenStreamedSectorsHoldingThreeAtATime) {
  CGameProgress progress;
  g_globalData.m_pxGameProgress = &progress;
  for (int c = 0; c < 17; ++c) progress.SetUnlockable(5 * c + 53, 1);  // each sector's first picture
  CGameMode_Shop* shop = OpenShop();
  Press(shop, 4);
  ASSERT_GE(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER; }), 0);
  auto shows = [shop](int c) {
    EXPECT_EQ(shop->m_nCurrentSectorIndex, c);
    for (int k = 0; k < 17; ++k) {
      CFWorldSector* sector = shop->GallerySector(k);
      ASSERT_NE(sector, nullptr);
      const bool held = k == c || k == (c + 1) % 17 || k == (c + 16) % 17;
      EXPECT_EQ(sector->sectorFlags.packageNeeded, held ? 1u : 0u) << "at " << c << ", sector " << k;
      if (held) {
        EXPECT_TRUE(sector->IsLoaded()) << "at " << c << ", sector " << k;
      }
    }
    const unsigned int package = bkStringLwrCRC(("full frontend shop world_" + qftools::SampleShopSectorName(c)).c_str(), 0);
    for (int p = 0; p < 5; ++p) {
      CFTextureResource* t = shop->m_apxTextureResources[p];
      ASSERT_NE(t, nullptr);
      EXPECT_NE(t->texturePtr, nullptr) << qftools::SampleShopPictureName(c, p + 1);
      EXPECT_EQ(t->nameCRC, bkStringLwrCRC(qftools::SampleShopPictureName(c, p + 1).c_str(), 0));
      EXPECT_EQ(t->packageCRC, package);
    }
    // The first picture, unlocked, is on the frame, and the pet plays its reaction to it.
    EXPECT_EQ(shop->m_pxConceptRefPoint->m_pxCurrentTexture, shop->m_apxTextureResources[0]->texturePtr);
    EXPECT_EQ(shop->m_pxConceptRefPoint->m_boRenderConceptTexture, 1);
    EXPECT_TRUE(shop->m_pxConceptSkib->IsAnimPlaying(g_aunSkibImageAnims[5 * c])) << "at " << c;
  };
  shows(0);
  // Down round the whole ring: each sector's pictures are made as the one two behind is let go, so
  // the shop holds the same number of texture clients and at most the three sectors' packages.
  const int textures = feResourceHandler->resourceClients[EFRESCLIENT_TEXTURE];
  for (int step = 1; step <= 17; ++step) {
    Press(shop, 1, -32760);
    ASSERT_GE(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER; }), 0);
    shows(step % 17);
    EXPECT_EQ(feResourceHandler->resourceClients[EFRESCLIENT_TEXTURE], textures);
    int loaded = 0;
    for (int k = 0; k < 17; ++k) loaded += SectorPackageLoaded(k);
    EXPECT_LE(loaded, 3) << "at " << step % 17;
    EXPECT_FALSE(SectorPackageLoaded((step + 15) % 17)) << "the sector let go at " << step;
  }
  // Up from the first sector to the last.
  Press(shop, 1, 32760);
  ASSERT_GE(StepsUntil(shop, [shop] { return shop->m_eCurrentState == ESHOPSTATE_CONCEPTVIEWER; }), 0);
  shows(16);
  g_globalData.m_pxGameProgress = nullptr;
}

TEST_F(SampleWorlds, CreditsFromTheGamePlayTheOutroThenReturnAndTheirShutdownRemovesEveryBloom) {
  qftest::RecordingStreamHandler streams;
  CFStreamHandler* savedStreams = feStreamHandler;
  feStreamHandler = &streams;
  CMusicHandler* music = new ("File", 0, 0x1001) CMusicHandler();
  g_globalData.m_pxMusicHandler = music;
  CGameMode_ResidentData* resident = new ("File", 0, 0x1001) CGameMode_ResidentData();
  g_globalData.m_pxResidentData = resident;
  CCutsceneManager* cutscenes = resident->m_pxCutsceneManager;
  ASSERT_NE(cutscenes, nullptr);
  g_scriptCallLog.Clear();
  CGameMode_Credits* credits = PushCredits(0);
  ASSERT_GE(StepsUntil(credits, [credits] { return credits->m_eCurrentState == ECREDITSSTATE_IDLE; }, 600), 0);
  const std::vector<std::string>& calls = g_scriptCallLog.calls;
  char play[64];
  snprintf(play, sizeof play, "CFStreamHandler::PlayStream(%08X, music", bkStringCRC("mu_credits.wav", 0));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "CFStreamHandler::LoadStreamPackage(m_crd)"), calls.end());
  EXPECT_NE(std::find_if(calls.begin(), calls.end(), [&play](const std::string& c) { return c.rfind(play, 0) == 0; }), calls.end());
  ASSERT_NE(resident->m_pxBloomEffect->GetNewBloom(0), nullptr);
  ASSERT_GE(StepsUntil(credits, [this] { return fade->m_fFade <= 0.0f; }), 0);
  // Back: the second's fade, then the outro with the credits' overlays hidden.
  CFController* pad = credits->m_pxGameCreditsOverlay->m_pxController;
  pad->channels[3]->edge = 2;
  Step(credits);
  pad->channels[3]->edge = 0;
  EXPECT_NEAR(StepsUntil(credits, [credits] { return credits->m_eCurrentState == ECREDITSSTATE_OUTRO_CUTSCENE; }), 50, 2);
  ASSERT_NE(cutscenes->m_cameraNode, nullptr);
  EXPECT_EQ(cutscenes->m_cameraNode->crc, bkStringLwrCRC("Outro", 0));
  EXPECT_EQ(credits->m_pxGameCreditsOverlay->nodeFlags.visible, 0u);
  EXPECT_EQ(credits->m_pxBackgroundOverlay->nodeFlags.visible, 0u);
  EXPECT_TRUE(modequeue::Queued(stack).empty()) << "the front end waits for the outro";
  // The outro's take runs its two seconds; then the front end is loaded.
  const int frames = StepsUntil(credits, [this, credits, cutscenes] {
    cutscenes->Update();
    return modequeue::Queued(stack).size() > 0;
  });
  EXPECT_NEAR(frames, 100, 5);
  EXPECT_TRUE(modequeue::ExtractQueued(stack, credits));
  EXPECT_EQ(modequeue::Queued(stack).back(), "FullFrontEnd");
  // Shutting the credits down removes every bloom.
  modequeue::DropQueuedPushes(stack);
  stack->fFlushNow(1, nullptr);
  stack->fRunActionQueue();
  EXPECT_EQ(resident->m_pxBloomEffect->m_nCurrentControllerIndex, -1);
  g_globalData.m_pxResidentData = nullptr;
  delete resident;
  g_globalData.m_pxMusicHandler = nullptr;
  delete music;
  feStreamHandler = savedStreams;
}

}  // namespace
