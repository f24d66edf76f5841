// The simulation world: creation and deletion, the tuning setters and the material model.
#include "bCollision/simulation.h"

#include <string.h>

#include <new>

#include "bCollision/colSpace.h"
#include "bCollision/collision.h"
#include "bCollision/simulationContact.h"
#include "bKernel/heap.h"
#include "simulationPhases.h"

// Creates and deletes the simulation world, sets its tuning values and looks up how two materials
// act on each other. Creation takes one zeroed block and carves the world's arrays from it, so the
// size sum and the carving have to change together. Deletion empties the system, joint and body
// lists before it frees the space and that block. The setters store limits as squares and scale
// several values by the sub-step, which ties those values to the sub-step they were set for.
_TBMaterialPair bSimDefaultMaterialTable[15] = {
    {0.5f, 0.5f, 0.01f, 1, 1, 0},    {0.1f, 0.4f, 0.04f, 1, 1, 0},   {0.2f, 0.3f, 0.03f, 1, 1, 0},
    {0.3f, 0.4f, 0.02f, 1, 1, 0},    {0.4f, 0.8f, 0.05f, 1, 1, 0},   {0.5f, 0.5f, 0.01f, 1, 1, 0},
    {0.6f, 0.1f, 0.0f, 1, 1, 0},     {0.7f, 0.7f, 0.01f, 1, 1, 0},   {0.8f, 0.7f, 0.01f, 1, 1, 0},
    {0.9f, 0.1f, 0.0f, 1, 1, 0},     {1.0f, 0.5f, 0.01f, 1, 1, 0},   {1.1f, 1.0f, 0.01f, 1, 1, 0},
    {0.2f, 1.0f, 0.01f, 1, 1, 0.3f}, {0.1f, 1.0f, 0.01f, 1, 1, 1.0f}, {0.1f, 1.0f, 0.01f, 100, 5000, 0},
};
// Uses the same index as bSimDefaultMaterialTable. bcSimulationCreate installs the two together
// with a fixed count of 15, so a new row has to be added in all three places.
_TBSimulationMaterial bSimDefaultMaterialList[15] = {{1000}, {1000}, {100}, {500}, {2000}, {700}, {920}, {2400},
                                                     {2500}, {2500}, {8000}, {950}, {1300}, {600}, {100}};
int bSimDefaultMaxPointsPerContact = 8;
// Shared by every world in the process; bcSimulationSetMethod overwrites it.
float bJointSize = 0.25f;

namespace {

const unsigned short kSimHeapFlags = 0x2009;

// Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
int Round16(int bytes) { return (bytes + 15) & ~15; }

/// The constraint matrix size the create flags ask for when none is given.
int DerivedMatrixSize(unsigned int flags, int maxJoints, int maxCollisions) {
  if (!(flags & BSIMCREATE_SIZEMATRICES)) return 0;
  // Six rows per joint and two per collision, or one with the flag. For 10 joints and 20
  // collisions that gives 60 + 40 = 100 rows, or 80 with one row per collision.
  int n = 0;
  if (!(flags & BSIMCREATE_NOJOINTROWS)) n += maxJoints * 6;
  if (!(flags & BSIMCREATE_NOCOLLISIONROWS))
    n += (flags & BSIMCREATE_ONEROWPERCOLLISION) ? maxCollisions : maxCollisions * 2;
  return n;
}

/// Hands out consecutive 16-byte-aligned pieces of one block.
struct Carver {
  char* at;
  template <typename T>
  T* Take(int count, int size = (int)sizeof(T)) {
    T* p = reinterpret_cast<T*>(at);
    // Moves on by the rounded size, so the next piece is aligned as long as the block itself is.
    // Nothing checks the end of the block; the caller's sum has to cover every Take.
    at += Round16(count * size);
    // A count of zero uses no bytes and gives null instead of the address of the next piece.
    return count > 0 ? p : nullptr;
  }
};

}  // namespace

