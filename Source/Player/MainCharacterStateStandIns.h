// STAND-INS until the player states land: each of the states not built yet is a state that does nothing and
// accepts every change, under its own class name. The states whose values the HUD's game variables
// and the script actions read (the shrink ray) carry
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

class CMainCharacterStateShrinkRay : public CMainCharacterState {
 public:
  ~CMainCharacterStateShrinkRay() override {}
  unsigned int m_nChargeStringCRC = 0;
  float m_fChargedFactor = 0.0f;
  int m_boFireLaserNow = 0;
  float m_vRestorePosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
