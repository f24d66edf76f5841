// The small enemies of the giant sections, where the player is the giant villain: helicopters that lift
// off or wait, approach, circle the giant at head height and fire, and ground vehicles that drive a
// spline towards the giant and fire rockets from a turret; and the collision cylinder that passes every
// hit it takes on to the player. All positions are taken against main character 0.
#pragma once
#include "CEnemyStateSystem.h"
#include "Game/Util_CState.h"
#include "Props/CPropCharacter.h"

class CFSoundResource;
class CPropGiantNimbrelEnemy;
class CPropGiantNimbrelVehicleEnemy;
class CSplineManager;
struct _TFNodeInstancePtr;

enum EGiantNimbrelTakeoffStates {
  ETAKEOFF_STATE_RUMBLE = 0,
  ETAKEOFF_STATE_START = 1,
  ETAKEOFF_STATE_TAKEOFF = 2,
  ETAKEOFF_STATE_END = 3,
};

/// A helicopter keeps to this height above the player, is heard within this distance, and sways by this
/// much while it hovers.
extern const float GIANT_NIMBREL_HELI_HEIGHT_ABOVE_TARGET;
extern const float GIANT_NIMBREL_HELI_HEARING_RANGE;
extern const float GIANT_NIMBREL_HELI_SWAY;
/// Seconds between a hovering helicopter's shots.
extern const float GIANT_NIMBREL_HELI_SHOT_INTERVAL;

class CGiantNimbrelEnemyState : public Util_CState {
 public:
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  void Update() override {}
  void LoseFocus() override {}
  /// Main character 0, on the first call.
  void GainFocus() override;
  /// The XZ direction to the target (normalised) and its length; 0 without a target.
  float ToTarget(float* o_vDirection) const;

  CPropGiantNimbrelEnemy* m_pxEnemy = nullptr;
  CPropCharacter* m_pxTarget = nullptr;
};

class CGiantNimbrelEnemyHeliIdle : public CGiantNimbrelEnemyState {
 public:
  void Update() override;
};

class CGiantNimbrelEnemyHeliApproach : public CGiantNimbrelEnemyState {
 public:
  void Update() override;
};

class CGiantNimbrelEnemyHeliTakeoff : public CGiantNimbrelEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  EGiantNimbrelTakeoffStates m_eTakeoffState = ETAKEOFF_STATE_RUMBLE;
  float m_fRumbleTime = 0.0f;
};

class CGiantNimbrelEnemyHover : public CGiantNimbrelEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// A shot every 4 s of the timer.
  void FireShots();
  float m_fShootTimer = 0.0f;
  float m_fSwayCycle = 0.0f;
};

class CGiantNimbrelEnemyExplode : public CGiantNimbrelEnemyState {
 public:
  /// Locks the state system: nothing follows an explosion.
  void GainFocus() override;
  void Update() override;
};

class CGiantNimbrelEnemyVehicleIdleAndTrackSpline : public CGiantNimbrelEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// The turret's shots while the vehicle drives.
  virtual void ProcessMovingShots();
  TBVector m_vChasePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  TBQuaternion m_qChaseOrient = {0.0f, 0.0f, 0.0f, 1.0f};
  int m_boRangeStopped = 0;
  CPropGiantNimbrelVehicleEnemy* m_pxCastEnemy = nullptr;
};

class CGiantNimbrelEnemyVehicleFire : public CGiantNimbrelEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fGunTurnAngle = 0.0f;
  CPropGiantNimbrelVehicleEnemy* m_pxCastEnemy = nullptr;
};

class CPropGiantNimbrelEnemy : public CPropCharacter {
 public:
  CPropGiantNimbrelEnemy();
  ~CPropGiantNimbrelEnemy() override;
  /// Last pass: the character controller, standing.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// The defeated flag and graphic status, then the graphic status again.
  int UserFunction1(void* i_pParms) override;
  /// Reads that record; a record cut short is refused with a logged error.
  int UserFunction2(void* i_pParms) override;
  /// The state change of the frame, and the wanted motion into the character's input velocity.
  void PostUpdate() override;
  virtual void ExplodeAndRemove() {}
  /// The explosion at the enemy, then hidden, disabled and out of the simulation.
  void Explode(unsigned int i_nEffectCRC);

  float m_fActivationRadius;
  CEnemyStateSystem m_xStateSystem;
};

struct CGiantNimbrelHelicopterStates {
  CGiantNimbrelEnemyHeliIdle m_xIdle;
  CGiantNimbrelEnemyHeliApproach m_xApproach;
  CGiantNimbrelEnemyHeliTakeoff m_xTakeoff;
  CGiantNimbrelEnemyHover m_xHover;
  CGiantNimbrelEnemyExplode m_xExplode;
};

class CPropGiantNimbrelHelicopter : public CPropGiantNimbrelEnemy {
 public:
  CPropGiantNimbrelHelicopter();
  ~CPropGiantNimbrelHelicopter() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The height it keeps above the player and its looping sound while it is within hearing.
  void Update() override;
  /// Disabling also silences it.
  void EnableNode(int i_nEnable) override;
  int UserFunction1(void* i_pParms) override;
  /// The base record; the helicopter waits in Idle again.
  int UserFunction2(void* i_pParms) override;
  /// The wanted motion goes to the body.
  void PostUpdate() override;
  /// One player projectile brings it down.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void ExplodeAndRemove() override;
  void StopLoopingSound();

  CGiantNimbrelHelicopterStates m_xStates;
  unsigned int m_nExplodeEffectCRC;
  int m_boDueForTakeoff;
  float m_fDesiredHeight;
  float m_fOffsetFromDesired;
  float m_fMinRange, m_fMaxRange;
  float m_fHoverDistance;
  float m_fHoverAngle;
  CFSoundResource* m_pxLoopingSound;
};

class CPropGiantNimbrelVehicleEnemy : public CPropGiantNimbrelEnemy {
 public:
  CPropGiantNimbrelVehicleEnemy();
  ~CPropGiantNimbrelVehicleEnemy() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base update, then the turret's orientation.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// The base record and the spline's; the vehicle starts again from its spline's start.
  int UserFunction2(void* i_pParms) override;
  /// A player projectile, stomp or general hit destroys it.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void ExplodeAndRemove() override;
  /// Turns the turret towards the player; 1 when it faces the player.
  int TrackTurret();
  /// The actor node "rocket_base"; without it the turret neither turns nor fires on the move.
  int FixupTurretNode();

  float m_fReloadTime;
  float m_fTrackSpeed;
  int m_boRotateTurret;
  int m_boMovingShots;
  unsigned int m_nExplodeEffectCRC;
  _TFNodeInstancePtr* m_pxTurretNode;
  TBQuaternion m_qTurretOrientation;
  float m_fFireTime;
  CGiantNimbrelEnemyVehicleIdleAndTrackSpline m_xIdleAndTrack;
  CGiantNimbrelEnemyVehicleFire m_xFire;
  CGiantNimbrelEnemyExplode m_xExplode;
  CSplineManager* m_pxSplineManager;
};

class CPropGiantNimbrelCollisionCylinder : public CPropBase {
 public:
  ~CPropGiantNimbrelCollisionCylinder() override {}
  /// The prop's record, then the cylinder's collision groups.
  void ParseNode(CFMode_World* i_pxWorld) override;
  /// Passes the hit on to main character 0 unchanged; its answer.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
};
