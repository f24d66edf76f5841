// Joints: preparing sub-joints, their world-orientation copies, finding the joint a record belongs to,
// the common operations (flags, name, friction, motors), deletion and the creation entry point.
#include <string.h>

#include "bCollision/simulation.h"
#include "bKernel/debug.h"
#include "jointInternal.h"

using namespace bjoint;

// Sets up, changes and deletes joints, each held as a run of consecutive _TBJoint records, one per
// sub-joint, whose length follows from type and flags. Setters for flags, friction and system type
// accept any record of the run, step back to the first and loop over the count. initJoint fills
// one record and may allocate the whole run, which bcJointDelete later frees unless the caller
// owns the storage. Vectors are kept in the bodies' frames; the world copies are derived from them
// and go stale once a body turns.
float bcBlendForce = 1000.0f;

namespace bjoint {

// Gives two directions at right angles to v and to each other. P comes from crossing v with the z
// axis, which vanishes when v is vertical, so that case gets the x and y axes instead. Q is not
// normalised: it has the length of v, so v must be a unit vector for Q to be one.
void Perp(const float* v, float* P, float* Q) {
  if (v[0] == 0 && v[1] == 0) {
    Vec(P, 1, 0, 0);
    Vec(Q, 0, 1, 0);
    return;
  }
  const float z[4] = {0, 0, 1, 1};
  float c[4];
  Cross(c, z, v);
  Normalise(P, c);
  Cross(Q, P, v);
}

void TurnAbout(float* out, const float* v, const float* axis, float angle) {
  // The maths library's sense of a turn: v times the matrix of the quaternion (axis sin, cos) of the
  // half-angle, the same turn wheel steering applies.
  const float s = sinf(angle / 2);
  // The axis must have unit length, or this is not a unit quaternion and the result is not a pure
  // turn.
  const float q[4] = {axis[0] * s, axis[1] * s, axis[2] * s, cosf(angle / 2)};
  bmVanillaQuatRotateVector2(out, q, v);
}

// Goes from body1's frame to body2's by way of the world.
void Carry(const _TBBody* body1, const _TBBody* body2, float* out, const float* v) {
  float w[4];
  ToWorld(body1, w, v);
  ToBody(body2, out, w);
}

void FreeBlocks(_TBJoint* j) {
  if (j->param) bkHeapFree(j->param);
  if (j->paramRot) bkHeapFree(j->paramRot);
  if (j->paramTwist) bkHeapFree(j->paramTwist);
  // Clearing the pointers lets a second call pass harmlessly, which matters for caller storage
  // that outlives the joint.
  j->param = j->paramRot = j->paramTwist = nullptr;
}

// The count comes from the caller and not from the type and flags. The blocks go first because
// their pointers live in the records, and one free covers the run, since initJoint allocates it as
// a single block.
void Abandon(_TBJoint* first, int count) {
  for (int i = 0; i < count; i++) FreeBlocks(&first[i]);
  if (!(first->flags & BJOINTFLAG_CALLERSTORAGE)) bkHeapFree(first);
}

}  // namespace bjoint

// With a null joint this allocates room for count records but fills in the first alone; the others
// need their own call with their address passed in. Those calls mark them as caller storage, so
// the first record's flag is the one that tells who owns the run.
_TBJoint* initJoint(_TBJoint* joint, _TBBody* body1, _TBBody* body2, const float* off1, const float* off2, int flags,
                    void* userContext, int count) {
  unsigned int f = (unsigned int)flags | BJOINTFLAG_FRICTIONLESS;
  if (joint) {
    f |= BJOINTFLAG_CALLERSTORAGE;
  } else {
    joint = (_TBJoint*)Alloc((unsigned int)(count > 0 ? count : 1) * sizeof(_TBJoint));
    if (!joint) return nullptr;
  }
  memset(joint, 0, sizeof(*joint));
  joint->body1 = body1;
  joint->body2 = body2;
  joint->flags = f;
  for (int i = 0; i < 2; i++) Vec(joint->worldP[i], 0, 0, 0);
  for (int i = 0; i < 3; i++) {
    Vec(joint->body1Axis[i], 0, 0, 0);
    Vec(joint->body1RotationAxis[i], 0, 0, 0);
    Vec(joint->worldRotationAxis[i], 0, 0, 0);
  }
  float* zeros[] = {joint->body2Direction, joint->body2Up,        joint->worldDirection, joint->worldUp,
                    joint->lastConstraintForce, joint->lastConstraintImpulse, joint->staticBodyP,
                    joint->seperation, joint->unitSeperation, joint->forceDirection, joint->torqueAxis};
  for (float* z : zeros) Vec(z, 0, 0, 0);
  if (off1) Vec(joint->bodyP[0], off1[0], off1[1], off1[2]);
  else Vec(joint->bodyP[0], 0, 0, 0);
  if (off2) Vec(joint->bodyP[1], off2[0], off2[1], off2[2]);
  else Vec(joint->bodyP[1], 0, 0, 0);
  // Zeroed limits would lock the joint, so each starts out as unlimited.
  joint->maxAngle[0] = joint->maxAngle[1] = kNoLimit;
  for (int k = 0; k < 3; k++) joint->maxDist[k] = kNoLimit;
  joint->maxTwist = kNoLimit;
  joint->springForceFactor = joint->springDampingFactor = 1.0f;
  for (int k = 0; k < 3; k++) joint->actorAngleFactors[k] = 1.0f;
  joint->context = userContext;
  joint->creationSize = bJointSize;
  return joint;
}

