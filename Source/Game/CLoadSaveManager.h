// The load/save manager: runs every memory-card operation of the game (the boot check, in-game and
// transition saves, the end of the game, the options, a load from the front end) as a sequence of
// questions, card pages and follow-up actions. It borrows the slot buffer from the "TransWorld"
// reserved block group, opens the pause menu's pages and reacts to their results through callbacks.
#pragma once

class CFPackage;

enum ELoadSaveMode {
  ELOADSAVEMODE_BOOTCHECK = 0,
  ELOADSAVEMODE_INGAME = 1,
  ELOADSAVEMODE_INSHOP = 2,
  ELOADSAVEMODE_TRANSITION = 3,
  ELOADSAVEMODE_MINIGAMETRANSITION = 4,
  ELOADSAVEMODE_FREEMODE = 5,
  ELOADSAVEMODE_LOADONLY = 6,
  ELOADSAVEMODE_OPTIONS = 7,
  ELOADSAVEMODE_ENDGAME = 8,
  ELOADSAVEMODE_FREEMODETRANSITION = 9,
  ELOADSAVEMODE_FREEMODEMINIGAMETRANSITION = 10,
  ELOADSAVEMODE_FREEMODEENDGAME = 11,
  ELOADSAVEMODE_FREEMODEENDLEVEL = 12,
  ELOADSAVEMODE_NOOF = 13,
};

enum ELoadSaveDataStatus {
  ELOADSAVEDATASTATUS_UNLOADED = 0,
  ELOADSAVEDATASTATUS_PREPARING = 1,
  ELOADSAVEDATASTATUS_LOADED = 2,
  ELOADSAVEDATASTATUS_FREEING = 3,
  ELOADSAVEDATASTATUS_ERROR = 4,
};

enum ELoadSaveSubStates {
  ELOADSAVESUBSTATE_INGAMESTART = 0,
  ELOADSAVESUBSTATE_BOOTCHECKSTART,
  ELOADSAVESUBSTATE_LOADGAMESTART,
  ELOADSAVESUBSTATE_DETECTINGSAVES,
  ELOADSAVESUBSTATE_DETECTFAILED,
  ELOADSAVESUBSTATE_DETECTSUCCESS,
  ELOADSAVESUBSTATE_SAVECONFIRM,
  ELOADSAVESUBSTATE_SAVEYES,
  ELOADSAVESUBSTATE_SAVENO,
  ELOADSAVESUBSTATE_LOADING,
  ELOADSAVESUBSTATE_LOADFAILED,
  ELOADSAVESUBSTATE_LOADSUCCESS,
  ELOADSAVESUBSTATE_LOADRETRY,
  ELOADSAVESUBSTATE_LOADCONFIRM,
  ELOADSAVESUBSTATE_LOADYES,
  ELOADSAVESUBSTATE_SAVEINVALID,
  ELOADSAVESUBSTATE_SAVEINVALIDMESSAGE,
  ELOADSAVESUBSTATE_SAVEINVALIDRETURN,
  ELOADSAVESUBSTATE_SAVING,
  ELOADSAVESUBSTATE_SAVINGRETRY,
  ELOADSAVESUBSTATE_SAVINGRETRYYES,
  ELOADSAVESUBSTATE_SAVINGRETRYNO,
  ELOADSAVESUBSTATE_SAVINGFAILED,
  ELOADSAVESUBSTATE_SAVINGSUCCESS,
  ELOADSAVESUBSTATE_SHUTDOWN,
  ELOADSAVESUBSTATE_NOOF,
};
static_assert(ELOADSAVESUBSTATE_SHUTDOWN == 24 && ELOADSAVESUBSTATE_NOOF == 25, "sub-state numbers");

/// The fade state an operation restores (the screen fade's EFadeType).
typedef int TLoadSaveFadeState;

class CLoadSaveManager {
 public:
  CLoadSaveManager();
  virtual ~CLoadSaveManager();

  /// Back to no operation, no buffer, nothing evicted.
  void InitManager();
  /// Records the mode, asks for the buffer and enters the mode's first sub-state (a mode above 12
  /// changes nothing).
  void StartLoadSave(int mode);
  /// Advances the buffer, then the sub-state machine.
  void Update();

  void PrepareSaveGameData();
  void UnloadSaveGameData();
  /// 1 when the group exists and its blocks hold at least size bytes.
  int EnoughSpaceInReservedBlock(unsigned int groupCRC, int size);
  /// Null when a block of the group is free; else the package of its first block, now set to go.
  CFPackage* EvictPackageFromGroup(unsigned int groupCRC);
  /// The first block of the group that holds no package, or null.
  unsigned char* HijackFreeBlock(unsigned int groupCRC);
  void ReinstateEvictedPackage();
  void RestoreFadeState();

  // The pause menu's page callbacks (context: the manager).
  static void DetectingCallback(const char* pageName, void* result, void* context);
  static void LoadingCallback(const char* pageName, void* result, void* context);
  static void LoadingRetryCallback(const char* pageName, void* result, void* context);
  static void LoadConfirmCallback(const char* pageName, void* result, void* context);
  static void SaveConfirmCallback(const char* pageName, void* result, void* context);
  static void SaveCallback(const char* pageName, void* result, void* context);
  static void SaveRetryCallback(const char* pageName, void* result, void* context);
  static void SaveInvalidCallback(const char* pageName, void* result, void* context);

  CFPackage* m_pxEvictedPackage;
  unsigned char* m_pxSaveDataBuffer;
  ELoadSaveDataStatus m_eCurrentStatus;
  ELoadSaveSubStates m_eCurrentSubState, m_eLastSubState;
  ELoadSaveMode m_eCurrentMode;
  int m_boCreatedNewSave;
  int m_nGameSelectCopySlot1, m_nGameSelectCopySlot2;
  TLoadSaveFadeState m_eSavedFadeState;
  int m_boLevelReadyToSave;

 private:
  void UpdateLoadSaveMode();
  /// The buffer is there and the pause-menu world has loaded.
  int IsReady() const;
  void EnterSubState(ELoadSaveSubStates state);
  void FinishShutdown();
  /// Closes the current screen when asked, then SHUTDOWN, the fade restored, the override cleared.
  void End(int closeScreen);
  void ClearOverride();
  void SetOverride(int page, void (*callback)(const char*, void*, void*));
  void OpenQuestion(const char* ident, void (*callback)(const char*, void*, void*), int defaultYes);
};
