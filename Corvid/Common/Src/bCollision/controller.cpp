// Body controllers and control graphs: creation, parameters and power, and the effect of each kind on
// its body during the force pass.
#include "bCollision/bodyController.h"

#include <math.h>
#include <string.h>

#include "bCollision/joint.h"
#include "bCollision/simulationContact.h"
#include "bodyInternal.h"

using namespace bcol;
using namespace bbody;

namespace {
constexpr unsigned short kHeapFlags = 0x2009;
constexpr float kRadsToRpm = 9.549296f;  // 60 / 2 pi
constexpr float kTwoPi = 6.2831853f;

// The products are worked out before Set4 runs, so out may be the same array as v; ApplyThrust and
// ApplyMotor flip a vector in place this way. The fourth component becomes 1.
void Scale3(float* out, const float* v, float s) { Set4(out, v[0] * s, v[1] * s, v[2] * s, 1.0f); }

/// The point of action in world space, relative to the body's position.
void ActionPoint(const _TBBodyController* c, float* out) { ToWorld(c->body, out, c->position); }

/// A gearbox's counts kept within its arrays: 1 to 7 gears, 1 to 4 driven bodies.
void ClampGearBox(_TBBodyGearBoxControl* g) {
  // A count of 0 becomes 1 and a count of 9 becomes 7. The lower bound matters to GearIndex, which
  // uses noofGears - 1 as its highest index. A gearbox created without data arrives here zeroed
  // and leaves with one gear and one body.
  if (g->noofGears < 1 || g->noofGears > 7) {
    const int n = g->noofGears < 1 ? 1 : 7;
    bkPrintf("bcControllerCreate: a gearbox of %d gears is given %d\n", g->noofGears, n);
    g->noofGears = n;
  }
  if (g->noofBodies < 1 || g->noofBodies > 4) {
    const int n = g->noofBodies < 1 ? 1 : 4;
    bkPrintf("bcControllerCreate: a gearbox driving %d bodies is given %d\n", g->noofBodies, n);
    g->noofBodies = n;
  }
}

/// The gear as an index into the ratios.
int GearIndex(const _TBBodyGearBoxControl* g) {
  // Gear 0 is the reverse ratio. With 5 gears, a gear of 8 reads ratio 4 and a negative one reads
  // ratio 0; the stored gear is left alone.
  if (g->gear < 0) return 0;
  if (g->gear > g->noofGears - 1) return g->noofGears - 1;
  return g->gear;
}

/// The size of a kind's parameter block.
size_t ParamSize(EBBodyControllerType type) {
  // bcControllerSetParams copies this many bytes from the caller's data, so a new kind needs an
  // entry here. A size of 0 copies nothing and leaves the block zeroed.
  switch (type) {
    case EBBODYCONTROLLER_WING: return sizeof(_TBBodyWingControl);
    case EBBODYCONTROLLER_THRUST: case EBBODYCONTROLLER_WORLDSPACETHRUST: return sizeof(_TBBodyThrustControl);
    case EBBODYCONTROLLER_MOTOR: return sizeof(_TBBodyMotorControl);
    case EBBODYCONTROLLER_GEARBOX: return sizeof(_TBBodyGearBoxControl);
    case EBBODYCONTROLLER_STEERING: return sizeof(_TBBodySteeringControl);
    case EBBODYCONTROLLER_BRAKE: return sizeof(_TBBodyBrakeControl);
    case EBBODYCONTROLLER_DOWNFORCE: return sizeof(_TBBodyDownForceControl);
    case EBBODYCONTROLLER_MOVEMENT: return sizeof(_TBBodyMovementControl);
    case EBBODYCONTROLLER_USER: return sizeof(_TBBodyUserControl);
    default: return 0;
  }
}

// --- The effects of each kind ---

void ApplyWing(_TBBodyController* c) {
  float lift[4], drag[4];
  bGetWingLiftDrag(c, lift, drag);
  float f[4] = {lift[0] + drag[0], lift[1] + drag[1], lift[2] + drag[2], 1.0f};
  // A body at rest gets two zero vectors from bGetWingLiftDrag and leaves here with no force
  // applied.
  if (f[0] == 0 && f[1] == 0 && f[2] == 0) return;
  float r[4];
  ActionPoint(c, r);
  bcBodyApplyForce(c->body, f, r, 0, 255, 0, 127);
}

// Force is power divided by the speed along the thrust direction. The speed counts as at least 1,
// which keeps the force finite at rest: power 1000 gives 50 at speed 20, but 1000 at speed 0.5.
void ApplyThrust(_TBBodyController* c, bool worldSpace) {
  const _TBBodyThrustControl& t = c->data.thrust;
  _TBBody* b = c->body;
  float v[4];
  bcBodyGetVelocity(b, v, worldSpace ? EBBODYSPACEREF_WORLD : EBBODYSPACEREF_BODY);
  // With negative power, travel against the direction is the driven way, so the velocity is
  // flipped to count it as positive. Power -1000 at -20 along the direction gives a force of -50.
  if (t.power < 0) Scale3(v, v, -1.0f);
  float along = Dot(t.direction, v);
  if (along < 1.0f) along = 1.0f;
  float f[4], r[4];
  Scale3(f, t.direction, t.power / along);
  if (!worldSpace) ToWorld(b, f, f);
  ActionPoint(c, r);
  bcBodyApplyForce(b, f, r, 0, 255, 0, 127);
}

// The rotational counterpart of ApplyThrust: torque is power over the spin about the axis, with
// the spin held to at least 1. Power 300 gives 30 at a spin of 10 and 300 at rest. The axis is
// kept in the body's frame and must be turned to world space before it meets the world angular
// velocity.
void ApplyMotor(_TBBodyController* c) {
  const _TBBodyMotorControl& m = c->data.motor;
  float w[4], a[4], t[4];
  bcBodyGetAngularVelocity(c->body, w, EBBODYSPACEREF_WORLD);
  if (m.power < 0) Scale3(w, w, -1.0f);
  ToWorld(c->body, a, m.axis);
  float s = Dot(a, w);
  if (s < 1.0f) s = 1.0f;
  Scale3(t, a, m.power / s);
  bBodyApplyWorldTorque(c->body, t);
}

/// The driven bodies of a gearbox (up to four), in order.
int DrivenBodies(const _TBBodyGearBoxControl& g, int* index) {
  // The pair flags matter only with exactly four bodies: FRONTPAIR alone picks 0 and 1, FRONTPAIR
  // with ALLFOUR picks all four, and without FRONTPAIR it is 2 and 3 whatever ALLFOUR says. The
  // indices can name empty slots, so callers test the body pointer.
  int n = 0;
  if (g.noofBodies == 4) {
    if (g.flags & BGEARBOXFLAG_FRONTPAIR) {
      index[n++] = 0;
      index[n++] = 1;
      if (g.flags & BGEARBOXFLAG_ALLFOUR) {
        index[n++] = 2;
        index[n++] = 3;
      }
    } else {
      index[n++] = 2;
      index[n++] = 3;
    }
  } else {
    for (int i = 0; i < g.noofBodies && i < 4; i++) index[n++] = i;
  }
  return n;
}

// Revolutions per minute, from the spin w in radians per second: w = 10 with a total ratio of 12
// gives about 1146. With SPEEDFROMBODY, w is ignored and the vehicle's speed is divided by the
// circumference of body 0: speed 20, radius 0.3 and ratio 12 give about 7639. Without a usable
// radius the result is 0.
float EngineSpeed(const _TBBodyController* c, const _TBBodyGearBoxControl& g, float w) {
  const float ratio = g.gearRatio[GearIndex(&g)] * g.differentialRatio;
  if (g.flags & BGEARBOXFLAG_SPEEDFROMBODY) {
    float v[4];
    bcBodyGetVelocity(c->body, v, EBBODYSPACEREF_WORLD);
    const _TBBody* b0 = g.body[0];
    const float radius = b0 && b0->collision ? b0->collision->boundingRadius : 0.0f;
    if (radius <= 0.0f) return 0.0f;
    return sqrtf(Dot(v, v)) / (kTwoPi * radius) * ratio * 60.0f;
  }
  return w * ratio * kRadsToRpm;
}

// Reads the engine speed from body 0, shifts gear if automatic, then turns the accelerator into
// torque on the driven bodies. Body 0 supplies the spin even when only bodies 2 and 3 are driven,
// so nothing happens without it.
void ApplyGearBox(_TBBodyController* c) {
  _TBBodyGearBoxControl& g = c->data.gearbox;
  _TBBody* b0 = g.body[0];
  if (!b0) return;
  int driven[4];
  const int n = DrivenBodies(g, driven);
  float axis[4][4], axis0[4];
  // Axes of empty slots stay unset; drive and the balance loop test the body before they read its
  // axis.
  for (int i = 0; i < n; i++)
    if (_TBBody* b = g.body[driven[i]]) ToWorld(b, axis[i], g.axis[driven[i]]);
  ToWorld(b0, axis0, g.axis[0]);
  // In reverse the spin is negated here, so the engine speed comes out positive, and the torque is
  // negated to match further down.
  const bool reverse = g.gear == 0;
  float w0[4];
  bcBodyGetAngularVelocity(b0, w0, EBBODYSPACEREF_WORLD);
  float w = Dot(axis0, w0);
  if (reverse) w = -w;
  if (w < 0.01f) w = 0.01f;
  g.engineSpeed = EngineSpeed(c, g, w);
  // Each shift changes the ratio, so the engine speed is worked out again before the next test.
  // Reverse never shifts up, and shifting down stops at gear 1, so the automatic cannot enter
  // reverse. With 5 gears the highest index reached is 4.
  if (g.flags & BGEARBOXFLAG_AUTOMATIC) {
    while (g.engineSpeed > g.maxEngineSpeed && g.gear >= 1 && g.gear <= g.noofGears - 2) {
      g.gear++;
      g.engineSpeed = EngineSpeed(c, g, w);
    }
    while (g.engineSpeed < g.minEngineSpeed && g.gear > 1) {
      g.gear--;
      g.engineSpeed = EngineSpeed(c, g, w);
    }
  }
  // Engine speed and gear are already updated by now, so both stay current while the vehicle
  // coasts.
  if (g.acceleratorPos == 0.0f) {
    // Once per release: the driven bodies are woken so that they roll on freely.
    if (!(g.flags & BGEARBOXFLAG_WOKEN)) {
      g.flags |= BGEARBOXFLAG_WOKEN;
      for (int i = 0; i < n; i++)
        if (g.body[driven[i]]) bcBodyEnable(g.body[driven[i]], 0);
    }
    return;
  }
  // Pressing the accelerator rearms the wake-up for the next release.
  g.flags &= ~BGEARBOXFLAG_WOKEN;
  // Graph torque 200 at half accelerator with ratios 3 and 4 gives 1200. The lookup does not
  // clamp, so an engine speed outside the graph's keys gives no torque.
  float T = (g.torqueGraph ? bcControlGraphGetValue(g.torqueGraph, g.engineSpeed, 0) : 0.0f) * g.acceleratorPos *
            g.gearRatio[GearIndex(&g)] * g.differentialRatio;
  if (reverse) T = -T;
  // Needs a non-null body, which drive checks first. The slip test compares squares to spare a
  // root, and a body without ground contact passes it; only GROUNDCONTACT holds torque back in the
  // air.
  auto skipped = [&](const _TBBody* b) {
    if ((g.flags & BGEARBOXFLAG_GROUNDCONTACT) && !b->groundContact) return true;
    if ((g.flags & BGEARBOXFLAG_SLIPLIMIT) && b->groundContact) {
      const float* rv = b->groundContact->relativeVelocity;
      if (Dot(rv, rv) > g.maxContactSlipVel * g.maxContactSlipVel) return true;
    }
    return false;
  };
  auto drive = [&](_TBBody* b, const float* a, float torque) {
    if (!b || skipped(b)) return;
    float t[4];
    Scale3(t, a, torque);
    bBodyApplyWorldTorque(b, t);
  };
  if (g.noofBodies < 2) {
    drive(b0, axis0, T);
    return;
  }
  // Without balancing, the torque is not divided: each driven body receives the full T.
  if (!(g.flags & BGEARBOXFLAG_BALANCE)) {
    for (int i = 0; i < n; i++) drive(g.body[driven[i]], axis[i], T);
    return;
  }
  // Balancing compares each body's spin with the mean of those present. With T = 100, a factor of
  // 2 and spins of 8 and 12, the mean is 10: the faster body gets 50 and the slower 200. A spin
  // equal to the mean counts as slower.
  float wi[4], mean = 0;
  int counted = 0;
  for (int i = 0; i < n; i++) {
    wi[i] = 0.01f;
    _TBBody* b = g.body[driven[i]];
    if (!b) continue;
    float av[4];
    bcBodyGetAngularVelocity(b, av, EBBODYSPACEREF_WORLD);
    float s = Dot(axis[i], av);
    if (reverse) s = -s;
    wi[i] = s < 0.01f ? 0.01f : s;
    mean += wi[i];
    counted++;
  }
  if (counted) mean /= (float)counted;
  for (int i = 0; i < n; i++) {
    const float share = wi[i] > mean ? T / g.balanceFactor : T * g.balanceFactor;
    drive(g.body[driven[i]], axis[i], share);
  }
}

void ApplyBrake(_TBBodyController* c) {
  const _TBBodyBrakeControl& k = c->data.brake;
  if (!(k.brakePos > 0.0f)) return;
  const int n = k.noofBodies < 0 ? 0 : (k.noofBodies > 4 ? 4 : k.noofBodies);
  for (int i = 0; i < n; i++) {
    _TBBody* b = k.body[i];
    if (!b) continue;
    float w[4], wr[4], a[4];
    bcBodyGetAngularVelocity(b, w, EBBODYSPACEREF_WORLD);
    Copy4(wr, w);
    // With a reference body, the brake works on the spin relative to it, so a wheel is slowed
    // towards the motion of its carrier and not towards rest in the world.
    if (k.referenceBody) {
      float ref[4];
      bcBodyGetAngularVelocity(k.referenceBody, ref, EBBODYSPACEREF_WORLD);
      for (int j = 0; j < 3; j++) wr[j] -= ref[j];
    }
    ToWorld(b, a, k.axis[i]);
    // Strength grows with spin: a factor of 0.5, spin 10 and a full brake give 5, which a limit of
    // 3 cuts to 3. A limit of 0 means none.
    float amount = k.modelParms[0] * Dot(a, wr) * k.brakePos;
    if (k.modelParms[1] != 0.0f && amount > k.modelParms[1]) amount = k.modelParms[1];
    // Model 0 takes the amount straight off the angular velocity, along the axis only; other
    // models apply it as a torque. The subtraction starts from w, not wr, so the reference body's
    // share of the spin is kept.
    if (k.brakeModel == 0) {
      float nw[4];
      AddScaled(nw, w, a, -amount);
      nw[3] = 1.0f;
      bcBodySetAngularVelocity(b, nw, EBBODYSPACEREF_WORLD);
    } else {
      float t[4];
      Scale3(t, a, -amount);
      bBodyApplyWorldTorque(b, t);
    }
  }
}

void ApplySteering(_TBBodyController* c, float timestep) {
  _TBBodySteeringControl& s = c->data.steering;
  // Angles are in radians. A range of 0.5, wheel position -1 and middle angle 0.1 give -0.4.
  const float target = s.steerAngleRange * s.steeringWheelPos + s.middleSteerAngle;
  const float before = s.steerAngle;
  // With this bit the angle closes on the target by at most steerSpeed * timestep per call: speed
  // 2 and a step of 0.02 allow 0.04. bcControllerSetPower compares the two stored angles to see
  // whether the turn is still under way.
  if (s.flags & 1) {
    s.targetSteerAngle = target;
    const float most = s.steerSpeed * timestep;
    float d = target - s.steerAngle;
    if (d > most) d = most;
    if (d < -most) d = -most;
    s.steerAngle += d;
  } else {
    s.steerAngle = target;
  }
  const bool changed = s.steerAngle != before;
  const int joints = s.noofJoints < 0 ? 0 : (s.noofJoints > 4 ? 4 : s.noofJoints);
  if (changed)
    for (int j = 0; j < joints; j++)
      if (s.joint[j]) bcJointSetWheelAngle(s.joint[j], s.steerAngle);
  const int bodies = s.noofBodies < 0 ? 0 : (s.noofBodies > 4 ? 4 : s.noofBodies);
  // The bodies are realigned on each call while the controller's body is awake, even at a constant
  // angle, because their axle must follow its orientation. A sleeping body with an unchanged angle
  // needs nothing.
  if (bodies == 0 || !(changed || !(c->body->state & BBODYSTATE_DISABLED))) return;
  const TBMatrix& m = c->body->orientationMatrix;
  const float cs = cosf(s.steerAngle), sn = sinf(s.steerAngle);
  // The axle direction: the body's X row turned towards minus Z by the steering angle. At angle 0
  // it is the X row itself.
  float a[4] = {m[0][0] * cs - m[2][0] * sn, m[0][1] * cs - m[2][1] * sn, m[0][2] * cs - m[2][2] * sn, 1.0f};
  for (int i = 0; i < bodies; i++) {
    _TBBody* b = s.body[i];
    if (!b) continue;
    const float* u = b->orientationMatrix[1];
    float w[4], v[4], tmp[4];
    // Builds a frame around the axle from the steered body's own Y row: w is perpendicular to
    // both, and v is that row with its part along the axle removed. This realigns the axle while
    // keeping the wheel's roll angle.
    Cross(tmp, a, u);
    bmVanillaVectorNorm(w, tmp);
    Cross(tmp, w, a);
    bmVanillaVectorNorm(v, tmp);
    TBMatrix r;
    memcpy(r, bIdentityMatrix, sizeof(TBMatrix));
    for (int k = 0; k < 3; k++) {
      r[0][k] = a[k];
      r[1][k] = v[k];
      r[2][k] = w[k];
    }
    float q[4];
    bmVanillaMatrixToQuat(q, r);
    bcBodySetOrientation(b, q, EBBODYPOSREF_CENTREOFROTATION);
    float av[4], nav[4];
    bcBodyGetAngularVelocity(b, av, EBBODYSPACEREF_WORLD);
    // Only the spin about the new axle is kept; any other part would tilt the body off it again.
    Scale3(nav, a, Dot(a, av));
    bcBodySetAngularVelocity(b, nav, EBBODYSPACEREF_WORLD);
  }
}

void ApplyDownForce(_TBBodyController* c) {
  _TBBodyDownForceControl& d = c->data.downForce;
  float speed, force;
  bCalculateDownForceControllerEffect(&d, c->body, &speed, &force);
  float f[4], r[4];
  Scale3(f, d.forceDirection, force);
  if (!(d.flags & BDOWNFORCEFLAG_WORLDSPACE)) ToWorld(c->body, f, f);
  ActionPoint(c, r);
  bcBodyApplyForce(c->body, f, r, 255, 0, 127, 127);
}

// Steers the body at the target with constant speed, and places it there once the remaining
// distance is shorter than one step. At speed 5 and a step of 0.02 that distance is 0.1. In
// horizontal mode height plays no part in the distance.
void ApplyMovement(_TBBodyController* c, float timestep) {
  const _TBBodyMovementControl& m = c->data.movement;
  if (!(m.flags & BMOVEMENTFLAG_ACTIVE)) return;
  _TBBody* b = c->body;
  const bool flat = (m.flags & BMOVEMENTFLAG_HORIZONTAL) != 0;
  float p[4], d[4];
  bcBodyGetPosition(b, p, EBBODYPOSREF_CENTREOFROTATION);
  Set4(d, m.targetPosition[0] - p[0], flat ? 0.0f : m.targetPosition[1] - p[1], m.targetPosition[2] - p[2], 1.0f);
  const float dist = sqrtf(Dot(d, d));
  if (m.desiredSpeed * timestep <= dist) {
    float v[4];
    // A desired speed of 0 on the target also comes this way, so the zero distance must not be
    // divided by.
    Scale3(v, d, dist > 0 ? m.desiredSpeed / dist : 0.0f);
    bcBodyLerpToVelocity(b, v, m.velLerpFactor, flat ? 1 : 0);
    return;
  }
  // The target is reached this step: put the body on it and stop it.
  if (dist != 0.0f) {
    float t[4] = {m.targetPosition[0], flat ? p[1] : m.targetPosition[1], m.targetPosition[2], 1.0f};
    bBodySetPosition(b, t, EBBODYPOSREF_CENTREOFROTATION, 0);
  }
  // Horizontal mode leaves vertical velocity and acceleration as they are, so a fall or a rise
  // carries on.
  if (flat) {
    b->acceleration[0] = b->acceleration[2] = 0;
    b->velocity[0] = b->velocity[2] = 0;
  } else {
    b->acceleration[0] = b->acceleration[1] = b->acceleration[2] = 0;
    b->velocity[0] = b->velocity[1] = b->velocity[2] = 0;
  }
}

}  // namespace

