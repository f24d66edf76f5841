// The slider widget (see the header).
#include "COverlayVariableSlider.h"

#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableSliderOverlay.h"

// Turns the displayed value into a bar length and a matching cut of the bar's texture, and places
// the knob at the bar's end. The full length is measured once, on the first fix-up pass, because
// ValueChanged later overwrites the bar's size and each new length must be a share of the
// original. A missing bar gives a length of 0, which ValueChanged takes as nothing to draw.
void COverlayVariableSlider::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableSet::PostLoadFixup(i_pxWorld, i_nFixupPass);
  if (i_nFixupPass != fFirstFixupPassNumber) return;
  const CECVariableSliderOverlay* e = dynamic_cast<const CECVariableSliderOverlay*>(m_pxEntityInfo);
  const CFWorldNodeOverlay* bar = e ? dynamic_cast<CFWorldNodeOverlay*>(e->barOne.Node()) : nullptr;
  m_fBarDistance = bar ? (e->verticalBar ? bar->size[1] : bar->size[0]) : 0.0f;
}

void COverlayVariableSlider::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  const CECVariableSliderOverlay* e = dynamic_cast<const CECVariableSliderOverlay*>(m_pxEntityInfo);
  CFWorldNodeOverlay* bar = e ? dynamic_cast<CFWorldNodeOverlay*>(e->barOne.Node()) : nullptr;
  float r;
  if (!bar || m_fBarDistance == 0.0f || !RangeFraction(DisplayValue(), &r)) return;
  // Taken before r may be mirrored below, so the knob follows the true fraction. A 200-unit bar at
  // 0.25 gives 50.
  const float length = m_fBarDistance * r;
  if (e->barAdjusts) {
    CFWorldNodeTextureOverlay* t = dynamic_cast<CFWorldNodeTextureOverlay*>(bar);
    if (e->verticalBar) {
      bar->SetSize(bar->size[0], length);
      if (t) {
        if (t->vMin > t->vMax) r = 1.0f - r;
        if (e->flipDirection)
          t->SetUVs(t->uMin, t->vMin, t->uMax, r);
        else
          t->SetUVs(t->uMin, 1.0f - r, t->uMax, t->vMax);
      }
    } else {
      bar->SetSize(length, bar->size[1]);
      if (t) {
        // A texture mapped right to left needs the complement: with u from 1 to 0 and a fraction
        // of 0.25, the right edge becomes 0.75, which still shows a quarter.
        if (t->uMin > t->uMax) r = 1.0f - r;
        if (e->flipDirection)
          t->SetUVs(1.0f - r, t->vMin, t->uMax, t->vMax);
        else
          t->SetUVs(t->uMin, t->vMin, r, t->vMax);
      }
    }
  }
  if (CFWorldNodeOverlay* knob = dynamic_cast<CFWorldNodeOverlay*>(e->slider.Node())) {
    const float d = e->flipDirection ? -length : length;
    if (e->verticalBar)
      knob->AlterToPositionY(bar->properties[EFOVERLAYPROPERTY_POS_Y].value + d, 0.0f, EFCHANGETYPE_NONE, 0);
    else
      knob->AlterToPositionX(bar->properties[EFOVERLAYPROPERTY_POS_X].value + d, 0.0f, EFCHANGETYPE_NONE, 0);
  }
}
