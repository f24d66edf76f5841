// The simulation step: the frame time cut into fixed or adaptive sub-steps, each sub-step into partial
// steps ending at the first collision, and each partial step's fixed order of phases.
#include <math.h>

#include "bCollision/simulationContact.h"
#include "bKernel/timer.h"
#include "simulationPhases.h"

// Advances a simulation world by one frame and returns how many partial steps that took.
// bcSimulationStep settles the sub-step length and carries leftover time between frames,
// bSimulationSubStepFull repeats bSimulationSubStep until a sub-step's time is used up, and
// bSimulationSubStep runs the phases once and reports how much time it really covered. The three
// share state through the world's flags: a non-negative flags argument replaces them on entry, a
// negative one leaves them alone. Within a partial step, forces come before integration, and
// integration before collision detection and resolving.
const char* const bSimStopwatchNames[EBSIMSTOPWATCHES] = {
    "total step",          "cs forces",          "cs impulses",          "cs displacements",
    "collision detection", "collision space",    "check for contact",    "auto update c-nodes",
    "pre-collision body update", "collision prim tests", "collision resolver", "update old contacts",
    "actor update/prep",   "update joints",      "soft joint forces",    "integrate",
    "disabling checking",  "forces (gravity etc)", "update systems",     "misc",
};

namespace {

/// Times one phase into a stopwatch while profiling is on.
struct PhaseTimer {
  _TBSimulation* sim;
  int index;
  // Whether to time is decided once, at construction, so a phase that changes the profiling flag
  // still ends the way it began.
  bool on;
  PhaseTimer(_TBSimulation* s, int i) : sim(s), index(i), on((s->flags & BSIMFLAG_PROFILE) != 0) {
    if (on) sim->stopwatch[index].start = bkTimerRead();
  }
  ~PhaseTimer() {
    if (on) sim->stopwatch[index].accum += bkTimerDelta(sim->stopwatch[index].start, bkTimerRead());
  }
};

/// Sets or clears bits in the world's flags and in a non-negative flags argument.
void MarkFlag(_TBSimulation* sim, int* flags, unsigned int bit, bool set) {
  if (set) sim->flags |= bit;
  else sim->flags &= ~bit;
  // The argument must carry the bit too, because bSimulationSubStepFull copies a non-negative
  // argument over the world's flags and would otherwise undo the mark.
  if (*flags >= 0) *flags = set ? (int)((unsigned int)*flags | bit) : (int)((unsigned int)*flags & ~bit);
}

void IntegrateAndDisable(_TBSimulation* sim, float timestep) {
  PhaseTimer t(sim, EBSIMSTOPWATCH_INTEGRATE);
  const bool autoOff = (sim->createFlags & BSIMCREATE_NOAUTODISABLE) != 0;
  for (_TBBody* body = sim->enabledBodyList; body;) {
    // The link is read before the body is handled, so the walk does not depend on the body still
    // being in the enabled list after a disable call.
    _TBBody* next = body->nextEnabled;
    if (body->flags & BBODYFLAG_MOVABLE) {
      sim->integrate(sim, body, timestep, 1);
      if (!autoOff && !(body->flags & BBODYFLAG_NEVERDISABLE)) autoDisable(sim, body, timestep);
    } else {
      // An immovable body is not integrated and is disabled at once, without a look at
      // BBODYFLAG_NEVERDISABLE. Bodies on a mesh of type 2 stay enabled, as does everything when
      // automatic disabling is off.
      const _TBCollisionGeometry* g = body->collision;
      const bool hierarchicalMesh = g && g->type == EBBODY_MESH && g->data.mesh && g->data.mesh->type == 2;
      if (!hierarchicalMesh && !autoOff) bcBodyDisable(body, 0, 0, 0);
    }
    body = next;
  }
}

}  // namespace

int bSimulationBodyTraverseEnabled(_TBSimulation* sim, TBSimBodyTraverseFunc func, void* context) {
  for (_TBBody* body = sim->enabledBodyList; body;) {
    _TBBody* next = body->nextEnabled;
    if (!func(sim, body, context)) return 0;
    body = next;
  }
  return 1;
}

int bSimulationBodyTraverseEnabledWithFlagCheck(_TBSimulation* sim, TBSimBodyTraverseFunc func, void* context,
                                                unsigned int mask, unsigned int value, int onlyActorBodies) {
  for (_TBBody* body = sim->enabledBodyList; body;) {
    _TBBody* next = body->nextEnabled;
    // Ends the walk, rather than skipping the body, at the first one not driven by an actor. This
    // relies on actor-driven bodies standing at the front of the enabled list. The early end still
    // counts as a full walk and returns 1.
    if (onlyActorBodies && !(body->flags & BBODYFLAG_ACTORDRIVEN)) return 1;
    if ((body->flags & mask) == value && !func(sim, body, context)) return 0;
    body = next;
  }
  return 1;
}

