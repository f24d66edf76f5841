// Simulation particle systems: up to a fixed number of point particles that fall under gravity, bounce
// off the bodies of the simulation, push movable bodies, may join into clumps and expire after their
// lifetime. Their collisions are found through the system's bounding body, whose geometry bounds the
// region the particles may occupy.
#pragma once
#include "bCollision/simulationSystem.h"
#include "bCollision/simulationContact.h"

// Particle flags.
#define BSIMPARTICLEFLAG_ATREST 0x1  ///< no displacement this step; skipped by collisions

struct _TBSimParticle {
  TBVector force, acceleration, velocity;
  TBVector motion;  ///< this step's displacement
  TBVector lastPosition, position;
  int flags;     ///< BSIMPARTICLEFLAG_
  int bodies;    ///< body collisions this step (system flag 0x10)
  int touching;  ///< particles it touches (system flag 0x8)
  _TBSimParticle* next;  ///< its clump, a doubly linked list
  _TBSimParticle* prev;
  _TBSimParticle* first;
  _TBSimParticle* last;
};

// Particle-system flags.
#define BSIMPARTICLESYSFLAG_NOGRAVITY 0x2
#define BSIMPARTICLESYSFLAG_CLUMPS 0x4
#define BSIMPARTICLESYSFLAG_COUNTTOUCHING 0x8
#define BSIMPARTICLESYSFLAG_COUNTBODIES 0x10

struct _TBSimParticleSystem;
typedef void (*TBParticleEmitterCallback)(_TBSimParticleSystem* system, void* emitterData, float timestep);
/// Non-zero replaces the default response.
typedef int (*TBParticleCollisionCallback)(_TBSimParticleSystem* system, _TBSimParticle* particle, float particleMass,
                                           int material, _TBBody* body, _TBCollision* collision);
/// Non-zero when the two particles touch.
typedef int (*TBParticleParticleCallback)(_TBSimParticleSystem* system, _TBSimParticle* p1, _TBSimParticle* p2);

struct _TBSimParticleSystem {
  _TBSimulationSystem system;  ///< body[0] is the bounding body; system flag 0x2 turns body collisions off
  int flags;                   ///< BSIMPARTICLESYSFLAG_
  int maxParticles, activeParticles;
  int maxTris;  ///< triangles fetched from a collision mesh per test
  float age;        ///< seconds since creation
  float emitDelta;  ///< emission period; 0 hands timing to the emitter
  float lastEmit;   ///< age of the last periodic emission
  float particleMass;
  TBParticleEmitterCallback emitterCallback;
  void* emitterData;
  TBParticleCollisionCallback collisionCallback;
  TBParticleParticleCallback particleParticleCallback;
  _TBSimParticle* particle;   ///< maxParticles slots
  float* particleLifetime;    ///< per slot; 0 marks a free slot
  _TBCollisionTriangle* triList;
  _TBCollisionAABox* triBounds;
  float collisionOffsetDistance;   ///< how far along the normal a bounced particle is placed
  float coefficientOfRestitution;  ///< 0 takes it from the material pair
  int clumps;
};

/// A system of maxParticles slots (allocated when system is NULL); NULL when the heap has no room.
_TBSimParticleSystem* bcParticleSystemCreate(_TBSimParticleSystem* system, int maxParticles, int particleMaterial,
                                             float particleMass, EBBodyType boundsType, void* boundsData, int flags,
                                             void* userContext, int maxTriangles);
/// A new particle at the bounding body's position living for life seconds; NULL when every slot is used.
_TBSimParticle* bcParticleSystemEmitManual(_TBSimParticleSystem* system, float life);
void bParticleSystemStep(_TBSimParticleSystem* system, float timestep);
void bParticleInit(_TBSimParticleSystem* system, _TBSimParticle* particle);
void bParticleStep(_TBSimParticleSystem* system, _TBSimParticle* particle, float timestep);
/// Appends p2's clump to p1's unless they are one already; the head of p1's clump.
_TBSimParticle* bParticleFormClump(_TBSimParticle* p1, _TBSimParticle* p2);
int bParticleSystemCollisionCallback(_TBSimulation* sim, _TBBody* body, _TBBody* body2, _TBSimulationCollision*, int);
void bParticleSystemCollision(_TBSimParticleSystem* system, _TBBody* body);
void bParticleSystemCompositeCollision(_TBSimParticleSystem* system, _TBBody* body);
void bParticleSystemMeshCollision(_TBSimParticleSystem* system, _TBBody* body);
void bParticleSystemCollisionResponse(_TBSimParticleSystem* system, int particleID, _TBSimParticle* particle,
                                      float particleMass, int particleMaterial, _TBBody* body,
                                      _TBCollision* collision);
