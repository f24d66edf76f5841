// The world's responses: the impulse answer to a collision or a contact at impact, the penalty force
// on penetrating contacts with damping, friction and rolling friction, the friction and the push out
// of penetration of contacts held by the constraint solver, and the kinematics they and the solver
// share (relative velocity and acceleration at a point, snapping of contact normals).
#include <math.h>

#include <vector>

#include "bCollision/simulationContact.h"
#include "bMaths/maths.h"
#include "simulationBodyMotion.h"
#include "simulationHeldPoints.h"
#include "simulationHeldShares.h"
#include "simulationPhases.h"
#include "simulationVec.h"

using namespace bsim;

namespace {

using bmotion::PointVelocity;

using bheld::ContactVelocity;

bool Counts(const _TBBody* b) { return b && (b->flags & 0x10000001u) == 0x1u; }

void PointAcceleration(float* out, const _TBSimulation* sim, const _TBBody* b, const float* point, bool useForces) {
  const float mi = b->collision ? b->collision->massInverse : 0.0f;
  if (useForces)
    Scale(out, b->force, mi);
  else
    Copy4(out, b->acceleration);
  if ((sim && (sim->flags & 0x10)) || (b->flags & BBODYFLAG_NOROTATION)) return;
  float r[4], alpha[4], w[4];
  Sub(r, point, b->position);
  if (useForces) {
    // The torque turned by the inverse inertia, as bmGCMatMultiply33Vector2 sums it.
    const bmotion::Lanes t = {b->torque[0], b->torque[1], b->torque[2], 1};
    bmotion::Store3(alpha, bmotion::Turn(b->worldSpaceMoIInverse, t));
    alpha[3] = 1;
  } else {
    Copy4(alpha, b->angularAcceleration);
  }
  Cross(w, r, alpha);
  AddScaled(out, out, w, 1.0f);
}

using bshares::TakingPart;
using bshares::InverseMass;
using bshares::Yields;

/// The material of one side of a contact: a mesh face's own, else the body's.
int SideMaterial(const _TBBody* b, const _TBCollision& c, bool second) {
  if (b && b->collision && b->collision->type == EBBODY_MESH) return (int)(second ? c.info3D.typeID2 : c.info3D.typeID1);
  return b ? b->material : 0;
}

}  // namespace

void bGetRelativeVelocity(float* out, _TBSimulation* sim, _TBBody* body1, _TBBody* body2, const float* point,
                          const _TBCollisionMesh*, const _TBCollisionMesh* mesh2) {
  const bool linear = sim && (sim->flags & 0x10);
  bmotion::Store3(out, bmotion::RelativeVelocity(body1, body2, point, linear));
  out[3] = 1;
  const bool pieceMoves = mesh2 && mesh2->type == 2 && body2 && !(body2->flags & BBODYFLAG_NOANIMVELOCITY);
  if (!pieceMoves) return;
  if (linear) {
    AddScaled(out, out, mesh2->velocity, -1.0f);
  } else if (!(sim && (sim->flags & BSIMFLAG_NOANIMVELOCITY))) {
    float r[4], w[4];
    Sub(r, point, mesh2->nodeToWorld[3]);
    Cross(w, r, mesh2->angularVelocity);
    AddScaled(out, out, mesh2->velocity, -1.0f);
    AddScaled(out, out, w, -1.0f);
  }
  out[3] = 1;
}

void bGetRelativeAcceleration(float* out, _TBSimulation* sim, _TBBody* body1, _TBBody* body2, const float* point,
                              bool useForces) {
  Set4(out, 0, 0, 0, 1);
  float sign = 1;
  if (!Counts(body1)) {
    body1 = body2, body2 = nullptr, sign = -1;
    if (!Counts(body1)) return;
  }
  float a[4];
  PointAcceleration(a, sim, body1, point, useForces);
  AddScaled(out, out, a, sign);
  if (Counts(body2)) {
    PointAcceleration(a, sim, body2, point, useForces);
    AddScaled(out, out, a, -sign);
  }
  out[3] = 1;
}

int bApplyNormalThresholds(float* normal, float vertical, float horizontal) {
  if (vertical != 0) {
    if (normal[1] > 1 - vertical) {
      Set4(normal, 0, 1, 0, 1);
      return 1;
    }
    if (normal[1] < vertical - 1) {
      Set4(normal, 0, -1, 0, 1);
      return 1;
    }
  }
  if (horizontal != 0 && fabsf(normal[1]) < horizontal) {
    normal[1] = 0;
    const float l = sqrtf(normal[0] * normal[0] + normal[2] * normal[2]);
    if (l > 0) normal[0] /= l, normal[2] /= l;
    normal[3] = 1;
    return 1;
  }
  return 0;
}

