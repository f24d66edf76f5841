// The spline manager: a spline node that carries a travelling transform along itself and on along a
// chain of splines (each a manager of its own), at a speed or at a speed that keeps a target within a
// distance band (catch-up), turning at the ends by its traversal style, firing the triggers placed
// along each spline as the transform passes them, and publishing a smoothed tracking transform that
// its user follows.
#pragma once
#include "CSplineBase.h"
#include "frRuntime/CFWorldNodeSpline.h"
#include "qexp_SplineManager.h"
#include "frRuntime/CFSplineTransform.h"

class CFTrackingTransform;
class CRefPointSplineTrigger;
class CSplineManager;

/// Whom a catch-up keeps within its distance band ("SetCatchupToPlayer").
enum EPSECatchupTargetType : int {
  EPSECATCHUP_TARGET_TYPE_PLAYER = 0,
  EPSECATCHUP_TARGET_TYPE_CAMERA = 1,
  EPSECATCHUP_TARGET_TYPE_NOOF_ENTRIES = 2,
};

enum ETrackingState : int {
  ETRACKINGSTATE_SPEED = 0,
  ETRACKINGSTATE_RANGE = 1,
  ETRACKINGSTATE_NOOF = 2,
};

enum ESplineManagerStatus : int {
  ESPLINEMANAGER_INIT = 0,
  ESPLINEMANAGER_LIST_UNSORTED = 1,
  ESPLINEMANAGER_LIST_SORTED = 2,
};

/// The transform that travels the chain: its spline is the chain's current spline.
class CFSplineTriggerTransform : public CFSplineTransform {
 public:
  CFSplineTriggerTransform(CSplineManager* i_pxManager, CFWorldNodeSpline* i_pxSpline);
  /// Evaluate(tValue, 1).
  void Evaluate(float tValue) override { Evaluate(tValue, 1); }
  /// Places the transform at the distance, keeps the chord travelled this frame at the manager's
  /// speed, and (when asked) fires the current spline's triggers up to tValue.
  void Evaluate(float tValue, int i_boEvaluateTriggers);
  /// The point, roll and orientation at tValue, nothing else.
  void MyEvaluate(float tValue);

  CSplineManager* m_pxSplineManager;
};

class CSplineManager : public CSplineBase {
 public:
  CSplineManager();
  ~CSplineManager() override;
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) override;
  void Update() override;
  int UserFunction1(void* i_pParms) override;
  int UserFunction2(void* i_pParms) override;

  /// The node updated (and enabled) or not.
  void EnableSplineManager(int i_boEnable);
  void SetSpeed(float i_fSpeed) { m_fSpeed = m_fTargetSpeed = i_fSpeed; }
  void SetTargetSpeed(float i_fTarget, float i_fAcceleration) {
    m_fTargetSpeed = i_fTarget;
    m_fAcceleration = i_fAcceleration;
  }
  float GetSpeed() const;
  /// Jumps along the current spline (-1.0: to its start travelling forward, its end backward) without
  /// firing triggers; the new distance.
  float ResetSplineTime(float i_newTime);
  /// Places the trigger cursor of this spline at the distance (kept for later before the list is sorted).
  void SetCurrentTime(float i_fTValue);
  /// The travelling transform's position, orientation and roll; null outputs are skipped.
  void GetCurrentSplinePosition(float* o_vPosition, float* o_qOrientation, float* o_fRollRadians = nullptr);
  /// The same at another distance along the current spline, firing nothing and leaving the transform as it was.
  void GetSplinePosition(float i_fDistance, float* o_vPosition, float* o_qOrientation, float* o_fRollRadians);
  /// The length of the current spline (0 without a transform).
  float GetCurrentSplineDistance() const;
  /// The current spline of the chain, or null.
  CSplineManager* GetCurrentSpline() const;

  int IsNextSpline(CSplineManager* i_pxSpline) const;
  int IsPrevSpline(CSplineManager* i_pxSpline) const;
  /// The chain's next / previous spline after that one, or the spline itself when there is none.
  CSplineManager* GetNextSpline(CSplineManager* i_pxSpline) const;
  CSplineManager* GetPrevSpline(CSplineManager* i_pxSpline) const;

  /// The distance along the spline of the sample (every 10.0 units) nearest to the position: over the
  /// whole spline for a last distance of -1.0, else within 10000.0 of it; 0.0 for a null position.
  float GetClosestPointOnSpline(float* i_vPosition, float i_fLastDistanceOnSpline);
  static float GetDistanceoFKnotAlongSpline(CFWorldNodeSpline* i_pxSpline, unsigned int i_unKnot);
  static int IsDistancePastSplineKnot(CFWorldNodeSpline* i_pxSpline, unsigned int i_unKnot, float i_fDistance,
                                      int i_boAfter);
  static unsigned int GetLastSplineKnotPast(CFWorldNodeSpline* i_pxSpline, float i_fDistance);

  /// Sorts this spline's triggers by their distances along it.
  void UpdateTriggerSequence();
  /// Fires this spline's triggers passed between the last time and this one.
  void EvaluateTriggers(float i_fNextTimeSeconds);
  /// Turns this spline's direction of travel, its cursor turning with it.
  void SetTravelDirection(int i_boForward);
  void UpdateSplineTracking();

  /// The chain settings of the entity class, or null.
  CECSplineManager* ManagerInfo() const;

  CFSplineTriggerTransform* sourceSplineTrans;
  CFTrackingTransform* trackingTrans;
  ETrackingState m_eTrackingState;
  EPSESplineTraversalStyle m_eTraversalStyle;
  float m_fTValue;
  float m_fSpeed, m_fTargetSpeed;
  float m_fAcceleration;
  float m_fRollRate;
  int m_boFrozen;
  CFWorldNode* m_pxRangeTarget;
  float m_fMinimumDistance, m_fMaximumDistance;
  float m_fRangeAcceleration;
  float m_fRangeSpeed;
  float m_fLastDistance;
  int m_boReverseCatchup;
  Util_CList m_xTriggers;
  float m_fCurrentTime;
  CRefPointSplineTrigger* m_pCurrentTrigger;
  int m_bForwardTravel;
  int m_bEnabled;
  ESplineManagerStatus m_eStatus;
  float m_fNextCurrentTime;
  float m_fStartPause;
  TBVector m_vLastPosition;

 private:
  void RangeTravel();
  void PastTheEnd(CSplineManager* current);
  void BeforeTheStart(CSplineManager* current);
  /// Moves the transform onto another spline of the chain, travelling the way given.
  void MoveToSpline(CSplineManager* current, CSplineManager* next, int i_boForward);
};
