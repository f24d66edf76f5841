// The joints' share of a partial step: bringing every joint up to date (anchors, axes, the separation
// it must remove, its limits), the soft joint forces and fast springs, and the break test after
// collision resolution; and the velocity reduction at a point that joints and collision response share.
#include <string.h>

#include "bCollision/collPoint.h"
#include "bCollision/simulationContact.h"
#include "jointInternal.h"
#include "simulationBodyMotion.h"
#include "simulationPhases.h"

using namespace bjoint;

namespace {

constexpr float kLooseLimit = 3.0f;  // a temporarily loose joint pulled further than this becomes rigid

/// Turns a joint with an unmovable end into a joint to the world, follows the static end while it stays
/// unmovable and links the body back once it can move again.
void UpdateStaticEnd(_TBJoint* j) {
  // While staticBody is set, the slot it came from in body1 or body2 is null, so the remaining
  // body tells which end is static. Its anchor is rewritten here on each update, because an
  // unmovable body can still be moved by other code.
  if (_TBBody* s = j->staticBody) {
    const int end = j->body1 ? 1 : 0;
    if (!(s->flags & BBODYFLAG_MOVABLE)) {
      float w[4];
      ToWorld(s, w, j->staticBodyP);
      Add(j->bodyP[end], s->position, w);
    } else {
      if (end == 0) j->body1 = s;
      else j->body2 = s;
      // bodyP held a world position while the end was static. The body-frame anchor saved in
      // staticBodyP must come back together with the body pointer, or the world position would be
      // rotated as if it were a body offset.
      Copy4(j->bodyP[end], j->staticBodyP);
      j->staticBody = nullptr;
    }
    return;
  }
  if (!j->body1 || !j->body2) return;
  // End 0 is tested first, so when both bodies are unmovable only body1 is detached and body2
  // stays linked. A joint that already has a null end is left alone by the check above.
  const int end = !(j->body1->flags & BBODYFLAG_MOVABLE) ? 0 : (!(j->body2->flags & BBODYFLAG_MOVABLE) ? 1 : -1);
  if (end < 0) return;
  _TBBody* s = end == 0 ? j->body1 : j->body2;
  j->staticBody = s;
  // The body-frame anchor has to be saved before bodyP is overwritten with its world position; it
  // is the source for following the body and for linking it back.
  Copy4(j->staticBodyP, j->bodyP[end]);
  float w[4];
  ToWorld(s, w, j->bodyP[end]);
  Add(j->bodyP[end], s->position, w);
  if (end == 0) j->body1 = nullptr;
  else j->body2 = nullptr;
}

// Rotates the body-frame anchors and axes into the world without adding positions, so worldP is an
// offset from its body's position. For a missing body the anchor is copied as it stands, since
// bodyP is then already a world position, and the axes that body would supply keep their previous
// values.
void UpdateWorldVectors(_TBJoint* j) {
  if (_TBBody* b1 = j->body1) {
    Apply33(j->worldP[0], b1->orientationMatrix, j->bodyP[0]);
    for (int i = 0; i < 3; i++) {
      Apply33(j->worldRotationAxis[i], b1->orientationMatrix, j->body1RotationAxis[i]);
      // With BJOINTFLAG_WORLDAXES the movement axes do not turn with body1, so whatever worldAxis
      // already holds is kept.
      if (!(j->flags & BJOINTFLAG_WORLDAXES)) Apply33(j->worldAxis[i], b1->orientationMatrix, j->body1Axis[i]);
    }
  } else {
    Copy4(j->worldP[0], j->bodyP[0]);
  }
  if (_TBBody* b2 = j->body2) {
    Apply33(j->worldP[1], b2->orientationMatrix, j->bodyP[1]);
    Apply33(j->worldDirection, b2->orientationMatrix, j->body2Direction);
    Apply33(j->worldUp, b2->orientationMatrix, j->body2Up);
  } else {
    Copy4(j->worldP[1], j->bodyP[1]);
  }
}

/// A cone or twist block: its world points, its separation and whether its limit is violated.
void UpdateLimitBlock(_TBJoint* j, _TBJointParamRotationCone* c, bool elliptic) {
  ToWorld(j->body1, c->worldPoint[0], c->bodyPoint[0]);
  ToWorld(j->body2, c->worldPoint[1], c->bodyPoint[1]);
  float d[4], anchors[4], sep[4];
  Sub(d, c->worldPoint[1], c->worldPoint[0]);
  Sub(anchors, j->worldP[1], j->worldP[0]);
  // Taking the anchor difference out leaves the offset between the two limit points as if both
  // anchors coincided. Stretch in the joint itself therefore does not count as a rotation error.
  Sub(sep, d, anchors);
  if (elliptic) {
    const float scale = ((_TBJointParamEllipticRotationCone*)c)->scale;
    const float* a = j->worldRotationAxis[2];
    const float along = Dot(sep, a);
    // Rescales only the part along the third rotation axis, which turns an elliptic limit into a
    // round one that a single distance can test. With along = 6 and scale = 2, -3 is added along
    // the axis and 3 remains.
    if (scale != 0) Mad(sep, sep, a, along / scale - along);
  }
  c->squaredDistance = Dot(sep, sep);
  c->distance = sqrtf(c->squaredDistance);
  // Coinciding points have no direction, so an arbitrary unit vector stands in and the division by
  // zero is avoided.
  if (c->distance > 0) Scale(c->unitSeperation, sep, 1.0f / c->distance);
  else Vec(c->unitSeperation, 1, 0, 0);
  const float sd = c->distance - c->distanceLimit;
  // maxDistance selects whether distanceLimit is an upper or a lower bound. With a limit of 10 and
  // a distance of 8, sd is -2: within an upper bound, but a violated lower bound, where the
  // negative sd also turns the separation vector round. LimitBlockForce repeats this test and must
  // agree with it.
  const bool active = c->maxDistance ? sd > 0 : sd <= 0;
  if (active) {
    c->seperationDist = sd;
    Scale(c->seperation, c->unitSeperation, sd);
  } else {
    c->seperationDist = 0;
    Vec(c->seperation, 0, 0, 0);
  }
}

/// The four limit planes in the world, through the anchor, tested against body2's limit point; true
/// when one is pushed in further than the loose limit.
bool UpdatePlanes(_TBJoint* j, _TBJointParamRotationPlanes* p) {
  float anchor[4];
  if (j->body2) Add(anchor, j->body2->position, j->worldP[1]);
  else Add(anchor, PositionOf(j->body1), j->worldP[0]);
  ToWorld(j->body2, p->worldPoint, p->bodyPoint);
  _TBCollisionPoint point;
  Add(point.position, PositionOf(j->body2), p->worldPoint);
  bool loose = false;
  for (int k = 0; k < 4; k++) {
    float* plane = p->worldPlane[k];
    ToWorld(j->body1, plane, p->body1Plane[k]);
    // Moves the plane from the anchor's frame to the world by adding the anchor's projection on
    // the normal: a stored distance of 2 and an anchor 5 along the normal give 7. Copy4 below then
    // carries this distance along with the normal.
    plane[3] = p->body1Plane[k][3] + Dot(plane, anchor);
    _TBCollisionPlane world;
    Copy4(world.normal, plane);
    _TBCollision hit;
    if (bcCollidePointPlane(&point, &world, nullptr, nullptr, nullptr, BCOLLFLAG_PENETRATION, &hit, 1)) {
      p->collision[k] = 1;
      p->penetration[k] = hit.penetration;
      loose |= fabsf(hit.penetration) > kLooseLimit;
    } else {
      // penetration[k] is left at its old value here, so readers must check collision[k] first, as
      // PlanesForce does.
      p->collision[k] = 0;
    }
  }
  // The impact is body2's limit point, kept as an offset from body1 in the world and in body1's frame.
  Sub(p->worldImpact, point.position, PositionOf(j->body1));
  ToBody(j->body1, p->body1Impact, p->worldImpact);
  return loose;
}

// Yields the vector from body1's anchor to body2's anchor. A direction-only joint compares just
// the rotated offsets and ignores where the bodies are.
void Separation(_TBJoint* j, float* sep) {
  if (j->flags & BJOINTFLAG_DIRECTIONONLY) {
    Sub(sep, j->worldP[1], j->worldP[0]);
  } else if ((j->flags & BJOINTFLAG_RELATIVE) && j->relativeTo) {
    // A relative joint measures from the other joint's body2 anchor plus this joint's worldP[0],
    // in place of body1's position. It reads r->worldP[1] as the last update of that joint left
    // it, so the order in which the joints are updated matters.
    const _TBJoint* r = j->relativeTo;
    float a2[4], base[4];
    Add(a2, PositionOf(j->body2), j->worldP[1]);
    Add(base, PositionOf(r->body2), r->worldP[1]);
    Sub(sep, a2, j->worldP[0]);
    Sub(sep, sep, base);
  } else {
    float a1[4], a2[4];
    Add(a1, PositionOf(j->body1), j->worldP[0]);
    Add(a2, PositionOf(j->body2), j->worldP[1]);
    Sub(sep, a2, a1);
  }
}

/// The free axes' travel limits: what is left of the separation is what the joint must remove.
void MovementLimits(_TBJoint* j, float* sep) {
  const int n = j->dof;
  const bool region = (j->flags & BJOINTFLAG_MOVEMENTSPHERE) && n >= 2;
  for (int k = 0; k < 3; k++) j->seperationDist[k] = 0;
  if (!region) {
    // Free axes are the last n of the three: with dof 1 only axis 2 is free, and axes 0 and 1 are
    // constrained. The other functions here rely on the same layout.
    for (int k = 3 - n; k < 3; k++) {
      if (k < 0) continue;
      float d = Dot(sep, j->worldAxis[k]);
      const float m = j->maxDist[k];
      // Travel within the limit is allowed and is taken out of sep below; only the excess stays.
      // With a limit of 2 and d = 5, seperationDist is 3, dist is 2 and sep keeps 3 along the
      // axis. At d = -5 they are -3 and -2. An axis without a limit loses its whole component.
      if (Limited(m) && d > m) j->seperationDist[k] = d - m, d = m;
      else if (Limited(m) && d < -m) j->seperationDist[k] = d + m, d = -m;
      j->dist[k] = d;
      Mad(sep, sep, j->worldAxis[k], -d);
    }
    Normalise(j->unitSeperation, sep);
    // With a rest length, only the deviation from it is to be removed. A length of 5 and a rest
    // length of 2 leave 3 along the separation; a length of 1 leaves -1, which reverses sep so
    // that the spring pushes.
    if (j->restLength != 0) {
      const float l = Length(sep);
      j->seperationDist[0] = l - j->restLength;
      Scale(sep, j->unitSeperation, j->seperationDist[0]);
    }
    // Runs after the rest length has been applied, so the constrained axes report components of
    // the final sep.
    for (int k = 0; k < 3 - n && k < 3; k++) j->seperationDist[k] = Dot(sep, j->worldAxis[k]);
    return;
  }
  // Two free axes share one round limit in the plane across axis 0, with maxDist[1] as its radius.
  // The axial part is always to be removed; the radial part only beyond the radius, so a radial
  // length of 5 with radius 2 leaves 3.
  if (n == 2) {
    const float axial = Dot(sep, j->worldAxis[0]);
    j->seperationDist[0] = axial;
    float r[4];
    Mad(r, sep, j->worldAxis[0], -axial);
    const float l = Length(r);
    const float m = j->maxDist[1];
    if (!Limited(m) || l <= m) {
      Scale(sep, j->worldAxis[0], axial);
    } else {
      j->seperationDist[1] = l - m;
      Scale(j->unitSeperation, r, 1.0f / l);
      Mad(sep, sep, j->unitSeperation, -m);
    }
    return;
  }
  // With three free axes the limit is a ball of radius maxDist[0] round the anchor. Inside it
  // nothing is left to remove.
  const float l = Length(sep);
  const float m = j->maxDist[0];
  if (Limited(m) && l > m) {
    Scale(j->unitSeperation, sep, 1.0f / l);
    j->seperationDist[0] = l - m;
    Scale(sep, j->unitSeperation, l - m);
  } else {
    Vec(sep, 0, 0, 0);
  }
}

// The order matters: the static end decides which body slots are filled, the world vectors depend
// on those slots, and the limit blocks and separation read the world vectors. Any excess beyond
// kLooseLimit, in rotation or travel, ends the temporarily loose state.
void UpdateJoint(_TBJoint* j) {
  UpdateStaticEnd(j);
  if (bJointBothBodiesDisabled(j)) return;
  UpdateWorldVectors(j);
  bool loose = false;
  // Planes and cone share paramRot, and the flags decide which type it is read as. The cone flag
  // wins here and in RotationLimits, so the two must keep the same precedence.
  if ((j->flags & BJOINTFLAG_ROTATIONPLANES) && j->paramRot && !(j->flags & BJOINTFLAG_ROTATIONCONE))
    loose |= UpdatePlanes(j, (_TBJointParamRotationPlanes*)j->paramRot);
  if ((j->flags & BJOINTFLAG_ROTATIONCONE) && j->paramRot) {
    _TBJointParamRotationCone* c = (_TBJointParamRotationCone*)j->paramRot;
    UpdateLimitBlock(j, c, (j->flags & BJOINTFLAG_ELLIPTICCONE) != 0);
    loose |= fabsf(c->seperationDist) > kLooseLimit;
  }
  if ((j->flags & BJOINTFLAG_TWISTLIMIT) && j->paramTwist) {
    // Has to come before UpdateLimitBlock, which reads the block this call brings up to date.
    bJointUpdateLimitedTwist(j);
    _TBJointParamLimitedTwist* c = (_TBJointParamLimitedTwist*)j->paramTwist;
    UpdateLimitBlock(j, c, false);
    loose |= fabsf(c->seperationDist) > kLooseLimit;
  }
  float sep[4];
  Separation(j, sep);
  MovementLimits(j, sep);
  Copy4(j->seperation, sep);
  for (int k = 0; k < 3; k++) loose |= fabsf(j->seperationDist[k]) > kLooseLimit;
  if (loose) bJointRemoveTempNoConstraintFlag(j);
}

// --- Soft forces ---

void RelativeVelocity(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const float* p, float* out) {
  bGetRelativeVelocity(out, sim, b1, b2, p, nullptr, nullptr);
}

/// Removes a fraction of the relative velocity along the separation where the two are drawing apart.
void Damp(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const float* p, const float* sep, float fraction) {
  const float s2 = Dot(sep, sep);
  // Below a length of about 0.03 the separation gives no dependable direction, and the division by
  // s2 would magnify noise.
  if (s2 <= 0.001f) return;
  float rv[4];
  RelativeVelocity(sim, b1, b2, p, rv);
  const float s = Dot(sep, rv) / s2;
  // The relative velocity is body1's minus body2's, while sep points from body1 to body2, so a
  // negative s means the separation is growing. For sep (2,0,0) and velocity (-4,0,0), s is -2 and
  // v is (-4,0,0). Closing motion is not damped, which lets the spring pull the joint together.
  if (s >= 0) return;
  float v[4];
  Scale(v, sep, s);
  bReduceRelativeVelocity(sim, b1, b2, p, fraction, v, -1, nullptr);
}

// Gives the world point at which velocities are measured and reduced. Body2's end is preferred;
// body1's serves when body2 is missing.
void AnchorPoint(const _TBJoint* j, const float* wp0, const float* wp1, float* p) {
  if (j->body2) Add(p, j->body2->position, wp1);
  else Add(p, PositionOf(j->body1), wp0);
}

// Slows relative spin first, then sliding along the free axes. A joint to the world just scales
// its one body's spin: angularFriction * dt = 0.05 keeps 95 percent.
void Friction(_TBSimulation* sim, _TBJoint* j, const float* p, float dt) {
  _TBBody *b1 = j->body1, *b2 = j->body2;
  if (!b1 || !b2) {
    _TBBody* b = b1 ? b1 : b2;
    if (b && Movable(b)) {
      const float k = 1 - j->angularFriction * dt;
      for (int i = 0; i < 3; i++) b->angularVelocity[i] *= k;
    }
  } else {
    float w[4], u[4], a1[4], a2[4], diff[4];
    Sub(w, b2->angularVelocity, b1->angularVelocity);
    const float lw = Length(w);
    if (lw > 0) {
      Scale(u, w, 1.0f / lw);
      Apply33(a1, b1->worldSpaceMoIInverse, u);
      Apply33(a2, b2->worldSpaceMoIInverse, u);
      // Both bodies receive the same angular impulse in opposite senses, so a2 is negated and den
      // comes out negative, which makes k positive. With unit inverse inertias, a relative spin of
      // 4 and angularFriction * dt = 0.25, den is -2 and k is 0.5: each body changes by 0.5 and
      // the relative spin drops to 3.
      Scale(a2, a2, -1);
      Sub(diff, a2, a1);
      const float den = Dot(diff, u);
      if (den != 0) {
        const float k = -lw * j->angularFriction * dt / den;
        if (Movable(b1)) Mad(b1->angularVelocity, b1->angularVelocity, a1, k);
        if (Movable(b2)) Mad(b2->angularVelocity, b2->angularVelocity, a2, k);
      }
    }
  }
  if (j->dof > 0 && j->linearFriction != 0) {
    float rv[4];
    RelativeVelocity(sim, b1, b2, p, rv);
    // Strips the motion along the constrained axes, so friction acts only on the travel the joint
    // permits.
    for (int k = 0; k < 3 - j->dof; k++) Mad(rv, rv, j->worldAxis[k], -Dot(rv, j->worldAxis[k]));
    if (Dot(rv, rv) > 0) bReduceRelativeVelocity(sim, b1, b2, p, j->linearFriction * dt, rv, -1, nullptr);
  }
}

/// A violated cone or twist block pulls its two limit points back; damping on the block's separation.
void LimitBlockForce(_TBSimulation* sim, _TBJoint* j, _TBJointParamRotationCone* c, float dt) {
  const float sd = c->distance - c->distanceLimit;
  const bool active = c->maxDistance ? sd > 0 : sd <= 0;
  if (!active) return;
  // The separation points from body1's limit point to body2's, so body1 is pushed along it and
  // body2 against it. For a violated lower bound the vector is reversed and the same signs drive
  // the points apart.
  if (j->body1) bBodyApplyForce(j->body1, c->springForce, c->seperation, c->worldPoint[0]);
  if (j->body2) bBodyApplyForce(j->body2, -c->springForce, c->seperation, c->worldPoint[1]);
  if (c->seperationDist * c->seperationDist > 0.001f) {
    float p[4];
    AnchorPoint(j, c->worldPoint[0], c->worldPoint[1], p);
    Damp(sim, j->body1, j->body2, p, c->seperation, c->springDamping * dt);
  }
}

/// Each plane body2's point has gone behind pushes it back out; damping of its motion inwards.
void PlanesForce(_TBSimulation* sim, _TBJoint* j, _TBJointParamRotationPlanes* p, float dt) {
  for (int k = 0; k < 4; k++) {
    if (!p->collision[k]) continue;
    const float* n = p->worldPlane[k];
    const float push = p->springForce * p->penetration[k];
    if (j->body1) bBodyApplyForce(j->body1, -push, n, p->worldImpact);
    if (j->body2) bBodyApplyForce(j->body2, push, n, p->worldPoint);
    float at[4], rv[4];
    Add(at, PositionOf(j->body2), p->worldPoint);
    RelativeVelocity(sim, j->body1, j->body2, at, rv);
    const float s = Dot(rv, n);
    // The relative velocity is body1's minus body2's, so a positive component along the normal
    // means body2 is moving inwards. Outward motion is left undamped.
    if (s > 0) {
      float v[4];
      Scale(v, n, s);
      bReduceRelativeVelocity(sim, j->body1, j->body2, at, p->springDamping * dt, v, -1, nullptr);
    }
  }
}

/// The angle-only limit without a block: a lever 50 units along ref pulled along dir.
void LeverForce(_TBJoint* j, const float* ref, const float* dir, float excess) {
  float e[4];
  Mad(e, j->worldP[1], ref, 50.0f);
  // The force grows linearly with the excess angle in radians: 0.2 beyond the limit gives 0.2 *
  // springForce at the lever's tip, opposite on the two bodies.
  const float F = excess * j->springForce;
  if (j->body1) bBodyApplyForce(j->body1, -F, dir, e);
  if (j->body2) bBodyApplyForce(j->body2, F, dir, e);
}

// Applies the swing limit, then the twist limit. BJOINTFLAG_LIMITED gates only the swing part;
// twist depends on maxTwist alone. In both parts a parameter block replaces the plain angle test.
void RotationLimits(_TBSimulation* sim, _TBJoint* j, float dt) {
  if (j->flags & BJOINTFLAG_LIMITED) {
    if ((j->flags & BJOINTFLAG_ROTATIONCONE) && j->paramRot) {
      LimitBlockForce(sim, j, (_TBJointParamRotationCone*)j->paramRot, dt);
    } else if ((j->flags & BJOINTFLAG_ROTATIONPLANES) && j->paramRot) {
      PlanesForce(sim, j, (_TBJointParamRotationPlanes*)j->paramRot, dt);
    } else if (Limited(j->maxAngle[0])) {
      const float* d = j->worldDirection;
      const float* r = j->worldRotationAxis[0];
      const float c = Dot(d, r);
      // Cosine falls as the angle grows, so a smaller cosine means the limit is exceeded. The
      // double cross product then gives the direction across d that leads back towards r. The
      // cosine is clamped before acosf because rounding can take it just outside -1 to 1, which
      // would give NaN.
      if (c < cosf(j->maxAngle[0])) {
        float t[4], u[4];
        Cross(t, d, r);
        Cross(u, t, d);
        Normalise(u, u);
        LeverForce(j, d, u, fabsf(acosf(fmaxf(-1, fminf(1, c)))) - j->maxAngle[0]);
      }
    }
  }
  if (!Limited(j->maxTwist)) return;
  if ((j->flags & BJOINTFLAG_TWISTLIMIT) && j->paramTwist) {
    LimitBlockForce(sim, j, (_TBJointParamLimitedTwist*)j->paramTwist, dt);
    return;
  }
  const float* d = j->worldDirection;
  const float* r0 = j->worldRotationAxis[0];
  const float* r1 = j->worldRotationAxis[1];
  float t[4], u[4];
  Cross(t, d, r1);
  Cross(u, t, d);
  // When the direction lies along the second rotation axis, the projection vanishes and leaves no
  // twist reference, so the reversed first axis is used.
  if (Dot(u, u) == 0) Vec(u, -r0[0], -r0[1], -r0[2]);
  Normalise(u, u);
  const float* up = j->worldUp;
  const float c = Dot(up, u);
  if (c < cosf(j->maxTwist)) {
    float v[4], w[4];
    Cross(v, up, u);
    Cross(w, v, up);
    Normalise(w, w);
    LeverForce(j, up, w, fabsf(acosf(fmaxf(-1, fminf(1, c)))) - j->maxTwist);
  }
}

// Drive torque and force are applied before the method check, so they act even when the soft
// spring forces are skipped. The spring part uses the separation and limits left by UpdateJoint,
// so the joint must have been updated first.
void JointForces(_TBSimulation* sim, _TBJoint* j, float dt) {
  if (j->currentTorque != 0) bJointApplyTorque(j, j->currentTorque);
  if (j->currentForce != 0) bJointApplyForce(j, j->currentForce);
  _TBBody *b1 = j->body1, *b2 = j->body2;
  // A missing body contributes all ones, so a joint to the world is governed by the flags of its
  // one body, while a joint of two bodies needs the bit set in both.
  const unsigned int m = (b1 ? b1->methodFlags : ~0u) & (b2 ? b2->methodFlags : ~0u);
  if (!(m & 0x200) || (!b1 && !b2)) return;
  float p[4];
  AnchorPoint(j, j->worldP[0], j->worldP[1], p);
  if (!(sim->flags & 0x2000)) Damp(sim, b1, b2, p, j->seperation, j->springDamping * dt);
  if (!(sim->flags & 0x4000) && !(j->flags & BJOINTFLAG_FRICTIONLESS)) Friction(sim, j, p, dt);
  float F[4];
  Scale(F, j->seperation, j->springForce);
  const bool solverOwns = (sim->methodFlags & 0x8) && (m & 0x8) && !(j->flags & BJOINTFLAG_SOFT);
  // This is the force bJointIsBroken tests. It is stored before the suspension is added, so
  // suspension load does not count towards breaking; where the solver handles the joint, the
  // stored value is left untouched.
  if (!solverOwns) Copy4(j->lastConstraintForce, F);
  if (j->dof == 1 && j->suspensionForce != 0 && j->dist[2] != 0) {
    const float sf = j->suspensionForce;
    // The sign of suspensionForce selects the end of travel body2 is driven to, and the force
    // fades to zero there. With maxDist 2 and dist 0.5, a force of 10 gives 10 * 2.5 = 25 along
    // the axis, and -10 gives -10 * 1.5 = -15.
    const float travel = sf <= 0 ? j->maxDist[2] - j->dist[2] : j->maxDist[2] + j->dist[2];
    Mad(F, F, j->worldAxis[2], sf * travel);
  }
  if (b1) bBodyApplyForce(b1, 1, F, j->worldP[0]);
  if (b2) bBodyApplyForce(b2, -1, F, j->worldP[1]);
  RotationLimits(sim, j, dt);
}

/// The next record of the list that starts a joint (the head when none does).
_TBJoint* NextJointStart(_TBJoint* j, int* skipped) {
  _TBJoint* n = j->next;
  while (n && n != j && !(n->flags & BJOINTFLAG_FIRST)) n = n->next, (*skipped)++;
  return n;
}

}  // namespace

