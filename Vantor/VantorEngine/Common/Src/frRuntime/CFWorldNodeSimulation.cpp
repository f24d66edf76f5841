// The simulation node (see the header).
#include "frRuntime/CFWorldNodeSimulation.h"

#include <string.h>

#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldSector.h"
#include "NodeRecordFields.h"

namespace {

/// Every world made here carries this create flag.
const unsigned int kSimulationNodeCreateFlags = 0x400;
/// Constraint flag set by the record's row 12 when it is 0.
const unsigned int kConstraintFlagRow12 = 0x10;
/// World flag: the disabling thresholds are given in world units.
const unsigned int kSimFlagThresholdsInWorldUnits = 0x200000;

}  // namespace

// The node is itself the simulation object through its second base class. No simulation world
// exists yet: ParseNode or fReplicateNodeData creates it, and until then HasSimulation is false.
CFWorldNodeSimulation::CFWorldNodeSimulation()
    : CFWorldNode(EFWORLDNODETYPE_SIMULATION, EFWORLDNODESUBTYPE_FIRST), _TBSimulation(), maxTimestep(0.0f) {
  pollFlags.testVisibility = 0;
}

// The world is deleted only if one was created and not already deleted, as a node may never have
// been parsed.
CFWorldNodeSimulation::~CFWorldNodeSimulation() {
  if (HasSimulation()) bcSimulationDelete(Simulation());
}

// Tells from the create flags whether the storage inside this node holds a live world. Other
// methods ask this before they step, copy or delete it.
int CFWorldNodeSimulation::HasSimulation() const {
  return (createFlags & BSIMCREATE_CALLERSTORAGE) && !(createFlags & BSIMCREATE_DELETED);
}

