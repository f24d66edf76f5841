// Collision spaces and nodes: rings of nodes, the hierarchy of a TREE space, its auto-update, the
// traversals, and the pair, ray and node checks that prune by groups and bounds.
#include "bCollision/colSpace.h"

#include <float.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <math.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bKernel/heap.h"
#include "bMaths/maths.h"
#include "colInternal.h"
#include "colLanes.h"

using namespace bcol;

namespace {

_TBCollisionNode* Head(TBCollisionNodeDummyHead* h) { return (_TBCollisionNode*)h; }

void RingInit(_TBCollisionNode* head) { head->spacePrev = head->spaceNext = head; }

bool RingEmpty(const _TBCollisionNode* head) { return head->spaceNext == head; }

void Unlink(_TBCollisionNode* n) {
  if (!n->spaceNext) return;
  n->spacePrev->spaceNext = n->spaceNext;
  n->spaceNext->spacePrev = n->spacePrev;
  n->spaceNext = n->spacePrev = nullptr;
}

void Append(_TBCollisionNode* head, _TBCollisionNode* n) {
  n->spacePrev = head->spacePrev;
  n->spaceNext = head;
  head->spacePrev->spaceNext = n;
  head->spacePrev = n;
}

void PushFront(_TBCollisionNode* head, _TBCollisionNode* n) {
  n->spaceNext = head->spaceNext;
  n->spacePrev = head;
  head->spaceNext->spacePrev = n;
  head->spaceNext = n;
}

bool HasChildren(const _TBCollisionNode* n) { return n->spaceChild && !RingEmpty(n->spaceChild); }

/// Makes the parent's child ring if it has none; its head.
_TBCollisionNode* ChildRing(_TBCollisionNode* parent) {
  if (!parent->spaceChild) {
    parent->spaceChild = Head(&parent->dummyChildArea);
    RingInit(parent->spaceChild);
    parent->dummyChildArea.spaceChild = parent->dummyChildArea.spaceParent = nullptr;
  }
  return parent->spaceChild;
}

/// Unlinks a node from its parent's ring, dropping the parent's ring when it was the only child.
void LeaveParent(_TBCollisionNode* n) {
  _TBCollisionNode* p = n->spaceParent;
  if (p && p->spaceChild && n->spacePrev == p->spaceChild && n->spaceNext == p->spaceChild) p->spaceChild = nullptr;
  Unlink(n);
}

void AddBodies(_TBCollisionNode* from, int n) {
  for (_TBCollisionNode* a = from; a; a = a->spaceParent) a->noofBodies += n;
}

/// Counts the changes to any node's groups on this thread, so that a walk that left out the pairs its
/// groups forbid can tell when one of its callbacks changed them.
thread_local unsigned int groupEdits = 0;

bool GroupsAllow(int groupsA, int excludeA, int groupsB, int excludeB) {
  return (groupsA & excludeB) == 0 && (groupsB & excludeA) == 0;
}
bool GroupsAllow(const _TBCollisionNode* a, const _TBCollisionNode* b) {
  return GroupsAllow(a->collisionGroups, a->excludeGroups, b->collisionGroups, b->excludeGroups);
}

/// The parent a node goes under when it is given none.
_TBCollisionNode* DefaultParent(const _TBCollisionSpace* space, const _TBCollisionNode* node) {
  if ((space->flags & BCOLLSPACE_STATICPARENT) && space->staticParent && !(node->flags & BCOLLNODE_MOVABLE))
    return space->staticParent;
  return nullptr;
}

void AutoUpdate(_TBCollisionSpace* space, _TBCollisionNode* node, int what) {
  bCollisionNodeAutoUpdate(space, node, &what);
}

bool SignificantMotion(const float* m) {
  return fabsf(m[0]) >= bcMinimumMotion || fabsf(m[1]) >= bcMinimumMotion || fabsf(m[2]) >= bcMinimumMotion;
}

/// fminf and fmaxf without the call for two numbers (of two that compare equal, such as 0 and -0, the
/// second, as the host's give them); a NaN goes to the library.
inline float Lower(float a, float b) { return a == a && b == b ? (a < b ? a : b) : fminf(a, b); }
inline float Higher(float a, float b) { return a == a && b == b ? (a > b ? a : b) : fmaxf(a, b); }

// Four floats in the lanes of one register, for the node's place (each lane's sum the scalar one).
using blanes::Lanes;
using blanes::LaneBits;
using blanes::Load;
using blanes::Store;
using blanes::WithUnitW;

inline void NodeBox(const _TBCollisionNode* n, float* min, float* max) {
  if (const _TBCollisionAABox* b = n->aaBoundingBox) {
    const float lo0 = b->min[0], lo1 = b->min[1], lo2 = b->min[2], hi0 = b->max[0], hi1 = b->max[1], hi2 = b->max[2];
    min[0] = lo0, min[1] = lo1, min[2] = lo2, max[0] = hi0, max[1] = hi1, max[2] = hi2;
    return;
  }
  for (int k = 0; k < 3; k++) min[k] = n->position[k] - n->radius, max[k] = n->position[k] + n->radius;
}

/// Whether the nodes' boxes (each node's sphere's where it has none) overlap on all three axes, the
/// bounds of each strictly past the other's.
inline bool BoxesMeet(const _TBCollisionNode* a, const _TBCollisionNode* b) {
  const _TBCollisionAABox *p = a->aaBoundingBox, *q = b->aaBoundingBox;
  if (!p || !q) {
    float aMin[3], aMax[3], bMin[3], bMax[3];
    NodeBox(a, aMin, aMax);
    NodeBox(b, bMin, bMax);
    for (int k = 0; k < 3; k++)
      if (!(aMax[k] > bMin[k] && bMax[k] > aMin[k])) return false;
    return true;
  }
#if defined(__SSE2__)
  const __m128 past = _mm_and_ps(_mm_cmpgt_ps(_mm_loadu_ps(p->max), _mm_loadu_ps(q->min)),
                                 _mm_cmpgt_ps(_mm_loadu_ps(q->max), _mm_loadu_ps(p->min)));
  return (_mm_movemask_ps(past) & 7) == 7;
#else
  for (int k = 0; k < 3; k++)
    if (!(p->max[k] > q->min[k] && q->max[k] > p->min[k])) return false;
  return true;
#endif
}

}  // namespace

// --- nodes ---

_TBCollisionNode* bcCollisionNodeInit(_TBCollisionNode* node, int flags, void* userBodyContext,
                                      _TBCollisionAABox* aaBoundingBox) {
  if (node) {
    flags |= (int)BCOLLNODE_CALLERSTORAGE;
  } else if (!aaBoundingBox && (flags & (BCOLLNODE_AUTOBOUNDS | BCOLLNODE_OWNBOX))) {
    node = (_TBCollisionNode*)bkHeapAlloc(sizeof(_TBCollisionNode) + sizeof(_TBCollisionAABox), "File", 0, 0x2009);
    if (!node) return nullptr;
    aaBoundingBox = (_TBCollisionAABox*)(node + 1);
    memset(aaBoundingBox, 0, sizeof(*aaBoundingBox));
    aaBoundingBox->min[3] = aaBoundingBox->max[3] = 1.0f;
  } else {
    node = (_TBCollisionNode*)bkHeapAlloc(sizeof(_TBCollisionNode), "File", 0, 0x2009);
    if (!node) return nullptr;
  }
  memset(node, 0, sizeof(*node));
  node->aaBoundingBox = aaBoundingBox;
  node->bodyVoid = userBodyContext;
  Set4(node->position, 0, 0, 0, 1);
  Set4(node->motion, 0, 0, 0, 1);
  Set4(node->nextPosition, 0, 0, 0, 1);
  if (userBodyContext) {
    node->noofBodies = 1;
  } else {
    node->noofBodies = 0;
    flags |= BCOLLNODE_NOBODY;
  }
  bcCollisionNodeSetFlags(node, -1, flags | BCOLLNODE_AUTOGROUPS);
  return node;
}

