// The string widget: shows the value as a text (a number, a percentage, a time, or a string-table
// entry by CRC) on its string overlay.
#pragma once
#include "COverlayVariableSet.h"
#include "qexp_VariableStringOverlay.h"

class COverlayVariableString : public COverlayVariableSet {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void VisibilityStateChanged(int i_boVisible) override;
  void ValueChanged() override;

  CECVariableStringOverlay* m_pxStringEntityInfo = nullptr;
  unsigned int m_unLastTimeCRC = 0;
  CFWorldNodeStringOverlay* m_pxStringOverlay = nullptr;

 protected:
  /// Writes the value's text into the overlay (the text step of ValueChanged, after the base's).
  void WriteText(CFWorldNodeStringOverlay* overlay);
};

/// A text overlay that pages through its lines restarts its paging (nothing for other overlays).
void OverlayRestartPaging(CFWorldNodeStringOverlay* overlay, float totalTime, int repeat);
