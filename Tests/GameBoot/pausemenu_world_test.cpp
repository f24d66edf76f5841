// The pause menu's world: read from the disc as the menu updates, its overlays found by name once it
// has been read; a world script that cannot be read leaves the menu without a page, so the boot check
// never opens it.
#include <string>
#include <vector>

#include "../PackageHandler/packageFixture.h"
#include "Game/CGameMode_Bootcheck.h"
#include "Game/CGlobalData.h"
#include "feCore/CFSystem.h"
#include "FrontEnd/COverlayCharacterEntry.h"
#include "FrontEnd/CPauseMenuScreen.h"
#include "FrontEnd/COverlayPauseMenuTextureBox.h"
#include "FrontEnd/CPauseOverlayMenu.h"
#include "feCore/CFTextureResource.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_PauseMenuGroup.h"
#include "qexp_PauseMenuTextureBox.h"
#include "frRuntime/fAttributeTypes.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldSector.h"
#include "EntityClasses/EntityClassTemplate.h"
#include "Game/CQFController.h"
#include "Game/GameNode.h"
#include "feCore/CFFactoryClass.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/Runtime.h"
#include "samplePauseWorldWriter.h"

namespace {

using namespace pakfix;

class PauseMenuWorld : public PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    g_globalData = CGlobalData();
    feSystem = new ("File", 0, 0x100D) CFSystem();
    feSystem->xRes = 640;
    feSystem->yRes = 512;
    // The game's classes: the pause world's sector, screen-sector, group and countdown classes and
    // the list nodes.
    for (const TGameNodeRegistration& r : g_gameNodeRegistrations) frRegisterNodeFactory(r.className, r.factory);
    frClearEntityClassDescriptors();
    GameAddEntityClassDescriptors();
    frInitRuntimeEx(EFENTITYCLASSID_NOOF);
    feRegisterClass("CFController", ClassFactory_CQFController);
  }
  void TearDown() override {
    stack->fFlushNow(0, nullptr);
    stack->fRunActionQueue();
    g_globalData.m_pxPauseMenu = nullptr;
    delete feSystem;
    feSystem = nullptr;
    frShutdownRuntime();
    frClearEntityClassDescriptors();
    PackageTest::TearDown();
  }
  /// The sample world's packages, the script cut to `keep` bytes when given.
  void PutWorld(size_t keep) {
    std::vector<qftools::SampleWorldPackage> packages;
    std::string error;
    ASSERT_TRUE(qftools::BuildSamplePauseMenuWorldPackages("", PAUSEMENU_WORLD_NAME, &packages, &error)) << error;
    for (const qftools::SampleWorldPackage& p : packages) PutPackage(p.name, p.image);
    if (keep == std::string::npos) return;
    qftools::WorldScript script;
    qftools::WriteWorld(script, qftools::SamplePauseMenuWorld());
    qftools::PackageFile vwtm;
    vwtm.name = "pause menu world.vwtm";
    vwtm.data = script.Binary();
    vwtm.data.resize(keep);
    const std::string name = std::string(PAUSEMENU_WORLD_NAME) + "_vwtm";
    PutPackage(name, qftools::BuildPackage(name, {vwtm}));
  }
  /// Pushes the pause menu and the boot check and runs them until the world is read or has failed.
  void Boot() {
    pause = new ("File", 0, 0x1001) CGameMode_PauseMenu();
    g_globalData.m_pxPauseMenu = pause;
    stack->fPushNow(pause, nullptr);
    bootcheck = new ("File", 0, 0x1001) CGameMode_Bootcheck();
    stack->fPushNow(bootcheck, nullptr);
    FramesUntil([this] {
      pause->Update();
      bootcheck->Update();
      return pause->parseStatus == EFPARSESTATUS_FAILED || pause->m_eCurrentPage == EPAUSEMENUPAGE_BOOTCHECK;
    });
    // A few more frames: a world that failed stays failed and opens nothing.
    for (int i = 0; i < 5 && pause->m_eCurrentPage != EPAUSEMENUPAGE_BOOTCHECK; ++i) {
      Frame();
      pause->Update();
      bootcheck->Update();
    }
  }
  CGameMode_PauseMenu* pause = nullptr;
  CGameMode_Bootcheck* bootcheck = nullptr;
};

}  // namespace

