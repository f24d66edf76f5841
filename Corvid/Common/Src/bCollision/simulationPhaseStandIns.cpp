// Stand-ins for the phases of a partial step that actor coupling and body controllers
// fill in. Each does the least the step needs so the order of the phases stands now: each records its
// call.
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

void bUpdateAnimation(_TBSimulation*) { Log('a'); }
int bUpdateAnimationVelocity(_TBSimulation*, _TBBody*, void*) { return 1; }
void bUpdateBodiesFromActor(_TBSimulation*, float) { Log('b'); }
void bUpdateActorFromBodies(_TBSimulation*) { Log('u'); }
int bRecordLastAnimation(_TBSimulation*, _TBBody*, void*) { return 1; }
void bApplyControllerEffect(_TBBodyController*, float) { Log('x'); }
