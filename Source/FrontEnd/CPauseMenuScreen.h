// The base of every pause-menu page: the page's sector of the pause world is enabled and shown for
// the page's life, START closes the menu on the pages that allow it, and leaving a page brings back
// a countdown, info or objective page that it interrupted.
#pragma once
#include "CGameMode_PauseMenu.h"

class CFWorldNodeOverlaySet;
class CFWorldSector;
class CPauseOverlayMenu;

class CPauseMenuScreen {
 public:
  /// Finds the pause world's sector of that name (the last of several) and enables and shows it.
  /// The page keeps the callback and context the menu was given for it.
  CPauseMenuScreen(CGameMode_PauseMenu* parent, const char* sectorName);
  /// Disables and hides the page's sector again.
  virtual ~CPauseMenuScreen();
  /// START closes the whole menu on the pause, options, cutscene and objective pages.
  virtual void Input();
  /// The page to show next: its own page to stay.
  virtual EPauseMenuPage Update() = 0;
  /// Leaves the page: an interrupted countdown, info or objective page comes back on the menu's next
  /// update, else the menu closes. The page may be destroyed: call it last.
  void CloseMenu(int startBubbles);
  /// Hands a result record to whoever opened the page.
  void Report(const char* pageName, void* record);

  TPauseMenuPageCallback m_pfnCallback = nullptr;
  void* m_pxCallbackContext = nullptr;

  CFWorldNodeOverlaySet* m_pxOverlaySet = nullptr;
  CGameMode_PauseMenu* m_pxParent;
  CFWorldSector* m_pxSector = nullptr;
  CPauseOverlayMenu* m_pxMenu = nullptr;

 private:
  void ShowSector(int show);
};
