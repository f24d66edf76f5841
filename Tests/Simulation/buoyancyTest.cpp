// Buoyancy: the volumes under a plane, the fluid's level and flags, and a box floating in a fluid
// through the world's step.
#include "bCollision/buoyancy.h"
#include "sceneFixture.h"

namespace {

class Buoyancy : public SceneTest {
 protected:
  /// A fluid filling the box from (-5, -5, -5) to (5, level, 5) placed at the origin.
  _TBBuoyancy* Fluid(float level, float crossSection, int flags, float viscosity = 1) {
    _TBCollisionAABox bounds = Box(-5, -5, -5, 5, 5, 5);
    return bcBuoyancyCreate(nullptr, EBBODY_AABOX, &bounds, level, crossSection, 1000, viscosity, 0.5f, flags,
                            nullptr);
  }
  static void Drag(_TBSimulation*, _TBBody*, const float*, const float*, float* cl, float* ca) {
    *cl = 1;
    *ca = 1;
  }
};

TEST_F(Buoyancy, SphereVolumesUnderAPlane) {
  const _TBCollisionPlane plane = {{0, 1, 0, 0}};
  struct Case {
    float radius, penetration, volume, centreBelow;
  } cases[] = {
      {1, 1, 2.0943951f, 0.5f},          // half under: a hemisphere, its centre 0.5 below the sphere's
      {1, 0.5f, 0.6544985f, 0.75f},      // a cap of depth 0.5
      {1, 1.5f, 3.5342917f, 0.25f},      // the sphere less its dry cap
      {1, 2.5f, 4.1887903f, 0},          // whole
      {2, 9, 4.1887903f * 8, 0},         // whole whatever the depth beyond
  };
  for (const Case& c : cases) {
    _TBCollisionSphere s = Sphere(0, 3, 0, c.radius);
    float centre[4];
    EXPECT_NEAR(bVolumeOfSphereUnderPlane(&s, &plane, c.penetration, centre), c.volume, 1e-4) << c.penetration;
    EXPECT_NEAR(centre[1], 3 - c.centreBelow, 1e-5) << c.penetration;
  }
}

TEST_F(Buoyancy, BoxFractionsUnderAPlane) {
  const _TBCollisionPlane plane = {{0, 1, 0, 0}};
  struct Case {
    float y;
    float fraction;
  } cases[] = {{0, 0.6f}, {-1.01f, 1.0f}, {1.01f, 0.0f}, {0.6f, 0.2f}};
  for (const Case& c : cases) {
    _TBCollisionBox box = {{0, c.y, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    float centre[4] = {9, 9, 9, 1};
    EXPECT_NEAR(bVolumeOfBoxUnderPlane(&box, &plane, 0, centre), c.fraction, 1e-6) << c.y;
  }
  // The centre of the part under the surface: the mean of its samples.
  _TBCollisionBox box = {{2, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
  float centre[4];
  bVolumeOfBoxUnderPlane(&box, &plane, 0, centre);
  ExpectVec(centre, 2, -1.5f / 3, 0);
}

TEST_F(Buoyancy, LevelAndSurfaceFollowTheSystem) {
  _TBBuoyancy* f = Fluid(2, 100, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->flags & BBUOYANCYFLAG_UPRIGHT);
  EXPECT_FLOAT_EQ(f->fluidVolume, 200);
  const float* plane = f->planeBody->worldCollision.plane->normal;
  EXPECT_FLOAT_EQ(plane[3], 2);
  const float at[4] = {0, 3, 0, 1};
  bcSystemSetPosition(&f->system, at, EBSIMSYSTEMPOSREF_ORIGIN, 0, 0);
  EXPECT_FLOAT_EQ(plane[3], 5);
  // Turned: no longer upright.
  const float s = sqrtf(0.5f);
  const float q[4] = {s, 0, 0, s};
  bcSystemSetOrientation(&f->system, q, EBSIMSYSTEMPOSREF_ORIGIN, 0);
  EXPECT_FALSE(f->flags & BBUOYANCYFLAG_UPRIGHT);
  const float back[4] = {0, 0, 0, -1};
  bcSystemSetOrientation(&f->system, back, EBSIMSYSTEMPOSREF_ORIGIN, 0);
  EXPECT_TRUE(f->flags & BBUOYANCYFLAG_UPRIGHT);
  bcSystemDelete(&f->system);
}

class FluidWorld : public Buoyancy {
 protected:
  void Start() {
    World();
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 120);
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
  }
  /// The force of one collision pass of the fluid on the body.
  float LiftOn(_TBBuoyancy* f, _TBBody* b) {
    memset(b->force, 0, sizeof b->force);
    bcBodySetWorldCollisionGeometry(b, b->position, b->orientation, 0);
    bBuoyancyCollisionCallback(sim_, f->system.body[0], b, nullptr, 0);
    return b->force[1];
  }
};

TEST_F(FluidWorld, LevelRisesUnlessFixedOrWithoutCrossSection) {
  Start();
  struct Case {
    int flags;
    float crossSection;
    float level;
  } cases[] = {{0, 100, 2 + 4.1887903f / 100}, {BBUOYANCYFLAG_FIXEDLEVEL, 100, 2}, {0, 0, 2}};
  for (const Case& c : cases) {
    _TBBuoyancy* f = Fluid(2, c.crossSection, c.flags);
    _TBBody* b = Ball(0, 0, 0, 1, 1);
    EXPECT_GT(LiftOn(f, b), 0);
    EXPECT_NEAR(f->fluidDisplacedLevel, c.level, 1e-5) << c.flags << " " << c.crossSection;
    bBuoyancyUpdate(f);
    EXPECT_FLOAT_EQ(f->fluidDisplacedLevel, 2);
    bcSystemDelete(&f->system);
  }
}

TEST_F(FluidWorld, TheAttachedBodyAndBodiesAboveGetNothing) {
  Start();
  _TBBuoyancy* f = Fluid(2, 100, 0);
  _TBBody* boat = Ball(0, 0, 0, 1, 1);
  f->system.attachedBody = boat;
  memset(boat->force, 0, sizeof boat->force);
  EXPECT_EQ(bBuoyancyCollisionCallback(sim_, f->system.body[0], boat, nullptr, 0), 0);
  EXPECT_EQ(boat->force[1], 0.0f);
  f->system.attachedBody = nullptr;
  _TBBody* dry = Ball(0, 4, 0, 1, 1);
  EXPECT_EQ(LiftOn(f, dry), 0.0f);
  EXPECT_FLOAT_EQ(f->fluidDisplacedLevel, 2);
  bcSystemDelete(&f->system);
}

TEST_F(FluidWorld, ABoxSettlesAfloatAtItsDensity) {
  // A box of one cubic metre at 500 kg in water of 1000 kg per cubic metre floats half under (its
  // viscous drag near the critical damping of its bobbing).
  Start();
  _TBBuoyancy* f = Fluid(0, 100, BBUOYANCYFLAG_FIXEDLEVEL, 4000);
  bcSimulationAddSystem(sim_, &f->system);
  _TBBody* box = BoxBody(0, 1, 0, 0.5f, 500);
  box->dragCoefficientCallback = Drag;
  for (int i = 0; i < 600; i++) bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
  EXPECT_NEAR(box->position[1], 0.0f, 0.13f) << "half under, within the grid's resolution";
  float drift = 0;
  const float y = box->position[1];
  for (int i = 0; i < 60; i++) {
    bcSimulationStep(sim_, 1.0f / 60, -1, 8, 0);
    drift = fmaxf(drift, fabsf(box->position[1] - y));
  }
  EXPECT_LT(drift, 0.01f);
  bcSimulationRemoveSystem(sim_, &f->system);
  bcSystemDelete(&f->system);
}

}  // namespace
