// Bodies and joints in the world: the body and awake-body lists (actor bodies first), the body caches,
// removal callbacks, the joint list sorted by order key, and the joint groups of connected bodies.
#include <stddef.h>
#include <string.h>

#include "bCollision/colSpace.h"
#include "bCollision/simulationContact.h"

namespace {

// Works on a body that is not in the list too: with no prev and the head elsewhere, only its own
// pointers are cleared. That lets bSimulationEnsureBodyPositionInList call it for a body being
// added for the first time.
void UnlinkBody(_TBSimulation* sim, _TBBody* body) {
  if (body->prev) body->prev->next = body->next;
  else if (sim->bodyList == body) sim->bodyList = body->next;
  if (body->next) body->next->prev = body->prev;
  // LinkBody relies on these nulls: it sets no prev when linking at the front and no next when
  // linking at the tail.
  body->prev = body->next = nullptr;
}

// Same scheme as UnlinkBody on the separate enabled chain; a disabled body, which is not in that
// chain, passes through unchanged.
void UnlinkEnabled(_TBSimulation* sim, _TBBody* body) {
  if (body->prevEnabled) body->prevEnabled->nextEnabled = body->nextEnabled;
  else if (sim->enabledBodyList == body) sim->enabledBodyList = body->nextEnabled;
  if (body->nextEnabled) body->nextEnabled->prevEnabled = body->prevEnabled;
  body->prevEnabled = body->nextEnabled = nullptr;
}

// Expects both of the body's links to be null. Front insertion takes constant time, while adding
// at the tail walks the whole list.
void LinkBody(_TBSimulation* sim, _TBBody* body, bool front) {
  if (front || !sim->bodyList) {
    body->next = sim->bodyList;
    if (sim->bodyList) sim->bodyList->prev = body;
    sim->bodyList = body;
    return;
  }
  _TBBody* last = sim->bodyList;
  while (last->next) last = last->next;
  last->next = body;
  body->prev = last;
}

void LinkEnabled(_TBSimulation* sim, _TBBody* body, bool front) {
  if (front || !sim->enabledBodyList) {
    body->nextEnabled = sim->enabledBodyList;
    if (sim->enabledBodyList) sim->enabledBodyList->prevEnabled = body;
    sim->enabledBodyList = body;
    return;
  }
  _TBBody* last = sim->enabledBodyList;
  while (last->nextEnabled) last = last->nextEnabled;
  last->nextEnabled = body;
  body->prevEnabled = last;
}

// A missing body or one without geometry counts as 0, the same as infinite mass.
float InverseMass(const _TBBody* b) { return b && b->collision ? b->collision->massInverse : 0.0f; }

/// Every body of group g leaves it and the groups above move down by one.
void DropGroup(_TBSimulation* sim, int g) {
  // Keeps the numbers dense, so that the next ++jointGroups gives an unused one. With three groups
  // and g = 2, old group 3 becomes 2, the count becomes 2 and the next new group is 3.
  sim->jointGroups--;
  for (_TBBody* b = sim->bodyList; b; b = b->next) {
    if (b->jointGroup == g) b->jointGroup = 0;
    else if (b->jointGroup > g) b->jointGroup--;
  }
}

// Group 0 means no group. The two bodies of a joint end up with one number: a new one, the one
// that either already has, or the lower of two.
void AddJointGroups(_TBSimulation* sim, _TBJoint* joint) {
  _TBBody* b1 = joint->body1;
  _TBBody* b2 = joint->body2;
  if (!b1 || !b2) {
    _TBBody* b = b1 ? b1 : b2;
    // A joint with a single body still gives that body a group, unless it already has one.
    if (b && !b->jointGroup) b->jointGroup = ++sim->jointGroups;
    return;
  }
  const int g1 = b1->jointGroup, g2 = b2->jointGroup;
  if (!g1 && !g2) {
    b1->jointGroup = b2->jointGroup = ++sim->jointGroups;
  } else if (!g1) {
    b1->jointGroup = g2;
  } else if (!g2) {
    b2->jointGroup = g1;
  } else if (g1 != g2) {
    // The lower number survives and those above the higher one close the gap. Joining groups 2 and
    // 4 of five turns 4 into 2 and 5 into 4, leaving four groups.
    const int lo = g1 < g2 ? g1 : g2, hi = g1 < g2 ? g2 : g1;
    sim->jointGroups--;
    for (_TBBody* b = sim->bodyList; b; b = b->next) {
      if (b->jointGroup == hi) b->jointGroup = lo;
      else if (b->jointGroup > hi) b->jointGroup--;
    }
  }
}

/// Regroups the bodies of a joint that has just left the list.
void RemoveJointGroups(_TBSimulation* sim, _TBJoint* joint) {
  // The joint must already be out of the list, or the scan would count it as a remaining
  // connection, but its body pointers must still be set.
  _TBBody* b1 = joint->body1;
  _TBBody* b2 = joint->body2;
  const int g = b1 ? b1->jointGroup : (b2 ? b2->jointGroup : 0);
  if (!g) return;
  // on1 and on2 tell whether another joint of the group still holds each body; both tells whether
  // a single joint still links the two directly, in which case the group stays as it is.
  bool on1 = false, on2 = false, both = false;
  if (sim->jointList) {
    _TBJoint* j = sim->jointList;
    do {
      const bool inGroup =
          (!j->body1 || j->body1->jointGroup == g) && (!j->body2 || j->body2->jointGroup == g);
      if (inGroup) {
        const bool has1 = b1 && (j->body1 == b1 || j->body2 == b1);
        const bool has2 = b2 && (j->body1 == b2 || j->body2 == b2);
        on1 |= has1, on2 |= has2;
        both |= has1 && has2;
      }
      j = j->next;
    } while (j != sim->jointList && !(on1 && on2 && both));
  }
  if (!b1) {
    if (!on2) DropGroup(sim, g);
  } else if (!b2) {
    if (!on1) DropGroup(sim, g);
  } else if (on1 && !on2) {
    b2->jointGroup = 0;
  } else if (on1 && on2 && !both) {
    // Each body has other joints, but none joins the two directly, so b2's side is given a new
    // number. For a chain A-B-C-D in group 1 that loses joint B-C, C starts group 2, D follows
    // through C-D, and A and B stay in 1.
    const int fresh = ++sim->jointGroups;
    b2->jointGroup = fresh;
    // The joints are not in chain order, so one pass may miss bodies; passes repeat until one
    // changes nothing.
    for (bool changed = true; changed;) {
      changed = false;
      _TBJoint* j = sim->jointList;
      do {
        if (j->body1 && j->body2) {
          if (j->body1->jointGroup == fresh && j->body2->jointGroup != fresh) j->body2->jointGroup = fresh, changed = true;
          else if (j->body2->jointGroup == fresh && j->body1->jointGroup != fresh) j->body1->jointGroup = fresh, changed = true;
        }
        j = j->next;
      } while (j != sim->jointList);
    }
  } else if (!on1 && !on2) {
    b1->jointGroup = b2->jointGroup = 0;
    DropGroup(sim, g);
  } else if (!on1) {
    b1->jointGroup = 0;
  }
}

}  // namespace

