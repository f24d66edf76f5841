// The ramming enemy: a charging brute. It idles until the player comes within sight, turns to face the
// player, revs for a second and charges in a straight line for at least 800 units, then turns and
// charges again. A sprint knocks it back and dazes it for a second; nothing else touches it.
#pragma once
#include "CPropPlatformEnemy.h"
#include "Game/Util_CState.h"
#include "qexp_RammingEnemy.h"

class CPropRammingEnemy;

enum ERammingEnemyAnims {
  ERAMMING_ENEMY_ANIM_IDLE = 0,
  ERAMMING_ENEMY_ANIM_BORED = 1,
  ERAMMING_ENEMY_ANIM_CHARGE = 2,
  ERAMMING_ENEMY_ANIM_DAZED = 3,
  ERAMMING_ENEMY_ANIM_WALK = 4,
  ERAMMING_ENEMY_ANIM_DIE = 5,
  ERAMMING_ENEMY_ANIM_NOOF = 6,
};

/// The shortest charge, its top speed (per update), the seconds it revs first, and how long a sprint
/// dazes it.
extern const float RAMMING_ENEMY_MIN_CHARGE_DISTANCE;
extern const float RAMMING_ENEMY_CHARGE_SPEED;
extern const float RAMMING_ENEMY_CHARGE_COUNTDOWN;
extern const float RAMMING_ENEMY_DAZE_TIME;

class CRammingEnemyState : public Util_CState {
 public:
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  void Update() override {}
  void GainFocus() override {}
  CPropRammingEnemy* m_pxEnemy = nullptr;
  CPropCharacter* m_pxTarget = nullptr;
};

class CRammingStateIdle : public CRammingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  void GenerateIdleTime();
  float m_fTimeIdle = 0.0f;
};

class CRammingStateDaze : public CRammingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fDazeTimer = 0.0f;
  float m_vLaunchVector[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CRammingStateCharge : public CRammingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_vChargeDir[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_vDesiredVel[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fChargeDist = 0.0f;
  float m_fCountdownTimer = 0.0f;
  float m_fCurrentSpeed = 0.0f;
};

class CRammingStateTurn : public CRammingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

struct CRammingEnemyStates {
  CRammingStateIdle xRammingIdle;
  CRammingStateDaze xRammingDaze;
  CRammingStateCharge xRammingCharge;
  CRammingStateTurn xRammingTurn;
};

class CPropRammingEnemy : public CPropPlatformEnemy {
 public:
  CPropRammingEnemy();
  ~CPropRammingEnemy() override;

  /// First pass: the sight range; last pass: the four states, starting in Idle.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The platform enemy's post-update, then a second state change, so that a state that asks for
  /// another as it takes over hands over within the frame.
  void PostUpdate() override;
  /// Only a sprint counts: knocked back and dazed.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override { return EPROPBASE_RAMMING_ENEMY; }
  void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) override;
  void CreateAnimLookups() override;

  float m_fSightRange;
  float m_vLaunchAngle[4];
  CRammingEnemyStates m_xStates;
};
