// The pause menu's simple pages: the in-game pause page, the cutscene page, the options hub, the
// 3-2-1-GO countdown, the info and objective texts, the yes/no question, the message, the game
// status and the licence texts. Each binds its sector of the pause world by name, finds its overlays,
// reports through the menu's page callback and returns from Update the page to show next.
#pragma once
#include "CPauseMenuScreen.h"
#include "CPauseOverlayMenu.h"

class CEC_321GoOverlay;
class CFWorldNode;
class CFWorldNodeOverlay;
class CFWorldNodeOverlaySet;
class CFWorldNodeStringOverlay;
struct _TBStringTableString;

/// A page with an item list: binds the list of its overlay set ("menuGroup" and "pointer" of the
/// set's screen-sector class) to itself and the pause world's controller at item 0.
class CPauseMenuListScreen : public CPauseMenuScreen {
 public:
  CPauseMenuListScreen(CGameMode_PauseMenu* parent, const char* sectorName, const char* setName);
  ~CPauseMenuListScreen() override;
  static void ListCallback(EMenuCallbackReason reason, unsigned int selection, void* context);
  /// CHANGED sets the selected item, SELECT also marks it chosen, BACK sets m_boClose.
  virtual void MenuCallback(EMenuCallbackReason reason, unsigned int selection);

  unsigned int m_unSelectedItem = 0;
  int m_boItemSelected = 0;
  int m_boClose = 0;

 protected:
  /// The list was bound (else the page has closed itself).
  int m_boListReady = 0;
};

/// The in-game pause page: continue, options, objectives, quit.
class CPauseMenuScreen_VariableMenu : public CPauseMenuListScreen {
 public:
  explicit CPauseMenuScreen_VariableMenu(CGameMode_PauseMenu* parent);
  ~CPauseMenuScreen_VariableMenu() override;
  EPauseMenuPage Update() override;
  void MenuCallback(EMenuCallbackReason reason, unsigned int selection) override;
};

/// The cutscene page: skip or continue the running cutscene.
class CPauseMenuScreen_CutsceneMenu : public CPauseMenuListScreen {
 public:
  explicit CPauseMenuScreen_CutsceneMenu(CGameMode_PauseMenu* parent);
  ~CPauseMenuScreen_CutsceneMenu() override;
  EPauseMenuPage Update() override;
  void MenuCallback(EMenuCallbackReason reason, unsigned int selection) override;
};

/// The options hub: video, controller and audio options.
class CPauseMenuScreen_Options : public CPauseMenuListScreen {
 public:
  explicit CPauseMenuScreen_Options(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;

  int m_boStandalone = 0;
};

enum E321GO_CountdownState {
  E321GO_THREE = 0,
  E321GO_TWO = 1,
  E321GO_ONE = 2,
  E321GO_GO = 3,
  E321GO_COMPLETE = 4,
};

/// The 3-2-1-GO countdown; its timer and state outlive the page while the pause page interrupts it.
class CPauseMenuScreen_321Go : public CPauseMenuScreen {
 public:
  CPauseMenuScreen_321Go(CGameMode_PauseMenu* parent, int i_boRestart);
  void Input() override;
  EPauseMenuPage Update() override;
  void SetCorrectString(E321GO_CountdownState state);
  /// The state's sound through the level's sound effects.
  static void PlayStateSound(E321GO_CountdownState state);

  CFWorldNodeStringOverlay* m_pxString = nullptr;
  CEC_321GoOverlay* m_pxEntityInfo = nullptr;
  unsigned int m_aeStingIDs[4] = {};
  static float m_fTimer;
  static E321GO_CountdownState m_eCountdownState;
};

/// The info and objective texts: accepted after a second, interrupted by START.
class CPauseMenuScreen_Info : public CPauseMenuScreen {
 public:
  explicit CPauseMenuScreen_Info(CGameMode_PauseMenu* parent, const char* sectorName = "Info Screen",
                                 const char* stringName = "Info String", const char* okName = "Info Ok");
  void Input() override;
  EPauseMenuPage Update() override;
  virtual void SetString(unsigned int i_unStringCRC);

  CFWorldNodeStringOverlay* m_pxMessageString = nullptr;
  CFWorldNodeStringOverlay* m_pxOkString = nullptr;
  float m_fReadDelayTimer = 0.0f;

 protected:
  virtual EPauseMenuPage OwnPage() const { return EPAUSEMENUPAGE_INFO; }
  /// START: marks the page for restoring and shows the pause page.
  virtual void Interrupt();
  int m_boOkShown = 0;
};

class CPauseMenuScreen_Objectives : public CPauseMenuScreen_Info {
 public:
  explicit CPauseMenuScreen_Objectives(CGameMode_PauseMenu* parent);
  void Input() override;
  void SetString(unsigned int i_unStringCRC) override;

 protected:
  EPauseMenuPage OwnPage() const override { return EPAUSEMENUPAGE_OBJECTIVES; }
  void Interrupt() override;
};

enum EPauseMenuScreen_QuestionItems { EQUESTIONITEM_YES = 0, EQUESTIONITEM_NO = 1 };

/// The yes/no question: after a choice (or BACK) it reports on every update until the caller closes it.
class CPauseMenuScreen_Question : public CPauseMenuListScreen {
 public:
  explicit CPauseMenuScreen_Question(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  void MenuCallback(EMenuCallbackReason reason, unsigned int selection) override;
  void SetQuestionString(_TBStringTableString* i_pxStringEntry);
  /// The question's text itself (a text of the caller's).
  void SetQuestionString(unsigned short* i_pszText);
  void SetDefaultSelection(EPauseMenuScreen_QuestionItems i_eDefaultItem);

  CFWorldNodeStringOverlay* m_pxQuestionString = nullptr;
  EQuestionMenuReason m_eCloseReason = EQUESTIONMENUREASON_BACK;
};

/// A message, dismissed with accept.
class CPauseMenuScreen_Message : public CPauseMenuScreen {
 public:
  explicit CPauseMenuScreen_Message(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;
  void SetString(unsigned short* i_pszString);

  CFWorldNodeStringOverlay* m_pxMessageString = nullptr;
};

/// The game's totals, closed with BACK.
class CPauseMenuScreen_GameStatus : public CPauseMenuScreen {
 public:
  explicit CPauseMenuScreen_GameStatus(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;

  CFWorldNodeStringOverlay* m_pxCurrentLevelString = nullptr;
  CFWorldNodeOverlaySet* m_pxTotalZItemSet = nullptr;
  CFWorldNodeOverlaySet* m_pxTotalNimbrelSeedSet = nullptr;
  CFWorldNodeOverlaySet* m_pxTotalTobbleSeedSet = nullptr;
};

/// The licence texts, each faded in, held and faded out.
class CPauseMenuScreen_License : public CPauseMenuScreen {
 public:
  explicit CPauseMenuScreen_License(CGameMode_PauseMenu* parent);
  EPauseMenuPage Update() override;

  struct TLicenseState {
    int nextState;
    CFWorldNodeOverlaySet* set;
    float fadeIn, hold, fadeOut;
  };
  int m_eFadeType = 0;  // 0 fading in, 1 holding, 2 fading out
  int m_nCurrentState = 0;
  float m_fCurrentTime = 0.0f;
  TLicenseState m_axLicenseStates[2] = {};
};
