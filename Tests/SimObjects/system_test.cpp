// System objects: the system built from its simulation data when they arrive, deleted on unload and
// built again on the next load; pausing a system; the node following or driving the system by its
// animation type; and cloned bodies keeping their collision shape.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "system_support.h"

namespace {

using namespace simtest;

TEST_F(SystemObjectTest, TheSystemIsBuiltOnTheLoadThatFindsItsDataAndDeletedOnUnload) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeSimulationObject* o = SystemObject("ragdoll", 4);
  EXPECT_EQ(o->Load(nullptr), 1) << "the load succeeds before the data are there";
  EXPECT_EQ(o->system, nullptr);
  EXPECT_EQ(o->simulationNode, nullptr);

  // The resource starts with no data, which is why the first load built nothing. This one block
  // serves both rounds and the load after them, so an unload must delete the system but leave the
  // data intact. The fixture frees the data in TearDown, after the systems are gone.
  o->simulationDataResource->simulationDataPtr = Ragdoll();
  // The second round shows that an unload resets enough state for the next load to build a
  // complete system again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(o->Load(nullptr), 1);
    ASSERT_NE(o->system, nullptr);
    EXPECT_EQ(o->system->noofBodies, 11);
    EXPECT_EQ(o->system->feSimulationObjectNode, o);
    // mainBodyPtr is a pointer to a pointer. It aims at the system's own mainBody field while a
    // system exists and at the node's body field otherwise, so it has to be set back on unload or
    // it would point into a deleted system.
    EXPECT_EQ(o->mainBodyPtr, &o->system->mainBody);
    EXPECT_EQ(o->simulationNode, sim);
    EXPECT_EQ(o->system->simulation, static_cast<_TBSimulation*>(sim));
    EXPECT_TRUE(o->transform->flags.noVelocity);
    float at[4];
    bcSystemGetPosition(o->system, at, EBSIMSYSTEMPOSREF_ORIGIN);
    EXPECT_NEAR(at[1], 4.0f, 1e-4f) << "placed at the node";
    o->Unload();
    EXPECT_EQ(o->system, nullptr);
    EXPECT_EQ(o->mainBodyPtr, &o->body);
    EXPECT_EQ(o->simulationNode, nullptr);
    EXPECT_FALSE(o->transform->flags.noVelocity);
  }
  o->Load(nullptr);
  ASSERT_NE(o->system, nullptr) << "the destructor deletes a system still there";
}

TEST_F(SystemObjectTest, ASystemPausesByTheFirstTypeAndPermDisableHoldsItAsleep) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeSimulationObject* o = SystemObject("ragdoll", 4);
  o->simulationDataResource->simulationDataPtr = Ragdoll();
  ASSERT_EQ(o->Load(nullptr), 1);
  ASSERT_NE(o->system, nullptr);
  _TBBody* main = o->system->mainBody;
  ASSERT_NE(main, nullptr);
  // The second call names another type while the object is already paused. It changes nothing: the
  // stored type stays TEMPDISABLE and the main body does not get the no-collision flag.
  o->Pause(1, EFSIMOBJECTPAUSE_TEMPDISABLE);
  o->Pause(1, EFSIMOBJECTPAUSE_NOCOLLISION);
  EXPECT_EQ(o->pauseType, EFSIMOBJECTPAUSE_TEMPDISABLE);
  EXPECT_TRUE(main->state & BBODYSTATE_DISABLED);
  EXPECT_FALSE(main->flags & BBODYFLAG_NOCOLLISION);
  // The type passed here differs from the stored one on purpose. The main body wakes all the same,
  // so a resume undoes what pauseType recorded and not what the caller names.
  o->Pause(0, EFSIMOBJECTPAUSE_NOCOLLISION);
  EXPECT_FALSE(main->state & BBODYSTATE_DISABLED) << "resumed by the stored type";

  // This pause takes effect only because the one before it was ended. Unlike the temporary
  // disable, it is checked on every body of the system.
  o->Pause(1, EFSIMOBJECTPAUSE_NOCOLLISION);
  for (int i = 0; i < o->system->noofBodies; ++i)
    EXPECT_TRUE(o->system->body[i]->flags & BBODYFLAG_NOCOLLISION) << i;
  o->Pause(0, EFSIMOBJECTPAUSE_NONE);
  for (int i = 0; i < o->system->noofBodies; ++i)
    EXPECT_FALSE(o->system->body[i]->flags & BBODYFLAG_NOCOLLISION) << i;

  // The system is put to sleep before the pause, so the later check is about staying asleep and
  // not about falling asleep.
  bcSystemDisable(o->system, 0, 1);
  o->Pause(1, EFSIMOBJECTPAUSE_PERMDISABLE);
  for (int i = 0; i < o->system->noofBodies; ++i)
    EXPECT_TRUE(o->system->body[i]->state & BBODYSTATE_HELDDISABLED) << i;
  // This wakes the system directly, without going through Pause. The main body must still be
  // disabled five steps later, so the held flag on the bodies has to outlast an explicit enable
  // until the pause ends.
  bcSystemEnable(o->system, 0);
  Steps(sim, 5);
  EXPECT_TRUE(main->state & BBODYSTATE_DISABLED) << "held asleep through a wake";
  o->Pause(0, EFSIMOBJECTPAUSE_NONE);
  for (int i = 0; i < o->system->noofBodies; ++i)
    EXPECT_FALSE(o->system->body[i]->state & BBODYSTATE_HELDDISABLED) << i;
}

