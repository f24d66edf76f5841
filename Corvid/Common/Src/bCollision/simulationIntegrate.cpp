// The body update of each partial step: the pre-collision update (wheel alignment, world geometry,
// speed limits, forces, drag), the default force calculation (gravity and controllers) and the
// integration into a proposed next pose.
#include <math.h>
#include <string.h>

#include "bCollision/simulationContact.h"
#include "bMaths/maths.h"
#include "bodyInternal.h"
#include "colTestInternal.h"
#include "simulationBodyMotion.h"
#include "simulationPhases.h"

namespace {

// Cleared vectors keep 1 in the fourth float, the same value Cross stores there.
const float kZero[4] = {0, 0, 0, 1};

// The results are worked out in locals before the first store, so out may be the same array as a
// or b.
void Cross(float* out, const float* a, const float* b) {
  const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z, out[3] = 1;
}
float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A zero vector is left as it is rather than divided by zero; the gravity torque below relies on
// that.
void Unit(float* v) {
  const float l = sqrtf(Dot3(v, v));
  if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
}
void Zero(float* v) { memcpy(v, kZero, sizeof(kZero)); }

/// Hamilton product a (x) b of quaternions stored (x, y, z, w).
void QuatMul(float* out, const float* a, const float* b) {
  const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
  const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
  const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
  const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
  out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}

/// QuatMul(a, (w, 0)) in lanes: each lane's products summed in QuatMul's order, a difference taken as
/// the sum with the product of the negated factor (the same bits).
bmotion::Lanes QuatMulSpin(bmotion::Lanes a, bmotion::Lanes w) {
  using bmotion::Lanes;
  // The spin is a pure quaternion, so its real part is forced to 0 whatever the fourth lane of w
  // carries.
  const Lanes b = {w[0], w[1], w[2], 0.0f};
  const Lanes p1 = bmotion::Splat(a[3]) * b;
  const Lanes p2 = Lanes{a[0], -a[0], a[0], -a[0]} * __builtin_shufflevector(b, b, 3, 2, 1, 0);
  const Lanes p3 = Lanes{a[1], a[1], -a[1], -a[1]} * __builtin_shufflevector(b, b, 2, 3, 0, 1);
  const Lanes p4 = Lanes{-a[2], a[2], a[2], -a[2]} * __builtin_shufflevector(b, b, 1, 0, 3, 2);
  return ((p1 + p2) + p3) + p4;
}

/// Turns a wheel so its axle lies along its chassis's first row, keeping only the spin about it.
void AlignWheel(_TBBody* body) {
  const float* A = body->wheelChassisBody->orientationMatrix[0];
  const float* B = body->orientationMatrix[1];
  float C[4], B2[4];
  // C is square to the axle and to the wheel's second row, and C x A is then that row without its
  // part along the axle. The wheel keeps its rolling angle while its first row becomes the
  // chassis's.
  Cross(C, A, B);
  Unit(C);
  Cross(B2, C, A);
  Unit(B2);
  TBMatrix m;
  memset(m, 0, sizeof(m));
  for (int k = 0; k < 3; k++) m[0][k] = A[k], m[1][k] = B2[k], m[2][k] = C[k];
  m[3][3] = 1;
  float q[4];
  bmVanillaMatrixToQuat(q, m);
  bcBodySetOrientation(body, q, EBBODYPOSREF_CENTREOFROTATION);
  const float* axle = body->wheelChassisBody->orientationMatrix[0];
  // Projects the spin on the axle: with the axle (1, 0, 0), a spin of (3, 4, 0) gives s = 3 and
  // becomes (3, 0, 0).
  const float s = Dot3(body->angularVelocity, axle);
  for (int k = 0; k < 3; k++) body->angularVelocity[k] = axle[k] * s;
}

}  // namespace

// Scaling keeps the axis of the spin: with m = 10, (12, 16, 0) has w2 = 400, so s = 0.5 and it
// ends as (6, 8, 0).
void bLimitAngularSpeed(_TBBody* body, float m) {
  const float w2 = Dot3(body->angularVelocity, body->angularVelocity);
  if (w2 > m * m) {
    const float s = m / sqrtf(w2);
    for (int k = 0; k < 3; k++) body->angularVelocity[k] *= s;
  }
}