void bcCollisionNodeSetFlags(_TBCollisionNode* node, int flagMask, int newStatesIn) {
  if (flagMask & BCOLLNODE_MOVABLE) {
    if (newStatesIn & BCOLLNODE_MOVABLE)
      bcCollisionNodeSetCollisionGroups(node, 0x3, 0x2, 0x51, (node->excludeGroups & 0x40) ? 0x1 : 0, 1, 1);
    else
      bcCollisionNodeSetCollisionGroups(node, 0x3, 0x1, 0x51, (node->excludeGroups & 0x1) ? 0x51 : 0x11, 1, 1);
  }
  node->flags = (node->flags & ~flagMask) | (newStatesIn & flagMask);
}

void bcCollisionNodeSetCollisionGroups(_TBCollisionNode* node, int groupMask, int groups, int excludeMask, int exclude,
                                       int updateParents, int recurseChildren) {
  groupEdits++;
  node->collisionGroups = (node->collisionGroups & ~groupMask) | (groups & groupMask);
  node->excludeGroups = (node->excludeGroups & ~excludeMask) | (exclude & excludeMask);
  if (!node->space) return;
  if (updateParents && node->spaceParent) AutoUpdate(node->space, node->spaceParent, 6);
  if (recurseChildren && node->spaceChild)
    for (_TBCollisionNode* c = node->spaceChild->spaceNext; c != node->spaceChild; c = c->spaceNext)
      bcCollisionNodeSetCollisionGroups(c, groupMask, groups, excludeMask, exclude, 0, 1);
}

void bcCollisionNodeSetBounds(_TBCollisionNode* node, float radius, _TBCollisionAABox* aabox,
                              _TBCollisionPlane* plane) {
  node->radius = radius;
  node->aaBoundingBox = aabox;
  node->plane = plane;
}

void bcCollisionNodePosition(_TBCollisionNode* node, const float* pos, const float* motion, float distance) {
  if (node->plane) {
    const float* n = node->plane->normal;
    const float s = Dot(n, pos) - n[3];
    AddScaled(node->position, pos, n, -s);
    node->position[3] = 1.0f;
  } else {
    Store(node->position, WithUnitW(Load(pos)));
  }
  Copy4(node->motion, motion);
  node->distance = distance;
  Store(node->nextPosition, WithUnitW(Load(node->position) + Load(node->motion)));
}

void bcCollisionNodeAdd(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* parent) {
  Unlink(node);
  node->space = space;
  space->noofNodes++;
  switch (space->type) {
    case BCOLLSPACETYPE_TREE: {
      if (!parent) parent = DefaultParent(space, node);
      node->spaceChild = nullptr;
      if (!parent) {
        node->spaceParent = nullptr;
        Append(space->head, node);
        return;
      }
      Append(ChildRing(parent), node);
      node->spaceParent = parent;
      if (node->body) AddBodies(parent, 1);
      AutoUpdate(space, parent, 7);
      return;
    }
    case BCOLLSPACETYPE_LIST:
      Append(space->head, node);
      return;
    default:
      return;
  }
}

void bcCollisionNodeRemove(_TBCollisionSpace* space, _TBCollisionNode* node, int withChildren) {
  _TBCollisionNode* parent = node->spaceParent;
  if (space->type == BCOLLSPACETYPE_LIST) {
    Unlink(node);
  } else if (space->type == BCOLLSPACETYPE_TREE) {
    if (withChildren || !HasChildren(node)) {
      LeaveParent(node);
    } else {
      // The children take the node's place in its ring, in their order.
      _TBCollisionNode* ring = node->spaceChild;
      for (_TBCollisionNode* c = ring->spaceNext; c != ring; c = c->spaceNext) c->spaceParent = parent;
      _TBCollisionNode *first = ring->spaceNext, *last = ring->spacePrev;
      _TBCollisionNode *before = node->spacePrev, *after = node->spaceNext;
      before->spaceNext = first;
      first->spacePrev = before;
      last->spaceNext = after;
      after->spacePrev = last;
      node->spaceNext = node->spacePrev = nullptr;
      node->spaceChild = nullptr;
    }
    if (parent) {
      AddBodies(parent, withChildren ? -node->noofBodies : (node->body ? -1 : 0));
      AutoUpdate(space, parent, 7);
    }
    if (!withChildren) node->noofBodies = node->body ? 1 : 0;
  } else {
    Unlink(node);
  }
  // No link left in the space may name a node that has left it.
  _TBCollisionNode* removed = Head(&space->removedNodesHead);
  for (_TBCollisionNode* r = removed->spaceNext; r != removed; r = r->spaceNext)
    if (r->spaceParent == node) r->spaceParent = nullptr;
  if (_TBCollisionNode* parked = space->noCollisionNode.spaceChild)
    for (_TBCollisionNode* c = parked->spaceNext; c != parked; c = c->spaceNext)
      if (c->storedParent == node) c->storedParent = nullptr;
  Unlink(node);
  PushFront(removed, node);
  if (!withChildren) node->spaceChild = nullptr;
  node->space = nullptr;
  space->noofNodes--;
}

void bcCollisionNodeMove(_TBCollisionNode* node, _TBCollisionNode* parent) {
  _TBCollisionSpace* space = node->space;
  if (!space || space->type != BCOLLSPACETYPE_TREE) return;
  _TBCollisionNode* old = node->spaceParent;
  LeaveParent(node);
  if (!parent) parent = DefaultParent(space, node);
  if (node->noofBodies) {
    if (old) {
      AddBodies(old, -node->noofBodies);
      AutoUpdate(space, old, 7);
    }
    if (parent) AddBodies(parent, node->noofBodies);
  } else if (old) {
    AutoUpdate(space, old, 7);
  }
  if (!parent) {
    Append(space->head, node);
    node->spaceParent = nullptr;
    return;
  }
  Append(ChildRing(parent), node);
  node->spaceParent = parent;
  AutoUpdate(space, parent, 7);
}

void bcCollisionNodeMoveToNoCollisionArea(_TBCollisionNode* node) {
  if (!node->space) return;
  node->storedParent = node->spaceParent;
  bcCollisionNodeMove(node, &node->space->noCollisionNode);
}

void bcCollisionNodeReturnFromNoCollisionArea(_TBCollisionNode* node) {
  if (!node->space) return;
  _TBCollisionNode* back = node->storedParent;
  node->storedParent = nullptr;
  bcCollisionNodeMove(node, back);
}

void bcCollisionNodeDelete(_TBCollisionNode* node) {
  if (!node) return;
  if (node->space) bcCollisionNodeRemove(node->space, node, 0);
  Unlink(node);
  if (!(node->flags & BCOLLNODE_CALLERSTORAGE)) bkHeapFree(node);
}

