// The point kernels of the contact impulse passes over held rings (the world's own contact response at
// a point, static friction within a limit, the closing speed and the normal impulse it took), inline so
// that a pass makes no call per point, over the ring's bodies as taken once a step. The exported response functions are these same kernels, so both
// give the same bits.
#pragma once
#include "bCollision/simulationStandIns.h"
#include "simulationBodyMotion.h"
#include "simulationPhases.h"
#include "simulationVec.h"

namespace bheld {

#define BHELD_INLINE inline __attribute__((always_inline))

/// A body of a held ring as the passes of one step take it: what an impulse or a response at one of
/// its points reads of it that holds over the step (only velocities change there), taken once so that
/// a pass reads it without going through the body. `body` is NULL for a side that takes no part.
struct Side {
  _TBBody* body;
  float massInverse;  // 0 without collision geometry
  bool rotates;       // no body flag 0x800: impulses and responses turn it
  bool moves;         // awake and not kinematic: an impulse changes its velocity
  bool floored;       // in a world: velocity components within its speed floor come to rest
  float minSpeed;     // the world's speed floor
  float minSpeedBelow;  // and its negative
};

BHELD_INLINE Side SideOf(_TBBody* b) {
  Side s = {b, 0.0f, false, false, false, 0.0f, -0.0f};
  if (!b) return s;
  s.massInverse = b->collision ? b->collision->massInverse : 0.0f;
  s.rotates = !(b->flags & BBODYFLAG_NOROTATION);
  s.moves = !(b->state & BBODYSTATE_DISABLED) && !(b->flags & BBODYFLAG_KINEMATIC);
  s.floored = b->simulation != nullptr;
  s.minSpeed = s.floored ? b->simulation->minSpeed : 0.0f;
  s.minSpeedBelow = -s.minSpeed;
  return s;
}

/// The sides of a held pair: the bodies taking part (t) and those of them that yield (y).
struct Sides {
  Side t1, t2, y1, y2;
  bool m1, m2;  // the taking-part bodies are movable
  float restitution, friction;
};

BHELD_INLINE Sides SidesOf(const TBHeldPair* pair) {
  Sides s;
  s.t1 = SideOf(pair->t1), s.t2 = SideOf(pair->t2);
  // A yielding body is one of those taking part.
  s.y1 = pair->y1 == pair->t1 ? s.t1 : SideOf(pair->y1);
  s.y2 = pair->y2 == pair->t2 ? s.t2 : SideOf(pair->y2);
  s.m1 = pair->m1, s.m2 = pair->m2;
  s.restitution = pair->restitution, s.friction = pair->friction;
  return s;
}

/// bmotion::AccAlong for a side.
BHELD_INLINE float AccAlong(const Side& s, bmotion::Lanes r, bmotion::Lanes f) {
  using namespace bmotion;
  Lanes acc = f * Splat(s.massInverse);
  if (s.rotates) acc = acc + Cross(r, Turn(s.body->worldSpaceMoIInverse, Cross(f, r)));
  return Sum3(acc * f);
}
BHELD_INLINE float AccAlong(const Side& s, const float* offset, const float* force) {
  return AccAlong(s, bmotion::Load(offset), bmotion::Load(force));
}

/// bmotion::ApplyImpulse for a side (with a point).
BHELD_INLINE void ApplyImpulse(const Side& s, float impulse, bmotion::Lanes dir, bmotion::Lanes point) {
  using namespace bmotion;
  if (!s.moves) return;
  _TBBody* body = s.body;
  const Lanes J = dir * Splat(impulse), dv = J * Splat(s.massInverse);
  Lanes v = Load(body->velocity) + dv;
  const Lanes pv = Load(body->preIntegrateVelocity) + dv;
  if (s.floored) {
    const LaneIndex within = (v <= Splat(s.minSpeed)) & (v >= Splat(s.minSpeedBelow));
    v = (Lanes)((LaneIndex)v & ~within);
  }
  Store3(body->preIntegrateVelocity, pv);
  Store3(body->velocity, v);
  if (!s.rotates) return;
  const Lanes dw = Turn(body->worldSpaceMoIInverse, Cross(J, point));
  Store3(body->angularVelocity, Load(body->angularVelocity) + dw);
  Store3(body->preIntegrateAngularVelocity, Load(body->preIntegrateAngularVelocity) + dw);
}
BHELD_INLINE void ApplyImpulse(const Side& s, float impulse, const float* dir, const float* point) {
  ApplyImpulse(s, impulse, bmotion::Load(dir), bmotion::Load(point));
}

/// The relative velocity of a contact's bodies at its point, as bGetRelativeVelocity measures it; r1 and
/// r2 are the point less each body's position.
BHELD_INLINE void ContactVelocityAt(float* out, _TBSimulation* sim, _TBSimulationContact* c, const float* r1,
                                    const float* r2) {
  if (c->collision.info3D.mesh2.get()) {
    bGetRelativeVelocity(out, sim, c->body1, c->body2, c->collision.impact, c->collision.info3D.mesh1.get(),
                         c->collision.info3D.mesh2.get());
    return;
  }
  // bmotion::RelativeVelocity with the offsets given (they are the point less the positions, lane for
  // lane).
  using namespace bmotion;
  const bool linear = sim && (sim->flags & 0x10);
  const _TBBody* b1 = c->body1;
  const _TBBody* b2 = c->body2;
  Lanes v1 = Load(b1->velocity), v2 = Load(b2->velocity);
  if (!linear && !(b1->flags & BBODYFLAG_NOROTATION)) v1 = v1 + Cross(Load(r1), Load(b1->angularVelocity));
  if (!linear && !(b2->flags & BBODYFLAG_NOROTATION)) v2 = v2 + Cross(Load(r2), Load(b2->angularVelocity));
  Lanes v = Splat(0.0f);
  v = v + v1 * Splat(1.0f);
  v = v + v2 * Splat(-1.0f);
  Store3(out, v);
  out[3] = 1;
}

BHELD_INLINE float ClosingSpeedAt(_TBSimulation* sim, _TBSimulationContact* c, const float* r1, const float* r2) {
  float v[4];
  ContactVelocityAt(v, sim, c, r1, r2);
  return -bsim::Dot(v, c->collision.normal);
}

BHELD_INLINE float NormalImpulseAt(_TBSimulation* sim, _TBSimulationContact* c, const float* r1, const float* r2,
                                   float closingBefore, float response) {
  const float stopped = closingBefore - ClosingSpeedAt(sim, c, r1, r2);
  return response > 0 && stopped > 0 ? stopped / response : 0.0f;
}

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
/// u (the first body pushed along u, the second against it); sides without a body do not yield.
BHELD_INLINE float PointResponse(const Side& y1, const Side& y2, const float* r1, const float* r2, const float* u) {
  float k = 0;
  if (y1.body) k += AccAlong(y1, r1, u);
  if (y2.body) k += AccAlong(y2, r2, u);
  return k;
}

/// bmotion::ReduceAlong with the point's offsets from the two bodies given.
BHELD_INLINE void ReduceAlongAt(const Sides& s, const float* r1, const float* r2, float fraction, const float* vel) {
  using namespace bmotion;
  const Lanes w = Load(vel);
  const float v = sqrtf(Sum3(w * w));
  if (v == 0) return;
  const float inv = 1.0f / v;
  // x, y and z as the scalar products give them (the fourth lane is never stored).
  const Lanes u = w * Splat(inv), off1 = Load(r1), off2 = Load(r2);
  float k = 0;
  if (s.m1) k += AccAlong(s.t1, off1, u);
  if (s.m2) k += AccAlong(s.t2, off2, u);
  if (k * v == 0) return;
  const float J = fraction * v / k;
  if (s.m1) ApplyImpulse(s.t1, -J, u, off1);
  if (s.m2) ApplyImpulse(s.t2, J, u, off2);
}

/// bSimulationHeldPointResponse.
BHELD_INLINE void PointAnswer(_TBSimulation* sim, const Sides& s, _TBSimulationContact* c, const float* r1,
                              const float* r2, float factor) {
  const float* normal = c->collision.normal;
  const float* relVel = c->relativeVelocity;
  float vn[4], vt[4];
  bsim::Scale(vn, normal, bsim::Dot(normal, relVel));
  ReduceAlongAt(s, r1, r2, (s.restitution + 1) * factor, vn);
  if (sim->flags & 0x80) return;
  bsim::Sub(vt, relVel, vn);
  ReduceAlongAt(s, r1, r2, s.friction * factor, vt);
}

/// bSimulationHeldPointFriction.
BHELD_INLINE float PointFriction(_TBSimulation* sim, const Sides& s, _TBSimulationContact* c, const float* r1,
                                 const float* r2, float limit) {
  using bsim::Dot;
  using bsim::Scale;
  const Side& y1 = s.y1;
  const Side& y2 = s.y2;
  if (!y1.body && !y2.body) return 0;
  const float* n = c->collision.normal;
  float v[4], vt[4];
  ContactVelocityAt(v, sim, c, r1, r2);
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
  if (y1.body) ApplyImpulse(y1, change, d, r1);
  if (y2.body) {
    Scale(d, d, -1);
    ApplyImpulse(y2, change, d, r2);
  }
  return change * k;
}

#undef BHELD_INLINE

}  // namespace bheld
