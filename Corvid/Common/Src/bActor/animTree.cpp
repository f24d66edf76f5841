// Animation tree structure: the pool, allocating, linking in priority order, moving, replacing,
// re-sorting, removing, flushing and finding nodes, and the set-up of a node's type, blend, speed,
// position and callback.
#include <string.h>

#include "bActor/actor.h"
#include "bActor/animTree.h"
#include "bKernel/debug.h"

namespace {

// Rounds up to a multiple of 32, so 33 becomes 64. The pool's size, its set-up and the key hint
// look-up must all use this same rounding.
inline unsigned Round32(unsigned v) { return (v + 31u) & ~31u; }

inline void Identity4(float* q) { q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f; }

/// A channel's value at frame from an animation record's keys: false (out untouched) without keys.
template <typename Key, typename Quant, typename Eval>
bool EvalChannel(float* out, Quant* q, int count, Key* keys, int frame, Eval eval) {
  // The evaluators need at least one key. A single key is a constant, so it is evaluated at its
  // own time whatever the frame.
  if (!keys || !count) return false;
  eval(out, q, count, keys, count == 1 ? keys[0].time * 1024 : frame);
  return true;
}

/// The tree node's rest pose: the actor's first segment at its start frame, defaults where there are
/// no key arrays.
void RestPose(_TBActorInstance* in, _TBAnimTreeNode* node) {
  int first = 0;
  _TBActorAnimSegment* seg = baGetFirstFrame(in->actor, &first);
  const bool noScale = (in->flags & BACTORINSTFLAG_NOSCALE) != 0;
  for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) {
    float* pos;
    float* ori;
    float* scale = nullptr;
    if (noScale) {
      pos = node->nodeStatesNoScale[ni->nodeIndex].position;
      ori = node->nodeStatesNoScale[ni->nodeIndex].orientation;
    } else {
      pos = node->nodeStates[ni->nodeIndex].position;
      ori = node->nodeStates[ni->nodeIndex].orientation;
      scale = node->nodeStates[ni->nodeIndex].scale;
    }
    _TBActorNode* an = ni->actorNode;
    const _TBActorAnimNode* rec = nullptr;
    // Key records are indexed by the actor node's own index, poses by the instance's. A node the
    // segment does not cover takes the defaults below.
    if (seg && an && an->nodeIndex < seg->noofNodes) rec = seg->animNode[an->nodeIndex];
    if (rec && rec->positionKeys) {
      EvalChannel(pos, &an->positionQuantisationNode, rec->noofPositionKeys, rec->positionKeys.get(), first,
                  bEvalAnimTrack3);
    } else {
      pos[0] = pos[1] = pos[2] = 0.0f;
    }
    if (scale) {
      if (rec && rec->scaleKeys)
        EvalChannel(scale, &an->scaleQuantisationNode, rec->noofScaleKeys, rec->scaleKeys.get(), first, bEvalAnimTrack3);
      else
        scale[0] = scale[1] = scale[2] = 1.0f;
    }
    if (rec && rec->orientationKeys)
      EvalChannel(ori, &an->orientationQuantisationNode, rec->noofOrientationKeys, rec->orientationKeys.get(), first,
                  bEvalAnimTrack4);
    else
      Identity4(ori);
  }
}

void ClearKeyHints(_TBActorInstance* in, _TBAnimTreeNode* node) {
  // Two 16-bit hints per actor node, one for position and one for orientation, make the four bytes
  // each.
  memset(bAnimTreeKeyHints(in, node), 0, 4u * (unsigned)bAnimTreeNodeCount(in));
}

// The parent's head pointer is moved on before the links change, because the test for an only
// child reads node->next. The node ends as a ring of one and keeps its own children.
void Unlink(_TBAnimTreeNode* node) {
  _TBAnimTreeNode* p = node->parent;
  if (p && p->children == node) p->children = node->next == node ? nullptr : node->next;
  node->prev->next = node->next;
  node->next->prev = node->prev;
  node->prev = node->next = node;
  node->parent = nullptr;
}

// Only marks the entry as reusable; the caller must have taken it out of its ring first, or the
// next owner would inherit live links.
void Free(_TBAnimTreeNode* node) {
  node->flags = 0;
  node->type = BANIMTREENODETYPE_UNUSED;
  node->callback = nullptr;
}