// Turns the body-frame vectors by the bodies' orientations without adding positions, so worldP is
// an offset from the body's position in world orientation. For a missing body the vectors are
// taken as world ones already and copied.
void initJointWorldSpaceVectors(_TBJoint* j) {
  if (_TBBody* b1 = j->body1) {
    Apply33(j->worldP[0], b1->orientationMatrix, j->bodyP[0]);
    for (int i = 0; i < 3; i++) {
      // With this flag body1Axis is given in world terms and must not turn with the body; the
      // rotation axes below still do.
      if (j->flags & BJOINTFLAG_WORLDAXES) Copy4(j->worldAxis[i], j->body1Axis[i]);
      else Apply33(j->worldAxis[i], b1->orientationMatrix, j->body1Axis[i]);
      Apply33(j->worldRotationAxis[i], b1->orientationMatrix, j->body1RotationAxis[i]);
    }
  } else {
    Copy4(j->worldP[0], j->bodyP[0]);
    for (int i = 0; i < 3; i++) {
      Copy4(j->worldAxis[i], j->body1Axis[i]);
      Copy4(j->worldRotationAxis[i], j->body1RotationAxis[i]);
    }
    j->flags |= BJOINTFLAG_WORLDAXES;
  }
  if (_TBBody* b2 = j->body2) {
    Apply33(j->worldP[1], b2->orientationMatrix, j->bodyP[1]);
    Apply33(j->worldDirection, b2->orientationMatrix, j->body2Direction);
    Apply33(j->worldUp, b2->orientationMatrix, j->body2Up);
  } else {
    Copy4(j->worldP[1], j->bodyP[1]);
    Copy4(j->worldDirection, j->body2Direction);
    Copy4(j->worldUp, j->body2Up);
  }
}

void bJointSetupWorldSpaceVectors(_TBJoint* joint) {
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) initJointWorldSpaceVectors(&first[i]);
}

// The count must match the records laid out at creation, as loops and bJointGetFirst rely on it.
// For some types a flag decides: a wheel has 4 records with its suspension spring and 3 without.
int bJointGetNoof(const _TBJoint* j) {
  const bool limited = (j->flags & BJOINTFLAG_LIMITED) != 0;
  switch (j->type) {
    case EBJOINT_LIMITEDPRISMATIC: return limited ? 2 : 3;
    case EBJOINT_WHEEL: return (j->flags & BJOINTFLAG_SUSPENSIONSPRING) ? 4 : 3;
    case EBJOINT_SPRUNGPRISMATIC: return limited ? 3 : 4;
    case EBJOINT_TWISTABLEPLANAR:
    case EBJOINT_FIXED:
    case EBJOINT_PRISMATIC:
    case EBJOINT_SPRUNGHINGE: return 3;
    case EBJOINT_TWISTINGHINGE:
    case EBJOINT_LIMITEDHINGE:
    case EBJOINT_SLIDINGHINGE:
    case EBJOINT_FIXEDORIENTATION:
    case EBJOINT_HINGE: return 2;
    default: return 1;
  }
}

_TBJoint* bJointGetFirst(_TBJoint* joint) {
  const int n = bJointGetNoof(joint);
  _TBJoint* j = joint;
  // Steps back at most n - 1 records, so from the second record of a hinge (n = 2) it takes one
  // step. The records must be contiguous and agree on type and on the flags that set the count.
  for (int i = 0; i < n - 1 && !(j->flags & BJOINTFLAG_FIRST); i++) j--;
  return j;
}

void bcJointSetFlags(_TBJoint* joint, unsigned int mask, unsigned int values) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  const unsigned int before = first->flags;
  // Bits outside the mask are kept: flags 0110 with mask 0011 and values 0001 become 0101.
  first->flags = (first->flags & ~mask) | (values & mask);
  // The actor-driven bit is held on the first record alone, so it is masked out for the rest.
  const unsigned int rest = mask & ~BJOINTFLAG_ACTORDRIVEN;
  for (int i = 1; i < n; i++) first[i].flags = (first[i].flags & ~rest) | (values & rest);
  // A change of the enabled bit in either direction enables both bodies, so that sleeping ones
  // respond to the joint's coming or going.
  if ((mask & BJOINTFLAG_ENABLED) && ((before ^ first->flags) & BJOINTFLAG_ENABLED)) {
    if (first->body1) bcBodyEnable(first->body1, 0);
    if (first->body2) bcBodyEnable(first->body2, 0);
  }
}

