// The body kinematics the contact and collision responses run many times a step (a point's velocity, the
// response of a point to a force, an impulse at a point), inline so that the response loops make no call
// per point. The exported body functions are these same helpers, so both give the same bits.
#pragma once
#include "bCollision/simulation.h"
#include "bodyInternal.h"

namespace bmotion {

/// A point's velocity on a body: velocity + r x angular velocity (no spin with body flag 0x800, nor
/// when only linear motion is asked for).
inline void PointVelocity(float* out, const _TBBody* b, const float* point, bool linearOnly) {
  bcol::Copy4(out, b->velocity);
  if (linearOnly || (b->flags & BBODYFLAG_NOROTATION)) return;
  const float r0 = point[0] - b->position[0], r1 = point[1] - b->position[1], r2 = point[2] - b->position[2];
  const float* w = b->angularVelocity;
  const float c0 = r1 * w[2] - r2 * w[1], c1 = r2 * w[0] - r0 * w[2], c2 = r0 * w[1] - r1 * w[0];
  out[0] = out[0] + c0 * 1.0f;
  out[1] = out[1] + c1 * 1.0f;
  out[2] = out[2] + c2 * 1.0f;
}

/// The acceleration of the point at offset under force (x, y, z).
inline void AccDueToForceAtOffset(const _TBBody* body, float* acc, const float* offset, const float* force) {
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  const float f[3] = {force[0], force[1], force[2]}, r[3] = {offset[0], offset[1], offset[2]};
  acc[0] = f[0] * mi, acc[1] = f[1] * mi, acc[2] = f[2] * mi;
  if (body->flags & BBODYFLAG_NOROTATION) return;
  const float c[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  float w[4];
  bbody::Apply33(w, body->worldSpaceMoIInverse, c);
  acc[0] = acc[0] + (r[1] * w[2] - r[2] * w[1]) * 1.0f;
  acc[1] = acc[1] + (r[2] * w[0] - r[0] * w[2]) * 1.0f;
  acc[2] = acc[2] + (r[0] * w[1] - r[1] * w[0]) * 1.0f;
}

/// The acceleration of the point at offset along the force under that force.
inline float AccAlong(const _TBBody* body, const float* offset, const float* force) {
  float acc[3];
  AccDueToForceAtOffset(body, acc, offset, force);
  return bcol::Dot(acc, force);
}

/// An impulse of size `impulse` along dir at offset `point` (none for a sleeping or kinematic body): the
/// velocity and its copy before integration change together, components within the world's speed
/// floor come to rest, and the spin changes by the inverse inertia times the angular impulse.
inline void ApplyImpulse(_TBBody* body, float impulse, const float* dir, const float* point) {
  if ((body->state & BBODYSTATE_DISABLED) || (body->flags & BBODYFLAG_KINEMATIC)) return;
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  const float J0 = dir[0] * impulse, J1 = dir[1] * impulse, J2 = dir[2] * impulse;
  float* v = body->velocity;
  float* pv = body->preIntegrateVelocity;
  float v0 = v[0] + J0 * mi, v1 = v[1] + J1 * mi, v2 = v[2] + J2 * mi;
  const float p0 = pv[0] + J0 * mi, p1 = pv[1] + J1 * mi, p2 = pv[2] + J2 * mi;
  if (const _TBSimulation* sim = body->simulation) {
    const float m = sim->minSpeed;
    if (v0 <= m && v0 >= -m) v0 = 0.0f;
    if (v1 <= m && v1 >= -m) v1 = 0.0f;
    if (v2 <= m && v2 >= -m) v2 = 0.0f;
  }
  pv[0] = p0, pv[1] = p1, pv[2] = p2;
  v[0] = v0, v[1] = v1, v[2] = v2;
  if (!point || (body->flags & BBODYFLAG_NOROTATION)) return;
  const float r0 = point[0], r1 = point[1], r2 = point[2];
  const float L[3] = {J1 * r2 - J2 * r1, J2 * r0 - J0 * r2, J0 * r1 - J1 * r0};
  float dw[4];
  bbody::Apply33(dw, body->worldSpaceMoIInverse, L);
  float* w = body->angularVelocity;
  float* pw = body->preIntegrateAngularVelocity;
  const float w0 = w[0] + dw[0] * 1.0f, w1 = w[1] + dw[1] * 1.0f, w2 = w[2] + dw[2] * 1.0f;
  const float q0 = pw[0] + dw[0] * 1.0f, q1 = pw[1] + dw[1] * 1.0f, q2 = pw[2] + dw[2] * 1.0f;
  w[0] = w0, w[1] = w1, w[2] = w2;
  pw[0] = q0, pw[1] = q1, pw[2] = q2;
}

}  // namespace bmotion
