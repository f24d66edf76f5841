// STAND-INS until the game's modes land. The pause menu has its own stand-in file; the shop and the
// credits show one line of text in the log. Each is replaced by its own class file.
#pragma once
#include "Game/CGameMode_Bootcheck.h"
#include "Game/CGameMode_ResidentData.h"
#include "Game/CGameMode_ScreenFade.h"
#include "Game/CGameMode_Videos.h"
#include "Game/CGameMode_World.h"
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFMode_World.h"

/// A mode that extracts itself on its first update: the boot steps still to come.
class CGameModeStandIn : public CFMode {
 public:
  explicit CGameModeStandIn(const char* name) : CFMode(name) {}
  void Pushed(void* context) override;
  void Update() override;
};

class CSpeechManager;
class CCutsceneManager;
class CFController;
class CFActionListEntry;

#include "CGameMode_PauseMenu.h"

/// A world-backed stand-in that only writes its one line when pushed.
class CGameMode_TextWorldStandIn : public CFMode_World {
 public:
  CGameMode_TextWorldStandIn(const char* name, const char* line) : CFMode_World(0, name), m_line(line) {}
  void Pushed(void* context) override;
  const char* m_line;
};

#include "CGameMode_FullFrontEnd.h"

class CGameMode_Shop : public CGameMode_TextWorldStandIn {
 public:
  CGameMode_Shop();
};

class CGameMode_Credits : public CGameMode_TextWorldStandIn {
 public:
  explicit CGameMode_Credits(int notFromInGame);
  int m_boNotFromInGame;
};

#include "Game/CGameMode_MiniGame.h"

#include "Game/CGameMode_TransitionWorld.h"
