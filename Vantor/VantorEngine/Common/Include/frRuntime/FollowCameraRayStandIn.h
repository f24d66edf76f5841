// STAND-IN for the simulation library's reset of ray-test parameters, until the simulation is built:
// flags 0, one collision per body, no groups, no output record. Replaced by the simulation library.
#pragma once
#include "frRuntime/SimulationStandIns.h"

inline void bcSimRayTestParamsReset(TBSimRayTestParams* params) {
  params->flags = 0;
  params->maxCollisionsPerBody = 1;
  params->collisionGroups = 0;
  params->excludeGroups = 0;
  params->collisionInfo = nullptr;
}