// Blends advance in ticks of 1/60 second: 0 to 1 over half a second is a delta of 1/30. A negative
// start keeps the current weight, and a time of zero or less jumps straight to the target.
void SetBlend(_TBAnimTreeNode* n, float target, float time, float start) {
  if (time > 0.0f) {
    n->blendTarget = target;
    if (start >= 0.0f) n->blend = start;
    float d = (n->blendTarget - n->blend) / (time * 60.0f);
    // A very slow blend would never visibly arrive; it moves at least this fast.
    if (d != 0.0f && d > -0.005f && d < 0.005f) d = d < 0.0f ? -0.005f : 0.005f;
    n->blendDelta = d;
  } else {
    n->blendTarget = n->blend = target;
    n->blendDelta = 0.0f;
  }
}

// Reaches every descendant but not the node itself.
void SetBlendChildren(_TBAnimTreeNode* node, float target, float time, float start) {
  _TBAnimTreeNode* c = node->children;
  if (!c) return;
  do {
    SetBlend(c, target, time, start);
    SetBlendChildren(c, target, time, start);
    c = c->next;
  } while (c != node->children);
}

// Weights are stored as 0 to 254, so 0.5 becomes 127; 255 is reserved for "inherit from the parent
// actor node", chosen with a negative weight. Clearing the uniform flag takes the node off the
// fast blend path.
void SetActorNodeBlend(_TBAnimTreeNode* n, int index, float weight) {
  n->flags &= ~BANIMTREEFLAG_UNIFORMWEIGHTS;
  n->nodeBlends[index] = weight < 0.0f ? 255 : (u8)(int)(weight * 254.0f);
}

void SetActorNodeBlendChildren(_TBAnimTreeNode* node, int index, float weight) {
  _TBAnimTreeNode* c = node->children;
  if (!c) return;
  do {
    SetActorNodeBlend(c, index, weight);
    SetActorNodeBlendChildren(c, index, weight);
    c = c->next;
  } while (c != node->children);
}

}  // namespace

// Derived from the memory layout, so the pool must start right after the node instances. The
// result has to equal the n given to InitActorAnimTree, as the hints are located with it.
int bAnimTreeNodeCount(const _TBActorInstance* in) {
  // The pool follows the node instances in the instance's block.
  return (int)((const u8*)in->animTreeNodes - (const u8*)in->rootNodeInstance) / (int)sizeof(_TBActorNodeInstance);
}

// The hints share the weights' allocation, starting at the next 32-byte boundary. For 40 actor
// nodes they begin at byte 64.
unsigned short* bAnimTreeKeyHints(const _TBActorInstance* in, _TBAnimTreeNode* node) {
  return (unsigned short*)(node->nodeBlends + Round32((unsigned)bAnimTreeNodeCount(in)));
}

// Must agree with the strides InitActorAnimTree walks. With 40 actor nodes, a pool of 8 and no
// scale, the states take 40 * 8 * 32 = 10240 bytes and the weights with hints 8 * Round32(64 +
// 160) = 1792.
unsigned int bAnimTreePoolBytes(int n, int poolSize, int noScale) {
  const unsigned entries = Round32((unsigned)poolSize * (unsigned)sizeof(_TBAnimTreeNode));
  const unsigned states = Round32((unsigned)n * (unsigned)poolSize * (noScale ? 32u : 48u));
  const unsigned blends = (unsigned)poolSize * Round32(Round32((unsigned)n) + 4u * (unsigned)n);
  return entries + states + blends;
}

