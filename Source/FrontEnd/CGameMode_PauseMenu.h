// The pause menu: the one mode that shows every menu page that is not the 3D front end (the in-game
// pause page, the cutscene page, the options pages, the memory-card pages, info and objective texts,
// questions, messages, the 3-2-1-GO countdown, the game-status page and the licence texts). It is a
// world mode on "Pause Menu World", one sector per page, pushed once at game start and invisible
// until a page is activated. While a page is up it takes the input, normally freezes the level
// beneath, pauses the game's audio, starts a screen wibble and the volumetric particles, and
// releases bubbles when a page opens or the menu closes. Pages are opened through the activation
// operations and report through a page callback.
#pragma once
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_WorldBase.h"

class CFActionListEntry;
class CFController;
class CFWorldNode;
class CFWorldNodeEffect;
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

/// The pause menu's page callback: page name, pointer to the page's result record (valid only during
/// the call), context.
typedef void (*TPauseMenuPageCallback)(const char* pageName, void* result, void* context);

/// The name of the pause menu's world.
#define PAUSEMENU_WORLD_NAME "Pause Menu World"
/// The fade-in speed of a page (1 / seconds).
#define PAUSE_FADE_SPEED 2.0f
/// Where the page-change bubbles start, from the camera.
#define PAUSE_MENU_TRANSITION_BUBBLE_DIST_Z 100.0f
#define PAUSE_MENU_TRANSITION_BUBBLE_DIST_Y -20.0f

/// The controller channels of the pause world, as the pages read them.
enum EPauseMenuChannel {
  EPAUSECHANNEL_START = 0,
  EPAUSECHANNEL_HORIZONTAL1 = 1,
  EPAUSECHANNEL_VERTICAL1 = 2,
  EPAUSECHANNEL_HORIZONTAL2 = 3,
  EPAUSECHANNEL_VERTICAL2 = 4,
  EPAUSECHANNEL_ACCEPT = 5,
  EPAUSECHANNEL_BACK = 6,
  EPAUSECHANNEL_CLEAR = 10,
};
/// 1 when the channel of the controller was pressed this frame (null controller or channel: 0).
int PauseChannelPressed(const CFController* controller, int channel);
/// The pages are over the front end: it exists and no level is current. (A level started from the
/// command line leaves the boot chain's front end beneath it; the pages then behave as in a level.)
int PauseMenuOverFrontEnd();
/// The channel's value this frame (0 when absent).
int PauseChannelValue(const CFController* controller, int channel);

class CGameMode_PauseMenu : public CGameMode_WorldBase {
 public:
  CGameMode_PauseMenu();
  ~CGameMode_PauseMenu() override;
  /// The world's push; asks for the world's script package while it is not parsed yet.
  void Pushed(void* context) override;
  /// The pages go before the world they draw on is freed.
  void PostPop(void* context) override;
  /// Takes the controller from the world sector's pause-menu sector class.
  void PostLoadFixup(int passNumber, int sectorNum) override;
  /// The first shutdown pass resets the world's reverb and shuts its sound effects down.
  void PreShutdown(int passNumber) override;
  /// Hands the input to the page while one is up and the controller is validated.
  void Input(int deviceStatus) override;
  /// The world's frame, then the deferred sound pause, the quit sequence and the page on screen.
  void Update() override;
  /// The resident display effects, the bubbles kept before the camera, then the pause world.
  void RenderNodes() override;
  /// The pause world never gives the frame its clear colour.
  void PostScriptParse() override;

  /// The node of that name: a registered one, else the loaded world's; null when none.
  CFWorldNode* FindNode(const char* name);
  using CFMode_World::FindNode;
  /// Makes a node findable by name (tests stand it in for the world's own nodes).
  void RegisterNode(const char* name, CFWorldNode* node);
  /// 1 once the world's script has been read (with or without warnings).
  int IsWorldParsed() const { return parseStatus == EFPARSESTATUS_SUCCESS || parseStatus == EFPARSESTATUS_DUBIOUS; }

  /// The activation operations: each opens its page and returns 1, or refuses (0, nothing changed)
  /// while a page is up.
  int ActivateVariableMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateCutsceneMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateOptionsMenu(TPauseMenuPageCallback callback, void* context, int i_boStandalone);
  int ActivateLoadGameMenu(TPauseMenuPageCallback callback, void* context);
  /// Stores whether the save page may create a new save file first.
  int ActivateSaveGameMenu(TPauseMenuPageCallback callback, void* context, int i_boCreateSave);
  int ActivateBootcheckMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateDetectSaveMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateCharacterEntry(TPauseMenuPageCallback callback, void* context);
  /// The caller then sets the text and the default answer on the page (CPauseMenuScreen_Question).
  int ActivateQuestionMenu(TPauseMenuPageCallback callback, void* context);
  int ActivateMessageMenu(TPauseMenuPageCallback callback, void* context, unsigned short* i_pszString);
  int ActivateBonusItemsMenu(TPauseMenuPageCallback callback, void* context, int i_eLevel);
  int ActivateGameStatusMenu(TPauseMenuPageCallback callback, void* context);
  /// Without wibble, particles or sound; the level keeps running beneath.
  int Activate321Go(TPauseMenuPageCallback callback, void* context);
  /// Deferred while quitting; refused for a zero key.
  int ActivateInfoScreen(TPauseMenuPageCallback callback, void* context, unsigned int i_unStringCRC);
  int ActivateObjectiveScreen(TPauseMenuPageCallback callback, void* context, unsigned int i_unStringCRC);

