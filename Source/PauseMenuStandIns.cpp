// STAND-IN of the pause menu (see the header).
#include "PauseMenuStandIns.h"

#include "bKernel/debug.h"

CGameMode_PauseMenu::CGameMode_PauseMenu() : CFMode("PauseMenu"), parseStatus(EFPARSESTATUS_SUCCESS_STANDIN) {
  modeFlags.permanent = 1;
}

void CGameMode_PauseMenu::Pushed(void* context) { CFMode::Pushed(context); }

void CGameMode_PauseMenu::OpenPage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context) {
  m_eOpenPage = page;
  m_pfnPageCallback = callback;
  m_pxPageContext = context;
  m_pwszPageText = nullptr;
  m_boDefaultYes = 0;
  m_boActive = 1;
  ++m_nPagesOpened;
  bkPrintf("PauseMenu: page %d opened\n", (int)page);
}

void CGameMode_PauseMenu::OpenMessagePage(unsigned short* text, TPauseMenuPageCallback callback, void* context) {
  OpenPage(EPAUSEMENUPAGE_MESSAGE, callback, context);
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
  m_eOpenPage = EPAUSEMENUPAGE_NONE;
  m_boActive = 0;
  ++m_nScreensClosed;
}

void CGameMode_PauseMenu::AnswerPage(const char* pageName, void* result) {
  if (m_pfnPageCallback) m_pfnPageCallback(pageName, result, m_pxPageContext);
}
