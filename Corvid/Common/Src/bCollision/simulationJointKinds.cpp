// The 24 joint kinds: how each is assembled from sub-joints, and the creation entry point that turns a
// kind's float parameter record into a creator call.
#include <string.h>

#include <initializer_list>

#include "bKernel/debug.h"
#include "jointInternal.h"

using namespace bjoint;

namespace {

/// Storage for count records: the caller's (one-record kinds only) or a new heap block.
_TBJoint* Storage(_TBJoint* caller, int count) {
  // The caller's block is returned as it came, neither cleared nor checked against count. Kinds
  // that need several records pass null and so get one heap block for all of them.
  if (caller) return caller;
  _TBJoint* j = (_TBJoint*)Alloc((unsigned int)count * sizeof(_TBJoint));
  if (!j) bkPrintf("bcJointCreate: no room for %d joint records\n", count);
  else memset(j, 0, (size_t)count * sizeof(_TBJoint));  // a failed creation frees what each record holds
  return j;
}

/// Prepares sub-joint k of a joint whose first record is first: only the first keeps the caller's
/// storage mark and the actor-driven bit, and only it is FIRST.
_TBJoint* Sub(_TBJoint* first, int k, _TBBody* b1, _TBBody* b2, const float* o1, const float* o2, int flags,
              void* ctx, bool callerStorage) {
  unsigned int f = (unsigned int)flags;
  if (k > 0) f &= ~BJOINTFLAG_ACTORDRIVEN;
  _TBJoint* j = &first[k];
  initJoint(j, b1, b2, o1, o2, (int)f, ctx, 1);
  if (!(callerStorage && k == 0)) j->flags &= ~BJOINTFLAG_CALLERSTORAGE;
  if (k == 0) j->flags |= BJOINTFLAG_FIRST;
  return j;
}

// The rows are directions in body1's frame unless BJOINTFLAG_WORLDAXES is set. The builders below
// put the free directions last: with dof 1 row 2 is free, with dof 2 rows 1 and 2, and maxDist is
// indexed by the same rows.
void Axes(_TBJoint* j, const float* a0, const float* a1, const float* a2) {
  Copy4(j->body1Axis[0], a0);
  Copy4(j->body1Axis[1], a1);
  Copy4(j->body1Axis[2], a2);
}

void WorldAxes(_TBJoint* j) {
  const float x[4] = {1, 0, 0, 1}, y[4] = {0, 1, 0, 1}, z[4] = {0, 0, 1, 1};
  Axes(j, x, y, z);
  j->flags |= BJOINTFLAG_WORLDAXES;
}

// Runs once a kind's fields are set, because the world-space vectors are worked out from them.
// Kinds built on another kind call it again, so the outer type replaces the inner one in the
// record.
void Finish(_TBJoint* first, int count, EBJointType type) {
  for (int i = 0; i < count; i++) {
    first[i].type = type;
    initJointWorldSpaceVectors(&first[i]);
  }
}

/// Attaches the limit blocks the sub-joint's fields ask for; false (logged) when the heap is full.
bool AttachLimits(_TBJoint* j, bool cone, bool twist) {
  if (cone && !bJointSetRotationCone(j)) return false;
  if (twist && !bJointSetLimitedTwist(j)) return false;
  return true;
}

// count must cover the whole block, including records not prepared yet, which Storage has cleared.
// The null result lets a builder return this call directly.
_TBJoint* Fail(_TBJoint* first, int count) {
  bkPrintf("bcJointCreate: no room for a joint's limit block\n");
  Abandon(first, count);
  return nullptr;
}

void Unit(float* out, const float* v) { Normalise(out, v); }

const float kZero[4] = {0, 0, 0, 1};
const float* Off(const float* o) { return o ? o : kZero; }

// --- Builders into prepared storage (each returns false when a limit block cannot be had) ---

bool BuildLimitedBall(_TBJoint* j, const float* d1In, const float* d2In, float maxAngle, float minTwist,
                      float maxTwist) {
  // Needs a record already prepared by Sub, since it reads body1 and body2 and adds to the flags.
  // d1 is in body1's frame and d2 in body2's; maxAngle bounds the angle between them.
  float d1[4], d2[4], P[4], Q[4], third[4], up[4];
  Unit(d1, d1In);
  Unit(d2, d2In);
  Perp(d1, P, Q);
  Cross(third, d1, P);
  j->flags |= BJOINTFLAG_LIMITED;
  Copy4(j->body1RotationAxis[0], d1);
  Copy4(j->body1RotationAxis[1], P);
  Copy4(j->body1RotationAxis[2], third);
  Copy4(j->body2Direction, d2);
  // P is carried into body2's frame and its part along d2 removed, so up is square to d2 even when
  // the two directions do not line up at creation.
  Carry(j->body1, j->body2, up, P);
  Mad(up, up, d2, -Dot(up, d2));
  Normalise(up, up);
  // The range is centred so that one half-width describes it: a twist from -0.2 to 0.6 turns up by
  // -0.2 and leaves maxTwist 0.4. With either end open there is no twist limit.
  const bool twist = Limited(maxTwist) && Limited(minTwist);
  if (twist) TurnAbout(up, up, d2, -(minTwist + maxTwist) / 2);
  Copy4(j->body2Up, up);
  j->maxAngle[0] = j->maxAngle[1] = maxAngle;
  j->maxTwist = twist ? (maxTwist - minTwist) / 2 : kNoLimit;
  initJointWorldSpaceVectors(j);
  return AttachLimits(j, Limited(maxAngle), twist);
}

/// Sub-joints 0 and 1 of a hinge about h with the reference axes A, B (w = 1).
void HingePair(_TBJoint* first, _TBBody* b1, _TBBody* b2, const float* o1, const float* o2, const float* h,
               const float* A, const float* B, int flags, void* ctx) {
  // Two points on the axis, half a bJointSize to each side of the offset, hold the line through
  // them and leave only the turn about it.
  const float s = bJointSize;
  float h2[4], p1[4], p2[4];
  Carry(b1, b2, h2, h);
  for (int k = 0; k < 2; k++) {
    const float side = k == 0 ? 0.5f : -0.5f;
    Mad(p1, o1, h, s * side);
    Mad(p2, o2, h2, s * side);
    _TBJoint* j = Sub(first, k, b1, b2, p1, p2, flags, ctx, false);
    Axes(j, A, B, h);
    // Point 0 is held in all three directions and point 1 is free along h, its row 2. That makes 3
    // + 2 = 5 constraints; holding point 1 along h too would repeat what point 0 does.
    j->dof = k;
    j->flags |= BJOINTFLAG_POINT;
    Copy4(j->torqueAxis, h);
  }
}

/// The limited hinge's cone on sub-joint 0 (LIMITED kept) or, with an open range, no limit.
bool HingeLimit(_TBJoint* first, const float* h, const float* A, float minAngle, float maxAngle) {
  first[1].flags &= ~BJOINTFLAG_LIMITED;
  // A single open end leaves the hinge unlimited, not limited on one side.
  if (!(Limited(minAngle) && Limited(maxAngle))) {
    first[0].flags &= ~BJOINTFLAG_LIMITED;
    return true;
  }
  _TBJoint* j = &first[0];
  j->flags |= BJOINTFLAG_LIMITED;
  // The reference is turned to the middle of the range: for 0 to 1 it turns by -0.5 and
  // maxAngle[0] is 0.5. body2Direction is A as body2 sees it now, so the pose at creation is angle
  // 0.
  TurnAbout(j->body1RotationAxis[0], A, h, -(minAngle + maxAngle) / 2);
  Carry(j->body1, j->body2, j->body2Direction, A);
  j->maxAngle[0] = (maxAngle - minAngle) / 2;
  initJointWorldSpaceVectors(j);
  return bJointSetRotationCone(j) != 0;
}

void PrismaticTriple(_TBJoint* first, _TBBody* b1, _TBBody* b2, const float* o1, const float* o2, const float* m,
                     int flags, void* ctx) {
  const float s = bJointSize;
  float P[4], Q[4], m2[4], P2[4], a1[4], a2[4];
  Perp(m, P, Q);
  Carry(b1, b2, m2, m);
  Carry(b1, b2, P2, P);
  // Points 0 and 1 are held along Q and P, which keeps m in line, and point 2 along Q only, which
  // stops the roll about m: 2 + 2 + 1 = 5 constraints, leaving the slide.
  static const int kDof[3] = {1, 1, 2};
  for (int k = 0; k < 3; k++) {
    if (k == 0) Copy4(a1, o1), Copy4(a2, o2);
    else if (k == 1) Mad(a1, o1, m, s), Mad(a2, o2, m2, s);
    else Mad(a1, o1, P, s), Mad(a2, o2, P2, s);
    _TBJoint* j = Sub(first, k, b1, b2, a1, a2, flags, ctx, false);
    Axes(j, Q, P, m);
    j->dof = kDof[k];
    Copy4(j->forceDirection, m);
    Copy4(j->torqueAxis, m);
  }
}

void SpringInto(_TBJoint* j, _TBBody* b1, _TBBody* b2, const float* o1, const float* o2, float force, float damping,
                float restLength, int flags, void* ctx, bool first, bool callerStorage) {
  initJoint(j, b1, b2, o1, o2, flags, ctx, 1);
  if (!callerStorage) j->flags &= ~BJOINTFLAG_CALLERSTORAGE;
  if (first) j->flags |= BJOINTFLAG_FIRST;
  else j->flags &= ~(BJOINTFLAG_FIRST | BJOINTFLAG_ACTORDRIVEN);
  WorldAxes(j);
  j->flags |= BJOINTFLAG_SOFT;
  j->springForce = force;
  j->springDamping = damping;
  // A zero force or damping counts as not given: the value is stored, but the joint is not marked
  // as having its own.
  if (force != 0) j->flags |= BJOINTFLAG_OWNSPRINGFORCE;
  if (damping != 0) j->flags |= BJOINTFLAG_OWNSPRINGDAMPING;
  j->restLength = restLength;
}

}  // namespace

