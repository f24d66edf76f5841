// Multi-body systems in a world: adding and removing, placing, turning and launching the system as a
// whole, its flags and modes, its animation types, enabling and disabling, the mass multiplier of
// animation-driven bodies, the torso, joint friction and springs, its scale; and the world's systems phase.
#include <string.h>

#include "bActor/actorInstance.h"
#include "bActor/animTree.h"
#include "bCollision/simulationContact.h"
#include "bCollision/simulationSystem.h"
#include "bCollision/biped.h"
#include "bCollision/buoyancy.h"
#include "bCollision/cloth.h"
#include "bCollision/particleSystem.h"
#include "bMaths/maths.h"
#include "colInternal.h"
#include "simulationPhases.h"

using namespace bcol;

namespace {

// These bits are cleared and rewritten together when the animation type changes. They also decide
// membership: a joint with none of them set is not added to the world, and one that loses them all
// is taken out.
constexpr unsigned int kJointAnimMask = BJOINTFLAG_FOLLOWACTOR | BJOINTFLAG_ACTORDRIVEN | BJOINTFLAG_ENABLED;
// The bits an animation type owns in the body and actor flags. The values in the table below lie
// inside these masks, so a change of type leaves nothing of the former type behind.
constexpr unsigned int kBodyAnimMask = 0x900800, kActorAnimMask = 0x3E;
constexpr unsigned int kModes = BSIMSYSTEMFLAG_BOUNDINGBODY | BSIMSYSTEMFLAG_BODIES;
constexpr unsigned int kBodyMainFlag = 0x4000000, kBodyAnimatedFlag = 0x10000000;

/// What each animation type sets.
struct AnimTypeRow {
  // fixedJoint is used in place of joint for joints that carry BJOINTFLAG_FIXEDKIND; the later
  // pairs tell the bounding body's values from those of the system's other bodies.
  unsigned int joint, fixedJoint;
  unsigned int boundingBody, body;
  unsigned int boundingActor, actor;
};
constexpr unsigned int kDriven = BJOINTFLAG_ENABLED | BJOINTFLAG_ACTORDRIVEN;
// Indexed directly by the type's value, so the rows must keep the order of the type constants. The
// actor column also decides who counts as animation-driven (0x2 set, 0x10 clear): bodies do under
// ANIMATION and COMBINE, while the bounding body does under ANIMATION but not under COMBINE, where
// 0x12 sets both bits.
const AnimTypeRow kAnimTypes[7] = {
    {0, 0, 0x900000, 0x900000, 0x2, 0x2},                                           // ANIMATION
    {0, 0, 0x800800, 0x900000, 0x12, 0x2},                                          // COMBINE
    {kJointAnimMask, BJOINTFLAG_ENABLED, 0x800000, 0x800000, 0x30, 0x30},           // BLENDJOINTS
    {kDriven, BJOINTFLAG_ENABLED, 0x800000, 0x800000, 0x2C, 0x2C},                  // BLENDBODY
    {kDriven, BJOINTFLAG_ENABLED, 0x800000, 0x800000, 0x24, 0x24},                  // BLENDBODYPOSITIONONLY
    {kDriven, BJOINTFLAG_ENABLED, 0x800000, 0x800000, 0x28, 0x28},                  // BLENDBODYORIENTATIONONLY
    {kDriven, BJOINTFLAG_ENABLED, 0, 0, 0x10, 0x10},                                // PHYSICS
};

/// Fast springs are records of their own: they take none of the joint operations below.
bool IsSpring(const _TBJoint* j) { return j->type == EBJOINT_FASTSPRING; }

// A spring is read through its own record type, where being linked into a list is the sign of
// membership. Other joints hold a pointer to their world.
bool JointInWorld(const _TBJoint* j) {
  if (IsSpring(j)) return reinterpret_cast<const _TBSpring*>(j)->next != nullptr;
  return j->simulation != nullptr;
}

_TBSimulation* JointWorld(const _TBJoint* j) { return IsSpring(j) ? nullptr : j->simulation; }

// The child list is a ring with a head node: when the head's next is the head itself, the node has
// no children.
bool HasChildren(const _TBCollisionNode* n) { return n->spaceChild && n->spaceChild->spaceNext != n->spaceChild; }

// Sorting bodies into a physics and an animation group needs both nodes. With one missing, bodies
// go directly under the system's node.
bool GroupNodes(const _TBSimulationSystem* s) { return s->cNodePhysics && s->cNodeAnimation; }

/// Vector v (x, y, z) turned by quaternion q.
void Turn(float* out, const float* q, const float* v) {
  TBMatrix m;
  bmVanillaQuatToMatrix(m, q);
  float r[3];
  // The vector is multiplied as a row from the left, so rotation products in this code read left
  // to right. The result is gathered in r first, which lets out and v be the same array.
  for (int j = 0; j < 3; j++) r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
  Set4(out, r[0], r[1], r[2], 0);
}

/// Vector v from the body's frame into world orientation.
void ToWorld(float* out, const _TBBody* b, const float* v) {
  const TBMatrix& m = b->orientationMatrix;
  float r[3];
  for (int j = 0; j < 3; j++) r[j] = v[0] * m[0][j] + v[1] * m[1][j] + v[2] * m[2][j];
  Set4(out, r[0], r[1], r[2], 0);
}

// Equals the inverse rotation for a unit quaternion, which is how bcSystemSetOrientation uses it.
void Conjugate(float* out, const float* q) { Set4(out, -q[0], -q[1], -q[2], q[3]); }

/// The actor instance whose place the system keeps: its position, orientation and orientation matrix.
_TBActorInstance* ActorPlacement(const _TBSimulationSystem* s) { return s->actorInstance; }

bool Physics(const _TBSimulationSystem* s) { return s->animType == EBSIMSYSTEMANIMTYPE_PHYSICS; }

// False in one case: physics type with the system's own solver, and no flag asking for the joints
// in the world as well. It reads animType, so callers must store a new type before asking.
bool JointsAllowedInWorld(const _TBSimulationSystem* s) {
  return !(Physics(s) && (s->flags & BSIMSYSTEMFLAG_OWNSOLVER) && !(s->flags & BSIMSYSTEMFLAG_JOINTSINWORLD));
}

// Called after changes to masses, joint flags, offsets or scale, so that the solver's matrix is
// set up again from the new values. Systems without a solver are passed over.
void RebuildSolver(_TBSimulationSystem* s) {
  if (s->constraint) bFastConstraintInitConstraintMatrix(s->constraint);
}

/// Whether the joint's driven body lies in the branch of the skeleton under the start body.
bool InBranch(const _TBJoint* j, const _TBBody* start) {
  // The second body stands for the joint, or the first when there is no second. The walk then
  // climbs from that body's actor node through its parents until it meets the start body's node,
  // so the start body itself counts as part of the branch.
  const _TBBody* b = j->body2 ? j->body2 : j->body1;
  if (!b || !b->actorData || !start->actorData) return false;
  const _TBActorNodeInstance* top = start->actorData->node2;
  for (const _TBActorNodeInstance* n = b->actorData->node2; n; n = n->parent)
    if (n == top) return true;
  return false;
}

// The same climb as in InBranch, for a body. Without actor data on both sides there is no skeleton
// to follow and the answer is false.
bool BodyInBranch(const _TBBody* b, const _TBBody* start) {
  if (!b->actorData || !start->actorData) return false;
  const _TBActorNodeInstance* top = start->actorData->node2;
  for (const _TBActorNodeInstance* n = b->actorData->node2; n; n = n->parent)
    if (n == top) return true;
  return false;
}

/// Puts the node under parent in the space, adding it first when it is in none.
void PlaceNode(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* parent) {
  if (!node->space) bcCollisionNodeAdd(space, node, parent);
  else if (node->spaceParent != parent) bcCollisionNodeMove(node, parent);
}

// Group nodes stay in the space only while bodies hang under them. PlaceNode brings one back when
// a body needs it again.
void DropEmptyGroup(_TBCollisionNode* node) {
  if (node && node->space && !HasChildren(node)) bcCollisionNodeRemove(node->space, node, 0);
}

/// Moves the body's centre of rotation by delta, waking it (and stopping it when asked).
void MoveBody(_TBBody* b, const float* delta, int stop) {
  bcBodyEnable(b, 0);
  if (stop) bBodyStop(b);
  // The position is copied and shifted in x, y and z, with w left as it was. Contacts are
  // refreshed after the move, and just for a body that is in a world.
  float p[4];
  Copy4(p, b->position);
  for (int k = 0; k < 3; k++) p[k] += delta[k];
  bBodySetPosition(b, p, EBBODYPOSREF_CENTREOFROTATION, 1);
  if (b->simulation) bSimUpdateBodyContacts(b->simulation, b);
  bcBodyEnable(b, 0);
}

}  // namespace

