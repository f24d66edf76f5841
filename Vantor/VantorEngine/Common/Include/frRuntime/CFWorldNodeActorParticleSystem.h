// The actor particle system: a particle system that draws no quads, but one copy of a shared animated
// model (an actor resource) for each live particle, placed, turned, scaled and faded per particle.
#pragma once
#include "frRuntime/CFWorldNodeParticleSystem.h"

class CFActorResource;

class CFWorldNodeActorParticleSystem : public CFWorldNodeParticleSystem {
 public:
  CFWorldNodeActorParticleSystem() : actorResource(nullptr) {}
  /// Releases the actor.
  ~CFWorldNodeActorParticleSystem() override;
  /// The node's registration, then the actor of the tuning's model, registered on its own.
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC, unsigned int localPackageCRC) override;
  void Update() override { CFWorldNodeParticleSystem::Update(); }
  /// The actor drawn once for each live particle in view.
  void Render_Foreground(TFRoomViewInfo* roomView) override;

  CECDefaultActorParticleSystem* ActorTuning() const {
    return dynamic_cast<CECDefaultActorParticleSystem*>(parmBlock.parameters);
  }

  CFActorResource* actorResource;
};