// Works in three stages: read the whole record, check it, and only then create and set up the
// world. A record that is refused by the checks leaves no world behind.
void CFWorldNodeSimulation::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  frrecord::FieldReader r(world, "simulation");
  // Lengths in the record are in metres. With 100 units per metre, a gravity y of -9.8 becomes
  // -980.
  const float u = world->unitsPerMetre;
  float gravityIn[4];
  gravityIn[0] = r.Float("gravity x") * u;
  gravityIn[1] = r.Float("gravity y") * u;
  gravityIn[2] = r.Float("gravity z") * u;
  gravityIn[3] = 1.0f;
  const float unitMass = r.Float("unit mass");
  const float subStepsPerSecond = r.Float("sub-steps per second");
  const float lowestFrameRate = r.Float("lowest frame rate");
  const int method = r.Int("method");
  const int maxCollisionsIn = r.Int("maximum collisions");
  const int disabling = r.Int("disabling");
  const int noCollisionRows = r.Int("no collision rows");
  const int noJointRows = r.Int("no joint rows");
  const int row12 = r.Int("constraint option");
  const int maxBodiesIn = r.Int("maximum bodies");
  const int maxJointsIn = r.Int("maximum joints");
  const int maxPointsIn = r.Int("maximum points per contact");
  (void)r.Float("unused");
  const float maxSpeedIn = r.Float("maximum speed");
  const float maxAngVelIn = r.Float("maximum angular velocity");
  const float viscosity = r.Float("fluid viscosity");
  const float contactSpringFactor = r.Float("contact spring factor");
  float disableVel = r.Float("disabling velocity");
  const float disableAngVel = r.Float("disabling angular velocity");
  float disableAcc = r.Float("disabling acceleration");
  const float disableAngAcc = r.Float("disabling angular acceleration");
  const int stableVelocity = r.Int("stable-velocity disabling");
  const int worldUnits = r.Int("thresholds in world units");
  const float stableTimeOut = r.Float("stable-velocity time-out");
  float stableDistance = r.Float("stable-velocity distance");
  const float stableRotation = r.Float("stable-velocity rotation");
  (void)r.Int("unused");
  (void)r.Int("unused");
  int solverJoints = r.Int("solver joints");
  int matrix = r.Int("solver matrix size");
  // One check covers all the reads above, so none of the values may be used before it.
  if (!r.ok()) return;
  if (method < BSIMMETHOD_PENALTYMETHODS || method > BSIMMETHOD_IMPULSENOPENETRATION)
    return world->fFailParse("simulation record: the method is out of range");
  // The world's arrays are sized in one heap block: counts beyond these could not be, nor be summed.
  const int kMaxCount = 65536;
  if (maxCollisionsIn < 0 || maxBodiesIn < 0 || maxJointsIn < 0 || maxPointsIn < 0 || maxCollisionsIn > kMaxCount ||
      maxBodiesIn > kMaxCount || maxJointsIn > kMaxCount || maxPointsIn > kMaxCount)
    return world->fFailParse("simulation record: a world size out of range");
  // Every frame runs its time in sub-steps of this rate: more than a solver can take in a frame would
  // never let the frame end.
  const float kMaxSubStepsPerSecond = 10000.0f;
  // Written as a negated comparison so that a NaN is refused along with 0 and negative rates.
  if (!(subStepsPerSecond > 0.0f)) return world->fFailParse("simulation record: sub-steps per second not above 0");
  if (subStepsPerSecond > kMaxSubStepsPerSecond)
    return world->fFailParse("simulation record: more than 10000 sub-steps per second");
  if (lowestFrameRate < 0.0f) return world->fFailParse("simulation record: a negative lowest frame rate");
  // Creating a second world over the first would lose what the first one holds, so a node takes
  // one record only.
  if (HasSimulation()) return world->fFailParse("simulation record: the node already has a world");

  // The lowest frame rate sets the longest time one step may cover: 20 frames per second gives
  // 0.05 seconds.
  maxTimestep = lowestFrameRate != 0.0f ? 1.0f / lowestFrameRate : 0.0f;
  unsigned int create = kSimulationNodeCreateFlags;
  if (noCollisionRows) create |= BSIMCREATE_NOCOLLISIONROWS;
  if (noJointRows) create |= BSIMCREATE_NOJOINTROWS;
  const unsigned int noRows = BSIMCREATE_NOCOLLISIONROWS | BSIMCREATE_NOJOINTROWS;
  // The matrix flags are added if at least one kind of row, collision or joint, is still in use.
  // They are left out only when both are switched off.
  if ((create & noRows) != noRows) create |= BSIMCREATE_SIZEMATRICES | BSIMCREATE_ONEROWPERCOLLISION;
  // 0 turns automatic disabling off and 1 selects the quick form. Any other value adds no flag.
  if (disabling == 0) create |= BSIMCREATE_NOAUTODISABLE;
  else if (disabling == 1) create |= BSIMCREATE_QUICKDISABLE;
  if (method == BSIMMETHOD_IMPULSENOPENETRATION) create |= BSIMCREATE_NOCONTACTS;
  // A solver joint count of 0 or less means as many as the world's maximum joints.
  if (solverJoints <= 0) solverJoints = maxJointsIn;
  const int kMaxMatrix = 4096;  // the solver's n x n work arrays
  // Checked before the multiplication below, which keeps 6 * solverJoints well inside an int.
  if (solverJoints > kMaxMatrix || matrix > kMaxMatrix)
    return world->fFailParse("simulation record: the solver is too large");
  if (matrix <= 0) {
    // Six rows are allowed for each joint, so 20 joints give a matrix size of 120. With collision
    // rows in use the size is at least 10, even with no joints.
    matrix = 6 * solverJoints;
    if (!(create & BSIMCREATE_NOCOLLISIONROWS) && matrix < 10) matrix = 10;
  }
  // The derived size needs its own check: 700 joints pass the first one but give 4200, above 4096.
  if (matrix > kMaxMatrix) return world->fFailParse("simulation record: the solver is too large");

  // The world is built in the node's own storage. All the settings below act on it, so they have
  // to come after this call.
  if (!bcSimulationCreate(Simulation(), maxCollisionsIn, create, nullptr, 0, maxPointsIn, maxJointsIn, nullptr, matrix,
                          maxBodiesIn))
    return world->fFailParse("simulation record: no memory for the simulation world");
  // The sub-step length is the inverse of the rate: 100 sub-steps per second give 0.01 seconds.
  bcSimulationSetMethod(Simulation(), (EBSimulationMethodType)method, u, unitMass, maxTimestep, 1.0f / subStepsPerSecond);
  bcSimulationSetGravity(Simulation(), gravityIn);
  // Thresholds given in metres are brought to world units here. The angular ones involve no length
  // and are passed on unchanged.
  if (!worldUnits) {
    disableVel *= u;
    disableAcc *= u;
    stableDistance *= u;
  }
  bcSimulationSetDisableParameters(Simulation(), disableVel, disableAngVel, disableAcc, disableAngAcc, stableTimeOut,
                                   stableDistance, stableRotation);
  // The factor multiplies the spring constant as the calls above left it, so this must stay after
  // them. A factor of 1 changes nothing and is skipped.
  if (contactSpringFactor != 1.0f) bSimulationSetContactSpringConstant(Simulation(), softContactSpring * contactSpringFactor);
  if (stableVelocity)
    _TBSimulation::flags |= BSIMFLAG_STABLEVELOCITY;
  else
    _TBSimulation::flags &= ~(unsigned int)BSIMFLAG_STABLEVELOCITY;
  // The speed limit is scaled in either case; the world-units option applies to the disabling
  // thresholds only.
  maxSpeed = maxSpeedIn * u;
  maxAngVel = maxAngVelIn;
  globalFluidViscosity = viscosity;
  feSimulationNode = this;
  if (row12 == 0)
    constraintFlags |= kConstraintFlagRow12;
  else
    constraintFlags &= ~kConstraintFlagRow12;
  if (worldUnits)
    _TBSimulation::flags |= kSimFlagThresholdsInWorldUnits;
  else
    _TBSimulation::flags &= ~kSimFlagThresholdsInWorldUnits;
  // Reached only when the world was created and set up, so a refused record does not ask for
  // post-update polling.
  SetPollingFlags(FWORLDPOLLFLAG_POSTUPDATE, FWORLDPOLLFLAG_POSTUPDATE);
}

