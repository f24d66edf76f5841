// Joint limits and settings beyond the kinds: the rotation-cone and twist blocks, wheel steering, the
// soft-spring factors, breakable joints, the coupling to actor nodes, and the edits of an existing
// joint (moving or turning its world end, shifting its anchors, where it is, scaling it).
#include <string.h>

#include "bActor/actor.h"
#include "bActor/actorInstance.h"
#include "bCollision/simulationContact.h"
#include "bKernel/debug.h"
#include "jointInternal.h"

using namespace bjoint;

namespace {

// Angular limits are kept here as distance limits between two points, one carried by each joint
// end, so a cone or twist angle becomes a chord length. The setters fill a parameter block hung on
// the joint, and the later edits must move, turn or scale that block together with the joint's
// anchors. An end without a body stores its points directly in world space, and the geometric
// edits branch on this. A joint can be a run of sub-joints: most edits go to the first one and
// loop over the run, while the wheel steering and the sub-joint helpers work from the pointer they
// are given. The actor functions run both ways, from body poses to an actor node and from a node's
// orientation to torques on the bodies.
_TBJointParamRotationCone* NewCone(void** slot) {
  if (!*slot) {
    *slot = Alloc(sizeof(_TBJointParamEllipticRotationCone));
    if (!*slot) return nullptr;
    memset(*slot, 0, sizeof(_TBJointParamEllipticRotationCone));
  }
  return (_TBJointParamRotationCone*)*slot;
}

/// Fills the first limit point and the limit from the reference direction and the half-angle: a
/// chord of 2 size sin(angle / 2) as an upper bound up to a right angle, else the chord to the
/// reversed direction, 2 size cos(angle / 2), as a lower bound.
void LimitPoint(_TBJointParamRotationCone* c, const _TBJoint* j, const float* axis, float angle) {
  const float size = j->creationSize;
  float limit;
  // With size 1, an angle of 1.0 gives an upper bound of 2 sin(0.5) = 0.959, and an angle of 2.0
  // gives a lower bound of 2 cos(1.0) = 1.081 from the reversed point. Both forms give 1.414 at a
  // right angle, so the limit is continuous there. The switch avoids the range near a half turn,
  // where the chord hardly changes with the angle.
  if (angle <= 1.5707964f) {
    Scale(c->bodyPoint[0], axis, size);
    limit = 2 * size * sinf(angle / 2);
    c->maxDistance = true;
  } else {
    Scale(c->bodyPoint[0], axis, -size);
    limit = 2 * size * cosf(angle / 2);
    c->maxDistance = false;
  }
  Add(c->bodyPoint[0], c->bodyPoint[0], j->bodyP[0]);
  c->distanceLimit = limit;
  c->squaredDistanceLimit = limit * limit;
}

// The block holds its own copy of the spring values, so a later change to the joint's values does
// not reach it; bcJointSetSpringFactors therefore writes both.
void CopySpring(_TBJointParamRotationCone* c, const _TBJoint* j) {
  c->springForce = j->springForce;
  c->springForceFactor = j->springForceFactor;
  c->springDamping = j->springDamping;
  c->springDampingFactor = j->springDampingFactor;
}

/// The twist reference perpendicular to body2's direction, in body1's frame.
void TwistReference(const _TBJoint* j, float* u) {
  float t[4];
  // The double cross product d x (a x d) removes from the axis its part along the direction d,
  // leaving the perpendicular part for a unit d.
  Cross(t, j->worldRotationAxis[1], j->worldDirection);
  Cross(u, j->worldDirection, t);
  // Without body1 the reference stays in world space, which is the frame that end's points use.
  if (j->body1) ToBody(j->body1, u, u);
}

}  // namespace

// Point 0 lies along the cone axis at end 0 and point 1 along body2's direction at end 1, each
// creationSize from its anchor. While the anchors coincide, their distance measures the angle
// between the two directions. A repeated call refills the existing block. If allocation fails the
// flag is cleared again, so it is not left set without a block, and 0 is returned.
int bJointSetRotationCone(_TBJoint* j) {
  j->flags |= BJOINTFLAG_ROTATIONCONE;
  _TBJointParamRotationCone* c = NewCone(&j->paramRot);
  if (!c) {
    j->flags &= ~BJOINTFLAG_ROTATIONCONE;
    return 0;
  }
  Mad(c->bodyPoint[1], j->bodyP[1], j->body2Direction, j->creationSize);
  LimitPoint(c, j, j->body1RotationAxis[0], j->maxAngle[0]);
  // For an end without a body this is already the final world point, since its body point is in
  // world space.
  for (int i = 0; i < 2; i++) Copy4(c->worldPoint[i], c->bodyPoint[i]);
  Vec(c->seperation, 0, 0, 0);
  Vec(c->unitSeperation, 0, 0, 0);
  c->lastConstraintForce = c->lastConstraintImpulse = 0;
  CopySpring(c, j);
  return 1;
}