float bSimulationSubStep(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator) {
  if (flags >= 0) sim->flags = (unsigned int)flags;
  const bool keepContacts = !(sim->createFlags & BSIMCREATE_NOCONTACTS);
  PhaseTimer total(sim, EBSIMSTOPWATCH_TOTAL);
  sim->subStepLast = timestep;
  sim->constraintFlags = (unsigned int)constraintFlags;
  sim->integrator = integrator;
  const bool coupling = !(sim->flags & BSIMFLAG_NOACTORCOUPLING);
  {
    PhaseTimer t(sim, EBSIMSTOPWATCH_ACTOR);
    if (coupling) {
      if (!(sim->flags & BSIMFLAG_NOANIMUPDATE)) bUpdateAnimation(sim);
      // The velocity update gets the whole frame time, not this partial step's time, and so runs
      // in the frame's first sub-step. The mark stays set through all partial steps of that
      // sub-step.
      if (!(sim->flags & BSIMFLAG_NOANIMVELOCITY) && (sim->flags & BSIMFLAG_FIRSTSUBSTEP)) {
        float frame = sim->stepSize;
        bSimulationBodyTraverseEnabledWithFlagCheck(sim, bUpdateAnimationVelocity, &frame, BBODYFLAG_NOANIMVELOCITY,
                                                    0, 1);
      }
    }
  }
  {
    PhaseTimer t(sim, EBSIMSTOPWATCH_PRECOLLUPDATE);
    float dt = timestep;
    bSimulationBodyTraverseEnabled(sim, bUpdateBody, &dt);
  }
  if (keepContacts) {
    PhaseTimer t(sim, EBSIMSTOPWATCH_UPDATECONTACTS);
    bUpdateOldContacts(sim);
  }
  if (sim->joints) {
    PhaseTimer t(sim, EBSIMSTOPWATCH_UPDATEJOINTS);
    bUpdateJoints(sim);
  }
  {
    PhaseTimer t(sim, EBSIMSTOPWATCH_JOINTFORCES);
    // Any of the low six method bits turns the constraint solver on. Bit 0x800 then chooses its
    // place: set, it runs before the joint and fast spring forces; clear, after them.
    const bool solving = (sim->methodFlags & 0x3F) != 0;
    if (keepContacts && (sim->methodFlags & 0x40)) bApplyPenetrationForces(sim, timestep);
    // Where the world holds its contacts, the solver carries the load of every contact it holds, the
    // shallow ones too (which would otherwise sink until they are no longer shallow).
    const bool hold = keepContacts && solving && bSimulationHoldsContacts(sim);
    // Where only the solver runs while the marks stand, its grouping makes them as it walks the slots.
    const bool othersWhileMarked = (sim->joints && (sim->methodFlags & 0x200)) || sim->springs;
    if (hold && othersWhileMarked) bSimulationMarkSolverContacts(sim, 1);
    else if (hold) bSimulationMarkSolverContactsInGrouping(sim);
    if ((sim->methodFlags & 0x800) && solving) doConstraintSolving(sim, timestep);
    if (sim->joints && (sim->methodFlags & 0x200)) bApplyJointForces(sim, timestep);
    if (sim->springs) bApplyFastSpringForces(sim, timestep);
    if (!(sim->methodFlags & 0x800) && solving) doConstraintSolving(sim, timestep);
    // The marks last for this force phase alone and are cleared here whichever of the two ways
    // made them.
    if (hold) bSimulationMarkSolverContacts(sim, 0);
  }
  if (coupling) {
    PhaseTimer t(sim, EBSIMSTOPWATCH_ACTOR);
    bUpdateBodiesFromActor(sim, timestep);
  }
  if (sim->noofSystems) {
    PhaseTimer t(sim, EBSIMSTOPWATCH_SYSTEMS);
    bSimulationUpdateSystems(sim, timestep);
  }
  IntegrateAndDisable(sim, timestep);
  if (!(sim->createFlags & BSIMCREATE_NOAUTODISABLE)) {
    PhaseTimer t(sim, EBSIMSTOPWATCH_DISABLING);
    if (sim->createFlags & BSIMCREATE_QUICKDISABLE) bDisableBodiesQuick(sim);
    else bDisableBodies(sim);
  }
  float advanced;
  {
    PhaseTimer t(sim, EBSIMSTOPWATCH_COLLISION);
    bCheckCollisions(sim, timestep);
    bProcessCollisions(sim, timestep);
    bValidateCollisions(sim);
  }
  {
    PhaseTimer t(sim, EBSIMSTOPWATCH_RESOLVE);
    // This is the time the partial step really covered, which bSimulationSubStepFull subtracts
    // from what is left of the sub-step.
    advanced = bResolveCollisions(sim, timestep);
    if (keepContacts && (sim->methodFlags & 0x80)) bCheckContacts(sim, timestep);
    if (sim->joints) bCheckJoints(sim);
    if (sim->collisions) {
      if (keepContacts) bAddNewContacts(sim);
      else bResolveNewContacts(sim);
    }
  }
  if (coupling) {
    PhaseTimer t(sim, EBSIMSTOPWATCH_ACTOR);
    bUpdateActorFromBodies(sim);
    bSimulationBodyTraverseEnabledWithFlagCheck(sim, bRecordLastAnimation, nullptr, BBODYFLAG_NOANIMVELOCITY, 0);
  }
  if (sim->subStepCallback) sim->subStepCallback(sim);
  return advanced;
}

