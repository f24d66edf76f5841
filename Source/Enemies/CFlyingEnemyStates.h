// The states of the flying enemies. The hover enemy's run Init Attack (wait for the camera's trigger
// point to pass, then swoop onto its station), Match Speed (keep pace at the station, shooting) and
// Charge (dash forward and vanish); the spline enemy's Track Spline flies its own spline; Death, shared,
// drops the enemy out of the sky. Stations are points on the spline of the camera that was active when
// the attack began, a number of seconds of camera travel ahead of the camera.
#pragma once
#include "Game/Util_CState.h"
#include "bMaths/mathsTypes.h"

class CPropCharacter;
class CPropFlyingEnemy;
class CSplineCamera;

/// The bank limit and the share of the bank kept each frame.
extern const float FLYING_ENEMY_MAX_ROLL;
extern const float FLYING_ENEMY_ROLL_DECAY;
/// Seconds between the waiting hover enemy's checks of the trigger point.
extern const float FLYING_ENEMY_RECHECK_TIME;
/// Seconds a charge lasts before the enemy vanishes, and its top speed per sixtieth.
extern const float FLYING_ENEMY_CHARGE_TIME;
extern const float FLYING_ENEMY_CHARGE_SPEED;
/// A dying enemy's fall: the growth of its fall speed per second, and the seconds before shut-down.
extern const float FLYING_ENEMY_FALL_ACCELERATION;
extern const float FLYING_ENEMY_DEATH_TIME;

class CFlyingEnemyState : public Util_CState {
 public:
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  void Update() override {}
  void LoseFocus() override {}
  /// The target (main character 0) and the camera manager's active camera.
  void GainFocus() override;
  /// The enemy's station at spline value i_fTValue on the camera's spline: the spline point, or that
  /// point moved by the enemy's distance and angle from the centre in the spline's frame. The
  /// orientation is the spline's there. Nothing is written without a camera spline.
  void GetDesiredPoint(float* o_vNextPoint, float* o_qOrientation, float i_fTValue, float* o_vSplinePosition);
  /// Banks the enemy into its turns: the change of its Y angle since the last call builds the roll,
  /// which is clamped and decays by 3 % a call; the roll turns io_qDesiredQuat about its Z axis.
  void ApplyTilt(float* io_qDesiredQuat);
  /// The camera spline's current value plus that many seconds of its travel; 0 without a spline.
  float CameraTValue(float i_fSeconds) const;

  CPropFlyingEnemy* m_pxEnemy = nullptr;
  CPropCharacter* m_pxTarget = nullptr;
  CSplineCamera* m_pxCamera = nullptr;
};

class CFlyingStateInitAttack : public CFlyingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  TBVector m_vDesiredPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  TBVector m_vLastCheckPos = {0.0f, 0.0f, 0.0f, 1.0f};
  TBQuaternion m_qDesiredOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
  TBQuaternion m_qMoveOrientation = {0.0f, 0.0f, 0.0f, 1.0f};
  int m_boStartedMoving = 0;
  float m_fRecheckTimer = 0.0f;
  float m_fLastCheckDist = 0.0f;
};

class CFlyingStateMatchSpeed : public CFlyingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// The next interval: the enemy's mean plus a random share of its spread, centred on the mean.
  void GenerateShootTime();
  /// Counts the interval down and fires at its end.
  void UpdateFiring();
  int m_boShooter = 0;
  float m_fShootTimer = 0.0f;
  float m_fTimeToMatchSpeed = 0.0f;
};

class CFlyingStateCharge : public CFlyingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fChargingTime = 0.0f;
  float m_fCurrentVel = 0.0f;
  TBVector m_vMovingVec = {0.0f, 0.0f, 0.0f, 1.0f};
  TBVector m_vDirVec = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CFlyingStateDeath : public CFlyingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boFinalAnim = 0;
  float m_fTimeInState = 0.0f;
  float m_fFallSpeed = 0.0f;
};

class CFlyingStateTrackSpline : public CFlyingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// Counts the interval down and, at its end, fires at main character 0.
  void UpdateFiring();
  /// Puts the enemy at spline distance t (a restored game).
  void ResetTime(float t);
  float m_fTime = 0.0f;
  float m_fShootTime = 100.0f;
};

struct CFlyingHoverEnemyStates {
  CFlyingStateInitAttack xInitAttack;
  CFlyingStateMatchSpeed xMatchSpeed;
  CFlyingStateCharge xCharge;
  CFlyingStateDeath xDeath;
};

struct CFlyingSplineEnemyStates {
  CFlyingStateTrackSpline xTrackSpline;
  CFlyingStateDeath xDeath;
};
