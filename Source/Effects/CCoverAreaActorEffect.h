// The cover-area mesh effect: the standard mesh particle effect whose new particles start on the
// surface of a box or a sphere around the effect, exactly as the cover-area sprite effect's.
#pragma once
#include "CQFDefaultActorParticleSystem.h"

class CECCoverAreaActorEffect;

class CCoverAreaActorEffect : public CQFDefaultActorParticleSystem {
 public:
  CCoverAreaActorEffect();
  ~CCoverAreaActorEffect() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  /// The engine particle system's reset only.
  void Reset() override;
  void SetParticleStartPosition(_TFParticle* p, float t) override;
  void SetParticleStartPositionBox(_TFParticle* p);
  void SetParticleStartPositionSphere(_TFParticle* p);

  CECCoverAreaActorEffect* m_pxEntityClass;
  TBMatrix m_mObject;
  int m_nLastMatrixFrame;
};
