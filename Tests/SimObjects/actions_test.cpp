// The engine's script actions and condition on simulation objects: collision switched off and on,
// joints enabled before and after they exist, gravity, exclusion, a system's gearbox torque, and the
// contact condition with and without a target.
#include <gtest/gtest.h>

#include "../Files/discFixture.h"
#include "bInput/input.h"
#include "bCollision/simulationData.h"
#include "bCollision/simulationSystem.h"
#include "bKernel/crc.h"
#include "bMaths/quat.h"
#include "feCore/CFController.h"
#include "feCore/CFModeStack.h"
#include "frRuntime/CFWorldNodeController.h"
#include "qexp_FaEnableCollision.h"
#include "qexp_FaEnableJoint.h"
#include "qexp_FaExcludeFromSimulation.h"
#include "qexp_FaFollowSpline.h"
#include "qexp_FaSetGearboxTorque.h"
#include "qexp_FaSetGravityMultiplier.h"
#include "qexp_FaSetSystemControllerPower.h"
#include "qexp_FaSetSystemControllerPowerFromInput.h"
#include "qexp_FaSetVelocity.h"
#include "qexp_FfIsInContact.h"
#include "simDataWriter.h"
#include "simobject_support.h"
#include "worldScriptWriterSimObjects.h"

namespace {

using namespace qftools;
using namespace simtest;

class SimActions : public SimObjectTest {
 protected:
  void SetUp() override {
    SimObjectTest::SetUp();
    feModeStack = new ("File", 0, 0x100D) CFModeStack();
    feModeStack->currentMode = world;
  }
  void TearDown() override {
    feModeStack->currentMode = nullptr;
    delete feModeStack;
    feModeStack = nullptr;
    SimObjectTest::TearDown();
  }
  static TFWorldNodeRef Ref(CFWorldNode* node) {
    TFWorldNodeRef r = {};
    r.nodeCrc = node ? node->crc : 0;
    r.nodePtr = node;
    return r;
  }
  /// A unit box resting on a static plane after a second of steps.
  void BoxOnFloor() {
    sim = Simulation();
    floor = Object("floor", Plane(), 0, 0, 0);
    floor->FixupBody();
    box = Object("box", Box(1, 1, 1), 0, 0.6f, 0);
    box->FixupBody();
    Steps(sim, 60);
  }
  CFWorldNodeSimulation* sim = nullptr;
  CFWorldNodeSimulationObject *floor = nullptr, *box = nullptr;
};

TEST_F(SimActions, CollisionGravityAndExclusionReachTheBody) {
  BoxOnFloor();
  CFFaEnableCollision collide;
  collide.nodeName = Ref(box);
  collide.enabled = 0;
  FaEnableCollision(&collide);
  EXPECT_EQ(box->body->flags & 0x2u, 0x2u) << "flag 2 keeps the body out of collisions";
  collide.enabled = 1;
  FaEnableCollision(&collide);
  EXPECT_EQ(box->body->flags & 0x2u, 0u);

  CFFaSetGravityMultiplier gravity;
  gravity.nodeName = Ref(box);
  gravity.gravityMultiplier = 0.25f;
  FaSetGravityMultiplier(&gravity);
  EXPECT_EQ(box->body->gravityMultiplier, 0.25f);

  CFFaExcludeFromSimulation exclude;
  exclude.nodeName = Ref(box);
  exclude.exclude = 1;
  FaExcludeFromSimulation(&exclude);
  EXPECT_EQ(box->simObjectFlags.excludeFromSimulation, 1u);
  exclude.exclude = 0;
  FaExcludeFromSimulation(&exclude);
  EXPECT_EQ(box->simObjectFlags.excludeFromSimulation, 0u);

  // Names of nothing, or of a node that is no simulation object, change nothing and do not crash.
  worldtest::TestNode* plain = AddNode("plain");
  collide.nodeName = Ref(plain);
  collide.enabled = 0;
  FaEnableCollision(&collide);
  gravity.nodeName = {};
  FaSetGravityMultiplier(&gravity);
  exclude.nodeName = Ref(plain);
  FaExcludeFromSimulation(&exclude);
  EXPECT_EQ(box->body->flags & 0x2u, 0u);
}

TEST_F(SimActions, AJointEnabledBeforeItExistsStartsSo) {
  sim = Simulation();
  CFWorldNodeSimulationObject* a = Object("a", Box(1, 1, 1), 0, 0, 0);
  a->FixupBody();
  CFWorldNodeSimulationObject* b = Object("b", Box(1, 1, 1), 0, -2, 0);
  b->FixupBody();
  CFWorldNodeJoint* j = Add(new ("File", 0, 0x1001) CFWorldNodeJoint(), "hinge");
  j->jointType = EBJOINT_BALLANDSOCKET;
  j->jointFlags.startActive = 1;
  CFFaEnableJoint enable;
  enable.nodeName = Ref(j);
  enable.enabled = 2;  // only the lowest bit counts before the joint exists
  FaEnableJoint(&enable);
  EXPECT_EQ(j->jointFlags.startActive, 0u);
  enable.enabled = 3;
  FaEnableJoint(&enable);
  EXPECT_EQ(j->jointFlags.startActive, 1u);
  j->object1 = a, j->object2 = b;
  j->CreateJoint(world);
  ASSERT_NE(j->joint, nullptr);
  enable.enabled = 0;
  FaEnableJoint(&enable);
  EXPECT_EQ(j->joint->flags & 1u, 0u);
  enable.enabled = 2;  // any non-zero value enables a joint that exists
  FaEnableJoint(&enable);
  EXPECT_EQ(j->joint->flags & 1u, 1u);
}

TEST_F(SimActions, TheContactConditionWithAndWithoutATarget) {
  BoxOnFloor();
  CFWorldNodeSimulationObject* aloft = Object("aloft", Box(1, 1, 1), 5, 50, 0);
  aloft->FixupBody();
  struct Case {
    CFWorldNodeSimulationObject* node;
    CFWorldNodeSimulationObject* target;
    int groundOnly;
    int expected;
  } cases[] = {
      {box, nullptr, 0, 1},     // touching something
      {box, nullptr, 1, 1},     // on ground: the contact's normal points up
      {box, floor, 0, 1},       // touching the floor's body
      {box, aloft, 0, 0},       // not touching that one
      {aloft, nullptr, 0, 0},   // in the air
      {aloft, nullptr, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node->crc);
    CFFfIsInContact test;
    test.node = Ref(c.node);
    test.groundOnly = (char)c.groundOnly;
    test.targetNode = Ref(c.target);
    EXPECT_EQ(FfIsInContact(&test) != 0, c.expected != 0);
  }
  CFFfIsInContact none;
  EXPECT_EQ(FfIsInContact(&none), 0) << "no node";
}

// A velocity from the script reaches a simulated object's body, in the world's axes or the body's own,
// its spin stopped; a body that does not move is made movable by a velocity, not by none.
TEST_F(SimActions, AVelocityReachesTheBodyAndMakesAStillBodyMove) {
  BoxOnFloor();
  box->body->angularVelocity[1] = 2.0f;
  box->body->preIntegrateAngularVelocity[1] = 2.0f;
  CFFaSetVelocity set;
  set.node = Ref(box);
  set.velocity[0] = 3.0f;
  set.velocity[2] = -1.0f;
  FaSetVelocity(&set);
  EXPECT_EQ(box->body->velocity[0], 3.0f);
  EXPECT_EQ(box->body->velocity[2], -1.0f);
  EXPECT_EQ(box->body->angularVelocity[1], 0.0f);
  EXPECT_EQ(box->body->preIntegrateAngularVelocity[1], 0.0f);

  // Turned a quarter about y, the body's own x is the world's -z or +z.
  const float half = 0.70710678f, quarter[4] = {0.0f, half, 0.0f, half};
  bcBodySetOrientation(box->body, quarter, EBBODYPOSREF_ORIGIN);
  set.velocity[2] = 0.0f;
  set.useNodeOrientation = 1;
  FaSetVelocity(&set);
  EXPECT_NEAR(box->body->velocity[0], 0.0f, 1e-5f);
  EXPECT_NEAR(fabsf(box->body->velocity[2]), 3.0f, 1e-5f);

  ASSERT_EQ(floor->body->flags & BBODYFLAG_MOVABLE, 0u);
  CFFaSetVelocity none;
  none.node = Ref(floor);
  FaSetVelocity(&none);
  EXPECT_EQ(floor->body->flags & BBODYFLAG_MOVABLE, 0u) << "no velocity, still unmovable";
  set.node = Ref(floor);
  set.useNodeOrientation = 0;
  FaSetVelocity(&set);
  EXPECT_EQ(floor->body->flags & BBODYFLAG_MOVABLE, BBODYFLAG_MOVABLE);
}

// Along a spline a simulated body is driven to the point within the frame, turned to face along it,
// rather than placed there; a frame in which no time passes asks for no velocity. A body the simulation
// does not move is placed there.
TEST_F(SimActions, ASplineDrivesABodyToItsPointWithinTheFrame) {
  BoxOnFloor();
  CFWorldNodeSpline* track = StraightSpline("track", {{0, 0.5f, 0}, {10, 0.5f, 0}, {20, 0.5f, 0}});
  CFFaFollowSpline follow;
  follow.spline = Ref(track);
  follow.node = Ref(box);
  follow.evalMode = EPSEEVALSPLINEPOSITION_BYDISTANCE;
  follow.loopMode = EPSEEVALSPLINELOOPMODE_CLAMP;
  follow.trackingSpeed = 6.0f;
  follow.setOrientation = 1;
  track->nodeTimer = 30.0f;  // 30 x 6 / 60: three units along
  const float from[3] = {box->transform->position[0], box->transform->position[1], box->transform->position[2]};
  const float before = box->nextTransform->position[0];
  const struct {
    float deltaT60ths, perFrame;
  } frames[] = {{1.0f, 60.0f}, {2.0f, 30.0f}, {0.0f, 0.0f}};
  for (const auto& f : frames) {
    SCOPED_TRACE(f.deltaT60ths);
    CFSystem::deltaT60ths = f.deltaT60ths;
    FaFollowSpline(&follow);
    EXPECT_NEAR(box->body->velocity[0], (3.0f - from[0]) * f.perFrame, 1e-3f);
    EXPECT_NEAR(box->body->velocity[1], (0.5f - from[1]) * f.perFrame, 1e-3f);
    EXPECT_NEAR(box->body->velocity[2], (0.0f - from[2]) * f.perFrame, 1e-3f);
  }
  CFSystem::deltaT60ths = 1.0f;
  EXPECT_EQ(box->nextTransform->position[0], before) << "driven, not placed";
  EXPECT_EQ(box->nextTransform->flags.dirtyTransform, 1u);
  const float along[4] = {1.0f, 0.0f, 0.0f, 0.0f}, up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  TBQuaternion facing;
  bmVanillaDirectionToQuat(facing, along, up);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box->body->orientation[i], facing[i], 1e-4f) << i;

