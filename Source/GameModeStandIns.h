// STAND-INS until the game's modes land. The pause menu only stays on the stack
// (the pause menu's world counts as parsed at once); the boot-check and load/save modes pop
// themselves at once so that the boot chain moves on; the mini-game mode is the level mode with its flag set; the front end, shop and credits show one line of text in
// the log, and the front end plays the disc's music. Each is replaced by its own class file.
#pragma once
#include "CGameMode_ResidentData.h"
#include "CGameMode_ScreenFade.h"
#include "CGameMode_Videos.h"
#include "CGameMode_World.h"
#include "ScriptCallLogStandIns.h"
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

/// The parse states of a world (the world runtime's), as far as the pause menu is asked.
enum EFParseStatusStandIn {
  EFPARSESTATUS_NOTPARSED_STANDIN = 0,
  EFPARSESTATUS_DUBIOUS_STANDIN = 2,
  EFPARSESTATUS_SUCCESS_STANDIN = 4,
};

/// The pause menu's pages, as far as other modes ask.
enum EPauseMenuPage {
  EPAUSEMENUPAGE_MAIN = 0,
  EPAUSEMENUPAGE_321GO = 1,
};

class CGameMode_PauseMenu : public CFMode {
 public:
  CGameMode_PauseMenu();
  void Pushed(void* context) override;
  int parseStatus;  // of its world: parsed at once
  /// Opens the message page with a text (the stand-in keeps the text).
  void OpenMessagePage(unsigned short* text, void*) { m_pwszLastMessage = text; }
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
};

class CGameMode_Bootcheck : public CGameModeStandIn {
 public:
  CGameMode_Bootcheck() : CGameModeStandIn("Bootcheck") {}
  void PostPop(void* context) override;
};

class CGameMode_LoadSave : public CGameModeStandIn {
 public:
  CGameMode_LoadSave() : CGameModeStandIn("LoadSave") {}
  void PostPop(void* context) override;
};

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

class CGameMode_MiniGame : public CGameMode_World {
 public:
  CGameMode_MiniGame(int pushHidden, int fromFrontEnd);
  int m_boFromFrontEnd;
};

class CGameMode_TransitionWorld : public CFMode_World {
 public:
  CGameMode_TransitionWorld() : CFMode_World(0, "TransitionWorld") {}
  /// A transition world named by the script, leading to the next world.
  CGameMode_TransitionWorld(const char* name, const char* nextWorldName, int transitionType, int fromFrontEnd);
  /// Ends the level into this world and loads the next (the stand-in records the call).
  void ActivateAndLoadNextWorld(int performSave, int fromMinigame) {
    g_scriptCallLog.Add("CGameMode_TransitionWorld::ActivateAndLoadNextWorld(%d, %d)", performSave, fromMinigame);
  }
  int m_nWorldPackageState = 0;  // EFPackageState of its world sector's package
  char m_szNextWorldName[64] = {};
  int m_eTransitionType = 0;
  int m_boFromFrontEnd = 0;
};

/// The special transition worlds, each the plain one for now.
#define GAME_TRANSITION_WORLD_STANDIN(name)                                                        \
  class name : public CGameMode_TransitionWorld {                                                  \
   public:                                                                                          \
    name(const char* world, const char* nextWorld, int type, int fromFrontEnd)                     \
        : CGameMode_TransitionWorld(world, nextWorld, type, fromFrontEnd) {}                       \
  };
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L7TransWorld)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L4TransWorld)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L3TransWorld)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_L8TransWorld)
GAME_TRANSITION_WORLD_STANDIN(CGameMode_RevE3TransWorld)