// Works as the rotation cone does, with body2's up vector against a reference perpendicular to its
// direction, so the chord measures turning about that direction.
int bJointSetLimitedTwist(_TBJoint* j) {
  j->flags |= BJOINTFLAG_TWISTLIMIT;
  _TBJointParamLimitedTwist* c = NewCone(&j->paramTwist);
  if (!c) {
    j->flags &= ~BJOINTFLAG_TWISTLIMIT;
    return 0;
  }
  float u[4];
  TwistReference(j, u);
  Mad(c->bodyPoint[1], j->bodyP[1], j->body2Up, j->creationSize);
  LimitPoint(c, j, u, j->maxTwist);
  for (int i = 0; i < 2; i++) Copy4(c->worldPoint[i], c->bodyPoint[i]);
  c->lastConstraintForce = c->lastConstraintImpulse = 0;
  CopySpring(c, j);
  return 1;
}

// The twist reference depends on body2's current direction, so point 0 has to be rebuilt as that
// direction swings. The length limit depends on the angle and size alone and is left as it is.
void bJointUpdateLimitedTwist(_TBJoint* j) {
  _TBJointParamLimitedTwist* c = (_TBJointParamLimitedTwist*)j->paramTwist;
  if (!c) return;
  float u[4];
  TwistReference(j, u);
  // The sign must match the side LimitPoint chose: an upper bound uses the reference itself, a
  // lower bound its reverse.
  Scale(c->bodyPoint[0], u, c->maxDistance ? j->creationSize : -j->creationSize);
  Add(c->bodyPoint[0], c->bodyPoint[0], j->bodyP[0]);
  if (!j->body1) Copy4(c->worldPoint[0], c->bodyPoint[0]);
}

// Expects the wheel's first sub-joint, because the steering block is read from it and joint[2] is
// indexed from it. The angle is absolute: the anchor is computed afresh from centralOffset, so
// setting 0.5 twice gives the same result as setting it once.
void bcJointSetWheelAngle(_TBJoint* joint, float angle) {
  _TBJointImplementationParamWheel* w = (_TBJointImplementationParamWheel*)joint->param;
  if (!w) return;
  const float s = sinf(angle / 2);
  // An axis-angle quaternion uses the half angle; steerAxis must have unit length for it to be a
  // pure rotation.
  const float q[4] = {w->steerAxis[0] * s, w->steerAxis[1] * s, w->steerAxis[2] * s, cosf(angle / 2)};
  TBMatrix m;
  bmVanillaQuatToMatrix(m, q);
  Apply33(joint[2].bodyP[0], m, w->centralOffset);
  initJointWorldSpaceVectors(&joint[2]);
}

void bcJointSetSpringFactors(_TBJoint* joint, float linearForce, float linearDamping, float rotForce, float rotDamping,
                             float twistForce, float twistDamping) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) {
    _TBJoint* j = &first[i];
    // The linear values decide for the whole group. A zero linearForce leaves the cone, plane and
    // twist force factors alone too, while a non-zero one writes rotForce and twistForce even when
    // they are zero. Damping follows the same rule.
    const bool force = linearForce != 0, damping = linearDamping != 0;
    if (force) j->springForceFactor = linearForce;
    if (damping) j->springDampingFactor = linearDamping;
    if ((j->flags & BJOINTFLAG_TWISTLIMIT) && j->paramTwist) {
      _TBJointParamLimitedTwist* t = (_TBJointParamLimitedTwist*)j->paramTwist;
      if (force) t->springForceFactor = twistForce;
      if (damping) t->springDampingFactor = twistDamping;
    }
    // Cone and plane limits share the paramRot slot, so the flag has to pick the type before the
    // cast.
    if ((j->flags & BJOINTFLAG_ROTATIONCONE) && j->paramRot) {
      _TBJointParamRotationCone* c = (_TBJointParamRotationCone*)j->paramRot;
      if (force) c->springForceFactor = rotForce;
      if (damping) c->springDampingFactor = rotDamping;
    } else if ((j->flags & BJOINTFLAG_ROTATIONPLANES) && j->paramRot) {
      _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)j->paramRot;
      if (force) p->springForceFactor = rotForce;
      if (damping) p->springDampingFactor = rotDamping;
    }
  }
}

