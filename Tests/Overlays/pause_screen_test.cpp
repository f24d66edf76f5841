// The pause-menu page base: the page's sector (the last of its name) is enabled and shown for the
// page's life, and leaving a page brings back an interrupted countdown, info or objective page in
// that order (info and objective not while quitting), else closes the menu.
#include "FrontEnd/CPauseMenuScreen.h"
#include "FrontEnd/CPauseMenuScreens.h"
#include "Game/CGlobalData.h"
#include "frRuntime/CFWorldSector.h"
#include "overlay_support.h"

namespace overlaytest {
namespace {

const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdateBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);

class PauseScreen : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    g_globalData = CGlobalData();
    pause_ = new ("File", 0, 0x1001) CGameMode_PauseMenu();
  }
  void TearDown() override {
    pause_->Deactivate(0);
    pause_->Update();  // the closed pages go
    pause_->sectors = nullptr, pause_->noofSectors = 0;
    delete pause_;
    OverlayTest::TearDown();
  }
  CGameMode_PauseMenu* pause_ = nullptr;
};

}  // namespace

TEST_F(PauseScreen, ThePagesSectorIsTheLastOfItsNameAndIsShownForThePagesLife) {
  CFWorldSector first("Message Menu", nullptr, pause_), other("Other", nullptr, pause_),
      last("Message Menu", nullptr, pause_);
  CFWorldSector* list[3] = {&first, &other, &last};
  for (CFWorldSector* s : list) s->sectorFlags.enabled = 0, s->SetVisible(0);
  pause_->sectors = list, pause_->noofSectors = 3;
  pause_->ActivateMessageMenu(nullptr, nullptr, (unsigned short*)u"Hallo");
  ASSERT_NE(pause_->m_pxCurrentScreen, nullptr);
  EXPECT_EQ(pause_->m_pxCurrentScreen->m_pxSector, &last);
  EXPECT_EQ(last.sectorFlags.enabled, 1u);
  EXPECT_EQ(last.sectorFlags.visible, 1u);
  EXPECT_EQ(first.sectorFlags.enabled, 0u);
  EXPECT_EQ(other.sectorFlags.visible, 0u);
  pause_->Deactivate(0);
  pause_->Update();
  EXPECT_EQ(last.sectorFlags.enabled, 0u);
  EXPECT_EQ(last.sectorFlags.visible, 0u);
}

TEST_F(PauseScreen, LeavingAPageRestoresTheInterruptedPageInOrderElseClosesTheMenu) {
  const struct {
    const char* what;
    int timer, info, objective, quitting, opaqueInput;
    EPauseMenuPage restored;  // NOOF: the menu closes
  } rows[] = {
      {"nothing waits", 0, 0, 0, 0, 0, EPAUSEMENUPAGE_NOOF},
      {"the countdown first", 1, 1, 1, 0, 1, EPAUSEMENUPAGE_321GO},
      {"the countdown while quitting", 1, 0, 0, 1, 0, EPAUSEMENUPAGE_321GO},
      {"info before objective", 0, 1, 1, 0, 0, EPAUSEMENUPAGE_INFO},
      {"objective", 0, 0, 1, 0, 1, EPAUSEMENUPAGE_OBJECTIVES},
      {"info not while quitting", 0, 1, 0, 1, 0, EPAUSEMENUPAGE_NOOF},
      {"objective not while quitting", 0, 0, 1, 1, 0, EPAUSEMENUPAGE_NOOF},
  };
  for (const auto& r : rows) {
    pause_->m_boRestoreTimer = r.timer, pause_->m_boRestoreInfoScreen = r.info;
    pause_->m_boRestoreObjectiveScreen = r.objective, pause_->m_boQuittingGame = r.quitting;
    pause_->m_boOpaqueInputState = r.opaqueInput;
    pause_->m_eOveridePage = EPAUSEMENUPAGE_NOOF;
    ASSERT_EQ(pause_->ActivateBootcheckMenu(nullptr, nullptr), 1) << r.what;
    pause_->m_pxCurrentScreen->CloseMenu(0);
    EXPECT_EQ(pause_->m_eOveridePage, r.restored) << r.what;
    EXPECT_EQ(pause_->m_boActive, r.restored != EPAUSEMENUPAGE_NOOF) << r.what;
    if (r.restored != EPAUSEMENUPAGE_NOOF) {
      // The level runs again; its input stays blocked only where the restored page asks for it.
      EXPECT_EQ(pause_->opaqueFlags.allFlags & kUpdateBit, 0u) << r.what;
      EXPECT_EQ((pause_->opaqueFlags.allFlags & kInputBit) != 0, r.opaqueInput != 0) << r.what;
      // The restore flag used is spent; the ones behind it stay.
      EXPECT_EQ(pause_->m_boRestoreTimer, 0) << r.what;
    }
    pause_->m_eOveridePage = EPAUSEMENUPAGE_NOOF;
    pause_->Deactivate(0);
    pause_->Update();
  }
}

}  // namespace overlaytest