// Returns 1 on every path, also for a body it skips. context must point at the step length as a
// float.
int bUpdateBody(_TBSimulation* sim, _TBBody* body, void* context) {
  if ((body->state & BBODYSTATE_DISABLED) || !(body->flags & BBODYFLAG_MOVABLE)) return 1;
  const float dt = *static_cast<const float*>(context);
  if (body->wheelChassisBody) AlignWheel(body);
  // Comes after AlignWheel so that the world geometry is set from the aligned orientation.
  bcBodySetWorldCollisionGeometry(body, nullptr, nullptr, 0);
  // The speed limits come before the force and drag callbacks, which thus see the limited
  // velocities.
  const float v2 = Dot3(body->velocity, body->velocity);
  if (v2 > sim->maxSpeed * sim->maxSpeed) {
    const float s = sim->maxSpeed / sqrtf(v2);
    for (int k = 0; k < 3; k++) body->velocity[k] *= s;
  }
  bLimitAngularSpeed(body, sim->maxAngVel);
  // The body's own callback replaces the simulation's calculation, so gravity and controllers
  // reach such a body only if its callback applies them.
  if (body->calcForcesCallback) body->calcForcesCallback(sim, body, dt);
  else sim->calculateForces(sim, body, dt);
  // A body without a drag callback takes no drag.
  if (!(body->flags & (BBODYFLAG_KINEMATIC | BBODYFLAG_NODRAG)) && !(sim->flags & BSIMFLAG_NODRAG) &&
      body->dragCoefficientCallback && body->collision) {
    float drag = 0, angularDrag = 0;
    body->dragCoefficientCallback(sim, body, body->velocity, body->angularVelocity, &drag, &angularDrag);
    const float mu = sim->globalFluidViscosity;
    if (mu > 0 && dt > 0) {
      // The second value is the coefficient that stops the body in exactly one step; more would
      // reverse its motion. With mass 2, mu 0.5 and dt 0.1 it is 40: force 20 v, acceleration 10
      // v, change over the step v.
      const float c = bbody::Lower(drag, body->collision->mass / (mu * dt));
      const float ca = bbody::Lower(angularDrag, body->collision->approxMOI / (mu * dt));
      // Written out: the rows' loop is left rolled, each row through memory.
      const float cm = c * mu, cam = ca * mu;
      const float* v = body->velocity;
      const float* w = body->angularVelocity;
      const float f0 = body->force[0] - cm * v[0], f1 = body->force[1] - cm * v[1], f2 = body->force[2] - cm * v[2];
      const float t0 = body->torque[0] - cam * w[0], t1 = body->torque[1] - cam * w[1],
                  t2 = body->torque[2] - cam * w[2];
      body->force[0] = f0, body->force[1] = f1, body->force[2] = f2;
      body->torque[0] = t0, body->torque[1] = t1, body->torque[2] = t2;
    }
  }
  return 1;
}

