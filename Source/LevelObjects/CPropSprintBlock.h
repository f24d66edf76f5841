// The sprint block: a heavy block that the main character shoves along a track by sprinting into it.
// The track is a spline whose knots are the block's resting places; a sprint hit that points roughly
// along the track pushes the block to the neighbouring knot that way, where it stops. It stops early
// when it runs into anything but the main character.
#pragma once
#include "frRuntime/CFWorldNodeSpline.h"
#include "Props/CPropGameObject.h"
#include "qexp_SprintBlock.h"

class CFWorldNodeSpline;
struct _TBBody;
struct _TBSimulation;
struct _TBSimulationCollision;

class CPropSprintBlock : public CPropGameObject {
 public:
  CPropSprintBlock();
  ~CPropSprintBlock() override;
  /// The game object's fix-up; the settings in the first pass; in the last the block on its nearest
  /// knot and its collision callback installed.
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void PreShutdown(int i_nShutdownPass) override;
  /// The game object's frame, then the push towards the next knot.
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  /// The record back; 0 and a logged error for a record cut short or knots outside the track.
  int UserFunction2(void* i_pParms) override;
  /// A sprint hit along the track starts a push; always 0.
  int Hit(EPSEHitType hitType, CPropBase* collidingObject, float* force, float* impactPoint, float damage) override;

  /// A push towards that knot when the facing lies within the push cone; 1 when it starts.
  int CalculateKnotAngle(int i_nKnotNum, float* vPlayerFace);
  void StopMovement();
  /// Resting at the last knot.
  int IsAtEnd() const;
  static int CollisionCallback(_TBSimulation* i_pxSim, _TBBody* i_pxBody1, _TBBody* i_pxBody2,
                               _TBSimulationCollision* i_pxCollision, int i_nFlags);

  int m_boMoving;
  int m_boOnlyForwards;
  float m_fMoveVelocity;
  CFWorldNodeSpline* m_pxTrackSpline;
  unsigned int m_unSoundCRC;
  int m_nNextKnot;
  int m_nPrevKnot;
  TBVector m_vCurrentKnotPosition;
  TBVector m_vTravelDirection;
  TBVector m_vPrevVelocity;
  float m_fDeactivateTime;

 private:
  _TBBody* OwnBody() const;
};