namespace {

/// The impulse answer of simpleCollisionResponse for the bodies taking part and the pair's restitution
/// and friction. Friction is Coulomb's: the record's share of the sliding velocity is taken away unless
/// that takes more than the pair's coefficient times the normal impulse just given. (Taking the share
/// times the coefficient away, whatever the load, is a drag that grows with the speed: under the
/// impulse method a box slid down any slope at a steady speed, too slowly above its friction angle.)
void ReduceClosingAndSliding(_TBSimulation* sim, _TBBody* t1, _TBBody* t2, const float* impact, const float* normal,
                             const float* relVel, float factor, float e, float mu) {
  float vn[4], vt[4];
  const bool m1 = IsMovable(t1), m2 = IsMovable(t2);
  Scale(vn, normal, Dot(normal, relVel));
  const float pressed = bmotion::ReduceAlong(t1, t2, m1, m2, impact, (e + 1) * factor, vn);
  if (sim->flags & 0x80) return;
  Sub(vt, relVel, vn);
  bmotion::ReduceAlong(t1, t2, m1, m2, impact, factor, vt, mu * pressed);
}

/// The restitution and friction simpleCollisionResponse takes for a pair (the bodies' own materials).
void ResponseMaterials(_TBSimulation* sim, const _TBBody* b1, const _TBBody* b2, float* e, float* mu) {
  // Of a table with a row per material the pair's values are the two rows' products, read here
  // without the general lookup (every held ring asks each step).
  const int a = (b1 ? b1->material : 0) & 0xFF, b = (b2 ? b2->material : 0) & 0xFF;
  if (sim && sim->materialTable && a < sim->noofMaterials && b < sim->noofMaterials &&
      !(sim->createFlags & (BSIMCREATE_PACKEDMATERIALTABLE | BSIMCREATE_FULLMATERIALTABLE))) {
    const _TBMaterialPair &ra = sim->materialTable[a], &rb = sim->materialTable[b];
    *e = ra.coefficientOfRestitution * rb.coefficientOfRestitution;
    *mu = ra.coefficientOfFriction * rb.coefficientOfFriction;
    return;
  }
  *e = 0, *mu = 0;
  bGetMaterialPairProperties(sim, b1 ? b1->material : 0, b2 ? b2->material : 0, e, mu, nullptr, nullptr, nullptr,
                             nullptr);
}

}  // namespace

void simpleCollisionResponse(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const float* impact, const float* normal,
                             const float* relVel, float factor, int /*nextVel*/) {
  _TBBody *t1, *t2;
  TakingPart(b1, b2, &t1, &t2);
  float e, mu;
  ResponseMaterials(sim, b1, b2, &e, &mu);
  ReduceClosingAndSliding(sim, t1, t2, impact, normal, relVel, factor, e, mu);
}

void bSimulationSimpleContactResponse(_TBSimulation* sim, _TBSimulationContact* c, float oneOverNoof) {
  simpleCollisionResponse(sim, c->body1, c->body2, c->collision.impact, c->collision.normal, c->relativeVelocity,
                          oneOverNoof, 0);
}

