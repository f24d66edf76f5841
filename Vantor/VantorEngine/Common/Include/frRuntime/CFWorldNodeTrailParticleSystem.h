// The trail particle system: a particle system whose particles each draw a ribbon behind them, a quad
// from the particle to a tail point that follows it.
#pragma once
#include "frRuntime/CFWorldNodeParticleSystem.h"

class CFWorldNodeTrailParticleSystem : public CFWorldNodeParticleSystem {
 public:
  CFWorldNodeTrailParticleSystem() : particleTrails(nullptr) {}
  ~CFWorldNodeTrailParticleSystem() override;
  /// The particle system's update, then (unless the node deleted itself) the tails follow.
  void Update() override;
  /// The particles' quads, then the ribbons.
  void Render_Foreground(TFRoomViewInfo* roomView) override;
  void AllocateParticles() override;
  void FreeParticles() override;

  CECDefaultTrailParticleSystem* TrailTuning() const {
    return dynamic_cast<CECDefaultTrailParticleSystem*>(parmBlock.parameters);
  }

  float (*particleTrails)[4];
};
