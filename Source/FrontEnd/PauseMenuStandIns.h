// STAND-IN until the pause menu lands: the pause menu as a world mode that loads "Pause Menu World"
// and shows on its overlay nodes the pages the game needs so far: the memory-card pages (boot check,
// detect, load, save), the yes/no question and the message page. It keeps the override page that
// reopens after an interruption, the quit question's `m_boQuittingGame`, and pauses and resumes the
// game's audio while a page is up. The in-game pause page, the options, the countdown, the info and
// objective pages are not built: asked for, it records the call. Tests can register nodes by name
// in place of a loaded world and answer a page through its recorded callback.
// Replaced by the pause menu's own files.
#pragma once
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_WorldBase.h"
#include "Game/ScriptCallLogStandIns.h"

class CFActionListEntry;
class CFController;
class CFWorldNode;
class CPauseMenuScreen;

/// The pause menu's pages. The numbers are kept: the load/save manager stores them as numbers.
enum EPauseMenuPage {
  EPAUSEMENUPAGE_VARIABLE = 0,
  EPAUSEMENUPAGE_OPTIONS = 1,
  EPAUSEMENUPAGE_CUTSCENE = 2,
  EPAUSEMENUPAGE_EXITPAUSE = 3,
  EPAUSEMENUPAGE_EXITLEVEL = 4,
  EPAUSEMENUPAGE_LOADGAME = 5,
  EPAUSEMENUPAGE_SAVEGAME = 6,
  EPAUSEMENUPAGE_BOOTCHECK = 7,
  EPAUSEMENUPAGE_LICENSESCREENS = 8,
  EPAUSEMENUPAGE_CHARENTRY = 9,
  EPAUSEMENUPAGE_321GO = 10,
  EPAUSEMENUPAGE_DETECTSAVE = 11,
  EPAUSEMENUPAGE_AUDIOOPTIONS = 12,
  EPAUSEMENUPAGE_VIDEOOPTIONS = 13,
  EPAUSEMENUPAGE_CONTROLLEROPTIONS = 14,
  EPAUSEMENUPAGE_OPTIONSSTANDALONE = 15,
  EPAUSEMENUPAGE_QUESTION = 16,
  EPAUSEMENUPAGE_MESSAGE = 17,
  EPAUSEMENUPAGE_INFO = 18,
  EPAUSEMENUPAGE_BONUSITEMS = 19,
  EPAUSEMENUPAGE_OBJECTIVES = 20,
  EPAUSEMENUPAGE_GAMESTATUS = 21,
  EPAUSEMENUPAGE_NOOF = 22,
};

/// The answers of the question page.
enum EQuestionMenuReason {
  EQUESTIONMENUREASON_OPENED = 0,
  EQUESTIONMENUREASON_CLOSEDYES = 1,
  EQUESTIONMENUREASON_CLOSEDNO = 2,
  EQUESTIONMENUREASON_BACK = 3,
};

/// The menu sounds of the pause pages, the front end and the shop.
enum EFrontEndSound {
  EFRONTENDSOUND_NAVIGATE = 0,
  EFRONTENDSOUND_SELECT = 1,
  EFRONTENDSOUND_CANCEL = 2,
  EFRONTENDSOUND_BUBBLEBACK = 3,
};

/// The pause menu's page callback: page name, pointer to the page's result record, context.
typedef void (*TPauseMenuPageCallback)(const char* pageName, void* result, void* context);

/// The name of the pause menu's world.
#define PAUSEMENU_WORLD_NAME "Pause Menu World"

class CGameMode_PauseMenu : public CGameMode_WorldBase {
 public:
  CGameMode_PauseMenu();
  ~CGameMode_PauseMenu() override;
  /// The world's push; asks for the world's script package while it is not parsed yet.
  void Pushed(void* context) override;
  /// The pages go before the world they draw on is freed.
  void PostPop(void* context) override;
  /// The world's frame, then the override page, then the page on screen; the pages closed since the
  /// last frame are deleted first.
  void Update() override;
  /// The pause world never gives the frame its clear colour.
  void PostScriptParse() override;
  /// The overlay node of that name: a registered one, else the loaded world's; null when none.
  CFWorldNode* FindNode(const char* name);
  using CFMode_World::FindNode;
  /// Makes a node findable by name (tests stand it in for the world's own nodes).
  void RegisterNode(const char* name, CFWorldNode* node);
  /// 1 once the world's script has been read (with or without warnings).
  int IsWorldParsed() const { return parseStatus == EFPARSESTATUS_SUCCESS || parseStatus == EFPARSESTATUS_DUBIOUS; }