// --- Control graphs ---

_TBControlGraph* bcControlGraphCreate(_TBControlGraph* graph, int noofValues, const _TBControlGraphKey* data,
                                      float scale) {
  if (!graph) {
    graph = static_cast<_TBControlGraph*>(bkHeapAlloc(sizeof(_TBControlGraph), "File", 0, kHeapFlags));
    if (!graph) return nullptr;
  }
  graph->scale = scale;
  graph->flags = 0;
  graph->noofValues = noofValues;
  // The graph keeps the pointer, not a copy, so the key array must outlive it. Keys must be in
  // ascending order: the range is read from the first and last, and the lookup relies on it.
  graph->keys = data;
  graph->xmin = graph->xmax = graph->ymin = graph->ymax = 0;
  if (noofValues > 0 && data) {
    graph->xmin = data[0].key;
    graph->xmax = data[noofValues - 1].key;
    float lo = data[0].value, hi = data[0].value;
    for (int i = 1; i < noofValues; i++) {
      if (data[i].value < lo) lo = data[i].value;
      if (data[i].value > hi) hi = data[i].value;
    }
    graph->ymin = lo * scale;
    graph->ymax = hi * scale;
  }
  return graph;
}

// Frees the graph record only, not the key array. It is meant for graphs whose record came from
// the heap.
void bcControlGraphDelete(_TBControlGraph* graph) {
  if (graph) bkHeapFree(graph);
}

