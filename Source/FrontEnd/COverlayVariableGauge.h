// The gauge widget: a pointer overlay turned between two angles by the range fraction of the value.
#pragma once
#include "COverlayVariableSet.h"

class COverlayVariableGauge : public COverlayVariableSet {
 public:
  void ValueChanged() override;
};