namespace {

/// The friction impulse the penalty response gave a contact point in the current penetration pass:
/// the impulse along the slide taken from the first body (and given to the second), and the Coulomb
/// bound of the point, mu F dt. Kept by slot; `pass` tells which pass wrote it.
struct PenaltyFriction {
  float given[3];
  float bound;
  unsigned pass;
};
thread_local std::vector<PenaltyFriction> penaltyFriction;
thread_local unsigned penaltyPass = 0;
/// Further rounds over a face's points, each point's friction summed and held within its bound.
constexpr int kPenaltyFrictionRounds = 8;

/// Stops the slide (x, y, z) of the first body against the second at point by an impulse along it, at
/// most bound; returns the impulse and its direction in u (no impulse: 0).
float StopSlide(_TBBody* t1, _TBBody* t2, const float* point, const float* slide, float bound, float* u) {
  float vel[4];
  Set4(vel, slide[0], slide[1], slide[2], 1);
  const float v = sqrtf(Dot(vel, vel));
  if (v == 0) return 0;
  Scale(u, vel, 1.0f / v);
  const float k = bAccDueToForceAtPoint(t1, t2, point, u);
  if (k * v == 0) return 0;
  const float J = fmaxf(-bound, fminf(bound, v / k));
  float off[4];
  if (IsMovable(t1)) {
    Sub(off, point, t1->position);
    bmotion::ApplyImpulse(t1, -J, u, off);
  }
  if (IsMovable(t2)) {
    Sub(off, point, t2->position);
    bmotion::ApplyImpulse(t2, J, u, off);
  }
  return J;
}

/// The slide of contact c's first body against its second at the impact that the step will have: the
/// relative velocity rel and what the forces on the bodies as wholes add over dt, across the normal.
void StepSlide(const _TBSimulationContact* c, const float* rel, float dt, float* slide) {
  Copy4(slide, rel);
  if (Counts(c->body1) && c->body1->collision)
    AddScaled(slide, slide, c->body1->force, c->body1->collision->massInverse * dt);
  if (Counts(c->body2) && c->body2->collision)
    AddScaled(slide, slide, c->body2->force, -c->body2->collision->massInverse * dt);
  AddScaled(slide, slide, c->collision.normal, -Dot(slide, c->collision.normal));
}

/// The speed along u of a face's point at offset r of body b (its velocity and its spin about the
/// face's normal n) for a unit impulse along u there.
float FaceResponse(const _TBBody* b, const bmotion::Lanes& r, const bmotion::Lanes& u, const bmotion::Lanes& n) {
  using namespace bmotion;
  const float mi = b->collision ? b->collision->massInverse : 0.0f;
  if (b->flags & BBODYFLAG_NOROTATION) return mi;
  const float yaw = Sum3(n * Turn(b->worldSpaceMoIInverse, Cross(u, r)));
  return mi + yaw * Sum3(u * Cross(r, n));
}

/// An impulse J along u at offset r of body b that changes its velocity and its spin about the face's
/// normal n only: the face's normal forces take the turn about the other axes (a box's friction at its
/// base tips it no more than its weight on the face lets it). The impulse answers the slide the step of
/// dt will have, so the speed floor takes to rest the components of the velocity the step will end
/// with (the velocity and what the body's force adds over dt), leaving the velocity the part that
/// cancels the step's pull there. Flooring the velocity of now left a crate held near its friction
/// angle the whole of the pull every step, at which it slid down (8 cm a second at 25 degrees).
void FaceImpulse(_TBBody* b, float J, const bmotion::Lanes& u, const bmotion::Lanes& r, const bmotion::Lanes& n,
                 float dt) {
  using namespace bmotion;
  if ((b->state & BBODYSTATE_DISABLED) || (b->flags & BBODYFLAG_KINEMATIC)) return;
  const float mi = b->collision ? b->collision->massInverse : 0.0f;
  const Lanes impulse = u * Splat(J), dv = impulse * Splat(mi);
  Lanes v = Load(b->velocity) + dv;
  const Lanes pv = Load(b->preIntegrateVelocity) + dv;
  if (const _TBSimulation* sim = b->simulation) {
    const Lanes pull = Load(b->force) * Splat(mi * dt), next = v + pull;
    const Lanes m = Splat(sim->minSpeed);
    const LaneIndex within = (next <= m) & (next >= -m);
    v = (Lanes)(((LaneIndex)v & ~within) | ((LaneIndex)(Splat(0.0f) - pull) & within));
  }
  Store3(b->preIntegrateVelocity, pv);
  Store3(b->velocity, v);
  if (b->flags & BBODYFLAG_NOROTATION) return;
  const Lanes dw = n * Splat(Sum3(n * Turn(b->worldSpaceMoIInverse, Cross(impulse, r))));
  Store3(b->angularVelocity, Load(b->angularVelocity) + dw);
  Store3(b->preIntegrateAngularVelocity, Load(b->preIntegrateAngularVelocity) + dw);
}

/// A point's friction answered through the bodies' motion along the face: sum, what it has given so
/// far (given) and what stops its slide, held within bound, and the change from given applied to
/// the bodies (FaceImpulse) and kept in given. Returns the change's size, 0 where there is none.
float GiveFriction(bmotion::Lanes sum, float bound, float* given, _TBBody* t1, _TBBody* t2, bool m1, bool m2,
                   const bmotion::Lanes& r1, const bmotion::Lanes& r2, const bmotion::Lanes& normal, float dt) {
  using namespace bmotion;
  const float size = sqrtf(Sum3(sum * sum));
  if (size > bound) sum = sum * Splat(bound / size);
  Lanes d = sum - Lanes{given[0], given[1], given[2], 0};
  const float J = sqrtf(Sum3(d * d));
  if (J == 0) return 0;
  d = d * Splat(1.0f / J);
  if (m1) FaceImpulse(t1, -J, d, r1, normal, dt);
  if (m2) FaceImpulse(t2, J, d, r2, normal, dt);
  Store3(given, sum);
  return J;
}

/// The friction of a face, a ring of two or more points of the default penalty response, which
/// recorded each point's Coulomb bound. Answering the points one after the other, each stopping the
/// slide at its point through the bodies' whole response there, let a point's impulse tip the bodies
/// (a face's normal forces hold that turn, which the point's answer does not see) and each point
/// had only its share of the bound: a box on a gentle slope was left sliding by about the step's pull
/// of gravity, which it then moved every step (3.4 cm a second at 10 degrees). Here each point stops
/// the slide the step will have at it through the bodies' motion along the face (their velocities
/// and their spins about the normal), over a few rounds, each point's impulses summed and the sum held
/// within its bound (a sliding point keeps its bound along its slide), until a round changes no
/// impulse by more than a millionth of the face's bound.
void FaceFriction(_TBSimulation* sim, _TBSimulationContact* c, float dt) {
  using namespace bmotion;
  _TBSimulationContact* ring[8];
  int n = 0;
  float bounds = 0;
  _TBSimulationContact* k = c;
  do {
    const size_t slot = (size_t)(k - sim->contact);
    if (n < 8 && slot < penaltyFriction.size() && penaltyFriction[slot].pass == penaltyPass) {
      bounds += penaltyFriction[slot].bound;
      ring[n++] = k;
    }
    k = k->next;
  } while (k && k != c);
  if (!n || bounds <= 0) return;
  _TBBody *t1, *t2;
  TakingPart(c->body1, c->body2, &t1, &t2);
  const bool m1 = IsMovable(t1), m2 = IsMovable(t2);
  for (int round = 0; round < kPenaltyFrictionRounds; round++) {
    float changed = 0;
    for (int i = 0; i < n; i++) {
      _TBSimulationContact* p = ring[i];
      PenaltyFriction& f = penaltyFriction[(size_t)(p - sim->contact)];
      float rel[4], slide[4];
      bGetRelativeVelocity(rel, sim, p->body1, p->body2, p->collision.impact, p->collision.info3D.mesh1.get(),
                           p->collision.info3D.mesh2.get());
      StepSlide(p, rel, dt, slide);
      const float v = sqrtf(Dot(slide, slide));
      if (v == 0) continue;
      const Lanes u = Load(slide) * Splat(1.0f / v), normal = Load(p->collision.normal);
      const Lanes r1 = m1 ? Load(p->collision.impact) - Load(t1->position) : Splat(0.0f);
      const Lanes r2 = m2 ? Load(p->collision.impact) - Load(t2->position) : Splat(0.0f);
      const float kk = (m1 ? FaceResponse(t1, r1, u, normal) : 0.0f) + (m2 ? FaceResponse(t2, r2, u, normal) : 0.0f);
      if (!(kk > 0)) continue;
      const Lanes sum = Lanes{f.given[0], f.given[1], f.given[2], 0} + u * Splat(v / kk);
      changed = fmaxf(changed, GiveFriction(sum, f.bound, f.given, t1, t2, m1, m2, r1, r2, normal, dt));
    }
    if (changed <= 1e-6f * bounds) break;
  }
}

}  // namespace