TEST_F(PauseMenuWorld, TheBootCheckPageOpensOnlyOnAWorldThatHasBeenRead) {
  const struct {
    const char* what;
    size_t keep;  // bytes of the script kept (npos: all)
    bool opens;
  } rows[] = {
      {"the sample world", std::string::npos, true},
      {"a script cut after its header", 40, false},
      {"a script cut in its first sector", 600, false},
      {"an empty script", 0, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    PutWorld(r.keep);
    Boot();
    EXPECT_EQ(pause->m_eCurrentPage == EPAUSEMENUPAGE_BOOTCHECK, r.opens);
    EXPECT_EQ(pause->IsWorldParsed() != 0, r.opens);
    EXPECT_EQ(g_globalData.IsGameReadyToStart(), 0) << "no resident services in this test";
    // The card pages' overlays are the world's own nodes.
    EXPECT_EQ(dynamic_cast<CFWorldNodeStringOverlay*>(pause->FindNode("Load Game Title")) != nullptr, r.opens);
    EXPECT_EQ(pause->FindNode("Question Menu Set") != nullptr, r.opens);
    if (r.opens) {
      // The pad comes from the world sector's class; every page of the world opens on its own sector
      // with its list, whose items wave.
      EXPECT_NE(pause->m_pxController, nullptr);
      const struct {
        EPauseMenuPage page;
        int items;
      } pages[] = {{EPAUSEMENUPAGE_QUESTION, 2}, {EPAUSEMENUPAGE_VARIABLE, 4}, {EPAUSEMENUPAGE_OPTIONS, 3}};
      for (const auto& p : pages) {
        pause->Deactivate(0);
        if (p.page == EPAUSEMENUPAGE_QUESTION) pause->ActivateQuestionMenu(nullptr, nullptr);
        if (p.page == EPAUSEMENUPAGE_VARIABLE) pause->ActivateVariableMenu(nullptr, nullptr);
        if (p.page == EPAUSEMENUPAGE_OPTIONS) pause->ActivateOptionsMenu(nullptr, nullptr, 0);
        ASSERT_EQ(pause->m_eCurrentPage, p.page);
        CPauseOverlayMenu* list = pause->m_pxCurrentScreen->m_pxMenu;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->MemberCount(), p.items);
        EXPECT_NE(CPauseOverlayMenu::ItemWaveCommand(dynamic_cast<CFWorldNodeStringOverlay*>(list->Member(0))), nullptr);
        EXPECT_EQ(pause->m_pxCurrentScreen->m_pxSector->sectorFlags.visible, 1u);
      }
      // The code entry built its eight slots and two markers from the world's template at its fix-up,
      // and its page opens on it; the set's ring is whole while the menu runs.
      pause->Deactivate(0);
      ASSERT_EQ(pause->ActivateCharacterEntry(nullptr, nullptr), 1);
      ASSERT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_CHARENTRY);
      auto* entry = dynamic_cast<COverlayCharacterEntry*>(pause->FindNode("Character Entry Set"));
      ASSERT_NE(entry, nullptr);
      for (int i = 0; i < 8; ++i) EXPECT_NE(entry->m_apxEntryCharacters[i], nullptr) << i;
      EXPECT_NE(entry->m_pxSelectorLower, nullptr);
      for (int i = 0; i < 5; ++i) Frame(), pause->Update();
      int members = 0;
      for (CFWorldNodeOverlay* o = entry->rootOverlay->nextOverlay; o != entry->rootOverlay && members <= 20;
           o = o->nextOverlay)
        ++members;
      EXPECT_EQ(members, 10);
      // The bonus-items page lists the three categories.
      pause->Deactivate(0);
      ASSERT_EQ(pause->ActivateBonusItemsMenu(nullptr, nullptr, 0), 1);
      ASSERT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_BONUSITEMS);
      ASSERT_NE(pause->m_pxCurrentScreen->m_pxMenu, nullptr);
      EXPECT_EQ(pause->m_pxCurrentScreen->m_pxMenu->MemberCount(), 3);
      for (int i = 0; i < 5; ++i) Frame(), pause->Update();
      ASSERT_EQ((pause->Deactivate(0), pause->Activate321Go(nullptr, nullptr)), 1);
      EXPECT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_321GO);
      pause->Deactivate(0);
    }
    stack->fFlushNow(0, nullptr);
    stack->fRunActionQueue();
    for (int i = 0; i < 10; ++i) Frame();
  }
}

TEST_F(PauseMenuWorld, ThePanelAndTheItemBubblesFindTheirTexturesInTheWorldsPackage) {
  PutWorld(std::string::npos);
  Boot();
  ASSERT_EQ(pause->m_eCurrentPage, EPAUSEMENUPAGE_BOOTCHECK);
  pause->Deactivate(0);
  // The panel: a texture box of the game's class, its scrolling background loaded.
  COverlayPauseMenuTextureBox* panel = dynamic_cast<COverlayPauseMenuTextureBox*>(pause->FindNode("Variable Menu Panel"));
  ASSERT_NE(panel, nullptr);
  const CECPauseMenuTextureBox* info = dynamic_cast<const CECPauseMenuTextureBox*>(panel->entityClass);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(fAssetTexture(info->scrollingBackgroundTexture), nullptr);
  // The pause page: the selected item's bubble shows the selected texture, the others the unselected.
  ASSERT_EQ(pause->ActivateVariableMenu(nullptr, nullptr), 1);
  CPauseOverlayMenu* list = pause->m_pxCurrentScreen->m_pxMenu;
  ASSERT_NE(list, nullptr);
  list->PostUpdate();
  const CECPauseMenuGroup* group = list->m_pxEntityInfo;
  ASSERT_NE(group, nullptr);
  _TBTexture* on = fAssetTexture(group->bubbleTextureSelected);
  _TBTexture* off = fAssetTexture(group->bubbleTextureUnselected);
  ASSERT_NE(on, nullptr);
  ASSERT_NE(off, nullptr);
  EXPECT_NE(on, off);
  for (int i = 0; i < list->MemberCount(); ++i) {
    CFWorldNodeTextureOverlay* bubble = dynamic_cast<CFWorldNodeTextureOverlay*>(list->Member(i)->children);
    ASSERT_NE(bubble, nullptr) << i;
    ASSERT_NE(bubble->textureResource, nullptr) << i;
    EXPECT_EQ(bubble->textureResource->texturePtr, i == list->m_nSelection ? on : off) << i;
  }
  pause->Deactivate(0);
}
