// The fixture shared by the joint tests: the body fixture's heap and builders, two balls to join and a
// world for the tests that step.
#pragma once
#include <float.h>

#include <vector>

#include "../Bodies/bodyFixture.h"
#include "bCollision/joint.h"
#include "bCollision/simulation.h"

class JointTest : public BodyTest {
 protected:
  void TearDown() override {
    for (_TBJoint* j : joints_) bcJointDelete(j);
    if (sim_) bcSimulationDelete(sim_);
    for (_TBBody* b : bodies_) bcBodyDelete(b, 0);
    bJointSize = 0.25f;
    BodyTest::TearDown();
  }
  /// A movable ball of the mass at the place (radius 0.1 unless given).
  _TBBody* Ball(float x, float y, float z, float mass = 1.0f, unsigned int flags = BBODYFLAG_MOVABLE,
                float radius = 0.1f) {
    const float p[4] = {x, y, z, 1};
    _TBBody* b = Body(Geom(EBBODY_SPHERE, Sphere(0, 0, 0, radius), mass), p, nullptr, flags);
    bodies_.push_back(b);
    return b;
  }
  /// A world stepped by penalty methods at 1/240 s, without gravity unless asked.
  _TBSimulation* World(bool gravity = false) {
    sim_ = bcSimulationCreate(nullptr, 4, 0, nullptr, 0, 0, 16, nullptr, 0, 8);
    bcSimulationSetMethod(sim_, BSIMMETHOD_PENALTYMETHODS, 1, 1, 1.0f / 60, 1.0f / 240);
    if (!gravity) {
      const float none[4] = {0, 0, 0, 1};
      bcSimulationSetGravity(sim_, none);
    }
    sim_->createFlags |= BSIMCREATE_NOAUTODISABLE;
    // The method's speed floor (a twentieth of a unit per second at this sub-step) would hold a
    // pendulum at the top of its swing, where gravity adds less than that in one sub-step.
    sim_->minSpeed = 1e-10f;
    return sim_;
  }
  /// Puts the bodies in the world (owned by the fixture still) with soft joint forces on.
  void AddToWorld(std::initializer_list<_TBBody*> bodies) {
    for (_TBBody* b : bodies) {
      bcSimulationAddBody(sim_, b);
      bcBodySetMethodFlags(b, ~0u, sim_->methodFlags);
    }
  }
  void RemoveAll() {
    for (_TBBody* b : bodies_)
      if (b->simulation) bcSimulationRemoveBody(sim_, b);
  }
  /// The joint, deleted by the fixture at the end.
  _TBJoint* Keep(_TBJoint* j) {
    if (j) joints_.push_back(j);
    return j;
  }
  static void ToWorldForTest(const _TBBody* b, float* out, const float* v) {
    const float t[4] = {v[0], v[1], v[2], 1};
    bmGCMatMultiply33Vector2(out, b->orientationMatrix, t);
  }
  static void Copy4Test(float* d, const float* s) { memcpy(d, s, 4 * sizeof(float)); }
  static void Set4Test(float* d, float x, float y, float z) { d[0] = x, d[1] = y, d[2] = z, d[3] = 1; }
  static std::vector<float> V(std::initializer_list<float> v) { return v; }
  std::vector<_TBBody*> bodies_;
  std::vector<_TBJoint*> joints_;
  _TBSimulation* sim_ = nullptr;
};
