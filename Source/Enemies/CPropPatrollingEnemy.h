// The patrolling enemy: the foot soldier of the platform levels. It walks a patrol (a spline, looping or
// bouncing; random routes over a navigation mesh; or standing guard), notices the player within its
// attack range and then joins the level's attack priority list (or, costing no attack points, attacks
// by itself). It hurts the player by touch and with its melee hit node, staggers under the player's
// hits, may ride an attachment that it falls off when hit, may wear up to three armour pieces, can be
// frozen, and pops when it dies: an effect, a sound, an objective ticked and pickups dropped.
#pragma once
#include "CPatrollingEnemyStates.h"
#include "CPropPlatformEnemy.h"
#include "LevelObjects/CTriggerBoxBase.h"
#include "qexp_PatrollingEnemy.h"

class CFWorldNodeSpline;
class CNavMeshBase;
class CPropEnemyAttachment;
class CPropMeleeEnemyArmour;
class CFFunctionActionParms;
struct _TBSimulation;
struct _TBSimulationCollision;
struct _TFNavMeshRoute;
struct _TFNodeInstancePtr;

enum EPatrollingEnemyAnims {
  EPATROLLING_ENEMY_ANIM_IDLE = 0,
  EPATROLLING_ENEMY_ANIM_WALK = 1,
  EPATROLLING_ENEMY_ANIM_RUN = 2,
  EPATROLLING_ENEMY_ANIM_ATTACK_MELEE = 3,
  EPATROLLING_ENEMY_ANIM_HIT = 4,
  EPATROLLING_ENEMY_ANIM_HIT_BIG = 5,
  EPATROLLING_ENEMY_ANIM_ATTACK_START = 6,
  EPATROLLING_ENEMY_ANIM_BLOWN = 7,
  EPATROLLING_ENEMY_ANIM_NOOF = 8,
};

/// Points of a route through the navigation mesh.
#define PATROLLING_ENEMY_ROUTE_POINTS 20
/// Armour pieces one enemy wears at most.
#define PATROLLING_ENEMY_MAX_ARMOUR 3
/// Height above the "headtop" node at which the spotted-player effect shows.
extern const float NME_SPOT_PLAYER_Y_OFFSET;
/// Seconds after death at which a body pops by itself, and after which a touch pops it.
extern const float PATROLLING_ENEMY_POP_TIME;
extern const float PATROLLING_ENEMY_TOUCH_POP_TIME;
/// Seconds of invulnerability after a damaging hit, and without an own attack after a hold.
extern const float PATROLLING_ENEMY_INVULNERABLE_TIME;
extern const float PATROLLING_ENEMY_FRIENDLY_TIME;
/// Knock-back speed of a hit and push of a touch.
extern const float PATROLLING_ENEMY_HIT_FORCE;
extern const float PATROLLING_ENEMY_CONTACT_FORCE;
/// The hold flag that means enemies are held.
#define PATROLLING_ENEMY_HOLD_FLAG 0x40000000u

class CPropPatrollingEnemy : public CPropPlatformEnemy {
 public:
  CPropPatrollingEnemy();
  ~CPropPatrollingEnemy() override;