// Break settings are stored on the first sub-joint whichever one is passed in. A second call
// replaces the earlier flags, limits and callback.
void bcJointMakeBreakable(_TBJoint* joint, int flags, float maxForce, float minForce, TBJointBreakCallback callback) {
  _TBJoint* j = bJointGetFirst(joint);
  j->breakCallback = callback;
  // The axis bits name the free axes from the first: with dof free axes they are the last dof ones.
  auto move = [&flags](int from, int to) {
    if (flags & from) flags = (flags & ~from) | to;
  };
  if (j->dof == 1) {
    move(BJOINTBREAK_AXIS0POS, BJOINTBREAK_AXIS2POS);
    move(BJOINTBREAK_AXIS0NEG, BJOINTBREAK_AXIS2NEG);
  } else if (j->dof == 2) {
    // Axis 1 must move to 2 before axis 0 moves to 1. In the other order a bit for axis 0 would be
    // carried on to axis 2, and the two axes would merge.
    move(BJOINTBREAK_AXIS1POS, BJOINTBREAK_AXIS2POS);
    move(BJOINTBREAK_AXIS1NEG, BJOINTBREAK_AXIS2NEG);
    move(BJOINTBREAK_AXIS0POS, BJOINTBREAK_AXIS1POS);
    move(BJOINTBREAK_AXIS0NEG, BJOINTBREAK_AXIS1NEG);
  }
  j->breakFlags = flags | BJOINTBREAK_BREAKABLE;
  // Stored squared, so 10 becomes 100, and the sign of the given force is lost.
  j->maxSquaredForce = maxForce * maxForce;
  j->minSquaredForce = minForce * minForce;
}

// --- Actor coupling ---

namespace {

/// The actor node of body2 that a joint drives, or NULL.
_TBActorNodeInstance* DrivenNode(const _TBBody* body2, _TBActorInstance** instance) {
  // The instance is written before the node is chosen, and the node itself can still be null, so
  // callers test the returned node.
  const _TBBodyActorData* a = body2 ? body2->actorData : nullptr;
  if (!a || !a->actorInstance) return nullptr;
  const _TBActor* actor = a->actorInstance->actor;
  *instance = a->actorInstance;
  return (actor && (actor->flags & 0x1)) ? a->node2 : a->node1;
}

// For a unit quaternion the conjugate is the inverse rotation.
void Conjugate(float* out, const float* q) { Set4(out, -q[0], -q[1], -q[2], q[3]); }

/// The node's position in the actor's first animation frame (0 without position keys).
void RestPosition(const _TBActorInstance* instance, const _TBActorNodeInstance* node, float* out) {
  // Zeroed first, so each early return below leaves a usable zero position.
  Vec(out, 0, 0, 0);
  _TBActorNode* an = node->actorNode;
  if (!instance->actor || !an) return;
  int frame = 0;
  _TBActorAnimSegment* seg = baGetFirstFrame(instance->actor, &frame);
  if (!seg || an->nodeIndex < 0 || an->nodeIndex >= seg->noofNodes) return;
  _TBActorAnimNode* rec = seg->animNode[an->nodeIndex];
  if (!rec || !rec->positionKeys || !rec->noofPositionKeys) return;
  bEvalAnimTrack3(out, &an->positionQuantisationNode, rec->noofPositionKeys, rec->positionKeys, frame);
  out[3] = 1.0f;
}

}  // namespace