void bSimulationCalculateForces(_TBSimulation* sim, _TBBody* body, float timestep) {
  if (!(sim->flags & BSIMFLAG_ZEROGRAVITY) && !(body->flags & (BBODYFLAG_NOGRAVITY | BBODYFLAG_KINEMATIC)) &&
      body->collision) {
    const float w = body->collision->mass * body->gravityMultiplier;
    // The whole state value is compared, so 8 together with another bit takes this branch. State 8
    // alone gets no linear gravity force, only the torque below.
    if (body->state != 8) {
      const float* g = sim->gravity;
      const float f0 = body->force[0] + g[0] * w, f1 = body->force[1] + g[1] * w, f2 = body->force[2] + g[2] * w;
      body->force[0] = f0, body->force[1] = f1, body->force[2] = f2;
    } else if (!(body->flags & BBODYFLAG_NOROTATION) &&
               memcmp(body->collision->centreOfMass, body->collision->centreOfRotation, sizeof(TBVector)) != 0) {
      float rb[4], r[4], g[4], u[4], t[4];
      for (int k = 0; k < 4; k++) rb[k] = body->collision->centreOfMass[k] - body->collision->centreOfRotation[k];
      bmGCMatMultiply33Vector2(r, body->orientationMatrix, rb);
      r[3] = 1;
      for (int k = 0; k < 3; k++) g[k] = sim->gravity[k] * w;
      g[3] = 1;
      Cross(t, r, g);
      // (r x g) x r points along the part of gravity square to the arm. For r = (1, 0, 0) and g =
      // (3, -10, 0), u becomes (0, -1, 0) and s = 10, leaving (0, -10, 0). Gravity along the arm
      // leaves u zero.
      Cross(u, t, r);
      Unit(u);
      const float s = Dot3(g, u);
      for (int k = 0; k < 3; k++) u[k] *= s;
      bBodyApplyTorque(body, u, r);
    }
  }
  // Controllers run even when gravity is off. c->next is read after the effect is applied, so a
  // controller must outlive its own call.
  for (_TBBodyController* c = body->controller; c; c = c->next) bApplyControllerEffect(c, timestep);
}