  bcBodySetFlags(box->body, BBODYFLAG_MOVABLE, 0);
  box->body->velocity[0] = 0.0f;
  FaFollowSpline(&follow);
  EXPECT_EQ(box->nextTransform->position[0], 3.0f);
  EXPECT_EQ(box->nextTransform->position[1], 0.5f);
  EXPECT_EQ(box->body->velocity[0], 0.0f);
  track->Delete();
}

TEST_F(SimActions, TheGearboxTakesItsTorqueAndPowerFromTheScript) {
  const std::vector<uint8_t> image = BuildSimulationData(SampleVehicleData());
  _TBSimulationData* data = bFixupSimulationData(discfix::HeapCopy(image), (int)image.size());
  ASSERT_NE(data, nullptr);
  data->resInfo.packageId32 = 0;
  _TBSimulationSystem* system = bcSystemCreate(nullptr, data, BSIMSYSTEMFLAG_BODIES, 1, nullptr, 0, nullptr, 1);
  ASSERT_NE(system, nullptr);
  CFWorldNodeSimulationObject* car = Add(new ("File", 0, 0x1001) CFWorldNodeSimulationObject(), "car");
  car->simObjectType = EFSIMOBJECT_SYSTEM;
  car->system = system;
  _TBBodyController* gearbox = bcSystemGetController(system, bkStringCRC("gearbox", 0));
  ASSERT_NE(gearbox, nullptr);
  ASSERT_NE(gearbox->data.gearbox.torqueGraph, nullptr);
  CFFaSetGearboxTorque torque;
  torque.node = Ref(car);
  torque.torque = 2.5f;
  FaSetGearboxTorque(&torque);
  EXPECT_EQ(gearbox->data.gearbox.torqueGraph->scale, 2.5f);

  // A system's gravity reaches each of its bodies.
  CFFaSetGravityMultiplier gravity;
  gravity.nodeName = Ref(car);
  gravity.gravityMultiplier = 0.5f;
  FaSetGravityMultiplier(&gravity);
  for (int i = 0; i < system->noofBodies; ++i) {
    if (system->body[i]) {
      EXPECT_EQ(system->body[i]->gravityMultiplier, 0.5f);
    }
  }

  // The gearbox's power from a stick: fully back selects reverse (gear 1) at power 1.0, forward gear 0.
  CFWorldNodeController* pad = Add(new ("File", 0, 0x1001) CFWorldNodeController(), "pad");
  CFController* controller = new ("File", 0, 0x100D) CFController();
  _TFInputChannelDesc desc[1] = {{"Throttle", "", 0, 100, 0, 0}};
  controller->CreateControllerMap(-1, 1, nullptr, nullptr);
  controller->CreateChannel(&desc[0]);
  pad->controller = controller;
  CFFaSetSystemControllerPowerFromInput fromInput;
  fromInput.systemNode = Ref(car);
  fromInput.sysControllerName = bkStringCRC("gearbox", 0);
  fromInput.controllerNode = Ref(pad);
  fromInput.inputChannel = 0;
  struct Case {
    int stick;
    int gear;
    float power;
  } cases[] = {{-100, 1, 1.0f}, {50, 0, 0.5f}, {0, 1, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick);
    controller->channels[0]->value = c.stick;
    FaSetSystemControllerPowerFromInput(&fromInput);
    EXPECT_EQ(gearbox->data.gearbox.gear, c.gear);
    EXPECT_EQ(gearbox->data.gearbox.acceleratorPos, c.power);
  }
  fromInput.inputChannel = 3;  // no such channel: nothing changes
  controller->channels[0]->value = 100;
  FaSetSystemControllerPowerFromInput(&fromInput);
  EXPECT_EQ(gearbox->data.gearbox.acceleratorPos, 0.0f);
  CFFaSetSystemControllerPower power;
  power.systemNode = Ref(car);
  power.sysControllerName = bkStringCRC("gearbox", 0);
  power.power = 0.75f;
  FaSetSystemControllerPower(&power);
  EXPECT_EQ(gearbox->data.gearbox.acceleratorPos, 0.75f);
  power.sysControllerName = bkStringCRC("nothing", 0);
  power.power = 0.25f;
  FaSetSystemControllerPower(&power);
  EXPECT_EQ(gearbox->data.gearbox.acceleratorPos, 0.75f) << "no controller of that name";
  pad->controller = nullptr;
  delete controller;

  car->system = nullptr;
  car->simObjectType = EFSIMOBJECT_NONE;
  bcSystemDelete(system);
  bDeleteSimulationData(data);
}

}  // namespace