// A slot is free when its body pointer is null. With no free slot the body's bodyCache is left
// untouched, so other code here tests that pointer before using it.
void bSimulationAllocateBodyCache(_TBSimulation* sim, _TBBody* body) {
  for (int i = 0; i < sim->maxBodies; i++) {
    _TBBodyCache* c = &sim->bodyCacheList[i];
    if (c->body) continue;
    c->body = body;
    c->flags = body->flags;
    c->stateIncomplete = body->state;
    c->actorFlags = body->actorData ? body->actorData->flags : 0;
    body->bodyCache = c;
    return;
  }
}

// Recomputes the actor-driven flag from the body's actor data, mesh and render object, then
// relinks the body: driven bodies at the front of both lists, others at the tail. Call it again
// when one of these sources changes.
void bSimulationEnsureBodyPositionInList(_TBSimulation* sim, _TBBody* body) {
  bool driven = body->actorData != nullptr;
  const _TBCollisionGeometry* g = body->collision;
  if (g && g->type == EBBODY_MESH && g->data.mesh && g->data.mesh->actorInstance && !(g->flags & BGEOMFLAG_NOACTORDRIVE))
    driven = true;
  if (body->render && body->render->type == EBRENDER_ACTOR && !(body->render->flags & 0x10)) driven = true;
  if (driven) body->flags |= BBODYFLAG_ACTORDRIVEN;
  else body->flags &= ~BBODYFLAG_ACTORDRIVEN;
  if (body->bodyCache) body->bodyCache->flags = body->flags;
  UnlinkBody(sim, body);
  LinkBody(sim, body, driven);
  UnlinkEnabled(sim, body);
  // A disabled body stays in the body list only.
  if (!(body->state & BBODYSTATE_DISABLED)) LinkEnabled(sim, body, driven);
}