_TBSimulation* bcSimulationCreate(_TBSimulation* sim, int maxCollisions, unsigned int flags,
                                  _TBMaterialPair* materialTable, int noofMaterials, int maxPointsPerContact,
                                  int maxJoints, void* userContext, int constraintMatrixSize, int maxBodies) {
  if (maxCollisions < 0) maxCollisions = 0;
  if (maxJoints < 0) maxJoints = 0;
  if (maxBodies < 0) maxBodies = 0;
  if (maxPointsPerContact <= 0) maxPointsPerContact = bSimDefaultMaxPointsPerContact;
  const bool heapRecord = sim == nullptr;
  if (heapRecord) {
    sim = static_cast<_TBSimulation*>(bkHeapAlloc(sizeof(_TBSimulation), __FILE__, __LINE__, kSimHeapFlags));
    if (!sim) return nullptr;
  }
  memset(sim, 0, sizeof(*sim));
  // Records who owns the record: bcSimulationDelete frees a heap record but only marks the
  // caller's storage as deleted.
  sim->createFlags = heapRecord ? flags : (flags | BSIMCREATE_CALLERSTORAGE);
  // A negative size asks for one derived from the flags; an explicit zero means no matrices at
  // all.
  const int n = constraintMatrixSize >= 0 ? constraintMatrixSize : DerivedMatrixSize(flags, maxJoints, maxCollisions);
  const bool keepContacts = !(flags & BSIMCREATE_NOCONTACTS);

  int bytes = Round16((int)sizeof(_TBSimulationSystem)) + Round16(maxBodies * (int)sizeof(_TBBodyCache)) +
              Round16(maxPointsPerContact * (int)sizeof(_TBCollision)) +
              Round16(maxCollisions * (int)sizeof(_TBSimulationCollision)) +
              Round16(2 * maxCollisions * (int)sizeof(_TBBody*));
  if (keepContacts) bytes += Round16(maxCollisions * (int)sizeof(_TBSimulationContact));
  // Three square matrices, twelve arrays of n four-byte values and three vector arrays, matching
  // the Take calls below. With n = 100 the matrices take 40000 bytes each and the twelve arrays
  // 400 bytes each.
  if (n > 0) bytes += 3 * Round16(n * n * (int)sizeof(float)) + 12 * Round16(n * 4) + 3 * Round16(n * (int)sizeof(TBVector));
  const bool deferred = (flags & BSIMCREATE_DEFERRED) != 0;
  if (deferred) bytes += Round16((int)sizeof(_TBDeferredSimulation));
  void* block = bkHeapAlloc(bytes > 0 ? bytes : 16, __FILE__, __LINE__, kSimHeapFlags);
  if (!block) {
    if (heapRecord) bkHeapFree(sim);
    else sim->createFlags |= BSIMCREATE_DELETED;
    return nullptr;
  }
  memset(block, 0, bytes > 0 ? bytes : 16);
  sim->block = block;
  Carver c{static_cast<char*>(block)};
  sim->bodyCacheList = c.Take<_TBBodyCache>(maxBodies);
  sim->systemList = c.Take<_TBSimulationSystem>(1);
  // The system list is a ring around this sentinel; pointing at itself means empty, which is the
  // condition that ends the loop in bcSimulationDelete.
  sim->systemList->prev = sim->systemList->next = sim->systemList;
  sim->maxBodies = maxBodies;
  sim->maxPointsPerContact = maxPointsPerContact;
  sim->newCollisions = c.Take<_TBCollision>(maxPointsPerContact);
  sim->maxCollisions = maxCollisions;
  sim->collision = c.Take<_TBSimulationCollision>(maxCollisions);
  // Carved even without contacts, because the size sum always includes it; the world only gets the
  // pointer when contacts are kept.
  _TBBody** contactBodies = c.Take<_TBBody*>(2 * maxCollisions);
  if (keepContacts) {
    sim->contact = c.Take<_TBSimulationContact>(maxCollisions);
    sim->contactBodyList = contactBodies;
    for (int i = 0; i < maxCollisions; i++) sim->contact[i].ID = i;
  }
  if (n > 0) {
    sim->A = c.Take<float>(n * n);
    sim->A11 = c.Take<float>(n * n);
    sim->v1 = c.Take<float>(n);
    sim->X1 = c.Take<float>(n);
    sim->a = c.Take<float>(n);
    sim->f = c.Take<float>(n);
    sim->aChange = c.Take<float>(n);
    sim->clamped = c.Take<int>(n);
    sim->ignore = c.Take<int>(n);
    sim->solverFlags = c.Take<int>(n);
    sim->friction = c.Take<float>(n);
    sim->fChange = c.Take<float>(n);
    sim->R = c.Take<float>(n * n);
    sim->inverse2 = c.Take<float>(n);
    sim->inverse = c.Take<float>(n);
    sim->normal = c.Take<TBVector>(n);
    sim->worldOffset1 = c.Take<TBVector>(n);
    sim->worldOffset2 = c.Take<TBVector>(n);
  }
  sim->matrixSize = n;
  // Built in place inside the block, so its destructor has to be called by hand before the block
  // is freed.
  if (deferred) sim->deferred = new (c.Take<_TBDeferredSimulation>(1)) _TBDeferredSimulation();
  sim->maxJoints = maxJoints;
  sim->maxContactIndex = -1;

  sim->space = bCollisionSpaceCreate(nullptr, BCOLLSPACETYPE_TREE, 0, nullptr);
  if (!sim->space) {
    bkHeapFree(block);
    sim->block = nullptr;
    if (heapRecord) bkHeapFree(sim);
    else sim->createFlags |= BSIMCREATE_DELETED;
    return nullptr;
  }

  sim->flags = BSIMFLAG_FIXEDSTEP | BSIMFLAG_PROFILE;
  sim->methodFlags = 0x240;
  sim->constraintFlags = 8;
  sim->integrator = EBSIMINTTYPE_EULER;
  sim->gravity[0] = 0, sim->gravity[1] = -9.8f, sim->gravity[2] = 0, sim->gravity[3] = 1;
  sim->softContactSpring = 2000, sim->softContactDamping = 40, sim->softContactFriction = 40;
  sim->softJointSpring = 2000, sim->softJointDamping = 40;
  // The change step is an eighth of the sub-step, 1/1920 for 1/240, the same ratio that the
  // setters below keep.
  sim->subStep = sim->subStepDesired = 1.0f / 240.0f;
  sim->subStepChange = 1.0f / 1920.0f;
  sim->subStepMaxCollisions = 4;
  sim->timeStepMin = 1.0f / 60.0f, sim->timeStepMax = 1.0f / 30.0f;
  sim->minSpeed = 1e-10f, sim->maxSpeed = 1e6f, sim->maxAngVel = 10000;
  // These limits are squares: speeds of 0.1 and 0.5 here, accelerations of 5 and 40 on the next
  // line.
  sim->disablingVelSqrd = 0.01f, sim->disablingAngVelSqrd = 0.25f;
  sim->disablingAccSqrd = 25, sim->disablingAngAccSqrd = 1600;
  sim->stableVelocityDisableTime = 0.5f, sim->stableVelocityMaxDistanceSqrd = 0.01f;
  sim->stableVelocityMaxRotation = 0.1f;
  sim->globalFluidViscosity = 1.81e-5f;
  sim->accelerationConstraintEpsilon = 1, sim->velocityConstraintEpsilon = 0.1f;
  sim->displacementConstraintEpsilon = 1;
  sim->calculateForces = bSimulationCalculateForces;
  sim->integrate = bSimulationIntegrate;
  sim->penetrationResponse = bSimulationSimplePenetrationResponse;
  sim->collisionResponse = bSimulationSimpleCollisionResponse;
  sim->contactResponse = bSimulationSimpleContactResponse;
  sim->context = userContext;
  for (int i = 0; i < EBSIMSTOPWATCHES; i++) sim->stopwatch[i].maxCount = 1;

  if (!materialTable) {
    sim->materialTable = bSimDefaultMaterialTable;
    sim->materialList = bSimDefaultMaterialList;
    sim->noofMaterials = 15;
    // The default table has one row per material. With either flag left set, the lookup would
    // treat it as a table of pairs and read past its end: the full form reaches index 14 * 15 + 14
    // = 224 in a table of 15 rows.
    sim->createFlags &= ~(unsigned int)(BSIMCREATE_FULLMATERIALTABLE | BSIMCREATE_PACKEDMATERIALTABLE);
  } else {
    // The caller's table is used in place, not copied, so it has to live as long as the world uses
    // it.
    sim->materialTable = materialTable;
    sim->noofMaterials = noofMaterials;
  }
  if (sim->deferred && !bDeferredSimulationInit(sim)) {
    // Destroyed and cleared first, so that bcSimulationDelete skips the shutdown of a part that
    // never finished starting.
    sim->deferred->~_TBDeferredSimulation();
    sim->deferred = nullptr;
    bcSimulationDelete(sim);
    return nullptr;
  }
  return sim;
}