void bCollisionNodeAutoUpdate(_TBCollisionSpace* space, _TBCollisionNode* node, void* flagsVoid) {
  const int what = *(const int*)flagsVoid;
  for (_TBCollisionNode* n = node; n;) {
    if (n->noofBodies > 0 && HasChildren(n)) {
      _TBCollisionNode* ring = n->spaceChild;
      if ((what & 2) && (n->flags & BCOLLNODE_AUTOGROUPS)) {
        groupEdits++;
        int groups = -1, exclude = -1;
        for (_TBCollisionNode* c = ring->spaceNext; c != ring; c = c->spaceNext)
          if (c->noofBodies > 0) groups &= c->collisionGroups, exclude &= c->excludeGroups;
        n->collisionGroups = groups;
        n->excludeGroups = exclude;
      }
      if ((what & 1) && (n->flags & BCOLLNODE_AUTOBOUNDS)) {
        _TBCollisionAABox scratch;
        _TBCollisionAABox* box = n->aaBoundingBox ? n->aaBoundingBox : &scratch;
        if (!n->aaBoundingBox) memset(&scratch, 0, sizeof(scratch));
        bool any = false;
        for (_TBCollisionNode* c = ring->spaceNext; c != ring; c = c->spaceNext) {
          if (c->noofBodies <= 0 || (!c->aaBoundingBox && c->radius == BCOLLNODE_UNBOUNDED_RADIUS)) continue;
          float min[3], max[3];
          NodeBox(c, min, max);
          for (int k = 0; k < 3; k++) {
            box->min[k] = any ? Lower(box->min[k], min[k]) : min[k];
            box->max[k] = any ? Higher(box->max[k], max[k]) : max[k];
          }
          any = true;
        }
        if (!(space->flags & BCOLLSPACE_NOSWEPT))
          for (_TBCollisionNode* c = ring->spaceNext; c != ring; c = c->spaceNext) {
            if (c->noofBodies <= 0 || !(c->flags & BCOLLNODE_SWEPT)) continue;
            float min[3], max[3];
            NodeBox(c, min, max);
            for (int k = 0; k < 3; k++) {
              if (c->motion[k] > 0.0f)
                box->max[k] = Higher(box->max[k], max[k] + c->motion[k]);
              else
                box->min[k] = Lower(box->min[k], min[k] + c->motion[k]);
            }
          }
        box->min[3] = box->max[3] = 1.0f;
        float centre[4] = {0, 0, 0, 1}, half = 0.0f;
        for (int k = 0; k < 3; k++) {
          centre[k] = (box->min[k] + box->max[k]) * 0.5f;
          half = Higher(half, box->max[k] - centre[k]);
        }
        const float still[4] = {0, 0, 0, 1};
        bcCollisionNodePosition(n, centre, still, 0.0f);
        n->radius = half * 1.7320508f;
      }
    } else if (n->noofBodies <= 0) {
      if ((what & 1) && (n->flags & BCOLLNODE_AUTOBOUNDS)) {
        if (n->aaBoundingBox) {
          Set4(n->aaBoundingBox->min, 0, 0, 0, 1);
          Set4(n->aaBoundingBox->max, 0, 0, 0, 1);
        }
        n->radius = 0.0f;
      }
      if ((what & 2) && (n->flags & BCOLLNODE_AUTOGROUPS)) {
        groupEdits++;
        n->collisionGroups = 0x11;
        n->excludeGroups = (int)0xFFFFFFFF;
      }
    }
    n = ((what & 4) && n->spaceParent && n->spaceParent->aaBoundingBox) ? n->spaceParent : nullptr;
  }
}

// --- spaces ---

_TBCollisionSpace* bCollisionSpaceCreate(_TBCollisionSpace* space, EBCollisionSpaceType type, int flags, void* parms) {
  unsigned int own = 0;
  if (space) {
    own = BCOLLSPACE_CALLERSTORAGE;
  } else {
    space = (_TBCollisionSpace*)bkHeapAlloc(sizeof(_TBCollisionSpaceStorage), "File", 0, 0x2009);
    if (!space) return nullptr;
  }
  memset(space, 0, sizeof(_TBCollisionSpaceStorage));
  space->type = type;
  space->head = &((_TBCollisionSpaceStorage*)space)->head;
  RingInit(space->head);
  space->parms = parms;
  _TBCollisionNode* removed = Head(&space->removedNodesHead);
  RingInit(removed);
  if (flags & BCOLLSPACE_STATICPARENT) {
    _TBCollisionNode* sp =
        bcCollisionNodeInit(nullptr, BCOLLNODE_NOSELFTEST | BCOLLNODE_NOBOUNDSCHECK | BCOLLNODE_NOBODY, nullptr, nullptr);
    if (sp) {
      bcCollisionNodeAdd(space, sp, nullptr);
      space->staticParent = sp;
    }
  }
  _TBCollisionNode* nc = &space->noCollisionNode;
  bcCollisionNodeInit(nc, BCOLLNODE_EXCLUDED | BCOLLNODE_NOSELFTEST, nullptr, nullptr);
  bcCollisionNodeSetFlags(nc, BCOLLNODE_AUTOGROUPS, 0);
  bcCollisionNodeSetCollisionGroups(nc, -1, -1, -1, -1, 1, 1);
  bcCollisionNodeAdd(space, nc, nullptr);
  space->flags = (int)((unsigned int)flags | own);
  return space;
}

static void DetachRing(_TBCollisionNode* head) {
  for (_TBCollisionNode* n = head->spaceNext; n && n != head;) {
    _TBCollisionNode* next = n->spaceNext;
    if (n->spaceChild) DetachRing(n->spaceChild);
    n->spaceNext = n->spacePrev = nullptr;
    n->spaceChild = nullptr;
    n->space = nullptr;
    n = next;
  }
  RingInit(head);
}

void bCollisionSpaceDelete(_TBCollisionSpace* space) {
  if (!space) return;
  DetachRing(space->head);
  DetachRing(Head(&space->removedNodesHead));
  // The static parent is the space's own: it goes with it.
  if (_TBCollisionNode* sp = space->staticParent) {
    space->staticParent = nullptr;
    if (!(sp->flags & BCOLLNODE_CALLERSTORAGE)) bkHeapFree(sp);
  }
  if (!((unsigned int)space->flags & BCOLLSPACE_CALLERSTORAGE)) bkHeapFree(space);
}

// --- traversals ---

static bool Skip(const _TBCollisionSpace* space, const _TBCollisionNode* n, int noDisabled, int noEmptyBranches) {
  if (noEmptyBranches && n->noofBodies <= 0) return true;
  if (noDisabled && ((n->collisionGroups & 0x10) || n == &space->noCollisionNode)) return true;
  return false;
}

static bool MeetsFlags(const _TBCollisionNode* n, int flagCheck) { return !flagCheck || (n->flags & flagCheck); }

void bCollSpaceTraverseTreeBottomUp(_TBCollisionSpace* space, _TBCollisionNode* list, TBCollSpaceVisitor visitor,
                                    void* context, int flagCheck, int noDisabled, int noEmptyBranches) {
  for (_TBCollisionNode* n = list->spaceNext; n != list;) {
    if (Skip(space, n, noDisabled, noEmptyBranches)) {
      n = n->spaceNext;
      continue;
    }
    if (n->spaceChild)
      bCollSpaceTraverseTreeBottomUp(space, n->spaceChild, visitor, context, flagCheck, noDisabled, noEmptyBranches);
    _TBCollisionNode* next = n->spaceNext;
    if (MeetsFlags(n, flagCheck)) visitor(space, n, context);
    n = next;
  }
}

void bCollSpaceTraverseTreeTopDown(_TBCollisionSpace* space, _TBCollisionNode* list, TBCollSpaceVisitor visitor,
                                   void* context, int flagCheck, int noDisabled, int noEmptyBranches) {
  for (_TBCollisionNode* n = list->spaceNext; n != list;) {
    _TBCollisionNode* next = n->spaceNext;
    if (!Skip(space, n, noDisabled, noEmptyBranches)) {
      _TBCollisionNode* children = n->spaceChild;
      if (MeetsFlags(n, flagCheck)) visitor(space, n, context);
      if (children) bCollSpaceTraverseTreeTopDown(space, children, visitor, context, flagCheck, 0, 1);
    }
    n = next;
  }
}

void bCollisionSpaceTraverse(_TBCollisionSpace* space, TBCollSpaceVisitor visitor, void* context, int flagCheck,
                             int noDisable, int noEmptyBranches) {
  if (space->type == BCOLLSPACETYPE_TREE) {
    bCollSpaceTraverseTreeBottomUp(space, space->head, visitor, context, flagCheck, noDisable, noEmptyBranches);
  } else if (space->type == BCOLLSPACETYPE_LIST) {
    for (_TBCollisionNode* n = space->head->spaceNext; n != space->head;) {
      _TBCollisionNode* next = n->spaceNext;
      if (MeetsFlags(n, flagCheck)) visitor(space, n, context);
      n = next;
    }
  }
}

void bCollisionSpaceAutoUpdate(_TBCollisionSpace* space) {
  int what = 3;
  bCollisionSpaceTraverse(
      space,
      [](_TBCollisionSpace* s, _TBCollisionNode* n, void* c) {
        // A node with bodies and no children has nothing to gather.
        if (n->noofBodies > 0 && !HasChildren(n)) return;
        bCollisionNodeAutoUpdate(s, n, c);
      },
      &what, 0, 1, 1);
}

// --- bounds checks ---