void bcSimulationAddBodyAsChild(_TBSimulation* sim, _TBBody* body, _TBCollisionNode* cParent) {
  sim->noofBodies++;
  body->simulation = sim;
  bSimulationEnsureBodyPositionInList(sim, body);
  body->constraintGroup = 0;
  if (body->cNode) {
    if (sim->space && body->collision && !(body->flags & BBODYFLAG_NOCOLLISION) && body->collision->type != EBBODY_NONE)
      bcCollisionNodeAdd(sim->space, body->cNode, cParent);
    else
      body->cNode->spaceParent = cParent;
  }
  // Comes after the list placement, so the cache copies flags that already hold the current
  // actor-driven bit.
  bSimulationAllocateBodyCache(sim, body);
  if (!(body->flags & BBODYFLAG_MOVABLE)) bcBodyDisable(body, 0, 0, 0);
}

void bcSimulationAddBody(_TBSimulation* sim, _TBBody* body, _TBBody* parent, _TBCollisionNode* parentNode) {
  // A given parent body takes precedence: parentNode is then ignored, even if the parent has no
  // node.
  bcSimulationAddBodyAsChild(sim, body, parent ? parent->cNode : parentNode);
  if (sim->deferred) bcDeferredBodyInit(body);
}

void bcSimulationRemoveBody(_TBSimulation* sim, _TBBody* body) {
  // Callbacks run first, while the body still has its simulation, contacts and cache. The next
  // pointer is read beforehand because a callback may unlink its own record, which clears it.
  for (_TBBodyRemovalCallbackInfo* info = sim->bodyRemoveCallbackList; info;) {
    _TBBodyRemovalCallbackInfo* next = info->next;
    if (info->callback) info->callback(sim, body, info);
    info = next;
  }
  bcBodyEnable(body, 1);
  sim->noofBodies--;
  if (body->cNode && body->cNode->space) bcCollisionNodeRemove(body->cNode->space, body->cNode, 0);
  bcSimulationRemoveBodyContacts(sim, body);
  UnlinkBody(sim, body);
  body->simulation = nullptr;
  UnlinkEnabled(sim, body);
  if (body->bodyCache) {
    // Zeroing the entry clears its body pointer, which is what makes the slot free for
    // bSimulationAllocateBodyCache.
    memset(body->bodyCache, 0, sizeof(*body->bodyCache));
    body->bodyCache = nullptr;
  }
  bcDeferredBodyDelete(body);
}

