// STAND-IN of the simulation node's timing (see the header).
#include "SimulationTimingStandIns.h"

TGameSimulationTimingRecord g_gameSimulationTimingRecord;

void GameSetSimulationTiming(CFWorldNodeSimulation* node, float maxTimestep, float subStep) {
  g_gameSimulationTimingRecord.lastNode = node;
  g_gameSimulationTimingRecord.lastMaxTimestep = maxTimestep;
  g_gameSimulationTimingRecord.lastSubStep = subStep;
  ++g_gameSimulationTimingRecord.calls;
}