// Joints driven by an actor are updated even when not enabled, although bApplyJointForces gives
// them no force. The walk ends on returning to the head, as the list is circular, or on a null
// link.
void bUpdateJoints(_TBSimulation* sim) {
  _TBJoint* head = sim->jointList;
  if (!head) return;
  _TBJoint* j = head;
  do {
    if ((j->flags & (BJOINTFLAG_ENABLED | BJOINTFLAG_ACTORDRIVEN)) && !(j->flags & BJOINTFLAG_SOLVEDELSEWHERE))
      UpdateJoint(j);
    j = j->next;
  } while (j && j != head);
}

// Accepts any record of a compound joint and updates all of its records, which lie side by side
// from the first. Unlike bUpdateJoints it does not look at the enabled flag.
void bUpdateJoint(_TBJoint* joint) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) UpdateJoint(&first[i]);
}

void bApplyJointForces(_TBSimulation* sim, float dt) {
  _TBJoint* head = sim->jointList;
  if (!head) return;
  _TBJoint* j = head;
  do {
    if ((j->flags & BJOINTFLAG_ENABLED) && !(j->flags & BJOINTFLAG_SOLVEDELSEWHERE) && !bJointBothBodiesDisabled(j))
      JointForces(sim, j, dt);
    j = j->next;
  } while (j && j != head);
}