// --- The kinds ---

_TBJoint* bJointCreateBallAndSocket(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                    int flags, void* ctx) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  _TBJoint* j = Sub(first, 0, b1, b2, off1, off2, flags, ctx, caller);
  WorldAxes(j);
  j->flags |= BJOINTFLAG_POINT;
  Finish(first, 1, EBJOINT_BALLANDSOCKET);
  return first;
}

_TBJoint* bJointCreateLimitedBallAndSocket(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1,
                                           const float* off2, const float* d1, const float* d2, float maxAngle,
                                           float minTwist, float maxTwist, int flags, void* ctx) {
  // Starts from a finished ball and socket and adds the limits to the same record. The second
  // Finish sets the new type and renews the world vectors.
  _TBJoint* first = bJointCreateBallAndSocket(joint, b1, b2, off1, off2, flags, ctx);
  if (!first) return nullptr;
  if (!BuildLimitedBall(first, d1, d2, maxAngle, minTwist, maxTwist)) return Fail(first, 1);
  Finish(first, 1, EBJOINT_LIMITEDBALLANDSOCKET);
  return first;
}

namespace {
// Ties two directions by their tips, a bJointSize from the origin. A fixed direction lets the tips
// differ only along d1, so the directions stay parallel. A perpendicular puts body1's point at the
// origin and holds only row 0, d1, so d2's tip can have no part along d1.
_TBJoint* Direction(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* d1In, const float* d2In, int flags,
                    void* ctx, EBJointType type) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  const float s = bJointSize;
  float d1[4], d2[4], P[4], Q[4], a1[4], a2[4];
  Unit(d1, d1In);
  Unit(d2, d2In);
  Perp(d1, P, Q);
  Scale(a2, d2, s);
  if (type == EBJOINT_PERPENDICULAR) Vec(a1, 0, 0, 0);
  else Scale(a1, d1, s);
  _TBJoint* j = Sub(first, 0, b1, b2, a1, a2, flags, ctx, caller);
  if (type == EBJOINT_PERPENDICULAR) Axes(j, d1, P, Q), j->dof = 2;
  else Axes(j, P, Q, d1), j->dof = 1;
  j->flags |= BJOINTFLAG_SOFT | BJOINTFLAG_DIRECTIONONLY;
  Finish(first, 1, type);
  return first;
}
}  // namespace