// Carves the caller's state and weight memory into one slice per pool entry; the slices stay with
// their entries for good, which is why freeing a node leaves these pointers alone.
void InitActorAnimTree(_TBActorInstance* in, _TBAnimTreeNode* nodes, _TBAnimTreeAnimState* states, unsigned char* blends,
                       int n) {
  in->animTreeRoot = in->animTreeNodes = nodes;
  const bool noScale = (in->flags & BACTORINSTFLAG_NOSCALE) != 0;
  u8* state = (u8*)states;
  u8* blend = blends;
  for (int i = 0; i < in->queueSize; ++i) {
    _TBAnimTreeNode* e = &nodes[i];
    e->type = BANIMTREENODETYPE_UNUSED;
    e->index = (s8)i;
    e->children = e->parent = nullptr;
    e->prev = e->next = e;
    e->queuedAnimNode = -1;
    e->callback = nullptr;
    e->segment = nullptr;
    e->blend = 1.0f;
    e->flags = 0;
    e->callbackFlags = 0;
    e->nodeStates = (_TBAnimTreeAnimState*)state;
    for (int k = 0; k < n; ++k) {
      if (noScale) {
        Identity4(e->nodeStatesNoScale[k].orientation);
      } else {
        Identity4(e->nodeStates[k].orientation);
        for (int c = 0; c < 4; ++c) e->nodeStates[k].scale[c] = 1.0f;
      }
    }
    state += (unsigned)n * (noScale ? 32u : 48u);
    e->nodeBlends = blend;
    memset(blend, 255, (size_t)n);
    memset(blend + Round32((unsigned)n), 0, 4u * (unsigned)n);
    blend += Round32(Round32((unsigned)n) + 4u * (unsigned)n);
  }
  // With no pool there is no tree; a null root is what the attach, flush and update functions test
  // for.
  if (!in->queueSize) {
    in->animTreeRoot = nullptr;
    return;
  }
  // Entry 0 becomes the root. Its permanent flag makes baAnimTreeFlush refuse it, so flushing the
  // whole tree leaves a usable root.
  nodes[0].type = BANIMTREENODETYPE_STATE;
  nodes[0].flags = BANIMTREEFLAG_PERMANENT;
  nodes[0].blendTarget = 1.0f;
  Identity4(nodes[0].motionVector);
  Identity4(nodes[0].motionOrientation);
}

// Reserves an entry without linking it. The segment, time and key hints of its last use are still
// there, so the caller has to set what it needs.
_TBAnimTreeNode* bGetNextFreeTreeNode(_TBActorInstance* in, signed char priority) {
  if (!in || !in->animTreeRoot || !in->animTreeNodes) return nullptr;
  _TBAnimTreeNode* e = nullptr;
  for (int i = 0; i < in->queueSize && !e; ++i)
    if (in->animTreeNodes[i].type == BANIMTREENODETYPE_UNUSED) e = &in->animTreeNodes[i];
  if (!e) return nullptr;
  // This type keeps the entry from being handed out twice, while the update ignores it until the
  // caller gives it a real type.
  e->type = BANIMTREENODETYPE_INVALID;
  e->queuedAnimNode = -1;
  // Callers that order siblings pass a priority; it is kept so that the order they asked for holds.
  e->forceWeightsPriority = priority;
  e->blendTarget = e->blend = 1.0f;
  e->blendDelta = 0.0f;
  e->blendOutTime = 0.0f;
  e->flags = BANIMTREEFLAG_UNIFORMWEIGHTS;
  e->parent = e->children = nullptr;
  e->prev = e->next = e;
  e->index = (s8)(e - in->animTreeNodes);
  memset(e->nodeBlends, 255, (size_t)bAnimTreeNodeCount(in));
  return e;
}

// Callers work from this copy because updating or flushing a child can relink the ring during the
// walk.
int bAnimTreeGatherChildren(_TBAnimTreeNode* node, _TBAnimTreeNode** list) {
  int m = 0;
  _TBAnimTreeNode* c = node->children;
  if (!c) return 0;
  do {
    list[m++] = c;
    c = c->next;
  } while (c != node->children && m < BANIMTREE_MAX_CHILDREN);
  return m;
}

// The ring runs from highest to lowest priority, and a new node goes ahead of its equals: adding 3
// to 5, 3, 1 gives 5, new 3, 3, 1. The node must be in no ring, since its links are overwritten.
void bAnimTreeAttachNode(_TBAnimTreeNode* node, _TBAnimTreeNode* parent) {
  node->parent = parent;
  _TBAnimTreeNode* first = parent->children;
  if (!first) {
    parent->children = node;
    node->prev = node->next = node;
    return;
  }
  _TBAnimTreeNode* at = first;
  bool found = false;
  do {
    if (at->forceWeightsPriority <= node->forceWeightsPriority) {
      found = true;
      break;
    }
    at = at->next;
  } while (at != first);
  // Inserting before the first in a ring is the same as appending, so here the parent's head stays
  // where it is.
  if (!found) at = first;  // lowest of all: between the last and the first
  node->next = at;
  node->prev = at->prev;
  at->prev->next = node;
  at->prev = node;
  if (found && at == first) parent->children = node;
}