float bcControlGraphGetValue(const _TBControlGraph* graph, float key, int clamp) {
  if (!graph) return 0.0f;
  // A function graph returns its result as it is: scale is not applied, and clamp is handed on to
  // the function.
  if (graph->flags & BCONTROLGRAPHFLAG_FUNCTION)
    return graph->function ? graph->function(graph->functionContext, clamp, key) : 0.0f;
  const int n = graph->noofValues;
  const _TBControlGraphKey* k = graph->keys;
  if (n <= 0 || !k) return 0.0f;
  if (clamp && key <= k[0].key) return k[0].value * graph->scale;
  // Linear between neighbours: keys 0 and 100 with values 10 and 30 give 15 at key 25, before
  // scaling. The span test avoids a division by zero when two keys coincide.
  for (int i = 1; i < n; i++) {
    if (k[i - 1].key <= key && key <= k[i].key) {
      const float span = k[i].key - k[i - 1].key;
      const float t = span != 0.0f ? (key - k[i - 1].key) / span : 0.0f;
      return (k[i - 1].value + t * (k[i].value - k[i - 1].value)) * graph->scale;
    }
  }
  // Past the last key, clamping holds the last value. Without clamping, a key outside the range
  // gives 0, and so does a graph with a single key.
  return clamp ? k[n - 1].value * graph->scale : 0.0f;
}

