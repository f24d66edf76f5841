// The simulation particle systems of effects with physics (see the header).
#include "frRuntime/EffectSimParticles.h"

#include "bCollision/simulationSystem.h"
#include "frRuntime/CFWorldNodeSimulation.h"

namespace {
// The effect's mark on the first body of its particle system.
constexpr unsigned int kEffectBoundsBody = 0x100u;
// Triangles fetched from a collision mesh per particle test.
constexpr int kMaxTriangles = 32;
}  // namespace

_TBSimParticleSystem* fCreateEffectParticles(CFWorldNode* node, int noofParticles, const float* centre, float radius,
                                             bool onlyInASimulation) {
  if (!node || noofParticles <= 0) return nullptr;
  CFWorldNodeSimulation* simulation = frFindSimulationNode(node);
  if (onlyInASimulation && !simulation) return nullptr;
  _TBCollisionSphere bounds = {};
  for (int k = 0; k < 3; ++k) bounds.centre[k] = centre[k];
  bounds.centre[3] = 1.0f;
  bounds.radius = radius;
  _TBSimParticleSystem* system =
      bcParticleSystemCreate(nullptr, noofParticles, 0, 1.0f, EBBODY_SPHERE, &bounds, 0, node, kMaxTriangles);
  if (!system) return nullptr;
  system->system.feSimulationObjectNode = node;
  if (system->system.noofBodies > 0 && system->system.body[0]) system->system.body[0]->flags |= kEffectBoundsBody;
  if (simulation) bcSimulationAddSystem(simulation, &system->system);
  return system;
}

void fDeleteEffectParticles(_TBSimParticleSystem*& system) {
  if (!system) return;
  if (system->system.simulation) bcSimulationRemoveSystem(system->system.simulation, &system->system);
  bcSystemDelete(&system->system);
  system = nullptr;
}
