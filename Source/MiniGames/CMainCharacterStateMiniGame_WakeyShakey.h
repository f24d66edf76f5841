// The giant main character's state in the wakey-shakey game: on the controller's word it plays a
// random strike (kick, punch, shove or eye laser) that finds the tower with a sweep or a ray, or a
// fumble after a wrong button, and is ready for the next button once the overlay has ended.
#pragma once
#include "Player/CMainCharacterState.h"

class CFxLazer;
class CFxScorch;
class CPropMainCharacter;


enum EGameState_WakeyShakey : int {
  EGAMESTATE_WAKEYSHAKEY_IDLE = 0,
  EGAMESTATE_WAKEYSHAKEY_ACTION = 1,
  EGAMESTATE_WAKEYSHAKEY_ACTIONFAIL = 2,
  EGAMESTATE_WAKEYSHAKEY_NOOF = 3,
};

class CMainCharacterStateMiniGame_WakeyShakey : public CMainCharacterState {
 public:
  CMainCharacterStateMiniGame_WakeyShakey();
  ~CMainCharacterStateMiniGame_WakeyShakey() override;
  void Update() override;
  void LoseFocus() override;
  void GainFocus() override;

  /// Success: a strike, its overlay returned; failure: a fumble, EPSEOVERLAY_ANIM_ID_NOOF_ENTRIES.
  int PerformRandomAction(int i_SuccessAction);
  int PickRandomAction();
  int PickRandomActionFail();
  void InitActions() {}
  void CompleteActions() {}
  void UpdateActions();
  void EnableLaser(int boEnable);

  union {
    unsigned int unAllFlags;
    struct {
      unsigned int : 31;
      unsigned int boCanPerformAction : 1;  // the most significant flag
    };
  } m_xStateFlags;
  CFxLazer* m_pxFxLazer;
  CFxScorch* m_pxFxScorch;
  int m_boScorchWasOn;
  int m_boLaserActive;
  CPropMainCharacter* m_pxCharacter;
  EGameState_WakeyShakey m_eActionState;
  int m_eCurrentAnim;
  int m_eRandIdleAnim;
  int m_eRandActionAnim;
  int m_eRandActionFailAnim;

  static const int m_aeActionAnims[4];
  static const int m_aeActionFailAnims[4];

 private:
  /// The actor node's world position; the character's own when it has no such node.
  void NodePosition(const char* i_szNode, float* o_vPosition);
  void Sweep(const char* i_szNode, float i_fRadius);
};