_TBJoint* bJointCreatePerpendicular(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* d1, const float* d2,
                                    int flags, void* ctx) {
  return Direction(joint, b1, b2, d1, d2, flags, ctx, EBJOINT_PERPENDICULAR);
}

_TBJoint* bJointCreateFixedDirection(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* d1, const float* d2,
                                     int flags, void* ctx) {
  return Direction(joint, b1, b2, d1, d2, flags, ctx, EBJOINT_FIXEDDIRECTION);
}

// Record 0 keeps d2 along d1, which takes two turns away; record 1 keeps a common perpendicular in
// place, which takes the last one.
_TBJoint* bJointCreateFixedOrientation(_TBBody* b1, _TBBody* b2, const float* d1In, const float* d2In, int flags,
                                       void* ctx) {
  _TBJoint* first = Storage(nullptr, 2);
  if (!first) return nullptr;
  const float s = bJointSize;
  float d1[4], d2[4], w1[4], w2[4], pw[4], p[4], c[4];
  Unit(d1, d1In);
  Unit(d2, d2In);
  ToWorld(b1, w1, d1);
  ToWorld(b2, w2, d2);
  Cross(c, w1, w2);
  // Parallel directions have no cross product to use. World z x w1 gives a perpendicular instead,
  // except when w1 itself lies along z, and then x is taken.
  if (Dot(c, c) == 0) {
    if (w1[0] == 0 && w1[1] == 0) {
      Vec(c, 1, 0, 0);
    } else {
      const float z[4] = {0, 0, 1, 1};
      Cross(c, z, w1);
    }
  }
  Normalise(pw, c);
  ToBody(b1, p, pw);
  float pxd[4], a1[4], a2[4];
  Cross(pxd, p, d1);
  Scale(a1, d1, s);
  Scale(a2, d2, s);
  _TBJoint* j0 = Sub(first, 0, b1, b2, a1, a2, flags, ctx, false);
  Axes(j0, p, pxd, d1);
  j0->dof = 1;
  ToBody(b1, a1, pw);
  ToBody(b2, a2, pw);
  Scale(a1, a1, s);
  Scale(a2, a2, s);
  _TBJoint* j1 = Sub(first, 1, b1, b2, a1, a2, flags, ctx, false);
  // Only row 0, p x d1, is held: a turn about d1 moves the tip of p that way, while tilts of d1
  // are left to record 0.
  Axes(j1, pxd, p, d1);
  j1->dof = 2;
  for (int k = 0; k < 2; k++) first[k].flags |= BJOINTFLAG_SOFT | BJOINTFLAG_DIRECTIONONLY;
  Finish(first, 2, EBJOINT_FIXEDORIENTATION);
  return first;
}

_TBJoint* bJointCreateHinge(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* axis,
                            int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 2);
  if (!first) return nullptr;
  float h[4], P[4], Q[4];
  Unit(h, axis);
  Perp(h, P, Q);
  HingePair(first, b1, b2, Off(off1), Off(off2), h, P, Q, flags, ctx);
  Finish(first, 2, EBJOINT_HINGE);
  return first;
}

namespace {
/// A limited hinge in first[0..1] (storage prepared by the caller); false when the cone cannot be had.
bool LimitedHingeInto(_TBJoint* first, _TBBody* b1, _TBBody* b2, const float* o1, const float* o2, const float* axis,
                      float minAngle, float maxAngle, int flags, void* ctx, float* Aout) {
  // A is the direction that counts as angle 0. It is handed out through Aout so that a spring can
  // measure its angle from the same direction.
  float h[4], A[4], B[4];
  Unit(h, axis);
  bJointGetSensibleAxes(b1, b2, o1, o2, h, A, B);
  HingePair(first, b1, b2, o1, o2, h, A, B, flags, ctx);
  if (Aout) Copy4(Aout, A);
  return HingeLimit(first, h, A, minAngle, maxAngle);
}
}  // namespace

_TBJoint* bJointCreateLimitedHinge(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* axis,
                                   float minAngle, float maxAngle, int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 2);
  if (!first) return nullptr;
  if (!LimitedHingeInto(first, b1, b2, Off(off1), Off(off2), axis, minAngle, maxAngle, flags, ctx, nullptr))
    return Fail(first, 2);
  Finish(first, 2, EBJOINT_LIMITEDHINGE);
  return first;
}

// Record 2 is a spring between the tips of two arms: body2's lies along A and body1's along A
// turned to the rest angle, so it pulls the hinge towards springAngle.
_TBJoint* bJointCreateSprungHinge(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* axis,
                                  float minAngle, float maxAngle, float springAngle, float springForce, int flags,
                                  void* ctx) {
  _TBJoint* first = Storage(nullptr, 3);
  if (!first) return nullptr;
  const float *o1 = Off(off1), *o2 = Off(off2);
  float A[4], h[4], turned[4], A2[4], a1[4], a2[4];
  if (!LimitedHingeInto(first, b1, b2, o1, o2, axis, minAngle, maxAngle, flags, ctx, A)) return Fail(first, 3);
  Unit(h, axis);
  // The minus sign matches HingeLimit, so springAngle is counted in the same sense as minAngle and
  // maxAngle.
  TurnAbout(turned, A, h, -springAngle);
  Carry(b1, b2, A2, A);
  Mad(a1, o1, turned, bJointSize);
  Mad(a2, o2, A2, bJointSize);
  _TBJoint* j = Sub(first, 2, b1, b2, a1, a2, flags, ctx, false);
  WorldAxes(j);
  j->flags |= BJOINTFLAG_SOFT | BJOINTFLAG_OWNSPRINGFORCE | BJOINTFLAG_POINT;
  j->springForce = springForce;
  Finish(first, 3, EBJOINT_SPRUNGHINGE);
  return first;
}

