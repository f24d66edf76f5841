// The pause menu's memory-card pages: the boot check, the load/save page and the detect-save page.
// Each runs one card menu of the lower library, shows what the menu reports on the pause-menu
// world's overlay nodes and hands the outcome back to whoever opened it.
#pragma once
#include "CGlobalData.h"
#include "FrontEnd/CPauseMenuScreen.h"
#include "bInput/saveMenu.h"

class CFWorldNode;
class CFWorldNodeStringOverlay;
class CGameMode_PauseMenu;

enum EBootCheckStates { EBOOTCHECKSTATES_INIT = 0, EBOOTCHECKSTATES_NORMAL, EBOOTCHECKSTATES_EXIT };
enum ELoadSaveState {
  ELOADSAVESTATE_INIT = 0,
  ELOADSAVESTATE_TRANSWORLD_UNLOAD,
  ELOADSAVESTATE_NORMAL,
  ELOADSAVESTATE_EXIT,
};
enum ELoadSaveMenuReason {
  ELOADSAVEREASON_SUCCESSFUL = 0,
  ELOADSAVEREASON_FAILED = 1,
  ELOADSAVEREASON_GAMELOADED = 2,
};
enum EDetectSaveMenuReason {
  EDETECTSAVEREASON_MENUOPENED = 0,
  EDETECTSAVEREASON_SAVEFOUND = 2,
  EDETECTSAVEREASON_NOSAVEFOUND = 3,
};

/// The result records the pages report.
struct TBootCheckPageResult {
  int result;  // 0 opened, 1 ended
  int one;
};
struct TLoadSavePageResult {
  int result;  // ELoadSaveMenuReason
  int isLoad;  // 1 load, 0 save
};

#define PAUSEMENU_CARD_MESSAGES 6
#define PAUSEMENU_CARD_SLOTS 3
/// The characters of a card file's description.
#define PAUSEMENU_CARD_DESCRIPTION 32


/// What the three card pages share: their overlays, the file chooser's lock and the card menu's
/// record and callbacks.
class CPauseMenuScreen_Card : public CPauseMenuScreen {
 public:
  /// Finds the page's overlays in the pause world, shows the card pages' set ("Load Game Set") and
  /// hides the overlays the card menu fills in.
  CPauseMenuScreen_Card(CGameMode_PauseMenu* parent, const char* titleIdent);
  /// Hides the card pages' set.
  ~CPauseMenuScreen_Card() override;

  CFWorldNodeStringOverlay* m_apxMessageOverlays[PAUSEMENU_CARD_MESSAGES] = {};
  CFWorldNodeStringOverlay* m_apxSaveSlotOverlays[PAUSEMENU_CARD_SLOTS] = {};
  CFWorldNodeStringOverlay* m_pxDialogTitle = nullptr;
  CFWorldNodeStringOverlay* m_pxFileTitle = nullptr;
  CFWorldNodeStringOverlay* m_pxSaveSlotDateTime = nullptr;
  CFWorldNodeStringOverlay* m_pxSaveSlotDescription = nullptr;
  CFWorldNodeStringOverlay* m_pxSaveOkHint = nullptr;
  CFWorldNodeStringOverlay* m_pxSaveCancelHint = nullptr;
  /// The card pages' set ("Load Game Set"), shown for the page's life.
  CFWorldNode* m_pxCardSet = nullptr;
  CFWorldNode* m_pxInProgressMenuSet = nullptr;
  CFWorldNode* m_pxChooseGameMenu = nullptr;
  int m_nActiveSlot = 255;
  int m_boActiveSlotSetup = 0;
  int m_boStringsSetup = 0;
  int m_boReturnToPauseMenu = 0;
  int m_boImageDataLoaded = 0;
  int m_boGameDataInitialised = 1;
  int m_boSaving = 0;
  _TBSaveMenuInfo m_xSaveInfo;

  // The file chooser (the pause menu's overlay menu): locked while a message shows, its input off
  // while the card works, the item that is current and which items may be chosen.
  int m_boMenuLocked = 0;
  int m_boMenuInputEnabled = 1;
  int m_nCurrentItem = -1;
  int m_aboItemEnabled[PAUSEMENU_CARD_SLOTS] = {};
  int m_nHighlightedSlot = -1;
  /// The description shown for the highlighted file, copied from the card bounded and terminated.
  unsigned short m_awDescription[PAUSEMENU_CARD_DESCRIPTION + 1] = {};
  unsigned short m_awDateTime[128] = {};

  /// Fills the menu record for the page's type, installs the page's callbacks (its own file and status
  /// callbacks where given) and starts the menu.
  void InitialiseCorvidSystemInfo(ESaveStructureType type, int withStatusCallback, TBSaveMenuFileCallback files = nullptr,
                                  TBSaveMenuStatusCallback status = nullptr);
  /// One frame of the card menu with the player's presses; its answer.
  int PollCardMenu();
  void ShowMessage(int index, _TBStringTableString* entry, int selected);
  /// The slots' and the highlighted file's texts; isLoadSave: the load/save page's rules.
  void ShowFiles(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int highlighted, int isLoadSave);

  static int MessageCallback(int stringType, _TBStringTableString* entry, const _TBFontFormatting* formatting,
                             int status, int count, void* context);

 protected:
  void HideCommon();
  int m_nMenuMode = 0;
  int m_nMenuFlags = 0;
  int m_aboHeld[5] = {};  // last frame's OK, cancel, retry, down and up
};

class CPauseMenuScreen_Bootcheck : public CPauseMenuScreen_Card {
 public:
  using CPauseMenuScreen::Report;
  explicit CPauseMenuScreen_Bootcheck(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  static int BootcheckFilesCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int highlighted,
                                    void* context);
  static void BootcheckStatusCallback(int simpleStatus, void* context);
  EBootCheckStates m_eCurrentState = EBOOTCHECKSTATES_INIT;

 private:
  void Report(int result);
};

class CPauseMenuScreen_LoadSaveGame : public CPauseMenuScreen_Card {
 public:
  CPauseMenuScreen_LoadSaveGame(CGameMode_PauseMenu* parent, int saving);
  EPauseMenuPage Update() override;
  static int LoadFilesCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int highlighted,
                               void* context);
  static void LoadSaveStatusCallback(int simpleStatus, void* context);
  int m_boNewCardInserted = 0;
  ELoadSaveState m_eLoadSaveState = ELOADSAVESTATE_INIT;
  ELoadSaveMenuReason m_eLoadSaveResult = ELOADSAVEREASON_SUCCESSFUL;
  int m_boSuppressText = 0;
};

class CPauseMenuScreen_DetectSave : public CPauseMenuScreen_Card {
 public:
  using CPauseMenuScreen::Report;
  explicit CPauseMenuScreen_DetectSave(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  static int DetectSaveFilesCallback(EBSaveMenuDisplayReason reason, _TBSaveMenuFileStatus* files, int highlighted,
                                     void* context);

 private:
  void Report(EDetectSaveMenuReason reason);
  int m_boReported = 0;
};
