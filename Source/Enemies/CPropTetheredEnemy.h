// The tethered enemy: chained to a peg, it charges a player who comes within the chain's length,
// bites, chases as far as the chain allows and goes home when the player escapes. The player cannot
// hurt it; a butt bounce, a charge that yanks the chain or a second of puffing dazes it, and a script
// action blows it up.
#pragma once
#include "CPropPlatformEnemy.h"
#include "Game/Util_CState.h"
#include "qexp_TetheredEnemy.h"

class CChainEffect;
class CPropTetheredEnemy;
struct _TBSimulation;
struct _TBSimulationContact;

enum ETetheredEnemyAnims {
  ETETHERED_ENEMY_ANIM_BREATHE = 0,
  ETETHERED_ENEMY_ANIM_MOVE = 1,
  ETETHERED_ENEMY_ANIM_MOVEFAST = 2,
  ETETHERED_ENEMY_ANIM_CHOKE = 3,
  ETETHERED_ENEMY_ANIM_ROCK = 4,
  ETETHERED_ENEMY_ANIM_GETUP = 5,
  ETETHERED_ENEMY_ANIM_NOOF = 6,
};

enum ETetheredDazedStates {
  ETETHERED_DAZE_CHOKING = 0,
  ETETHERED_DAZE_LOOPROCK = 1,
  ETETHERED_DAZE_GETUP = 2,
};

/// Seconds of body contact after which the player is thrown off, and of puffing that dazes it.
extern const float TETHERED_ENEMY_CONTACT_TIME;
extern const float TETHERED_ENEMY_BLOWN_TIME;

class CTetheredEnemyState : public Util_CState {
 public:
  void Setup(const char* name, Util_CStateSystem* stateSystem) override;
  /// The target taken again when it is not known yet.
  void GainFocus() override;
  void Update() override {}
  void LoseFocus() override {}
  /// The XZ squared distance from the enemy to the target.
  float DistanceSquaredToPlayer() const;
  /// Starts entry anim of the enemy's table, and whether that animation has ended.
  void Play(int anim, EFAnimLoopStyle loop);
  int Ended(int anim) const;
  /// Stands it still ((0, 0, 0, 1) as the velocity).
  void Stop();
  /// Turns it at once to face along the direction, flattened.
  void Face(const float* direction);
  CPropTetheredEnemy* m_pxEnemy = nullptr;
  CFWorldNode* m_pxTarget = nullptr;
};

class CTetherStateIdleAtStart : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int InChargeRange() const;
  float m_fPlayIdleTimer = 0.0f;
};

class CTetherStateIdleAtRange : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_fIdleTimer = 0.0f;
};

class CTetherStateChase : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  /// The velocity the chain allows for the one wished for.
  void FindPossibleVelocity(float* desired, float* out);
  void PlayCorrectAnim(float* velocity);
  void CheckPlayerRange(float dist);
  int m_boAtTetherLength = 0;
  int m_boMoving = 0;
};

class CTetherStateCharge : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  int AtPlayer() const;
  float m_vChargeDir[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fSightRange = 0.0f;
};

class CTetherStateBite : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
};

class CTetherStateDaze : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  ETetheredDazedStates m_eDazeState = ETETHERED_DAZE_CHOKING;
  float m_fRockLoopTime = 0.0f;
  float m_vVel[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CTetherStateReturn : public CTetheredEnemyState {
 public:
  void GainFocus() override;
  void Update() override;
  float m_vReturnVec[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct CTetheredEnemyStates {
  CTetherStateIdleAtStart xTetherIdleAtStart;
  CTetherStateIdleAtRange xTetherIdleAtRange;
  CTetherStateChase xTetherChase;
  CTetherStateCharge xTetherCharge;
  CTetherStateBite xTetherBite;
  CTetherStateDaze xTetherDaze;
  CTetherStateReturn xTetherReturn;
};

class CPropTetheredEnemy : public CPropPlatformEnemy {
 public:
  CPropTetheredEnemy();
  ~CPropTetheredEnemy() override;

  /// First pass: the class's settings; last pass: the states, home, the contact callback, Idle At Start.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The platform enemy's update; then a second of accumulated puffing dazes it.
  void Update() override;
  /// With a chain, the prop's bounds grown by the chain's length on every side.
  int CalculateBounds() override;
  /// The platform enemy's record; then the chain shown like the enemy.
  int UserFunction2(void* i_pParms) override;
  void Render_Midground(TFRoomViewInfo* roomView) override;
  /// Never hurt: puffs add up, butt bounces daze, and while dazed every attacker rebounds.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  void PlayAnimByEnum(int i_nEnumElement, EFAnimLoopStyle i_eLoopStyle) override;
  void CreateAnimLookups() override;

  /// Blown up for good: the pop effect, then hidden, disabled and out of the simulation.
  void Explode();
  /// The body's contact callback: 0.2 s of touching the player throws the player off.
  static int TetheredContactCallback(_TBSimulation* sim, _TBBody* body, _TBBody* body2, _TBSimulationContact* contact,
                                     int n);
  /// Notes a frame of contact with the player; throws the player off once it has lasted long enough.
  void ContactWithPlayer(CPropBase* player);
  int IsDazed() const;
  CECTetheredEnemy* TetheredEnemyInfo() const;

  CChainEffect* m_pxChain;
  CPropBase* m_pxPeg;
  float m_fSightRange;
  float m_vAttackPosition[4];
  float m_vStartPosition[4];
  float m_fContactTime;
  CTetheredEnemyStates m_xStates;
  float m_fBlownTime;
  float m_fTetherLength;
  float m_fAttackSpeed;
  unsigned int m_nDeathEffectCRC;
};