// --- Controllers ---

_TBBodyController* bcControllerCreate(_TBBodyController* controller, EBBodyControllerType type, const void* data,
                                      int flags, void* userContext) {
  bool allocated = false;
  if (!controller) {
    controller = static_cast<_TBBodyController*>(bkHeapAlloc(sizeof(_TBBodyController), "File", 0, kHeapFlags));
    if (!controller) return nullptr;
    allocated = true;
  }
  // This also wipes a caller's own storage, so the allocation mark is held in a local and stored
  // afterwards. The type must be set before bcControllerSetParams, which chooses the size to copy
  // by it.
  memset(controller, 0, sizeof(*controller));
  controller->type = type;
  controller->flags = flags;
  controller->context = userContext;
  controller->position[3] = 1.0f;
  memcpy(controller->orientation, bIdentityQuaternion, sizeof(TBQuaternion));
  controller->allocated = allocated;
  bcControllerSetParams(controller, data);
  return controller;
}

void bcControllerSetParams(_TBBodyController* controller, const void* data) {
  // Replaces the whole block, running state such as the gear, engine speed and steering angle
  // included. The data must be the parameter block of this controller's kind; null leaves zeros.
  memset(&controller->data, 0, sizeof(controller->data));
  if (data) memcpy(&controller->data, data, ParamSize(controller->type));
  switch (controller->type) {
    case EBBODYCONTROLLER_WING: {
      _TBBodyWingControl& w = controller->data.wing;
      // Half the air density times the area, computed once here: density 1.2 and area 10 give 6.
      // Changing either field directly later does not update it.
      w.SpeedMultiplier = w.airDensity * 0.5f * w.planformArea;
      break;
    }
    case EBBODYCONTROLLER_GEARBOX:
      ClampGearBox(&controller->data.gearbox);
      // Both flags are forced on, so a four-body gearbox starts with all four driven whatever the
      // data says. Driving one pair means changing the flags after this call.
      controller->data.gearbox.flags |= BGEARBOXFLAG_FRONTPAIR | BGEARBOXFLAG_ALLFOUR;
      break;
    default: break;
  }
}

