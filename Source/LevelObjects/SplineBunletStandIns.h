// STAND-IN until the spline-following characters land: the burger NPC that runs along a spline keeps
// the two values the HUD's race bar reads, its spline's length and its own place on it, and the
// distance of the character it flees from. Tests and the level set them.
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
  int m_boActive = 0;
  float m_fSplineLength = 0.0f, m_fPositionOnSpline = 0.0f, m_fTargetDistance = 0.0f;
};
