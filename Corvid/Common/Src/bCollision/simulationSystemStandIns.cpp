// Stand-in of the extended system kinds' set-up (see simulationSystemStandIns.h).
#include "bCollision/simulationSystemStandIns.h"

#include "simulationPhases.h"

const int bBipedSystemSize = (int)sizeof(_TBSimulationSystem), bBipedExtraSize = 0;

void bBipedSetupFromSystem(_TBSimulationSystem*) {}

void bBipedSolveConstraints(_TBSimulationSystem* system, float) {
  bSystemSolveFastConstraints(system);
}

void bBipedGetUpTimeoutCheck(_TBSimulationSystem*, float) {}
