// Pulsing overlays: a picture or a text whose alpha falls from its loaded alpha to the class's
// alphaFade and rises back once per pulseTime, every time it is drawn.
#pragma once
#include "qexp_PulsingOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"

/// One draw's step of a pulse: restarts a timer that sat at the pulse's end, advances it by the
/// frame (not past the end) and returns the alpha, computed signed and kept within 0..127 (a fade
/// above the loaded alpha pulses upwards instead of wrapping).
unsigned char PulsingOverlayStep(float* io_fTimer, float i_fPulseTime, unsigned int i_unOriginalAlpha,
                                 unsigned char i_nAlphaFade);

/// The pulse over an overlay kind TOverlay, with its entity class TClass.
template <class TOverlay, class TClass>
class TPulsingOverlay : public TOverlay {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override {
    CFWorldNode::PostLoadFixup(i_pxWorld, i_nFixupPass);
    if (i_nFixupPass == fFirstFixupPassNumber) {
      m_pxEntityInfo = dynamic_cast<TClass*>(this->entityClass);
      m_fFadeTimer = 0.0f;
    }
    if (i_nFixupPass == fLastFixupPassNumber) m_unOriginalAlpha = this->colour.a;
  }
  void Render() override {
    if (m_pxEntityInfo) {
      const unsigned char alpha =
          PulsingOverlayStep(&m_fFadeTimer, m_pxEntityInfo->pulseTime, m_unOriginalAlpha, m_pxEntityInfo->alphaFade);
      this->AlterToAlpha(alpha, 0.0f, 0);
      // The colour is rebuilt now so that this draw shows the new alpha.
      this->RecalculateColour();
    }
    TOverlay::Render();
  }

  TClass* m_pxEntityInfo = nullptr;
  float m_fFadeTimer = 0.0f;
  unsigned int m_unOriginalAlpha = 0;
};

class CPulsingOverlay : public TPulsingOverlay<CFWorldNodeTextureOverlay, CECPulsingOverlay> {};