  /// Keeps a message for the message page without opening it.
  void OpenMessagePage(unsigned short* text, void*) { m_pwszLastMessage = text; }
  /// Opens the message page with a text whose dismissal is reported to the callback ("Message", 1).
  void OpenMessagePage(unsigned short* text, TPauseMenuPageCallback callback, void* context);
  /// Opens the yes/no question page ("Question", 1 yes, 2 no) with the default answer.
  void OpenQuestionPage(unsigned short* text, TPauseMenuPageCallback callback, void* context, int defaultYes);
  /// Opens a page (the memory-card pages, the question or the message page) with its callback; any
  /// other page is refused with a logged line.
  void OpenPage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context);
  /// The activation operations: each opens its page with its callback and returns 1, or refuses
  /// while a page is up (0, nothing changed).
  int ActivateBootcheckMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateDetectSaveMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateLoadGameMenu(TPauseMenuPageCallback callback, void* context);
  /// Stores whether the save page may create a new save file first.
  int ActivateSaveGameMenu(TPauseMenuPageCallback callback, void* context, int createSave);
  /// Closes the page on screen: the menu gives back its focus and resumes the audio it paused.
  void CloseCurrentScreen();
  /// Pauses (once) or resumes the game's audio: the music, the level's sound effects and the speech;
  /// with closedown, what was paused already when the menu opened stays paused.
  void PauseAudio(int pause, int closedown);
  /// Shows the info and objective screens deferred while quitting (the stand-in counts the calls).
  void ShowDeferredScreens() { ++m_nDeferredScreens; }
  /// Closes the menu; 1 when a page was up.
  int Deactivate(int startBubbles);
  /// Answers the open page as its page would: calls the recorded callback with the result record.
  void AnswerPage(const char* pageName, void* result);
  /// Starts the quit question ("PAUSEMENU_QUITQUESTION", default no).
  void ExitLevel();
  /// The quit question's answer: yes leaves the level (after a quit-time save where one is due), no
  /// brings the pause page back.
  static void QuitGameCallback(const char* pageName, void* result, void* context);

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
  /// The front end's pages and the menu sounds (the stand-in records the calls and keeps the callback,
  /// so that a test can answer the page through AnswerPage).
  int ActivateOptionsMenu(TPauseMenuPageCallback callback, void* context, int standalone) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::ActivateOptionsMenu(%d)", standalone);
    return KeepCallback(callback, context);
  }
  int ActivateCharacterEntry(TPauseMenuPageCallback callback, void* context) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::ActivateCharacterEntry()");
    return KeepCallback(callback, context);
  }
  int ActivateBonusItemsMenu(TPauseMenuPageCallback callback, void* context, int level) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::ActivateBonusItemsMenu(%d)", level);
    return KeepCallback(callback, context);
  }
  int ActivateGameStatusMenu(TPauseMenuPageCallback callback, void* context) {
    g_scriptCallLog.Add("CGameMode_PauseMenu::ActivateGameStatusMenu()");
    return KeepCallback(callback, context);
  }
  /// The message page with its text; its dismissal is reported to the callback ("Message", 1).
  /// Refused while a page is up (0, nothing changed).
  int ActivateMessageMenu(TPauseMenuPageCallback callback, void* context, unsigned short* text) {
    if (m_boActive) return 0;
    OpenMessagePage(text, callback, context);
    return m_boActive;
  }
  void PlayFrontEndSound(int sound) { g_scriptCallLog.Add("CGameMode_PauseMenu::PlayFrontEndSound(%d)", sound); }
  int KeepCallback(TPauseMenuPageCallback callback, void* context) {
    m_pfnPageCallback = callback;
    m_pxPageContext = context;
    return 1;
  }
  /// The list the countdown screen runs once it reaches its last step (not owned).
  CFActionListEntry* m_pxActionList = nullptr;
  unsigned int m_unLastObjectiveText = 0;
  CFController* m_pxController = nullptr;  // the pause button's controller
  int m_boActive = 0;
  int m_boQuitToFrontend = 0, m_boWaitForQuitSavingToFinish = 0, m_boQuitFadingOut = 0, m_boReenablePauseMenu = 0;
  int m_boRestoreTimer = 0, m_boOpaqueInputState = 0;
  int m_boQuittingGame = 0, m_boRestoreInfoScreen = 0, m_boDeferredInfoTextDuringQuit = 0,
      m_boRestoreObjectiveScreen = 0, m_boDeferredObjectiveTextDuringQuit = 0;

  // The page the menu reopens after an interruption, set by whoever opened it: on an update that
  // finds another page up, or none though the menu is active, it is built with its own callback.
  EPauseMenuPage m_eOveridePage = EPAUSEMENUPAGE_NOOF;
  TPauseMenuPageCallback m_pfnOverrideCallback = nullptr;
  void* m_pxOverrideContext = nullptr;

  // The game's audio as the menu found it and left it.
  int m_boAudioPaused = 0;
  int m_boCreateSave = 0;
  int m_boMusicPausedOnActivation = 0, m_boSpeechPausedOnActivation = 0, m_boSFXPausedOnActivation = 0;

  // What the menu was last asked to show.
  EPauseMenuPage m_eCurrentPage = EPAUSEMENUPAGE_NOOF;
  TPauseMenuPageCallback m_pfnPageCallback = nullptr;
  void* m_pxPageContext = nullptr;
  unsigned short* m_pwszPageText = nullptr;
  int m_boDefaultYes = 0;
  int m_nPagesOpened = 0, m_nScreensClosed = 0, m_nPauseAudioCalls = 0, m_nDeferredScreens = 0;
  int m_nLastPauseAudio = 0, m_nLastPauseMusic = 0;
  CPauseMenuScreen* m_pxCurrentScreen = nullptr;

 private:
  /// Builds the page's object (none for the pages the stand-in does not draw).
  void SetupPage(EPauseMenuPage page);
  /// Opens a page when none is up; 1 when it opened.
  int ActivatePage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context);
  /// Takes the input and update from the modes beneath, draws, and pauses the audio; or gives them back.
  void SetPauseMenuFocus(int takeFocus);
  void DeleteClosedScreens();
  void QuitAndFadeOut();
  static void QuitFadeCallback(EScreenFadeReason reason, void* context);
  static const int kMaxNodes = 32;
  struct TNamedNode {
    unsigned int crc;
    CFWorldNode* node;
  } m_axNodes[kMaxNodes] = {};
  int m_nNodes = 0;
  CPauseMenuScreen* m_apxClosedScreens[4] = {};
};