void bcControllerSetPower(_TBBodyController* controller, float power) {
  if (!controller) return;
  float old = 0.0f;
  bool wake = false;
  _UBControllerParamType& d = controller->data;
  switch (controller->type) {
    case EBBODYCONTROLLER_THRUST: case EBBODYCONTROLLER_WORLDSPACETHRUST:
      old = d.thrust.power;
      d.thrust.power = power;
      break;
    case EBBODYCONTROLLER_MOTOR:
      old = d.motor.power;
      d.motor.power = power;
      break;
    case EBBODYCONTROLLER_DOWNFORCE:
      old = d.downForce.power;
      d.downForce.power = power;
      break;
    case EBBODYCONTROLLER_GEARBOX:
      old = d.gearbox.acceleratorPos;
      d.gearbox.acceleratorPos = power;
      break;
    case EBBODYCONTROLLER_BRAKE:
      old = d.brake.brakePos;
      d.brake.brakePos = power;
      break;
    case EBBODYCONTROLLER_STEERING:
      old = d.steering.steeringWheelPos;
      d.steering.steeringWheelPos = power;
      // While the angle is still short of its target, even an unchanged wheel position wakes the
      // body, so that the turn can finish.
      wake = d.steering.steerAngle != d.steering.targetSteerAngle;
      break;
    default: break;
  }
  if ((old != power || wake) && controller->body) bcBodyEnable(controller->body, 0);
}

