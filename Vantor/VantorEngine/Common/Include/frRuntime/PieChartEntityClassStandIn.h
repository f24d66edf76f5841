// STAND-IN for the pie chart overlay's entity class, until the presentation entity classes are built:
// only the angles the pie chart reads, with their defaults (Parse reads them in order). Replaced by
// the generated descriptor.
#pragma once
#include "frRuntime/CFEntityClass.h"

class CECPieChartOverlay : public CFEntityClass {
 public:
  CECPieChartOverlay() { InitEntityClass(); }
  void InitEntityClass() override {
    minAngle = 0.0f;
    maxAngle = 360.0f;
  }
  int Parse(CFWorldFileParser* parser) override;
  float minAngle, maxAngle;  // degrees clockwise from straight up
};
