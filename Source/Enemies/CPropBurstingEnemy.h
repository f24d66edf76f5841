// The bursting enemy: a patrolling enemy that does not fight. With the player in range it inflates a
// bubble and follows the player; four seconds later, or at once when the player hits it, it bursts and
// hits everything within 300 units, other bursting enemies included, so that they can chain.
#pragma once
#include "CPropPatrollingEnemy.h"
#include "qexp_BurstingEnemy.h"

class CFWorldNodeParticleSystem;
class CPropBurstingEnemy;
struct _TBActorNodeInstance;

enum EBurstingEnemyAnims {
  EBURSTING_ENEMY_ANIM_IDLE = 0,
  EBURSTING_ENEMY_ANIM_WALK = 1,
  EBURSTING_ENEMY_ANIM_RUN = 2,
  EBURSTING_ENEMY_ANIM_ATTACK_MELEE = 3,
  EBURSTING_ENEMY_ANIM_HIT = 4,
  EBURSTING_ENEMY_ANIM_HIT_BIG = 5,
  EBURSTING_ENEMY_ANIM_ATTACK_START = 6,
  EBURSTING_ENEMY_ANIM_IDLEINFLATE = 7,
  EBURSTING_ENEMY_ANIM_STARTINFLATE = 8,
  EBURSTING_ENEMY_ANIM_KABOOOOOOOOM = 9,
  EBURSTING_ENEMY_ANIM_BURSTING_NOOF = 10,
};

/// Seconds of inflating before the burst, the bubble's full size, and the burst's reach.
extern const float BURSTING_ENEMY_FUSE_TIME;
extern const float BURSTING_ENEMY_MAX_BUBBLE_SIZE;
extern const float BURSTING_ENEMY_EXPLOSION_RADIUS;
/// The wobble an inflation starts, and how fast it dies away (per sixtieth).
extern const float BURSTING_ENEMY_WOBBLE_SIZE;
extern const float BURSTING_ENEMY_WOBBLE_DECAY;

class CBurstingEnemyStateExplode : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

class CBurstingEnemyStateInflate : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fKaboomScale = 0.0f;
  float m_fExplodeTime = 0.0f;
  int m_boMoving = 0;
  int m_boStartInflate = 0;
};

struct CBurstingEnemyStates {
  CBurstingEnemyStateExplode xExplode;
  CBurstingEnemyStateInflate xInflate;
};

class CPropBurstingEnemy : public CPropPatrollingEnemy {
 public:
  CPropBurstingEnemy();
  ~CPropBurstingEnemy() override;

  /// First pass: the explosion effect child; last pass: the two extra states.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The patrolling update; then the "bubble" node, once the actor has an instance.
  void Update() override;
  /// The wobble, the character, then the bubble sprite while it is shown.
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) override;
  float GetTurnSpeed() override;
  void CreateAnimLookups() override;
  /// Starts inflating (1); refused while the bubble shows, once defeated, or (unless forced) with the
  /// player off the bounding area.
  int ChangeToAttack(int boForceAttackState) override;

  /// The bubble's base size becomes the inflation's and it wobbles afresh.
  void Inflate();
  /// The burst: the effect, and an explosion hit on everything within reach.
  void Explode();
  /// The bubble's drawn size this frame: the base size plus the wobble.
  float BubbleSize() const;

  int m_boShowBubble;
  float m_fFuseTimer;
  float m_fCurrentBubbleSize;
  float m_fBubbleWobbleOffset;
  float m_fBubbleWobbleSize;
  _TBActorNodeInstance* m_pxExplodanode;
  CBurstingEnemyStates* m_pxBurstingStates;
  CFWorldNodeParticleSystem* m_pxExplodeEffect;
};