void bApplyFastSpringForces(_TBSimulation* sim, float dt) {
  _TBSpring* s = sim->springList;
  const int n = sim->springs;
  for (int i = 0; i < n && s; i++) {
    // Taken before the body of the loop because bSimulationRemoveSpring clears s->next. The count
    // is likewise read once up front, so removals do not cut the pass short and each spring is
    // visited once.
    _TBSpring* next = s->next;
    _TBBody *b1 = s->body1, *b2 = s->body2;
    if (b1 && b2) {
      float p1[4], p2[4], a1[4], a2[4], d[4], u[4];
      Apply33(p1, b1->orientationMatrix, s->bodyP[0]);
      Apply33(p2, b2->orientationMatrix, s->bodyP[1]);
      Add(a1, b1->position, p1);
      Add(a2, b2->position, p2);
      Sub(d, a2, a1);
      Normalise(u, d);
      if (s->restLength != 0) Scale(d, u, Length(d) - s->restLength);
      float F[4];
      Scale(F, d, s->springForce);
      // Compares squares to avoid a root: a force of 5 against maxSquaredForce 16 breaks, since 25
      // exceeds 16. A spring that breaks applies no force in this step.
      if ((s->flags & 0x4) && Dot(F, F) > s->maxSquaredForce) {
        s->flags &= ~0x1u;
        bSimulationRemoveSpring(sim, s);
      } else {
        bBodyApplyForce(b1, 1, F, p1);
        bBodyApplyForce(b2, -1, F, p2);
        if (s->springDamping != 0) {
          float rv[4], v[4];
          RelativeVelocity(sim, b1, b2, a1, rv);
          // Damps the whole velocity along the spring, both stretching and shortening, unlike
          // Damp, which leaves closing motion alone.
          Scale(v, u, Dot(u, rv));
          if (Dot(v, v) > 0) bReduceRelativeVelocity(sim, b1, b2, a1, s->springDamping * dt, v, -1, nullptr);
        }
      }
    }
    s = next;
  }
}

