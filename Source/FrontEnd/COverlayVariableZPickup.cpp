// The Z-pickup widget (see the header).
#include "COverlayVariableZPickup.h"

#include "COverlayManager.h"
#include "bMaths/scalar.h"
#include "feCore/CFSystem.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableZPickupHUDOverlay.h"

namespace {
// Runs a small state machine on top of the string widget. PostLoadFixup finds the bubble nodes and
// registers a callback with the overlay manager; display-state changes arrive through it and set
// or clear two flags, m_boScaling for the pop and m_boWobbling for the wobble. Update polls those
// flags after the base class's own Update and hands over from the pop to the wobble once the
// bubble has grown. The overlay nodes animate the scale themselves; the code here starts each
// animation and decides when the next one is due.
const float kPopStartScale = 0.1f;
const float kPopSeconds = 0.5f;
const float kTextFadeSeconds = 0.5f;
const unsigned char kFullAlpha = 127;
const float kWobbleTimeMin = 0.4f, kWobbleTimeSpan = 0.5f;
const float kWobbleScaleMin = 0.9f, kWobbleScaleSpan = 0.2f;
}  // namespace

void COverlayVariableZPickup::PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) {
  COverlayVariableString::PostLoadFixup(i_pxWorld, i_nFixupPass);
  // The node lookups and the callback registration wait for the last pass, so they run once; the
  // base class has already been given the current pass.
  if (i_nFixupPass != fLastFixupPassNumber) return;
  const CECVariableZPickupHUDOverlay* e = dynamic_cast<const CECVariableZPickupHUDOverlay*>(entityClass);
  if (e) {
    m_pxBubbleTexture = dynamic_cast<CFWorldNodeTextureOverlay*>(e->bubbleTextureOverlay.Node());
    m_pxBubblePopSet = dynamic_cast<COverlayVariableString*>(e->bubblePopStringSet.Node());
  }
  if (m_pxBubblePopSet) m_pxBubblePopSet->ShowNode(0);
  if (COverlayManager* manager = ResidentOverlayManager())
    manager->SetOverlayStateChangedCallback(this, StateChangedCallback, this);
}

void COverlayVariableZPickup::StateChangedCallback(EOverlayState i_eState, void* i_pxContext) {
  if (i_pxContext) static_cast<COverlayVariableZPickup*>(i_pxContext)->StateChanged(i_eState);
}

void COverlayVariableZPickup::HideBubbleAndText() {
  if (m_pxBubbleTexture) m_pxBubbleTexture->ShowNode(0);
  if (m_pxStringOverlay) m_pxStringOverlay->ShowNode(0);
}

void COverlayVariableZPickup::StateChanged(EOverlayState state) {
  switch (state) {
    case EOVERLAYSTATE_ONSCREEN:
      if (m_pxBubbleTexture) {
        m_pxBubbleTexture->ShowNode(1);
        m_pxBubbleTexture->AlterScale(kPopStartScale, kPopStartScale, 1.0f, 1.0f, kPopSeconds, 0.0f, 0, 0, 0);
      }
      m_boScaling = 1;
      break;
    case EOVERLAYSTATE_MOVINGON:
      m_boWobbling = 0;
      m_boScaling = 0;
      HideBubbleAndText();
      break;
    case EOVERLAYSTATE_MOVINGOFF:
      m_boWobbling = 0;
      HideBubbleAndText();
      break;
    default:
      break;
  }
}

// Only stores the new step; the callers pass it on to AlterToScale. A draw of 0.5 gives a time of
// 0.5 * 0.5 + 0.4 = 0.65 seconds, and as a scale 0.5 * 0.2 + 0.9 = 1.0.
void COverlayVariableZPickup::NextWobble() {
  m_fWobbleTime = bmVanillaRandf() * kWobbleTimeSpan + kWobbleTimeMin;
  m_fScaleX = bmVanillaRandf() * kWobbleScaleSpan + kWobbleScaleMin;
  m_fScaleY = bmVanillaRandf() * kWobbleScaleSpan + kWobbleScaleMin;
}

void COverlayVariableZPickup::Update() {
  COverlayVariableString::Update();
  if (!m_pxBubbleTexture) return;
  // The end of the pop is read from the node's live scale. m_boScaling must be cleared here,
  // because the wobble also moves the X scale and would otherwise trigger this block again.
  if (m_boScaling && m_pxBubbleTexture->properties[EFOVERLAYPROPERTY_SCALE_X].value >= 1.0f) {
    m_boScaling = 0;
    m_boWobbling = 1;
    m_fCurrentTime = 0.0f;
    NextWobble();
    if (m_pxStringOverlay) {
      m_pxStringOverlay->ShowNode(1);
      m_pxStringOverlay->AlterAlpha(0, kFullAlpha, kTextFadeSeconds, 0.0f, 0, 0);
    }
    m_pxBubbleTexture->AlterToScale(m_fScaleX, m_fScaleY, m_fWobbleTime, EFCHANGETYPE_NONE, 0);
  }
  if (m_boWobbling) {
    m_fCurrentTime += CFSystem::deltaTSeconds;
    if (m_fCurrentTime >= m_fWobbleTime) {
      m_fCurrentTime = 0.0f;
      NextWobble();
      m_pxBubbleTexture->AlterToScale(m_fScaleX, m_fScaleY, m_fWobbleTime, EFCHANGETYPE_NONE, 0);
    }
  }
}
