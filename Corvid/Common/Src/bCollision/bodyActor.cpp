// The coupling of a body to actor nodes: following them, being pulled towards them by forces, and
// writing the body's place back to the actor.
#include "bActor/actorInstance.h"
#include "bCollision/simulationContact.h"
#include "bodyInternal.h"

using namespace bcol;
using namespace bbody;

namespace {

void SetNodeFlag(_TBActorNodeInstance* node, unsigned int bit, bool on) {
  node->flags = on ? (node->flags | bit) : (node->flags & ~bit);
}

/// The flags of the instance's actor resource (bit 0x1 selects node2 over node1); 0 without one.
unsigned int ActorFlags(const _TBActorInstance* instance) {
  return instance && instance->actor ? instance->actor->flags : 0;
}

/// M = the node's matrix in world space.
void NodeToWorld(TBMatrix M, const _TBActorInstance* instance, const _TBActorNodeInstance* node) {
  // The last argument applies first: a point goes through the node's matrix and then through the
  // instance's, so swapping the two would give a different place.
  bmGCMatMultiply44(M, instance->objectToWorld, node->nodeToLocalWorld);
}

/// The node's world position: its translation through the instance's object-to-world matrix.
void NodePosition(float* p, const _TBActorInstance* instance, const _TBActorNodeInstance* node) {
  // The fourth component must be 1 for the matrix's translation to count; with 0 the point would
  // only be turned.
  const float t[4] = {node->nodeToLocalWorld[3][0], node->nodeToLocalWorld[3][1], node->nodeToLocalWorld[3][2], 1};
  bmGCMatMultiplyVector2(p, instance->objectToWorld, t);
  p[3] = 1.0f;
}

void MatrixQuat(float* q, const TBMatrix M) {
  bmVanillaMatrixToQuat(q, M);
  bmVanillaQuatNormApprox(q, q);
}

// Derives the velocity from the distance between position and lastPosition, so the new position
// must be set before the call and lastPosition must still hold the old one. A move of 0.1 over a
// timestep of 0.05 gives a velocity of 2. A zero timestep gives zero velocity instead of a
// division by zero.
void VelocityFromMotion(_TBBody* body, float timestep) {
  for (int k = 0; k < 3; k++) body->motion[k] = body->position[k] - body->lastPosition[k];
  body->motion[3] = 1.0f;
  Set4(body->acceleration, 0, 0, 0, 1);
  if (timestep != 0)
    Set4(body->velocity, body->motion[0] / timestep, body->motion[1] / timestep, body->motion[2] / timestep, 1);
  else
    Set4(body->velocity, 0, 0, 0, 1);
  SnapToMinSpeed(body, body->velocity);
}

}  // namespace

// Attaches the body to an instance and up to two nodes, or detaches it when actorInstance is null.
// An existing data block is reused. The result is 0 only if the block can't be allocated, and then
// the body is left as it was.
int bcBodySetActorData(_TBBody* body, _TBActorInstance* actorInstance, unsigned int flags, _TBActorNodeInstance* node1,
                       _TBActorNodeInstance* node2) {
  if (actorInstance) {
    if (!body->actorData) {
      body->actorData = (_TBBodyActorData*)bkHeapAlloc(sizeof(_TBBodyActorData), "File", 0, 0x2009);
      if (!body->actorData) return 0;
      memset(body->actorData, 0, sizeof(*body->actorData));
    }
    _TBBodyActorData* a = body->actorData;
    a->actorInstance = actorInstance;
    a->node1 = node1;
    a->node2 = node2;
    a->flags = flags;
    if (node2) {
      // Records three of node2's own flag bits in the high bits of the actor flags, so nf = 0x3
      // adds 0x30000000. bcBodySetActorFlags later reads 0x20000000 to decide whether node2 gets
      // its 0x2 bit back, so they have to be gathered before that call.
      const unsigned int nf = node2->flags;
      if (nf & 0x2) flags |= 0x20000000u;
      if (nf & 0x1) flags |= 0x10000000u;
      if (nf & 0x4) flags |= 0x40000000u;
    }
    // The full mask replaces every flag, which also stores the bits just added from node2.
    bcBodySetActorFlags(body, 0xFFFFFFFFu, flags);
  } else if (body->actorData) {
    // A single-block body keeps its actor data and only loses the flags, so actorData stays
    // non-null after a detach. Code that tests the pointer must test the flags too.
    if (body->flags & BBODYFLAG_SINGLEBLOCK) {
      body->actorData->flags = 0;
    } else {
      bkHeapFree(body->actorData);
      body->actorData = nullptr;
    }
    if (body->bodyCache) body->bodyCache->actorFlags = 0;
  }
  if (body->simulation) bSimulationEnsureBodyPositionInList(body->simulation, body);
  return 1;
}