// Slide and turn are both limited on record 0; record 1 holds the direction of the axis. Both
// ranges are halved without a test for open ends, so finite values are expected.
_TBJoint* bJointCreateSlidingHinge(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* axis,
                                   const float* slide, float minDist, float maxDist, float minAngle, float maxAngle,
                                   int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 2);
  if (!first) return nullptr;
  const float s = bJointSize;
  const float *o1 = Off(off1), *o2 = Off(off2);
  float h[4], v[4], Pv[4], Qv[4], Ph[4], Qh[4], h2[4], a1[4], a2[4];
  Unit(h, axis);
  Unit(v, slide);
  Perp(v, Pv, Qv);
  Perp(h, Ph, Qh);
  Carry(b1, b2, h2, h);
  // Body1's point sits at the middle of the slide: for 0 to 4 it moves 2 along v and maxDist[2] is
  // 2.
  Mad(a1, o1, v, (minDist + maxDist) / 2);
  Mad(a1, a1, h, s / 2);
  Mad(a2, o2, h2, s / 2);
  _TBJoint* j0 = Sub(first, 0, b1, b2, a1, a2, flags, ctx, false);
  Axes(j0, Pv, Qv, v);
  j0->dof = 1;
  j0->maxDist[2] = (maxDist - minDist) / 2;
  j0->flags |= BJOINTFLAG_LIMITED;
  TurnAbout(j0->body1RotationAxis[0], Ph, h, -(minAngle + maxAngle) / 2);
  Carry(b1, b2, j0->body2Direction, Ph);
  j0->maxAngle[0] = (maxAngle - minAngle) / 2;
  Copy4(j0->torqueAxis, h);
  Copy4(j0->forceDirection, v);
  // Record 1's offset counts from record 0's point, which is at +s/2 along h, so -s gives -s/2 and
  // matches body2's point on the next line.
  Scale(a1, h, -s);
  Mad(a2, o2, h2, -s / 2);
  _TBJoint* j1 = Sub(first, 1, b1, b2, a1, a2, flags, ctx, false);
  j1->flags |= BJOINTFLAG_RELATIVE | BJOINTFLAG_SOFT;
  j1->relativeTo = j0;
  Axes(j1, Ph, Qh, h);
  Copy4(j1->torqueAxis, h);
  Copy4(j1->forceDirection, v);
  initJointWorldSpaceVectors(j0);
  if (!bJointSetRotationCone(j0)) return Fail(first, 2);
  Finish(first, 2, EBJOINT_SLIDINGHINGE);
  return first;
}

_TBJoint* bJointCreateTwistingHinge(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* axis,
                                    const float* twistAxis, const float* d2, float maxAngle, float minTwist,
                                    float maxTwist, int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 2);
  if (!first) return nullptr;
  const float *o1 = Off(off1), *o2 = Off(off2);
  // Record 0 carries the cone and the twist range; it is prepared here because BuildLimitedBall
  // expects a record that Sub has filled.
  _TBJoint* j0 = Sub(first, 0, b1, b2, o1, o2, flags, ctx, false);
  WorldAxes(j0);
  j0->flags |= BJOINTFLAG_POINT;
  if (!BuildLimitedBall(j0, twistAxis, d2, maxAngle, minTwist, maxTwist)) return Fail(first, 2);
  float t[4], h[4], wt[4], wd[4], q[4], a1[4], a2[4], txh[4];
  Unit(t, twistAxis);
  Unit(h, axis);
  ToWorld(b1, wt, t);
  float d2u[4];
  Unit(d2u, d2);
  ToWorld(b2, wd, d2u);
  // q is square to both twist directions in the world, the line about which body2 is bent at
  // present. When they are parallel there is no bend to show it, so the hinge axis is used.
  Cross(q, wt, wd);
  if (Dot(q, q) == 0) ToWorld(b1, q, h);
  Normalise(q, q);
  ToBody(b2, q, q);
  Mad(a1, o1, h, bJointSize);
  Mad(a2, o2, q, bJointSize);
  _TBJoint* j1 = Sub(first, 1, b1, b2, a1, a2, flags, ctx, false);
  j1->flags |= BJOINTFLAG_LIMITED;
  Cross(txh, t, h);
  // Row 0, t, is the one held direction: q's tip may not move along t, so q stays square to the
  // twist axis. That leaves the bend about q and the twist about t.
  Axes(j1, t, h, txh);
  j1->dof = 2;
  Finish(first, 2, EBJOINT_TWISTINGHINGE);
  return first;
}

_TBJoint* bJointCreateWheel(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* hingeAxis,
                            const float* steerAxis, float currentAngle, float lower, float upper, float force,
                            int flags, void* ctx) {
  // Either limit open, or both 0, gives a wheel fixed along the steering axis; a spring needs a
  // range as well as a force.
  const bool suspension = Limited(lower) && Limited(upper) && !(lower == 0 && upper == 0);
  const bool spring = suspension && force != 0;
  const int count = spring ? 4 : 3;
  _TBJoint* first = Storage(nullptr, count);
  if (!first) return nullptr;
  const float s = bJointSize;
  const float *o1 = Off(off1), *o2 = Off(off2);
  const float mid = suspension ? (lower + upper) / 2 : 0.0f;
  float h[4], a[4], hw[4], h1[4], c[4], p1[4], p2[4];
  Unit(h, hingeAxis);
  Unit(a, steerAxis);
  // hingeAxis is given in body2's frame and steerAxis in body1's, so the hinge axis goes through
  // the world to reach body1.
  ToWorld(b2, hw, h);
  ToBody(b1, h1, hw);
  Cross(c, a, h1);
  // The limits become a middle and a half-width: -0.1 to 0.3 gives mid 0.1 and maxDist[2] 0.2,
  // with the wheel free along a between them.
  Mad(p1, o1, a, mid);
  _TBJoint* j0 = Sub(first, 0, b1, b2, p1, o2, flags, ctx, false);
  Axes(j0, c, h1, a);
  if (suspension) {
    j0->dof = 1;
    j0->maxDist[2] = fabsf(upper - mid);
    Copy4(j0->forceDirection, a);
  }
  Copy4(j0->torqueAxis, h);
  Scale(p1, h1, s);
  Mad(p2, o2, h, s);
  _TBJoint* j1 = Sub(first, 1, b1, b2, p1, p2, flags, ctx, false);
  // Held only along a, so the tip of the axle can neither rise nor drop against record 0 and the
  // axle does not tilt.
  Axes(j1, a, c, h1);
  j1->dof = 2;
  float turned[4];
  // The same axle tip on body2 meets a point on body1 turned about the steering axis; held along c
  // and h1, it fixes the direction the wheel is steered to.
  TurnAbout(turned, p1, a, -currentAngle);
  _TBJoint* j2 = Sub(first, 2, b1, b2, turned, p2, flags, ctx, false);
  Axes(j2, c, h1, a);
  j2->dof = 1;
  // Both count body1's offset from record 0's point, which is why p1 has no o1 in it while p2 does
  // contain o2.
  for (_TBJoint* j : {j1, j2}) {
    j->flags |= BJOINTFLAG_RELATIVE | BJOINTFLAG_SOFT;
    j->relativeTo = j0;
  }
  // This is the last step of the builder that can fail. The block keeps record 2's turned offset
  // and hangs on record 0.
  _TBJointImplementationParamWheel* w = (_TBJointImplementationParamWheel*)Alloc(sizeof(*w));
  if (!w) return Fail(first, count);
  Vec(w->centralOffset, turned[0], turned[1], turned[2]);
  Copy4(w->steerAxis, a);
  j0->param = w;
  if (spring) {
    // The spring is anchored at the lower end of the range and works along a only: rows 1 and 2
    // are free without limit.
    Mad(p1, o1, a, lower);
    _TBJoint* j3 = Sub(first, 3, b1, b2, p1, o2, flags, ctx, false);
    j3->flags |= BJOINTFLAG_SOFT | BJOINTFLAG_OWNSPRINGFORCE;
    Axes(j3, a, h1, c);
    j3->dof = 2;
    j3->maxDist[1] = j3->maxDist[2] = kNoLimit;
    j3->springForce = force;
    for (int k = 0; k < 4; k++) first[k].flags |= BJOINTFLAG_SUSPENSIONSPRING;
  }
  Finish(first, count, EBJOINT_WHEEL);
  return first;
}

