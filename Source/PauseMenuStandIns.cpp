// STAND-IN of the pause menu (see the header).
#include "PauseMenuStandIns.h"

#include "CPauseMenuScreen_MemoryCard.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "feCore/CFModeStack.h"

#define PAUSEMENU_NEW new ("File", 0, 0x1001)

CGameMode_PauseMenu::CGameMode_PauseMenu() : CFMode("PauseMenu"), parseStatus(EFPARSESTATUS_SUCCESS_STANDIN) {
  modeFlags.permanent = 1;
  // Its pages run under the opaque boot modes that open them.
  updateBehaviour = EFMODEBEHAVIOUR_ALWAYS;
}

// A page is either current or parked in the closed list, because CloseCurrentScreen moves the
// pointer, so nothing is deleted twice.
CGameMode_PauseMenu::~CGameMode_PauseMenu() {
  delete m_pxCurrentScreen;
  m_pxCurrentScreen = nullptr;
  DeleteClosedScreens();
}

void CGameMode_PauseMenu::Pushed(void* context) {
  CFMode::Pushed(context);
  SetPollFlags(FMODESTACKFOCUSBIT(EFMODESTACKFOCUSTYPE_UPDATE), FMODESTACKFOCUS_ALL);
}

void CGameMode_PauseMenu::DeleteClosedScreens() {
  // The loop variable is a reference to the slot, so the null is written into the array itself.
  // Empty slots need no test, as deleting null does nothing.
  for (CPauseMenuScreen*& screen : m_apxClosedScreens) {
    delete screen;
    screen = nullptr;
  }
}

void CGameMode_PauseMenu::Update() {
  CFMode::Update();
  // This comes before the current page runs, so a page that closes itself during its own Update
  // stays alive until the next frame.
  DeleteClosedScreens();
  if (m_pxCurrentScreen) m_pxCurrentScreen->Update();
}

// Names are compared by CRC alone, in registration order, so the first of two nodes registered
// under one name is found.
CFWorldNode* CGameMode_PauseMenu::FindNode(const char* name) {
  const unsigned int crc = name ? bkStringLwrCRC(name, 0) : 0;
  for (int i = 0; i < m_nNodes; ++i)
    if (m_axNodes[i].crc == crc) return m_axNodes[i].node;
  return nullptr;
}

void CGameMode_PauseMenu::RegisterNode(const char* name, CFWorldNode* node) {
  // Once kMaxNodes (32) entries are stored, a further node is silently ignored and FindNode will
  // not return it.
  if (!name || m_nNodes >= kMaxNodes) return;
  m_axNodes[m_nNodes++] = {bkStringLwrCRC(name, 0), node};
}

void CGameMode_PauseMenu::OpenPage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context) {
  m_eOpenPage = page;
  m_pfnPageCallback = callback;
  m_pxPageContext = context;
  m_pwszPageText = nullptr;
  m_boDefaultYes = 0;
  m_boActive = 1;
  ++m_nPagesOpened;
  bkPrintf("PauseMenu: page %d opened\n", (int)page);
  // CloseCurrentScreen resets the open page and the active flag, so both are set again. The
  // callback and context stored above survive the close.
  if (m_pxCurrentScreen) CloseCurrentScreen(), m_eOpenPage = page, m_boActive = 1;
  switch (page) {
    case EPAUSEMENUPAGE_BOOTCHECK: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_Bootcheck(this); break;
    case EPAUSEMENUPAGE_DETECTSAVE: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_DetectSave(this); break;
    case EPAUSEMENUPAGE_LOADGAME: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_LoadSaveGame(this, 0); break;
    case EPAUSEMENUPAGE_SAVEGAME: m_pxCurrentScreen = PAUSEMENU_NEW CPauseMenuScreen_LoadSaveGame(this, 1); break;
    // Other pages, such as the question and the message, get no screen object; they exist only as
    // the recorded values, and AnswerPage replies for them.
    default: break;
  }
}

void CGameMode_PauseMenu::OpenMessagePage(unsigned short* text, TPauseMenuPageCallback callback, void* context) {
  OpenPage(EPAUSEMENUPAGE_MESSAGE, callback, context);
  // The text must be set after OpenPage, which clears it.
  m_pwszPageText = m_pwszLastMessage = text;
}

void CGameMode_PauseMenu::OpenQuestionPage(unsigned short* text, TPauseMenuPageCallback callback, void* context,
                                           int defaultYes) {
  OpenPage(EPAUSEMENUPAGE_QUESTION, callback, context);
  m_pwszPageText = text;
  m_boDefaultYes = defaultYes;
}

void CGameMode_PauseMenu::ActivateBootcheckMenu(TPauseMenuPageCallback callback, void* context) {
  OpenPage(EPAUSEMENUPAGE_BOOTCHECK, callback, context);
}

void CGameMode_PauseMenu::CloseCurrentScreen() {
  if (m_pxCurrentScreen) {
    // The page may be running: it goes at the next frame.
    int i = 0;
    while (i < 4 && m_apxClosedScreens[i]) ++i;
    if (i == 4) DeleteClosedScreens(), i = 0;
    m_apxClosedScreens[i] = m_pxCurrentScreen;
    m_pxCurrentScreen = nullptr;
  }
  // This part also runs when there is no screen object, so closing a message or question page
  // still resets the state and is counted.
  m_eOpenPage = EPAUSEMENUPAGE_NONE;
  m_boActive = 0;
  ++m_nScreensClosed;
}

// Answering does not close the page or forget the callback, so a second call reports again.
void CGameMode_PauseMenu::AnswerPage(const char* pageName, void* result) {
  if (m_pfnPageCallback) m_pfnPageCallback(pageName, result, m_pxPageContext);
}