// Returns the flag of the first condition met, or 0 if the joint holds. Axis limits come before
// force limits, and the positive side before the negative. All comparisons are strict, so a value
// exactly at its limit does not break the joint.
int bJointIsBroken(_TBJoint* j) {
  const int f = j->breakFlags;
  for (int k = 0; k < 3; k++) {
    const float d = Dot(j->seperation, j->worldAxis[k]);
    const int pos = BJOINTBREAK_AXIS0POS << (2 * k), neg = BJOINTBREAK_AXIS0NEG << (2 * k);
    if ((f & pos) && d > j->maxDist[k]) return pos;
    if ((f & neg) && d < -j->maxDist[k]) return neg;
  }
  if (!(f & (BJOINTBREAK_MAXFORCE | BJOINTBREAK_MINFORCE))) return 0;
  float F[4];
  Vec(F, j->lastConstraintForce[0], j->lastConstraintForce[1], j->lastConstraintForce[2]);
  const int constrained = 3 - j->dof;
  for (int k = 0; k < 3; k++) {
    const bool isConstrained = k < constrained;
    // Projects out the axes that should not count. With dof 1, FREEONLY removes the parts along
    // axes 0 and 1, and CONSTRAINEDONLY removes the part along axis 2.
    if (((f & BJOINTBREAK_FREEONLY) && isConstrained) || ((f & BJOINTBREAK_CONSTRAINEDONLY) && !isConstrained))
      Mad(F, F, j->worldAxis[k], -Dot(F, j->worldAxis[k]));
  }
  const float f2 = Dot(F, F);
  if ((f & BJOINTBREAK_MAXFORCE) && f2 > j->maxSquaredForce) return BJOINTBREAK_MAXFORCE;
  if ((f & BJOINTBREAK_MINFORCE) && f2 < j->minSquaredForce) return BJOINTBREAK_MINFORCE;
  return 0;
}

