// STAND-INS for the entity classes of the circular and scrolling text overlays, until the presentation
// entity classes are built: only the parameters those overlays read, with their defaults (Parse reads
// the fields in order). Replaced by the generated descriptors.
#pragma once
#include "frRuntime/CFEntityClass.h"

class CECCircularStringOverlay : public CFEntityClass {
 public:
  CECCircularStringOverlay() { InitEntityClass(); }
  void InitEntityClass() override {
    rotateSpeed = 0.5f;
    angle = 180.0f;
  }
  int Parse(CFWorldFileParser* parser) override;
  float rotateSpeed;  // turns per second
  float angle;        // degrees of arc the text's width spreads over
};

class CECScrollingStringOverlay : public CFEntityClass {
 public:
  CECScrollingStringOverlay() { InitEntityClass(); }
  void InitEntityClass() override { xSpeed = ySpeed = fadeDistance = 0.0f; }
  int Parse(CFWorldFileParser* parser) override;
  float xSpeed, ySpeed;  // overlay units per second
  float fadeDistance;    // the width of the soft edges
};
