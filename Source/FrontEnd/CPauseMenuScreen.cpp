// The pause-menu page base (see the header).
#include "CPauseMenuScreen.h"

#include "Game/CGlobalData.h"
#include "bKernel/crc.h"
#include "feCore/CFController.h"
#include "bInput/input.h"
#include "frRuntime/CFWorldSector.h"

namespace {
const unsigned int kInputBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_INPUT);
const unsigned int kUpdateBit = FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE);
}  // namespace

CPauseMenuScreen::CPauseMenuScreen(CGameMode_PauseMenu* parent, const char* sectorName) : m_pxParent(parent) {
  if (!parent) return;
  m_pfnCallback = parent->m_pfnCallBack, m_pxCallbackContext = parent->m_pContext;
  if (!sectorName || !parent->sectors) return;
  // The name is lower-cased before hashing, so its case does not matter. With a null parent or no
  // matching sector m_pxSector stays null, and ShowSector does nothing for the life of the page.
  const unsigned int crc = bkStringLwrCRC(sectorName, 0);
  for (int i = 0; i < parent->noofSectors; ++i)
    if (parent->sectors[i] && parent->sectors[i]->crc == crc) m_pxSector = parent->sectors[i];
  ShowSector(1);
}

CPauseMenuScreen::~CPauseMenuScreen() { ShowSector(0); }

void CPauseMenuScreen::ShowSector(int show) {
  if (!m_pxSector) return;
  m_pxSector->sectorFlags.enabled = show ? 1 : 0;
  m_pxSector->SetVisible(show);
  m_pxSector->dirtyNodePolls = ~0u;
  m_pxSector->ValidatePollFlags();
  m_pxParent->dirtySectorPolls = 1;
}

void CPauseMenuScreen::Input() {
  CGameMode_PauseMenu* p = m_pxParent;
  if (!p || !p->m_pxController) return;
  // Pages outside this list ignore START here. The countdown, for one, reads START in its own
  // Input, where it interrupts the page instead of closing the menu.
  switch (p->m_eCurrentPage) {
    case EPAUSEMENUPAGE_VARIABLE:
    case EPAUSEMENUPAGE_OPTIONS:
    case EPAUSEMENUPAGE_CUTSCENE:
    case EPAUSEMENUPAGE_AUDIOOPTIONS:
    case EPAUSEMENUPAGE_VIDEOOPTIONS:
    case EPAUSEMENUPAGE_CONTROLLEROPTIONS:
    case EPAUSEMENUPAGE_OBJECTIVES: break;
    default: return;
  }
  if (PauseChannelPressed(p->m_pxController, EPAUSECHANNEL_START) && g_globalData.m_boControllerValidated)
    CloseMenu(1);
}

// One waiting page is picked for each call, in the order countdown, info, objective, and its flag
// is cleared so that it comes back once. Quitting the game skips the info and objective pages but
// not the countdown. With the countdown and info flags both set, the first call restores the
// countdown and leaves the info flag for a later call.
void CPauseMenuScreen::CloseMenu(int startBubbles) {
  CGameMode_PauseMenu* p = m_pxParent;
  if (!p) return;
  EPauseMenuPage restore;
  if (p->m_boRestoreTimer) {
    p->m_boRestoreTimer = 0;
    restore = EPAUSEMENUPAGE_321GO;
  } else if (p->m_boRestoreInfoScreen && !p->m_boQuittingGame) {
    p->m_boRestoreInfoScreen = 0;
    restore = EPAUSEMENUPAGE_INFO;
  } else if (p->m_boRestoreObjectiveScreen && !p->m_boQuittingGame) {
    p->m_boRestoreObjectiveScreen = 0;
    restore = EPAUSEMENUPAGE_OBJECTIVES;
  } else {
    p->Deactivate(startBubbles);
    return;
  }
  // Built on the menu's next update with the callback saved when it was interrupted; the level runs.
  p->m_eOveridePage = restore;
  // The second argument selects the bits to change: the update bit is cleared, and the input bit
  // is set only while m_boOpaqueInputState is set, as it is during the countdown before GO.
  p->SetOpaqueFlags(p->m_boOpaqueInputState ? kInputBit : 0, kInputBit | kUpdateBit);
}

void CPauseMenuScreen::Report(const char* pageName, void* record) {
  if (m_pfnCallback) m_pfnCallback(pageName, record, m_pxCallbackContext);
}