void bcControllerDelete(_TBBodyController* controller) {
  if (!controller) return;
  // Detaching comes first, while the controller and its graphs are still intact.
  if (controller->body) bcControllerDetach(controller);
  if (controller->flags & BCONTROLLERFLAG_OWNSGRAPHS) {
    if (controller->type == EBBODYCONTROLLER_GEARBOX) {
      bcControlGraphDelete(controller->data.gearbox.torqueGraph);
      controller->data.gearbox.torqueGraph = nullptr;
    } else if (controller->type == EBBODYCONTROLLER_WING) {
      // Both pointers are freed, so an owning wing needs separate lift and drag graphs. They are
      // cleared because a controller in the caller's storage lives on after this call.
      bcControlGraphDelete(controller->data.wing.liftGraph);
      bcControlGraphDelete(controller->data.wing.dragGraph);
      controller->data.wing.liftGraph = controller->data.wing.dragGraph = nullptr;
    }
  }
  if (controller->allocated) bkHeapFree(controller);
}

// Writes world-space lift and drag and returns the angle of attack in radians. The vectors are
// zeroed first, so the early returns leave valid output.
float bGetWingLiftDrag(const _TBBodyController* c, float* liftVector, float* dragVector) {
  Set4(liftVector, 0, 0, 0, 1);
  Set4(dragVector, 0, 0, 0, 1);
  const _TBBody* b = c->body;
  if (!b) return 0.0f;
  const _TBBodyWingControl& w = c->data.wing;
  float vb[4];
  bcBodyGetVelocity(b, vb, EBBODYSPACEREF_BODY);
  const float len = sqrtf(Dot(vb, vb));
  if (len == 0.0f) return 0.0f;
  float d[4], f[4], u[4];
  Scale3(d, vb, -1.0f / len);
  TBMatrix R;
  bmVanillaQuatToMatrix(R, c->orientation);
  Apply33(f, R, w.forwardVector);
  Apply33(u, R, w.upVector);
  // Only the speed along the wing's forward vector feeds the force, and it is squared: a
  // multiplier of 6 at speed 20 gives 2400.
  const float s = Dot(vb, f);
  float du = Dot(d, u);
  // Rounding can push the product slightly past 1, where asinf would return NaN.
  if (du > 1.0f) du = 1.0f;
  if (du < -1.0f) du = -1.0f;
  const float alpha = asinf(du);
  float l[4], t[4];
  // The double cross product leaves the up vector without its part along the airflow, so lift is
  // perpendicular to drag.
  Cross(t, d, u);
  Cross(l, t, d);
  const float q = w.SpeedMultiplier * s * s;
  float lift[4], drag[4];
  Scale3(lift, l, bcControlGraphGetValue(w.liftGraph, alpha, 0) * q);
  Scale3(drag, d, bcControlGraphGetValue(w.dragGraph, alpha, 0) * q);
  ToWorld(b, liftVector, lift);
  ToWorld(b, dragVector, drag);
  return alpha;
}

