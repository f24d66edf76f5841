/*
 * Runs the race clock of the first player: time drains each frame, and progress through numbered
 * checkpoints adds to it. Update counts down and, once time is gone, waits out a delay before
 * RestartLevel sends the player into the death state. ReachCheckpoint compares each crossing with
 * the expected number and with the furthest lap and checkpoint so far, and calls NewCheckBonus for
 * new progress. Events are passed on through the shared message bits, of which bLoser also steers
 * this class. Reset sets the clock and position, while ResetPredicted sets the furthest-progress
 * marks, so a new timer needs both.
 */
#include "CDrivingCheckpointTimer.h"

#include <string.h>

#include "CPropMainCharacter.h"
#include "EntityClasses/SectorEntityClasses.h"
#include "Game/CGameProgress.h"
#include "Game/CGlobalData.h"
#include "Game/CSFXManager.h"
#include "bKernel/crc.h"
#include "feCore/CFSystem.h"

static const float kDefaultStartTime = 60.0f;
static const float kCountdownAfterRestart = 3.0f;
static const int kPredictedLapLine = 3;
static const float kSoundMinRange = 300.0f, kSoundMaxRange = 3000.0f;
// The race levels whose cars start beyond the lap line: nothing is predicted there.
static const char* const kLevelsWithoutPrediction[] = {"QF 1_1_RACE", "QF 1_2_RACE", "QF 1_3_RACE", "QF 1_4_RACE"};

/// The drive state of the first player, whose race the timer runs.
static CMainCharacterStateDrive* LeadDrive() {
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  return lead ? &lead->m_xStates.xDrive : nullptr;
}

CDrivingCheckpointTimer::CDrivingCheckpointTimer(DrivingMessageBitfield* i_bitField) {
  Reset(kDefaultStartTime);
  m_pxDrivingBitField = i_bitField;
  ResetPredicted();
}

void CDrivingCheckpointTimer::Reset(float m_fStartTime) {
  m_fRemainingTime = m_fTimeAtLastCheckpoint = m_fStartTime;
  m_nLapNumber = 1;
  m_nNextCheckNumber = 1;
  m_fLapTime = 0.0f;
  m_nLastCheckTime = 0;
  m_pxHundredths = m_pxSeconds = nullptr;
}

void CDrivingCheckpointTimer::Update() {
  CMainCharacterStateDrive* drive = LeadDrive();
  if (drive && drive->m_boRaceEnded) return;
  // After a loss only the restart delay runs; the race clock and lap time stand still.
  if (m_pxDrivingBitField && m_pxDrivingBitField->bLoser) {
    m_fOutOfTime -= CFSystem::deltaTSeconds;
    if (m_fOutOfTime <= 0.0f) RestartLevel();
    return;
  }
  const CGameProgress* progress = g_globalData.m_pxGameProgress;
  const bool infinite = progress && progress->m_boInfiniteTime;
  if (!infinite && m_fRemainingTime > 0.0f) {
    const float before = m_fRemainingTime;
    m_fRemainingTime -= CFSystem::deltaTSeconds;
    // Comparing the time before and after raises the flag only on the frame that crosses the
    // limit. It can be raised again if a bonus lifts the clock back above it.
    if (before > DRIVING_TIMER_LOW_TIME && m_fRemainingTime <= DRIVING_TIMER_LOW_TIME && m_pxDrivingBitField)
      m_pxDrivingBitField->bLowTime = 1;
    if (m_fRemainingTime <= 0.0f) {
      if (m_pxDrivingBitField) m_pxDrivingBitField->bLoser = 1;
      if (drive) drive->ReceiveSpeedBoost(0.0f, 0.0f, 0.0f);
      m_fRemainingTime = 0.0f;
      m_fOutOfTime = DRIVING_TIMER_RESTART_DELAY;
      return;
    }
  }
  // Lap time also grows with infinite time on, which stops only the countdown.
  m_fLapTime += CFSystem::deltaTSeconds;
}

