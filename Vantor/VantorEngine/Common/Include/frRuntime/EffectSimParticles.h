// The simulation particle systems that effects with physics hand their particles to: made with a
// sphere of bounds around the effect, their first body marked as the effect's, and placed in the
// simulation the effect's node joins.
#pragma once
#include "bCollision/particleSystem.h"

class CFWorldNode;

/// A system of noofParticles for the effect node, bounded by the sphere (centre, radius), in the
/// simulation the node joins; with onlyInASimulation, none when the node joins no simulation. Null
/// when none is made.
_TBSimParticleSystem* fCreateEffectParticles(CFWorldNode* node, int noofParticles, const float* centre, float radius,
                                             bool onlyInASimulation);
/// Takes the system out of its simulation and deletes it; system becomes null.
void fDeleteEffectParticles(_TBSimParticleSystem*& system);