// Tests joints that are enabled and not solved elsewhere. The count is read once and next is
// fetched in advance, because breaking a joint can take records out of the list during the walk.
void bCheckJoints(_TBSimulation* sim) {
  _TBJoint* j = sim->jointList;
  const int n = sim->joints;
  for (int i = 0; i < n && j && sim->jointList; i++) {
    _TBJoint* next = j->next;
    const bool test = (j->flags & (BJOINTFLAG_ENABLED | BJOINTFLAG_SOLVEDELSEWHERE)) == BJOINTFLAG_ENABLED &&
                      !bJointBothBodiesDisabled(j) && (j->breakFlags & BJOINTBREAK_BREAKABLE);
    const int r = test ? bJointIsBroken(j) : 0;
    if (r) {
      int skipped = 0;
      _TBJoint* found = NextJointStart(j, &skipped);
      // The remaining records of a broken compound joint are passed over, and they must be counted
      // too, or the loop would run past the end and start again at the head.
      i += skipped;
      next = found;
      bcJointSetFlags(j, BJOINTFLAG_ENABLED, 0);
      // The joint is already disabled when the callback runs. Its flags and simulation are read
      // again afterwards, so the callback may change them but must not free the joint.
      if (j->breakCallback) j->breakCallback(j, r);
      if (j->breakFlags & BJOINTBREAK_DELETE) {
        _TBSimulation* s = j->simulation;
        // The joint must be unlinked before it is deleted, and the successor comes from the
        // removal call, since the one found earlier may no longer be valid.
        if (s) next = bcSimulationRemoveJoint(s, j);
        bcJointDelete(j);
      } else if (j->breakFlags & BJOINTBREAK_REMOVE) {
        if (j->simulation) next = bcSimulationRemoveJoint(j->simulation, j);
      }
    }
    j = next;
  }
}