// Gives the destination a world of its own with the same sizes and settings. Bodies and joints are
// not copied here. A world the destination already has is deleted first, and if the new one cannot
// be created the destination is left without one.
void CFWorldNodeSimulation::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeSimulation* d = dynamic_cast<CFWorldNodeSimulation*>(destPtr);
  if (!d || !HasSimulation()) return;
  if (d->HasSimulation()) bcSimulationDelete(d->Simulation());
  // The sizes come from this live world and not from the record, so defaults worked out in
  // ParseNode, such as the matrix size, carry over. The caller-storage flag describes this world's
  // storage and is taken out of the request.
  if (!bcSimulationCreate(d->Simulation(), maxCollisions, createFlags & ~BSIMCREATE_CALLERSTORAGE, nullptr, 0,
                          maxPointsPerContact, maxJoints, nullptr, matrixSize, maxBodies))
    return;
  bcSimulationSetGravity(d->Simulation(), gravity);
  _TBSimulation* s = d->Simulation();
  // From here the settings are copied in the form the world holds them, already scaled and with
  // squared thresholds, so no unit conversion may be applied again. A setting added to ParseNode
  // has to be copied here too, or replicated nodes will lack it.
  s->softContactSpring = softContactSpring;
  s->softContactDamping = softContactDamping;
  s->softContactFriction = softContactFriction;
  s->softJointSpring = softJointSpring;
  s->softJointDamping = softJointDamping;
  s->subStep = subStep;
  s->subStepDesired = subStepDesired;
  s->subStepChange = subStepChange;
  s->subStepMaxCollisions = subStepMaxCollisions;
  s->timeStepMin = timeStepMin;
  s->timeStepMax = timeStepMax;
  s->integrator = integrator;
  s->minSpeed = minSpeed;
  s->maxSpeed = maxSpeed;
  s->maxAngVel = maxAngVel;
  s->calculateForces = calculateForces;
  s->integrate = integrate;
  s->penetrationResponse = penetrationResponse;
  s->collisionResponse = collisionResponse;
  s->contactResponse = contactResponse;
  s->disablingVelSqrd = disablingVelSqrd;
  s->disablingAngVelSqrd = disablingAngVelSqrd;
  s->disablingAccSqrd = disablingAccSqrd;
  s->disablingAngAccSqrd = disablingAngAccSqrd;
  s->unitDistanceInWorldScale = unitDistanceInWorldScale;
  s->unitMassInWorldScale = unitMassInWorldScale;
  s->globalFluidViscosity = globalFluidViscosity;
  s->accelerationConstraintEpsilon = accelerationConstraintEpsilon;
  s->velocityConstraintEpsilon = velocityConstraintEpsilon;
  s->displacementConstraintEpsilon = displacementConstraintEpsilon;
  s->stableVelocityDisableTime = stableVelocityDisableTime;
  s->stableVelocityMaxDistanceSqrd = stableVelocityMaxDistanceSqrd;
  s->stableVelocityMaxRotation = stableVelocityMaxRotation;
  // Copied whole, so the stable-velocity and world-units choices made in ParseNode come along.
  s->flags = _TBSimulation::flags;
  s->methodFlags = methodFlags;
  s->constraintFlags = constraintFlags;
  d->maxTimestep = maxTimestep;
  // The back link must name the copy, not this node.
  s->feSimulationNode = d;
}

// Advances the world by the frame's time, capped at maxTimestep. With a cap of 0.05, a frame of
// 0.2 seconds moves the simulation by 0.05 only: it falls behind real time instead of taking one
// long step. Returns 0 when there is no world.
int CFWorldNodeSimulation::SimulationStep() {
  if (!HasSimulation()) return 0;
  const float dt = CFSystem::deltaTSeconds < maxTimestep ? CFSystem::deltaTSeconds : maxTimestep;
  return bcSimulationStep(Simulation(), dt, (int)0x80000000u, (int)constraintFlags, 0);
}

// Looks for the nearest simulation node, starting with the given node and going up through its
// parents. If none is found, it falls back to the first one listed in the world's own sector. The
// result is null if that chain breaks anywhere.
CFWorldNodeSimulation* frFindSimulationNode(CFWorldNode* from, CFWorldSector* sector) {
  for (CFWorldNode* n = from; n; n = n->parent)
    if (n->type == EFWORLDNODETYPE_SIMULATION)
      if (CFWorldNodeSimulation* s = dynamic_cast<CFWorldNodeSimulation*>(n)) return s;
  // A sector passed in takes precedence over the node's own, and it serves only to reach the
  // world.
  if (!sector) sector = from ? from->sector : nullptr;
  CFMode_World* world = sector ? sector->world : nullptr;
  CFWorldSector* worldSector = world ? world->worldSector : nullptr;
  // Only the head of the list is looked at, so with several simulation nodes in that sector the
  // others are reached through parents alone.
  CFWorldNode* first = worldSector ? worldSector->firstNodeOfType[EFWORLDNODETYPE_SIMULATION] : nullptr;
  return first ? dynamic_cast<CFWorldNodeSimulation*>(first) : nullptr;
}