// Both bits count: actor flags 0x2 give true, 0x12 give false. A null body or one without actor
// data is not animation-driven.
bool bSystemBodyIsAnimationDriven(const _TBBody* body) {
  return body && body->actorData && (body->actorData->flags & 0x12) == 0x2;
}

// --- Membership ---

void bSimulationAddSystem(_TBSimulation* sim, _TBSimulationSystem* s, _TBBody* parent, _TBCollisionNode* parentNode) {
  // A parent body takes precedence; parentNode is used when there is none.
  _TBCollisionNode* top = parent ? parent->cNode : parentNode;
  if (sim->space && s->cNode) {
    // The system's node goes in first, because the two group nodes are then hung under it.
    bcCollisionNodeAdd(sim->space, s->cNode, top);
    if (GroupNodes(s)) {
      bcCollisionNodeAdd(sim->space, s->cNodePhysics, s->cNode);
      bcCollisionNodeAdd(sim->space, s->cNodeAnimation, s->cNode);
    }
  }
  _TBBody* first = s->noofBodies > 0 ? s->body[0] : nullptr;
  // One body carries the main flags. When the bounding body takes them they are cleared on the
  // first body, which may still have them from a time when it was the main one.
  if ((s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && s->boundingBody) {
    _TBBody* bb = s->boundingBody;
    if (bb->cNode) bcCollisionNodeSetFlags(bb->cNode, 0x100, 0x100);
    bcBodySetFlags(bb, kBodyMainFlag, kBodyMainFlag);
    bcBodySetActorFlags(bb, 0x1, 0x1);
    if (first) {
      bcBodySetFlags(first, kBodyMainFlag, 0);
      bcBodySetActorFlags(first, 0x1, 0);
    }
    bcSimulationAddBodyAsChild(sim, bb, s->cNode);
    s->mainBody = bb;
  } else if (first) {
    bcBodySetFlags(first, kBodyMainFlag, kBodyMainFlag);
    bcBodySetActorFlags(first, 0x1, 0x1);
    s->mainBody = first;
  }
  for (int k = 0; k < s->noofBodies; k++) {
    _TBBody* b = s->body[k];
    _TBCollisionNode* under = s->cNode;
    // The choice of group follows the actor flags at this moment. bcSystemSetAnimType moves the
    // bodies when those flags change later.
    if (GroupNodes(s)) under = bSystemBodyIsAnimationDriven(b) ? s->cNodeAnimation : s->cNodePhysics;
    bcSimulationAddBody(sim, b, nullptr, under);
  }
  DropEmptyGroup(s->cNodeAnimation);
  DropEmptyGroup(s->cNodePhysics);
  for (int k = 0; k < s->noofJoints; k++) {
    _TBJoint* j = s->joint[k];
    if (j->flags & kJointAnimMask) {
      bcSimulationAddJoint(sim, j, IsSpring(j) ? 0 : j->order);
    } else if (!IsSpring(j)) {
      // A joint pointer can stand for several joints lying one after another in memory. Though
      // kept out of the world, each of them still gets its damping and force from the world's
      // settings.
      const int n = bJointGetNoof(j);
      for (int i = 0; i < n; i++) {
        bSimulationSetJointDamping(sim, &j[i]);
        bSimulationSetJointForce(sim, &j[i]);
      }
    }
  }
  // When the system's own solver does the work, the joints just added leave the world again. This
  // asks JointInWorld first, as joints without animation bits were not added.
  if (!JointsAllowedInWorld(s))
    for (int k = 0; k < s->noofJoints; k++)
      if (JointInWorld(s->joint[k])) bcSimulationRemoveJoint(sim, s->joint[k]);
}

// Does nothing for a system that is already in a world, so s->simulation must be null on entry. A
// system whose mode is the bounding body alone puts just that body in; any other goes through
// bSimulationAddSystem.
void bcSimulationAddSystem(_TBSimulation* sim, _TBSimulationSystem* s, _TBBody* parent, _TBCollisionNode* parentNode) {
  if (!sim || !s || s->simulation) return;
  // The list is a ring around a head entry that is not walked as a system. Linking in front of the
  // head puts the new system last, so it is updated after those already there.
  _TBSimulationSystem* head = sim->systemList;
  s->prev = head->prev;
  s->next = head;
  head->prev->next = s;
  head->prev = s;
  sim->noofSystems++;
  _TBBody* bb = s->boundingBody;
  if (bb) {
    // Actor flag 0x100 marks the bounding body while animation and bounding body are combined. It
    // is written in both directions, since the type may have changed while the system was out of
    // the world.
    const bool combine = (s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && s->animType == EBSIMSYSTEMANIMTYPE_COMBINE;
    bcBodySetActorFlags(bb, 0x100, combine ? 0x100 : 0);
  }
  // Bounding body alone: the system's bodies, joints and group nodes stay out of the world, and
  // the bounding body becomes the main body in place of the first one.
  if ((s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && !(s->flags & BSIMSYSTEMFLAG_BODIES) && bb) {
    bcBodySetFlags(bb, kBodyMainFlag, kBodyMainFlag);
    if (bb->cNode) bcCollisionNodeSetFlags(bb->cNode, 0x100, 0);
    bcBodySetActorFlags(bb, 0x1, 0x1);
    if (s->noofBodies > 0) bcBodySetActorFlags(s->body[0], 0x1, 0);
    bcSimulationAddBody(sim, bb, parent, parentNode);
    s->mainBody = bb;
  } else {
    bSimulationAddSystem(sim, s, parent, parentNode);
  }
  s->simulation = sim;
}

// Takes things out in the reverse of their dependence: joints before the bodies they hold, and
// bodies before the collision nodes they hang under.
void bSimulationRemoveSystem(_TBSimulation* sim, _TBSimulationSystem* s) {
  for (int k = 0; k < s->noofJoints; k++)
    if (JointInWorld(s->joint[k])) bcSimulationRemoveJoint(sim, s->joint[k]);
  // Joints of the world's own that reach a body of this system go with it.
  for (bool again = true; again && sim->jointList;) {
    // Removing a joint changes the list being walked, so the scan starts again from the head after
    // each removal and ends once a full round finds nothing. This list is a ring whose first entry
    // is itself a joint, hence the do-while.
    again = false;
    _TBJoint* j = sim->jointList;
    do {
      const bool ours = (j->body1 && j->body1->system == s) || (j->body2 && j->body2->system == s);
      if (ours) {
        bcSimulationRemoveJoint(sim, j);
        again = true;
        break;
      }
      j = j->next;
    } while (j && j != sim->jointList);
  }
  for (int k = 0; k < s->noofBodies; k++)
    if (s->body[k]->simulation) bcSimulationRemoveBody(sim, s->body[k]);
  // Group nodes go before the system's node, which is their parent.
  for (_TBCollisionNode* n : {s->cNodeAnimation, s->cNodePhysics, s->cNode})
    if (n && n->space) bcCollisionNodeRemove(n->space, n, 0);
}

void bcSimulationRemoveSystem(_TBSimulation* sim, _TBSimulationSystem* s) {
  // A system that belongs to another world, or to none, is left alone; its links would lead into a
  // different list.
  if (!sim || !s || s->simulation != sim) return;
  s->prev->next = s->next;
  s->next->prev = s->prev;
  s->prev = s->next = nullptr;
  sim->noofSystems--;
  // The form of removal follows from the flags, so they must still be those the system was added
  // with. bcSystemSetFlags relies on this.
  const bool boundingOnly = (s->flags & kModes) == BSIMSYSTEMFLAG_BOUNDINGBODY;
  if ((s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && s->boundingBody && s->boundingBody->simulation)
    bcSimulationRemoveBody(sim, s->boundingBody);
  // Whatever the full form of adding put in the world leaves it again, also for a system whose flags
  // name neither mode: its bodies must not stay behind in the world.
  if (!boundingOnly) bSimulationRemoveSystem(sim, s);
  s->simulation = nullptr;
}

// --- Place ---

void bcSystemGetPosition(const _TBSimulationSystem* s, float* position, int reference) {
  const bool bounding = (s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && s->boundingBody;
  const _TBActorInstance* actor = ActorPlacement(s);
  const _TBBody* first = s->noofBodies > 0 ? s->body[0] : nullptr;
  // The stored position answers when it is asked for by name, and also when there is no body to
  // measure from.
  if (reference == EBSIMSYSTEMPOSREF_SET || (!bounding && !first)) {
    Copy4(position, s->position);
    return;
  }
  if (reference == EBSIMSYSTEMPOSREF_ORIGIN && bounding) {
    if (actor) Copy4(position, actor->position);
    else Copy4(position, s->position);
    position[3] = 1.0f;
    return;
  }
  if (reference == EBSIMSYSTEMPOSREF_SYSTEMROOT && bounding) {
    Copy4(position, s->boundingBody->position);
    return;
  }
  // Works back from the first body to the root, and from there to the origin. With no rotation, a
  // first body at height 1.1, rootToBody0 at 0.2 and actorToRoot at 0.9 gives a root at 0.9 and an
  // origin at 0. Without an actor the body's own position is the answer for both.
  Copy4(position, first->position);
  if (actor) {
    float d[4];
    ToWorld(d, first, s->rootToBody0);
    for (int k = 0; k < 3; k++) position[k] -= d[k];
    if (reference == EBSIMSYSTEMPOSREF_ORIGIN) {
      Turn(d, actor->orientation, s->actorToRoot);
      for (int k = 0; k < 3; k++) position[k] -= d[k];
    }
  }
  position[3] = 1.0f;
}

// Shifts the whole system by one translation so that the chosen reference point lands on p.
// Returns 0, with nothing changed here, when the move callback refuses, and 1 otherwise.
int bcSystemSetPosition(_TBSimulationSystem* s, const float* p, int reference, int stop, int onlyAnimDriven) {
  // Under physics the limit to animation-driven bodies is lifted, as it would leave the bodies
  // where they are.
  if (Physics(s)) onlyAnimDriven = 0;
  if (s->moveCallback && !s->moveCallback(s, p, reference)) return 0;
  // SET stores the position and moves nothing.
  if (reference == EBSIMSYSTEMPOSREF_SET) {
    Copy4(s->position, p);
    return 1;
  }
  _TBActorInstance* actor = ActorPlacement(s);
  float origin[4], current[4], delta[4];
  Copy4(origin, p);
  // The actor is placed by its origin, so a root position is converted first: with p at height 0.9
  // and an unrotated actorToRoot of 0.9, the actor goes to height 0.
  if (reference == EBSIMSYSTEMPOSREF_SYSTEMROOT && actor) {
    float d[4];
    Turn(d, actor->orientation, s->actorToRoot);
    for (int k = 0; k < 3; k++) origin[k] -= d[k];
  }
  // The current position is measured at the same reference point as p and before anything moves.
  // If it reads (1, 0, 0) and p is (4, 0, 0), the bodies and joints are shifted by (3, 0, 0),
  // which keeps their arrangement.
  bcSystemGetPosition(s, current, reference);
  Set4(delta, p[0] - current[0], p[1] - current[1], p[2] - current[2], 0);
  for (int k = 0; k < s->noofBodies; k++)
    if (!onlyAnimDriven || bSystemBodyIsAnimationDriven(s->body[k])) MoveBody(s->body[k], delta, stop);
  // The bounding body moves along even when the move is limited to animation-driven bodies.
  if (s->boundingBody) MoveBody(s->boundingBody, delta, stop);
  // An exact comparison, so preparing the actor instance again is spared when its position does
  // not change at all.
  const bool moved = actor && (actor->position[0] != origin[0] || actor->position[1] != origin[1] ||
                               actor->position[2] != origin[2]);
  if (moved) {
    Copy4(actor->position, origin);
    actor->position[3] = 1.0f;
    baPrepActorInstance(s->actorInstance, 0);
  }
  for (int k = 0; k < s->noofJoints; k++)
    if (!IsSpring(s->joint[k])) bJointMoveInWorld(s->joint[k], delta);
  // What is stored is p as it was given, whether it named the origin or the root.
  Copy4(s->position, p);
  return 1;
}

void bcSystemGetOrientation(const _TBSimulationSystem* s, float* orientation, int reference) {
  const _TBBody* first = s->noofBodies > 0 ? s->body[0] : nullptr;
  const _TBActorInstance* actor = ActorPlacement(s);
  // With a bounding body in use the stored orientation is the answer for any reference, because
  // the bounding body itself is not turned with the system.
  if ((s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) || reference == EBSIMSYSTEMPOSREF_SET || (!first && !actor)) {
    Copy4(orientation, s->orientation);
  } else if (reference == EBSIMSYSTEMPOSREF_SYSTEMROOT || !actor) {
    Copy4(orientation, first ? first->orientation : s->orientation);
  } else {
    Copy4(orientation, actor->orientation);
  }
}

// Turns the system about its origin. As with placing, a refusing callback gives 0, and SET stores
// the value without turning anything.
int bcSystemSetOrientation(_TBSimulationSystem* s, const float* q, int reference, int onlyAnimDriven) {
  if (Physics(s)) onlyAnimDriven = 0;
  if (s->rotateCallback && !s->rotateCallback(s, q, reference)) return 0;
  if (reference == EBSIMSYSTEMPOSREF_SET) {
    Copy4(s->orientation, q);
    return 1;
  }
  // rel undoes the current orientation and then applies q, so going from 30 to 90 degrees about
  // one axis gives a turn of 60. Both current and the pivot o are read before any body is carried,
  // since later readings could come from bodies already moved.
  float current[4], inv[4], rel[4], o[4];
  bcSystemGetOrientation(s, current, EBSIMSYSTEMPOSREF_ORIGIN);
  Conjugate(inv, current);
  bmVanillaQuatMultiply(rel, inv, q);
  bcSystemGetPosition(s, o, EBSIMSYSTEMPOSREF_ORIGIN);
  auto carry = [&](_TBBody* b) {
    float d[4], t[4];
    // The body's offset from the pivot is turned and added back: a half turn about z takes a body
    // at o + (1, 0, 2) to o + (-1, 0, 2).
    Set4(d, b->position[0] - o[0], b->position[1] - o[1], b->position[2] - o[2], 0);
    Turn(t, rel, d);
    Set4(t, o[0] + t[0], o[1] + t[1], o[2] + t[2], 1);
    bBodySetPosition(b, t, EBBODYPOSREF_CENTREOFROTATION, 1);
    bcBodyEnable(b, 0);
  };
  if (s->flags & BSIMSYSTEMFLAG_BODIES) {
    for (int k = 0; k < s->noofBodies; k++) {
      _TBBody* b = s->body[k];
      if (onlyAnimDriven && !bSystemBodyIsAnimationDriven(b)) continue;
      carry(b);
      float turned[4], norm[4];
      // The turn is multiplied on the right, so it applies after the body's own orientation, in
      // world axes. Normalising keeps rounding errors from building up over repeated turns.
      bmVanillaQuatMultiply(turned, b->orientation, rel);
      bmVanillaQuatNormApprox(norm, turned);
      bBodySetOrientation(b, norm, EBBODYPOSREF_CENTREOFROTATION);
    }
    for (int k = 0; k < s->noofJoints; k++) {
      if (IsSpring(s->joint[k])) continue;
      // Joints turn about the same pivot as the bodies, and their world vectors are then set up
      // again to match.
      bJointRotateInWorld(s->joint[k], rel, o);
      bJointSetupWorldSpaceVectors(s->joint[k]);
    }
  }
  // The bounding body is carried round the pivot but keeps its own orientation.
  if ((s->flags & BSIMSYSTEMFLAG_BOUNDINGBODY) && s->boundingBody) carry(s->boundingBody);
  _TBActorInstance* actor = ActorPlacement(s);
  // Compares the bytes, so an unchanged orientation costs neither a new matrix nor another
  // preparation of the actor instance.
  if (actor && memcmp(actor->orientation, q, sizeof(TBQuaternion)) != 0) {
    Copy4(actor->orientation, q);
    bmVanillaQuatToMatrix(actor->orientationMatrix, actor->orientation);
    baPrepActorInstance(s->actorInstance, 0);
  }
  Copy4(s->orientation, q);
  return 1;
}

void bcSystemSetVelocity(_TBSimulationSystem* s, const float* v, int zeroAngular, int preserve) {
  // With preserve, bodies keep their motion relative to the main body. If that moves at 1 and v is
  // 4, delta is 3 and a limb at 1.5 goes to 4.5. The difference is taken before any velocity is
  // written; with no main body it stays zero and the bodies keep their speed.
  float delta[4] = {0, 0, 0, 0};
  if (preserve && s->mainBody)
    for (int k = 0; k < 3; k++) delta[k] = v[k] - s->mainBody->velocity[k];
  auto apply = [&](_TBBody* b, bool own) {
    float w[4];
    if (own) Set4(w, b->velocity[0] + delta[0], b->velocity[1] + delta[1], b->velocity[2] + delta[2], 1);
    else Set4(w, v[0], v[1], v[2], 1);
    bcBodySetVelocity(b, w, EBBODYSPACEREF_WORLD);
    if (zeroAngular) {
      Set4(b->angularVelocity, 0, 0, 0, 1);
      Set4(b->preIntegrateAngularVelocity, 0, 0, 0, 1);
    }
  };
  for (int k = 0; k < s->noofBodies; k++) apply(s->body[k], preserve != 0);
  // The bounding body takes v itself, with or without preserve.
  if (s->boundingBody) apply(s->boundingBody, false);
}

void bcSystemSetCollisionGroups(_TBSimulationSystem* s, int groupMask, int groups, int excludeMask, int exclude, int) {
  // Each body's node is set on its own first; the bounding body, group and system nodes follow
  // with a different sixth argument. Missing nodes are skipped.
  for (int k = 0; k < s->noofBodies; k++)
    if (_TBCollisionNode* n = s->body[k]->cNode)
      bcCollisionNodeSetCollisionGroups(n, groupMask, groups, excludeMask, exclude, 0, 0);
  _TBCollisionNode* nodes[4] = {s->boundingBody ? s->boundingBody->cNode : nullptr, s->cNodeAnimation,
                                s->cNodePhysics, s->cNode};
  for (_TBCollisionNode* n : nodes)
    if (n) bcCollisionNodeSetCollisionGroups(n, groupMask, groups, excludeMask, exclude, 1, 0);
}

// --- Flags and modes ---

void bSystemSetBodyFlags(_TBSimulationSystem*, int flags, _TBBody* body) {
  // Three system flags are translated to body flags: 0x1 to 0x20, 0x2 to 0x2 and 0x8 to 0x40. The
  // mask 0x62 is their sum, so a flag that is off in the system is cleared on the body too.
  unsigned int f = 0;
  if (flags & 0x1) f |= 0x20;
  if (flags & 0x2) f |= 0x2;
  if (flags & 0x8) f |= 0x40;
  bcBodySetFlags(body, 0x62, f);
  if (body->actorData) {
    const bool a = (flags & 0x400) != 0, b = (flags & 0x4000) != 0;
    // The two bits follow the system flags separately: 0x40 is set when 0x400 is off, and 0x80 is
    // set when 0x4000 is on. With neither on the result is 0x40, with both it is 0x80.
    const unsigned int actor = (!a && !b) ? 0x40 : (a && !b) ? 0 : (!a && b) ? 0xC0 : 0x80;
    bcBodySetActorFlags(body, 0xC0, actor);
    bBodyUpdateFromActorNodes(body, 0.0f, 1);
  }
}

void bSystemSetJointFlags(_TBSimulationSystem*, int flags, _TBJoint* joint) {
  if (IsSpring(joint)) return;
  const bool actorPosition = (flags & BSIMSYSTEMFLAG_JOINTACTORPOSITION) != 0;
  bcJointSetFlags(joint, BJOINTFLAG_ACTORPOSITION, actorPosition ? BJOINTFLAG_ACTORPOSITION : 0);
}

void bcSystemSetFlags(_TBSimulationSystem* s, unsigned int mask, unsigned int values) {
  const unsigned int old = s->flags;
  if (mask & kModes) {
    // When the bodies or the bounding body are missing, both modes are requested here and the
    // impossible one is struck out below, which leaves the one that can work.
    if (s->noofBodies == 0 || !s->boundingBody) values |= kModes;
    // A change that would leave the system with no mode is dropped for the mode bits alone.
    // Clearing BODIES on a system that has just that mode keeps BODIES, while other flags in the
    // mask still change.
    if ((((old & ~mask) | (values & mask)) & kModes) == 0) mask &= ~kModes;
  }
  unsigned int now = (old & ~mask) | (values & mask);
  if (!s->boundingBody) now &= ~BSIMSYSTEMFLAG_BOUNDINGBODY;
  if (s->noofBodies == 0) now &= ~BSIMSYSTEMFLAG_BODIES;
  if (_TBSimulation* sim = s->simulation) {
    const bool modes = ((old ^ now) & kModes) != 0;
    const bool jointsInWorld = ((old ^ now) & BSIMSYSTEMFLAG_JOINTSINWORLD) != 0;
    if (modes || jointsInWorld) {
      // The bounding body is about to come into use, so it is first brought to rest at the
      // system's origin plus its turned offset. The position is read while the old flags still
      // hold, and so is not taken from the bounding body.
      if (modes && (now & BSIMSYSTEMFLAG_BOUNDINGBODY) && !(old & BSIMSYSTEMFLAG_BOUNDINGBODY)) {
        _TBBody* bb = s->boundingBody;
        float p[4], d[4];
        bcSystemGetPosition(s, p, EBSIMSYSTEMPOSREF_ORIGIN);
        Turn(d, s->orientation, s->actorToBoundingBody);
        for (int k = 0; k < 3; k++) p[k] += d[k];
        p[3] = 1.0f;
        bcBodyEnable(bb, 0);
        bBodyStop(bb);
        bBodySetPosition(bb, p, EBBODYPOSREF_ORIGIN, 1);
        if (bb->simulation) bSimUpdateBodyContacts(bb->simulation, bb);
        s->mainBody = bb;
      }
      // The flags change between the two calls: removal has to see the old modes and adding the
      // new ones. The system comes back without a parent and at the end of the world's list.
      bcSimulationRemoveSystem(sim, s);
      s->flags = now;
      bcSimulationAddSystem(sim, s, nullptr, nullptr);
    }
  }
  // Passed on to bodies and joints on every call, whether or not the system is in a world.
  for (int k = 0; k < s->noofBodies; k++) bSystemSetBodyFlags(s, (int)now, s->body[k]);
  if (s->boundingBody) bSystemSetBodyFlags(s, (int)now, s->boundingBody);
  for (int k = 0; k < s->noofJoints; k++) bSystemSetJointFlags(s, (int)now, s->joint[k]);
  s->flags = now;
}

// --- Animation types ---

void bcSystemSetAnimType(_TBSimulationSystem* s, int type, _TBBody* start) {
  // Stored first, because JointsAllowedInWorld and Physics below read it. With a start body just a
  // branch of the skeleton changes, and the system keeps its own type.
  if (!start) s->animType = type;
  if (type < 0 || type > EBSIMSYSTEMANIMTYPE_PHYSICS) return;
  const AnimTypeRow& row = kAnimTypes[type];
  // Going over to physics as a whole ends the running animation, by the tree or by the queue
  // according to the actor's flag, and gives the actor the system's stored orientation.
  if (type == EBSIMSYSTEMANIMTYPE_PHYSICS && !start && s->actorInstance) {
    if (s->actorInstance->flags & 0x40) baAnimTreeFlush(s->actorInstance, nullptr);
    else baFlushAnimQueue(s->actorInstance, 0);
    if (_TBActorInstance* actor = ActorPlacement(s)) {
      Copy4(actor->orientation, s->orientation);
      bmVanillaQuatToMatrix(actor->orientationMatrix, actor->orientation);
    }
  }
  const bool allowed = JointsAllowedInWorld(s);
  _TBSimulation* sim = s->simulation;
  for (int k = 0; k < s->noofJoints; k++) {
    _TBJoint* j = s->joint[k];
    if (IsSpring(j) || (start && !InBranch(j, start))) continue;
    bcJointSetFlags(j, kJointAnimMask, (j->flags & BJOINTFLAG_FIXEDKIND) ? row.fixedJoint : row.joint);
    bJointUpdateActorNodes(j, 0.0f);
    if (!sim) continue;
    // This flag tells the world's joint handling that the system's own solver is responsible. It
    // is set even when the joint also stays in the world through BSIMSYSTEMFLAG_JOINTSINWORLD.
    const bool elsewhere = Physics(s) && (s->flags & BSIMSYSTEMFLAG_OWNSOLVER);
    bcJointSetFlags(j, BJOINTFLAG_SOLVEDELSEWHERE, elsewhere ? BJOINTFLAG_SOLVEDELSEWHERE : 0);
    // Membership is brought into line with the new flags: a joint enters if allowed and it has an
    // animation bit, and otherwise leaves. Asking JointInWorld avoids adding or removing it twice.
    if (allowed && (j->flags & kJointAnimMask)) {
      if (!JointInWorld(j)) bcSimulationAddJoint(sim, j, j->order);
    } else if (JointInWorld(j)) {
      bcSimulationRemoveJoint(JointWorld(j), j);
    }
  }
  if (!start && s->boundingBody) {
    _TBBody* bb = s->boundingBody;
    bcBodySetFlags(bb, kBodyAnimMask, row.boundingBody);
    bcBodySetActorFlags(bb, kActorAnimMask, row.boundingActor);
    bcBodyEnable(bb, 0);
    bBodyUpdateFromActorNodes(bb, 0.0f, 1);
    bcBodySetActorFlags(bb, 0x100, type == EBSIMSYSTEMANIMTYPE_COMBINE ? 0x100 : 0);
    if (bb->cNode) bcCollisionNodeSetFlags(bb->cNode, 0x1, type == EBSIMSYSTEMANIMTYPE_ANIMATION ? 0 : 0x1);
  }
  // Regrouping makes sense just for a system whose bodies are in a collision space and which has
  // both group nodes.
  const bool regroup = sim && sim->space && GroupNodes(s) && (s->flags & BSIMSYSTEMFLAG_BODIES);
  for (int k = 0; k < s->noofBodies; k++) {
    _TBBody* b = s->body[k];
    if (start && !BodyInBranch(b, start)) continue;
    // Read before the flags are rewritten, so that a real change of state can be told from setting
    // the same state again.
    const bool was = bSystemBodyIsAnimationDriven(b);
    bcBodySetFlags(b, kBodyAnimMask, row.body);
    bcBodySetActorFlags(b, kActorAnimMask, row.actor);
    bcBodyEnable(b, 0);
    bBodyUpdateFromActorNodes(b, 0.0f, 1);
    const bool now = bSystemBodyIsAnimationDriven(b);
    // The mass of an animation-driven body includes the multiplier. With a multiplier of 4, a body
    // of mass 10 goes to 40 on becoming driven and back to 10 on leaving; without the was and now
    // test, repeated calls would multiply it again.
    if (s->animBodyMassMultiplier != 1.0f && was != now && b->collision) {
      const float m = b->collision->mass;
      bcBodySetMass(b, now ? m * s->animBodyMassMultiplier : m / s->animBodyMassMultiplier, 1, 1);
    }
    bcBodySetFlags(b, kBodyAnimatedFlag, now ? kBodyAnimatedFlag : 0);
    if (regroup && b->cNode && b->cNode->space) {
      _TBCollisionNode* group = now ? s->cNodeAnimation : s->cNodePhysics;
      // The group may have been dropped while it was empty, so it is put back under the system's
      // node before the body moves into it.
      PlaceNode(sim->space, group, s->cNode);
      bcCollisionNodeMove(b->cNode, group);
    }
  }
  if (regroup) {
    // Done after the loop, once no more bodies can move into a group.
    DropEmptyGroup(s->cNodeAnimation);
    DropEmptyGroup(s->cNodePhysics);
  }
  RebuildSolver(s);
}

// --- Sleep ---

void bcSystemEnable(_TBSimulationSystem* s, int force) {
  for (int k = 0; k < s->noofBodies; k++) bcBodyEnable(s->body[k], force);
  if (s->boundingBody) bcBodyEnable(s->boundingBody, force);
}

void bcSystemDisable(_TBSimulationSystem* s, int noEnable, int force) {
  _TBBody *first = nullptr, *last = nullptr;
  for (int k = 0; k < s->noofBodies; k++) {
    _TBBody* b = s->body[k];
    if (b->state & BBODYSTATE_DISABLED) continue;
    bcBodyDisable(b, 1, noEnable, force);
    // The call can leave the body awake, so the state is checked again and just those that did go
    // to sleep are linked.
    if (!(b->state & BBODYSTATE_DISABLED)) continue;
    if (!first) first = b;
    else last->disabledNext = b;
    last = b;
  }
  // The bodies put to sleep together form a ring: A, B and C become A to B to C and back to A. A
  // single body gets null instead of pointing at itself. Bodies already asleep before the call are
  // not linked in.
  if (last) last->disabledNext = first != last ? first : nullptr;
  if (s->boundingBody) bcBodyDisable(s->boundingBody, 0, noEnable, force);
}

// --- Mass, torso, joints ---

void bcSystemSetAnimBodyMassMultiplier(_TBSimulationSystem* s, float m) {
  // Zero is refused because a later change divides by the stored multiplier.
  if (m == s->animBodyMassMultiplier || m == 0.0f) return;
  for (int k = 0; k < s->noofBodies; k++) {
    _TBBody* b = s->body[k];
    // The old multiplier is divided out as the new one goes in: a driven body of mass 40 at
    // multiplier 4 gets 20 at multiplier 2. The new value is therefore stored after the loop.
    if (bSystemBodyIsAnimationDriven(b) && b->collision)
      bcBodySetMass(b, b->collision->mass * m / s->animBodyMassMultiplier, 1, 1);
  }
  s->animBodyMassMultiplier = m;
  RebuildSolver(s);
}

void bcSystemReplaceTorso(_TBSimulationSystem* s, float radius, float height, const float* offset) {
  for (int k = 0; k < s->noofBodies; k++) {
    _TBBody* b = s->body[k];
    // The torso is taken to be the first body with combined geometry; the loop ends after handling
    // it.
    if (!b->collision || b->collision->type != EBBODY_COMBINED) continue;
    _TBCollisionCapsule capsule;
    memset(&capsule, 0, sizeof(capsule));
    Copy4(capsule.base, offset ? offset : bIdentityVector);
    capsule.base[3] = 1.0f;
    Copy4(capsule.orientation, bIdentityQuaternion);
    capsule.radius = radius;
    capsule.height = height;
    _TBCollisionGeometry* g =
        bcCollisionGeometryCreate(nullptr, EBBODY_CAPSULE, &capsule, b->collision->mass, b->context, 7);
    if (!g) break;  // no room: the body keeps its geometry
    float origin[4], before[4];
    // Origin and centre of mass must be read before the geometry is exchanged: the origin places
    // the new capsule, and the centre of mass gives the joints' shift.
    bcBodyGetPosition(b, origin, EBBODYPOSREF_ORIGIN);
    Copy4(before, b->collision->centreOfMass);
    // The body keeps its place among the system's collision nodes and its collision groups.
    _TBCollisionNode* node = b->cNode;
    _TBCollisionNode* parent = node ? node->spaceParent : nullptr;
    const int groups = node ? node->collisionGroups : 0, exclude = node ? node->excludeGroups : 0;
    auto restore = [&] {
      if (!node) return;
      bcCollisionNodeSetCollisionGroups(node, ~0, groups, ~0, exclude, 1, 0);
      if (parent && node->space && node->spaceParent != parent) bcCollisionNodeMove(node, parent);
    };
    _TBCollisionGeometry* old = nullptr;
    bBodyRemoveCollisionGeometry(b, &old);
    // On failure the new capsule is deleted and the old geometry put back at the same origin, with
    // node and groups restored, so the body goes on as before.
    if (!bBodyAddCollisionGeometry(b, g, origin)) {
      bcCollisionGeometryDelete(g, 1);
      if (old) bBodyAddCollisionGeometry(b, old, origin);
      restore();
      break;
    }
    restore();
    // Freed just when the body owns its geometry. On the failure path the old geometry is in use
    // again and is not freed.
    if (old && (b->flags & BBODYFLAG_OWNSGEOMETRY)) bcCollisionGeometryDelete(old, 1);
    float shift[4], zero[4] = {0, 0, 0, 0};
    // The shift is the old centre of mass minus the new one: from 0.3 to 0.1 gives 0.2. It goes to
    // the side of the joint that holds this body, while the other side gets zero.
    Set4(shift, before[0] - g->centreOfMass[0], before[1] - g->centreOfMass[1], before[2] - g->centreOfMass[2], 0);
    for (int i = 0; i < s->noofJoints; i++) {
      _TBJoint* j = s->joint[i];
      if (IsSpring(j)) continue;
      if (j->body1 == b) bJointAdjustOffsets(j, shift, zero);
      else if (j->body2 == b) bJointAdjustOffsets(j, zero, shift);
    }
    break;
  }
  RebuildSolver(s);
}

void bcSystemSetJointFriction(_TBSimulationSystem* s, float friction) {
  for (int k = 0; k < s->noofJoints; k++)
    if (!IsSpring(s->joint[k])) bcJointSetFriction(s->joint[k], friction, 0.0f);
}

void bcSystemSetJointSpringFactors(_TBSimulationSystem* s, float linearForce, float linearDamping, float rotForce,
                                   float rotDamping, float twistForce, float twistDamping) {
  for (int k = 0; k < s->noofJoints; k++)
    if (!IsSpring(s->joint[k]))
      bcJointSetSpringFactors(s->joint[k], linearForce, linearDamping, rotForce, rotDamping, twistForce, twistDamping);
}

// --- Scale ---

void bSimulationSystemSetScale(_TBSimulationSystem* s, float scale) {
  // Refusing scales below 1e-7 also rules out zero and negative values, which keeps the division
  // below sound on the next call.
  if (scale == s->scale || scale < 1e-7f) return;
  // The factor is relative to the present scale: going from 1 to 2 and then to 3 gives 2 and then
  // 1.5.
  const float f = scale / s->scale;
  s->scale = scale;
  // The flag stays set when the scale later returns to 1.
  if (scale != 1.0f) s->flags |= BSIMSYSTEMFLAG_SCALED;
  auto place = [&](_TBBody* b) {
    bBodyScale(b, f);
    float c[4];
    // Distances from the system's position grow with the factor: with the system at 10, a body at
    // 12 and a factor of 1.5, the body goes to 13.
    for (int k = 0; k < 3; k++) c[k] = s->position[k] + (b->position[k] - s->position[k]) * f;
    c[3] = 1.0f;
    bcBodyEnable(b, 0);
    bBodyStop(b);
    bBodySetPosition(b, c, EBBODYPOSREF_CENTREOFROTATION, 0);
    if (b->simulation) bSimUpdateBodyContacts(b->simulation, b);
  };
  for (int k = 0; k < s->noofBodies; k++) place(s->body[k]);
  if (s->boundingBody) place(s->boundingBody);
  for (int k = 0; k < s->noofJoints; k++) {
    _TBJoint* j = s->joint[k];
    if (IsSpring(j)) continue;
    bcJointScale(j, f);
    // Finds the side with no body, where the joint is held to the world. Joints with a body on
    // both sides are done after bcJointScale.
    int end = -1;
    if (!j->body1) end = 0;
    else if (!j->body2) end = 1;
    if (end < 0) continue;
    float w[4], d[4];
    bJointGetWorldPosition(j, w, end, 0);
    Set4(d, w[0] * (f - 1), w[1] * (f - 1), w[2] * (f - 1), 0);
    bJointMoveInWorld(j, d);
  }
  for (int k = 0; k < s->noofControllers; k++) {
    _TBBodyController* c = s->controller[k];
    if (!c) continue;
    // Motor power and the gearbox's torque graph grow with the square of the factor, so doubling
    // the size gives four times the power.
    if (c->type == EBBODYCONTROLLER_MOTOR) c->data.motor.power *= f * f;
    if (c->type == EBBODYCONTROLLER_GEARBOX && c->data.gearbox.torqueGraph)
      c->data.gearbox.torqueGraph->scale *= f * f;
  }
  // bcSystemGetPosition and bcSystemSetPosition work from these offsets to find root and origin,
  // so they must grow with the bodies.
  for (int k = 0; k < 3; k++) {
    s->rootToBody0[k] *= f;
    s->actorToRoot[k] *= f;
  }
  RebuildSolver(s);
}

// --- The world's systems phase ---

void bSystemSolveFastConstraints(_TBSimulationSystem* s) {
  if (!s->constraint) return;
  // The world's upkeep passes over joints solved elsewhere: the solver's anchors are refreshed here.
  for (int k = 0; k < s->noofJoints; k++) bUpdateJoint(s->joint[k]);
  bFastConstraintSolveConstraints(s->constraint);
}

void bSimulationUpdateSystems(_TBSimulation* sim, float timestep) {
  _TBSimulationSystem* head = sim->systemList;
  if (!head) return;
  for (_TBSimulationSystem* s = head->next; s && s != head;) {
    // Taken before the work on s, since removing a system clears its links and the walk would end
    // early.
    _TBSimulationSystem* next = s->next;
    // An attached system follows its body: its place is the body's position plus the stored offset
    // turned into world axes. Position comes before orientation, as turning uses the origin just
    // set as its pivot.
    if (_TBBody* b = s->attachedBody) {
      float p[4], d[4], q[4];
      bcBodyGetPosition(b, p, EBBODYPOSREF_CENTREOFROTATION);
      ToWorld(d, b, s->bodySpacePosition);
      for (int k = 0; k < 3; k++) p[k] += d[k];
      p[3] = 1.0f;
      bcSystemSetPosition(s, p, EBSIMSYSTEMPOSREF_ORIGIN, 0, 0);
      bmVanillaQuatMultiply(q, b->orientation, s->bodySpaceOrientation);
      bcSystemSetOrientation(s, q, EBSIMSYSTEMPOSREF_ORIGIN, 0);
    }
    // For ropes, soft bodies, cloth and bipeds the first body speaks for the whole system: if it
    // sleeps, their update is skipped. Buoyancy and particle systems are updated regardless.
    const bool firstAwake = s->noofBodies > 0 && s->body[0] && !(s->body[0]->state & BBODYSTATE_DISABLED);
    if (s->type == EBSIMSYSTEM_BUOYANCY) {
      bBuoyancyUpdate(reinterpret_cast<_TBBuoyancy*>(s));
    } else if (s->type == EBSIMSYSTEM_PARTICLE) {
      bParticleSystemStep(reinterpret_cast<_TBSimParticleSystem*>(s), timestep);
    } else if (s->type == EBSIMSYSTEM_ROPE) {
      if (firstAwake) bRopeApplyAirResistance(reinterpret_cast<_TBRope*>(s));
    } else if (s->type == EBSIMSYSTEM_SOFTBODY) {
      if (firstAwake) bSoftBodyUpdate(reinterpret_cast<_TBSoftBody*>(s), timestep);
    } else if (s->type == EBSIMSYSTEM_CLOTH) {
      if (firstAwake) {
        bClothUpdate(reinterpret_cast<_TBCloth*>(s));
        bClothApplyAirResistance(reinterpret_cast<_TBCloth*>(s));
      }
    } else if (s->type == EBSIMSYSTEM_BIPED) {
      const bool animated = s->animType == EBSIMSYSTEMANIMTYPE_ANIMATION || s->animType == EBSIMSYSTEMANIMTYPE_COMBINE;
      // The count is checked before joint[1] is read, and that joint's enabled flag stands for the
      // biped's joints as a whole.
      if (!animated && firstAwake && s->noofJoints > 1 && (s->joint[1]->flags & BJOINTFLAG_ENABLED)) {
        bBipedSolveConstraints(s, timestep);
        bBipedGetUpTimeoutCheck(s, timestep);
      }
    }
    // Bipeds are left out because their constraints are handled in the branch above. For the
    // others one waking body is enough, wherever it stands in the array.
    if (s->type != EBSIMSYSTEM_BIPED && s->constraint) {
      bool awake = false;
      for (int k = 0; k < s->noofBodies && !awake; k++) awake = !(s->body[k]->state & BBODYSTATE_DISABLED);
      if (awake) bSystemSolveFastConstraints(s);
    }
    s = next;
  }
}
