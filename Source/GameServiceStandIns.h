// STAND-INS until the game's services land: options and progress hold their fields, the managers
// that the global data owns have no-op operations, and the string-table manager reports its tables
// loaded. Each is replaced by its own class file; the sample volume by the sound library's.
#pragma once
#include "Util_CList.h"

class CGameMode_World;

class CGameDisplay {
 public:
  void Init() {}
};

class CGameProgress {
 public:
  void ClearAllObjectives() {}
  void ClearCurrentObjectiveText() {}
  /// The save description of a level (the text shown on the card); null while progress is a stand-in.
  unsigned short* GetSaveDescription(CGameMode_World*) { return nullptr; }
  unsigned short* GetSaveDescription(unsigned int) { return nullptr; }
  int m_boGameCompleted = 0;
  char m_szLevelName[32] = {};
  unsigned char* m_pSaveGameData = nullptr;  // the checkpoint snapshot buffer, once it exists
};

class CMusicHandler {
 public:
  int m_nVolumeChanges = 0;
  void VolumeChanged() { ++m_nVolumeChanges; }
};

class CSpeechManager {
 public:
  int m_nVolumeChanges = 0;
  void VolumeChanged() { ++m_nVolumeChanges; }
};

/// The sound back-end's global sample volume (0..255), until the sound library provides it.
void bsSetGlobalSampleVolume(int volume);
extern int g_nGlobalSampleVolumeStandIn;
class CPlatformManager {};
class CLeafManager {
 public:
  void ShutdownAtLevelEnd() {}
};
class CEffectManager {
 public:
  void ShutdownAtLevelEnd() {}
};
class CRefPointElectricConductor;
class CWindManager {
 public:
  CRefPointElectricConductor* m_pxElectricConductor = nullptr;
};

enum ELoadSaveMode {
  ELOADSAVEMODE_BOOTCHECK = 0,
  ELOADSAVEMODE_INGAME,
  ELOADSAVEMODE_OPTIONS,
  ELOADSAVEMODE_INSHOP,
  ELOADSAVEMODE_ENDGAME,
  ELOADSAVEMODE_FREEMODEENDGAME,
  ELOADSAVEMODE_FREEMODEENDLEVEL,
};

class CLoadSaveManager {
 public:
  /// Starts the load/save flow (the stand-in only records the mode).
  void Start(ELoadSaveMode mode) { m_eMode = mode; }
  int m_boLevelReadyToSave = 0;
  ELoadSaveMode m_eMode = ELOADSAVEMODE_BOOTCHECK;
  void* m_pSaveBuffer = nullptr;
};

class CStringTableManager {
 public:
  int AreStringTablesLoaded() { return 1; }
  void ShutDown() {}
};

class COverlayManager {
 public:
  void ShowHUD(int) {}
  void HideHUD(int, int) {}
  void HideHudComplete(int) {}
  void RestoreHud(int) {}
  void RefreshHud() {}
  void UnregisterObjectives() {}
};

class CConversationManager {
 public:
  static void EndConversation(int) {}
};

/// The outline render parameters (an engine class still to come).
class CFRenderParms {};