// Writes a proposed pose and leaves the current one alone, except in the Verlet case. The first
// call saves the velocities; a call with first 0 starts again from them, using the forces added
// since the previous call cleared them.
void bSimulationIntegrate(_TBSimulation* sim, _TBBody* body, float dt, int first) {
  const float mi = body->collision ? body->collision->massInverse : 0.0f;
  if (first) {
    if (body->state & BBODYSTATE_JUSTENABLED) {
      body->state &= ~BBODYSTATE_JUSTENABLED;
      for (int k = 0; k < 3; k++) body->acceleration[k] = body->force[k] * mi;
      const float a2 = Dot3(body->acceleration, body->acceleration);
      const float gm = body->gravityMultiplier;
      const bool still = body->velocity[0] == 0 && body->velocity[1] == 0 && body->velocity[2] == 0 &&
                         body->angularVelocity[0] == 0 && body->angularVelocity[1] == 0 &&
                         body->angularVelocity[2] == 0 && body->angularAcceleration[0] == 0 &&
                         body->angularAcceleration[1] == 0 && body->angularAcceleration[2] == 0;
      // Holds a body that has just woken at rest if little more than its own gravity acts on it.
      // The 1.1 applies to squares: with gravity 10 and multiplier 1 the limit is 110, an
      // acceleration of about 10.49.
      if (still && a2 < 1.1f * gm * gm * Dot3(sim->gravity, sim->gravity)) {
        Zero(body->force), Zero(body->torque), Zero(body->velocity), Zero(body->angularVelocity);
        Zero(body->preIntegrateVelocity), Zero(body->preIntegrateAngularVelocity);
        return;
      }
    }
    memcpy(body->preIntegrateVelocity, body->velocity, sizeof(TBVector));
    memcpy(body->preIntegrateAngularVelocity, body->angularVelocity, sizeof(TBVector));
  } else {
    memcpy(body->velocity, body->preIntegrateVelocity, sizeof(TBVector));
    memcpy(body->angularVelocity, body->preIntegrateAngularVelocity, sizeof(TBVector));
  }
  if (body->flags & BBODYFLAG_CLEARFORCES) {
    Zero(body->force), Zero(body->torque);
    return;
  }
  switch (sim->integrator) {
    case EBSIMINTTYPE_EULER:
    case EBSIMINTTYPE_IMPROVEDEULER: {
      // x, y and z in lanes, each lane the scalar steps in the same order.
      using namespace bmotion;
      // The velocity is advanced first and Euler moves by the new one; improved Euler moves by the
      // mean of old and new. From rest with acceleration 10 and dt 0.1, the motion is 0.1 or 0.05.
      const Lanes acc = Load(body->force) * Splat(mi), dv = acc * Splat(dt);
      const Lanes vel = Load(body->velocity) + dv;
      Store3(body->acceleration, acc);
      Store3(body->velocity, vel);
      const float mv = body->minVelocity;
      // Below minVelocity the position is held but the velocity is kept, so it can build up over
      // steps until the body moves.
      if (mv != 0 && Dot3(body->velocity, body->velocity) < mv * mv) {
        Zero(body->motion);
        memcpy(body->nextPosition, body->position, sizeof(TBVector));
      } else {
        const bool improved = sim->integrator == EBSIMINTTYPE_IMPROVEDEULER;
        const Lanes motion = vel * Splat(dt) - (improved ? Splat(0.5f * dt) * dv : Splat(0.0f));
        Store3(body->motion, motion);
        Store3(body->nextPosition, Load(body->position) + motion);
        body->motion[3] = 1;
        body->nextPosition[3] = body->position[3];
      }
      if (!(body->flags & BBODYFLAG_NOROTATION)) {
        // The inverse inertia applied to the torque, summed as bmGCMatMultiply33Vector2 sums it.
        const Lanes t = {body->torque[0], body->torque[1], body->torque[2], 1};
        const Lanes alpha = Turn(body->worldSpaceMoIInverse, t);
        Store3(body->angularAcceleration, alpha);
        body->angularAcceleration[3] = 1;
        const Lanes w = Load(body->angularVelocity) + alpha * Splat(dt);
        Store3(body->angularVelocity, w);
        float q[4];
        // Half the step times this product is the change of the orientation; the sum drifts off
        // unit length and is normalised.
        const Lanes dq = QuatMulSpin(Load(body->orientation), w);
        const Lanes next = Load(body->orientation) + Splat(0.5f * dt) * dq;
        memcpy(q, &next, sizeof(q));
        bmVanillaQuatNormInline(body->nextOrientation, q);
      }
      break;
    }
    case EBSIMINTTYPE_QUASISTATIC: {
      for (int k = 0; k < 3; k++) {
        // The velocity is set from the force, not added to, so a body without force stops here.
        body->velocity[k] = body->force[k] * mi;
        body->motion[k] = body->velocity[k] * dt;
        body->nextPosition[k] = body->position[k] + body->motion[k];
      }
      if (!(body->flags & BBODYFLAG_NOROTATION)) {
        TBMatrix I, Iinv;
        bcBodyGetMomentOfInertia(body, I, EBBODYSPACEREF_BODY);
        bBodyGetMomentOfInertiaInverse(body, Iinv, EBBODYSPACEREF_BODY);
        float Iw[4], wIw[4], t[4], aa[4];
        bmGCMatMultiply33Vector2(Iw, I, body->angularVelocity);
        Cross(wIw, body->angularVelocity, Iw);
        for (int k = 0; k < 3; k++) t[k] = body->torque[k] + wIw[k];
        t[3] = 1;
        bmGCMatMultiply33Vector2(aa, Iinv, t);
        for (int k = 0; k < 3; k++) body->angularAcceleration[k] = aa[k], body->angularVelocity[k] += aa[k] * dt;
        const float w[4] = {body->angularVelocity[0], body->angularVelocity[1], body->angularVelocity[2], 0};
        float dq[4], q[4];
        QuatMul(dq, w, body->orientation);
        for (int k = 0; k < 4; k++) q[k] = body->orientation[k] + 0.5f * dt * dq[k];
        bmVanillaQuatNormApprox(body->nextOrientation, q);
      }
      break;
    }
    case EBSIMINTTYPE_VERLET: {
      for (int k = 0; k < 3; k++) {
        body->acceleration[k] = body->force[k] * mi;
        // In this scheme velocity holds the previous position, so the difference is the last
        // step's motion, and the position is moved in place.
        body->motion[k] = body->position[k] - body->velocity[k];
        body->velocity[k] = body->position[k];
        body->position[k] += body->motion[k] + body->acceleration[k] * dt * dt;
      }
      break;
    }
    default:
      break;
  }
  // The totals are kept here before the clearing; the next step must add its forces afresh.
  memcpy(body->lastForce, body->force, sizeof(TBVector));
  memcpy(body->lastTorque, body->torque, sizeof(TBVector));
  Zero(body->force), Zero(body->torque);
}