namespace {

/// Rounds over a face's corners at an impact at most; they end sooner once a round changes no impulse
/// by more than a millionth of the impact.
constexpr int kFaceImpactRounds = 16;
/// Corners of a face at most (BoxFacePoints takes four).
constexpr int kFaceCornersMax = 8;

bool IsBox(const _TBBody* b) { return b && b->collision && b->collision->type == EBBODY_BOX; }

/// A movable body asleep.
bool Resting(const _TBBody* b) { return (b->flags & BBODYFLAG_MOVABLE) && (b->state & BBODYSTATE_DISABLED); }

/// The corners of the region over which two boxes touch at a record (BoxFacePoints, written to the
/// world's scratch records); 0 where they do not touch over a face or the world keeps one point a
/// contact.
int FaceCorners(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision* record) {
  if (sim->maxPointsPerContact < 2 || !sim->newCollisions || !IsBox(b1) || !IsBox(b2)) return 0;
  const int n = BoxFacePoints(sim, b1, b2, record);
  return n > 1 ? (n < kFaceCornersMax ? n : kFaceCornersMax) : 0;
}

/// The relative velocity of the first body against the second at a corner (a scratch record).
void CornerVelocity(float* out, _TBSimulation* sim, _TBBody* b1, _TBBody* b2, const _TBCollision& corner) {
  bGetRelativeVelocity(out, sim, b1, b2, corner.impact, corner.info3D.mesh1.get(), corner.info3D.mesh2.get());
}

/// The impact of two boxes meeting over a face, answered over the face's n corners (the world's scratch
/// records) with the pair's restitution e and friction mu. Each corner's normal impulse, summed over
/// the rounds and never pulling, stops its closing (sends it back at e times the speed it closed at);
/// its friction, summed and held within mu times its normal impulse, stops its slide through the
/// bodies' motion along the face, as the penalty face friction does. Answered at the one corner the
/// pair test reports, a box landing flat took a quarter of its closing speed and was tipped: its fall
/// carried it on into the floor before its contact answered it, and the contact's spring threw it back
/// up.
void FaceImpact(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, int n, float e, float mu) {
  using namespace bmotion;
  _TBBody *t1, *t2;
  TakingPart(b1, b2, &t1, &t2);
  const bool m1 = IsMovable(t1), m2 = IsMovable(t2);
  if (!m1 && !m2) return;
  const bool friction = !(sim->flags & 0x80) && mu > 0;
  struct Corner {
    float r1[4], r2[4];
    float target, response, pressed;
    float given[3];
  } corner[kFaceCornersMax];
  for (int i = 0; i < n; i++) {
    const _TBCollision& p = sim->newCollisions[i];
    Corner& k = corner[i];
    float rel[4];
    CornerVelocity(rel, sim, b1, b2, p);
    const float vn = Dot(rel, p.normal);
    k.target = vn < 0 ? -e * vn : 0.0f;
    Set4(k.r1, 0, 0, 0, 1), Set4(k.r2, 0, 0, 0, 1);
    if (m1) Sub(k.r1, p.impact, t1->position);
    if (m2) Sub(k.r2, p.impact, t2->position);
    k.response = (m1 ? AccAlong(t1, k.r1, p.normal) : 0.0f) + (m2 ? AccAlong(t2, k.r2, p.normal) : 0.0f);
    k.pressed = 0;
    k.given[0] = k.given[1] = k.given[2] = 0;
  }
  for (int round = 0; round < kFaceImpactRounds; round++) {
    float changed = 0, impact = 0;
    for (int i = 0; i < n; i++) {
      const _TBCollision& p = sim->newCollisions[i];
      Corner& k = corner[i];
      if (!(k.response > 0)) continue;
      float rel[4];
      CornerVelocity(rel, sim, b1, b2, p);
      const float pressed = fmaxf(0.0f, k.pressed + (k.target - Dot(rel, p.normal)) / k.response);
      const float dP = pressed - k.pressed;
      if (dP != 0) {
        if (m1) ApplyImpulse(t1, dP, p.normal, k.r1);
        if (m2) ApplyImpulse(t2, -dP, p.normal, k.r2);
        k.pressed = pressed;
        changed = fmaxf(changed, fabsf(dP));
      }
      impact += k.pressed;
      if (!friction) continue;
      float slide[4];
      CornerVelocity(rel, sim, b1, b2, p);
      AddScaled(slide, rel, p.normal, -Dot(rel, p.normal));
      const float v = sqrtf(Dot(slide, slide));
      const Lanes given = {k.given[0], k.given[1], k.given[2], 0};
      const Lanes normal = Load(p.normal), r1 = Load(k.r1), r2 = Load(k.r2);
      Lanes sum = given;
      if (v > 0) {
        const Lanes u = Load(slide) * Splat(1.0f / v);
        const float kk = (m1 ? FaceResponse(t1, r1, u, normal) : 0.0f) + (m2 ? FaceResponse(t2, r2, u, normal) : 0.0f);
        if (kk > 0) sum = sum + u * Splat(v / kk);
      }
      // (The bound is never negative, so a sum beyond it has a size to scale by.)
      changed = fmaxf(changed, GiveFriction(sum, mu * k.pressed, k.given, t1, t2, m1, m2, r1, r2, normal, 0.0f));
    }
    if (changed <= 1e-6f * impact) break;
  }
}

}  // namespace