// Sums how fast the point gains speed along u per unit of force, with the force acting oppositely
// on the two bodies. It is the inverse of the effective mass there; an unmovable body adds
// nothing, and two of them give 0.
float bAccDueToForceAtPoint(_TBBody* b1, _TBBody* b2, const float* point, const float* u) {
  float k = 0, off[4];
  if (Movable(b1)) {
    Sub(off, point, b1->position);
    k += bmotion::AccAlong(b1, off, u);
  }
  if (Movable(b2)) {
    Sub(off, point, b2->position);
    k += bmotion::AccAlong(b2, off, u);
  }
  return k;
}

// Removes a fraction of the given velocity, or of the measured relative velocity when velIn is
// null, by opposite impulses at the point. A negative maxImpulse means no cap, and with velIn
// given that case goes straight to ReduceAlong.
void bReduceRelativeVelocity(_TBSimulation* sim, _TBBody* b1, _TBBody* b2, const float* point, float fraction,
                             const float* velIn, float maxImpulse, const float*) {
  const bool m1 = Movable(b1), m2 = Movable(b2);
  if (velIn && maxImpulse < 0) {
    bmotion::ReduceAlong(b1, b2, m1, m2, point, fraction, velIn);
    return;
  }
  float vel[4];
  if (velIn) {
    Vec(vel, velIn[0], velIn[1], velIn[2]);
  } else if (!m1) {
    // Measured with the bodies swapped when the first cannot move, then negated, so vel still
    // means body1's velocity relative to body2's.
    bGetRelativeVelocity(vel, sim, b2, b1, point, nullptr, nullptr);
    Scale(vel, vel, -1);
  } else {
    bGetRelativeVelocity(vel, sim, b1, b2, point, nullptr, nullptr);
  }
  const float v = Length(vel);
  if (v == 0) return;
  float u[4];
  Scale(u, vel, 1.0f / v);
  const float k = bAccDueToForceAtPoint(b1, b2, point, u);
  // Nothing to do if neither body can respond; this also keeps the division below from dividing by
  // zero.
  if (k * v == 0) return;
  // With fraction 0.5, v = 4 and k = 2 the impulse is 1, which changes the relative velocity by 2,
  // half of it. A cap smaller than that removes less.
  float J = fraction * v / k;
  if (maxImpulse >= 0) J = fmaxf(-maxImpulse, fminf(maxImpulse, J));
  float off[4];
  if (m1) {
    Sub(off, point, b1->position);
    bmotion::ApplyImpulse(b1, -J, u, off);
  }
  if (m2) {
    Sub(off, point, b2->position);
    bmotion::ApplyImpulse(b2, J, u, off);
  }
}

