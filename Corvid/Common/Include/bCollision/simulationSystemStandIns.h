// Stand-in for what systems need from modules not built yet: the ragdoll (biped) and rope set-up of the
// extended system kinds, the ragdoll's step, and the replacement of a geometry by a list of spheres. Each
// does the least: the biped and the rope are built as plain systems of their kind, a ragdoll's step runs
// its fast solver when it has one and never gets it up, and a geometry is kept as it is. The ragdoll,
// rope and sphere-list modules replace this file.
#pragma once
#include "bCollision/simulationSystem.h"

/// The record sizes of the extended kinds (their header and their own block).
extern const int bBipedSystemSize, bBipedExtraSize, bRopeSystemSize, bRopeExtraSize;
void bBipedSetupFromSystem(_TBSimulationSystem* system);
void bRopeSetupFromSystem(_TBSimulationSystem* system);
void bBipedSolveConstraints(_TBSimulationSystem* system, float timestep);
void bBipedGetUpTimeoutCheck(_TBSimulationSystem* system, float timestep);
/// The geometry, unchanged (a sphere list is not built yet).
_TBCollisionGeometry* bCollisionGeometryReplaceWithSphereList(_TBCollisionGeometry* geometry, int spheres,
                                                              int deleteOld);