// Body2's point is held along P and Q and may run maxDist either way along m; the bodies' relative
// orientation is not held.
_TBJoint* bJointCreateLine(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                           const float* axis, float maxDist, int flags, void* ctx) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  float m[4], P[4], Q[4];
  Unit(m, axis);
  Perp(m, P, Q);
  _TBJoint* j = Sub(first, 0, b1, b2, off1, off2, flags, ctx, caller);
  Axes(j, P, Q, m);
  j->dof = 1;
  j->maxDist[2] = maxDist;
  Copy4(j->forceDirection, m);
  Copy4(j->torqueAxis, m);
  Finish(first, 1, EBJOINT_LINE);
  return first;
}

_TBJoint* bJointCreateLimitedLine(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                  const float* axis, const float* d1, const float* d2, float maxDist, float maxAngle,
                                  float minTwist, float maxTwist, int flags, void* ctx) {
  // The cone and twist go on the line's own record. BuildLimitedBall does not set the axes, dof or
  // maxDist, so the line's own limit stays.
  _TBJoint* first = bJointCreateLine(joint, b1, b2, off1, off2, axis, maxDist, flags, ctx);
  if (!first) return nullptr;
  // A finite maxTwist alone is a symmetric range: an open minimum would make the range infinite.
  if (Limited(maxTwist) && !Limited(minTwist)) minTwist = -maxTwist;
  if (!BuildLimitedBall(first, d1, d2, maxAngle, minTwist, maxTwist)) return Fail(first, 1);
  Finish(first, 1, EBJOINT_LIMITEDLINE);
  return first;
}

_TBJoint* bJointCreatePrismatic(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, const float* axis,
                                int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 3);
  if (!first) return nullptr;
  float m[4];
  Unit(m, axis);
  PrismaticTriple(first, b1, b2, Off(off1), Off(off2), m, flags, ctx);
  Finish(first, 3, EBJOINT_PRISMATIC);
  return first;
}

namespace {
/// The limited and sprung prismatic layouts: a hinge about m (both twist limits finite) or a prismatic,
/// with sub-joint 0 limited to +-range along m; spring adds a spring sub-joint after them.
_TBJoint* SlideLayout(_TBBody* b1, _TBBody* b2, const float* o1, const float* o2, const float* axis, float range,
                      float minTwist, float maxTwist, bool spring, float springDist, float springForce, int flags,
                      void* ctx, EBJointType type) {
  // Finite twist limits choose two hinge records; otherwise three records lock the roll as well. A
  // spring goes at index main, so count is between 2 and 4.
  const bool hinge = Limited(minTwist) && Limited(maxTwist);
  const int main = hinge ? 2 : 3, count = main + (spring ? 1 : 0);
  _TBJoint* first = Storage(nullptr, count);
  if (!first) return nullptr;
  float m[4];
  Unit(m, axis);
  if (hinge) {
    if (!LimitedHingeInto(first, b1, b2, o1, o2, m, minTwist, maxTwist, flags, ctx, nullptr))
      return Fail(first, count);
    // HingePair gave record 0 dof 0. Freeing it along m, as record 1 already is, turns the hinge
    // into a slide that still twists about m.
    first[0].dof = 1;
    Copy4(first[0].forceDirection, m);
    Copy4(first[0].torqueAxis, m);
  } else {
    PrismaticTriple(first, b1, b2, o1, o2, m, flags, ctx);
    // A prismatic cannot turn, so no record keeps a rotation limit, even if the caller's flags
    // asked for one.
    for (int k = 0; k < 3; k++) first[k].flags &= ~BJOINTFLAG_LIMITED;
  }
  first[0].maxDist[2] = range;
  if (spring) {
    float p1[4];
    // springDist counts from o1 as passed in. For a sprung prismatic with a range of 0 to 4 and
    // springDist 1, o1 is already 2 along m, so the spring is anchored at 3.
    Mad(p1, o1, m, springDist);
    SpringInto(&first[main], b1, b2, p1, o2, springForce, 0, 0, flags, ctx, false, false);
  }
  Finish(first, count, type);
  return first;
}
}  // namespace

_TBJoint* bJointCreateLimitedPrismatic(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                       const float* axis, float minDist, float maxDist, float minTwist, float maxTwist,
                                       int flags, void* ctx) {
  float m[4], o1[4];
  Unit(m, axis);
  // SlideLayout takes a range equal on both sides: -1 to 3 moves body1's point 1 along the axis
  // and leaves 2 each way.
  Mad(o1, Off(off1), m, (minDist + maxDist) / 2);
  return SlideLayout(b1, b2, o1, Off(off2), axis, (maxDist - minDist) / 2, minTwist, maxTwist, false, 0, 0, flags,
                     ctx, EBJOINT_LIMITEDPRISMATIC);
}

