// The body kinematics the contact and collision responses run many times a step (a point's velocity, the
// response of a point to a force, an impulse at a point), inline so that the response loops make no call
// per point. The exported body functions are these same helpers, so both give the same bits.
#pragma once
#include "bCollision/simulation.h"
#include "bodyInternal.h"

#include <string.h>

namespace bmotion {

// The x, y and z of a vector in three lanes of four (the fourth is carried along and never stored):
// each lane takes the same single multiplies, adds and subtracts in the same order as the scalar
// forms, so the results are the same to the bit.
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneIndex __attribute__((vector_size(16)));

#define BMOTION_INLINE inline __attribute__((always_inline))

BMOTION_INLINE Lanes Load(const float* p) {
  Lanes v;
  memcpy(&v, p, sizeof(v));
  return v;
}
BMOTION_INLINE Lanes Splat(float x) { return Lanes{x, x, x, x}; }
/// Stores x, y and z, leaving the fourth float as it is.
BMOTION_INLINE void Store3(float* p, Lanes v) { p[0] = v[0], p[1] = v[1], p[2] = v[2]; }
/// a x b: (a1 b2 - a2 b1, a2 b0 - a0 b2, a0 b1 - a1 b0).
BMOTION_INLINE Lanes Cross(Lanes a, Lanes b) {
  const Lanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3), a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
  const Lanes b1 = __builtin_shufflevector(b, b, 1, 2, 0, 3), b2 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
  return a1 * b2 - a2 * b1;
}
/// v times the 3 x 3 part of m, summed as bbody::Turn33 sums (x m0 + y m1, then + z m2).
BMOTION_INLINE Lanes Turn(const TBMatrix m, Lanes v) {
  return Splat(v[0]) * Load(m[0]) + Splat(v[1]) * Load(m[1]) + Splat(v[2]) * Load(m[2]);
}
/// x + y + z of a product, summed as bcol::Dot sums.
BMOTION_INLINE float Sum3(Lanes p) { return p[0] + p[1] + p[2]; }

/// A point's velocity on a body: velocity + r x angular velocity (no spin with body flag 0x800, nor
/// when only linear motion is asked for).
BMOTION_INLINE void PointVelocity(float* out, const _TBBody* b, const float* point, bool linearOnly) {
  bcol::Copy4(out, b->velocity);
  if (linearOnly || (b->flags & BBODYFLAG_NOROTATION)) return;
  const Lanes r = Load(point) - Load(b->position);
  Store3(out, Load(b->velocity) + Cross(r, Load(b->angularVelocity)));
}

/// The acceleration of the point at offset along the force under that force (the force's own
/// acceleration f m^-1 plus r x (I^-1 (f x r)), dotted with the force).
BMOTION_INLINE float AccAlong(const _TBBody* body, const float* offset, const float* force) {
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  const Lanes f = Load(force), r = Load(offset);
  Lanes acc = f * Splat(mi);
  if (!(body->flags & BBODYFLAG_NOROTATION)) acc = acc + Cross(r, Turn(body->worldSpaceMoIInverse, Cross(f, r)));
  return Sum3(acc * f);
}

/// The acceleration of the point at offset under force (x, y, z).
BMOTION_INLINE void AccDueToForceAtOffset(const _TBBody* body, float* acc, const float* offset, const float* force) {
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  const Lanes f = Load(force), r = Load(offset);
  Lanes a = f * Splat(mi);
  if (!(body->flags & BBODYFLAG_NOROTATION)) a = a + Cross(r, Turn(body->worldSpaceMoIInverse, Cross(f, r)));
  Store3(acc, a);
}

/// An impulse of size `impulse` along dir at offset `point` (none for a sleeping or kinematic body): the
/// velocity and its copy before integration change together, components within the world's speed
/// floor come to rest, and the spin changes by the inverse inertia times the angular impulse.
BMOTION_INLINE void ApplyImpulse(_TBBody* body, float impulse, const float* dir, const float* point) {
  if ((body->state & BBODYSTATE_DISABLED) || (body->flags & BBODYFLAG_KINEMATIC)) return;
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  const Lanes J = Load(dir) * Splat(impulse), dv = J * Splat(mi);
  Lanes v = Load(body->velocity) + dv;
  const Lanes pv = Load(body->preIntegrateVelocity) + dv;
  if (const _TBSimulation* sim = body->simulation) {
    const Lanes m = Splat(sim->minSpeed);
    const LaneIndex within = (v <= m) & (v >= -m);
    v = (Lanes)((LaneIndex)v & ~within);
  }
  Store3(body->preIntegrateVelocity, pv);
  Store3(body->velocity, v);
  if (!point || (body->flags & BBODYFLAG_NOROTATION)) return;
  const Lanes dw = Turn(body->worldSpaceMoIInverse, Cross(J, Load(point)));
  Store3(body->angularVelocity, Load(body->angularVelocity) + dw);
  Store3(body->preIntegrateAngularVelocity, Load(body->preIntegrateAngularVelocity) + dw);
}

/// A point's velocity on a body in lanes (as PointVelocity).
BMOTION_INLINE Lanes PointVelocityLanes(const _TBBody* b, const float* point, bool linearOnly) {
  const Lanes v = Load(b->velocity);
  if (linearOnly || (b->flags & BBODYFLAG_NOROTATION)) return v;
  return v + Cross(Load(point) - Load(b->position), Load(b->angularVelocity));
}

/// The velocity of the first body's point against the second's (either may be NULL), without the
/// moving mesh piece the world's relative velocity also takes off: 0 + the first's - the second's.
BMOTION_INLINE Lanes RelativeVelocity(const _TBBody* b1, const _TBBody* b2, const float* point, bool linearOnly) {
  Lanes out = Splat(0.0f);
  if (b1) out = out + PointVelocityLanes(b1, point, linearOnly) * Splat(1.0f);
  if (b2) out = out + PointVelocityLanes(b2, point, linearOnly) * Splat(-1.0f);
  return out;
}

/// Takes `fraction` of the relative velocity `vel` (x, y, z) of the first body against the second at
/// `point` away by an impulse along it, each body taking part when it is given and movable (m1, m2);
/// the impulse is at most `maxImpulse` where that is not negative. Returns the impulse's size.
BMOTION_INLINE float ReduceAlong(_TBBody* b1, _TBBody* b2, bool m1, bool m2, const float* point, float fraction,
                                 const float* vel, float maxImpulse = -1) {
  const float v = sqrtf(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
  if (v == 0) return 0;
  const float inv = 1.0f / v;
  float u[4] = {vel[0] * inv, vel[1] * inv, vel[2] * inv, 1.0f};
  float off1[4], off2[4];
  float k = 0;
  if (m1) {
    bcol::Set4(off1, point[0] - b1->position[0], point[1] - b1->position[1], point[2] - b1->position[2], 1.0f);
    k += AccAlong(b1, off1, u);
  }
  if (m2) {
    bcol::Set4(off2, point[0] - b2->position[0], point[1] - b2->position[1], point[2] - b2->position[2], 1.0f);
    k += AccAlong(b2, off2, u);
  }
  if (k * v == 0) return 0;
  float J = fraction * v / k;
  if (maxImpulse >= 0 && J > maxImpulse) J = maxImpulse;
  if (m1) ApplyImpulse(b1, -J, u, off1);
  if (m2) ApplyImpulse(b2, J, u, off2);
  return J;
}

#undef BMOTION_INLINE

}  // namespace bmotion
