// The joint node: its record, the joint's parameters by kind, and rigid or soft solving by the camera's
// distance.
#include "frRuntime/CFWorldNodeJoint.h"

#include <float.h>
#include <string.h>

#include "bCollision/simulationContact.h"
#include "bKernel/debug.h"
#include "bMaths/quat.h"
#include "feCore/CFCamera.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldNodeSimulationObject.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/CFWorldNodeSimulation.h"
#include "fSimRecordReader.h"

namespace {

const float kDegToRad = 0.017453292f;

bool ValidAxis(int a) { return a >= 0 && a <= 2; }

bool IsPlanar(EBJointType t) { return t == EBJOINT_PLANAR || t == EBJOINT_TWISTABLEPLANAR; }

/// A pair of limits in degrees into radians; 0 and 0 is no limit.
void ReadAnglePair(FSimRecordReader& r, float* lo, float* hi, const char* loName, const char* hiName) {
  *lo = r.Float(loName) * kDegToRad;
  *hi = r.Float(hiName) * kDegToRad;
  // Both values must be zero: 0 and 90 remain real limits of 0 and about 1.571 radians. FLT_MAX is
  // also the constructor's default for these limits.
  if (*lo == 0.0f && *hi == 0.0f) *lo = *hi = FLT_MAX;
}

/// The body of an object a joint hangs on: the object's body, or the named (else first) body of its
/// system; null for the world or an object without one.
_TBBody* BodyOf(CFWorldNodeSimulationObject* o, unsigned int systemNodeCRC) {
  if (!o) return nullptr;
  if (o->simObjectType == EFSIMOBJECT_SYSTEM) {
    _TBSimulationSystem* s = o->system;
    if (!s || s->noofBodies <= 0 || !s->body) return nullptr;
    if (systemNodeCRC)
      for (int i = 0; i < s->noofBodies; ++i)
        if (s->body[i] && s->body[i]->crc == systemNodeCRC) return s->body[i];
    return s->body[0];
  }
  return o->body;
}

// Turns a local axis, given by its index, into a direction under the orientation. An index outside
// 0..2 would give a zero vector, so CreateJoint checks the indices first.
void Axis(float* v, int index, const float* orientation) {
  const float unit[4] = {index == 0 ? 1.0f : 0.0f, index == 1 ? 1.0f : 0.0f, index == 2 ? 1.0f : 0.0f, 1.0f};
  bmVanillaQuatRotateVector2(v, orientation, unit);
  v[3] = 1.0f;
}

// Copies all four components, so each vector fills four slots of the parameter array and the next
// value starts four places on.
void Put(float* p, int at, const float* v) { memcpy(&p[at], v, sizeof(TBVector)); }

}  // namespace

// The defaults are a complete set: three valid, different axes and no angle limits.
// InitialiseFromStructure relies on them for whatever it does not set. The joint itself is made
// later, by CreateJoint.
CFWorldNodeJoint::CFWorldNodeJoint()
    : CFWorldNode(EFWORLDNODETYPE_JOINT, EFWORLDNODESUBTYPE_FIRST),
      joint(nullptr),
      jointType(EBJOINT_BALLANDSOCKET),
      object1(nullptr),
      object2(nullptr),
      systemNode1CRC(0),
      systemNode2CRC(0),
      object1CRC(0),
      object2CRC(0),
      forceMul(1.0f),
      forceMulRot(1.0f),
      dampingMul(1.0f),
      jointSize(0.0f),
      linearFriction(0.0f),
      angularFriction(0.0f),
      maxForce(0.0f),
      maxConstraintDist(0.0f),
      body1Axis1(0),
      body1Axis2(1),
      body2Axis1(2),
      minAngle(FLT_MAX),
      maxAngle(FLT_MAX),
      minTwist(FLT_MAX),
      maxTwist(FLT_MAX),
      maxDist1(0),
      maxDist2(0),
      maxDist3(0),
      minDist1(0),
      minDist2(0),
      minDist3(0),
      springAngle(0),
      springDist(0),
      springForce(0),
      torque(0) {
  jointFlags.allFlags = 0;
  offset2Position[0] = offset2Position[1] = offset2Position[2] = 0.0f;
  offset2Position[3] = 1.0f;
}

