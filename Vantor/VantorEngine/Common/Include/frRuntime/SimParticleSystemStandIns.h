// STAND-INS for the simulation's particle systems, until the rigid-body simulation's particle systems
// are built: a system is a fixed array of particles that keep the position, last position, velocity and
// life they are given (the stand-in simulation does not move them); it can join a simulation node and
// leave it again. Replaced by the simulation library's particle systems.
#pragma once
#include "bMaths/mathsTypes.h"

class CFWorldNode;
class CFWorldNodeSimulation;

struct _TBSimParticle {
  TBVector position;
  TBVector lastPosition;
  TBVector velocity;
  float life;
};

struct _TBSimParticleSystem {
  int noofParticles;
  _TBSimParticle* particles;
  unsigned int firstBodyFlags;
  CFWorldNode* node;                  // the simulation-object node
  CFWorldNodeSimulation* simulation;  // the simulation it is in, or null
};

/// A system of noofParticles particles (all dead) with sphere bounds; null when out of memory.
_TBSimParticleSystem* bcParticleSystemCreate(int noofParticles, int material, float particleMass,
                                             const float* boundsCentre, float boundsRadius, unsigned int flags,
                                             void* userContext, int maxCollisionTriangles);
/// A dead particle brought to life, or null when all are alive.
_TBSimParticle* bcParticleSystemEmitManual(_TBSimParticleSystem* system, float life);
void bcSimulationAddSystem(CFWorldNodeSimulation* simulation, _TBSimParticleSystem* system);
void bcSimulationRemoveSystem(_TBSimParticleSystem* system);
void bcSystemDelete(_TBSimParticleSystem* system);
/// The simulation a node's systems join: its nearest simulation ancestor, else the first simulation
/// node of the world sector of its sector's world; null with neither.
CFWorldNodeSimulation* fFindEffectSimulation(CFWorldNode* node);
