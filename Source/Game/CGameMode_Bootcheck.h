// The last two modes of the boot chain: the boot check shows the pause menu's memory-card boot-check
// page until the player has confirmed it; the load/save mode then runs the load/save manager's boot
// flow and, when it is over, the full front end is launched. Both only sequence.
#pragma once
#include "feCore/CFMode.h"

class CGameMode_Bootcheck : public CFMode {
 public:
  CGameMode_Bootcheck();
  ~CGameMode_Bootcheck() override;
  void Pushed(void* context) override;
  /// Pushes the load/save mode, unless a reset is in progress.
  void PostPop(void* context) override;
  void Update() override;
  /// The boot-check page's callback: a result word of 1 lets the mode go.
  static void BootCheckCallback(const char* pageName, void* result, void* context);

  int m_boPauseMenuLoaded;
  int m_boPopMode;
};

enum eSaveAction {
  ESAVEACTION_LOAD_SAVE = 0,
  ESAVEACTION_CREATE_SAVE,
  ESAVEACTION_SHOW_GAMESELECT_LOAD,
  ESAVEACTION_SHOW_GAMESELECT_CREATE,
  ESAVEACTION_NOOF,
};

class CGameMode_LoadSave : public CFMode {
 public:
  CGameMode_LoadSave();
  ~CGameMode_LoadSave() override;
  /// Starts the load/save manager's boot flow.
  void Pushed(void* context) override;
  /// Launches the full front end, unless a reset is in progress.
  void PostPop(void* context) override;
  void Update() override;

  int m_boPauseMenuLoaded;
  int m_boFromFrontend;  // always 0: only the boot check creates the mode
  int m_boPopMode;
  eSaveAction m_eSaveAction;
};