// --- The world's spring list ---

void bSimulationAddSpring(_TBSimulation* sim, _TBSpring* s) {
  // Links s in between the tail and the old head of the circular list, then makes it the new head.
  // The spring must not be in a list already, because its links are overwritten.
  if (_TBSpring* head = sim->springList) {
    s->next = head;
    s->prev = head->prev;
    head->prev->next = s;
    head->prev = s;
  } else {
    s->next = s->prev = s;
  }
  sim->springList = s;
  if (!(s->flags & 0x8)) {
    if (s->springForce == 0) s->springForce = sim->softJointSpring;
    float im = 0;
    for (const _TBBody* b : {s->body1, s->body2})
      if (b && b->collision) im += b->collision->massInverse;
    // Scales the stiffness by the effective mass, so heavy and light pairs respond alike: inverse
    // masses of 0.25 each sum to 0.5 and double springForce. Flag 0x8 keeps the given value
    // unscaled.
    if (im > 0) s->springForce /= im;
  }
  if (!(s->flags & 0x400000)) s->springDamping = sim->softJointDamping;
  sim->springs++;
}

void bSimulationRemoveSpring(_TBSimulation* sim, _TBSpring* s) {
  // A null next marks a spring that is in no list, so removing the same spring twice does nothing.
  if (!s->next || !sim->springList) return;
  bool found = false;
  _TBSpring* x = sim->springList;
  do {
    if (x == s) found = true;
    x = x->next;
  } while (!found && x != sim->springList);
  // The walk confirms that the spring belongs to this simulation; otherwise unlinking it would
  // spoil another list and the count here.
  if (!found) return;
  if (s->next == s) {
    sim->springList = nullptr;
  } else {
    s->prev->next = s->next;
    s->next->prev = s->prev;
    if (sim->springList == s) sim->springList = s->next;
  }
  s->next = s->prev = nullptr;
  // Both bodies are enabled because the force that may have held them at rest is gone.
  if (s->body1) bcBodyEnable(s->body1, 0);
  if (s->body2) bcBodyEnable(s->body2, 0);
  sim->springs--;
}
