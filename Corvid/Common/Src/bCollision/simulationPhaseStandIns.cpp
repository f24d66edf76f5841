// Test hook of the partial step's phases: a log the phases that are still stand-ins record their calls
// in (none are left; the log stays empty).
#include <string.h>

#include "bCollision/simulationStandIns.h"
#include "simulationPhases.h"

TBSimPhaseStandInLog bSimPhaseStandInLog;

void bSimPhaseStandInReset() { memset(&bSimPhaseStandInLog, 0, sizeof(bSimPhaseStandInLog)); }
