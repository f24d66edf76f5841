// A subtitle that shows a few lines of its text at a time and scrolls on page by page, each page
// fading in over the previous one; it can follow the spoken subtitle's time.
#pragma once
#include "GameNode.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"

class COverlaySubtitleScrolling : public TGameNode<CFWorldNodeStringOverlay> {
 public:
  COverlaySubtitleScrolling();
  void Init(float totalTime, int boRepeat);
  void PostProcessGlyphs(_TFGlyphPosColour* glyphs, int count);
  static void PostProcessGlyphsCallback(CFWorldNodeStringOverlay* overlay, void* context, _TFGlyphPosColour* glyphs,
                                        int count);

  int m_boInitialSetup;
  int m_boRepeat;
  int m_nLineNum;  // first line of the page shown
  int m_nLinesToShow;
  int m_nMaxLines;
  float m_nTotalTime;
  float m_nLineSize;
  float m_nTimePerLine;
  float m_nLineTimer;
  float m_nFadeTime;

 private:
  int m_nPreviousLineNum = 0;
};
