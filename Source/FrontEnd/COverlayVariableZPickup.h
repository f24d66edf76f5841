// The Z-pickup widget: the pickup total written inside a bubble picture that pops in when the widget
// comes on screen, shows the number once it is full size, and then wobbles until the widget slides.
#pragma once
#include "COverlayVariableString.h"

class COverlayVariableZPickup : public COverlayVariableString {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  /// Told by the overlay manager when the set enters a display state; context is the widget.
  static void StateChangedCallback(EOverlayState i_eState, void* i_pxContext);

  CFWorldNodeTextureOverlay* m_pxBubbleTexture = nullptr;
  COverlayVariableString* m_pxBubblePopSet = nullptr;
  EOverlayState m_xCurrentState = EOVERLAYSTATE_ONSCREEN;
  EOverlayState m_xPreviousState = EOVERLAYSTATE_ONSCREEN;
  int m_boScaling = 0;
  int m_boWobbling = 0;
  float m_fWobbleTime = 0.0f;
  float m_fCurrentTime = 0.0f;
  float m_fScaleX = 0.0f, m_fScaleY = 0.0f;

 private:
  void StateChanged(EOverlayState state);
  /// Draws the next wobble step's time and scale and scales the bubble towards it.
  void NextWobble();
  void HideBubbleAndText();
};
