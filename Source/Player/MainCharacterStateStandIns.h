// STAND-INS until the player states land: each of the states not built yet is a state that does nothing and
// accepts every change, under its own class name. The states whose values the HUD's game variables
// and the script actions read (giant robot, the ownership mini-game, shrink ray) carry
// those values. Replaced by each state's own files (MainCharacterState<Name>).
#pragma once
#include "CMainCharacterState.h"
#include "CMainCharacterStateAttack.h"
#include "CMainCharacterStateButtBounce.h"
#include "CCharacterControlFlyingProfile.h"
#include "CMainCharacterStateDeath.h"
#include "CMainCharacterStateDrive.h"
#include "CMainCharacterStateFly.h"
#include "CMainCharacterStateGiantHit.h"
#include "CMainCharacterStateGrab.h"
#include "CMainCharacterStateHit.h"
#include "CMainCharacterStateJump.h"
#include "CMainCharacterStateMove.h"
#include "CMainCharacterStateOperate.h"
#include "CMainCharacterStatePuff.h"
#include "CMainCharacterStateSprint.h"
#include "CMainCharacterStateTeleport.h"
#include "CMainCharacterStateStall.h"
#include "CMainCharacterStateTrip.h"
#include "Game/ScriptCallLogStandIns.h"

#define PLAYER_STATE_STAND_IN(name)                         \
  class CMainCharacterState##name : public CMainCharacterState { \
   public:                                                  \
    ~CMainCharacterState##name() override {}                \
  };

PLAYER_STATE_STAND_IN(MiniGame_TrainStopers)
#undef PLAYER_STATE_STAND_IN

class CMainCharacterStateGiantNimbrel : public CMainCharacterState {
 public:
  ~CMainCharacterStateGiantNimbrel() override {}
  float m_fMovementAmount = 0.0f;
  float m_fLazerRecharge = 0.0f;
  unsigned int m_unInfoTextCRC = 0;
  int m_boSpeedBoost = 0;
  float m_fGrowlCounter = 0.0f;
  int m_boDontResetLazer = 0;
  /// Installs the giant's collision callback on the character's body (the stand-in records the call).
  void InitColCallback() { g_scriptCallLog.Add("CMainCharacterStateGiantNimbrel::InitColCallback()"); }
  /// A speed-up pickup's boost (the stand-in records the call).
  void ApplyBoost() { g_scriptCallLog.Add("CMainCharacterStateGiantNimbrel::ApplyBoost()"); }
  /// A growl pickup: non-zero when taken (the stand-in counts it up to 3).
  int AddGrowl(int i_nAmount, int) {
    if (m_fGrowlCounter >= 3.0f) return 0;
    m_fGrowlCounter += (float)i_nAmount;
    return 1;
  }
};

class CMainCharacterStateMiniGame_Ownership : public CMainCharacterState {
 public:
  ~CMainCharacterStateMiniGame_Ownership() override {}
  float m_fTimer = 0.0f, m_fTimerMax = 0.0f;
  float m_fDamage = 0.0f, m_fDamageMax = 0.0f;
};

class CMainCharacterStateShrinkRay : public CMainCharacterState {
 public:
  ~CMainCharacterStateShrinkRay() override {}
  unsigned int m_nChargeStringCRC = 0;
  float m_fChargedFactor = 0.0f;
};