// Returns 1 for a crossing that was accepted, including one made backwards, and 0 when the race is
// lost or a checkpoint was skipped.
int CDrivingCheckpointTimer::ReachCheckpoint(int i_nCheckpointIndex, float i_fReceivedTime, int boFinalCheck) {
  if (m_pxDrivingBitField && m_pxDrivingBitField->bLoser) return 0;
  if (i_nCheckpointIndex == m_nNextCheckNumber) {
    if (boFinalCheck) {
      ++m_nLapNumber;
      m_nNextCheckNumber = 1;
      // The next checkpoint of the new lap moves the expected number to 2, which is above this
      // mark and so earns its bonus.
      m_nHighestCheckNumberThisLap = 1;
      if (m_nLapNumber > m_nHighestLapNumberThisRace) {
        m_nHighestLapNumberThisRace = m_nLapNumber;
        if (m_pxDrivingBitField) m_pxDrivingBitField->bLapEnd = 1;
        NewCheckBonus(i_fReceivedTime);
      }
      CGameMode_World* level = g_globalData.m_pxCurrentLevel;
      const CECWorldSector* settings = level ? level->GetWorldSectorSettings() : nullptr;
      CMainCharacterStateDrive* drive = LeadDrive();
      // The count is set, not added to, so unused nitros do not build up from lap to lap.
      if (drive && settings) drive->m_nNumNitros = (signed char)settings->drivingNitros;
    } else {
      m_nNextCheckNumber = i_nCheckpointIndex + 1;
      // Example on lap 1: checkpoint 1 moves the expected number to 2 and pays. Reversing over it
      // sets the number back to 1, and passing it again gives 2, which is not above the mark, so
      // nothing is paid.
      if (m_nNextCheckNumber > m_nHighestCheckNumberThisLap && m_nLapNumber == m_nHighestLapNumberThisRace) {
        m_nHighestCheckNumberThisLap = m_nNextCheckNumber;
        if (m_pxDrivingBitField) m_pxDrivingBitField->bCheckPoint = 1;
        NewCheckBonus(i_fReceivedTime);
      }
    }
    return 1;
  }
  // Checkpoints cannot be skipped.
  if (i_nCheckpointIndex > m_nNextCheckNumber && !boFinalCheck) return 0;
  // An earlier checkpoint or the line out of turn: the car is going backwards, unless this is the one
  // crossing that the start position predicts.
  if (i_nCheckpointIndex == m_nPredictedInitialCheckpoint) {
    // The prediction is used up by one crossing. With the line at index 3 and checkpoint 1
    // expected, a car starting behind the line crosses it and stays on lap 1.
    m_nPredictedInitialCheckpoint = -1;
  } else {
    m_nNextCheckNumber = i_nCheckpointIndex;
    // Backing over the line takes the lap back, so crossing it forwards again restores the same
    // number; the test stops the count at 0.
    if (boFinalCheck && m_nLapNumber > 0) --m_nLapNumber;
  }
  return 1;
}

void CDrivingCheckpointTimer::NewCheckBonus(float i_fReceivedTime) {
  // The time taken must be worked out before the clock is topped up. With 60 at the last
  // checkpoint, 42.5 left and a bonus of 20, it stores 17, and both times become 62.5.
  m_nLastCheckTime = (int)(m_fTimeAtLastCheckpoint - m_fRemainingTime);
  m_nLastReceivedTime = (int)i_fReceivedTime;
  m_fRemainingTime = m_fTimeAtLastCheckpoint = m_fRemainingTime + i_fReceivedTime;
  CGameMode_World* level = g_globalData.m_pxCurrentLevel;
  if (CSFXManager* sounds = level ? level->m_pxSFXManager : nullptr)
    sounds->PlaySound(bkStringCRC(DRIVING_SOUND_CHECKPOINT, 0), 255, nullptr, 0, kSoundMinRange, kSoundMaxRange);
}

void CDrivingCheckpointTimer::RestartLevel() {
  CMainCharacterStateDrive* drive = LeadDrive();
  if (!drive || drive->m_boRaceEnded) return;
  // Clearing all bits drops bLoser too, otherwise Update would stay in its delay branch and call
  // this again every frame.
  if (m_pxDrivingBitField) m_pxDrivingBitField->allBits = 0;
  drive->m_fStartCountdown = kCountdownAfterRestart;
  CPropMainCharacter* lead = g_globalData.m_axMainCharacters[0];
  // The lead player cannot be null here, since LeadDrive returned a state taken from it.
  lead->m_xStateSystem.ChangeToState(&lead->m_xStates.xDeath);
  ResetPredicted();
}

void CDrivingCheckpointTimer::ResetPredicted() {
  m_nPredictedInitialCheckpoint = kPredictedLapLine;
  if (const CGameMode_World* level = g_globalData.m_pxCurrentLevel)
    for (const char* name : kLevelsWithoutPrediction)
      if (!strcmp(level->worldName, name)) m_nPredictedInitialCheckpoint = -1;
  m_nHighestLapNumberThisRace = 1;
  m_nHighestCheckNumberThisLap = 0;
}
