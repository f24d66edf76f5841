// The wakey-shakey mini-game: the giant wrecks a tower floor by floor before the clock runs out. Each
// floor asks for up to four buttons, shown as button models in the tower's windows; the right
// buttons in order clear the floor and the giant strikes, a wrong one counts as an error, the giant
// fumbles and the floor gets a new random sequence. The controller is a data table whose rows are the
// floors.
#pragma once
#include "Game/CSpeechManager.h"
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "qexpEntityClassTypes.h"

class CECWakeyShakeyManager;
class CFController;
class CFWorldNodeGroup;
class CGameMode_MiniGame;
class CMainCharacterStateMiniGame_WakeyShakey;
class CPropMainCharacter;
class CPropSplineBunletNPC;
class CRefPointSplineTrigger;
class CWakeyShakeyTower;

#define WAKEY_NOOF_BUTTONS 4

enum EGameStatus : unsigned int {
  EGAMESTATUS_INITIALISE = 0,
  EGAMESTATUS_RUNNING = 1,
  EGAMESTATUS_FAILED = 2,
  EGAMESTATUS_COMPLETED = 3,
  EGAMESTATUS_PRESHUTDOWN = 4,
  EGAMESTATUS_WAITINGTOCLOSE = 5,
  EGAMESTATUS_NOOF = 6,
};

enum EWakeySpeech : int {
  EWAKEYSPEECH_INITIALISE = 0,
  EWAKEYSPEECH_30PERCENT = 1,
  EWAKEYSPEECH_60PERCENT = 2,
  EWAKEYSPEECH_90PERCENT = 3,
  EWAKEYSPEECH_30SECONDSLEFT = 4,
  EWAKEYSPEECH_10SECONDLEFT = 5,
  EWAKEYSPEECH_TIMERUNSOUT = 6,
  EWAKEYSPEECH_NIMBRELWIN = 7,
  EWAKEYSPEECH_NOOF = 8,
};

struct CButtonData {
  int boHighlighted;
  CFWorldNode* pxButtonNode;
  unsigned char bPad[8];
};

/// One floor's buttons; EPSECONTROLLER_ACTIONS_HUMOUR marks an empty place.
struct CGameflowData {
  EPSEControllerActions eaButton[WAKEY_NOOF_BUTTONS];
};

class CWakeyShakeyController : public TGameNode<CFWorldNodeDataTable> {
 public:
  CWakeyShakeyController();
  ~CWakeyShakeyController() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  void Update() override;

  void ResetGameFlowData();
  void GenerateRandomGameflowData(unsigned int i_unLevel);
  void InitialiseButtons();
  void UpdateButtonData();
  void PerformAction(int i_boSuccessAction);
  void CheckGameSpeech();
  void PlayGameSpeech(EWakeySpeech i_eSpeechID);

  CECWakeyShakeyManager* Info() const { return m_pxEntityInfo; }
  /// The button row (0 cross to 3 triangle) of an action; -1 for any other value.
  static int ButtonRow(EPSEControllerActions i_eAction);

  CButtonData m_xCurrentButtonData[WAKEY_NOOF_BUTTONS];
  CFWorldNode* m_paxButtons[WAKEY_NOOF_BUTTONS][WAKEY_NOOF_BUTTONS];
  EPSEControllerActions m_eaButtonAlias[WAKEY_NOOF_BUTTONS];
  CGameflowData* m_paxGameFlowData;
  CWakeyShakeyTower* m_pxShakeyTower;
  CPropSplineBunletNPC* m_pxBunlet;
  CRefPointSplineTrigger* m_pxStartTrigger;
  CGameMode_MiniGame* m_pxWorld;
  CECWakeyShakeyManager* m_pxEntityInfo;
  CMainCharacterStateMiniGame_WakeyShakey* m_pxWakeyShakeyState;
  CPropMainCharacter* m_pxGiantNimbrel;
  CFController* m_pxController;
  CFWorldNodeGroup* m_pxWindowNodeGroup;
  CSpeechManager* m_pxSpeechManager;
  EPSESpeechGroup m_eSpeechGroup;
  unsigned int m_unCurrentLevel;
  unsigned int m_unButtonNumber;
  EGameStatus m_eGameState;
  unsigned int m_unSpeechPlayed;
  unsigned int m_unAllPresses;
  unsigned int m_unCorrectPresses;
  unsigned int m_unWrongPresses;
  int m_boWrongRegistered;
  int m_boButtonsInitialised;
  union {
    unsigned int unAllFlags;
    struct {
      unsigned int : 30;
      unsigned int boIncorrectCombination : 1;
      unsigned int boFloorCleared : 1;  // the most significant flag
    };
  } m_pxInfoFlags;

  static float m_fTimeRemaining;
  static float m_fLevelState;
  static unsigned int m_unNoofLevels;
  static const EPSEControllerActions m_eActionButtons[WAKEY_NOOF_BUTTONS];

 private:
  /// The floor's record, or null past the table.
  CGameflowData* Floor(unsigned int i_unLevel) const;
  void Finish(EWakeySpeech i_eSpeech, int i_boCompleted);
  int m_boBadButtonLogged;

 public:
  /// Set when the world lacks the giant, its state or the tower: the game ends at once, unwon.
  int m_boMissingCast;
};