_TBJoint* bJointCreateSprungPrismatic(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                      const float* axis, float minDist, float maxDist, float minTwist, float maxTwist,
                                      float springDist, float springForce, int flags, void* ctx) {
  float m[4], o1[4];
  Unit(m, axis);
  Copy4(o1, Off(off1));
  float range = kNoLimit;
  // Only maxDist decides whether the slide is open; if it is, the offset stays where the caller
  // put it and the travel has no limit.
  if (Limited(maxDist)) {
    Mad(o1, o1, m, (minDist + maxDist) / 2);
    range = (maxDist - minDist) / 2;
  }
  return SlideLayout(b1, b2, o1, Off(off2), axis, range, minTwist, maxTwist, true, springDist, springForce, flags, ctx,
                     EBJOINT_SPRUNGPRISMATIC);
}

// Body2's point is held along the normal and free along P and Q. One point does not stop the
// bodies from tilting against each other.
_TBJoint* bJointCreatePlanar(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                             const float* normal, int flags, void* ctx) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  float n[4], P[4], Q[4];
  Unit(n, normal);
  Perp(n, P, Q);
  _TBJoint* j = Sub(first, 0, b1, b2, off1, off2, flags, ctx, caller);
  Axes(j, n, P, Q);
  j->dof = 2;
  Copy4(j->torqueAxis, n);
  Finish(first, 1, EBJOINT_PLANAR);
  return first;
}

// Three points off one line, each held along n, stop the tilt as well as the lift. Sliding in the
// plane and turning about n remain.
_TBJoint* bJointCreateTwistablePlanar(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                      const float* normal, int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 3);
  if (!first) return nullptr;
  const float s = bJointSize;
  const float *o1 = Off(off1), *o2 = Off(off2);
  float n[4], P[4], Q[4], P2[4], Q2[4], a1[4], a2[4];
  Unit(n, normal);
  Perp(n, P, Q);
  Carry(b1, b2, P2, P);
  Carry(b1, b2, Q2, Q);
  for (int k = 0; k < 3; k++) {
    if (k == 0) Copy4(a1, o1), Copy4(a2, o2);
    else if (k == 1) Mad(a1, o1, P, s), Mad(a2, o2, P2, s);
    else Mad(a1, o1, Q, s), Mad(a2, o2, Q2, s);
    _TBJoint* j = Sub(first, k, b1, b2, a1, a2, flags, ctx, false);
    Axes(j, n, P, Q);
    j->dof = 2;
    Copy4(j->torqueAxis, n);
  }
  Finish(first, 3, EBJOINT_TWISTABLEPLANAR);
  return first;
}

_TBJoint* bJointCreateLimitedPlanar(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                    const float* planeAxis0, const float* planeAxis1, const float* body2Axis,
                                    const float* maxDist, float maxAngle, float minTwist, float maxTwist, int flags,
                                    void* ctx) {
  float a0[4], a1[4], n[4];
  Unit(a0, planeAxis0);
  Unit(a1, planeAxis1);
  // The normal comes from the two plane axes, so they must not be parallel. It also serves as the
  // cone's direction in body1's frame.
  Cross(n, a0, a1);
  Normalise(n, n);
  _TBJoint* first = bJointCreateLimitedBallAndSocket(joint, b1, b2, off1, off2, n, body2Axis, maxAngle, minTwist,
                                                     maxTwist, flags, ctx);
  if (!first) return nullptr;
  // The plane turns with body1 unless the caller asked for world axes.
  if (b1 && !((unsigned int)flags & BJOINTFLAG_WORLDAXES)) first->flags &= ~BJOINTFLAG_WORLDAXES;
  // From here the ball and socket becomes a plane: the normal is the held row 0 and the point flag
  // goes. The rotation limits already attached stay.
  Axes(first, n, a0, a1);
  first->flags &= ~BJOINTFLAG_POINT;
  first->dof = 2;
  // maxDist has two entries, one for each plane axis; they go to rows 1 and 2, since row 0 is the
  // normal.
  first->maxDist[1] = maxDist[0];
  first->maxDist[2] = maxDist[1];
  Copy4(first->torqueAxis, n);
  Finish(first, 1, EBJOINT_LIMITEDPLANAR);
  return first;
}

_TBJoint* bJointCreateBox(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                          const float* boxAxis0, const float* boxAxis1, const float* maxDist, int flags, void* ctx) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  _TBJoint* j = Sub(first, 0, b1, b2, off1, off2, flags, ctx, caller);
  // With this flag the box axes are not read at all, and the rows are plain x, y and z.
  if ((unsigned int)flags & BJOINTFLAG_MOVEMENTSPHERE) {
    const float x[4] = {1, 0, 0, 1}, y[4] = {0, 1, 0, 1}, z[4] = {0, 0, 1, 1};
    Axes(j, x, y, z);
  } else {
    float a0[4], a1[4], a2[4];
    Unit(a0, boxAxis0);
    Unit(a1, boxAxis1);
    Cross(a2, a0, a1);
    Axes(j, a0, a1, a2);
  }
  // No direction is held outright; the maxDist entries alone bound the movement.
  j->dof = 3;
  for (int k = 0; k < 3; k++) j->maxDist[k] = maxDist[k];
  Finish(first, 1, EBJOINT_BOX);
  return first;
}