// Writes body2's orientation relative to body1 into the driven node, and its offset too if a
// position or separation flag is set. A missing body is replaced by the joint's static body.
void bJointUpdateActorNodes(_TBJoint* j, float) {
  _TBBody* b1 = j->body1 ? j->body1 : j->staticBody;
  _TBBody* b2 = j->body2 ? j->body2 : j->staticBody;
  if (!b1 || !b2 || !(j->flags & BJOINTFLAG_ACTORDRIVEN)) return;
  _TBActorInstance* instance = nullptr;
  _TBActorNodeInstance* node = DrivenNode(b2, &instance);
  if (!node) return;
  float c1[4], rel[4];
  Conjugate(c1, b1->orientation);
  bmVanillaQuatMultiply(rel, b2->orientation, c1);
  const float* f = j->actorAngleFactors;
  // Factors of one skip the trip through Euler angles. With factors 1, 0.5, 1 the y angle is
  // halved and the others are kept.
  if (f[0] != 1 || f[1] != 1 || f[2] != 1) {
    TBMatrix m;
    bmVanillaQuatToMatrix(m, rel);
    float x, y, z;
    bmVanillaMatFactorZXY(m, &x, &y, &z);
    bmVanillaMatZXYRotation(m, x * f[0], y * f[1], z * f[2]);
    bmVanillaMatrixToQuat(rel, m);
  }
  Copy4(node->animState.orientation, rel);
  node->flags |= 0x80;
  instance->flags |= 4;
  if (!(j->flags & (BJOINTFLAG_ACTORPOSITION | BJOINTFLAG_ACTORSEPARATION))) return;
  float p1[4], p2[4], d[4];
  bJointGetWorldPosition(j, p1, 0, 0);
  bJointGetWorldPosition(j, p2, 1, 0);
  Sub(d, p2, p1);
  // Takes the joint's separation and the difference of the two bodies' motion out of the anchor
  // offset before it is turned into body1's frame.
  if (j->flags & BJOINTFLAG_ACTORSEPARATION)
    for (int k = 0; k < 3; k++) d[k] -= j->seperation[k] + b2->motion[k] - b1->motion[k];
  bmVanillaQuatRotateVector2(d, c1, d);
  // A scaled system's actor is drawn at its scale: the offset goes to the node unscaled.
  const _TBSimulationSystem* system = b1->system;
  // An offset of 4 in a system of scale 2 reaches the node as 2; the zero test guards the
  // division.
  if (system && (system->flags & BSIMSYSTEMFLAG_SCALED) && system->scale != 0)
    for (int k = 0; k < 3; k++) d[k] /= system->scale;
  float rest[4];
  RestPosition(instance, node, rest);
  // The offset is added to the rest position because animState.position is overwritten as a whole.
  Vec(node->animState.position, rest[0] + d[0], rest[1] + d[1], rest[2] + d[2]);
}

// The reverse of bJointUpdateActorNodes: the node's orientation is the target, and the bodies are
// torqued towards it. Both bodies must exist, as the torque is shared between them.
void bJointForceFromActorNodes(_TBJoint* j) {
  if (!(j->flags & BJOINTFLAG_ENABLED) || !j->body1 || !j->body2) return;
  _TBActorInstance* instance = nullptr;
  const _TBActorNodeInstance* node = DrivenNode(j->body2, &instance);
  if (!node) return;
  float c1[4], rel[4], crel[4], err[4], acc[4], torque[4];
  Conjugate(c1, j->body1->orientation);
  bmVanillaQuatMultiply(rel, j->body2->orientation, c1);
  Conjugate(crel, rel);
  bmVanillaQuatMultiply(err, node->animState.orientation, crel);
  // The vector part of the error quaternion is the rotation axis times the sine of half the angle,
  // so an error of 0.2 about x gives about 0.0998 in x. It vanishes when the pose matches the
  // node.
  ToWorld(j->body1, acc, err);
  Scale(acc, acc, bcBlendForce);
  bBodyGetTorqueToProduceRelativeAngAcc(j->body2, j->body1, torque, acc);
  bBodyApplyWorldTorque(j->body2, torque);
  // The opposite torque on body1 leaves the pair without a net torque.
  const float neg[4] = {-torque[0], -torque[1], -torque[2], 1};
  bBodyApplyWorldTorque(j->body1, neg);
}

// --- Geometric edits ---

void bJointMoveInWorld(_TBJoint* joint, const float* offset) {
  _TBJoint* j = bJointGetFirst(joint);
  if (!j->body1 && !j->body2) bJointAdjustOffsets(j, offset, offset);
  else if (!j->body1) bJointAdjustOffsets(j, offset, nullptr);
  else if (!j->body2) bJointAdjustOffsets(j, nullptr, offset);
}