// The caller's record itself is linked, not a copy, so it must stay alive until it is unlinked.
// The newest record is called first.
void bcSimulationAddBodyRemovalCallback(_TBSimulation* sim, _TBBodyRemovalCallbackInfo* info) {
  info->prev = nullptr;
  info->next = sim->bodyRemoveCallbackList;
  if (info->next) info->next->prev = info;
  sim->bodyRemoveCallbackList = info;
}

void bcSimulationRemoveBodyRemovalCallback(_TBSimulation* sim, _TBBodyRemovalCallbackInfo* info) {
  // A record with no prev that is not the head is not linked, so removing it twice does nothing.
  const bool linked = info->prev || sim->bodyRemoveCallbackList == info;
  if (!linked) return;
  if (info->prev) info->prev->next = info->next;
  else sim->bodyRemoveCallbackList = info->next;
  if (info->next) info->next->prev = info->prev;
  info->next = info->prev = nullptr;
}

namespace {

/// The limit blocks a sub-joint's soft spring reaches: its rotation limit (a cone, else planes) and its
/// twist limit; each block keeps its own factors.
float* LimitFactor(_TBJoint* j, int which, bool damping) {
  // The cone is tested before the planes, so a joint with both flags uses the cone. A null result
  // means there is no such limit, and callers skip it.
  if (which == 0 && (j->flags & BJOINTFLAG_LIMITED) && j->paramRot) {
    if (j->flags & BJOINTFLAG_ROTATIONCONE) {
      _TBJointParamRotationCone* c = (_TBJointParamRotationCone*)j->paramRot;
      return damping ? &c->springDamping : &c->springForce;
    }
    if (j->flags & BJOINTFLAG_ROTATIONPLANES) {
      _TBJointParamRotationPlanes* p = (_TBJointParamRotationPlanes*)j->paramRot;
      return damping ? &p->springDamping : &p->springForce;
    }
  }
  if (which == 1 && (j->flags & BJOINTFLAG_TWISTLIMIT) && j->paramTwist) {
    _TBJointParamLimitedTwist* t = (_TBJointParamLimitedTwist*)j->paramTwist;
    return damping ? &t->springDamping : &t->springForce;
  }
  return nullptr;
}

/// The factor stored beside a block's spring value (the field after it).
float FactorOf(const float* value) { return value[1]; }
// FactorOf reads value[1], so a field inserted between a value and its factor would silently scale
// the spring by the wrong number.
static_assert(offsetof(_TBJointParamRotationCone, springForceFactor) ==
                      offsetof(_TBJointParamRotationCone, springForce) + sizeof(float) &&
                  offsetof(_TBJointParamRotationCone, springDampingFactor) ==
                      offsetof(_TBJointParamRotationCone, springDamping) + sizeof(float) &&
                  offsetof(_TBJointParamRotationPlanes, springForceFactor) ==
                      offsetof(_TBJointParamRotationPlanes, springForce) + sizeof(float) &&
                  offsetof(_TBJointParamRotationPlanes, springDampingFactor) ==
                      offsetof(_TBJointParamRotationPlanes, springDamping) + sizeof(float),
              "each limit block keeps a factor right after its spring value");

/// Links one record into the circular joint list by its order key.
void LinkJoint(_TBSimulation* sim, _TBJoint* joint, int order) {
  joint->order = order;
  joint->simulation = sim;
  _TBJoint* head = sim->jointList;
  if (!head) {
    joint->next = joint->prev = joint;
    sim->jointList = joint;
    return;
  }
  _TBJoint* before = head;  // the joint to link in front of; the head itself means the tail
  // Order 0 skips the search and becomes the head. Other keys go before the first larger one,
  // after equals: adding 3 to 1, 3, 5 places it before 5, while adding 7 finds nothing larger and
  // lands at the tail.
  if (order != 0) {
    _TBJoint* j = head;
    do {
      if (j->order > order) break;
      j = j->next;
    } while (j != head);
    before = j;
  }
  joint->next = before;
  joint->prev = before->prev;
  before->prev->next = joint;
  before->prev = joint;
  // Linking before the head of a ring is also linking at the tail; only moving jointList makes the
  // joint the first.
  if (order == 0 || (before == head && head->order > order)) sim->jointList = joint;
}

}  // namespace

