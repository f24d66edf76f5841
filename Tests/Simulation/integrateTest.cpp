// The integration of a body's step: the Euler steps give the bits of their scalar form, component by
// component in the order written below, so that a run's bodies move the same on every build.
#include <string.h>

#include "bMaths/quat.h"
#include "sceneFixture.h"

namespace {

class Integrate : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    World(8);
  }
};

/// What the scalar Euler step makes of a body (x, y and z one after another).
struct Expected {
  float acceleration[3], velocity[3], motion[3], nextPosition[3], angularAcceleration[3], angularVelocity[3];
  float nextOrientation[4];
};

Expected ScalarEuler(const _TBBody* b, float dt, bool improved) {
  Expected e;
  const float mi = b->collision->massInverse;
  float dv[3];
  for (int k = 0; k < 3; k++) {
    e.acceleration[k] = b->force[k] * mi;
    dv[k] = e.acceleration[k] * dt;
    e.velocity[k] = b->velocity[k] + dv[k];
    e.motion[k] = e.velocity[k] * dt - (improved ? 0.5f * dt * dv[k] : 0.0f);
    e.nextPosition[k] = b->position[k] + e.motion[k];
  }
  const float* t = b->torque;
  const auto& R = b->worldSpaceMoIInverse;
  for (int k = 0; k < 3; k++) {
    e.angularAcceleration[k] = (t[0] * R[0][k] + t[1] * R[1][k]) + t[2] * R[2][k];
    e.angularVelocity[k] = b->angularVelocity[k] + e.angularAcceleration[k] * dt;
  }
  const float* a = b->orientation;
  const float w[4] = {e.angularVelocity[0], e.angularVelocity[1], e.angularVelocity[2], 0};
  const float dq[4] = {a[3] * w[0] + a[0] * w[3] + a[1] * w[2] - a[2] * w[1],
                       a[3] * w[1] - a[0] * w[2] + a[1] * w[3] + a[2] * w[0],
                       a[3] * w[2] + a[0] * w[1] - a[1] * w[0] + a[2] * w[3],
                       a[3] * w[3] - a[0] * w[0] - a[1] * w[1] - a[2] * w[2]};
  float q[4];
  for (int k = 0; k < 4; k++) q[k] = a[k] + 0.5f * dt * dq[k];
  bmVanillaQuatNormApprox(e.nextOrientation, q);
  return e;
}

void ExpectBits(const float* got, const float* want, int n, const char* what) {
  EXPECT_EQ(memcmp(got, want, sizeof(float) * (size_t)n), 0) << what;
}

TEST_F(Integrate, EulerStepsGiveTheBitsOfTheScalarSteps) {
  _TBBody* b = BoxBody(1.25f, 3.5f, -0.75f, 0.5f, 2.5f);
  // Poses and motions of no particular form, the same on every run.
  unsigned int seed = 12345;
  auto next = [&seed](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return scale * ((float)(seed >> 8) / (float)(1u << 24) - 0.5f);
  };
  for (int round = 0; round < 16; round++) {
    float q[4] = {next(2), next(2), next(2), next(2)};
    bmVanillaQuatNormApprox(q, q);
    bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
    for (EBIntegratorType kind : {EBSIMINTTYPE_EULER, EBSIMINTTYPE_IMPROVEDEULER}) {
      float force[3];
      for (int k = 0; k < 3; k++) {
        force[k] = next(50), b->torque[k] = next(5), b->velocity[k] = next(4), b->angularVelocity[k] = next(6);
        b->force[k] = force[k];
      }
      sim_->integrator = kind;
      const Expected e = ScalarEuler(b, 1.0f / 60, kind == EBSIMINTTYPE_IMPROVEDEULER);
      bSimulationIntegrate(sim_, b, 1.0f / 60, 1);
      SCOPED_TRACE(testing::Message() << (kind == EBSIMINTTYPE_EULER ? "Euler" : "improved Euler") << " round " << round);
      ExpectBits(b->acceleration, e.acceleration, 3, "acceleration");
      ExpectBits(b->velocity, e.velocity, 3, "velocity");
      ExpectBits(b->motion, e.motion, 3, "motion");
      ExpectBits(b->nextPosition, e.nextPosition, 3, "next position");
      ExpectBits(b->angularAcceleration, e.angularAcceleration, 3, "angular acceleration");
      ExpectBits(b->angularVelocity, e.angularVelocity, 3, "angular velocity");
      ExpectBits(b->nextOrientation, e.nextOrientation, 4, "next orientation");
      EXPECT_EQ(b->motion[3], 1.0f);
      EXPECT_EQ(b->angularAcceleration[3], 1.0f);
      // The step's force is kept as the last one and cleared.
      ExpectVec(b->lastForce, force[0], force[1], force[2], 0);
      ExpectVec(b->force, 0, 0, 0, 0);
    }
  }
}

}  // namespace
