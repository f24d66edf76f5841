/*
 * Runs the clock of a driving race and records the calls made to the sound and wrong-way objects.
 * Reset arms the clock, and each Update takes one frame's time off it until it reaches 0 and the
 * race is marked as lost. Later Updates count the restart delay instead, then RestartLevel sends
 * the lead character to its Death state. The message word is shared through a pointer, and without
 * one Update does nothing.
 */
#include "DrivingRaceStandIns.h"

#include "CPropMainCharacter.h"
#include "Game/CGlobalData.h"
#include "Game/ScriptCallLogStandIns.h"
#include "feCore/CFSystem.h"

/// The drive state of the first player, whose race the timer runs.
static CMainCharacterStateDrive* LeadDrive() {
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  return lead ? &lead->m_xStates.xDrive : nullptr;
}

void CDrivingCheckpointTimer::Reset(float i_fStartTime) {
  g_scriptCallLog.Add("CDrivingCheckpointTimer::Reset(%g)", i_fStartTime);
  m_fRemainingTime = i_fStartTime;
  m_boTimed = i_fStartTime > 0.0f;
  m_fTimeOutTimer = 0.0f;
  m_nLapNumber = 0;
}

void CDrivingCheckpointTimer::Update() {
  if (!m_boTimed || !m_pxMessages) return;
  // A time of exactly 0 stands for a lost race. The clamp below therefore sends the following
  // frames past this block to the restart delay.
  if (m_fRemainingTime > 0.0f) {
    m_fRemainingTime -= CFSystem::deltaTSeconds;
    if (m_fRemainingTime < DRIVING_TIMER_LOW_TIME) m_pxMessages->bLowTime = 1;
    if (m_fRemainingTime > 0.0f) return;
    m_fRemainingTime = 0.0f;
    m_fTimeOutTimer = 0.0f;
    m_pxMessages->bLoser = 1;
    g_scriptCallLog.Add("CDrivingCheckpointTimer: time out");
    if (CMainCharacterStateDrive* drive = LeadDrive()) drive->ReceiveSpeedBoost(0.0f, 0.0f, 0.0f);
    return;
  }
  m_fTimeOutTimer += CFSystem::deltaTSeconds;
  if (m_fTimeOutTimer >= DRIVING_TIMER_RESTART_DELAY) {
    // Disarmed before the call, so the restart is tried once, even when RestartLevel refuses it.
    m_boTimed = 0;
    RestartLevel();
  }
}

void CDrivingCheckpointTimer::RestartLevel() {
  CMainCharacterStateDrive* drive = LeadDrive();
  // A drive state implies a lead character, so the lead needs no test of its own below.
  if (!drive || drive->m_boRaceEnded) return;
  g_scriptCallLog.Add("CDrivingCheckpointTimer::RestartLevel()");
  if (m_pxMessages) m_pxMessages->allBits = 0;
  drive->m_fStartCountdown = 3.0f;
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  lead->m_xStateSystem.ChangeToState(&lead->m_xStates.xDeath);
}

void CDrivingSoundManager::StartUp() { g_scriptCallLog.Add("CDrivingSoundManager::StartUp()"); }

void CDrivingSoundManager::Shutdown() { g_scriptCallLog.Add("CDrivingSoundManager::Shutdown()"); }

CDrivingWrongWaySplineTracker::CDrivingWrongWaySplineTracker(CFWorldNodeSpline* i_pxSpline,
                                                             DrivingMessageBitfield* i_pxMessages)
    : m_pxSpline(i_pxSpline), m_pxMessages(i_pxMessages) {
  g_scriptCallLog.Add("CDrivingWrongWaySplineTracker()");
}

void CDrivingWrongWaySplineTracker::Update(float i_fSpeed, float* i_vFaceVector) {
  m_fLastSpeed = i_fSpeed;
  for (int i = 0; i < 4; ++i) m_vLastFace[i] = i_vFaceVector[i];
}
