// The armoured enemy: a patrolling enemy behind a shield. Ordinary attacks bounce off; a sprint or a butt
// bounce stuns it (or, when super-armoured, only knocks it back), and while stunned melee hits from in
// front count, one health each. Its shield slam is an animation-event action.
#pragma once
#include "CPropPatrollingEnemy.h"
#include "qexp_ArmouredEnemy.h"

enum EArmouredEnemyAnims {
  EARMOURED_ENEMY_ANIM_IDLE = 0,
  EARMOURED_ENEMY_ANIM_WALK = 1,
  EARMOURED_ENEMY_ANIM_RUN = 2,
  EARMOURED_ENEMY_ANIM_ATTACK_MELEE = 3,
  EARMOURED_ENEMY_ANIM_HIT = 4,
  EARMOURED_ENEMY_ANIM_HIT_BIG = 5,
  EARMOURED_ENEMY_ANIM_ATTACK_START = 6,
  EARMOURED_ENEMY_ANIM_BLOWN = 7,
  EARMOURED_ENEMY_ANIM_IDLE_GUARD = 8,
  EARMOURED_ENEMY_ANIM_TURN_GUARD = 9,
  EARMOURED_ENEMY_ANIM_SHIELD_BLOCK = 10,
  EARMOURED_ENEMY_ANIM_DEATH = 11,
  EARMOURED_ENEMY_ANIM_STUN_START = 12,
  EARMOURED_ENEMY_ANIM_STUN = 13,
  EARMOURED_ENEMY_ANIM_STUN_END = 14,
  EARMOURED_ENEMY_ANIM_ARMOURED_NOOF = 15,
};

enum EArmouredEnemyStunState {
  EARMOURED_ENEMY_STUN_START = 0,
  EARMOURED_ENEMY_STUN = 1,
  EARMOURED_ENEMY_STUN_END = 2,
};

/// Seconds of the looping stun, and the last of them in which the stunned effect is out.
extern const float ARMOURED_ENEMY_STUN_TIME;
extern const float ARMOURED_ENEMY_STUN_EFFECT_OFF_TIME;
/// Seconds a super-armoured enemy is pushed back before it attacks.
extern const float ARMOURED_ENEMY_KNOCKBACK_TIME;

class CPropArmouredEnemy;

class CArmouredStateStunned : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  void LoseFocus() override;
  CPropArmouredEnemy* Armoured() const;
  EArmouredEnemyStunState m_eStunState = EARMOURED_ENEMY_STUN_START;
  float m_fStunTime = 0.0f;
};

class CArmouredStateDeath : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boStartHit = 0;
};

class CSuperArmouredStateKnockback : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boStartHit = 0;
  float m_fTimeInState = 0.0f;
};

struct CArmouredEnemyStates {
  CArmouredStateStunned xStun;
  CArmouredStateDeath xDeath;
  CSuperArmouredStateKnockback xKnockBack;
};

class CPropArmouredEnemy : public CPropPatrollingEnemy {
 public:
  CPropArmouredEnemy();
  ~CPropArmouredEnemy() override;

  /// First pass: turn speed, super armour and the stunned effect; last pass: the three extra states.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void RecheckHealth() override;
  /// The platform enemy's form: this enemy rides no attachment.
  void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) override;
  float GetTurnSpeed() override;
  void CreateAnimLookups() override;
  /// While stunned only notes the wish to attack (0); otherwise the patrolling enemy's.
  int ChangeToAttack(int boForceAttackState) override;
  int ChangeToRetreat() override;

  /// Asks for the armoured death; when accepted the machine locks and the enemy counts as defeated.
  void RequestDeath();
  int IsStunned() const;
  CECArmouredEnemy* ArmouredEnemyInfo() const;

  int m_boVulnerable;
  int m_boSuperArmoured;
  unsigned int m_nShieldSmashEffectCRC;
  CArmouredEnemyStates* m_pxArmouredStates;
  float m_fTurnSpeed;
  /// The effect subtree shown while stunned (the class's stunnedEffect), or null.
  CFWorldNode* m_pxStunnedEffect;
};