// Changes only the bits in flagMask: flags 0x5 with mask 0x3 and states 0x2 become 0x6. Returns 0
// if the body has no actor data.
int bcBodySetActorFlags(_TBBody* body, unsigned int flagMask, unsigned int newStates) {
  _TBBodyActorData* a = body->actorData;
  if (!a) return 0;
  a->flags = (a->flags & ~flagMask) | (newStates & flagMask);
  if (a->flags & BBODYACTOR_ANIMATED) {
    bcBodySetFlags(body, BBODYFLAG_NEVERDISABLE, BBODYFLAG_NEVERDISABLE);
    bcBodyEnable(body, 0);
  }
  if (a->node2) {
    const bool first = body->system && body->system->noofBodies > 0 && body->system->body[0] == body;
    const bool follow = (a->flags & 0x20000000u) != 0;
    // The first body of a system can set node2's 0x2 bit but doesn't clear it. Other bodies clear
    // it when they are neither animated nor forced, and otherwise set it again if it was recorded
    // at attachment.
    if (first) {
      if (follow) SetNodeFlag(a->node2, 0x2, true);
    } else if (!(a->flags & (BBODYACTOR_ANIMATED | BBODYACTOR_FORCED))) {
      SetNodeFlag(a->node2, 0x2, false);
    } else if (follow) {
      SetNodeFlag(a->node2, 0x2, true);
    }
  }
  // The cache holds a copy of the flags, so it has to be refreshed after each change.
  if (body->bodyCache) body->bodyCache->actorFlags = a->flags;
  return 1;
}

// Places the body from its actor in one of three ways: from node1 alone, from the instance when
// there are no nodes, or from node1 and node2 together. A nonzero actorDrivenOnly limits this to
// animated bodies.
void bBodyUpdateFromActorNodes(_TBBody* body, float timestep, int actorDrivenOnly) {
  _TBBodyActorData* a = body->actorData;
  if (!a || (actorDrivenOnly && !(a->flags & BBODYACTOR_ANIMATED))) return;
  _TBSimulationSystem* sys = body->system;
  if (sys && sys->boundingBody == body && sys->animType == EBSIMSYSTEMANIMTYPE_COMBINE) return;
  if (!sys && actorDrivenOnly && (a->flags & BBODYACTOR_UPDATEACTOR)) return;
  const _TBActorInstance* inst = a->actorInstance;
  const bool keepHeight = (a->flags & BBODYACTOR_KEEPHEIGHT) != 0;
  float origin[4];
  // Read before the body is moved, because KEEPHEIGHT puts this old height back into the new
  // position.
  bcBodyGetPosition(body, origin, EBBODYPOSREF_ORIGIN);
  if (a->node1 && !a->node2) {
    TBMatrix M;
    NodeToWorld(M, inst, a->node1);
    float p[4] = {M[3][0], M[3][1], M[3][2], 1};
    if (!(ActorFlags(inst) & 0x1)) {
      float q[4];
      MatrixQuat(q, M);
      bBodySetOrientation(body, q, EBBODYPOSREF_ORIGIN);
    }
    if (keepHeight) p[1] = origin[1];
    bBodySetPosition(body, p, EBBODYPOSREF_ORIGIN, 0);
    // A body that writes to the actor takes the position but keeps its own velocity.
    if (a->flags & BBODYACTOR_UPDATEACTOR) return;
    VelocityFromMotion(body, timestep);
    return;
  }
  if (!a->node1 && !a->node2) {
    // Within a system only the bounding body follows the instance itself; the others stay where
    // they are.
    if (sys && sys->boundingBody != body) return;
    float p[4];
    // Without collision geometry the point is the instance's own origin. The position is set by
    // the same reference point, so the body's centre of rotation lands on it.
    const float c[4] = {body->collision ? body->collision->centreOfRotation[0] : 0,
                        body->collision ? body->collision->centreOfRotation[1] : 0,
                        body->collision ? body->collision->centreOfRotation[2] : 0, 1};
    bmGCMatMultiplyVector2(p, inst->objectToWorld, c);
    p[3] = 1.0f;
    bBodySetPosition(body, p, EBBODYPOSREF_CENTREOFROTATION, 0);
    VelocityFromMotion(body, timestep);
    return;
  }
  // Node2 without node1 gives nothing to follow.
  if (!a->node1) return;
  float p[4], p2[4];
  NodePosition(p, inst, a->node1);
  TBMatrix M;
  // With bit 0x1 the body sits halfway between the nodes and turns with node2: nodes at x = 2 and
  // x = 4 put it at 3. Otherwise node1 gives both position and orientation.
  if (ActorFlags(inst) & 0x1) {
    NodeToWorld(M, inst, a->node2);
    NodePosition(p2, inst, a->node2);
    for (int k = 0; k < 3; k++) p[k] = (p[k] + p2[k]) * 0.5f;
  } else {
    NodeToWorld(M, inst, a->node1);
  }
  if (keepHeight) p[1] = origin[1];
  bBodySetPosition(body, p, EBBODYPOSREF_ORIGIN, 0);
  float q[4];
  MatrixQuat(q, M);
  if (a->flags & BBODYACTOR_UPDATEACTOR) return;
  VelocityFromMotion(body, timestep);
  body->distance = ApproxSqrt(Dot(body->motion, body->motion));
  // The turn is applied as a new orientation only, with no rotation or angular velocity reported
  // for the step.
  Copy4(body->rotation, bIdentityQuaternion);
  Set4(body->angularVelocity, 0, 0, 0, 1);
  Set4(body->angularAcceleration, 0, 0, 0, 1);
  bBodySetOrientation(body, q, EBBODYPOSREF_ORIGIN);
}

