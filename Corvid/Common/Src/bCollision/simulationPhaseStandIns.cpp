// Stand-ins for the phases of a partial step that collision resolution, contacts, constraint groups,
// actor coupling, auto-disable and body controllers fill in. Each does the least
// the step needs so the order of the phases stands now: each records its call, and collision
// resolution, finding no collisions, accepts every awake body's proposed pose and the whole time.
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
void bUpdateOldContacts(_TBSimulation*) { Log('c'); }
void bApplyPenetrationForces(_TBSimulation*, float) { Log('p'); }
void doConstraintSolving(_TBSimulation*, float) { Log('s'); }
void bUpdateBodiesFromActor(_TBSimulation*, float) { Log('b'); }
void autoDisable(_TBSimulation*, _TBBody*, float) {}
void bDisableBodies(_TBSimulation*) { Log('d'); }
void bDisableBodiesQuick(_TBSimulation*) { Log('q'); }
void bCheckCollisions(_TBSimulation*, float) { Log('k'); }
void bProcessCollisions(_TBSimulation*, float) { Log('l'); }
void bValidateCollisions(_TBSimulation*) { Log('v'); }
float bResolveCollisions(_TBSimulation* sim, float timestep) {
  Log('r');
  for (_TBBody* b = sim->enabledBodyList; b;) {
    _TBBody* next = b->nextEnabled;
    if ((b->flags & BBODYFLAG_MOVABLE) && !(b->flags & BBODYFLAG_SKIPMOVE)) bBodyMove(b);
    b = next;
  }
  return timestep;
}
void bCheckContacts(_TBSimulation*, float) { Log('h'); }
void bAddNewContacts(_TBSimulation*) { Log('n'); }
void bResolveNewContacts(_TBSimulation*) { Log('o'); }
void bUpdateActorFromBodies(_TBSimulation*) { Log('u'); }
int bRecordLastAnimation(_TBSimulation*, _TBBody*, void*) { return 1; }
void bApplyControllerEffect(_TBBodyController*, float) { Log('x'); }
void bSimulationSimplePenetrationResponse(_TBSimulation*, _TBSimulationContact*, float) {}
void bSimulationSimpleCollisionResponse(_TBSimulation*, _TBSimulationCollision*, float) {}
void bSimulationSimpleContactResponse(_TBSimulation*, _TBSimulationContact*, float) {}
