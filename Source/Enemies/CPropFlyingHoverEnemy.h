// The hover enemy: waits in place, swoops onto a station held ahead of the camera on the camera's
// spline, keeps pace there (shooting, when it is a shooter), then charges off and vanishes. It can be
// shot down.
#pragma once
#include "CFlyingEnemyStates.h"
#include "CPropFlyingEnemy.h"

class CFWorldNodeSpline;

class CPropFlyingHoverEnemy : public CPropFlyingEnemy {
 public:
  CPropFlyingHoverEnemy();
  ~CPropFlyingHoverEnemy() override;

  /// First pass: the settings; last pass: hidden and waiting at its load place, breathing.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// The defeated flag and the node flags.
  int UserFunction1(void* i_pParms) override;
  /// A restored hover enemy waits hidden to be started again; a record cut short is refused (logged).
  int UserFunction2(void* i_pParms) override;
  /// Nothing while dying; else the damage comes off the health: dead at 0 or below, else "hit" plays.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;
  EPropBaseType GetType() override { return EPROPBASE_FLYING_ENEMY; }
  /// Shown, enabled, in the simulation and waiting in Init Attack.
  void StartAttack() override;
  int IsDying() override;

  float m_fDistanceFromCenter;
  float m_fAngleFromCenter;
  float m_fSpeedMatchTime;
  float m_fTimeToSpline;
  float m_fCurrentTime;
  float m_fCombatDistance;
  float m_fTriggerDistance;
  float m_fShootTimer;
  float m_fShootVariation;
  int m_boShooter;
  int m_boAutoTrigger;
  TBVector m_vStartPosition;
  TBQuaternion m_qStartOrientation;
  CFWorldNodeSpline* m_pxAttackSpline;
  CFlyingHoverEnemyStates m_xStates;
};
