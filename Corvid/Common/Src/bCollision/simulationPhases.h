// The phases of a partial step that belong to collision resolution, contacts, joints, constraint groups,
// actor coupling and auto-disable, called by the step in its fixed order (see simulationPhaseStandIns.cpp
// for those not built yet).
#pragma once
#include "bCollision/simulation.h"

void bUpdateAnimation(_TBSimulation* sim);
int bUpdateAnimationVelocity(_TBSimulation* sim, _TBBody* body, void* context);
void bUpdateOldContacts(_TBSimulation* sim);
void bUpdateJoints(_TBSimulation* sim);
void bApplyPenetrationForces(_TBSimulation* sim, float timestep);
void doConstraintSolving(_TBSimulation* sim, float timestep);
void bApplyJointForces(_TBSimulation* sim, float timestep);
void bApplyFastSpringForces(_TBSimulation* sim, float timestep);
void bUpdateBodiesFromActor(_TBSimulation* sim, float timestep);
void autoDisable(_TBSimulation* sim, _TBBody* body, float timestep);
void bDisableBodies(_TBSimulation* sim);
void bDisableBodiesQuick(_TBSimulation* sim);
void bCheckCollisions(_TBSimulation* sim, float timestep);
void bProcessCollisions(_TBSimulation* sim, float timestep);
void bValidateCollisions(_TBSimulation* sim);
float bResolveCollisions(_TBSimulation* sim, float timestep);
void bCheckContacts(_TBSimulation* sim, float timestep);
void bCheckJoints(_TBSimulation* sim);
void bAddNewContacts(_TBSimulation* sim);
void bResolveNewContacts(_TBSimulation* sim);
void bUpdateActorFromBodies(_TBSimulation* sim);
int bRecordLastAnimation(_TBSimulation* sim, _TBBody* body, void* context);
void bApplyControllerEffect(_TBBodyController* controller, float timestep);
void bSimulationSimplePenetrationResponse(_TBSimulation* sim, _TBSimulationContact* contact, float timestep);
void bSimulationSimpleCollisionResponse(_TBSimulation* sim, _TBSimulationCollision* collision, float factor);
void bSimulationSimpleContactResponse(_TBSimulation* sim, _TBSimulationContact* contact, float factor);

/// Test hook: counts of the phase calls in step order (cleared by bSimPhaseStandInReset).
struct TBSimPhaseStandInLog {
  int calls[32];
  char order[64];  ///< one letter per phase called, in the order called (cut at 63)
  int length;
};
extern TBSimPhaseStandInLog bSimPhaseStandInLog;
void bSimPhaseStandInReset();
