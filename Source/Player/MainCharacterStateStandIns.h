// STAND-INS until the player states land: each of the states not built yet is a state that does nothing and
// accepts every change, under its own class name. The states whose values the HUD's game variables
// and the script actions read (drive, the ownership mini-game, shrink ray) carry
// those values. Replaced by each state's own files (MainCharacterState<Name>).
#pragma once
#include "CMainCharacterState.h"
#include "CMainCharacterStateAttack.h"
#include "CMainCharacterStateButtBounce.h"
#include "CCharacterControlFlyingProfile.h"
#include "CMainCharacterStateDeath.h"
#include "CMainCharacterStateFly.h"
#include "CMainCharacterStateGiantHit.h"
#include "CMainCharacterStateGiantNimbrel.h"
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

/// The race's checkpoint timer of the drive state (made by the driving set-up).
struct CDrivingCheckpointTimer {
  float m_fRemainingTime = 0.0f;
  int m_nLapNumber = 0;
};

class CMainCharacterStateDrive : public CMainCharacterState {
 public:
  ~CMainCharacterStateDrive() override {}
  /// Ends the race (the stand-in records the call).
  void EndRace() { g_scriptCallLog.Add("CMainCharacterStateDrive::EndRace()"); }
  /// Installs the driving collision callback on the character's body (the stand-in records the call).
  void InitColCallback() { g_scriptCallLog.Add("CMainCharacterStateDrive::InitColCallback()"); }
  int m_nNumNitros = 0;
  class CFWorldNodeSpline* m_pxWrongWaySpline = nullptr;
  float m_fVelocity = 0.0f;
  float m_fNumNitros = 0.0f;
  CDrivingCheckpointTimer* m_pxCheckpointTimer = nullptr;  // none before the driving set-up
  int m_boEnableCountdown = 0;
  float m_fStartCountdown = 0.0f;
  void* m_pxSpeedBoost = nullptr;
  float m_fAccelFactor = 1.0f;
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
