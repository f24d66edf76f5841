// The spline progress widget (see the header).
#include <initializer_list>

#include "COverlayVariableSplineProgress.h"

#include "LevelObjects/CPropSplineBunletNPC.h"
#include "Player/CPropMainCharacter.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableGiantProgress.h"

// Places two markers along a bar in proportion to distances on one spline. The first fix-up pass
// resolves the nodes, records the bar's length and puts both markers at its start; ValueChanged
// then moves them. Both distances come from the bunlet object, and the bound variable's value is
// not used for the positions, so it only decides when a redraw happens.
void COverlayVariableSplineProgress::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableSet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  const CECVariableGiantProgress* e = dynamic_cast<const CECVariableGiantProgress*>(m_pxEntityInfo);
  if (!e) return;
  m_pxBar = dynamic_cast<CFWorldNodeTextureOverlay*>(e->barTexture.Node());
  m_pxBunletTexture = dynamic_cast<CFWorldNodeTextureOverlay*>(e->bunletTexture.Node());
  m_pxNimbrelTexture = dynamic_cast<CFWorldNodeTextureOverlay*>(e->nimbrelTexture.Node());
  m_pxBunlet = dynamic_cast<CPropSplineBunletNPC*>(e->bunletNode.Node());
  m_pxNimbrel = dynamic_cast<CPropMainCharacter*>(e->nimbrelNode.Node());
  m_fBarDistance = m_pxBar ? m_pxBar->size[0] : 0.0f;
  if (!m_pxBar) return;
  const float x = m_pxBar->properties[EFOVERLAYPROPERTY_POS_X].value;
  for (CFWorldNodeTextureOverlay* marker : {m_pxBunletTexture, m_pxNimbrelTexture})
    if (marker) marker->AlterToPositionX(x, 0.0f, EFCHANGETYPE_NONE, 0);
}

// All five nodes must be resolved, or neither marker moves.
void COverlayVariableSplineProgress::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  if (!m_pxBar || !m_pxBunlet || !m_pxNimbrel || !m_pxBunletTexture || !m_pxNimbrelTexture) return;
  // Fills in the spline's length and the bunlet's distance, which the divisions below need.
  m_pxBunlet->GetSplinePositionInfo(m_fSplineDistance, m_fBunletDistanceOnSpline);
  // A spline of no length has no place to show.
  if (m_fSplineDistance == 0.0f) return;
  const float x = m_pxBar->properties[EFOVERLAYPROPERTY_POS_X].value;
  // With the bar at x 100 and 300 long, a distance of 50 on a spline of 200 puts the marker at
  // 175.
  m_pxBunletTexture->AlterToPositionX(x + m_fBarDistance * m_fBunletDistanceOnSpline / m_fSplineDistance, 0.0f,
                                      EFCHANGETYPE_NONE, 0);
  const float last = m_fNimbrelDistanceOnSpline;
  // The previous result is passed in, so this distance must persist between calls.
  const float target = m_pxBunlet->GetTargetDistance(1, last);
  const float inertia = m_pxEntityInfo ? m_pxEntityInfo->inertia : 1.0f;
  // Closes a fixed share of the gap per call: from 100 towards 140 with inertia 0.25 gives 110. An
  // inertia of 1 jumps straight to the target.
  m_fNimbrelDistanceOnSpline = last + (target - last) * inertia;
  m_pxNimbrelTexture->AlterToPositionX(x + m_fBarDistance * m_fNimbrelDistanceOnSpline / m_fSplineDistance, 0.0f,
                                       EFCHANGETYPE_NONE, 0);
}
