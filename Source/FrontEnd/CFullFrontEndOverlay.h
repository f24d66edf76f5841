// A full-screen texture overlay of the front end whose alpha swells and ebbs between its lower and
// upper alpha, each overlay at its own random phase.
#pragma once
#include "frRuntime/CFWorldNodeTextureOverlay.h"

class CFullFrontEndOverlay : public CFWorldNodeTextureOverlay {
 public:
  CFullFrontEndOverlay();
  ~CFullFrontEndOverlay() override {}
  /// Every pass: the alphas and fade time from the entity class, a random phase and direction, the
  /// start alpha, then one update.
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;

  int m_alphaValue = 0;
  int m_maxAlpha = 70;
  int m_minAlpha = 10;
  float m_fadeTime = 2.0f;
  float m_fadeTimer = 0.0f;
  int m_fadingUp = 1;
};