_TBJoint* bJointCreateFixed(_TBBody* b1, _TBBody* b2, const float* off1, const float* off2, int flags, void* ctx) {
  _TBJoint* first = Storage(nullptr, 3);
  if (!first) return nullptr;
  const float s = bJointSize;
  const float *o1 = Off(off1), *o2 = Off(off2);
  const float x[4] = {1, 0, 0, 1}, y[4] = {0, 1, 0, 1}, z[4] = {0, 0, 1, 1};
  float ax[3][4];
  ToBody(b1, ax[0], x);
  ToBody(b1, ax[1], y);
  ToBody(b1, ax[2], z);
  const float zs[4] = {0, 0, s, 1}, ys[4] = {0, s, 0, 1};
  for (int k = 0; k < 3; k++) {
    float a1[4], a2[4];
    if (k == 0) {
      Copy4(a1, o1), Copy4(a2, o2);
    } else {
      float t1[4], t2[4];
      // The same world offset is put in each body's frame, so the two bodies' points line up in
      // the orientation they have now, and that is what is held.
      ToBody(b1, t1, k == 1 ? zs : ys);
      ToBody(b2, t2, k == 1 ? zs : ys);
      Add(a1, o1, t1);
      Add(a2, o2, t2);
    }
    _TBJoint* j = Sub(first, k, b1, b2, a1, a2, flags, ctx, false);
    Axes(j, ax[0], ax[1], ax[2]);
    // Point 0 is held in 3 directions, the z point in 2 and the y point along x only: 3 + 2 + 1 =
    // 6. Each leaves free what the earlier points already fix.
    j->dof = k;
    j->flags |= BJOINTFLAG_POINT;
  }
  Finish(first, 3, EBJOINT_FIXED);
  return first;
}

_TBJoint* bJointCreateSpring(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                             float springForce, float springDamping, float restLength, int flags, void* ctx) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  SpringInto(first, b1, b2, off1, off2, springForce, springDamping, restLength, flags, ctx, true, caller);
  Finish(first, 1, EBJOINT_SPRING);
  return first;
}

// A fast spring is a record of its own type, not a _TBJoint, so it bypasses Storage, Sub and
// Finish and is filled here. Storage given by the caller is cleared first.
_TBSpring* bJointCreateFastSpring(_TBSpring* spring, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                  float springForce, float springDamping, float restLength, float maxForce, int flags,
                                  void* ctx) {
  _TBSpring* f = spring ? spring : (_TBSpring*)Alloc(sizeof(_TBSpring));
  if (!f) {
    bkPrintf("bcJointCreate: no room for a fast spring\n");
    return nullptr;
  }
  memset(f, 0, sizeof(*f));
  f->body1 = b1;
  f->body2 = b2;
  f->flags = (unsigned int)flags;
  f->type = EBJOINT_FASTSPRING;
  const float *o1 = Off(off1), *o2 = Off(off2);
  Vec(f->bodyP[0], o1[0], o1[1], o1[2]);
  Vec(f->bodyP[1], o2[0], o2[1], o2[2]);
  f->springForce = springForce;
  f->springDamping = springDamping;
  f->restLength = restLength;
  f->maxSquaredForce = maxForce * maxForce;
  // Linked to itself as a ring of one, so neither pointer is null.
  f->prev = f->next = f;
  f->context = ctx;
  return f;
}

_TBJoint* bJointCreateSuspension(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1, const float* off2,
                                 const float* axis, float minDist, float maxDist, float force, int flags, void* ctx) {
  const bool caller = joint != nullptr;
  _TBJoint* first = Storage(joint, 1);
  if (!first) return nullptr;
  float a[4], P[4], Q[4], p1[4];
  Unit(a, axis);
  Perp(a, P, Q);
  // Puts body1's point at mid-travel: 0.1 to 0.5 moves it 0.3 along the axis and leaves 0.2 to
  // each side.
  Mad(p1, Off(off1), a, (minDist + maxDist) / 2);
  _TBJoint* j = Sub(first, 0, b1, b2, p1, off2, flags, ctx, caller);
  Axes(j, P, Q, a);
  j->dof = 1;
  j->maxDist[2] = (maxDist - minDist) / 2;
  // forceDirection points against the axis, unlike the other sliding kinds here, which store the
  // axis itself.
  Vec(j->forceDirection, -a[0], -a[1], -a[2]);
  Copy4(j->torqueAxis, a);
  j->suspensionForce = force;
  Finish(first, 1, EBJOINT_SUSPENSION);
  bcJointSetFriction(first, 0, 20.0f);
  return first;
}

// --- Creation entry point ---

namespace {

// Tells bcJointCreate how much of params to copy and which parts are vectors that may need turning
// into a body's frame. Each vector takes four floats, and vec and side are read in step.
struct KindLayout {
  int floats;        ///< floats in the kind's parameter record
  signed char vec[4];  ///< float index of each vector parameter, -1 ends
  signed char side[4]; ///< 1: body1's frame, 2: body2's
};

// Indexed by EBJointType, so the rows must keep the enum's order. Entries after the -1 are never
// read. Perpendicular and the fixed direction kinds have 0 floats because their directions come in
// through the offsets.
const KindLayout kLayouts[EBJOINT_NOOFTYPES] = {
    {0, {-1}, {0}},                       // ball and socket
    {11, {0, 4, -1}, {1, 2}},             // limited ball and socket
    {0, {-1}, {0}},                       // perpendicular
    {0, {-1}, {0}},                       // fixed direction
    {0, {-1}, {0}},                       // fixed orientation
    {4, {0, -1}, {1}},                    // hinge
    {6, {0, -1}, {1}},                    // limited hinge
    {8, {0, -1}, {1}},                    // sprung hinge
    {12, {0, 4, -1}, {1, 1}},             // sliding hinge
    {15, {0, 4, 8, -1}, {1, 1, 2}},       // twisting hinge
    {13, {0, 4, -1}, {2, 1}},             // wheel
    {5, {0, -1}, {1}},                    // line
    {16, {0, 4, 8, -1}, {1, 1, 2}},       // limited line
    {4, {0, -1}, {1}},                    // prismatic
    {8, {0, -1}, {1}},                    // limited prismatic
    {10, {0, -1}, {1}},                   // sprung prismatic
    {4, {0, -1}, {1}},                    // planar
    {4, {0, -1}, {1}},                    // twistable planar
    {17, {0, 4, 8, -1}, {1, 1, 2}},       // limited planar
    {11, {0, 4, -1}, {1, 1}},             // box
    {0, {-1}, {0}},                       // fixed
    {3, {-1}, {0}},                       // spring
    {3, {-1}, {0}},                       // fast spring
    {7, {0, -1}, {1}},                    // suspension
};

}  // namespace

