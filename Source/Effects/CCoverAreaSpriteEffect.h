// The cover-area sprite effect: the standard sprite particle effect whose new particles start on the
// surface of a box or a sphere around the effect (or around a named node's bounds).
#pragma once
#include "CQFDefaultParticleSystem.h"

class CECCoverAreaSpriteEffect;

class CCoverAreaSpriteEffect : public CQFDefaultParticleSystem {
 public:
  CCoverAreaSpriteEffect();
  ~CCoverAreaSpriteEffect() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The engine particle system's reset only.
  void Reset() override;
  /// The base start position plus an offset on the cover box or sphere.
  void SetParticleStartPosition(_TFParticle* p, float t) override;
  void SetParticleStartPositionBox(_TFParticle* p);
  void SetParticleStartPositionSphere(_TFParticle* p);

  CECCoverAreaSpriteEffect* m_pxEntityClass;
  TBMatrix m_mObject;  // the effect's matrix without its translation
  int m_nLastMatrixFrame;
};
