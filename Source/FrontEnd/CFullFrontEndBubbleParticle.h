// The front end's background bubbles: a particle system whose camera-facing sprites sway from side to
// side once a second and squash and stretch at random. The sprites are drawn by the particle system's
// own drawing; this class only bends each sprite before it is written.
#pragma once
#include "frRuntime/CFWorldNodeParticleSystem.h"

class CFullFrontEndBubbleParticle : public CFWorldNodeParticleSystem {
 public:
  ~CFullFrontEndBubbleParticle() override;
  /// The particle system's update; then, once, the per-particle sway and squash arrays.
  void Update() override;

  /// Per particle (noofParticles entries each, made on the first update): the squash factor, the
  /// sway phase in turns, and whether the squash factor is rising.
  float* m_valueArray = nullptr;
  float* m_wobbleArray = nullptr;
  int* m_fadeUpArray = nullptr;
  /// The entries the arrays hold; -1 until the first update has made them.
  int m_nArrayEntries = -1;

 protected:
  /// Sways the centre along x and squashes the sprite, stepping the particle's phase and factor by the
  /// frame time.
  void ShapeSprite(int index, const _TFParticle* particle, float* centre, float* sineScale) override;
};