TEST_F(SystemObjectTest, TheNodeFollowsAPhysicsSystemAndDrivesAnAnimationSystem) {
  CFWorldNodeSimulation* sim = Simulation();
  CFWorldNodeSimulationObject* o = SystemObject("ragdoll", 10);
  // The type is set on the entity class before Load, because the system takes its own animType
  // from there when it is built.
  static_cast<CECSimSystem*>(o->simObjectEntityClass)->animType = EPSESYSTEMANIMTYPE_PHYSICS;
  o->simulationDataResource->simulationDataPtr = Ragdoll();
  ASSERT_EQ(o->Load(nullptr), 1);
  ASSERT_NE(o->system, nullptr);
  ASSERT_EQ(o->system->animType, EBSIMSYSTEMANIMTYPE_PHYSICS);

  // Physics: the system falls and the node follows it after the step.
  Steps(sim, 20);
  NextFrame();
  o->PostSimulation();
  const float fallen = o->nextTransform->position[1];
  EXPECT_LT(fallen, 10.0f);
  float at[4];
  bcSystemGetPosition(o->system, at, EBSIMSYSTEMPOSREF_ORIGIN);
  // The comparison is exact because the node takes over the origin position that the system
  // reports.
  EXPECT_EQ(fallen, at[1]);
  ASSERT_NE(o->system->cNode, nullptr);
  EXPECT_GT(o->system->cNode->radius, 0.0f);
  // A cube about the system's collision node, in the node's own space.
  float centre2 = 0, apart2 = 0;
  // Each side of the box must be twice the collision node's radius, so a radius of 1.5 gives sides
  // of 3. The box is in the node's space while the collision node's position is in the world, so
  // their centres cannot be compared axis by axis once the ragdoll has turned. The squared lengths
  // are summed instead, since a rotation keeps them.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(o->bounds.max[k] - o->bounds.min[k], 2 * o->system->cNode->radius, 1e-4f) << "axis " << k;
    const float c = (o->bounds.max[k] + o->bounds.min[k]) * 0.5f;
    const float d = o->system->cNode->position[k] - o->nextTransform->position[k];
    centre2 += c * c, apart2 += d * d;
  }
  EXPECT_NEAR(sqrtf(centre2), sqrtf(apart2), 1e-3f);

  // Animation: the node's pose is its own, and a move of the node goes into the system.
  bcSystemSetAnimType(o->system, EBSIMSYSTEMANIMTYPE_ANIMATION, nullptr);
  // Both transforms get the same position first, so the jump to 20 is the only difference in
  // position that PostUpdate finds.
  memcpy(o->transform->position, o->nextTransform->position, sizeof(TBVector));
  o->nextTransform->position[1] = 20.0f;
  o->PostUpdate();
  bcSystemGetPosition(o->system, at, EBSIMSYSTEMPOSREF_SET);
  EXPECT_EQ(at[1], 20.0f) << "the node drives the system";
  Steps(sim, 5);
  NextFrame();
  o->PostSimulation();
  EXPECT_EQ(o->nextTransform->position[1], 20.0f) << "an animation-driven system pulls nothing";

  // Back to physics: the node follows again.
  bcSystemSetAnimType(o->system, EBSIMSYSTEMANIMTYPE_PHYSICS, nullptr);
  // The fall now starts from the height of 20 that the node set, so any value below it shows that
  // the system moves the node again.
  Steps(sim, 20);
  NextFrame();
  o->PostSimulation();
  EXPECT_LT(o->nextTransform->position[1], 20.0f);
}