void bcSimulationDelete(_TBSimulation* sim) {
  if (!sim) return;
  if (sim->deferred) {
    bDeferredSimulationShutdown(sim);
    sim->deferred->~_TBDeferredSimulation();
    sim->deferred = nullptr;
  }
  // Systems leave the world first; those marked to go with it that no world node owns are deleted.
  if (_TBSimulationSystem* head = sim->systemList) {
    // Takes the first system again on every pass instead of following next, so it does not depend
    // on the links of a system that may just have been deleted. It ends only because removal takes
    // the system out of the ring.
    while (head->next && head->next != head) {
      _TBSimulationSystem* s = head->next;
      bcSimulationRemoveSystem(sim, s);
      if ((s->flags & 0x80) && !s->feSimulationObjectNode) bcSystemDelete(s);
    }
  }
  // Joints leave the world; those of no system marked to go with it are deleted, the others' records
  // are their owners'.
  while (sim->jointList) {
    _TBJoint* j = bJointGetFirst(sim->jointList);
    const bool dies = j->systemType == 0 && (j->flags & BJOINTFLAG_DELETEWITHWORLD);
    bcSimulationRemoveJoint(sim, j);
    if (dies) bcJointDelete(j);
  }
  // Bodies are taken out of the world; those the world owns are deleted with it.
  while (sim->bodyList) {
    _TBBody* body = sim->bodyList;
    bcSimulationRemoveBody(sim, body);
    if (body->systemType == 0 && (body->flags & BBODYFLAG_DELETEWITHSIMULATION) && !body->feSimulationObjectNode)
      bcBodyDelete(body, 1);
  }
  if (sim->space) bCollisionSpaceDelete(sim->space);
  sim->space = nullptr;
  // The sentinel of the system list and the body cache lie in this block, so it can only go after
  // the loops above have finished.
  if (sim->block) bkHeapFree(sim->block);
  sim->block = nullptr;
  // These come from their own heap allocations, outside the block, and the inner array has to be
  // freed before the record that points to it.
  if (sim->stickyParams) {
    if (sim->stickyParams->spring) bkHeapFree(sim->stickyParams->spring);
    bkHeapFree(sim->stickyParams);
    sim->stickyParams = nullptr;
  }
  // Storage from the caller stays allocated, with the flag showing that the world in it is gone.
  if (sim->createFlags & BSIMCREATE_CALLERSTORAGE)
    sim->createFlags |= BSIMCREATE_DELETED;
  else
    bkHeapFree(sim);
}

