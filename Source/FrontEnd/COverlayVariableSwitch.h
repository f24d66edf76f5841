// The switch widget: an on/off value shown as one of two strings, one of two textures, or a highlight
// moved onto one of two nodes.
#pragma once
#include "COverlayVariableSet.h"

class COverlayVariableSwitch : public COverlayVariableSet {
 public:
  void ValueChanged() override;
  int m_boFirstSetup = 1;
};
