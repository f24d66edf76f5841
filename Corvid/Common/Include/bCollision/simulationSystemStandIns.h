// Stand-in for what systems need from the ragdoll module, not built yet: the biped's set-up and step. It
// does the least: the biped is built as a plain system of its kind, and its step runs its fast solver
// when it has one and never gets it up. The ragdoll module replaces this file.
#pragma once
#include "bCollision/cloth.h"
#include "bCollision/simulationSystem.h"

/// The record sizes of the extended kinds (their header and their own block).
extern const int bBipedSystemSize, bBipedExtraSize;
void bBipedSetupFromSystem(_TBSimulationSystem* system);
void bBipedSolveConstraints(_TBSimulationSystem* system, float timestep);
void bBipedGetUpTimeoutCheck(_TBSimulationSystem* system, float timestep);