  // --- World-node operations ---
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void Reset() override;
  /// The platform enemy's record, then the enemy back in its first state.
  int UserFunction2(void* i_pParms) override;
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void PrepareForHoldState(unsigned int i_nIsHeld) override;
  void RecheckHealth() override;
  void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) override;
  float GetTurnSpeed() override { return PLATFORM_ENEMY_TURN_SPEED; }
  void CreateAnimLookups() override;

  // --- Own virtual operations, in slot order ---
  /// Unless forced, refused (0) while the bounding area is active and the player is off it.
  virtual int ChangeToAttack(int boForceAttackState);
  virtual int ChangeToRetreat();

  int ChangeToIdle();
  /// Leaves the attack list and takes up the patrol of its type.
  int ReturnToPatrolling();
  /// Asks for the death state; when accepted, the machine locks.
  int KillEnemy();
  void IceHit(float i_fDamage);
  unsigned int GetEnumAnimCRC(int i_nEnumElement) const;
  /// The attachment falls off.
  void RemoveAttachment();
  int RegisterArmourPart(CPropMeleeEnemyArmour* i_pxArmour, unsigned int i_nNodeCRC);
  void AssignNavMesh(CNavMeshBase* i_pxNavMesh);
  /// The knot's world position with y 0; 0 for a knot outside the spline.
  int GetSplineKnotPosition(int i_nKnotNumber, float* o_vPosition);
  int GenerateRandomNavPos();
  int GenerateRouteToPoint(float* i_vPosition);
  int GenerateRouteToPoint(float* i_vPosition, _TFNavMeshZone* i_xStartZone, _TFNavMeshZone* i_xTargetZone);
  /// Route point i (an inner point only); 0 (output untouched) for any other.
  int GetNavMeshPointPos(int i_nPointNumber, float* o_vPosition);
  /// The death box's report.
  static void InTriggerBoxCallback(ETriggerState state, EPSETriggerType type, CFWorldNode* target,
                                   CFWorldNode* context, CTriggerBoxBase* trigger);
  /// The body's collision callback: touching the player, another enemy, or anything once dead.
  static int EnemyColCallback(_TBSimulation* sim, _TBBody* body, _TBBody* body2,
                              _TBSimulationCollision* collisionInfoArray, int collisions);
  /// Pops: an effect, a sound, the objective and the pickups; the enemy is disabled and hidden.
  void ExplodeAndRemove();
  /// The enemy's class when it is a patrolling enemy (or derives from one); null otherwise.
  CECPatrollingEnemy* PatrollingEnemyInfo() const;
  /// The attack list of the current level, or null.
  static class CEnemyAttackPriorityList* AttackList();
  /// Leaves the attack list when it is in it.
  void LeaveAttackList();

  TBVector m_vAdditionalVelocity;
  int m_boExcludeFromList;
  int m_boBounceOnSpline;
  TBVector m_vHitForce;
  int m_boStartHit;
  int m_boRunning;
  int m_boInList;
  float m_fPostAttackDelay;
  int m_boUseAttachment;
  int m_boDismounting;
  int m_boReadyForExplode;
  int m_boBlown;
  float m_fDeadTime;
  float m_fInvulnTime;
  float m_fFriendlyTime;
  int m_boHasIdles;
  _TFNodeInstancePtr* m_pxSpottedPlayerEffectNode;
  CTriggerCallBackData m_xTriggerCallbackData;
  unsigned int* m_pnEnemyAttachmentAnimCRCs;
  EPSEEnemyEntryType m_eEntryType;
  unsigned int m_uEntryAnimCRC;
  int m_boHeld;
  CPatrollingEnemyStates m_xStates;
  int m_boAttacking;
  unsigned int m_nDeathEffectCRC;
  CFWorldNode* m_pxContactEffect;
  unsigned int m_unContactSoundCRC;
  CPropEnemyAttachment* m_pxAttachment;
  CFWorldNodeSpline* m_pxPatrolSpline;
  CNavMeshBase* m_pxNavMesh;
  _TFNavMeshRoute* m_pxRoute;
  EPSEEnemyPatrolTypes m_ePatrolType;
  float m_fPatrolVelocity;
  float m_fAttackVelocity;
  int m_eContactReactionType;
  int m_fPriorityPoints;
  int m_nNumberPickups;
  int m_nNumberOfArmourPieces;
  CPropMeleeEnemyArmour* m_pxArmourPiece[PATROLLING_ENEMY_MAX_ARMOUR];

  static int m_snEnemiesThisWave;
  static int m_snEnemiesKilledThisWave;

 private:
  /// The player's remark on landing a hit (its class's hit speech), when there is one.
  void PlayHitSpeech();
  /// Shows the spotted-player effect over the head, when the enemy was seen this frame.
  void StartSpottedEffect();
  /// The attachment child looked up, attached and shown like the enemy.
  void LinkAttachment();
  /// Into Entry (out of the simulation, locked) with an entry type, else back to the patrol.
  void EnterFirstState();
  /// The route buffer, made on first use.
  _TFNavMeshRoute* Route();
};

/// The script action "SetupEnemyWave".
void SetupEnemyWave(CFFunctionActionParms* i_pxParms);