// The node's own children travel with it, as only its links to parent and siblings change.
void bAnimTreeMoveNode(_TBAnimTreeNode* node, _TBAnimTreeNode* newParent) {
  Unlink(node);
  bAnimTreeAttachNode(node, newParent);
}

// Sorts descending and never returns 0; equals count as already in order, which the insertion sort
// relies on to stay stable.
int animTreeCompare(const void* a, const void* b) {
  const _TBAnimTreeNode* x = *(_TBAnimTreeNode* const*)a;
  const _TBAnimTreeNode* y = *(_TBAnimTreeNode* const*)b;
  return x->forceWeightsPriority >= y->forceWeightsPriority ? -1 : 1;
}

void bResortAnimTree(_TBAnimTreeNode* parent) {
  _TBAnimTreeNode* list[BANIMTREE_MAX_CHILDREN];
  const int m = bAnimTreeGatherChildren(parent, list);
  if (m < 2) return;
  // Insertion sort: equal priorities keep their order.
  for (int i = 1; i < m; ++i) {
    _TBAnimTreeNode* v = list[i];
    int j = i;
    while (j > 0 && animTreeCompare(&list[j - 1], &v) > 0) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = v;
  }
  // The ring is rebuilt from the array alone, so a child beyond BANIMTREE_MAX_CHILDREN would drop
  // out; baAnimTreeAttachNode enforces that limit.
  parent->children = list[0];
  for (int i = 0; i < m; ++i) {
    list[i]->next = list[(i + 1) % m];
    list[i]->prev = list[(i + m - 1) % m];
  }
}

void bAnimTreeReplaceNode(_TBActorInstance* in, _TBAnimTreeNode* oldNode, _TBAnimTreeNode* newNode) {
  // The replacement leaves any ring it is in first, so that no ring keeps a link to it.
  if (newNode->parent || newNode->next != newNode) Unlink(newNode);
  _TBAnimTreeNode* p = oldNode->parent;
  if (p && p->children == oldNode) p->children = newNode;
  newNode->parent = p;
  if (in->animTreeRoot == oldNode) in->animTreeRoot = newNode;
  if (oldNode->children) {
    newNode->children = oldNode->children;
    _TBAnimTreeNode* c = oldNode->children;
    do {
      c->parent = newNode;
      c = c->next;
    } while (c != oldNode->children);
  }
  // A ring of one points at oldNode itself, so copying its links would leave newNode tied to a
  // freed entry.
  if (oldNode->next == oldNode) {
    newNode->next = newNode->prev = newNode;
  } else {
    newNode->next = oldNode->next;
    newNode->prev = oldNode->prev;
    oldNode->prev->next = newNode;
    oldNode->next->prev = newNode;
  }
  oldNode->children = oldNode->parent = nullptr;
  oldNode->prev = oldNode->next = oldNode;
  Free(oldNode);
  // The new node took the old one's position but keeps its own priority, so the siblings may now
  // be out of order.
  if (newNode->parent) bResortAnimTree(newNode->parent);
}

// Each reason is one bit of callbackFlags. Results are ORed together, and a non-zero total makes
// bUpdateAnimTree run another pass.
void bAnimTreeReport(_TBActorInstance* in, _TBAnimTreeNode* node, int reason) {
  if ((node->callbackFlags & (1u << reason)) && node->callback)
    in->callbackResult |= node->callback(reason, in, node, node->context);
}

// A null parent means the root. The node comes back in its resting pose but without a usable type,
// so one of the SetNodeType functions must follow. NULL means a full parent or an exhausted pool.
_TBAnimTreeNode* baAnimTreeAttachNode(_TBActorInstance* in, _TBAnimTreeNode* parent, signed char priority) {
  if (!in || !in->animTreeRoot) return nullptr;
  if (!parent) parent = in->animTreeRoot;
  _TBAnimTreeNode* list[BANIMTREE_MAX_CHILDREN];
  // The re-sort, the flush and the update gather at most this many children.
  if (bAnimTreeGatherChildren(parent, list) >= BANIMTREE_MAX_CHILDREN) {
    bkPrintf("baAnimTreeAttachNode: a tree node holds at most %d children\n", BANIMTREE_MAX_CHILDREN);
    return nullptr;
  }
  _TBAnimTreeNode* node = bGetNextFreeTreeNode(in, priority);
  if (!node) return nullptr;
  bAnimTreeAttachNode(node, parent);
  ClearKeyHints(in, node);
  memset(node->nodeBlends, 255, (size_t)bAnimTreeNodeCount(in));
  // Evaluation leaves channels without keys untouched, so they go on showing these values.
  RestPose(in, node);
  return node;
}