void bSimulationSetJointForce(_TBSimulation* sim, _TBJoint* joint) {
  if (joint->flags & BJOINTFLAG_OWNSPRINGFORCE) return;
  float spring = sim->softJointSpring;
  // Dividing by the summed inverse masses scales stiffness with the mass the joint moves: a spring
  // of 90 with inverse masses 0.5 and 0.25 gives 120. A sum of 0 leaves the spring undivided.
  if (!(sim->createFlags & 0x100)) {
    const float im = InverseMass(joint->body1) + InverseMass(joint->body2);
    if (im > 0) spring /= im;
  }
  // Values are rebuilt from the stored factors, so repeated calls do not compound.
  for (int which = 0; which < 2; which++)
    if (float* v = LimitFactor(joint, which, false)) *v = spring * FactorOf(v);
  joint->springForce = spring * joint->springForceFactor;
}

// Unlike the force, damping is not scaled by mass.
void bSimulationSetJointDamping(_TBSimulation* sim, _TBJoint* joint) {
  if (joint->flags & BJOINTFLAG_OWNSPRINGDAMPING) return;
  for (int which = 0; which < 2; which++)
    if (float* v = LimitFactor(joint, which, true)) *v = sim->softJointDamping * FactorOf(v);
  joint->springDamping = sim->softJointDamping * joint->springDampingFactor;
}

void bcSimulationAddJoint(_TBSimulation* sim, _TBJoint* joint, int order) {
  if (joint->type == EBJOINT_FASTSPRING) {
    bSimulationAddSpring(sim, (_TBSpring*)joint);
    return;
  }
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  for (int i = 0; i < n; i++) {
    // Sub-joints are linked one by one, so with order 0 each becomes the head in turn and they end
    // up reversed in the list; with another key they keep their array order.
    LinkJoint(sim, &first[i], order);
    bSimulationSetJointForce(sim, &first[i]);
    bSimulationSetJointDamping(sim, &first[i]);
    sim->joints++;
  }
  AddJointGroups(sim, first);
}

// Returns the joint to continue with, or null once the list is empty. As the list is a ring,
// removing the tail returns the head.
_TBJoint* bcSimulationRemoveJoint(_TBSimulation* sim, _TBJoint* joint) {
  if (joint->type == EBJOINT_FASTSPRING) {
    _TBSpring* s = (_TBSpring*)joint;
    // Read before the spring is unlinked.
    _TBSpring* next = s->next;
    bSimulationRemoveSpring(sim, s);
    return (_TBJoint*)next;
  }
  _TBJoint* first = bJointGetFirst(joint);
  const int n = bJointGetNoof(first);
  _TBJoint* result = first->next;
  bool any = false;
  for (int i = 0; i < n; i++) {
    _TBJoint* j = &first[i];
    // Skips sub-joints that are not linked in this simulation; if none is, the groups are left
    // alone.
    if (j->simulation != sim || !j->next) continue;
    any = true;
    // The next joint may be another sub-joint of the same block, so the result moves on whenever
    // the joint it names is removed.
    if (result == j) result = j->next;
    if (j->next == j) {
      result = nullptr;
      sim->jointList = nullptr;
    } else {
      j->prev->next = j->next;
      j->next->prev = j->prev;
      if (sim->jointList == j) sim->jointList = j->next;
    }
    j->next = j->prev = nullptr;
    j->simulation = nullptr;
    if (j->body1) bcBodyEnable(j->body1, 0);
    if (j->body2) bcBodyEnable(j->body2, 0);
    sim->joints--;
  }
  if (!sim->jointList) result = nullptr;
  // Runs once for the whole block, after its sub-joints have left the list.
  if (any) RemoveJointGroups(sim, first);
  return result;
}