void bcSimulationSetGravity(_TBSimulation* sim, const float* gravity) {
  memcpy(sim->gravity, gravity, sizeof(TBVector));
  // Keeps the flag in step with the vector; writing sim->gravity directly would leave the flag out
  // of date.
  if (gravity[0] == 0 && gravity[1] == 0 && gravity[2] == 0)
    sim->flags |= BSIMFLAG_ZEROGRAVITY;
  else
    sim->flags &= ~(unsigned int)BSIMFLAG_ZEROGRAVITY;
}

void bSimulationSetContactSpringConstant(_TBSimulation* sim, float spring) { sim->softContactSpring = spring; }

// Resets the world's tuning for a length scale d and a sub-step s, which must not be zero. It
// replaces gravity and both flag words outright, so bcSimulationSetGravity and
// bcSimulationSetDisableParameters have to be called after it. With d = 100, gravity becomes -980
// and the disabling speed 10, stored as 100.
void bcSimulationSetMethod(_TBSimulation* sim, EBSimulationMethodType method, float d, float unitMass, float, float s) {
  sim->gravity[0] = 0, sim->gravity[1] = -9.8f * d, sim->gravity[2] = 0, sim->gravity[3] = 1;
  sim->disablingVelSqrd = (0.1f * d) * (0.1f * d);
  sim->disablingAngVelSqrd = 0.25f;
  sim->disablingAccSqrd = (5 * d) * (5 * d);
  sim->disablingAngAccSqrd = 1600;
  sim->stableVelocityMaxDistanceSqrd = (0.1f * d) * (0.1f * d);
  sim->stableVelocityMaxRotation = 0.1f;
  sim->unitDistanceInWorldScale = d;
  sim->unitMassInWorldScale = unitMass;
  bJointSize = 0.25f * d;
  // The speed at which a body covers bcMinimumMotion in one sub-step.
  sim->minSpeed = bcMinimumMotion / s;
  sim->maxSpeed = 100 * d;
  sim->maxAngVel = 100;
  sim->softContactSpring = sim->softJointSpring = 2000;
  // Inversely proportional to the sub-step: s = 1/240 gives 180. bcSimulationChangeSubstep relies
  // on this relation.
  sim->softContactDamping = sim->softContactFriction = sim->softJointDamping = 0.75f / s;
  sim->integrator = EBSIMINTTYPE_EULER;
  static const unsigned int kMethod[6][2] = {{0x240, 0},     {0x258, 0}, {0x3D8, 0x100},
                                             {0x399, 0},     {0x21B, 0x1280}, {0x318, 0}};
  // The range check guards the table; a method outside it gets no method flags and only the
  // fixed-step flag.
  const bool known = method >= 0 && method <= 5;
  sim->methodFlags = known ? kMethod[method][0] : 0;
  sim->flags = (known ? kMethod[method][1] : 0) | BSIMFLAG_FIXEDSTEP;
  sim->displacementConstraintEpsilon = 0.001f;
  sim->velocityConstraintEpsilon = 0.001f * d;
  sim->accelerationConstraintEpsilon = 0.001f * d * d;
  sim->subStep = sim->subStepDesired = s;
  sim->subStepChange = s / 8;
}