class CloneTest : public SimObjectTest {};

// A clone's body has the source's collision shape at the same place relative to the body.
TEST_F(CloneTest, AClonedBodyKeepsItsShapeAndCentreOfMass) {
  // Each case makes its class through a function pointer, so nothing is allocated until the loop
  // reaches that case. The lambdas capture nothing, which is what lets them convert to the pointer
  // type.
  struct Case {
    const char* name;
    CFEntityClass* (*make)();
  } cases[] = {
      {"box", [] { return (CFEntityClass*)Box(2, 4, 6); }},
      {"sphere",
       [] {
         CECSimBodySphere* s = new ("File", 0, 0x1001) CIECSimBodySphere();
         s->radius = 1.5f;
         return (CFEntityClass*)s;
       }},
      {"cylinder",
       [] {
         CECSimBodyCylinder* c = new ("File", 0, 0x1001) CIECSimBodyCylinder();
         c->cylinderRadius = 1, c->cylinderHeight = 4;
         return (CFEntityClass*)c;
       }},
      {"capsule",
       [] {
         CECSimBodyCapsule* c = new ("File", 0, 0x1001) CIECSimBodyCapsule();
         c->capsuleRadius = 0.5f, c->capsuleHeight = 3;
         // The turned capsule and the offset cone give the shape a placement of its own within the
         // body. A clone that copied only the dimensions would pass for a centred shape but fail
         // on these.
         c->angle[2] = 90;
         return (CFEntityClass*)c;
       }},
      {"cone",
       [] {
         CECSimBodyCone* c = new ("File", 0, 0x1001) CIECSimBodyCone();
         c->coneRadius = 1, c->coneHeight = 2;
         c->offset[0] = 0.5f;
         return (CFEntityClass*)c;
       }},
  };
  CFWorldNodeSimulation* sim = Simulation();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFWorldNodeSimulationObject* src = Object(c.name, c.make(), 0, 5, 0);
    src->FixupBody();
    ASSERT_NE(src->body, nullptr);
    CFWorldNodeSimulationObject* clone = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), "clone");
    clone->InitNode();
    // The source must have its body by now, hence the FixupBody above. The clone gets its body and
    // its simulation node from this call alone, with no FixupBody of its own.
    src->fReplicateNodeData(clone);
    ASSERT_NE(clone->body, nullptr);
    EXPECT_EQ(clone->simulationNode, sim);
    const _TBCollisionGeometry* a = src->body->collision;
    const _TBCollisionGeometry* b = clone->body->collision;
    ASSERT_EQ(a->type, b->type);
    EXPECT_FLOAT_EQ(a->mass, b->mass);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a->centreOfMass[k], b->centreOfMass[k], 1e-5f) << k;
    // The primitives are compared as ten plain floats without regard to the shape. That is
    // meaningful only because the types were asserted equal first, so both blocks have the same
    // layout.
    const float* pa = (const float*)a->data.geometry;
    const float* pb = (const float*)b->data.geometry;
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(pa[k], pb[k], 1e-5f) << "primitive word " << k;
    // The clone stands where its source does: the same centre of mass in the world.
    float wa[4], wb[4];
    // The earlier centre of mass check is relative to the body, so it would miss a clone whose
    // body stands in the wrong place. No step runs between cloning and this check, so neither body
    // has moved.
    bcBodyGetPosition(src->body, wa, EBBODYPOSREF_CENTREOFMASS);
    bcBodyGetPosition(clone->body, wb, EBBODYPOSREF_CENTREOFMASS);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(wa[k], wb[k], 1e-4f) << k;
  }
}

}  // namespace