CFWorldNodeJoint::~CFWorldNodeJoint() {
  // The node owns its joint. PreShutdown has the task of taking it out of the simulation before
  // this point.
  if (joint) bcJointDelete(joint);
  joint = nullptr;
}

void CFWorldNodeJoint::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  FSimRecordReader r(world, "CFWorldNodeJoint");
  // Kept as a plain integer until its range has been checked, and only then turned into the
  // enumeration.
  const int type = r.Int("jointType");
  object1CRC = r.Hex("object1CRC");
  systemNode1CRC = r.Hex("systemNode1CRC");
  object2CRC = r.Hex("object2CRC");
  systemNode2CRC = r.Hex("systemNode2CRC");
  for (int k = 0; k < 3; ++k) offset2Position[k] = r.Float("offset2Position");
  offset2Position[3] = 1.0f;
  jointFlags.allFlags = 0;
  jointFlags.startActive = r.Int("startActive") ? 1 : 0;
  jointFlags.constraintSolver = r.Int("constraintSolver") ? 1 : 0;
  jointFlags.csRotation = r.Int("csRotation") ? 1 : 0;
  jointFlags.breakable = r.Int("breakable") ? 1 : 0;
  jointFlags.worldSpaceAxes = r.Int("worldSpaceAxes") ? 1 : 0;
  jointFlags.movementSphere = r.Int("movementSphere") ? 1 : 0;
  forceMul = r.Float("forceMul");
  forceMulRot = r.Float("forceMulRot");
  dampingMul = r.Float("dampingMul");
  jointSize = r.Float("jointSize");
  linearFriction = r.Float("linearFriction");
  angularFriction = r.Float("angularFriction");
  // The record holds this value only for a breakable joint. Reading it regardless would shift
  // every field after it by one.
  if (jointFlags.breakable) maxForce = r.Float("maxForce");
  maxConstraintDist = r.Float("maxConstraintDist");
  // The axes are range-checked at full width before being stored as signed chars: 256, for
  // instance, would typically narrow to 0 and pass as a valid axis.
  int axes[3];
  axes[0] = r.Int("body1Axis1");
  axes[1] = r.Int("body1Axis2");
  axes[2] = r.Int("body2Axis1");
  ReadAnglePair(r, &minAngle, &maxAngle, "minAngle", "maxAngle");
  ReadAnglePair(r, &minTwist, &maxTwist, "minTwist", "maxTwist");
  maxDist1 = r.Float("maxDist1");
  maxDist2 = r.Float("maxDist2");
  maxDist3 = r.Float("maxDist3");
  minDist1 = r.Float("minDist1");
  minDist2 = r.Float("minDist2");
  minDist3 = r.Float("minDist3");
  springAngle = r.Float("springAngle");
  springDist = r.Float("springDist");
  springForce = r.Float("springForce");
  torque = r.Float("torque");
  // The reads are checked together here. On failure the joint type and the axes keep their earlier
  // values, although the fields above have been assigned.
  if (!r.ok) return;

  if (type < 0 || type >= EBJOINT_NOOFTYPES) {
    r.Warn("jointType", type);
    // CreateJoint has no case for this kind, so the node stays without a joint.
    jointType = EBJOINT_NOJOINT;
  } else {
    jointType = (EBJointType)type;
  }
  // Axes are indices 0..2; anything else (kept as -1, never narrowed into range) makes no joint.
  static const char* const names[3] = {"body1Axis1", "body1Axis2", "body2Axis1"};
  for (int k = 0; k < 3; ++k) {
    if (!ValidAxis(axes[k])) {
      r.Warn(names[k], axes[k]);
      axes[k] = -1;
    }
  }
  if (IsPlanar(jointType) && axes[0] >= 0 && axes[1] >= 0) {
    // The plane's normal is the third axis.
    const int normal = 3 - axes[0] - axes[1];
    if (!ValidAxis(normal)) r.Warn("planar normal axis", normal);
    axes[0] = ValidAxis(normal) ? normal : -1;
  }
  body1Axis1 = (signed char)axes[0];
  body1Axis2 = (signed char)axes[1];
  body2Axis1 = (signed char)axes[2];
  // A distance of 0 means that the choice of rigid or soft made in CreateJoint stands, so the
  // update needed for switching is requested only for other values.
  if (maxConstraintDist != 0.0f) SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

