// The dual string widget: two copies of the string overlay that cross-fade on each new text, the
// incoming one coloured by a second game variable when that holds a colour.
#pragma once
#include "COverlayVariableString.h"
#include "qexp_VariableDualStringOverlay.h"

class COverlayVariableDualString : public COverlayVariableString {
 public:
  void PostLoadFixup(CFMode_World* i_pxWorld, int i_nFixupPass) override;
  void Update() override;
  void ValueChanged() override;

  CVariablePointer m_xColourVarPointer;
  int m_boWhichString = 0;
  int m_boAllowFade = 0;
  CFWorldNodeStringOverlay* m_paxStringOverlays[2] = {nullptr, nullptr};

 private:
  const CECVariableDualStringOverlay* DualInfo() const;
  /// Colours the copy from the colour variable when that holds a colour.
  void ColourCopy(CFWorldNodeStringOverlay* copy, float duration);
  bool SubtitlesOff() const;
};
