// The counter widget: a row of copies of one small picture, one per unit of the bound variable's
// range, lit for the units the value reaches (the right half of a texture page, or simply shown);
// the copies can bob, swell like bubbles or run an animated texture.
#pragma once
#include "COverlayVariableTexture.h"
#include "qexp_VariableCounterOverlay.h"

/// The most copies a counter makes.
#define OVERLAY_COUNTER_MAX_ITEMS 32

class COverlayVariableCounter : public COverlayVariableTexture {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void ValueChanged() override;
  /// Makes and lays out the copies of the template picture (once, from the binding's range then).
  void SetUpCounter();

  CECVariableCounterOverlay* m_pxEntityClass = nullptr;
  CFWorldNodeTextureOverlay* m_apxTextures[OVERLAY_COUNTER_MAX_ITEMS] = {};
  float m_afWobbleTime[OVERLAY_COUNTER_MAX_ITEMS] = {};
  float m_afWobbleAmount[OVERLAY_COUNTER_MAX_ITEMS] = {};
  float m_afWobbleOffset[OVERLAY_COUNTER_MAX_ITEMS] = {};
  int m_nNumItems = 0;
  int m_boSetup = 0;
  float m_fScaleMinX = 0.0f, m_fScaleMaxX = 0.0f, m_fScaleMinY = 0.0f, m_fScaleMaxY = 0.0f;
  int m_boUseTexturePage = 1;

 private:
  /// The vertical place of copy i without bobbing (up for odd, down for even copies when alternating).
  float RestingY(int i) const;
};
