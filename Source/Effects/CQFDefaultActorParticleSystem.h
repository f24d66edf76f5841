// The game's standard particle effect made of small meshes: the engine's actor particle system (one
// actor resource drawn once per live particle) with the sprite system's emission and motion, reduced
// (no sounds, intensity, zone, colours, orbit or attachment), a collision radius from the mesh's size
// for the floor, floor slow-downs per frame time, and an optional lock of the blend mode while the
// meshes draw.
#pragma once
#include "Game/GameNode.h"
#include "frRuntime/CFWorldNodeActorParticleSystem.h"

class CECQFDefaultActorParticleSystem;

/// The share of the scaled actor's largest radius that a particle collides with.
extern float ACTOR_PARTICLE_SYSTEM_RADIUS_BODGE;

class CQFDefaultActorParticleSystem : public TGameNode<CFWorldNodeActorParticleSystem> {
 public:
  CQFDefaultActorParticleSystem();
  ~CQFDefaultActorParticleSystem() override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  void Update() override;
  /// The tuning's blend mode, held (when locked) through the engine's drawing of the meshes.
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  /// Where a new particle starts; t is the share of this frame's particles still to place (1 first).
  virtual void SetParticleStartPosition(_TFParticle* p, float t);
  int CheckForFloorCollision(_TFParticle* p);
  void ReactToFloorCollision(_TFParticle* p);

  /// The tuning in force: the parameter block when it is of this class, else the node's class.
  CECQFDefaultActorParticleSystem* Params() const;

  CECQFDefaultActorParticleSystem* m_pxEntityClass;
  float m_fVelMultiplier;
  float m_fSpinMultiplier;
  float m_fParticleRadius;

 private:
  void Emit(const CECQFDefaultActorParticleSystem* t);
};