int bCollisionSpacePlaneBoundsCheck(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* planeNode) {
  const float* n = planeNode->plane->normal;
  const float r = node->radius;
  if (!(space->flags & BCOLLSPACE_NOSWEPT) && (node->flags & BCOLLNODE_SWEPT) && SignificantMotion(node->motion)) {
    node->flags |= BCOLLNODE_SWEPTCHECKED;
    planeNode->flags |= BCOLLNODE_SWEPTCHECKED;
    const float s = Dot(n, node->position) - n[3];
    return s < r || s + Dot(n, node->motion) < r;
  }
  node->flags &= ~BCOLLNODE_SWEPTCHECKED;
  planeNode->flags &= ~BCOLLNODE_SWEPTCHECKED;
  const float s = Dot(n, node->nextPosition) - n[3];
  if (s >= r) return 0;
  if (!planeNode->aaBoundingBox) return 1;
  float min[3], max[3];
  if (node->aaBoundingBox) {
    NodeBox(node, min, max);
  } else {
    for (int k = 0; k < 3; k++) min[k] = node->nextPosition[k] - r, max[k] = node->nextPosition[k] + r;
  }
  const _TBCollisionAABox* pb = planeNode->aaBoundingBox;
  for (int k = 0; k < 3; k++)
    if (max[k] < pb->min[k] || pb->max[k] < min[k]) return 0;
  return 1;
}

namespace {

/// bCollisionSpaceBoundsCheck, in line in the pair walks.
inline int BoundsCheck(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* node2) {
  if (node->plane) return bCollisionSpacePlaneBoundsCheck(space, node2, node);
  if (node2->plane) return bCollisionSpacePlaneBoundsCheck(space, node, node2);
  if (!(space->flags & BCOLLSPACE_NOSWEPT) && ((node->flags | node2->flags) & BCOLLNODE_SWEPT)) {
    _TBCollisionNode* mover = (node->flags & BCOLLNODE_SWEPT) ? node : ((node2->flags & BCOLLNODE_SWEPT) ? node2 : nullptr);
    if (mover && SignificantMotion(mover->motion)) {
      const _TBCollisionNode* other = mover == node ? node2 : node;
      float mid[3];
      AddScaled(mid, mover->position, mover->motion, 0.5f);
      const float limit = mover->radius + mover->distance * 0.5f + other->radius;
      float d2 = 0.0f;
      for (int k = 0; k < 3; k++) d2 += (mid[k] - other->nextPosition[k]) * (mid[k] - other->nextPosition[k]);
      if (d2 > limit * limit) return 0;
      node->flags |= BCOLLNODE_SWEPTCHECKED;
      node2->flags |= BCOLLNODE_SWEPTCHECKED;
      return 1;
    }
  }
  node->flags &= ~BCOLLNODE_SWEPTCHECKED;
  node2->flags &= ~BCOLLNODE_SWEPTCHECKED;
  // Both nodes of such a pair have boxes; one without is bounded by its sphere instead of crashing.
  if (!BoxesMeet(node, node2)) return 0;
  const float r = node->radius + node2->radius;
  // The squared distance of the next positions, as bmVanillaVectorSquaredDistance sums it.
  const float* p = node->nextPosition;
  const float* q = node2->nextPosition;
  const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return dx * dx + dy * dy + dz * dz <= r * r;
}

}  // namespace

int bCollisionSpaceBoundsCheck(_TBCollisionSpace* space, _TBCollisionNode* node, _TBCollisionNode* node2) {
  return BoundsCheck(space, node, node2);
}

int bcFastRayAABoxCheck(const _TBCollRay* ray, const _TBCollisionAABox* aabox) {
  for (int k = 0; k < 3; k++)
    if (!(ray->aabox.max[k] > aabox->min[k] && ray->aabox.min[k] < aabox->max[k])) return 0;
  bool inside = true;
  for (int k = 0; k < 3; k++) inside &= ray->start[k] > aabox->min[k] && ray->start[k] < aabox->max[k];
  if (inside) return 1;
  float enter = -3.4028235e38f, exit = 3.4028235e38f;
  for (int k = 0; k < 3; k++) {
    if (ray->invDir[k] == 0.0f) continue;
    const float t1 = (aabox->min[k] - ray->start[k]) * ray->invDir[k];
    const float t2 = (aabox->max[k] - ray->start[k]) * ray->invDir[k];
    enter = fmaxf(enter, fminf(t1, t2));
    exit = fminf(exit, fmaxf(t1, t2));
  }
  if (enter > exit || exit < 0.0f) return 0;
  return enter <= 1.0f;
}

int bcFastRaySphereCheck(const _TBCollRay* ray, const float* centre, float radiusSquared) {
  float d[3];
  for (int k = 0; k < 3; k++) d[k] = centre[k] - ray->start[k];
  const float d2 = Dot(d, d);
  if (d2 < radiusSquared) return 1;
  const float proj = Dot(d, ray->unitDir);
  const float perp2 = d2 - proj * proj;
  if (proj < 0.0f || perp2 > radiusSquared) return 0;
  const float length = ray->unitDir[3];
  if (proj <= length) return 1;
  return (proj - length) * (proj - length) + perp2 <= radiusSquared;
}

int bCollisionSpaceRayBoundsCheck(const _TBCollisionNode* node, const _TBCollRay* ray) {
  if (node->plane) {
    const float* n = node->plane->normal;
    float rel[3];
    for (int k = 0; k < 3; k++) rel[k] = ray->start[k] - node->position[k];
    const float s = Dot(n, rel), e = s + Dot(ray->unitDir, n) * ray->unitDir[3];
    if (s >= 0.0f && e >= 0.0f) return 0;
    return node->aaBoundingBox ? bcFastRayAABoxCheck(ray, node->aaBoundingBox) : 1;
  }
  if (node->aaBoundingBox && !bcFastRayAABoxCheck(ray, node->aaBoundingBox)) return 0;
  return bcFastRaySphereCheck(ray, node->position, node->radius * node->radius);
}

// --- checks ---