// A queued follow-up takes the node's place and is returned; no flush is reported in that case.
// With nothing queued the node is flushed and the result is NULL, even if the flush was refused.
_TBAnimTreeNode* baAnimTreeRemoveNode(_TBActorInstance* in, _TBAnimTreeNode* node) {
  if (node->queuedAnimNode < 0 || node->queuedAnimNode >= in->queueSize) {
    baAnimTreeFlush(in, node);
    return nullptr;
  }
  _TBAnimTreeNode* q = &in->animTreeNodes[node->queuedAnimNode];
  if (q == node) {
    baAnimTreeFlush(in, node);
    return nullptr;
  }
  bAnimTreeReplaceNode(in, node, q);
  return q;
}

// Works from the leaves up and returns 1 only if the node itself went. A permanent node deeper
// down keeps its ancestors alive, but its other siblings are still flushed.
int baAnimTreeFlush(_TBActorInstance* in, _TBAnimTreeNode* node) {
  if (!in || !in->animTreeRoot) return 0;
  if (!node) node = in->animTreeRoot;
  _TBAnimTreeNode* list[BANIMTREE_MAX_CHILDREN];
  const int m = bAnimTreeGatherChildren(node, list);
  bool refused = false;
  for (int i = m - 1; i >= 0; --i)
    if (!baAnimTreeFlush(in, list[i])) refused = true;
  if (refused || (node->flags & BANIMTREEFLAG_PERMANENT)) return 0;
  // The callback runs while the node is still linked, so it can look at its parent and context.
  bAnimTreeReport(in, node, BANIMTREEREASON_FLUSHED);
  Unlink(node);
  Free(node);
  return 1;
}

void baAnimTreeSetNodeType_Animation(_TBActorInstance* in, _TBAnimTreeNode* node, _TBActorAnimSegment* segment,
                                     float segTime, float startPos, unsigned short flags, int repeatCount) {
  node->type = BANIMTREENODETYPE_PLAYANIM;
  const float seconds = (flags & BANIMTREEFLAG_TIMEINSECONDS) ? segTime : baAnimSegmentDeltaToTime(segment, segTime);
  // t runs from 0 to 1 over the segment, so deltaT is the fraction covered per 1/60 second: a
  // 2-second play time gives 1/120.
  node->deltaT = seconds != 0.0f ? 1.0f / (seconds * 60.0f) : 0.0f;
  node->t = (flags & BANIMTREEFLAG_STARTINSECONDS) ? baAnimSegmentTimeToDelta(segment, startPos) : startPos;
  memset(node->nodeBlends, 255, (size_t)bAnimTreeNodeCount(in));
  node->repeatCount = (s8)repeatCount;
  node->segment = segment;
  node->flags = (u16)(flags | BANIMTREEFLAG_SEGMENTSTARTED | BANIMTREEFLAG_UNIFORMWEIGHTS);
  // The segment decides whether the node is additive, whatever the caller passed in flags.
  if (segment->flags & BANIMSEGFLAG_ADDITIVE)
    node->flags |= BANIMTREEFLAG_ADDITIVE;
  else
    node->flags &= ~BANIMTREEFLAG_ADDITIVE;
  Identity4(node->motionVector);
  Identity4(node->motionOrientation);
  _TBActorNodeInstance* mb = in->motionBone;
  _TBActor* actor = segment->actor;
  if (!mb || !actor || mb->animNode < 0 || mb->animNode >= actor->noofNodes) return;
  _TBActorNode* an = actor->nodePtrs[mb->animNode];
  if (an->nodeIndex >= segment->noofNodes) return;
  const _TBActorAnimNode* rec = segment->animNode[an->nodeIndex];
  if (!rec) return;
  // The motion bone starts at the pose for the starting position. The first update measures motion
  // as a difference from this pose, and a stale one would make the actor jump.
  const int frame = baAnimSegmentDeltaToFrame(segment, node->t);
  float* pos = (in->flags & BACTORINSTFLAG_NOSCALE) ? node->nodeStatesNoScale[mb->nodeIndex].position
                                                     : node->nodeStates[mb->nodeIndex].position;
  float* ori = (in->flags & BACTORINSTFLAG_NOSCALE) ? node->nodeStatesNoScale[mb->nodeIndex].orientation
                                                     : node->nodeStates[mb->nodeIndex].orientation;
  EvalChannel(pos, &an->positionQuantisationNode, rec->noofPositionKeys, rec->positionKeys.get(), frame, bEvalAnimTrack3);
  EvalChannel(ori, &an->orientationQuantisationNode, rec->noofOrientationKeys, rec->orientationKeys.get(), frame,
              bEvalAnimTrack4);
}