// Each shift is in the frame of its own end, and a null shift leaves that end alone. Sub-joints
// marked direction-only or relative keep their anchors.
void bJointAdjustOffsets(_TBJoint* joint, const float* shift1, const float* shift2) {
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  const float* shift[2] = {shift1, shift2};
  for (int i = 0; i < n; i++) {
    _TBJoint* j = &first[i];
    if (j->flags & (BJOINTFLAG_DIRECTIONONLY | BJOINTFLAG_RELATIVE)) continue;
    for (int end = 0; end < 2; end++) {
      if (!shift[end]) continue;
      Add(j->bodyP[end], j->bodyP[end], shift[end]);
      const _TBBody* b = end ? j->body2 : j->body1;
      _TBJointParamRotationCone* blocks[2] = {
          (j->flags & BJOINTFLAG_ROTATIONCONE) ? (_TBJointParamRotationCone*)j->paramRot : nullptr,
          (j->flags & BJOINTFLAG_TWISTLIMIT) ? (_TBJointParamRotationCone*)j->paramTwist : nullptr};
      for (_TBJointParamRotationCone* c : blocks) {
        if (!c) continue;
        // The limit point moves by the same amount as its anchor, so the vector between them, and
        // with it the limit angle, is kept.
        Add(c->bodyPoint[end], c->bodyPoint[end], shift[end]);
        ToWorld(b, c->worldPoint[end], c->bodyPoint[end]);
      }
    }
  }
  // World vectors are rebuilt after all the anchors in the run have been shifted.
  for (int i = 0; i < n; i++) initJointWorldSpaceVectors(&first[i]);
}

namespace {
/// p carried by the combined transform: its 3 x 3 part, then its translation row.
void MoveBy(float* out, const TBMatrix combined, const float* p) {
  Apply33(out, combined, p);
  for (int k = 0; k < 3; k++) out[k] += combined[3][k];
}
}  // namespace

// Turns the world end: end 1 if body1 exists, else end 0. The caller must have ruled out joints
// with two bodies. Directions take the rotation R alone, while points take the combined transform
// with its translation.
void SubJointRotateInWorld(_TBJoint* j, const TBMatrix R, const TBMatrix combined) {
  _TBJointParamRotationCone* blocks[2] = {
      (j->flags & BJOINTFLAG_ROTATIONCONE) ? (_TBJointParamRotationCone*)j->paramRot : nullptr,
      (j->flags & BJOINTFLAG_TWISTLIMIT) ? (_TBJointParamRotationCone*)j->paramTwist : nullptr};
  const int end = j->body1 ? 1 : 0;
  if (end == 0) {
    for (int i = 0; i < 3; i++) {
      Apply33(j->body1Axis[i], R, j->body1Axis[i]);
      Apply33(j->worldAxis[i], R, j->worldAxis[i]);
      Apply33(j->body1RotationAxis[i], R, j->body1RotationAxis[i]);
      Apply33(j->worldRotationAxis[i], R, j->worldRotationAxis[i]);
    }
    Apply33(j->forceDirection, R, j->forceDirection);
    Apply33(j->torqueAxis, R, j->torqueAxis);
  } else {
    Apply33(j->body2Direction, R, j->body2Direction);
    Apply33(j->body2Up, R, j->body2Up);
    Apply33(j->worldDirection, R, j->worldDirection);
    Apply33(j->worldUp, R, j->worldUp);
  }
  MoveBy(j->bodyP[end], combined, j->bodyP[end]);
  // The world end has no body frame, so its body and world points must stay equal.
  Copy4(j->worldP[end], j->bodyP[end]);
  for (_TBJointParamRotationCone* c : blocks) {
    if (!c) continue;
    MoveBy(c->bodyPoint[end], combined, c->bodyPoint[end]);
    Copy4(c->worldPoint[end], c->bodyPoint[end]);
  }
}

void bJointRotateInWorld(_TBJoint* joint, const float* rotation, const float* centre) {
  _TBJoint* first = bJointGetFirst(joint);
  if (first->body1 && first->body2) return;
  TBMatrix R, C;
  bmVanillaQuatToMatrix(R, rotation);
  // C(p) = R (p - centre) + centre: R with the translation centre - R centre.
  memcpy(C, R, sizeof(TBMatrix));
  // A null centre leaves the translation at zero, which rotates about the world origin. For a half
  // turn about z with centre (1, 0, 0), R centre is (-1, 0, 0) and the translation is (2, 0, 0),
  // so the centre maps to itself and (3, 0, 0) goes to (-1, 0, 0).
  C[3][0] = C[3][1] = C[3][2] = 0;
  if (centre) {
    float rc[4];
    Apply33(rc, R, centre);
    for (int k = 0; k < 3; k++) C[3][k] = centre[k] - rc[k];
  }
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) SubJointRotateInWorld(&first[i], R, C);
}