void bCalculateDownForceControllerEffect(_TBBodyDownForceControl* d, _TBBody* body, float* speedInDirection,
                                         float* currentForce) {
  float v[4];
  bcBodyGetVelocity(body, v, (d->flags & BDOWNFORCEFLAG_WORLDSPACE) ? EBBODYSPACEREF_WORLD : EBBODYSPACEREF_BODY);
  const float c = Dot(v, d->movementDirection);
  // ACROSS measures the speed at right angles to the direction: velocity (3, 0, 4) with direction
  // X gives 4. Otherwise travel either way along it counts. The direction must have unit length.
  const float speed = (d->flags & BDOWNFORCEFLAG_ACROSS) ? ApproxSqrt(Dot(v, v) - c * c) : fabsf(c);
  float F;
  // The division is reached only strictly between the two speeds, so the divisor is positive.
  // Speeds 10 to 30 and forces 1 to 3 give 2 at speed 20.
  if (speed <= d->minSpeed)
    F = d->minForce;
  else if (speed >= d->maxSpeed)
    F = d->maxForce;
  else
    F = d->minForce + (speed - d->minSpeed) / (d->maxSpeed - d->minSpeed) * (d->maxForce - d->minForce);
  // Multiplying by mass makes the force values act as accelerations; a body without collision data
  // gets no force.
  const float mass = body->collision ? body->collision->mass : 0.0f;
  if (speedInDirection) *speedInDirection = speed;
  if (currentForce) *currentForce = F * d->power * mass;
}

