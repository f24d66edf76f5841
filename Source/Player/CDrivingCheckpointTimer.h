// The race clock of a driving level: the remaining time counts down, every checkpoint passed in order
// for the first time this race extends it, the lap line counts the laps, and running out of time loses
// the race and brings the player back two seconds later.
#pragma once
#include "DrivingMessages.h"

class CFWorldNodeStringOverlay;

/// Seconds left at or below which the low-time message is raised (once, on crossing).
#define DRIVING_TIMER_LOW_TIME 10.0f
/// Seconds after running out until the player is brought back.
#define DRIVING_TIMER_RESTART_DELAY 2.0f
/// The checkpoint bonus sound.
#define DRIVING_SOUND_CHECKPOINT "s_hr_checkpoint.wav"

class CDrivingCheckpointTimer {
 public:
  explicit CDrivingCheckpointTimer(DrivingMessageBitfield* i_bitField);
  /// A new race of m_fStartTime seconds on lap 1, checkpoint 1 expected next.
  void Reset(float m_fStartTime);
  /// Per frame: the clock, the low-time and out-of-time messages, the lap time, the restart.
  void Update();
  /// A checkpoint trigger; 0 when ignored (out of time, or a checkpoint skipped).
  int ReachCheckpoint(int i_nCheckpointIndex, float i_fReceivedTime, int boFinalCheck);
  void NewCheckBonus(float i_fReceivedTime);
  /// Unless the race has ended: clears the messages, puts the countdown back and requests the Death state.
  void RestartLevel();
  void ResetPredicted();

  int m_nPredictedInitialCheckpoint = -1;
  int m_nHighestCheckNumberThisLap = 0;
  int m_nHighestLapNumberThisRace = 1;
  DrivingMessageBitfield* m_pxDrivingBitField = nullptr;
  int m_nLapNumber = 1;
  int m_nLastReceivedTime = 0;
  int m_nLastCheckTime = 0;
  int m_nNextCheckNumber = 1;
  float m_fRemainingTime = 0.0f;
  float m_fTimeAtLastCheckpoint = 0.0f;
  float m_fLapTime = 0.0f;
  float m_fOutOfTime = 0.0f;
  int m_nShownSeconds = 0;
  int m_nShownHundredths = 0;
  CFWorldNodeStringOverlay* m_pxHundredths = nullptr;
  CFWorldNodeStringOverlay* m_pxSeconds = nullptr;
};
