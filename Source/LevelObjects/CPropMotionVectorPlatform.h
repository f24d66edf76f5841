// The motion-vector platform: in each run it moves by a fixed offset and turns by fixed angles over a
// fixed time, with or without a sinusoidal ease at both ends. Runs repeat in one direction, alternate,
// or go out and back once; it may wait between runs and stop for good until continued.
#pragma once
#include "CPropPlatform.h"
#include "qexp_MotionVectorPlatform.h"

enum EMotionVector_Platform_State {
  EMOTIONVECTOR_PLATFORM_STATE_MOVING = 0,
  EMOTIONVECTOR_PLATFORM_STATE_WAITING = 1,
  EMOTIONVECTOR_PLATFORM_STATE_END = 2,
  EMOTIONVECTOR_PLATFORM_STATE_NOOF = 3,
};

enum EMotionVector_Platform_Direction {
  EMOTIONVECTOR_PLATFORM_DIRECTION_FORWARD = 0,
  EMOTIONVECTOR_PLATFORM_DIRECTION_REVERSE = 1,
  EMOTIONVECTOR_PLATFORM_DIRECTION_NOOF = 2,
};

class CPropMotionVectorPlatform : public CPropPlatform {
 public:
  CPropMotionVectorPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// The base's reset, then back at the first place and orientation with a new run to set up.
  void Reset() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;

  /// Resumes a stopped platform with a new run.
  void ContinueMovement();
  void UpdateEndAction();
  /// The platform's place and turn at the fraction t of the run.
  void ApplyPlatformMotion(float t);
  void SetupMovementState();

  TBQuaternion m_qOriginalOrientation;
  TBQuaternion m_qPreviousOrientation;
  TBVector m_vOriginalPosition;
  TBVector m_vPreviousPosition;
  CECMotionVectorPlatform* m_pxEntityInfo;
  float m_fRunningTimer;
  float m_fDelayTimer;
  float m_fRunningTimerReset;
  unsigned int m_unMovementCount;
  int m_boAtEnd;
  int m_boSetupMovementState;
  EMotionVector_Platform_State m_ePlatformState;
  EMotionVector_Platform_Direction m_ePlatformDirection;

 private:
  /// The next run after a wait, or at once.
  void NextRun();
};
