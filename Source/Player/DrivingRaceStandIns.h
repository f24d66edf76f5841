// STAND-INS until the race objects land: the checkpoint timer (its lap, its remaining time and the
// time-out), the engine-sound driver and the wrong-way tracker of a driving level. Each records its
// calls; the timer also runs the time-out that a lost race depends on.
#pragma once
#include "DrivingMessages.h"

class CFWorldNodeSpline;

/// Seconds left below which the timer raises the low-time message.
#define DRIVING_TIMER_LOW_TIME 10.0f
/// Seconds after the time-out until the race restarts.
#define DRIVING_TIMER_RESTART_DELAY 2.0f

/// The race's checkpoint timer: counts the race time down and, when it runs out, loses the race and
/// restarts it two seconds later.
class CDrivingCheckpointTimer {
 public:
  CDrivingCheckpointTimer() : m_pxMessages(nullptr) {}
  explicit CDrivingCheckpointTimer(DrivingMessageBitfield* i_pxMessages) : m_pxMessages(i_pxMessages) {}
  /// A new race of i_fStartTime seconds at lap 0; a time of 0 or less runs no clock.
  void Reset(float i_fStartTime);
  /// Counts the race time down: low time below 10 s, lost at 0, the restart 2 s after.
  void Update();
  /// Unless the race has ended: clears the messages, puts the countdown back and requests the Death state.
  void RestartLevel();

  float m_fRemainingTime = 0.0f;
  int m_nLapNumber = 0;
  int m_boTimed = 0;
  float m_fTimeOutTimer = 0.0f;  // seconds since the time ran out
  DrivingMessageBitfield* m_pxMessages;
};

/// The engine-sound driver (records its start-up and shut-down, keeps the last speed it was given).
class CDrivingSoundManager {
 public:
  void StartUp();
  void Shutdown();
  void Update(float i_fVelocity) { m_fLastVelocity = i_fVelocity; }
  float m_fLastVelocity = 0.0f;
};

/// The wrong-way tracker (records its making, keeps the last speed and heading it was given).
class CDrivingWrongWaySplineTracker {
 public:
  CDrivingWrongWaySplineTracker(CFWorldNodeSpline* i_pxSpline, DrivingMessageBitfield* i_pxMessages);
  void Update(float i_fSpeed, float* i_vFaceVector);
  CFWorldNodeSpline* m_pxSpline;
  DrivingMessageBitfield* m_pxMessages;
  float m_fLastSpeed = 0.0f;
  float m_vLastFace[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
