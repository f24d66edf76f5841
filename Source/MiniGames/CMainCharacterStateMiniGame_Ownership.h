// The giant main character's state in the business-ownership game: it turns to its mark, walks there
// and turns to face the sign, then wrenches the sign from side to side as the stick swings, against a
// 20-second clock. Swings to alternate sides add much damage, swings to the same side little, and the
// damage drains while the stick rests; at full damage the sign snaps and a new one goes up. The sign
// prop's animations follow the character's overlays frame by frame.
#pragma once
#include "Player/CMainCharacterState.h"
#include "bCollision/body.h"

class CFWorldNode;
class CFWorldNodeEffect;
class CPropBase;
class CPropCharacterAnimSystem;
class CPropMainCharacter;
struct _TFNodeInstancePtr;

enum ESignState_Ownership : int {
  ESIGNSTATE_OWNERSHIP_MID = 0,
  ESIGNSTATE_OWNERSHIP_RIGHT = 1,
  ESIGNSTATE_OWNERSHIP_LEFT = 2,
  ESIGNSTATE_OWNERSHIP_NOOF = 3,
};

enum EGameState_Ownership : int {
  EGAMESTATE_OWNERSHIP_INITIALISE = 0,
  EGAMESTATE_OWNERSHIP_SWAYINGSIGN = 1,
  EGAMESTATE_OWNERSHIP_REMOVINGSIGN = 2,
  EGAMESTATE_OWNERSHIP_NEWSIGN = 3,
  EGAMESTATE_OWNERSHIP_COMPLETE = 4,
};

enum EMoveState_Ownership : int {
  EMOVESTATE_OWNERSHIP_ROTATE = 0,
  EMOVESTATE_OWNERSHIP_MOVE = 1,
  EMOVESTATE_OWNERSHIP_PREPREPARE = 2,
  EMOVESTATE_OWNERSHIP_PREPARE = 3,
  EMOVESTATE_OWNERSHIP_NOOF = 4,
};

enum EGameState_InfoState : int {
  EGAMESTATE_INFOSTATE_RUNNINGINFO = 0,
  EGAMESTATE_INFOSTATE_WON = 1,
  EGAMESTATE_INFOSTATE_LOST = 2,
};

class CMainCharacterStateMiniGame_Ownership : public CMainCharacterState {
 public:
  CMainCharacterStateMiniGame_Ownership();
  ~CMainCharacterStateMiniGame_Ownership() override;
  void Update() override;
  /// Reads the stick's horizontal axis: which side it points to and how fast it changed side.
  void Input() override;
  void LoseFocus() override;
  /// Starts the approach to the mark with a full clock.
  void GainFocus() override;

  /// The sign, the mark, whether the alternative win plays, and the effect started where the sign
  /// snaps (at the sign actor's named node, raised by the offset).
  void SetGameData(CFWorldNode* i_pxObject, CFWorldNode* i_pxTarget, int i_boAltEnding, CFWorldNode* i_pxPostSnapEffect,
                   unsigned int i_un32PostSnapEffectNodeCRC, float i_fPostSnapEffectYOffset);

  /// A turn from the source's orientation to face the target's position; a quarter turn a second.
  void SetupRotateToPosition(CFWorldNode* i_pxSource, CFWorldNode* i_pxTarget);
  /// A walk from the source's position to the target's on the ground plane, 800 units a second.
  void SetupPosition(CFWorldNode* i_pxSource, CFWorldNode* i_pxTarget);
  /// A turn from the source's orientation to the target's.
  void SetupRotate(CFWorldNode* i_pxSource, CFWorldNode* i_pxTarget);

  float m_vOriginalPosition[4];
  float m_vOriginalOrientation[4];
  float m_vTargetPosition[4];
  float m_vTargetOrientation[4];
  CPropMainCharacter* m_pxCharacter;
  CPropBase* m_pxObject;
  CFWorldNode* m_pxTargetPosition;
  ESignState_Ownership m_eSignState;
  ESignState_Ownership m_eLastDirection;
  EGameState_Ownership m_eGameState;
  EMoveState_Ownership m_eGameStateNext;
  EMoveState_Ownership m_eMoveState;
  float m_fLerpTimer;
  float m_fTimeToLerp;
  float m_fDamage;
  float m_fControlTimer;
  float m_fLastFrame;
  float m_fDamageMax;
  float m_fGoodIncrement;
  float m_fPoorIncrement;
  float m_fTimer;
  float m_fTimerMax;
  float m_fAnimSpeed;
  float m_fDamageDecAmount;
  float m_fCompletionTimer;
  float m_fCompletionTimerMax;
  float m_fWiggleAmplitude;
  unsigned int m_nWinAnimCRC;
  int m_eWinAnim;
  EGameState_InfoState m_eInfoState;
  int m_boPlay;
  int m_boWagglePad;
  int m_boStickLeft;
  int m_boUnderControl;
  int m_boComplete;
  int m_boAutoSyncAnim;
  int m_boLastDirectionLeft;
  CFWorldNodeEffect* m_pxPostSnapEffect;
  _TFNodeInstancePtr* m_pxPostSnapEffectNode;
  float m_fPostSnapEffectYOffset;

 private:
  void UpdateApproach(float i_fDt);
  /// The swaying step; 0 when the clock ran out (the update ends there).
  int UpdateSwaying(float i_fDt, float i_fDt60);
  void UpdateMidSwing(CPropCharacterAnimSystem* i_pxAnims, float i_fDt60);
  void Snap(CPropCharacterAnimSystem* i_pxAnims);
  TBBodyCollisionCallback m_pfnSavedCollisionCallback = nullptr;
};