void bSimulationSimpleCollisionResponse(_TBSimulation* sim, _TBSimulationCollision* c, float oneOverNoof) {
  bGetRelativeVelocity(c->relativeVelocity, sim, c->body1, c->body2, c->collision.impact,
                       c->collision.info3D.mesh1.get(), c->collision.info3D.mesh2.get());
  // Where the world holds its contacts, the held ring of the next step answers the landing over the
  // face and pushes out what it sank; elsewhere the impact is all the landing's answer before the
  // bodies move on, and a pair's one record of two boxes touching over a face stands for the face.
  if (oneOverNoof == 1 && !bSimulationHoldsContacts(sim)) {
    if (const int n = FaceCorners(sim, c->body1, c->body2, &c->collision)) {
      float e, mu;
      ResponseMaterials(sim, c->body1, c->body2, &e, &mu);
      FaceImpact(sim, c->body1, c->body2, n, e, mu);
      return;
    }
  }
  simpleCollisionResponse(sim, c->body1, c->body2, c->collision.impact, c->collision.normal, c->relativeVelocity,
                          oneOverNoof, 1);
}

void bApplyPenetrationForces(_TBSimulation* sim, float dt) {
  if (!sim->contacts || !sim->contact) return;
  // A contact made at an impact holds the one point the pair test reported; two boxes touching over a
  // face stand on the face's corners, as the next collision check refreshes the ring. A lone corner's
  // spring and friction tipped a box that had landed flat (the friction stopped the corner by turning
  // the box rather than its slide), and the box rocked on down a slope.
  if (sim->penetrationResponse == bSimulationSimplePenetrationResponse)
    for (int i = 0; i <= sim->maxContactIndex; i++) {
      _TBSimulationContact* c = &sim->contact[i];
      if (!(c->flags & BSIMCONTACT_ACTIVE) || c->noofSimultaneousContacts != 1) continue;
      if ((c->collision.flags & BSIMCOLL_DUPLICATE) || !(c->body1->methodFlags & c->body2->methodFlags & 0x40)) continue;
      // A resting body's contact is left as it is: refreshing it may wake it.
      if (Resting(c->body1) || Resting(c->body2)) continue;
      const int n = FaceCorners(sim, c->body1, c->body2, &c->collision);
      if (n) bUpdateContact(sim, c, sim->newCollisions, n);
    }
  for (int i = 0; i < sim->maxCollisions; i++) sim->contact[i].flags &= ~BSIMCONTACT_HANDLED;
  ++penaltyPass;
  for (int i = 0; i <= sim->maxContactIndex; i++) {
    _TBSimulationContact* c = &sim->contact[i];
    if ((c->flags & (BSIMCONTACT_ACTIVE | BSIMCONTACT_HANDLED)) != BSIMCONTACT_ACTIVE) continue;
    if (c->collision.flags & BSIMCOLL_DUPLICATE) continue;
    if (!(c->body1->methodFlags & c->body2->methodFlags & 0x40)) continue;
    sim->penetrationResponse(sim, c, dt);
    c->flags |= BSIMCONTACT_HANDLED;
  }
  // The default response leaves the friction of a face's points to be answered together here.
  if (sim->penetrationResponse != bSimulationSimplePenetrationResponse || (sim->flags & 0x80)) return;
  for (int i = 0; i <= sim->maxContactIndex; i++) {
    _TBSimulationContact* c = &sim->contact[i];
    if (!(c->flags & BSIMCONTACT_HANDLED) || c->noofSimultaneousContacts < 2) continue;
    // A ring is answered once, from the lowest slot of those the pass answered.
    bool lowest = true;
    for (const _TBSimulationContact* k = c->next; k && k != c; k = k->next)
      lowest = lowest && (k > c || !(k->flags & BSIMCONTACT_HANDLED));
    if (lowest) FaceFriction(sim, c, dt);
  }
}

