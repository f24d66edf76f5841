// The spitting enemy: a stationary enemy that hides, pops up at intervals, faces the player, spits when
// the player is in sight (the shot itself is an animation-event action), taunts and hides again. Only
// an enemy projectile hurts it.
#pragma once
#include "CPropPlatformEnemy.h"
#include "Game/Util_CState.h"
#include "qexp_SpittingEnemy.h"

class CPropSpittingEnemy;

enum ESpittingEnemyAnims {
  ESPITTING_ENEMY_ANIM_HIDE = 0,
  ESPITTING_ENEMY_ANIM_STAND = 1,
  ESPITTING_ENEMY_ANIM_HIDING = 2,
  ESPITTING_ENEMY_ANIM_ATTACK = 3,
  ESPITTING_ENEMY_ANIM_LOOKABOUT = 4,
  ESPITTING_ENEMY_ANIM_TAUNT = 5,
  ESPITTING_ENEMY_ANIM_TAUNT_START = 6,
  ESPITTING_ENEMY_ANIM_TAUNT_END = 7,
  ESPITTING_ENEMY_ANIM_GET_HIT = 8,
  ESPITTING_ENEMY_ANIM_DEATH = 9,
  ESPITTING_ENEMY_ANIM_HIT_DEATH = 10,
  ESPITTING_ENEMY_ANIM_NOOF = 11,
};

/// The longest first wait, and how long it taunts once it has shown itself.
extern const float SPITTING_ENEMY_FIRST_WAIT_MAX;
extern const float SPITTING_ENEMY_TAUNT_TIME;

class CSpittingEnemyState : public Util_CState {
 public:
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  /// Starts the animation and notes whether it has ended (the first update it no longer plays).
  void Play(int anim, EFAnimLoopStyle loop);
  int Ended(int anim) const;
  CPropSpittingEnemy* m_pxEnemy = nullptr;
  CPropCharacter* m_pxTarget = nullptr;
};

class CSpittingStateAppear : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

class CSpittingStateIdle : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boEndingTaunt = 0;
  float m_fIdleTimer = 0.0f;
  int m_boInit = 1;
};

class CSpittingStateHide : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boAnimating = 0;
  float m_fHideTimer = 0.0f;
};

class CSpittingStateFire : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

class CSpittingStateLookAround : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

class CSpittingStateGetHit : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

class CSpittingStateDeath : public CSpittingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

struct CSpittingEnemyStates {
  CSpittingStateAppear xAppear;
  CSpittingStateIdle xIdle;
  CSpittingStateHide xHide;
  CSpittingStateFire xFire;
  CSpittingStateLookAround xLookAround;
  CSpittingStateGetHit xGetHit;
  CSpittingStateDeath xDeath;
};

class CPropSpittingEnemy : public CPropPlatformEnemy {
 public:
  CPropSpittingEnemy();
  ~CPropSpittingEnemy() override;

  /// First pass: hide time and sight range; last pass: the states, a first hidden wait, and the
  /// body's collision groups.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// Saved as dead while its death plays; then the platform enemy's record.
  int UserFunction1(void* i_pParms) override;
  /// The platform enemy's record; then gone when defeated, else a fresh hidden wait.
  int UserFunction2(void* i_pParms) override;
  /// Only an enemy projectile counts, one health each.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  /// Dead at no health, else ducks from the hit.
  void RecheckHealth() override;
  void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) override;
  void CreateAnimLookups() override;
  CECSpittingEnemy* SpittingEnemyInfo() const;

  int m_boHiding;
  int m_boAllowVerticalShots;
  float m_fSightRangeSqr;
  float m_fHideTime;
  CSpittingEnemyStates m_xStates;
};