// Entry point of the force pass for one controller. The Apply functions use the body without
// testing it and rely on the check here. A controller without the ENABLED flag has no effect.
void bApplyControllerEffect(_TBBodyController* controller, float timestep) {
  if (!controller || !(controller->flags & BCONTROLLERFLAG_ENABLED) || !controller->body) return;
  switch (controller->type) {
    case EBBODYCONTROLLER_WING: ApplyWing(controller); break;
    case EBBODYCONTROLLER_THRUST: ApplyThrust(controller, false); break;
    case EBBODYCONTROLLER_WORLDSPACETHRUST: ApplyThrust(controller, true); break;
    case EBBODYCONTROLLER_MOTOR: ApplyMotor(controller); break;
    case EBBODYCONTROLLER_GEARBOX: ApplyGearBox(controller); break;
    case EBBODYCONTROLLER_STEERING: ApplySteering(controller, timestep); break;
    case EBBODYCONTROLLER_BRAKE: ApplyBrake(controller); break;
    case EBBODYCONTROLLER_DOWNFORCE: ApplyDownForce(controller); break;
    case EBBODYCONTROLLER_MOVEMENT: ApplyMovement(controller, timestep); break;
    case EBBODYCONTROLLER_USER:
      if (controller->data.user.callback)
        controller->data.user.callback(controller->body, controller->data.user.context, timestep);
      break;
    default: break;
  }
}