void bSimulationSimplePenetrationResponse(_TBSimulation* sim, _TBSimulationContact* c, float dt) {
  _TBBody* b1 = c->body1;
  _TBBody* b2 = c->body2;
  _TBBody *t1, *t2;
  TakingPart(b1, b2, &t1, &t2);
  const float m1 = t1 ? InverseMass(t1) : 0.0f, m2 = t2 ? InverseMass(t2) : 0.0f;
  // Nothing that takes part can move: no force to share.
  if (m1 + m2 <= 0) return;
  const bool friction = !(sim->flags & 0x80);
  const bool stickyCandidate = !(sim->flags & 0x20000) && !(b1->state & BBODYSTATE_DISABLED) &&
                               !(b2->state & BBODYSTATE_DISABLED);
  float mu = 0;
  if (friction || stickyCandidate) {
    float stickiness = 0;
    bGetMaterialPairProperties(sim, SideMaterial(b1, c->collision, false), SideMaterial(b2, c->collision, true),
                               nullptr, &mu, nullptr, nullptr, nullptr, &stickiness);
    if (stickyCandidate && stickiness > 0) bDoStickyContact(sim, c, stickiness);
  }
  float F = c->collision.penetration * sim->softContactSpring / (m1 + m2);
  if (!((b1->methodFlags | b2->methodFlags) & 0x80000000u) && c->noofSimultaneousContacts > 0)
    F /= (float)c->noofSimultaneousContacts;
  const float* n = c->collision.normal;
  float vn = 0, vt = 0;
  if (!(sim->flags & 0x100) || friction) {
    if (!(c->flags & BSIMCONTACT_VELOCITYMEASURED))
      bGetRelativeVelocity(c->relativeVelocity, sim, b1, b2, c->collision.impact, c->collision.info3D.mesh1.get(),
                           c->collision.info3D.mesh2.get());
    vn = Dot(c->relativeVelocity, n);
    if (friction) {
      float t[4];
      AddScaled(t, c->relativeVelocity, n, -vn);
      for (int k = 0; k < 3; k++)
        if (fabsf(t[k]) < 1e-10f) t[k] = 0;
      vt = sqrtf(Dot(t, t));
      if (vt > 0) Scale(c->tangent, t, 1.0f / vt);
      else Set4(c->tangent, 0, 0, 0, 1);
      c->flags |= BSIMCONTACT_TANGENT;
    }
  }
  if (!(sim->flags & 0x100) && vn < 0) {
    float v[4];
    Scale(v, n, vn);
    bReduceRelativeVelocity(sim, t1, t2, c->collision.impact, sim->softContactDamping * dt, v, -1, nullptr);
  }
  if (friction && mu != 0) {
    // The slide to stop is the one the step will have: the sliding velocity now and what the forces on
    // the bodies add to it over the step. Stopping only the velocity of now left a steady force along
    // the contact (gravity on a slope) its whole step's slide every step: a box at a third of its
    // friction angle crept down the slope at more than twice the speed it still does.
    // Only the forces' pull on the bodies as wholes counts: the turns their torques give so far are
    // those of the contact points answered before this one, which the points still to come undo.
    // A lone point stops what its bound allows of it; the points of a face are answered together
    // once the pass has given every point its force (bApplyPenetrationForces).
    float slide[4];
    StepSlide(c, c->relativeVelocity, dt, slide);
    const float bound = mu * F * sim->subStepLast;
    float u[4] = {0, 0, 0, 1};
    const uintptr_t at = (uintptr_t)c - (uintptr_t)sim->contact;
    const size_t slot = at / sizeof(_TBSimulationContact);
    const bool inWorld = sim->contact && sim->maxContactIndex >= 0 && at % sizeof(_TBSimulationContact) == 0 &&
                         slot <= (size_t)sim->maxContactIndex;
    const bool face = inWorld && c->noofSimultaneousContacts > 1 && c->next && c->next != c &&
                      sim->penetrationResponse == bSimulationSimplePenetrationResponse;
    const float J = !face && Dot(slide, slide) > 0 ? StopSlide(t1, t2, c->collision.impact, slide, bound, u) : 0.0f;
    // Recorded for a contact of the world's array (a caller's own contact is answered alone).
    if (inWorld) {
      if (penaltyFriction.size() <= slot) penaltyFriction.resize((size_t)sim->maxContactIndex + 1);
      penaltyFriction[slot] = {{u[0] * J, u[1] * J, u[2] * J}, bound, penaltyPass};
    }
  }
  float force[4], r[4];
  if (t1 && !(t1->state & BBODYSTATE_DISABLED)) {
    Scale(force, n, F);
    Sub(r, c->collision.impact, t1->position);
    bcBodyApplyForce(t1, force, r, 255, 0, 0, 127);
  }
  if (t2 && IsMovable(t2) && !(t2->state & BBODYSTATE_DISABLED)) {
    Scale(force, n, -F);
    Sub(r, c->collision.impact, t2->position);
    bcBodyApplyForce(t2, force, r, 255, 0, 0, 127);
  }
  if (!(sim->flags & 0x1000)) {
    float rho = 0;
    bGetMaterialPairProperties(sim, b1->material, b2->material, nullptr, nullptr, &rho, nullptr, nullptr, nullptr);
    const float keep = 1 - rho / (float)(c->noofSimultaneousContacts > 0 ? c->noofSimultaneousContacts : 1);
    _TBBody* parts[2] = {t1, t2};
    for (_TBBody* b : parts) {
      if (!b || (b->actorData && (b->actorData->flags & 0x2))) continue;
      for (int k = 0; k < 3; k++) b->angularVelocity[k] *= keep;
    }
  }
}

