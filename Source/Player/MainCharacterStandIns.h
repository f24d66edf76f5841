// STAND-IN until the player character lands: the main character keeps the values that the HUD's game
// variables point into (its states are separate objects, null when the character has none), its
// controller, its death state and its per-frame input, which only counts the calls; what the script
// actions write into it (moves, the jump-pad flight) and the calls they make, recorded. Replaced by the
// player character's own classes.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/ScriptTargetStandIns.h"

class CFController;

struct CDriveCheckpointTimer {
  float m_fRemainingTime = 0.0f;
  int m_nLapNumber = 0;
};

struct CMainCharacterDriveState {
  float m_fVelocity = 0.0f;
  float m_fNumNitros = 0.0f;
  CDriveCheckpointTimer* m_pxCheckpointTimer = nullptr;
  int m_boEnableCountdown = 0;
  float m_fStartCountdown = 0.0f;
  void* m_pxSpeedBoost = nullptr;
  float m_fAccelFactor = 1.0f;
  /// Ends the race (the stand-in records the call).
  void EndRace() { g_scriptCallLog.Add("CMainCharacterStateDrive::EndRace()"); }
};

struct CMainCharacterGiantVillainState {
  float m_fMovementAmount = 0.0f;
  float m_fLazerRecharge = 0.0f;
  unsigned int m_unInfoTextCRC = 0;
  int m_boSpeedBoost = 0;
  float m_fGrowlCounter = 0.0f;
};

struct CMainCharacterBusinessOwnershipState {
  float m_fTimer = 0.0f, m_fTimerMax = 0.0f;
  float m_fDamage = 0.0f, m_fDamageMax = 0.0f;
};

struct CMainCharacterStallState {
  float m_fRestartTime = 0.0f;
};

struct CMainCharacterFlyingProfile {
  float m_fStallRestartTime = 0.0f;
};

struct CMainCharacterShrinkRayState {
  unsigned int m_nChargeStringCRC = 0;
  float m_fChargedFactor = 0.0f;
};

class CPropMainCharacter : public CPropCharacter {
 public:
  CPropMainCharacter() : CPropCharacter("CPropMainCharacter") {}
  ~CPropMainCharacter() override {}
  /// Reads the controller for the frame (the stand-in counts the calls).
  void Input() { ++m_nInputCalls; }
  /// Stops the controller's rumble (the stand-in counts the calls).
  void StopRumble() { ++m_nRumbleStops; }
  int IsInDeathState() const { return m_boInDeathState; }
  /// Adds a rumble envelope on motor 1 of its own controller, only with vibration on (the stand-in
  /// records the call, counts the calls and keeps the last power).
  void AddRumble(float power, float duration, float attack, float sustain, float delay, int style) {
    g_scriptCallLog.Add("CPropMainCharacter::AddRumble(%08X, %g, %g, %g, %g, %g, %d)", ScriptLogNode(this), power,
                        duration, attack, sustain, delay, style);
    ++m_nRumblesAdded, m_fLastRumblePower = power;
  }
  int m_nRumblesAdded = 0;
  float m_fLastRumblePower = 0.0f;

  float m_fFuel = 0.0f;
  float m_fGunTemperature = 0.0f;
  unsigned int m_xWarningFlags = 0;
  CMainCharacterDriveState* m_pxDriveState = nullptr;
  CMainCharacterGiantVillainState* m_pxGiantVillainState = nullptr;
  CMainCharacterBusinessOwnershipState* m_pxBusinessOwnershipState = nullptr;
  CMainCharacterStallState* m_pxStallState = nullptr;
  CMainCharacterFlyingProfile* m_pxFlyingProfile = nullptr;
  CMainCharacterShrinkRayState* m_pxShrinkRayState = nullptr;
  CFController* m_pxController = nullptr;
  int m_boInDeathState = 0;
  int m_boAttackStateActive = 0;  // the attack state is running
  int m_nInputCalls = 0, m_nRumbleStops = 0;
  unsigned int m_nMoveFlags = 0;  // the moves granted, move 0 the most significant bit
  // The jump-pad flight.
  int m_boLaunched = 0;
  float m_fLaunchCycle = 0.0f, m_fLandTime = 0.0f;
  CFWorldNode* m_pxJumpEffect = nullptr;  // the jump effect subtree of the character's attributes
  float m_vLaunchStartPos[4] = {}, m_qLaunchStartOri[4] = {0, 0, 0, 1};
  float m_vLaunchEndPos[4] = {}, m_qLaunchEndOri[4] = {0, 0, 0, 1};
  CSplineManager* m_pxSplineTravelManager = nullptr;
  float m_fHorizVelocity = 0.0f, m_fDistance = 0.0f;
  float m_qLaunchAngle[4] = {0, 0, 0, 1};
  int m_boSaveMinimum = 0, m_boUseJumpCamera = 0;
  // The conversations' hold on the character: its control type, its move state and the state it was
  // sent to (the stand-in records the change).
  int m_eControlType = 0;  // EPSEMainCharacterControlType
  int m_eMoveState = 0;
  void ChangeToState(const char* state) {
    g_scriptCallLog.Add("Util_CStateSystem::ChangeToState(%08X, %s)", ScriptLogNode(this), state);
  }
};
