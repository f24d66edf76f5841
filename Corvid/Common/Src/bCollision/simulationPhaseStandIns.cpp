// Stand-in for the phase of a partial step that body controllers fill in: it does the least the step
// needs and records its call.
#include <string.h>

#include "bCollision/simulationStandIns.h"
#include "simulationPhases.h"

TBSimPhaseStandInLog bSimPhaseStandInLog;

namespace {
void Log(char letter) {
  TBSimPhaseStandInLog& log = bSimPhaseStandInLog;
  log.calls[letter - 'a']++;
  if (log.length < 63) log.order[log.length++] = letter;
  log.order[log.length] = 0;
}
}  // namespace

void bSimPhaseStandInReset() { memset(&bSimPhaseStandInLog, 0, sizeof(bSimPhaseStandInLog)); }

void bApplyControllerEffect(_TBBodyController*, float) { Log('x'); }
