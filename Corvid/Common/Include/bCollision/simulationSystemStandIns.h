// Stand-in for what systems need from modules not built yet: the ragdoll (biped) and rope set-up of the
// extended system kinds and the ragdoll's step. Each does the least: the biped and the rope are built as
// plain systems of their kind, and a ragdoll's step runs its fast solver when it has one and never gets
// it up. The ragdoll and rope modules replace this file.
#pragma once
#include "bCollision/simulationSystem.h"

/// The record sizes of the extended kinds (their header and their own block).
extern const int bBipedSystemSize, bBipedExtraSize, bRopeSystemSize, bRopeExtraSize;
void bBipedSetupFromSystem(_TBSimulationSystem* system);
void bRopeSetupFromSystem(_TBSimulationSystem* system);
void bBipedSolveConstraints(_TBSimulationSystem* system, float timestep);
void bBipedGetUpTimeoutCheck(_TBSimulationSystem* system, float timestep);
