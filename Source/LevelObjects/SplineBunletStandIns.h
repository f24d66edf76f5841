// STAND-IN until the spline-following characters land: the burger NPC that runs along a spline keeps
// the two values the HUD's race bar reads, its spline's length and its own place on it, and the
// distance of the character it flees from. Tests and the level set them. Switching it on and off (from a
// spline trigger) is recorded in g_scriptCallLog; it stays active until a test or the level says it
// has run its course.
#pragma once
#include "Game/GameNodeStandIns.h"

class CPropSplineBunletNPC : public TGameNodeStandIn<CFWorldNodeSimulationObject> {
 public:
  CPropSplineBunletNPC() : TGameNodeStandIn<CFWorldNodeSimulationObject>("CPropSplineBunletNPC", kGameFamilyProp) {}
  ~CPropSplineBunletNPC() override {}
  /// The length of its spline and its own distance along it (both 0 without a spline).
  void GetSplinePositionInfo(float& o_fSplineDistance, float& o_fPositionOnSpline) const {
    o_fSplineDistance = m_fSplineLength;
    o_fPositionOnSpline = m_fPositionOnSpline;
  }
  /// The distance along its spline of the character it flees from.
  float GetTargetDistance(int, float) const { return m_fTargetDistance; }
  /// On: runs from the trigger (when given); off: stops and is hidden.
  void EnableBunlet(int i_boEnable, CFWorldNode* i_pxStartTrigger) {
    g_scriptCallLog.Add("CPropSplineBunletNPC::EnableBunlet(%d, %08X)", i_boEnable, ScriptLogNode(i_pxStartTrigger));
    m_boActive = i_boEnable ? 1 : 0;
  }
  int m_boActive = 0;
  float m_fSplineLength = 0.0f, m_fPositionOnSpline = 0.0f, m_fTargetDistance = 0.0f;
};
