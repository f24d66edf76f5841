// Stand-ins for what the responses need of modules not built yet: the velocity-reduction tool of joint
// upkeep (equal and opposite impulses at a point that remove a fraction of a relative velocity there),
// replaced by the joint module's own; and sticky contacts, which need the world's fast springs: until
// those land a sticky pair is answered by the penalty response alone.
#include <math.h>

#include "bCollision/simulationStandIns.h"
#include "simulationPhases.h"
#include "simulationVec.h"

using namespace bsim;

float bAccDueToForceAtPoint(_TBBody* b1, _TBBody* b2, const float* point, const float* unitForce) {
  float k = 0, r[4];
  _TBBody* bodies[2] = {b1, b2};
  for (_TBBody* b : bodies) {
    if (!IsMovable(b)) continue;
    Sub(r, point, b->position);
    k += bBodyGetAccDueToForceAtOffset(b, r, unitForce);
  }
  return k;
}

void bReduceRelativeVelocity(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const float* point, float fraction,
                             const float* vel, float maxImpulse, int) {
  float v[4];
  if (vel) {
    Copy4(v, vel);
  } else if (IsMovable(b1)) {
    bGetRelativeVelocity(v, sim, b1, b2, point, nullptr, nullptr);
  } else {
    bGetRelativeVelocity(v, sim, b2, b1, point, nullptr, nullptr);
    Scale(v, v, -1);
  }
  const float speed = sqrtf(Dot(v, v));
  if (speed == 0) return;
  float u[4], r[4];
  Scale(u, v, 1.0f / speed);
  const float k = bAccDueToForceAtPoint(b1, b2, point, u);
  if (k * speed == 0) return;
  float j = fraction * speed / k;
  if (maxImpulse >= 0) {
    if (j > maxImpulse) j = maxImpulse;
    if (j < -maxImpulse) j = -maxImpulse;
  }
  if (IsMovable(b1)) {
    Sub(r, point, b1->position);
    bBodyApplyImpulse(b1, -j, u, r);
  }
  if (IsMovable(b2)) {
    Sub(r, point, b2->position);
    bBodyApplyImpulse(b2, j, u, r);
  }
}

void bDoStickyContact(_TBSimulation*, _TBSimulationContact*, float) {}