float bSimulationContactFrictionCoefficient(_TBSimulation* sim, _TBSimulationContact* c) {
  if (sim->flags & 0x80) return 0;
  float mu = 0;
  bGetMaterialPairProperties(sim, SideMaterial(c->body1, c->collision, false), SideMaterial(c->body2, c->collision, true),
                             nullptr, &mu, nullptr, nullptr, nullptr, nullptr);
  return mu > 0 ? mu : 0.0f;
}

float bSimulationContactClosingSpeed(_TBSimulation* sim, _TBSimulationContact* c) { return bheld::ClosingSpeed(sim, c); }

float bSimulationContactNormalResponse(_TBSimulationContact* c) {
  _TBBody *t1, *t2;
  TakingPart(c->body1, c->body2, &t1, &t2);
  _TBBody* y1 = Yields(t1) ? t1 : nullptr;
  _TBBody* y2 = Yields(t2) ? t2 : nullptr;
  float r1[4], r2[4];
  Sub(r1, c->collision.impact, c->body1->position);
  Sub(r2, c->collision.impact, c->body2->position);
  return bheld::PointResponse(bheld::SideOf(y1), bheld::SideOf(y2), r1, r2, c->collision.normal);
}

float bSimulationContactNormalImpulseFrom(_TBSimulation* sim, _TBSimulationContact* c, float closingBefore,
                                          float response) {
  return bheld::NormalImpulseFrom(sim, c, closingBefore, response);
}

