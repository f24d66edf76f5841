// The ten states of the patrolling enemy: how it enters the level, patrols (a spline, random routes over
// a navigation mesh, or standing), attacks, keeps its distance, staggers, dies and freezes. A state
// never moves the enemy itself: it writes the moving transform's velocity (x and z) and the next
// transform's orientation, which the enemy hands to its character controller after the update.
#pragma once
#include "Game/Util_CState.h"
#include "bMaths/mathsTypes.h"

class CPropCharacter;
class CPropPatrollingEnemy;

/// Within this distance of a knot or route point, the walk goes on to the next one.
extern const float PATROL_POINT_REACHED_DISTANCE;
/// The chance, each time one is rolled, of a random idle animation.
extern const float PATROL_IDLE_CHANCE;

class CPatrollingEnemyState : public Util_CState {
 public:
  CPatrollingEnemyState() : m_boIdlePlaying(0), m_nPreviousCRC(0), m_pxEnemy(nullptr), m_pxTarget(nullptr) {}
  ~CPatrollingEnemyState() override {}
  /// The state system's set-up, then the owner taken from the system.
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  void Update() override {}
  void LoseFocus() override {}
  /// The target taken when not yet known; no idle playing.
  void GainFocus() override;

  /// Turns towards the point and walks at the velocity; the horizontal distance left minus the velocity.
  float TravelAndFacePosition(float i_fVelocity, float* i_vPosition);
  /// One chance in five of an "idle" animation (enemies with idles only); 1 when it was rolled.
  int GenerateIdleAnimation();
  /// While the idle plays the enemy stands (1); when it has ended the earlier animation resumes (0).
  int ProcessIdleAnimation();
  /// The travel speed: running or patrolling.
  float Speed() const;
  /// The enemy has seen the player off its bounding area for more than half a second.
  int OutOfBounds() const;

  int m_boIdlePlaying;
  unsigned int m_nPreviousCRC;
  CPropPatrollingEnemy* m_pxEnemy;
  CPropCharacter* m_pxTarget;
};

class CPatrollingStateEntry : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boRequiresBoundedNav = 0;
  TBVector m_vTargetPos = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CPatrollingStateIdle : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fIdleTime = 0.0f;
};

class CPatrollingStateAttack : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  void Navigate();
  void NavigateUsingNavMesh();
  void NavigateTowardsPlayer();
  void WaitForAttack();
  void Attack();
  /// Starts a swing: the wind-up plays.
  void ChangeToAttack();
  /// Asks for a route round what blocks the way once the enemy has not got on for a second.
  void CheckForRouteFind(float dist);

  int m_boAttacking = 0;
  int m_boWaiting = 0;
  int m_boPreAttack = 0;
  int m_boPostAttack = 0;
  int m_boNavigatingMesh = 0;
  float m_fTimeUnableToGetToPlayer = 0.0f;
  int m_nNextPositionNum = 0;
  float m_fPostAttackDelay = 0.0f;
  float m_fIdleTime = 0.0f;
  TBVector m_vLastPos = {0.0f, 0.0f, 0.0f, 1.0f};
};

enum ERetreatEnemyState {
  ERETREATENEMYSTATE_RUN = 0,
  ERETREATENEMYSTATE_CHARGE = 1,
  ERETREATENEMYSTATE_IDEAL = 2,
  ERETREATENEMYSTATE_STUCK = 3,
  ERETREATENEMYSTATE_NOOF = 4,
};

class CPatrollingStateRetreat : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// The squared 3D distance to the target.
  float GetDistSquaredFromTarget() const;
  void ChangeToRetreatState(ERetreatEnemyState s);

  ERetreatEnemyState m_eRetreatState = ERETREATENEMYSTATE_IDEAL;
  float m_fTimeInCharge = 0.0f;
  TBVector m_vLastPos = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fTimeNearLastPos = 0.0f;
};

class CPatrollingStateSpline : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_nNextNode = 0;
  int m_nNodeIncrement = 1;
};

class CPatrollingStateRandomNav : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// Walks a new random route from its first inner point.
  void ResetRoute();
  int m_nNextPositionNum = 0;
};

class CPatrollingStateHit : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int m_boBlownAnim = 0;
  float m_fBlownTime = 0.0f;
};

class CPatrollingStateDeath : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fDeathTime = 0.0f;  // nothing reads these: the enemy's dead time counts
  float m_fFadeTime = 0.0f;
};

class CPatrollingStateIced : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  void LoseFocus() override;
};

class CPatrollingStateIceDeath : public CPatrollingEnemyState {
 public:
  void GainFocus() override;
};

struct CPatrollingEnemyStates {
  CPatrollingStateEntry xEntry;
  CPatrollingStateIdle xIdle;
  CPatrollingStateAttack xAttack;
  CPatrollingStateRetreat xRetreat;
  CPatrollingStateSpline xPatrol;
  CPatrollingStateRandomNav xRandomPatrol;
  CPatrollingStateHit xHit;
  CPatrollingStateDeath xDeath;
  CPatrollingStateIced xIced;
  CPatrollingStateIceDeath xIceDeath;
};