// Brings the input into body frames where the flags ask for it, then hands it to the kind's
// creator. The result is null for an unknown type or a failed allocation.
_TBJoint* bcJointCreate(_TBJoint* joint, _TBBody* b1, _TBBody* b2, const float* off1In, const float* off2In, int flags,
                        EBJointType type, const void* params, void* ctx) {
  if ((int)type < 0 || (int)type >= EBJOINT_NOOFTYPES) return nullptr;
  float o1[4], o2[4];
  const float *off1 = off1In ? off1In : kZero, *off2 = off2In ? off2In : kZero;
  Vec(o1, off1[0], off1[1], off1[2]);
  Vec(o2, off2[0], off2[1], off2[2]);
  unsigned int f = (unsigned int)flags;
  if (f & BJOINTFLAG_WORLDOFFSETS) {
    ToBody(b1, o1, o1);
    ToBody(b2, o2, o2);
    // The offsets are now in body frames, so the flag must not travel on to the record.
    f &= ~BJOINTFLAG_WORLDOFFSETS;
  }
  const KindLayout& layout = kLayouts[type];
  // Null params leave all values 0. The array must hold the longest record, 17 floats for the
  // limited planar.
  float p[20] = {};
  if (params) memcpy(p, params, (size_t)layout.floats * sizeof(float));
  if (f & BJOINTFLAG_WORLDPARAMS) {
    for (int i = 0; i < 4 && layout.vec[i] >= 0; i++) {
      float* v = &p[layout.vec[i]];
      const _TBBody* b = layout.side[i] == 2 ? b2 : b1;
      // Without a body the vector stays as given. With one, the fourth float is put back after the
      // turn.
      if (b) {
        const float w = v[3];
        ToBody(b, v, v);
        v[3] = w;
      }
    }
  }
  const int fl = (int)f;
  // Kinds created without the joint argument build in a new heap block, so storage given by the
  // caller is ignored for them.
  switch (type) {
    case EBJOINT_BALLANDSOCKET: return bJointCreateBallAndSocket(joint, b1, b2, o1, o2, fl, ctx);
    case EBJOINT_LIMITEDBALLANDSOCKET:
      return bJointCreateLimitedBallAndSocket(joint, b1, b2, o1, o2, &p[0], &p[4], p[8], p[9], p[10], fl, ctx);
    // For this kind and the next two the offsets are the two directions, so WORLDOFFSETS, not
    // WORLDPARAMS, decides whether they are turned.
    case EBJOINT_PERPENDICULAR: return bJointCreatePerpendicular(joint, b1, b2, o1, o2, fl, ctx);
    case EBJOINT_FIXEDDIRECTION: return bJointCreateFixedDirection(joint, b1, b2, o1, o2, fl, ctx);
    case EBJOINT_FIXEDORIENTATION: return bJointCreateFixedOrientation(b1, b2, o1, o2, fl, ctx);
    case EBJOINT_HINGE: return bJointCreateHinge(b1, b2, o1, o2, &p[0], fl, ctx);
    case EBJOINT_LIMITEDHINGE: return bJointCreateLimitedHinge(b1, b2, o1, o2, &p[0], p[4], p[5], fl, ctx);
    case EBJOINT_SPRUNGHINGE:
      return bJointCreateSprungHinge(b1, b2, o1, o2, &p[0], p[4], p[5], p[6], p[7], fl, ctx);
    case EBJOINT_SLIDINGHINGE:
      return bJointCreateSlidingHinge(b1, b2, o1, o2, &p[0], &p[4], p[8], p[9], p[10], p[11], fl, ctx);
    case EBJOINT_TWISTINGHINGE:
      return bJointCreateTwistingHinge(b1, b2, o1, o2, &p[0], &p[4], &p[8], p[12], p[13], p[14], fl, ctx);
    case EBJOINT_WHEEL:
      return bJointCreateWheel(b1, b2, o1, o2, &p[0], &p[4], p[8], p[10], p[11], p[12], fl, ctx);
    case EBJOINT_LINE: return bJointCreateLine(joint, b1, b2, o1, o2, &p[0], p[4], fl, ctx);
    case EBJOINT_LIMITEDLINE:
      return bJointCreateLimitedLine(joint, b1, b2, o1, o2, &p[0], &p[4], &p[8], p[12], p[13], p[14], p[15], fl, ctx);
    case EBJOINT_PRISMATIC: return bJointCreatePrismatic(b1, b2, o1, o2, &p[0], fl, ctx);
    case EBJOINT_LIMITEDPRISMATIC:
      return bJointCreateLimitedPrismatic(b1, b2, o1, o2, &p[0], p[4], p[5], p[6], p[7], fl, ctx);
    case EBJOINT_SPRUNGPRISMATIC:
      return bJointCreateSprungPrismatic(b1, b2, o1, o2, &p[0], p[4], p[5], p[6], p[7], p[8], p[9], fl, ctx);
    case EBJOINT_PLANAR: return bJointCreatePlanar(joint, b1, b2, o1, o2, &p[0], fl, ctx);
    case EBJOINT_TWISTABLEPLANAR: return bJointCreateTwistablePlanar(b1, b2, o1, o2, &p[0], fl, ctx);
    case EBJOINT_LIMITEDPLANAR:
      return bJointCreateLimitedPlanar(joint, b1, b2, o1, o2, &p[0], &p[4], &p[8], &p[12], p[14], p[15], p[16], fl,
                                       ctx);
    case EBJOINT_BOX: return bJointCreateBox(joint, b1, b2, o1, o2, &p[0], &p[4], &p[8], fl, ctx);
    case EBJOINT_FIXED: return bJointCreateFixed(b1, b2, o1, o2, fl, ctx);
    case EBJOINT_SPRING: return bJointCreateSpring(joint, b1, b2, o1, o2, p[0], p[1], p[2], fl, ctx);
    case EBJOINT_FASTSPRING:
      // joint must really point at a _TBSpring here, and the result has to be cast back before
      // use. maxForce is passed as 0.
      return (_TBJoint*)bJointCreateFastSpring((_TBSpring*)joint, b1, b2, o1, o2, p[0], p[1], p[2], 0, fl, ctx);
    case EBJOINT_SUSPENSION: return bJointCreateSuspension(joint, b1, b2, o1, o2, &p[0], p[4], p[5], p[6], fl, ctx);
    default: return nullptr;
  }
}