void bcSimulationChangeSubstep(_TBSimulation* sim, float s) {
  // Has to be taken before subStep is overwritten. Going from 1/240 to 1/120 gives 0.5, so a
  // damping of 180 becomes 90, just as 0.75 / s would give. The new sub-step must not be zero.
  const float r = sim->subStep / s;
  sim->subStep = sim->subStepDesired = s;
  sim->subStepChange = s / 8;
  sim->softContactDamping *= r;
  sim->softContactFriction *= r;
  sim->softJointDamping *= r;
  sim->minSpeed *= r;
}

void bcSimulationSetDisableParameters(_TBSimulation* sim, float velocity, float angularVelocity, float acceleration,
                                      float angularAcceleration, float timeOut, float distanceTolerance,
                                      float rotationTolerance) {
  // The arguments are plain magnitudes and are squared here; their sign is lost.
  sim->disablingVelSqrd = velocity * velocity;
  sim->disablingAngVelSqrd = angularVelocity * angularVelocity;
  sim->disablingAccSqrd = acceleration * acceleration;
  sim->disablingAngAccSqrd = angularAcceleration * angularAcceleration;
  // A timeout of zero or less leaves the stored time and the flag as they were, so it does not
  // switch the check off.
  if (timeOut > 0) {
    sim->stableVelocityDisableTime = timeOut;
    sim->flags |= BSIMFLAG_STABLEVELOCITY;
  }
  sim->stableVelocityMaxRotation = rotationTolerance;
  sim->stableVelocityMaxDistanceSqrd = distanceTolerance * distanceTolerance;
}

