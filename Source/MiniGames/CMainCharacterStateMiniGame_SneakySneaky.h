// The main character's state in the sneaking game: the stick shuffles it left and right along one
// line, the jump button charges a jump that leaves the disguise behind for a moment, and after a
// squash it walks back into the room from one side with its controls off.
#pragma once
#include "Player/CMainCharacterState.h"
#include "bMaths/mathsTypes.h"

class CPropBase;
class CPropMainCharacter;
class CSneakySneakyController;


enum EGameStateSneaky_PlayerState : int {
  EGAMESTATESNEAKY_PLAYERSTATE_BREATHE = 0,
  EGAMESTATESNEAKY_PLAYERSTATE_LEFT = 1,
  EGAMESTATESNEAKY_PLAYERSTATE_RIGHT = 2,
  EGAMESTATESNEAKY_PLAYERSTATE_JUMP = 3,
  EGAMESTATESNEAKY_PLAYERSTATE_IDLE = 4,
  EGAMESTATESNEAKY_PLAYERSTATE_ENTER_LEFT = 5,
  EGAMESTATESNEAKY_PLAYERSTATE_ENTER_RIGHT = 6,
  EGAMESTATESNEAKY_PLAYERSTATE_NOOF = 7,
};

class CMainCharacterStateMiniGame_SneakySneaky : public CMainCharacterState {
 public:
  CMainCharacterStateMiniGame_SneakySneaky();
  ~CMainCharacterStateMiniGame_SneakySneaky() override;
  void Update() override;
  void Input() override;
  void GainFocus() override;

  void PrepareState(EGameStateSneaky_PlayerState i_eState);
  void StopAllOverlayAnims();
  void PlayerUpdate();

  static const char xDisguiseMeshes[3][32];
  static const char xDisguiseLid_Meshes[3][32];

  EGameStateSneaky_PlayerState m_ePlayerState;
  CPropMainCharacter* m_pxNimbrel;
  CSneakySneakyController* m_pxGameController;
  TBVector m_vStartPosition;
  int m_boJumpButtonHeld;
  float m_fButtonDuration;
  float m_fButtonMultiplier;
  CPropBase* m_pxDisguise;
  CPropBase* m_pxDisguiseLid;
  TBVector m_vDisguiseLerpPos;
  int m_boBarrelBackInPlace;
  float m_fShuffleSFXTimer;
  int m_boDisableControls;
};