namespace {

struct Check {
  _TBCollisionSpace* space;
  TBCollSpacePairCallback callback;
  void* context;
  bool sweep;  // long rings may be paired by a sweep (MarksStayClear holds)
};

/// One side of a pair walk: a single node, or the nodes of a ring.
struct Side {
  _TBCollisionNode* single;
  _TBCollisionNode* ring;
};

int NodePair(Check& c, _TBCollisionNode* a, _TBCollisionNode* b);

int SidePair(Check& c, Side first, Side second) {
  auto each = [](Side s, auto&& f) -> int {
    if (s.single) return f(s.single);
    for (_TBCollisionNode* n = s.ring->spaceNext; n != s.ring; n = n->spaceNext) {
      if (n->flags & (BCOLLNODE_EXCLUDED | BCOLLNODE_NORINGTEST)) continue;
      if (f(n) < 0) return -1;
    }
    return 0;
  };
  return each(first, [&](_TBCollisionNode* x) -> int {
    if (x->noofBodies <= 0) return 0;
    return each(second, [&](_TBCollisionNode* y) -> int {
      if (y->noofBodies <= 0 || !GroupsAllow(x, y)) return 0;
      return NodePair(c, x, y) < 0 ? -1 : 0;
    });
  });
}

int NodePair(Check& c, _TBCollisionNode* a, _TBCollisionNode* b) {
  const int f = a->flags | b->flags;
  if (!(f & BCOLLNODE_NOBOUNDSCHECK) && !BoundsCheck(c.space, a, b)) return 0;
  if (!(f & BCOLLNODE_NOBODY)) {
    const int r = c.callback(c.space, a, b, c.context);
    if (r < 0) return -1;
    if (r == 0) return 0;
  }
  const bool ca = HasChildren(a), cb = HasChildren(b);
  if (ca && cb) {
    if (a->flags & BCOLLNODE_WHOLEVSCHILDREN) return SidePair(c, {a, nullptr}, {nullptr, b->spaceChild});
    if (b->flags & BCOLLNODE_WHOLEVSCHILDREN) return SidePair(c, {nullptr, a->spaceChild}, {b, nullptr});
    return SidePair(c, {nullptr, a->spaceChild}, {nullptr, b->spaceChild});
  }
  if (ca) return SidePair(c, {nullptr, a->spaceChild}, {b, nullptr});
  if (cb) return SidePair(c, {a, nullptr}, {nullptr, b->spaceChild});
  return 0;
}

constexpr int kLone = BCOLLNODE_NOSIBLINGTEST | BCOLLNODE_EXCLUDED;

/// Whether no bounds check of this pass can change a node's swept mark: none carries one, and none
/// sweeps. Each check is then a pure test of the two boxes, and a pair whose boxes are apart may go
/// untested.
bool MarksStayClear(const _TBCollisionSpace* space, const _TBCollisionNode* ring) {
  const bool sweeps = !(space->flags & BCOLLSPACE_NOSWEPT);
  for (const _TBCollisionNode* n = ring->spaceNext; n != ring; n = n->spaceNext) {
    // An excluded node without a self-test (the no-collision area) is never walked into.
    if ((n->flags & BCOLLNODE_EXCLUDED) && (n->flags & BCOLLNODE_NOSELFTEST)) continue;
    if (n->flags & BCOLLNODE_SWEPTCHECKED) return false;
    if (sweeps && (n->flags & BCOLLNODE_SWEPT) && SignificantMotion(n->motion)) return false;
    if (n->spaceChild && !MarksStayClear(space, n->spaceChild)) return false;
  }
  return true;
}

/// Rings at least this long are paired by a sweep along x rather than node against node.
constexpr int kSweepRing = 16;

/// The sibling pairs of a ring whose boxes may touch, as ring positions (lower first) in the order
/// the node-against-node walk meets them. Planes, nodes whose boxes are not numbers and nodes that
/// skip the bounds check pair with every other node; the rest pair where their boxes overlap on all
/// three axes (touching counts, so that no pair the bounds check passes is left out) and their groups
/// allow them to meet. The boxed nodes are swept class by class, a class being the nodes of one set of
/// groups: two classes whose groups keep them apart (nodes asleep, nodes fixed) are never swept
/// against each other.
struct SweepPairs {
  struct Entry {
    float min[3], max[3];
    int position;
  };
  struct Class {
    int groups, exclude;
    int members;                // boxed or not
    bool meets;                 // whether its groups allow it to meet a member of some class
    std::vector<Entry> sorted;  // its boxed nodes by the low x of their boxes
  };
  /// More sets of groups than this in one ring are swept as one class.
  static constexpr int kMaxClasses = 8;
  struct Key {
    float x;
    int entry;
  };
  std::vector<_TBCollisionNode*> nodes;  // by ring position; null where the node takes no sibling test
  std::vector<Entry> boxed;
  std::vector<Key> keys;                  // the boxed nodes by the low x of their boxes
  std::vector<int> wild;
  std::vector<int> lower, higher;         // the pairs as found
  std::vector<int> start, partner;        // by lower position: the higher ones, in ring order
  std::vector<int> fill, byHigher;        // while bucketing
  std::vector<Class> classes;             // kept from build to build; the first classCount are in use
  int classCount = 0;
  std::vector<int> classOf;               // by boxed entry
  std::vector<int> nodeClass;             // by ring position (-1 for no sibling, or past the classes)
  unsigned int groupsAtBuild = 0;         // groupEdits when the pairs were found
  // The ring and the order of its boxed nodes along x at the last build: nodes move little from one
  // step to the next, so that order sorts again in a few moves.
  std::vector<_TBCollisionNode*> lastNodes;
  std::vector<int> lastOrder, boxedAt;
  std::vector<char> placed;