// Replaces all flags, so earlier ones such as permanent are lost unless passed again.
void baAnimTreeSetNodeType_State(_TBActorInstance* in, _TBAnimTreeNode* node, unsigned int stateCRC,
                                 unsigned short flags) {
  node->stateCRC = stateCRC;
  node->type = BANIMTREENODETYPE_STATE;
  node->flags = (u16)(flags | BANIMTREEFLAG_UNIFORMWEIGHTS);
  memset(node->nodeBlends, 255, (size_t)bAnimTreeNodeCount(in));
  Identity4(node->motionVector);
  Identity4(node->motionOrientation);
}

// The children scope covers all descendants and leaves the node itself alone; any other scope
// value does nothing.
void baAnimTreeSetNodeBlend(_TBAnimTreeNode* node, float blendTarget, float blendTime, float startBlend, unsigned int scope) {
  if (!node) return;
  if (scope == BANIMTREEBLEND_NODE)
    SetBlend(node, blendTarget, blendTime, startBlend);
  else if (scope == BANIMTREEBLEND_CHILDREN)
    SetBlendChildren(node, blendTarget, blendTime, startBlend);
}

// Read when the animation completes with nothing queued: zero removes the node at once, otherwise
// it fades out over this many seconds.
void baAnimTreeSetNodeBlendOutTime(_TBAnimTreeNode* node, float seconds) { node->blendOutTime = seconds; }

// The argument is a multiple of natural speed. For a 2-second segment, 1 gives 1/120 per tick and
// 2 gives 1/60. The node must already have a segment.
void baAnimTreeSetNodeAnimSpeed(_TBAnimTreeNode* node, float segDelta) {
  const float seconds = baAnimSegmentDeltaToTime(node->segment, 1.0f);
  node->deltaT = seconds != 0.0f ? segDelta / (seconds * 60.0f) : 0.0f;
}

// With absolute set the position is in seconds, otherwise it is already a fraction from 0 to 1.
void baAnimTreeSetNodeAnimPosition(_TBAnimTreeNode* node, float segPos, unsigned char absolute) {
  node->t = absolute ? baAnimSegmentTimeToDelta(node->segment, segPos) : segPos;
}

void baAnimTreeSetNodeCallback(_TBAnimTreeNode* node, TBAnimTreeCallback callback, void* context,
                               unsigned char callbackFlags) {
  node->callback = callback;
  node->context = context;
  node->callbackFlags = callbackFlags;
}

// Actor nodes below this one follow its weight as long as their own entry is 255.
void baAnimTreeSetActorNodeBlend(_TBAnimTreeNode* node, _TBActorNodeInstance* ni, float weight, unsigned int scope) {
  if (!node || !ni) return;
  if (scope == BANIMTREEBLEND_NODE)
    SetActorNodeBlend(node, ni->nodeIndex, weight);
  else if (scope == BANIMTREEBLEND_CHILDREN)
    SetActorNodeBlendChildren(node, ni->nodeIndex, weight);
}

// Searches depth first, parents before children and higher priorities first, so the first match
// wins. Playing nodes match by segment CRC, state nodes by state CRC.
_TBAnimTreeNode* baAnimTreeFindNode(_TBActorInstance* in, unsigned int crc, _TBAnimTreeNode* start) {
  if (!start) start = in ? in->animTreeRoot : nullptr;
  if (!start) return nullptr;
  if (start->type == BANIMTREENODETYPE_PLAYANIM && start->segment && start->segment->crc == crc) return start;
  if (start->type == BANIMTREENODETYPE_STATE && start->stateCRC == crc) return start;
  _TBAnimTreeNode* c = start->children;
  if (!c) return nullptr;
  do {
    if (_TBAnimTreeNode* f = baAnimTreeFindNode(in, crc, c)) return f;
    c = c->next;
  } while (c != start->children);
  return nullptr;
}
