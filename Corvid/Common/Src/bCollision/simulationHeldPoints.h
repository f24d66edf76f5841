// The point kernels of the contact impulse passes over held rings (the world's own contact response at
// a point, static friction within a limit, the closing speed and the normal impulse it took), inline so
// that a pass makes no call per point. The exported response functions are these same kernels, so both
// give the same bits.
#pragma once
#include "bCollision/simulationStandIns.h"
#include "simulationBodyMotion.h"
#include "simulationPhases.h"
#include "simulationVec.h"

namespace bheld {

#define BHELD_INLINE inline __attribute__((always_inline))

/// The relative velocity of a contact's bodies at its point, as bGetRelativeVelocity measures it.
BHELD_INLINE void ContactVelocity(float* out, _TBSimulation* sim, _TBSimulationContact* c) {
  if (c->collision.info3D.mesh2.get()) {
    bGetRelativeVelocity(out, sim, c->body1, c->body2, c->collision.impact, c->collision.info3D.mesh1.get(),
                         c->collision.info3D.mesh2.get());
    return;
  }
  bmotion::Store3(out, bmotion::RelativeVelocity(c->body1, c->body2, c->collision.impact, sim && (sim->flags & 0x10)));
  out[3] = 1;
}

BHELD_INLINE float ClosingSpeed(_TBSimulation* sim, _TBSimulationContact* c) {
  float v[4];
  ContactVelocity(v, sim, c);
  return -bsim::Dot(v, c->collision.normal);
}

BHELD_INLINE float NormalImpulseFrom(_TBSimulation* sim, _TBSimulationContact* c, float closingBefore, float response) {
  const float stopped = closingBefore - ClosingSpeed(sim, c);
  return response > 0 && stopped > 0 ? stopped / response : 0.0f;
}

/// The change of the two bodies' relative velocity at their anchors along u for a unit impulse along
/// u (the first body pushed along u, the second against it); NULL for a body that does not yield.
BHELD_INLINE float PointResponse(const _TBBody* y1, const _TBBody* y2, const float* r1, const float* r2,
                                 const float* u) {
  float k = 0;
  if (y1) k += bmotion::AccAlong(y1, r1, u);
  if (y2) k += bmotion::AccAlong(y2, r2, u);
  return k;
}

/// bmotion::ReduceAlong with the point's offsets from the two bodies given.
BHELD_INLINE void ReduceAlongAt(_TBBody* b1, _TBBody* b2, bool m1, bool m2, const float* off1, const float* off2,
                                float fraction, const float* vel) {
  const float v = sqrtf(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
  if (v == 0) return;
  const float inv = 1.0f / v;
  const float u[4] = {vel[0] * inv, vel[1] * inv, vel[2] * inv, 1.0f};
  float k = 0;
  if (m1) k += bmotion::AccAlong(b1, off1, u);
  if (m2) k += bmotion::AccAlong(b2, off2, u);
  if (k * v == 0) return;
  const float J = fraction * v / k;
  if (m1) bmotion::ApplyImpulse(b1, -J, u, off1);
  if (m2) bmotion::ApplyImpulse(b2, J, u, off2);
}

/// bSimulationHeldPointResponse.
BHELD_INLINE void PointAnswer(_TBSimulation* sim, const TBHeldPair* pair, _TBSimulationContact* c, const float* r1,
                              const float* r2, float factor) {
  const float* normal = c->collision.normal;
  const float* relVel = c->relativeVelocity;
  float vn[4], vt[4];
  bsim::Scale(vn, normal, bsim::Dot(normal, relVel));
  ReduceAlongAt(pair->t1, pair->t2, pair->m1, pair->m2, r1, r2, (pair->restitution + 1) * factor, vn);
  if (sim->flags & 0x80) return;
  bsim::Sub(vt, relVel, vn);
  ReduceAlongAt(pair->t1, pair->t2, pair->m1, pair->m2, r1, r2, pair->friction * factor, vt);
}

/// bSimulationHeldPointFriction.
BHELD_INLINE float PointFriction(_TBSimulation* sim, const TBHeldPair* pair, _TBSimulationContact* c, const float* r1,
                                 const float* r2, float limit) {
  using bsim::Dot;
  using bsim::Scale;
  _TBBody* y1 = pair->y1;
  _TBBody* y2 = pair->y2;
  if (!y1 && !y2) return 0;
  const float* n = c->collision.normal;
  float v[4], vt[4];
  ContactVelocity(v, sim, c);
  bsim::AddScaled(vt, v, n, -Dot(v, n));
  const float speed = sqrtf(Dot(vt, vt));
  if (speed == 0) return 0;
  float u[4];
  Scale(u, vt, 1.0f / speed);
  const float k = PointResponse(y1, y2, r1, r2, u);
  if (k <= 0) return 0;
  // The impulse of this pass so far (size and direction), the new one stopping the slide at the point,
  // and the sum cut back into the cone.
  float old[4], sum[4];
  Scale(old, c->tangent, c->lastConstraintFrictionImpulse);
  bsim::AddScaled(sum, old, u, -speed / k);
  float size = sqrtf(Dot(sum, sum));
  if (size > limit) {
    Scale(sum, sum, size > 0 ? limit / size : 0.0f);
    size = limit;
  }
  float d[4];
  bsim::Sub(d, sum, old);
  const float change = sqrtf(Dot(d, d));
  if (size > 0) Scale(c->tangent, sum, 1.0f / size);
  else bsim::Set4(c->tangent, 0, 0, 0, 1);
  c->lastConstraintFrictionImpulse = size;
  if (change == 0) return 0;
  Scale(d, d, 1.0f / change);
  if (y1) bmotion::ApplyImpulse(y1, change, d, r1);
  if (y2) {
    Scale(d, d, -1);
    bmotion::ApplyImpulse(y2, change, d, r2);
  }
  return change * k;
}

#undef BHELD_INLINE

}  // namespace bheld