// Fills the node from a structure instead of a record. The caller must pass a _TJointParams, as
// the cast cannot check it; null changes nothing. Offsets, axes, limits and factors are not
// covered and keep their present values.
void CFWorldNodeJoint::InitialiseFromStructure(void* params) {
  const _TJointParams* p = static_cast<const _TJointParams*>(params);
  if (!p) return;
  object1CRC = p->object1CRC;
  object2CRC = p->object2CRC;
  systemNode1CRC = p->systemNode1CRC;
  systemNode2CRC = p->systemNode2CRC;
  jointType = p->jointType;
  jointFlags = p->jointFlags;
  jointSize = p->jointSize;
  torque = p->torque;
}

void CFWorldNodeJoint::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNode::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 1 || !worldPtr) return;
  auto find = [&](unsigned int crc) -> CFWorldNodeSimulationObject* {
    // A zero CRC, an unknown node and a node of another type all give null, which CreateJoint
    // treats as the world.
    if (!crc) return nullptr;
    CFWorldNode* n = worldPtr->FindNodeByCrc(crc, nullptr, 1);
    return n && n->type == EFWORLDNODETYPE_SIMULATIONOBJECT ? dynamic_cast<CFWorldNodeSimulationObject*>(n) : nullptr;
  };
  object1 = find(object1CRC);
  object2 = find(object2CRC);
  CreateJoint(worldPtr);
}

void CFWorldNodeJoint::PreShutdown(int passNumber) {
  // Done in the first pass, while the joint still exists. A joint that was never added to a
  // simulation has none to leave.
  if (passNumber == 0 && joint && joint->simulation) bcSimulationRemoveJoint(joint->simulation, joint);
  CFWorldNode::PreShutdown(passNumber);
}

void CFWorldNodeJoint::Update() {
  if (nodeActions) CFWorldNode::Update();
  // Without a joint, a switching distance, a camera or a transform there is nothing to decide, and
  // the joint keeps its present mode.
  if (!joint || maxConstraintDist == 0.0f || !fCurrentCamera || !fCurrentCamera->transform || !transform) return;
  const float* c = fCurrentCamera->transform->position;
  const float* p = transform->position;
  const float d2 = (c[0] - p[0]) * (c[0] - p[0]) + (c[1] - p[1]) * (c[1] - p[1]) + (c[2] - p[2]) * (c[2] - p[2]);
  // Squares are compared, which saves the root. With a limit of 10 and the camera 6 and 8 units
  // away on two axes, 100 < 100 fails and the joint is soft; any nearer and it is rigid. This
  // overrides the mode chosen in CreateJoint.
  if (d2 < maxConstraintDist * maxConstraintDist)
    bcJointSetFlags(joint, BJOINTFLAG_SOFT, 0);
  else
    bcJointSetFlags(joint, BJOINTFLAG_SOFT, BJOINTFLAG_SOFT);
}

void CFWorldNodeJoint::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeJoint* clone = dynamic_cast<CFWorldNodeJoint*>(destPtr);
  if (!clone) return;
  // Each node deletes its own joint, so the clone must never end up with the source's pointer.
  _TBJoint* keepJoint = clone->joint;
  CFWorldNodeSimulationObject *keep1 = clone->object1, *keep2 = clone->object2;
  // Every own field but the joint and the objects (the clone makes its joint at its own fix-up).
  clone->jointFlags = jointFlags;
  clone->jointType = jointType;
  clone->systemNode1CRC = systemNode1CRC, clone->systemNode2CRC = systemNode2CRC;
  clone->object1CRC = object1CRC, clone->object2CRC = object2CRC;
  memcpy(clone->offset2Position, offset2Position, sizeof offset2Position);
  clone->forceMul = forceMul, clone->forceMulRot = forceMulRot, clone->dampingMul = dampingMul;
  clone->jointSize = jointSize;
  clone->linearFriction = linearFriction, clone->angularFriction = angularFriction;
  clone->maxForce = maxForce;
  clone->maxConstraintDist = maxConstraintDist;
  clone->body1Axis1 = body1Axis1, clone->body1Axis2 = body1Axis2, clone->body2Axis1 = body2Axis1;
  clone->minAngle = minAngle, clone->maxAngle = maxAngle, clone->minTwist = minTwist, clone->maxTwist = maxTwist;
  clone->maxDist1 = maxDist1, clone->maxDist2 = maxDist2, clone->maxDist3 = maxDist3;
  clone->minDist1 = minDist1, clone->minDist2 = minDist2, clone->minDist3 = minDist3;
  clone->springAngle = springAngle, clone->springDist = springDist, clone->springForce = springForce;
  clone->torque = torque;
  clone->joint = keepJoint;
  clone->object1 = keep1, clone->object2 = keep2;
}

