// The spline progress widget: a race bar with two markers, a spline-following character's place on
// its spline and the player's distance along it.
#pragma once
#include "COverlayVariableSet.h"

class CPropSplineBunletNPC;
class CPropMainCharacter;

class COverlayVariableSplineProgress : public COverlayVariableSet {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void ValueChanged() override;

  CFWorldNodeTextureOverlay* m_pxBar = nullptr;
  CFWorldNodeTextureOverlay* m_pxBunletTexture = nullptr;
  CFWorldNodeTextureOverlay* m_pxNimbrelTexture = nullptr;
  CPropSplineBunletNPC* m_pxBunlet = nullptr;
  CPropMainCharacter* m_pxNimbrel = nullptr;
  float m_fBarDistance = 0.0f;
  float m_fSplineDistance = 0.0f;
  float m_fBunletDistanceOnSpline = 0.0f;
  float m_fNimbrelDistanceOnSpline = 0.0f;
};
