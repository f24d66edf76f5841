// STAND-IN until the simulation node carries its own timing: the game's world modes give each
// simulation node of the world sector its longest step and sub-step through this call, which only
// records what it was given. Replaced by setting the node's maxTimestep and changing its simulation's
// sub-step.
#pragma once

class CFWorldNodeSimulation;

void GameSetSimulationTiming(CFWorldNodeSimulation* node, float maxTimestep, float subStep);

/// The last call's values and the number of calls, for checks.
struct TGameSimulationTimingRecord {
  CFWorldNodeSimulation* lastNode;
  float lastMaxTimestep, lastSubStep;
  int calls;
};
extern TGameSimulationTimingRecord g_gameSimulationTimingRecord;