int bSimulationSubStepFull(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator) {
  if (flags >= 0) sim->flags = (unsigned int)flags;
  int allowed;
  if ((sim->flags & BSIMFLAG_NOPARTIALSTEPS) || sim->subStepMaxCollisions == 1) {
    sim->flags |= BSIMFLAG_COMPLETESTEP;
    allowed = 2;
  } else {
    sim->flags &= ~(unsigned int)BSIMFLAG_COMPLETESTEP;
    // With a limit of 4, three partial steps may run; if time is left after the third, a step
    // marked complete follows at once. That extra step is not in the returned count, which is then
    // 3.
    allowed = sim->subStepMaxCollisions - 1;
  }
  int count = 0;
  float remaining = timestep;
  do {
    count++;
    remaining -= bSimulationSubStep(sim, remaining, (int)sim->flags, constraintFlags, integrator);
    if (count >= allowed && remaining > 0) {
      sim->flags |= BSIMFLAG_COMPLETESTEP;
      remaining -= bSimulationSubStep(sim, remaining, (int)sim->flags, constraintFlags, integrator);
    }
  } while (remaining > 0);
  return count;
}

int bcSimulationStep(_TBSimulation* sim, float timestep, int flags, int constraintFlags, int integrator) {
  if (flags >= 0) sim->flags = (unsigned int)flags;
  if (sim->flags & BSIMFLAG_PAUSED) return 0;
  bool subStepping = false;
  if (sim->flags & BSIMFLAG_FIXEDSTEP) {
    subStepping = true;
  } else if (sim->flags & BSIMFLAG_ADAPTIVESTEP) {
    // The sub-step grows when the frame time is rising and has reached the upper bound, and
    // shrinks when it is falling and has reached the lower one. Between the bounds it stays put,
    // and it is never left below subStepDesired.
    if (timestep > sim->timeStepLast && timestep >= sim->timeStepMax)
      sim->subStep += sim->subStepChange;
    else if (timestep < sim->timeStepLast && timestep <= sim->timeStepMin && sim->subStep > sim->subStepDesired)
      sim->subStep -= sim->subStepChange;
    if (sim->subStep < sim->subStepDesired) sim->subStep = sim->subStepDesired;
    subStepping = true;
  }
  sim->stepSize = timestep;
  MarkFlag(sim, &flags, BSIMFLAG_FIRSTSUBSTEP, true);
  if (!subStepping) return bSimulationSubStepFull(sim, timestep, flags, constraintFlags, integrator);

  // A leftover of up to 2% of a sub-step does not start another one, so rounding cannot cause an
  // extra step. With a sub-step of 0.01 the limit is 0.0002.
  const float threshold = 0.02f * sim->subStep;
  int count = 0;
  sim->timeStepRemainder += timestep;
  while (sim->timeStepRemainder > threshold) {
    // The last sub-step may run past the frame, leaving a negative remainder as credit. With a
    // sub-step of 0.01, a frame of 0.025 takes three sub-steps and leaves -0.005; the next such
    // frame starts from 0.020 and takes two.
    const float r = sim->timeStepRemainder - sim->subStep;
    MarkFlag(sim, &flags, BSIMFLAG_LASTSUBSTEP, r <= threshold);
    count += bSimulationSubStepFull(sim, sim->subStep, flags, constraintFlags, integrator);
    MarkFlag(sim, &flags, BSIMFLAG_FIRSTSUBSTEP, false);
    sim->timeStepRemainder = r;
    sim->timeStepAt += sim->subStep;
  }
  sim->timeStepLast = timestep;
  if (fabsf(sim->timeStepRemainder) < threshold) sim->timeStepRemainder = 0;
  return count;
}