void bcJointSetName(_TBJoint* joint, unsigned int crc) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  bJointGetFirst(joint)->crc = crc;
}

void bJointSetSystem(_TBJoint* joint, int systemType) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) first[i].systemType = systemType;
}

void bcJointSetFriction(_TBJoint* joint, float angularFriction, float linearFriction) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  const bool none = angularFriction == 0 && linearFriction == 0;
  for (int i = 0; i < n; i++) {
    first[i].linearFriction = linearFriction;
    first[i].angularFriction = angularFriction;
    // The flag must agree with the two values on every record: set when both are zero, cleared
    // when either is not.
    if (none) first[i].flags |= BJOINTFLAG_FRICTIONLESS;
    else first[i].flags &= ~BJOINTFLAG_FRICTIONLESS;
  }
}

void bcJointSetTorque(_TBJoint* joint, float torque) { joint->currentTorque = torque; }

// The torque axis is in body1's frame. Body1 takes the torque there and body2 takes its opposite
// in world terms, so the pair gains no net torque.
void bJointApplyTorque(_TBJoint* joint, float torque) {
  _TBJoint* j = bJointGetFirst(joint);
  float t[4], w[4];
  Scale(t, j->torqueAxis, torque);
  if (j->body1) {
    bBodyApplyTorque(j->body1, t);
    ToWorld(j->body1, w, t);
  } else {
    // Without body1 the axis counts as a world direction.
    Copy4(w, t);
  }
  if (j->body2) {
    const float neg[4] = {-w[0], -w[1], -w[2], 1};
    bBodyApplyWorldTorque(j->body2, neg);
  }
}

// A positive force pushes body2 along the direction and body1 against it, at the joint's points.
// These come from worldP, which must be up to date with the bodies' orientations.
void bJointApplyForce(_TBJoint* joint, float force) {
  _TBJoint* j = bJointGetFirst(joint);
  float dir[4];
  ToWorld(j->body1, dir, j->forceDirection);
  if (j->body1) bBodyApplyForce(j->body1, -force, dir, j->worldP[0]);
  if (j->body2) bBodyApplyForce(j->body2, force, dir, j->worldP[1]);
}

// A missing body counts as asleep, so a joint to the world depends on its one body.
int bJointBothBodiesDisabled(const _TBJoint* j) {
  return (!j->body1 || Asleep(j->body1)) && (!j->body2 || Asleep(j->body2));
}

void bJointRemoveTempNoConstraintFlag(_TBJoint* joint) { joint->flags &= ~BJOINTFLAG_TEMPNOCONSTRAINT; }

// Picks two axes at right angles to the given one from the arm r, which runs from the joint point
// to body2's origin, or to body1's when there is no body2. axis2Out is normal to the plane of arm
// and axis, and axis1Out lies in that plane. The axis should have unit length, as axis1Out is not
// normalised.
void bJointGetSensibleAxes(const _TBBody* body1, const _TBBody* body2, const float* off1, const float* off2,
                           const float* axis, float* axis1Out, float* axis2Out) {
  float r[4];
  if (body2) {
    const float neg[4] = {-off2[0], -off2[1], -off2[2], 1};
    float w[4];
    ToWorld(body2, w, neg);
    ToBody(body1, r, w);
  } else {
    Vec(r, -off1[0], -off1[1], -off1[2]);
  }
  float a2[4];
  Cross(a2, r, axis);
  // An arm along the axis, or of no length, defines no plane, so a pair is built from the axis
  // alone, as Perp does.
  if (a2[0] == 0 && a2[1] == 0 && a2[2] == 0) {
    if (axis[0] == 0 && axis[1] == 0) {
      Vec(axis1Out, 1, 0, 0);
      Vec(axis2Out, 0, 1, 0);
    } else {
      const float z[4] = {0, 0, 1, 1};
      float c[4];
      Cross(c, z, axis);
      Normalise(axis1Out, c);
      Cross(axis2Out, axis1Out, axis);
    }
    return;
  }
  Normalise(axis2Out, a2);
  Cross(axis1Out, axis, axis2Out);
}

void bcJointDelete(_TBJoint* joint) {
  if (joint->type == EBJOINT_FASTSPRING) return;
  _TBJoint* first = bJointGetFirst(joint);
  // The simulation must let go of the joint while its records and blocks still exist.
  if (first->simulation) bcSimulationRemoveJoint(first->simulation, first);
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) FreeBlocks(&first[i]);
  // Caller storage cannot be freed here, so it is marked as deleted instead.
  if (first->flags & BJOINTFLAG_CALLERSTORAGE) first->flags |= BJOINTFLAG_DELETED;
  else bkHeapFree(first);
}