  /// keys in x order: from the last build's order where the ring is the same and that order needs
  /// few moves, else sorted afresh.
  void SortKeys() {
    bool sorted = false;
    if (nodes == lastNodes) {
      boxedAt.assign(nodes.size(), -1);
      placed.assign(nodes.size(), 0);
      for (size_t e = 0; e < boxed.size(); e++) boxedAt[(size_t)boxed[e].position] = (int)e;
      keys.clear();
      for (int p : lastOrder)
        if (boxedAt[(size_t)p] >= 0) {
          keys.push_back({boxed[(size_t)boxedAt[(size_t)p]].min[0], boxedAt[(size_t)p]});
          placed[(size_t)p] = 1;
        }
      for (size_t e = 0; e < boxed.size(); e++)
        if (!placed[(size_t)boxed[e].position]) keys.push_back({boxed[e].min[0], (int)e});
      size_t budget = 8 * keys.size() + 64;
      sorted = true;
      for (size_t i = 1; i < keys.size() && sorted; i++) {
        const Key k = keys[i];
        size_t j = i;
        for (; j > 0 && k.x < keys[j - 1].x; j--) {
          if (budget-- == 0) {
            sorted = false;
            break;
          }
          keys[j] = keys[j - 1];
        }
        keys[j] = k;
      }
    }
    if (!sorted) {
      keys.clear();
      for (size_t e = 0; e < boxed.size(); e++) keys.push_back({boxed[e].min[0], (int)e});
      std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.x < b.x; });
    }
    lastNodes = nodes;
    lastOrder.clear();
    for (const Key& k : keys) lastOrder.push_back(boxed[(size_t)k.entry].position);
  }

  void Add(int a, int b) {
    if (a > b) std::swap(a, b);
    lower.push_back(a), higher.push_back(b);
  }

  /// Whether two boxes overlap on all three axes; x last, as the sweeps only test boxes that meet on x,
  /// and y first, as the boxes of one band of z meet across z more often than up the columns of bodies
  /// stacked in it.
  static bool Overlap(const Entry& a, const Entry& b) {
    return !(a.max[1] < b.min[1] || b.max[1] < a.min[1] || a.max[2] < b.min[2] || b.max[2] < a.min[2] ||
             a.max[0] < b.min[0] || b.max[0] < a.min[0]);
  }

  /// The overlapping pairs within one list sorted by low x, each found once, in no particular order.
  void SweepOne(const std::vector<Entry>& list) {
    if (list.size() >= kBandedList && SweepBands(list)) return;
    const size_t n = list.size();
    for (size_t i = 0; i < n; i++) {
      const Entry& a = list[i];
      for (size_t j = i + 1; j < n && list[j].min[0] <= a.max[0]; j++)
        if (Overlap(a, list[j])) Add(a.position, list[j].position);
    }
  }

  /// Lists at least this long are swept in bands across z.
  static constexpr size_t kBandedList = 64;
  static constexpr int kMaxBands = 64;
  std::vector<int> bandStart, bandFill, bandLow, bandHigh;
  std::vector<const Entry*> banded;
  std::vector<int> bandedLow;  // by band entry: the band of the entry's low z

  /// The band of a z within [0, bands): the bands split the list's span in z into runs of one width.
  static int BandOf(float z, float low, float width, int bands) {
    const float f = (z - low) / width;
    if (!(f >= 0.0f)) return 0;
    if (f >= (float)(bands - 1)) return bands - 1;
    return (int)f;
  }

  /// SweepOne band by band: a sweep along x of the boxes of each band of z (a box in every band its
  /// span in z meets), a pair kept in the band of the higher of its two low z, where both lie, so once.
  /// Where many nodes share a run of x (columns of stacked bodies) each is tested against its own band
  /// only. False, with nothing found, where the list's span in z is not a finite length to split.
  bool SweepBands(const std::vector<Entry>& list) {
    const size_t n = list.size();
    float low = list[0].min[2], high = list[0].max[2];
    double extent = 0;
    for (const Entry& e : list) {
      low = e.min[2] < low ? e.min[2] : low;
      high = e.max[2] > high ? e.max[2] : high;
      extent += (double)e.max[2] - (double)e.min[2];
    }
    const float span = high - low;
    // Bands about as wide as the mean box across z: a box lies in one to three.
    const float width = (float)(extent / (double)n);
    if (!(span > 0.0f) || !(span < FLT_MAX) || !(width > 0.0f) || !(width < FLT_MAX)) return false;
    int bands = (int)fminf(span / width + 1.0f, (float)kMaxBands);
    if (bands < 2) return false;
    const float step = span / (float)bands;
    if (!(step > 0.0f)) return false;
    bandLow.resize(n), bandHigh.resize(n);
    bandStart.assign((size_t)bands + 1, 0);
    for (size_t i = 0; i < n; i++) {
      bandLow[i] = BandOf(list[i].min[2], low, step, bands);
      bandHigh[i] = BandOf(list[i].max[2], low, step, bands);
      for (int b = bandLow[i]; b <= bandHigh[i]; b++) bandStart[(size_t)b + 1]++;
    }
    for (int b = 0; b < bands; b++) bandStart[(size_t)b + 1] += bandStart[(size_t)b];
    bandFill.assign(bandStart.begin(), bandStart.end() - 1);
    banded.resize((size_t)bandStart[(size_t)bands]);
    bandedLow.resize(banded.size());
    // Filled in list order, so that each band stays sorted by low x.
    for (size_t i = 0; i < n; i++)
      for (int b = bandLow[i]; b <= bandHigh[i]; b++) {
        const int at = bandFill[(size_t)b]++;
        banded[(size_t)at] = &list[i];
        bandedLow[(size_t)at] = bandLow[i];
      }
    // The band of the higher low z is the higher of the two low bands, BandOf never falling as z rises.
    for (int b = 0; b < bands; b++) {
      const int end = bandStart[(size_t)b + 1];
      for (int i = bandStart[(size_t)b]; i < end; i++) {
        const Entry& a = *banded[(size_t)i];
        const bool aStarts = bandedLow[(size_t)i] == b;
        for (int j = i + 1; j < end && banded[(size_t)j]->min[0] <= a.max[0]; j++)
          if ((aStarts || bandedLow[(size_t)j] == b) && Overlap(a, *banded[(size_t)j]))
            Add(a.position, banded[(size_t)j]->position);
      }
    }
    return true;
  }

  /// The overlapping pairs of one node of each list, both sorted by low x: the lists are walked
  /// together by low x, and each node is tested against the nodes of the other list that start at or
  /// after it and before its high x, so that each pair is found once.
  void SweepTwo(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
      if (a[i].min[0] <= b[j].min[0]) {
        for (size_t k = j; k < b.size() && b[k].min[0] <= a[i].max[0]; k++)
          if (Overlap(a[i], b[k])) Add(a[i].position, b[k].position);
        i++;
      } else {
        for (size_t k = i; k < a.size() && a[k].min[0] <= b[j].max[0]; k++)
          if (Overlap(a[k], b[j])) Add(a[k].position, b[j].position);
        j++;
      }
    }
  }

  /// The class of a node's groups, made when new; -1 once there are more sets of groups than classes.
  int ClassOf(const _TBCollisionNode* n) {
    int c = 0;
    while (c < classCount &&
           (classes[(size_t)c].groups != n->collisionGroups || classes[(size_t)c].exclude != n->excludeGroups))
      c++;
    if (c < classCount) return c;
    if (classCount == kMaxClasses) return -1;
    if ((size_t)classCount == classes.size()) classes.emplace_back();
    classes[(size_t)c].groups = n->collisionGroups, classes[(size_t)c].exclude = n->excludeGroups;
    classes[(size_t)c].members = 0;
    classCount++;
    return c;
  }

  /// Whether each class may meet a node of the ring: some class (itself, with another member) whose
  /// groups allow the two to meet.
  void FindMeetings(bool merged) {
    if (merged) {
      // One class stands for many sets of groups, and pairs with itself whatever the groups say.
      classCount = 1;
      classes[0].groups = classes[0].exclude = 0;
      classes[0].members = 2;
    }
    for (int c = 0; c < classCount; c++) {
      Class& a = classes[(size_t)c];
      a.meets = false;
      for (int d = 0; d < classCount && !a.meets; d++) {
        const Class& b = classes[(size_t)d];
        a.meets = b.members > (c == d ? 1 : 0) && GroupsAllow(a.groups, a.exclude, b.groups, b.exclude);
      }
      a.sorted.clear();
    }
  }

  /// The overlapping pairs of the boxed nodes, swept class by class.
  void SweepClasses() {
    SortKeys();
    for (const Key& k : keys) classes[(size_t)classOf[(size_t)k.entry]].sorted.push_back(boxed[(size_t)k.entry]);
    for (int c = 0; c < classCount; c++) {
      const Class& a = classes[(size_t)c];
      if (a.sorted.empty()) continue;
      if (GroupsAllow(a.groups, a.exclude, a.groups, a.exclude)) SweepOne(a.sorted);
      for (int d = c + 1; d < classCount; d++) {
        const Class& b = classes[(size_t)d];
        if (!b.sorted.empty() && GroupsAllow(a.groups, a.exclude, b.groups, b.exclude)) SweepTwo(a.sorted, b.sorted);
      }
    }
  }

  // Nodes that rest move little from one pass to the next. The pairs of their boxes grown by a margin
  // are kept as candidates; while the ring, its classes and what each node takes part as stay the same
  // and every box lies inside its grown box, the pairs whose boxes overlap are among the candidates
  // (an overlap of two boxes is one of the boxes holding them), so that only the candidates need a test.
  std::vector<int> shape, keptShape;      // the ring's nodes' classes and parts, and the classes' groups
  std::vector<_TBCollisionNode*> keptNodes;
  std::vector<Entry> grown;               // by ring position: the boxes the candidates were found for
  std::vector<int> candidateLower, candidateHigher;
  std::vector<Entry> exact;
  // The pairs start and partner were last bucketed from, and the ring's length then.
  std::vector<int> bucketedLower, bucketedHigher;
  size_t bucketedCount = (size_t)-1;

  /// The box grown by a twentieth of its mean side on every axis (by nothing where that is no finite
  /// length).
  static Entry Grow(const Entry& e) {
    float margin = ((e.max[0] - e.min[0]) + (e.max[1] - e.min[1]) + (e.max[2] - e.min[2])) * (0.05f / 3.0f);
    if (!(margin >= 0.0f && margin < FLT_MAX)) margin = 0.0f;
    Entry g = e;
    for (int k = 0; k < 3; k++) g.min[k] -= margin, g.max[k] += margin;
    return g;
  }

  static bool Inside(const Entry& e, const Entry& g) {
#if defined(__SSE2__)
    // The three axes at once (the fourth lane of each load is the next field, left out).
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(_mm_loadu_ps(e.min), _mm_loadu_ps(g.min)),
                                 _mm_cmple_ps(_mm_loadu_ps(e.max), _mm_loadu_ps(g.max)));
    return (_mm_movemask_ps(in) & 7) == 7;
#else
    return e.min[0] >= g.min[0] && e.min[1] >= g.min[1] && e.min[2] >= g.min[2] && e.max[0] <= g.max[0] &&
           e.max[1] <= g.max[1] && e.max[2] <= g.max[2];