float bSimulationContactNormalImpulse(_TBSimulation* sim, _TBSimulationContact* c, float closingBefore) {
  return bSimulationContactNormalImpulseFrom(sim, c, closingBefore, bSimulationContactNormalResponse(c));
}

void bSimulationHeldPairOf(_TBSimulation* sim, _TBSimulationContact* c, TBHeldPair* pair) {
  TakingPart(c->body1, c->body2, &pair->t1, &pair->t2);
  pair->y1 = Yields(pair->t1) ? pair->t1 : nullptr;
  pair->y2 = Yields(pair->t2) ? pair->t2 : nullptr;
  pair->m1 = IsMovable(pair->t1);
  pair->m2 = IsMovable(pair->t2);
  ResponseMaterials(sim, c->body1, c->body2, &pair->restitution, &pair->friction);
}

float bSimulationHeldPairResponse(const TBHeldPair* pair, const float* r1, const float* r2, const float* u) {
  return bheld::PointResponse(bheld::SideOf(pair->y1), bheld::SideOf(pair->y2), r1, r2, u);
}

void bSimulationHeldPointResponse(_TBSimulation* sim, const TBHeldPair* pair, _TBSimulationContact* c,
                                  const float* r1, const float* r2, float factor) {
  bheld::PointAnswer(sim, bheld::SidesOf(pair), c, r1, r2, factor);
}

float bSimulationHeldPointFriction(_TBSimulation* sim, const TBHeldPair* pair, _TBSimulationContact* c,
                                   const float* r1, const float* r2, float limit) {
  bheld::Motion m = bheld::MotionOf(sim, c);
  const float change = bheld::PointFriction(m, sim, bheld::SidesOf(pair), c, r1, r2, limit,
                                            bheld::IsFace(c->noofSimultaneousContacts));
  bheld::GiveBack(m);
  return change;
}

bool bSimulationHeldContactShares(_TBSimulationContact* c, float* share1, float* share2, float* inverseMass) {
  return bshares::ContactShares(c, share1, share2, inverseMass);
}
