// STAND-INS until the game's modes land. The pause menu has its own stand-in file; the front end,
// shop and credits show one line of text in the log, and the front end plays the disc's music. Each is
// replaced by its own class file.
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

#include "PauseMenuStandIns.h"

/// A world-backed stand-in that only writes its one line when pushed.
class CGameMode_TextWorldStandIn : public CFMode_World {
 public:
  CGameMode_TextWorldStandIn(const char* name, const char* line) : CFMode_World(0, name), m_line(line) {}
  void Pushed(void* context) override;
  const char* m_line;
};

class CGameMode_FullFrontEnd : public CGameMode_TextWorldStandIn {
 public:
  CGameMode_FullFrontEnd();
  /// Plays the front end's music: the disc's "music" track.
  void Pushed(void* context) override;
  /// Restarts the front end's music (the stand-in counts the calls).
  static void RestoreFrontEndMusic() { ++s_nMusicRestores; }
  static inline int s_nMusicRestores = 0;
  /// Loads a level through a transition world (the stand-in keeps the two names).
  static void LoadLevel(const char* level, const char* transitionWorld);
  static inline char s_szLastLevel[65] = {};
  static inline char s_szLastTransition[65] = {};
  /// After a load from the front end: refreshes the locks and saved information and goes back to the
  /// parent menu (the stand-in counts the calls).
  void RefreshAfterLoad() { ++m_nRefreshesAfterLoad; }
  int m_nRefreshesAfterLoad = 0;
};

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