void bGetMaterialPairProperties(_TBSimulation* sim, int a, int b, float* restitution, float* friction,
                                float* rollingFriction, float* drag, float* angularDrag, float* stickiness) {
  static const _TBMaterialPair kNoFirst = {0.6f, 0.6f, 0.99f, 0.6f, 500, 0};
  static const _TBMaterialPair kNoSecond = {0.5f, 0.5f, 0.01f, 0.6f, 500, 0};
  // Only the low byte selects a material, so 0x105 reads as 5, and negative values also end up in
  // 0 to 255.
  a &= 0xFF, b &= 0xFF;
  const int n = sim ? sim->noofMaterials : 0;
  const _TBMaterialPair* v;
  // Without a simulation n is 0, so the first test already succeeds and sim is not dereferenced.
  // An unknown first material decides the result whatever the second one is.
  if (a >= n || !sim->materialTable) {
    v = &kNoFirst;
  } else if (b >= n) {
    v = &kNoSecond;
  } else if (sim->createFlags & BSIMCREATE_PACKEDMATERIALTABLE) {
    const int lo = a < b ? a : b, hi = a < b ? b : a;
    // Only pairs with lo <= hi are stored, row after row. With n = 4 and materials 3 and 1, the
    // index is 1 * 4 + 3 - (1 + 1) / 2 = 6, after four entries for row 0 and then (1,1) and (1,2).
    // The order of a and b makes no difference.
    v = &sim->materialTable[lo * n + hi - (lo * lo + lo) / 2];
  } else if (sim->createFlags & BSIMCREATE_FULLMATERIALTABLE) {
    // Here the order counts: with n = 4, a = 3 and b = 1 the index is 7, and with the two swapped
    // it is 13.
    v = &sim->materialTable[b * n + a];
  } else {
    // Each material's own row, the pair's values combined from the two, read whole before any output
    // is written; only those asked for are stored (every body's drag asks for two of them each step).
    const _TBMaterialPair ra = sim->materialTable[a], rb = sim->materialTable[b];
    if (restitution) *restitution = ra.coefficientOfRestitution * rb.coefficientOfRestitution;
    if (friction) *friction = ra.coefficientOfFriction * rb.coefficientOfFriction;
    // Combines what each material leaves over, so the result stays within 0 to 1 when both inputs
    // do. Default rows 0 and 1 give 1 - 0.99 * 0.96 = 0.0496, with restitution 0.05 and friction
    // 0.2.
    if (rollingFriction)
      *rollingFriction = 1 - (1 - ra.coefficientOfRollingFriction) * (1 - rb.coefficientOfRollingFriction);
    // Both drag values come from the first material alone, so callers have to pass the body that
    // is being slowed as a.
    if (drag) *drag = ra.coefficientOfDrag;
    if (angularDrag) *angularDrag = ra.coefficientOfAngularDrag;
    if (stickiness) *stickiness = ra.coefficientOfStickiness + rb.coefficientOfStickiness;
    return;
  }
  // Read whole before any output is written, whatever the outputs share.
  const _TBMaterialPair r = *v;
  if (restitution) *restitution = r.coefficientOfRestitution;
  if (friction) *friction = r.coefficientOfFriction;
  if (rollingFriction) *rollingFriction = r.coefficientOfRollingFriction;
  if (drag) *drag = r.coefficientOfDrag;
  if (angularDrag) *angularDrag = r.coefficientOfAngularDrag;
  if (stickiness) *stickiness = r.coefficientOfStickiness;
}