// Chooses between the given sub-joint's own anchor and the position of the whole joint, which for
// a hinge is the midpoint of its first two sub-joints.
void bJointGetWorldPosition(const _TBJoint* joint, float* pos, int body, int useSubJoint) {
  float p[4];
  const _TBJoint* j = joint;
  if (useSubJoint) {
    Copy4(p, j->worldP[body]);
  } else {
    j = bJointGetFirst(const_cast<_TBJoint*>(joint));
    if (j->type == EBJOINT_HINGE || j->type == EBJOINT_LIMITEDHINGE) {
      for (int k = 0; k < 3; k++) p[k] = (j[0].worldP[body][k] + j[1].worldP[body][k]) / 2;
      p[3] = 0;
    } else {
      Copy4(p, j->worldP[body]);
    }
  }
  const _TBBody* b = body ? j->body2 : j->body1;
  if (b) {
    // On an end with a body, worldP is an offset from the body's position: a body at x = 10 with
    // worldP x = 1 gives 11. Without a body it is already the position.
    for (int k = 0; k < 3; k++) pos[k] = b->position[k] + p[k];
  } else {
    Copy4(pos, p);
  }
}

namespace {
/// Scales one sub-joint about the world positions P of the joint's two ends.
void ScaleSubJoint(_TBJoint* j, float s, const float (*P)[4]) {
  // A body end scales about its body's origin, a world end about P. With s = 2, a body offset of 1
  // becomes 2, while a world point at 6 with P at 5 becomes 7.
  auto scaleEnd = [&](float* bodyPoint, float* worldPoint, int end) {
    const _TBBody* b = end ? j->body2 : j->body1;
    if (b) {
      for (int k = 0; k < 3; k++) bodyPoint[k] *= s, worldPoint[k] *= s;
    } else {
      for (int k = 0; k < 3; k++) worldPoint[k] = P[end][k] + (worldPoint[k] - P[end][k]) * s;
      Copy4(bodyPoint, worldPoint);
    }
  };
  for (int end = 0; end < 2; end++) scaleEnd(j->bodyP[end], j->worldP[end], end);
  for (int k = 0; k < 3; k++) j->staticBodyP[k] *= s, j->maxDist[k] *= s;
  j->restLength *= s;
  j->creationSize *= s;
  // Stiffness is divided while lengths are multiplied, so their product stays the same: 10 at
  // length 1 becomes 5 at length 2. The scale must therefore not be zero.
  j->springForce /= s;
  j->springForceFactor /= s;
  j->suspensionForce /= s;
  _TBJointParamRotationCone* blocks[2] = {
      (j->flags & BJOINTFLAG_ROTATIONCONE) ? (_TBJointParamRotationCone*)j->paramRot : nullptr,
      (j->flags & BJOINTFLAG_TWISTLIMIT) ? (_TBJointParamRotationCone*)j->paramTwist : nullptr};
  for (_TBJointParamRotationCone* c : blocks) {
    if (!c) continue;
    for (int end = 0; end < 2; end++) scaleEnd(c->bodyPoint[end], c->worldPoint[end], end);
    // The limit grows with creationSize, which keeps the angle it stands for; the square is
    // recomputed to stay in step.
    c->distanceLimit *= s;
    c->squaredDistanceLimit = c->distanceLimit * c->distanceLimit;
    c->springForce /= s;
    c->springForceFactor /= s;
  }
  // The wheel block is scaled once, through the first sub-joint. Otherwise the next
  // bcJointSetWheelAngle would write back an anchor of the old size.
  if (j->type == EBJOINT_WHEEL && (j->flags & BJOINTFLAG_FIRST) && j->param) {
    _TBJointImplementationParamWheel* w = (_TBJointImplementationParamWheel*)j->param;
    for (int k = 0; k < 3; k++) w->centralOffset[k] *= s;
  }
}
}  // namespace

// The centres are taken from the whole joint as it stands at this call, even though one sub-joint
// is scaled.
void bJointScaleSubJoint(_TBJoint* j, float s) {
  float P[2][4];
  bJointGetWorldPosition(j, P[0], 0, 0);
  bJointGetWorldPosition(j, P[1], 1, 0);
  ScaleSubJoint(j, s, P);
}

void bcJointScale(_TBJoint* joint, float s) {
  if (s == 1.0f || joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  // The ends' positions before any sub-joint moves: a hinge's is the middle of its first two.
  float P[2][4];
  // With hinge points at 0 and 2 on a world end and s = 2, the fixed centre 1 gives -1 and 3.
  // Taking the centre again after the first move would give 0.5 and send the second point to 3.5.
  bJointGetWorldPosition(first, P[0], 0, 0);
  bJointGetWorldPosition(first, P[1], 1, 0);
  for (int i = 0; i < n; i++) ScaleSubJoint(&first[i], s, P);
}