#endif
  }

  /// Overlap, the three axes tested at once.
  static bool OverlapAtOnce(const Entry& a, const Entry& b) {
#if defined(__SSE2__)
    const __m128 apart = _mm_or_ps(_mm_cmplt_ps(_mm_loadu_ps(a.max), _mm_loadu_ps(b.min)),
                                   _mm_cmplt_ps(_mm_loadu_ps(b.max), _mm_loadu_ps(a.min)));
    return (_mm_movemask_ps(apart) & 7) == 0;
#else
    return Overlap(a, b);
#endif
  }

  /// Whether each bound is a number (not a NaN), all six compared at once.
  static bool Numbers(const Entry& e) {
#if defined(__SSE2__)
    const __m128 lo = _mm_loadu_ps(e.min), hi = _mm_loadu_ps(e.max);
    return (_mm_movemask_ps(_mm_and_ps(_mm_cmpord_ps(lo, lo), _mm_cmpord_ps(hi, hi))) & 7) == 7;
#else
    return (e.min[0] == e.min[0]) & (e.min[1] == e.min[1]) & (e.min[2] == e.min[2]) & (e.max[0] == e.max[0]) &
           (e.max[1] == e.max[1]) & (e.max[2] == e.max[2]);
#endif
  }

  /// lower and higher: the candidates whose current boxes (in exact, by position) overlap.
  void FilterCandidates() {
    const size_t n = candidateLower.size();
    lower.resize(n), higher.resize(n);
    size_t kept = 0;
    for (size_t k = 0; k < n; k++) {
      const int a = candidateLower[k], b = candidateHigher[k];
      lower[kept] = a, higher[kept] = b;
      kept += OverlapAtOnce(exact[(size_t)a], exact[(size_t)b]);
    }
    lower.resize(kept), higher.resize(kept);
  }

  /// lower and higher: the overlapping pairs of the boxed nodes, tested among the kept candidates
  /// where they still hold, else among those of the boxes grown afresh.
  void BoxedPairs(bool merged) {
    shape.clear();
    for (size_t position = 0; position < nodes.size(); position++)
      shape.push_back(nodes[position] ? (merged ? 0 : nodeClass[position]) : -2);
    for (int w : wild) shape[(size_t)w] += 1 << 16;
    for (const Entry& e : boxed) shape[(size_t)e.position] += 2 << 16;
    shape.push_back(merged);
    shape.push_back(classCount);
    for (int c = 0; c < classCount; c++) shape.push_back(classes[(size_t)c].groups), shape.push_back(classes[(size_t)c].exclude);
    bool hold = nodes == keptNodes && shape == keptShape;
    for (size_t e = 0; e < boxed.size() && hold; e++) hold = Inside(boxed[e], grown[(size_t)boxed[e].position]);
    if (!hold) {
      exact.swap(boxed);
      boxed.clear();
      grown.resize(nodes.size());
      for (const Entry& e : exact) {
        boxed.push_back(Grow(e));
        grown[(size_t)e.position] = boxed.back();
      }
      SweepClasses();
      boxed.swap(exact);
      candidateLower.swap(lower), candidateHigher.swap(higher);
      lower.clear(), higher.clear();
      keptNodes = nodes;
      keptShape.swap(shape);
    }
    // The current boxes by ring position.
    exact.resize(nodes.size());
    for (const Entry& e : boxed) exact[(size_t)e.position] = e;
    FilterCandidates();
  }

  /// Build's work in one pass where the kept candidates hold: the ring's nodes the same, each sibling's
  /// groups those of its class then (so that the classes come out the same), each taking part as
  /// then, boxed or wild, and every box inside its grown box. The current boxes are set by position
  /// and the pairs found among the candidates; nodes, boxed (by position) and wild stay as the last
  /// build left them, as they come out the same. False where anything differs, for Build to work out
  /// afresh.
  bool Refresh(_TBCollisionNode* ring) {
    const size_t count = keptNodes.size();
    // The kept shape: a value by position, then whether the classes were merged, their number and
    // each one's groups and exclusions.
    if (count == 0 || keptShape.size() < count + 2 || keptShape[count] != 0 || nodes.size() != count ||
        exact.size() != count)
      return false;
    const int keptClasses = keptShape[count + 1];
    if (keptClasses < 0 || keptShape.size() != count + 2 + 2 * (size_t)keptClasses) return false;
    const int* groups = keptShape.data() + count + 2;
    size_t position = 0;
    for (_TBCollisionNode* n = ring->spaceNext; n != ring; n = n->spaceNext, position++) {
      if (position == count) return false;
      const bool sibling = n->noofBodies > 0 && !(n->flags & kLone);
      if (keptNodes[position] != (sibling ? n : nullptr)) return false;
      if (!sibling) continue;
      const int kind = keptShape[position], c = kind & 0xFFFF, part = kind >> 16;  // 1: wild, 2: boxed
      if (c >= keptClasses || n->collisionGroups != groups[2 * c] || n->excludeGroups != groups[2 * c + 1]) return false;
      if (part == 0) continue;  // its class meets no node
      // The current box goes straight to its place in exact (read only where the node is boxed).
      Entry& e = exact[position];
      bool numbers, inside;
#if defined(__SSE2__)
      if (const _TBCollisionAABox* b = n->aaBoundingBox) {
        // Tested as loaded, before it is stored: x, y and z at once (w left out).
        const __m128 lo = _mm_loadu_ps(b->min), hi = _mm_loadu_ps(b->max);
        const Entry& g = grown[position];
        numbers = (_mm_movemask_ps(_mm_and_ps(_mm_cmpord_ps(lo, lo), _mm_cmpord_ps(hi, hi))) & 7) == 7;
        inside = (_mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(lo, _mm_loadu_ps(g.min)), _mm_cmple_ps(hi, _mm_loadu_ps(g.max)))) &
                  7) == 7;
        _mm_storeu_ps(e.min, lo);  // its fourth lane goes where max is stored next
        _mm_storeu_ps(e.max, hi);  // and this one's where the position is
        e.position = (int)position;
      } else
#endif
      {
        Entry box;
        NodeBox(n, box.min, box.max);
        box.position = (int)position;
        numbers = Numbers(box);
        inside = Inside(box, grown[position]);
        e = box;
      }
      const bool isWild = n->plane || !numbers || (n->flags & BCOLLNODE_NOBOUNDSCHECK);
      if (isWild != (part == 1)) return false;
      if (!isWild && !inside) return false;
    }
    if (position != count) return false;
    groupsAtBuild = groupEdits;
    FilterCandidates();
    return true;
  }

  /// The ring's sibling nodes by position, each with its class; then, of the nodes whose class may
  /// meet another node (the groups forbid every pair of the rest), the boxed ones split by class, each
  /// class's list sorted by low x, and the others as wild.
  void Build(_TBCollisionNode* ring) {
    if (!Refresh(ring)) Gather(ring);
    for (size_t w = 0; w < wild.size(); w++) {
      for (const Entry& e : boxed) Add(wild[w], e.position);
      for (size_t v = w + 1; v < wild.size(); v++) Add(wild[w], wild[v]);
    }
    Bucket();
  }

  /// Build's nodes, classes, boxes and the pairs of the boxed nodes, worked out afresh.
  void Gather(_TBCollisionNode* ring) {
    nodes.clear(), boxed.clear(), keys.clear(), wild.clear(), lower.clear(), higher.clear(), classOf.clear();
    nodeClass.clear();
    groupsAtBuild = groupEdits;
    classCount = 0;
    bool merged = false;
    for (_TBCollisionNode* n = ring->spaceNext; n != ring; n = n->spaceNext) {
      const bool sibling = n->noofBodies > 0 && !(n->flags & kLone);
      nodes.push_back(sibling ? n : nullptr);
      int c = -1;
      if (sibling && !merged) {
        c = ClassOf(n);
        if (c < 0) merged = true;
        else classes[(size_t)c].members++;
      }
      nodeClass.push_back(c);
    }
    FindMeetings(merged);
    for (size_t position = 0; position < nodes.size(); position++) {
      const _TBCollisionNode* n = nodes[position];
      if (!n) continue;
      const int c = merged ? 0 : nodeClass[position];
      if (!classes[(size_t)c].meets) continue;
      Entry e;
      NodeBox(n, e.min, e.max);
      e.position = (int)position;
      // Whether each bound is a number (not a NaN), all six compared at once.
      const bool numbers = (e.min[0] == e.min[0]) & (e.min[1] == e.min[1]) & (e.min[2] == e.min[2]) &
                           (e.max[0] == e.max[0]) & (e.max[1] == e.max[1]) & (e.max[2] == e.max[2]);
      if (n->plane || !numbers || (n->flags & BCOLLNODE_NOBOUNDSCHECK)) {
        wild.push_back(e.position);
      } else {
        boxed.push_back(e);
        classOf.push_back(c);
      }
    }
    BoxedPairs(merged);
  }

  /// The pairs bucketed by the higher position, then (keeping that order) by the lower: each lower position's
  /// partners in ring order. The same pairs of a ring as long as the last one's bucket the same.
  void Bucket() {
    const size_t count = nodes.size();
    if (count == bucketedCount && lower == bucketedLower && higher == bucketedHigher) return;
    bucketedCount = count, bucketedLower = lower, bucketedHigher = higher;
    start.assign(count + 1, 0);
    for (int b : higher) start[(size_t)b + 1]++;
    for (size_t p = 0; p < count; p++) start[p + 1] += start[p];
    fill.assign(start.begin(), start.end() - 1);
    byHigher.resize(lower.size());
    for (size_t k = 0; k < lower.size(); k++) byHigher[(size_t)fill[(size_t)higher[k]]++] = (int)k;
    start.assign(count + 1, 0);
    for (int a : lower) start[(size_t)a + 1]++;
    for (size_t p = 0; p < count; p++) start[p + 1] += start[p];
    fill.assign(start.begin(), start.end() - 1);
    partner.resize(lower.size());
    for (int k : byHigher) partner[(size_t)fill[(size_t)lower[(size_t)k]]++] = higher[(size_t)k];
  }
};

