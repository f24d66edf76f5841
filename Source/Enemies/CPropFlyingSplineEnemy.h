// The spline enemy: flies along a spline of its own at a set speed, shooting at the player at a fixed
// interval, and dies when anything collides with it or when it reaches the end of its spline.
#pragma once
#include "CFlyingEnemyStates.h"
#include "CPropFlyingEnemy.h"
#include "bCollision/body.h"

class CFSplineTransform;
class CFWorldNodeSpline;

class CPropFlyingSplineEnemy : public CPropFlyingEnemy {
 public:
  CPropFlyingSplineEnemy();
  /// Releases the spline transform.
  ~CPropFlyingSplineEnemy() override;

  /// Last pass: the spline, its transform, the collision callback, and Track Spline, hidden.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  /// The base update; past the spline's end the enemy dies and shuts down at once.
  void Update() override;
  /// The defeated flag, the spline distance, the node flags and the graphic status.
  int UserFunction1(void* i_pParms) override;
  /// Reads that record and puts the enemy back on its spline; a record cut short is refused (logged).
  int UserFunction2(void* i_pParms) override;
  /// The states' wanted motion into the body's velocity, or into the next position out of a simulation.
  void PostUpdate() override;
  EPropBaseType GetType() override { return EPROPBASE_FLYING_ENEMY; }
  void StartAttack() override;
  int IsDying() override;
  /// Any collision of the body kills the enemy once; always 1.
  static int CollisionCallback(_TBSimulation* i_pxSimulation, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                               _TBSimulationCollision* i_pxCollision, int i_nFlags);

  float m_fFlightSpeed;
  float m_fShootTime;
  CFlyingSplineEnemyStates m_xStates;
  CFWorldNodeSpline* m_pxTrackSpline;
  CFSplineTransform* m_pxSplineTransform;
};
