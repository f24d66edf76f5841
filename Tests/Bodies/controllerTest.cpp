// Body controllers and control graphs: graph look-ups, the effect of each kind on its body, the
// gearbox's shifting and release, and the bounds kept on a gearbox's counts.
#include "bCollision/bodyController.h"
#include "bodyFixture.h"

namespace {

// Helpers for controllers on bodies that are in no simulation. Sleep sets the state bit directly
// instead of going through bcBodyDisable, so a test can see whether a controller call clears it.
class Controller : public BodyTest {
 protected:
  _TBBody* Ball() { return Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, 1), 1)); }
  static void Sleep(_TBBody* b) { b->state |= BBODYSTATE_DISABLED; }
  static bool Awake(const _TBBody* b) { return !(b->state & BBODYSTATE_DISABLED); }
  static void Set(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z, v[3] = 1; }
};

// The keys give y as a fraction of the last argument, 2: x = 5 lies halfway, so 0.5 * 2 = 1.
// Beyond the keys the result is 0, or with clamp the value of the nearest end: x = 11 gives 0 or
// 2. The end keys themselves count as inside.
TEST_F(Controller, GraphLooksUpBetweenAndBeyondItsKeys) {
  const _TBControlGraphKey keys[2] = {{0, 0}, {10, 1}};
  _TBControlGraph g;
  bcControlGraphCreate(&g, 2, keys, 2);
  EXPECT_FLOAT_EQ(g.xmin, 0);
  EXPECT_FLOAT_EQ(g.xmax, 10);
  EXPECT_FLOAT_EQ(g.ymax, 2);
  struct Case {
    float x;
    int clamp;
    float want;
  } cases[] = {{5, 0, 1}, {11, 0, 0}, {11, 1, 2}, {-1, 0, 0}, {-1, 1, 0}, {0, 0, 0}, {10, 0, 2}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(bcControlGraphGetValue(&g, c.x, c.clamp), c.want) << c.x << " " << c.clamp;
}

// With the function flag set no keys are needed; the context, clamp and x are handed on, here 2 *
// 3 + 1 = 7.
TEST_F(Controller, FunctionGraphCallsItsFunction) {
  _TBControlGraph g;
  memset(&g, 0, sizeof g);
  g.flags = BCONTROLGRAPHFLAG_FUNCTION;
  g.function = [](void* ctx, int clamp, float x) { return x * *static_cast<float*>(ctx) + (float)clamp; };
  float k = 3;
  g.functionContext = &k;
  EXPECT_FLOAT_EQ(bcControlGraphGetValue(&g, 2, 1), 7);
}

// Above speed 1 the push is the power divided by the speed, 10 / 5 = 2. Slower than that, or
// moving backwards, the body gets the full 10, so there is no division by a tiny speed.
TEST_F(Controller, ThrustFallsWithSpeedAboveOne) {
  _TBBody* b = Ball();
  _TBBodyThrustControl t;
  memset(&t, 0, sizeof t);
  t.direction[0] = 1;
  t.power = 10;
  _TBBodyController* c = bcControllerCreate(nullptr, EBBODYCONTROLLER_THRUST, &t, BCONTROLLERFLAG_ENABLED, nullptr);
  bcControllerAttach(c, b, nullptr, nullptr);
  struct Case {
    float speed, push;
  } cases[] = {{5, 2}, {0.5f, 10}, {-3, 10}};
  for (const Case& k : cases) {
    // Controllers add to the force, so what the last case left must be cleared.
    memset(b->force, 0, sizeof b->force);
    b->velocity[0] = k.speed;
    bApplyControllerEffect(c, 0.01f);
    EXPECT_FLOAT_EQ(b->force[0], k.push) << k.speed;
  }
  // A disabled controller does nothing.
  c->flags &= ~BCONTROLLERFLAG_ENABLED;
  memset(b->force, 0, sizeof b->force);
  bApplyControllerEffect(c, 0.01f);
  EXPECT_EQ(b->force[0], 0.0f);
  bcControllerDelete(c);
  EXPECT_EQ(b->controller, nullptr) << "deleting detaches";
  bcBodyDelete(b, 1);
}

// A gearbox driving one wheel about y, with ratios of 1 and a flat torque graph, so that full
// throttle gives a torque of 1. Tests change p_ before Make, which builds the controller from it;
// afterwards they work on c_->data.gearbox.
class GearBox : public Controller {
 protected:
  void SetUp() override {
    Controller::SetUp();
    wheel_ = Ball();
    memset(&p_, 0, sizeof p_);
    p_.axis[0][1] = 1;
    p_.noofGears = 4;
    p_.noofBodies = 1;
    p_.flags = BGEARBOXFLAG_AUTOMATIC;
    p_.differentialRatio = 1;
    p_.maxEngineSpeed = 50;
    p_.minEngineSpeed = 0;
    p_.acceleratorPos = 1;
    for (float& r : p_.gearRatio) r = 1;
    p_.body[0] = wheel_;
    bcControlGraphCreate(&graph_, 2, flat_, 1);
  }
  void TearDown() override {
    // The controller goes first, while the wheel it is attached to still exists.
    if (c_) bcControllerDelete(c_);
    bcBodyDelete(wheel_, 1);
    Controller::TearDown();
  }
  _TBBodyController* Make() {
    c_ = bcControllerCreate(nullptr, EBBODYCONTROLLER_GEARBOX, &p_, BCONTROLLERFLAG_ENABLED, nullptr);
    // Set after the create, as p_ carries no graph. The graph is a member of the fixture and so
    // outlives the controller.
    c_->data.gearbox.torqueGraph = &graph_;
    bcControllerAttach(c_, wheel_, nullptr, nullptr);
    return c_;
  }
  const _TBControlGraphKey flat_[2] = {{0, 1}, {100000, 1}};
  _TBControlGraph graph_;
  _TBBody* wheel_ = nullptr;
  _TBBodyGearBoxControl p_;
  _TBBodyController* c_ = nullptr;
};

// Four gears are numbered 0 to 3. From gear 1 a single call reaches 3: with equal ratios a shift
// doesn't lower the engine speed, so it goes on until the top gear stops it.
TEST_F(GearBox, ShiftsUpOnlyBelowTheTopGear) {
  struct Case {
    int gear, after;
  } cases[] = {{3, 3}, {2, 3}, {1, 3}};
  for (const Case& k : cases) {
    p_.gear = k.gear;
    // Make overwrites c_, so the controller of the last case must be deleted first or it would
    // leak.
    if (c_) bcControllerDelete(c_);
    Make();
    wheel_->angularVelocity[1] = 10;  // 95 rpm at ratio 1, above the 50 allowed
    bApplyControllerEffect(c_, 0.01f);
    EXPECT_EQ(c_->data.gearbox.gear, k.after) << "from gear " << k.gear;
  }
}

// Gear 0 is reverse. The wheel turns at -10, yet the engine speed comes out positive, about 95,
// and the torque is -1. That is above the 50 at which a forward gear would shift, but reverse
// stays.
TEST_F(GearBox, ReverseNeverShiftsAndTurnsTheTorque) {
  p_.gear = 0;
  Make();
  wheel_->angularVelocity[1] = -10;
  bApplyControllerEffect(c_, 0.01f);
  EXPECT_EQ(c_->data.gearbox.gear, 0);
  EXPECT_FLOAT_EQ(wheel_->torque[1], -1);
  EXPECT_NEAR(c_->data.gearbox.engineSpeed, 10 * 9.549296f, 1e-3);
}

// BGEARBOXFLAG_WOKEN remembers that the release was handled, so a wheel that falls asleep with the
// pedal up is left asleep. Pressing the pedal clears the flag and arms the next release.
TEST_F(GearBox, EachReleaseWakesTheDrivenBodiesOnce) {
  p_.acceleratorPos = 0;
  Make();
  Sleep(wheel_);
  bApplyControllerEffect(c_, 0.01f);
  EXPECT_TRUE(Awake(wheel_));
  EXPECT_TRUE(c_->data.gearbox.flags & BGEARBOXFLAG_WOKEN);
  // Still released: nothing more is woken.
  Sleep(wheel_);
  bApplyControllerEffect(c_, 0.01f);
  EXPECT_FALSE(Awake(wheel_));
  // Pressed again, then released again: woken once more.
  c_->data.gearbox.acceleratorPos = 1;
  bApplyControllerEffect(c_, 0.01f);
  EXPECT_FALSE(c_->data.gearbox.flags & BGEARBOXFLAG_WOKEN);
  c_->data.gearbox.acceleratorPos = 0;
  Sleep(wheel_);
  bApplyControllerEffect(c_, 0.01f);
  EXPECT_TRUE(Awake(wheel_));
}

// Gears are kept within 1 to 7 and bodies within 1 to 4, so 12 and 9 become 7 and 4, and zero or
// negative counts become 1. Values already in range are unchanged.
TEST_F(GearBox, CountsFromDataAreKeptWithinTheArrays) {
  struct Case {
    int gears, bodies, wantGears, wantBodies;
  } cases[] = {{12, 9, 7, 4}, {0, 0, 1, 1}, {-3, -1, 1, 1}, {4, 2, 4, 2}};
  for (const Case& k : cases) {
    p_.noofGears = k.gears;
    p_.noofBodies = k.bodies;
    _TBBodyController c;
    bcControllerCreate(&c, EBBODYCONTROLLER_GEARBOX, &p_, 0, nullptr);
    EXPECT_EQ(c.data.gearbox.noofGears, k.wantGears) << k.gears;
    EXPECT_EQ(c.data.gearbox.noofBodies, k.wantBodies) << k.bodies;
    EXPECT_EQ(c.data.gearbox.flags & 0x60, 0x60);
  }
}

TEST_F(GearBox, GearBeyondTheBoxUsesItsTopRatio) {
  p_.noofGears = 2;
  p_.gear = 6;
  p_.flags = 0;
  // All other ratios are 100, so using any but the top one, index 1 of two gears, would give an
  // engine speed of about 955 instead of 19.
  for (float& r : p_.gearRatio) r = 100;
  p_.gearRatio[1] = 2;
  Make();
  wheel_->angularVelocity[1] = 1;
  bApplyControllerEffect(c_, 0.01f);
  EXPECT_NEAR(c_->data.gearbox.engineSpeed, 2 * 9.549296f, 1e-4);
  EXPECT_FLOAT_EQ(wheel_->torque[1], 2);
}

// A limit of 0 means no limit, so the spin of 5 is stopped in one call. A limit of 2 takes off at
// most 2 and leaves 3.
TEST_F(Controller, BrakeStopsTheSpinUnlessLimited) {
  _TBBody* b = Ball();
  struct Case {
    float limit, after;
  } cases[] = {{0, 0}, {2, 3}};
  for (const Case& k : cases) {
    _TBBodyBrakeControl p;
    memset(&p, 0, sizeof p);
    p.axis[0][1] = 1;
    p.brakePos = 1;
    p.noofBodies = 1;
    p.modelParms[0] = 1;
    p.modelParms[1] = k.limit;
    p.body[0] = b;
    _TBBodyController c;
    bcControllerCreate(&c, EBBODYCONTROLLER_BRAKE, &p, BCONTROLLERFLAG_ENABLED, nullptr);
    bcControllerAttach(&c, b, nullptr, nullptr);
    b->angularVelocity[1] = 5;
    bApplyControllerEffect(&c, 0.01f);
    EXPECT_NEAR(b->angularVelocity[1], k.after, 1e-5) << k.limit;
    // The controller is local to this pass while the body lives on, so it must leave the body's
    // list here.
    bcControllerDetach(&c);
  }
  bcBodyDelete(b, 1);
}

// At speed 10 a step of 0.01 covers 0.1, more than the 0.05 left. The body is put on the target
// and its old velocity of 3 is dropped, so it doesn't run past.
TEST_F(Controller, MovementSnapsToANearTarget) {
  _TBBody* b = Ball();
  _TBBodyMovementControl m;
  memset(&m, 0, sizeof m);
  m.flags = BMOVEMENTFLAG_ACTIVE;
  m.desiredSpeed = 10;
  m.velLerpFactor = 1;
  Set(m.targetPosition, 0.05f, 0, 0);
  _TBBodyController c;
  bcControllerCreate(&c, EBBODYCONTROLLER_MOVEMENT, &m, BCONTROLLERFLAG_ENABLED, nullptr);
  bcControllerAttach(&c, b, nullptr, nullptr);
  b->velocity[0] = 3;
  bApplyControllerEffect(&c, 0.01f);
  float p[4];
  bcBodyGetPosition(b, p, EBBODYPOSREF_CENTREOFROTATION);
  ExpectVec(p, 0.05f, 0, 0);
  ExpectVec(b->velocity, 0, 0, 0);
  // A far target is approached at the desired speed.
  Set(c.data.movement.targetPosition, 5, 0, 0);
  bApplyControllerEffect(&c, 0.01f);
  // A lerp factor of 1 gives the full desired speed in one call.
  ExpectVec(b->velocity, 10, 0, 0);
  bcControllerDetach(&c);
  bcBodyDelete(b, 1);
}

// The motor is created without parameters and its power starts at 0, so setting 0 is no change and
// lets the body sleep on.
TEST_F(Controller, SetPowerWakesOnlyOnAChange) {
  _TBBody* b = Ball();
  _TBBodyController c;
  bcControllerCreate(&c, EBBODYCONTROLLER_MOTOR, nullptr, BCONTROLLERFLAG_ENABLED, nullptr);
  bcControllerAttach(&c, b, nullptr, nullptr);
  Sleep(b);
  bcControllerSetPower(&c, 0);
  EXPECT_FALSE(Awake(b));
  bcControllerSetPower(&c, 4);
  EXPECT_TRUE(Awake(b));
  EXPECT_FLOAT_EQ(c.data.motor.power, 4);
  bcControllerDetach(&c);
  bcBodyDelete(b, 1);
}

}  // namespace
