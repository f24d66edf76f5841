// The label of a front-end menu bubble: a text overlay whose laid-out glyphs are bent onto an arc
// around the bubble, centred on the entity class's start angle and at most 3.5 radians wide.
#pragma once
#include "qexp_OverlayFrontEndBubbleLabel.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

class COverlayFrontEndBubbleLabel : public CFWorldNodeStringOverlay {
 public:
  COverlayFrontEndBubbleLabel();
  ~COverlayFrontEndBubbleLabel() override {}
  /// The first pass: the entity class; shadow offset and text scales 1.0.
  void PostLoadFixup(CFMode_World* world, int i_nFixupPass) override;
  void PreShutdown(int pass) override;
  void PostProcessGlyphs(_TFGlyphPosColour* glyphs, int n);
  static void PostProcessGlyphsCallback(CFWorldNodeStringOverlay* overlay, void* context, _TFGlyphPosColour* glyphs,
                                        int count);

  static const float fAngleMulStatic;
  static const float fMaxAngle;
  static const float fTextHeight;

  CECOverlayFrontEndBubbleLabel* m_pxEntityInfo = nullptr;
};