  /// Closes the menu; 1 when a page was up.
  int Deactivate(int i_boStartBubbles);
  /// Pauses (once) or resumes the game's audio: the music, the level's sound effects and the speech;
  /// with closedown, what was paused already when the menu opened stays paused.
  void PauseAudio(int i_boPause, int i_boClosedownPauseMenu);
  /// A menu sound at volume 255 (nothing while no controller is inserted).
  void PlayFrontEndSound(EFrontEndSound sound);
  /// The slider sound at the current music, sound-effect or speech volume (game variables 1 to 3).
  void PlayVolumeAdjustSound(int gameVariable);
  /// Opens an info or objective page asked for during the quit; the activation's result.
  static int HandleDeferredInfoAndObjectiveScreens();
  /// Starts the quit question ("PAUSEMENU_QUITQUESTION", default no).
  void ExitLevel();
  /// Builds the page object of a page; the flag is the countdown's restart flag.
  void SetupPageByEnum(EPauseMenuPage page, int i_boOverideCall);
  /// Takes or gives back the input, the update and the audio.
  void SetPauseMenuFocus(int i_boTakeFocus, int i_boControllerRemoveMode);
  /// Releases the page-change bubbles before the camera.
  void StartBubbles();
  /// Releases the selection bubbles on the line from the camera through a screen point (overlay
  /// units from the screen's centre, y up).
  void StartSelectionBubbles(float screenX, float screenY);

  /// The mode's own page callbacks.
  static void LoadSaveGameCallback(const char* pageName, void* result, void* context);
  static void QuitGameCallback(const char* pageName, void* result, void* context);
  void QuitAndFadeOut();
  static void QuitFadeCallback(EScreenFadeReason reason, void* context);

  CFWorldNodeEffect* m_pxParticles = nullptr;
  CFWorldNode* m_pxBubbles = nullptr;
  TPauseMenuPageCallback m_pfnCallBack = nullptr;
  int m_nWibbleIndex = -1;
  void* m_pContext = nullptr;
  CFWorldNode* m_pxControllerNode = nullptr;
  CFController* m_pxController = nullptr;
  CPauseMenuScreen* m_pxCurrentScreen = nullptr;
  CFActionListEntry* m_pxActionList = nullptr;
  int m_boActive = 0;
  int m_boRestoreTimer = 0;
  int m_boRestoreInfoScreen = 0;
  int m_boRestoreObjectiveScreen = 0;
  int m_boObjectiveScreenFromPause = 0;
  int m_boOpaqueInputState = 0;
  EPauseMenuPage m_eCurrentPage = EPAUSEMENUPAGE_NOOF;
  EPauseMenuPage m_eOveridePage = EPAUSEMENUPAGE_NOOF;
  TPauseMenuPageCallback m_pfnOverrideCallback = nullptr;
  void* m_pxOverrideContext = nullptr;
  int m_boCreateSave = 0;
  int m_boReenablePauseMenu = 0;
  int m_boQuitToFrontend = 0;
  int m_boQuitFadingOut = 0;
  int m_boWaitForQuitSavingToFinish = 0;
  int m_boAudioPaused = 0;
  int m_boMusicPausedOnActivation = 0, m_boSpeechPausedOnActivation = 0, m_boSFXPausedOnActivation = 0;
  int m_boSFXPaused = 0;
  float m_fAlphaT = 1.0f;
  int m_nDeactivateFrame = -10;
  int m_boQuittingGame = 0;
  int m_boDeferredInfoTextDuringQuit = 0, m_boDeferredObjectiveTextDuringQuit = 0;
  unsigned int m_unSavedInfoTextCRC = 0;
  TPauseMenuPageCallback m_pxSavedDeferredCallback = nullptr;
  void* m_pxSavedDeferredContext = nullptr;

 private:
  /// Steps 1 to 5 of every activation: refused while a page is up.
  int Activate(int i_boEffects);
  /// Activation, callback, page and page object.
  int ActivatePage(EPauseMenuPage page, TPauseMenuPageCallback callback, void* context, int effects);
  /// The page object goes: at once, or after the page's own call when it is running.
  void DestroyCurrentScreen();
  void DeleteClosedScreens();
  /// The page's Update or Input is running (its object must outlive the call).
  int m_nInPageCall = 0;
  static const int kMaxNodes = 128;
  struct TNamedNode {
    unsigned int crc;
    CFWorldNode* node;
  } m_axNodes[kMaxNodes] = {};
  int m_nNodes = 0;
  CPauseMenuScreen* m_apxClosedScreens[8] = {};
};
