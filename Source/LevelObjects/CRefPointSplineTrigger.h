// A reference point placed along a spline manager's spline (a child of the manager's node in the
// world script): when the manager's travelling transform passes its distance along the spline, its
// script actions run from the start.
#pragma once
#include "Game/Util_CList.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"

class CSplineManager;

class CRefPointSplineTrigger : public CFWorldNodeRefPoint, public Util_CListEntry {
 public:
  CRefPointSplineTrigger();
  ~CRefPointSplineTrigger() override;
  /// The reference point's fix-up; the actions wait for the spline (actionListEnabled cleared).
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nPass) override;
  /// The node-flags word.
  int UserFunction1(void* i_pParms) override;
  /// The node-flags word back; 0 and a logged error when the record is cut short.
  int UserFunction2(void* i_pParms) override;
  /// An enabled trigger restarts its action list; a disabled one does nothing.
  void TriggerEvent();

  float m_fSplineTime;
  float m_fNearestSplineTimeDist;
  CSplineManager* m_pxParentSpline;
};