// Pulls a forced body towards its nodes instead of placing it. Both nodes are needed, and PHYSICS
// switches the pull off. Force and torque grow with the remaining error and hold no damping term.
void bBodyForceFromActorNodes(_TBBody* body, float) {
  _TBBodyActorData* a = body->actorData;
  if (!a || !(a->flags & BBODYACTOR_FORCED) || (a->flags & BBODYACTOR_PHYSICS) || !a->node1 || !a->node2) return;
  const _TBActorInstance* inst = a->actorInstance;
  if (a->flags & BBODYACTOR_FORCEPOSITION) {
    float p1[4], p2[4], c[4], f[4];
    NodePosition(p1, inst, a->node1);
    NodePosition(p2, inst, a->node2);
    bcBodyGetPosition(body, c, EBBODYPOSREF_CENTREOFROTATION);
    // The force is proportional to the distance from the nodes' midpoint: 0.01 away gives 100.
    // Mass plays no part, so a heavier body answers more slowly.
    for (int k = 0; k < 3; k++) f[k] = ((p1[k] + p2[k]) * 0.5f - c[k]) * 10000.0f;
    f[3] = 1.0f;
    // The null offset means a pure push without torque. The call also wakes the body, and does
    // nothing to a kinematic one.
    bcBodyApplyForce(body, f, nullptr, 255, 255, 0, 127);
  }
  if ((a->flags & BBODYACTOR_FORCEORIENTATION) && body->collision) {
    TBMatrix M;
    NodeToWorld(M, inst, a->node2);
    float q[4], conj[4], d[4], t[4];
    MatrixQuat(q, M);
    // The conjugate is the inverse of a unit quaternion, so d is the rotation between body and
    // node. Its vector part is the axis times the sine of half the angle, about 0.087 for 10
    // degrees.
    Set4(conj, -body->orientation[0], -body->orientation[1], -body->orientation[2], body->orientation[3]);
    bmVanillaQuatMultiply(d, q, conj);
    const _TBCollisionGeometry* g = body->collision;
    if (g->flags & BGEOMFLAG_ISOTROPIC) {
      Set4(t, d[0] * g->momentOfInertia[0][0], d[1] * g->momentOfInertia[0][0], d[2] * g->momentOfInertia[0][0], 1);
    } else {
      // The tensor is held in body space, so the error goes there, through the tensor and back to
      // world space. The isotropic case needs one diagonal element and no turning.
      float local[4], turned[4];
      ToBody(body, local, d);
      Apply33(turned, g->momentOfInertia, local);
      ToWorld(body, t, turned);
    }
    for (int k = 0; k < 3; k++) t[k] *= 2000.0f;
    // The torque is already in world space; bBodyApplyTorque with a single vector would turn it
    // from body space once more.
    bBodyApplyWorldTorque(body, t);
  }
}

// The opposite direction to bBodyUpdateFromActorNodes: writes the body's place to the actor, and
// only if UPDATEACTOR and PHYSICS are both set.
void bBodyUpdateActorNodes(_TBBody* body, float) {
  _TBBodyActorData* a = body->actorData;
  if (!a || (a->flags & (BBODYACTOR_UPDATEACTOR | BBODYACTOR_PHYSICS)) != (BBODYACTOR_UPDATEACTOR | BBODYACTOR_PHYSICS))
    return;
  _TBActorInstance* inst = a->actorInstance;
  if (!inst) return;
  if (a->flags & BBODYACTOR_MOVEINSTANCE) {
    if (_TBSimulationSystem* sys = body->system) {
      if (sys->boundingBody == body) {
        bcBodyGetPosition(body, inst->position, EBBODYPOSREF_ORIGIN);
      } else {
        bcSystemGetPosition(sys, inst->position, 0);
        const _TBActorNodeInstance* node = (ActorFlags(inst) & 0x1) ? a->node2 : a->node1;
        if (node) Copy4(inst->orientation, body->orientation);
      }
    } else {
      // Adds the body's displacement, so the instance keeps its distance from the body. A second
      // call before lastPosition advances would add the same displacement again.
      for (int k = 0; k < 3; k++) inst->position[k] += body->position[k] - body->lastPosition[k];
    }
    return;
  }
  _TBActorNodeInstance* node = a->node1;
  if (!node) return;
  // Marked as a pose evaluation marks what it wrote: position and orientation.
  node->flags |= 0xC0;
  TBMatrix inv;
  bmVanillaMatInverseNonSingular(inv, inst->orientationMatrix);
  // The body's offset from the instance in world space; the inverse orientation then turns it into
  // the instance's frame for node1.
  const float d[4] = {body->position[0] - inst->position[0], body->position[1] - inst->position[1],
                      body->position[2] - inst->position[2], 1};
  Apply33(node->animState.position, inv, d);
}