int CheckTree(Check& c, _TBCollisionNode* ring);

/// The node-against-node walk of a ring from node n on, n's own partners starting at m (n's children
/// already checked).
int WalkPlain(Check& c, _TBCollisionNode* ring, _TBCollisionNode* n, _TBCollisionNode* m) {
  for (; m != ring; m = m->spaceNext) {
    if (m->noofBodies <= 0 || (m->flags & kLone) || !GroupsAllow(n, m)) continue;
    if (NodePair(c, n, m) < 0) return -1;
  }
  for (n = n->spaceNext; n != ring; n = n->spaceNext) {
    if (n->noofBodies <= 0) continue;
    if (n->noofBodies > 1 && !(n->flags & BCOLLNODE_NOSELFTEST) && (n->collisionGroups & n->excludeGroups) == 0 &&
        n->spaceChild && CheckTree(c, n->spaceChild) < 0)
      return -1;
    if (n->flags & kLone) continue;
    for (m = n->spaceNext; m != ring; m = m->spaceNext) {
      if (m->noofBodies <= 0 || (m->flags & kLone) || !GroupsAllow(n, m)) continue;
      if (NodePair(c, n, m) < 0) return -1;
    }
  }
  return 0;
}

/// CheckTree over a long ring with its sibling pairs found: the same node pairs in the same order,
/// without testing the pairs whose boxes lie apart or whose groups keep them apart. Should a callback
/// change any node's groups, the rest of the ring is walked node against node.
int WalkSwept(Check& c, _TBCollisionNode* ring, const SweepPairs& s) {
  int position = 0;
  for (_TBCollisionNode* n = ring->spaceNext; n != ring; n = n->spaceNext, position++) {
    if (n->noofBodies <= 0) continue;
    if (n->noofBodies > 1 && !(n->flags & BCOLLNODE_NOSELFTEST) && (n->collisionGroups & n->excludeGroups) == 0 &&
        n->spaceChild && CheckTree(c, n->spaceChild) < 0)
      return -1;
    if (n->flags & kLone) continue;
    if (groupEdits != s.groupsAtBuild) return WalkPlain(c, ring, n, n->spaceNext);
    for (int k = s.start[(size_t)position]; k < s.start[(size_t)position + 1]; k++) {
      _TBCollisionNode* m = s.nodes[(size_t)s.partner[(size_t)k]];
      if (!m || !GroupsAllow(n, m)) continue;
      if (NodePair(c, n, m) < 0) return -1;
      if (groupEdits != s.groupsAtBuild) return WalkPlain(c, ring, n, m->spaceNext);
    }
  }
  return 0;
}

int CheckTreeSwept(Check& c, _TBCollisionNode* ring) {
  // One set of arrays for each long ring being walked (within another, or in a check a callback
  // starts), kept from pass to pass.
  thread_local std::vector<std::unique_ptr<SweepPairs>> kept;
  thread_local size_t depth = 0;
  if (depth >= kept.size()) kept.push_back(std::make_unique<SweepPairs>());
  SweepPairs& s = *kept[depth];
  s.Build(ring);
  depth++;
  const int r = WalkSwept(c, ring, s);
  depth--;
  return r;
}

int CheckTree(Check& c, _TBCollisionNode* ring) {
  if (c.sweep) {
    int length = 0;
    for (_TBCollisionNode* n = ring->spaceNext; n != ring && length < kSweepRing; n = n->spaceNext) length++;
    if (length >= kSweepRing) return CheckTreeSwept(c, ring);
  }
  const int lone = kLone;
  for (_TBCollisionNode* n = ring->spaceNext; n != ring; n = n->spaceNext) {
    if (n->noofBodies <= 0) continue;
    if (n->noofBodies > 1 && !(n->flags & BCOLLNODE_NOSELFTEST) && (n->collisionGroups & n->excludeGroups) == 0 &&
        n->spaceChild && CheckTree(c, n->spaceChild) < 0)
      return -1;
    if (n->flags & lone) continue;
    for (_TBCollisionNode* m = n->spaceNext; m != ring; m = m->spaceNext) {
      if (m->noofBodies <= 0 || (m->flags & lone) || !GroupsAllow(n, m)) continue;
      if (NodePair(c, n, m) < 0) return -1;
    }
  }
  return 0;
}

int CheckTreeRay(_TBCollisionSpace* space, _TBCollisionNode* ring, _TBCollRay* ray, TBCollSpaceRayCallback callback,
                 void* context) {
  int count = 0;
  for (_TBCollisionNode* n = ring->spaceNext; n != ring; n = n->spaceNext) {
    if (n->noofBodies <= 0 ||
        !GroupsAllow(n->collisionGroups, n->excludeGroups, ray->collisionGroups, ray->excludeGroups) ||
        !bCollisionSpaceRayBoundsCheck(n, ray))
      continue;
    if (!(n->flags & BCOLLNODE_NOBODY)) {
      const int r = callback(space, n, ray, context);
      if (r < 0) return -1;
      if (r == 0) continue;
      count++;
    }
    if (n->spaceChild) {
      const int below = CheckTreeRay(space, n->spaceChild, ray, callback, context);
      if (below < 0) return -1;
      count += below;
    }
  }
  return count;
}

}  // namespace

int bCollisionSpaceCheck(_TBCollisionSpace* space, TBCollSpacePairCallback callback, void* context) {
  Check c = {space, callback, context, false};
  if (space->type == BCOLLSPACETYPE_TREE) {
    c.sweep = MarksStayClear(space, space->head);
    return CheckTree(c, space->head) < 0 ? -1 : 0;
  }
  if (space->type != BCOLLSPACETYPE_LIST) return 0;
  _TBCollisionNode* head = space->head;
  for (_TBCollisionNode* a = head->spaceNext; a != head; a = a->spaceNext)
    for (_TBCollisionNode* b = a->spaceNext; b != head; b = b->spaceNext) {
      if (!GroupsAllow(a, b)) continue;
      const int f = a->flags | b->flags;
      if (!(f & BCOLLNODE_NOBOUNDSCHECK) && !bCollisionSpaceBoundsCheck(space, a, b)) continue;
      if (!(f & BCOLLNODE_NOBODY) && callback(space, a, b, context) < 0) return -1;
    }
  return 0;
}

int bCollisionSpaceCheckNode(_TBCollisionSpace* space, _TBCollisionNode* node, TBCollSpacePairCallback callback,
                             void* context) {
  Check c = {space, callback, context, false};
  if (space->type == BCOLLSPACETYPE_TREE) {
    SidePair(c, {node, nullptr}, {nullptr, space->head});
    return 0;
  }
  if (space->type != BCOLLSPACETYPE_LIST) return 0;
  _TBCollisionNode* head = space->head;
  for (_TBCollisionNode* b = head->spaceNext; b != head; b = b->spaceNext) {
    if (!GroupsAllow(node, b)) continue;
    const int f = node->flags | b->flags;
    if (!(f & BCOLLNODE_NOBOUNDSCHECK) && !bCollisionSpaceBoundsCheck(space, node, b)) continue;
    if (!(f & BCOLLNODE_NOBODY) && callback(space, node, b, context) < 0) break;
  }
  return 0;
}

int bCollisionSpaceCheckRay(_TBCollisionSpace* space, _TBCollRay* ray, TBCollSpaceRayCallback callback, void* context) {
  if (space->type == BCOLLSPACETYPE_TREE) return CheckTreeRay(space, space->head, ray, callback, context);
  if (space->type != BCOLLSPACETYPE_LIST) return 0;
  int count = 0;
  for (_TBCollisionNode* n = space->head->spaceNext; n != space->head; n = n->spaceNext) {
    if (!GroupsAllow(n->collisionGroups, n->excludeGroups, ray->collisionGroups, ray->excludeGroups) ||
        !bCollisionSpaceRayBoundsCheck(n, ray) || (n->flags & BCOLLNODE_NOBODY))
      continue;
    const int r = callback(space, n, ray, context);
    if (r < 0) break;
    if (r) count++;
  }
  return count;
}
