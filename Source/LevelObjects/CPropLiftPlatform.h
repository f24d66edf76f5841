// The lift platform: travels knot by knot along a spline's segments, in straight lines at a constant
// speed, up to the last knot and back down to the first; its completion action runs at the top, at the
// bottom or at every knot. The slowdown and bouncy lifts change the motion of a segment.
#pragma once
#include "CPropPlatform.h"
#include "qexp_LiftPlatform.h"

class CFWorldNodeSpline;
struct TFSplineSegment;

enum ELiftPlatformState {
  ELIFTPLATFORMSTATE_INITIALISE = 0,
  ELIFTPLATFORMSTATE_START = 1,
  ELIFTPLATFORMSTATE_MOVING = 2,
  ELIFTPLATFORMSTATE_REACHEDSEGMENT_END = 3,
  ELIFTPLATFORMSTATE_REACHEDSEGMENT_WAITING = 4,
  ELIFTPLATFORMSTATE_NOOF = 5,
};

enum ELiftPlatformDirection {
  ELIFTPLATFORMDIRECTION_UP = 0,
  ELIFTPLATFORMDIRECTION_DOWN = 1,
  ELIFTPLATFORMDIRECTION_NOOF = 2,
};

class CPropLiftPlatform : public CPropPlatform {
 public:
  CPropLiftPlatform();
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// The base's reset, then back to the first knot at the next update.
  void Reset() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;
  /// The moving transform's velocity.
  void GetVelocity(float* o_vVelocity, CFTransform* i_pxTransform) override;

  virtual void InitialiseUpdate();
  virtual void StartUpdate();
  virtual void MovingUpdate();
  virtual void FinishSegmentUpdate();

  void SetupNextSegment();
  void SetupPreviousSegment();
  int GetCurrentSegmentIndex();

  TBVector m_vTargetPosition;
  TFSplineSegment* m_pxCurrentSegment;
  CFWorldNodeSpline* m_pxSpline;
  float m_fSpeed;
  float m_fDistance;
  float m_fWaitTime, m_fWaitTimer;
  int m_nCurrentSegment;
  int m_nMaxSegments;
  int m_boInvertDirection, m_boWait;
  int m_boFinishingMovement;
  ELiftPlatformState m_eCurrentState;
  ELiftPlatformDirection m_eDirection;
  EPSEPlatformCompletePosition m_eComplationPosition;

 protected:
  /// The transform velocity (per frame step) turned into per sixtieth and kept in both places.
  void SetStepVelocity(const float* i_vStep);
  /// At an end whose completion action stopped the lift: the way back set up for its next run.
  void TurnRoundWhenHeld(ELiftPlatformDirection i_eDirection);
  /// The count-down of the waiting state.
  void WaitingUpdate();
};