// Works out anchors and axes, fills a parameter array whose layout depends on the kind, then
// creates the joint, tunes it and adds it to a simulation. It does nothing once a joint exists, so
// it can be called again after being postponed.
void CFWorldNodeJoint::CreateJoint(CFMode_World* world) {
  (void)world;
  if (joint) return;
  _TBBody* body1 = BodyOf(object1, systemNode1CRC);
  _TBBody* body2 = BodyOf(object2, systemNode2CRC);
  // An object still without a body postpones the joint until it loads.
  if ((object1 && !body1) || (object2 && !body2)) return;
  // All three axes are checked before the kind is looked at, so even a ball and socket, which uses
  // none, needs valid ones.
  if (!ValidAxis(body1Axis1) || !ValidAxis(body1Axis2) || !ValidAxis(body2Axis1)) {
    bkPrintf("CFWorldNodeJoint::CreateJoint: *** WARNING joint '%08x' has an axis outside 0..2 (%d %d %d), no joint\n",
             crc, body1Axis1, body1Axis2, body2Axis1);
    return;
  }
  // Without a transform, the second offset serves for both anchors and the axes are left unturned.
  const float* nodePos = transform ? transform->position : offset2Position;
  const float identity[4] = {0, 0, 0, 1};
  const float* orient = transform ? transform->orientation : identity;

  float anchor1[4], anchor2[4];
  for (int k = 0; k < 3; ++k) {
    // An anchor is the offset from the body's position along the world's axes, as
    // BJOINTFLAG_WORLDOFFSETS declares. A node at height 5 and a body at height 3 give 2. With no
    // body, the world position itself is the anchor.
    anchor1[k] = nodePos[k] - (body1 ? body1->position[k] : 0.0f);
    anchor2[k] = offset2Position[k] - (body2 ? body2->position[k] : 0.0f);
  }
  anchor1[3] = anchor2[3] = 1.0f;

  float a1[4], a2[4], a3[4];
  Axis(a1, body1Axis1, orient);
  Axis(a2, body1Axis2, orient);
  Axis(a3, body2Axis1, orient);

  // bJointSize is a global that is changed just for this joint and put back at the end, so no path
  // in between may return early. A jointSize of 0 keeps the global value.
  const float savedSize = bJointSize;
  if (jointSize != 0.0f) bJointSize = jointSize;
  unsigned int flags = BJOINTFLAG_WORLDOFFSETS | BJOINTFLAG_WORLDPARAMS;
  // This is the starting mode; Update may change it later according to the camera's distance.
  if (!jointFlags.constraintSolver) flags |= BJOINTFLAG_SOFT;
  if (jointFlags.csRotation) flags |= BJOINTFLAG_CSROTATION;
  if (jointFlags.movementSphere) flags |= BJOINTFLAG_MOVEMENTSPHERE;
  if (jointFlags.worldSpaceAxes) flags |= BJOINTFLAG_WORLDAXES;
  if (jointFlags.startActive) flags |= BJOINTFLAG_ENABLED;

  // Vectors sit at multiples of four with the scalars behind them, and slots a kind does not use
  // stay zero. Positions must match what bcJointCreate expects for that kind.
  float p[20] = {};
  bool make = true;
  switch (jointType) {
    case EBJOINT_BALLANDSOCKET:
    case EBJOINT_FIXED: break;
    case EBJOINT_LIMITEDBALLANDSOCKET:
      Put(p, 0, a1), Put(p, 4, a3);
      // This kind has one swing limit, so minAngle is not passed.
      p[8] = maxAngle, p[9] = minTwist, p[10] = maxTwist;
      break;
    case EBJOINT_FIXEDORIENTATION:
      // Both anchors sit the joint size above each body, in body space.
      flags &= ~BJOINTFLAG_WORLDOFFSETS;
      anchor1[0] = anchor1[2] = anchor2[0] = anchor2[2] = 0.0f;
      // bJointSize already holds this joint's own size here, if it has one.
      anchor1[1] = anchor2[1] = bJointSize;
      break;
    case EBJOINT_HINGE:
    case EBJOINT_PLANAR:
    // For the planar kinds, ParseNode has already put the plane's normal into the first axis.
    case EBJOINT_TWISTABLEPLANAR: Put(p, 0, a1); break;
    case EBJOINT_LIMITEDHINGE:
      Put(p, 0, a1);
      p[4] = minAngle, p[5] = maxAngle;
      break;
    case EBJOINT_SPRUNGHINGE:
      Put(p, 0, a1);
      p[4] = minAngle, p[5] = maxAngle, p[6] = springAngle, p[7] = springForce;
      break;
    case EBJOINT_LINE:
    case EBJOINT_LIMITEDLINE: {
      // The first anchor moves to the middle of the travel; the travel is the half range either side.
      const float mid = (maxDist1 + minDist1) * 0.5f;
      for (int k = 0; k < 3; ++k) anchor1[k] += a2[k] * mid;
      // With distances from -1 to 5, the middle is 2 and the half range 3: the anchor moves 2
      // along the axis and may then travel 3 either way.
      const float halfRange = maxDist1 - mid;
      Put(p, 0, a2);
      if (jointType == EBJOINT_LINE) {
        p[4] = halfRange;
      } else {
        Put(p, 4, a1), Put(p, 8, a3);
        p[12] = halfRange, p[13] = maxAngle, p[14] = minTwist, p[15] = maxTwist;
      }
      break;
    }
    case EBJOINT_LIMITEDPLANAR:
      Put(p, 0, a1), Put(p, 4, a2), Put(p, 8, a3);
      p[12] = maxDist1, p[13] = maxDist2, p[14] = maxAngle, p[15] = minTwist, p[16] = maxTwist;
      break;
    case EBJOINT_BOX:
      Put(p, 0, a1), Put(p, 4, a2);
      p[8] = maxDist1, p[9] = maxDist2, p[10] = maxDist3;
      break;
    // No joint is made, but control still reaches the end, where the global size is restored.
    default: make = false; break;
  }
  if (make) {
    joint = bcJointCreate(nullptr, body1, body2, anchor1, anchor2, (int)flags, jointType, p, nullptr);
    if (joint) {
      // The node stores one damping factor, which is paired with each of the three force factors;
      // the second and third pairs share forceMulRot.
      bcJointSetSpringFactors(joint, forceMul, dampingMul, forceMulRot, dampingMul, forceMulRot, dampingMul);
      bcJointSetTorque(joint, torque);
      bcJointSetFriction(joint, angularFriction, linearFriction);
      if (jointFlags.breakable) bcJointMakeBreakable(joint, BJOINTBREAK_MAXFORCE, maxForce, 0.0f, nullptr);
      // The nearest simulation above this node is preferred. If there is none, the first one in
      // the world's own sector is taken.
      CFWorldNode* a = parent;
      while (a && a->type != EFWORLDNODETYPE_SIMULATION) a = a->parent;
      CFWorldNodeSimulation* simNode = a ? dynamic_cast<CFWorldNodeSimulation*>(a) : nullptr;
      if (!simNode && sector && sector->world && sector->world->worldSector) {
        CFWorldNode* first = sector->world->worldSector->firstNodeOfType[EFWORLDNODETYPE_SIMULATION];
        simNode = first ? dynamic_cast<CFWorldNodeSimulation*>(first) : nullptr;
      }
      // Without any simulation the joint exists but is not added to one; the node still owns it
      // and deletes it.
      if (simNode && simNode->HasSimulation()) bcSimulationAddJoint(simNode, joint, 0);
    }
  }
  bJointSize = savedSize;
  // Reached whether or not a joint was made, though not after the early returns above.
  for (CFTransform* t : {transform, nextTransform})
    if (t) t->flags.dirtyTransform = 1;
}
