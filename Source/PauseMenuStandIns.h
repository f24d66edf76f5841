// STAND-IN until the pause menu lands: the mode stays on the stack (its world counts as parsed at once),
// runs the memory-card pages (boot check, detect, load, save) it is asked to open, finds their overlay
// nodes among the nodes registered with it, and keeps what it is asked to show of the other pages: the
// question or message text, its callback and context, the override page, and the counts of closes,
// audio pauses and deferred screens. Tests answer those pages through the recorded callback.
// Replaced by the pause menu's own files.
#pragma once
#include "ScriptCallLogStandIns.h"
#include "feCore/CFMode.h"

class CFActionListEntry;
class CFController;
class CFWorldNode;
class CPauseMenuScreen;

/// The parse states of a world (the world runtime's), as far as the pause menu is asked.
enum EFParseStatusStandIn {
  EFPARSESTATUS_NOTPARSED_STANDIN = 0,
  EFPARSESTATUS_PARSING_STANDIN = 1,
  EFPARSESTATUS_DUBIOUS_STANDIN = 2,
  EFPARSESTATUS_FAILED_STANDIN = 3,
  EFPARSESTATUS_SUCCESS_STANDIN = 4,
};

/// The pause menu's pages, as far as other modes ask.
enum EPauseMenuPage {
  EPAUSEMENUPAGE_MAIN = 0,
  EPAUSEMENUPAGE_321GO = 1,
  EPAUSEMENUPAGE_QUESTION = 2,
  EPAUSEMENUPAGE_MESSAGE = 3,
  EPAUSEMENUPAGE_BOOTCHECK = 4,
  EPAUSEMENUPAGE_DETECTSAVE = 5,
  EPAUSEMENUPAGE_LOADGAME = 6,
  EPAUSEMENUPAGE_SAVEGAME = 7,
  EPAUSEMENUPAGE_NONE = 22,
};

/// The pause menu's page callback: page name, pointer to the page's result record, context.
typedef void (*TPauseMenuPageCallback)(const char* pageName, void* result, void* context);

class CGameMode_PauseMenu : public CFMode {
 public:
  CGameMode_PauseMenu();
  ~CGameMode_PauseMenu() override;
  void Pushed(void* context) override;
  /// Runs the open memory-card page, and deletes the pages closed since the last frame.
  void Update() override;
  /// The overlay node of that name, or null.
  CFWorldNode* FindNode(const char* name);
  /// Makes a node findable by name (the pause-menu world's nodes).
  void RegisterNode(const char* name, CFWorldNode* node);
  int parseStatus;  // of its world: parsed at once

  /// Opens the message page with a text (the stand-in keeps the text).
  void OpenMessagePage(unsigned short* text, void*) { m_pwszLastMessage = text; }
  /// Opens the message page with a text whose close is reported to the callback.
  void OpenMessagePage(unsigned short* text, TPauseMenuPageCallback callback, void* context);
  /// Opens the yes/no question page (result 1 yes, 2 no).
  void OpenQuestionPage(unsigned short* text, TPauseMenuPageCallback callback, void* context, int defaultYes);
  /// Opens a memory-card page (detect, load or save).
  void OpenPage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context);
  /// Opens the boot-check page.
  void ActivateBootcheckMenu(TPauseMenuPageCallback callback, void* context);
  /// Closes the page on screen (the stand-in forgets it and counts the call).
  void CloseCurrentScreen();
  /// Pauses or resumes the game's audio (the stand-in keeps the last call).
  void PauseAudio(int pause, int music) { m_nLastPauseAudio = pause, m_nLastPauseMusic = music, ++m_nPauseAudioCalls; }
  /// Shows the info and objective screens deferred while quitting (the stand-in counts the calls).
  void ShowDeferredScreens() { ++m_nDeferredScreens; }
  void Deactivate(int) { m_boActive = 0; }
  /// Answers the open page as its page would: calls the recorded callback with the result record.
  void AnswerPage(const char* pageName, void* result);

  unsigned short* m_pwszLastMessage = nullptr;
  /// Opens the cutscene menu, the normal menu or the objective screen (the stand-in counts them).
  void ActivateCutsceneMenu() { ++m_nCutsceneMenus; }
  void ActivateVariableMenu() { ++m_nVariableMenus; }
  void OpenObjectiveScreen(unsigned int textCRC) { m_unLastObjectiveText = textCRC, ++m_nObjectiveScreens; }
  int m_nCutsceneMenus = 0, m_nVariableMenus = 0, m_nObjectiveScreens = 0;
  /// Opens the 3-2-1-go countdown screen, the information page or the objective page (the stand-in
  /// records the calls).
  void Activate321Go(void (*callback)(void*), void* context) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::Activate321Go(%s, %s)", callback ? "callback" : "none",
                        context ? "context" : "none");
  }
  void ActivateInfoScreen(unsigned int stringCRC) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::ActivateInfoScreen(%08X)", stringCRC);
  }
  void ActivateObjectiveScreen(unsigned int stringCRC) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::ActivateObjectiveScreen(%08X)", stringCRC);
  }
  /// The list the countdown screen runs once it reaches its last step (not owned).
  CFActionListEntry* m_pxActionList = nullptr;
  unsigned int m_unLastObjectiveText = 0;
  CFController* m_pxController = nullptr;  // the pause button's controller
  int m_boActive = 0;
  EPauseMenuPage m_ePage = EPAUSEMENUPAGE_MAIN;
  int m_boQuitToFrontend = 0, m_boWaitForQuitSavingToFinish = 0;
  int m_boQuittingGame = 0, m_boRestoreInfoScreen = 0, m_boDeferredInfoTextDuringQuit = 0,
      m_boRestoreObjectiveScreen = 0, m_boDeferredObjectiveTextDuringQuit = 0;

  // The page the menu reopens after an interruption, set by whoever opened it.
  EPauseMenuPage m_eOveridePage = EPAUSEMENUPAGE_NONE;
  TPauseMenuPageCallback m_pfnOverrideCallback = nullptr;
  void* m_pxOverrideContext = nullptr;

  // What the stand-in was last asked to show.
  EPauseMenuPage m_eOpenPage = EPAUSEMENUPAGE_NONE;
  TPauseMenuPageCallback m_pfnPageCallback = nullptr;
  void* m_pxPageContext = nullptr;
  unsigned short* m_pwszPageText = nullptr;
  int m_boDefaultYes = 0;
  int m_nPagesOpened = 0, m_nScreensClosed = 0, m_nPauseAudioCalls = 0, m_nDeferredScreens = 0;
  int m_nLastPauseAudio = 0, m_nLastPauseMusic = 0;
  CPauseMenuScreen* m_pxCurrentScreen = nullptr;

 private:
  void DeleteClosedScreens();
  static const int kMaxNodes = 32;
  struct TNamedNode {
    unsigned int crc;
    CFWorldNode* node;
  } m_axNodes[kMaxNodes] = {};
  int m_nNodes = 0;
  CPauseMenuScreen* m_apxClosedScreens[4] = {};
};
