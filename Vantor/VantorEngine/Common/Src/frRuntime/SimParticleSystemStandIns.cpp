// STAND-INS for the simulation's particle systems (see the header).
#include "frRuntime/SimParticleSystemStandIns.h"

#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeSimulation.h"

// Keeps a particle system and its particles in one zeroed heap block, so particles start with life
// 0, which marks a free slot. Emitting hands out the first slot whose life is not above zero, or
// null when all are in use. Adding to or removing from a simulation only sets the system's back
// pointer.
_TBSimParticleSystem* bcParticleSystemCreate(int noofParticles, int, float, const float*, float, unsigned int, void*, int) {
  if (noofParticles <= 0) return nullptr;
  _TBSimParticleSystem* s = (_TBSimParticleSystem*)bkHeapCalloc(
      (unsigned int)(sizeof(_TBSimParticleSystem) + (size_t)noofParticles * sizeof(_TBSimParticle)), 0, "File", 0, 0x2009);
  if (!s) return nullptr;
  s->noofParticles = noofParticles;
  // The array starts right behind the header in the same allocation, so bcSystemDelete releases
  // both with one free.
  s->particles = (_TBSimParticle*)(s + 1);
  return s;
}

_TBSimParticle* bcParticleSystemEmitManual(_TBSimParticleSystem* system, float life) {
  if (!system) return nullptr;
  for (int i = 0; i < system->noofParticles; ++i) {
    _TBSimParticle* p = &system->particles[i];
    if (p->life > 0.0f) continue;
    p->life = life;
    return p;
  }
  return nullptr;
}

void bcSimulationAddSystem(CFWorldNodeSimulation* simulation, _TBSimParticleSystem* system) {
  if (system) system->simulation = simulation;
}

void bcSimulationRemoveSystem(_TBSimParticleSystem* system) {
  if (system) system->simulation = nullptr;
}

void bcSystemDelete(_TBSimParticleSystem* system) { bkHeapFree(system); }

CFWorldNodeSimulation* fFindEffectSimulation(CFWorldNode* node) { return node ? frFindSimulationNode(node) : nullptr; }
