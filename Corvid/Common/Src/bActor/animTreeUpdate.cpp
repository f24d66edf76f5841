// Animation tree update: weights move toward their targets, playing nodes advance, repeat, pick
// random variants, complete, fade out or hand over to their queued follow-ups, the events they cross
// fire, poses are evaluated from the tracks and blended up the tree (per-actor-node weights,
// overlays, additive poses, the uniform fast path and the out-of-view path), and the root's pose and
// motion reach the node instances.
#include <stdio.h>
#include <stdint.h>
#include <string.h>

#include "bActor/actor.h"
#include "bActor/animTree.h"
#include "bKernel/event.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"
#include "bMaths/vector.h"

namespace {

/// Instance flag: morph targets were taken from an overlay node in this update.
const u16 kMorphFromOverlay = 0x8000;

/// The node that the current completion removed or replaced, so that its update stops there.
_TBAnimTreeNode* gGone = nullptr;

inline void Identity4(float* q) { q[0] = q[1] = q[2] = 0.0f, q[3] = 1.0f; }
inline void Copy4(float* d, const float* s) { memcpy(d, s, 4 * sizeof(float)); }
// For a unit quaternion this is the inverse; multiplying by it removes a rotation.
inline void Conjugate(float* d, const float* q) { d[0] = -q[0], d[1] = -q[1], d[2] = -q[2], d[3] = q[3]; }

/// The pose record k of a tree node in either layout.
struct Pose {
  float* position;
  float* orientation;
  float* scale;  // NULL with scale-less records
};
inline Pose PoseOf(const _TBActorInstance* in, _TBAnimTreeNode* n, int k) {
  if (in->flags & BACTORINSTFLAG_NOSCALE)
    return {n->nodeStatesNoScale[k].position, n->nodeStatesNoScale[k].orientation, nullptr};
  return {n->nodeStates[k].position, n->nodeStates[k].orientation, n->nodeStates[k].scale};
}
// These sizes have to match the 32 and 48 byte strides used to lay out the pool, since whole poses
// are copied by this size.
inline size_t PoseBytes(const _TBActorInstance* in) {
  return (in->flags & BACTORINSTFLAG_NOSCALE) ? sizeof(_TBAnimTreeAnimStateNoScale) : sizeof(_TBAnimTreeAnimState);
}

/// The segment actor's node that animates node instance ni, or NULL.
_TBActorNode* ActorNodeOf(const _TBActorAnimSegment* seg, const _TBActorNodeInstance* ni) {
  // The segment may come from another actor than the instance's own, so animNode is checked
  // against that actor's node count.
  _TBActor* actor = seg->actor;
  if (!actor || ni->animNode < 0 || ni->animNode >= actor->noofNodes) return nullptr;
  return actor->nodePtrs[ni->animNode];
}
const _TBActorAnimNode* RecordOf(const _TBActorAnimSegment* seg, const _TBActorNode* an) {
  if (!an || an->nodeIndex >= seg->noofNodes) return nullptr;
  return seg->animNode[an->nodeIndex];
}

// The output is untouched when there are no keys, so a caller's previous or default value stands.
// The scale and orientation versions do the same.
bool EvalPos(float* out, _TBActorNode* an, const _TBActorAnimNode* r, int frame) {
  if (!r || !r->positionKeys || !r->noofPositionKeys) return false;
  bEvalAnimTrack3(out, &an->positionQuantisationNode, r->noofPositionKeys, r->positionKeys,
                  r->noofPositionKeys == 1 ? r->positionKeys[0].time * 1024 : frame);
  return true;
}
bool EvalScale(float* out, _TBActorNode* an, const _TBActorAnimNode* r, int frame) {
  if (!r || !r->scaleKeys || !r->noofScaleKeys) return false;
  bEvalAnimTrack3(out, &an->scaleQuantisationNode, r->noofScaleKeys, r->scaleKeys,
                  r->noofScaleKeys == 1 ? r->scaleKeys[0].time * 1024 : frame);
  return true;
}
bool EvalOri(float* out, _TBActorNode* an, const _TBActorAnimNode* r, int frame) {
  if (!r || !r->orientationKeys || !r->noofOrientationKeys) return false;
  bEvalAnimTrack4(out, &an->orientationQuantisationNode, r->noofOrientationKeys, r->orientationKeys,
                  r->noofOrientationKeys == 1 ? r->orientationKeys[0].time * 1024 : frame);
  return true;
}

/// Evaluates a channel with the tree node's own key hint placed in the shared quantisation record.
template <typename Quant, typename Eval>
void EvalHinted(Quant* q, unsigned short* hint, Eval eval) {
  // The quantisation record belongs to the actor node and is shared by every tree node that
  // animates it. Swapping the offset in and out lets two nodes at different times each keep their
  // own place in the keys.
  const u16 saved = q->lastKeyOffset;
  q->lastKeyOffset = *hint;
  eval();
  *hint = q->lastKeyOffset;
  q->lastKeyOffset = saved;
}

/// The motion bone's context in a playing node's update.
struct Motion {
  _TBActorNode* an = nullptr;
  const _TBActorAnimNode* rec = nullptr;
  float* position = nullptr;
  float* orientation = nullptr;
};
// The pointers lead into the tree node's own pose record, which still holds the pose of the last
// evaluation. Without a motion bone they stay null, and the pose helpers then do nothing.
Motion MotionOf(_TBActorInstance* in, _TBAnimTreeNode* node, _TBActorAnimSegment* seg) {
  Motion m;
  if (!in->motionBone) return m;
  Pose p = PoseOf(in, node, in->motionBone->nodeIndex);
  m.position = p.position;
  m.orientation = p.orientation;
  m.an = ActorNodeOf(seg, in->motionBone);
  m.rec = RecordOf(seg, m.an);
  return m;
}

/// Motion pose -= the pose at frame (the end of a pass through the segment).
void SubtractPose(Motion& m, _TBActorAnimSegment*, int frame) {
  // At a loop the remembered pose loses the end pose here and gains the start pose in AddPose, so
  // the later difference spans the wrap. Last at 9, end 10, start 0, now 1: remembered becomes -1
  // and the motion is 2.
  if (!m.position) return;
  float p[3] = {0, 0, 0};
  if (EvalPos(p, m.an, m.rec, frame))
    for (int k = 0; k < 3; ++k) m.position[k] -= p[k];
  float o[4] = {0, 0, 0, 1}, c[4];
  if (EvalOri(o, m.an, m.rec, frame)) {
    Conjugate(c, o);
    bmVanillaQuatMultiply(m.orientation, m.orientation, c);
  }
}
void AddPose(Motion& m, int frame) {
  if (!m.position) return;
  float p[3] = {0, 0, 0};
  if (EvalPos(p, m.an, m.rec, frame))
    for (int k = 0; k < 3; ++k) m.position[k] += p[k];
  float o[4] = {0, 0, 0, 1};
  if (EvalOri(o, m.an, m.rec, frame)) bmVanillaQuatMultiply(m.orientation, m.orientation, o);
}

// Turns the overshoot past the end back into ticks for the follow-up: t = 1.02 at 0.01 per tick
// leaves 2.
inline float LeftOver(const _TBAnimTreeNode* n) { return n->deltaT != 0.0f ? (n->t - 1.0f) / n->deltaT : 0.0f; }

/// Links q under parent directly after node.
void LinkAfter(_TBAnimTreeNode* q, _TBAnimTreeNode* node, _TBAnimTreeNode* parent) {
  // Ignores priority and never touches the parent's head pointer, so node must already be in that
  // parent's ring.
  q->parent = parent;
  q->prev = node;
  q->next = node->next;
  node->next->prev = q;
  node->next = q;
}

void Detach(_TBAnimTreeNode* n) {
  _TBAnimTreeNode* p = n->parent;
  // The head pointer is settled while node->next is still intact, since that link tells whether
  // any sibling remains.
  if (p && p->children == n) p->children = n->next == n ? nullptr : n->next;
  n->prev->next = n->next;
  n->next->prev = n->prev;
  n->prev = n->next = n;
  n->parent = nullptr;
}

/// A finished node: faded out, removed, or followed by its queued node. Returns after the node may
/// have been freed.
void Complete(_TBActorInstance* in, _TBAnimTreeNode* node, Motion& motion) {
  // The callback comes before the queue is read, so it can still queue a follow-up for this node.
  bAnimTreeReport(in, node, BANIMTREEREASON_COMPLETE);
  _TBActorAnimSegment* seg = node->segment;
  const bool queued = node->queuedAnimNode >= 0 && node->queuedAnimNode < in->queueSize &&
                      &in->animTreeNodes[node->queuedAnimNode] != node;
  if (!queued) {
    if (node->blendOutTime == 0.0f || node->blend == 0.0f) {
      // Set before the removal so that the enclosing update knows not to touch the entry again.
      gGone = node;
      baAnimTreeRemoveNode(in, node);
      return;
    }
    SubtractPose(motion, seg, seg->endFrame);
    // The node lives on as a state without a segment: it holds its last pose while its weight
    // falls, and the auto-remove flag frees it at zero. A weight of 0.8 over half a second falls
    // by 0.8 / 30 per tick.
    node->segment = nullptr;
    node->type = BANIMTREENODETYPE_STATE;
    bAnimTreeReport(in, node, BANIMTREEREASON_TYPECHANGED);
    node->blendDelta = -node->blend / (node->blendOutTime * 60.0f);
    node->blendTarget = 0.0f;
    node->flags |= BANIMTREEFLAG_AUTOREMOVE;
    return;
  }
  _TBAnimTreeNode* q = &in->animTreeNodes[node->queuedAnimNode];
  const float left = LeftOver(node);
  _TBAnimTreeNode* fade = nullptr;
  // A cross-fade needs a parent to hang the extra node under, so a root node hands over directly.
  if (q->blendDelta != 0.0f && node->parent) fade = baAnimTreeAttachNode(in, node->parent, 0);
  if (!fade) {
    // No cross-fade (or no pool entry for one): the follow-up takes over directly.
    gGone = node;
    _TBAnimTreeNode* r = baAnimTreeRemoveNode(in, node);
    if (r) bUpdateAnimTreeHierarchy(in, left, r);
    return;
  }
  // The temporary state node holds the outgoing and the incoming animation side by side. When the
  // outgoing one has faded and gone, the update finds a single child and lets it take the
  // temporary node's place.
  baAnimTreeSetNodeType_State(in, fade, 0, BANIMTREEFLAG_AUTOREMOVE);
  bAnimTreeMoveNode(node, fade);
  node->type = BANIMTREENODETYPE_STATE;
  node->stateCRC = 0;
  node->blendTarget = 0.0f;
  // The outgoing weight falls at the rate the incoming one rises.
  node->blendDelta = -q->blendDelta;
  node->flags |= BANIMTREEFLAG_AUTOREMOVE;
  // The follow-up is now in the tree on its own; left queued, it would replace this node a second
  // time when the fade ends.
  node->queuedAnimNode = -1;
  // The follow-up may already be linked somewhere; its old ring has to be closed before LinkAfter
  // overwrites its links.
  if (q->parent || q->next != q) Detach(q);
  LinkAfter(q, node, fade);
  bAnimTreeReport(in, q, BANIMTREEREASON_STARTED);
  bUpdateAnimTreeHierarchy(in, left, fade);
}

/// Resolved per-actor-node weights of the evaluation (0 = not evaluated).
float gResolved[256];

void Resolve(_TBActorInstance* in, const _TBAnimTreeNode* node) {
  // An entry of 255 takes its parent's result, so the list must hold parents before their
  // children. A root without a weight of its own counts as full.
  for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) {
    const u8 b = node->nodeBlends[ni->nodeIndex];
    gResolved[ni->nodeIndex] = b != 255 ? (float)b : ni->parent ? gResolved[ni->parentNodeIndex] : 255.0f;
  }
}

/// The next node instance after ni's subtree in list order; NULL when the subtree ends the list. The
/// count is the skipped node's own (its subtree, itself included), taken before the walk moves on.
_TBActorNodeInstance* SkipSubtree(_TBActorNodeInstance* ni) {
  // A count of zero is treated as one, so the walk moves on in every case.
  const u32 count = ni->noofNodes ? ni->noofNodes : 1;
  for (u32 i = 0; i < count && ni; ++i) ni = ni->nextInList;
  return ni;
}

void EvalMorph(_TBActorNodeInstance* ni, _TBActorNode* an, int frame) {
  _TBMorphHeader* m = an->morphTargetData;
  // Only a header that says it carries a weight track has its keys fixed up and checked; without the
  // flag the key field is whatever the file holds, as the queue's update also takes it.
  if (!m || !(m->flags & 2) || !m->morpher.keys || !m->morpher.noofKeys) return;
  // Both arrays start uninitialised; the test for keys above ensures the evaluator fills them.
  float w[6];
  u8 tg[6];
  baEvalAnimTrackTarget3(w, tg, &m->morpher, frame);
  ni->flags |= 0x400;
  // When the first slot has no weight, the targets already stored in the instance are kept.
  if (w[0] > 0.0f) {
    memcpy(ni->animState.targets, tg, 6);
    memcpy(ni->animState.morphWeights, w, sizeof w);
  }
}

void Evaluate(_TBActorInstance* in, _TBAnimTreeNode* node, int frame, bool noScale) {
  _TBActorAnimSegment* seg = node->segment;
  Resolve(in, node);
  unsigned short* hints = bAnimTreeKeyHints(in, node);
  _TBActorNodeInstance* ni = in->rootNodeInstance;
  while (ni) {
    // A locked node keeps its pose together with everything below it, so the whole subtree is
    // stepped over.
    if (ni->flags & BNODEINSTFLAG_LOCKED) {
      ni = SkipSubtree(ni);
      continue;
    }
    _TBActorNode* an = ActorNodeOf(seg, ni);
    if (an) {
      if (noScale || !(in->flags & kMorphFromOverlay)) EvalMorph(ni, an, frame);
      const _TBActorAnimNode* r = RecordOf(seg, an);
      // A resolved weight of zero means this pose would not count in the blend, so its keys are
      // not read. The morph evaluation above does not depend on that weight.
      if (gResolved[ni->nodeIndex] != 0.0f && r) {
        Pose p = PoseOf(in, node, ni->nodeIndex);
        // Each actor node has a pair of hints, position first and orientation second; scale goes
        // without one.
        unsigned short* h = hints + 2 * ni->nodeIndex;
        if (!noScale || (an->flags & BACTORNODEFLAG_POSITION))
          EvalHinted(&an->positionQuantisationNode, h, [&] {
            // The key search trusts a remembered index only if it belongs to the same key array,
            // so the array is named first. Otherwise the hint would be thrown away.
            if (r->positionKeys) an->positionQuantisationNode.lastAnimTrack = r->positionKeys;
            EvalPos(p.position, an, r, frame);
          });
        // The scale pointer is null for instances without scale, so the noScale argument must
        // agree with the instance's flag.
        if (!noScale && (an->flags & BACTORNODEFLAG_SCALE)) EvalScale(p.scale, an, r, frame);
        EvalHinted(&an->orientationQuantisationNode, h + 1, [&] {
          if (r->orientationKeys) an->orientationQuantisationNode.lastAnimTrack = r->orientationKeys;
          EvalOri(p.orientation, an, r, frame);
        });
      }
    }
    ni = ni->nextInList;
  }
  // Later nodes of this update leave the morph targets an overlay gave alone.
  if (!noScale && (node->flags & BANIMTREEFLAG_OVERLAY)) in->flags |= kMorphFromOverlay;
}

// --- Blending --------------------------------------------------------------------------------------

void Combine3(float* d, const float* c, float w) {
  // Only three components are blended; the fourth keeps its value.
  for (int k = 0; k < 3; ++k) d[k] = d[k] * (1.0f - w) + c[k] * w;
}

/// Applies one child's record (and motion) to the node's record with factor w, as a plain blend.
void ApplyPlain(Pose d, Pose c, float w, _TBAnimTreeNode* node, _TBAnimTreeNode* child, bool motion) {
  // A full weight replaces everything accumulated so far. The first contributing child normally
  // has this factor, which keeps the node's pose from an earlier update out of the blend.
  if (w >= 1.0f) {
    Copy4(d.position, c.position);
    if (d.scale) Copy4(d.scale, c.scale);
    Copy4(d.orientation, c.orientation);
    if (motion) {
      Copy4(node->motionVector, child->motionVector);
      Copy4(node->motionOrientation, child->motionOrientation);
    }
  } else if (w > 0.0f) {
    Combine3(d.position, c.position, w);
    if (d.scale) Combine3(d.scale, c.scale, w);
    bmVanillaQuatSlerpApprox(d.orientation, d.orientation, c.orientation, w);
    if (motion) {
      Combine3(node->motionVector, child->motionVector, w);
      bmVanillaQuatSlerpApprox(node->motionOrientation, node->motionOrientation, child->motionOrientation, w);
    }
  }
}

void ApplyAdditive(Pose d, Pose c, float w, _TBAnimTreeNode* node, _TBAnimTreeNode* child, bool motion) {
  if (w <= 0.0f) return;
  // A subtracting child contributes the same pose with its sign reversed.
  const float f = (child->flags & BANIMTREEFLAG_SUBTRACT) ? -w : w;
  for (int k = 0; k < 3; ++k) d.position[k] += c.position[k] * f;
  if (d.scale)
    for (int k = 0; k < 3; ++k) d.scale[k] += c.scale[k] * f;
  bmVanillaQuatCMulAdd(d.orientation, c.orientation, f);
  if (motion) {
    Copy4(node->motionVector, child->motionVector);
    Copy4(node->motionOrientation, child->motionOrientation);
  }
}

/// Computes the weights of the children at actor node k into w and the overlay byte into *overlay.
void ComputeWeights(_TBAnimTreeNode* node, _TBAnimTreeNode** c, int m, int k, TBBlendDataWeights& w, u8* overlay,
                    float propagateDivisor) {
  float total = 0.0f, blendSum = 0.0f;
  for (int i = 0; i < m; ++i) {
    const u8 b = c[i]->nodeBlends[k];
    // 255 leaves the value handed down from the parent actor node in place, so w is an input as
    // well as an output.
    if (b != 255) w.nodeWeights[i] = b;
    w.blendWeights[i] = (float)w.nodeWeights[i] / 254.0f * c[i]->blend;
    // Overlays stay out of the total and keep their raw weight, because they are laid over the
    // finished blend instead of sharing in it.
    if (c[i]->flags & BANIMTREEFLAG_OVERLAY) {
      *overlay = 1;
    } else {
      total += w.blendWeights[i];
      blendSum += c[i]->blend;
    }
  }
  // The propagated weight is the share of the children's blend that reaches this actor node. Two
  // children at 0.5, one of them masked out here, give 0.5 * 254 / 1 = 127.
  const float divisor = propagateDivisor > 0.0f ? propagateDivisor : blendSum;
  if ((node->flags & BANIMTREEFLAG_PROPAGATEWEIGHTS) && divisor != 0.0f)
    node->nodeBlends[k] = (u8)(int)(total * 254.0f / divisor);
  // Turns weights into factors for blending one child after another. Weights 0.5, 0.25, 0.25
  // become 1, 1/3, 1/4: the first child is copied, the second leaves 2/3 to 1/3, and the third
  // brings the shares back to 0.5, 0.25, 0.25. The walk runs backwards because each factor divides
  // by the weight of this child and those before it.
  float acc = 0.0f;
  for (int i = m - 1; i >= 0; --i) {
    if (c[i]->flags & BANIMTREEFLAG_OVERLAY) continue;
    const float old = w.blendWeights[i];
    w.blendWeights[i] = total - acc > 0.0f ? old / (total - acc) : 0.0f;
    acc += old;
  }
}

void BlendRecord(_TBActorInstance* in, _TBAnimTreeNode* node, _TBAnimTreeNode** c, int m, int k,
                 const TBBlendDataWeights& w, u8 overlay, bool motion) {
  // Overlays need the finished base pose beneath them, so they wait for a second pass.
  Pose d = PoseOf(in, node, k);
  for (int i = 0; i < m; ++i)
    if (!(c[i]->flags & BANIMTREEFLAG_OVERLAY)) ApplyPlain(d, PoseOf(in, c[i], k), w.blendWeights[i], node, c[i], motion);
  if (!overlay) return;
  for (int i = 0; i < m; ++i) {
    if (!(c[i]->flags & BANIMTREEFLAG_OVERLAY)) continue;
    if (c[i]->flags & BANIMTREEFLAG_ADDITIVE)
      ApplyAdditive(d, PoseOf(in, c[i], k), w.blendWeights[i], node, c[i], motion);
    else
      ApplyPlain(d, PoseOf(in, c[i], k), w.blendWeights[i], node, c[i], motion);
  }
}

}  // namespace

void PlayAnimTreeEvents(_TBActorInstance* in, _TBActor* animActor, _TBActorAnimSegment* seg, int oldFrame, int newFrame) {
  // Times are rounded to the nearest whole frame, the unit events are stored in. From 1000 to 3000
  // gives frames 1 to 3.
  int a = (oldFrame + 512) >> 10, b = (newFrame + 512) >> 10;
  // Playing backwards swaps the ends, so the same range test serves both directions.
  if (a > b) {
    const int s = a;
    a = b, b = s;
  }
  if (a == b || !animActor) return;
  for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) {
    if (ni->animNode < 0 || ni->animNode >= animActor->noofNodes) continue;
    _TBActorNode* n = animActor->nodePtrs[ni->animNode];
    for (s32 i = 0; i < n->noofActAnimEvents; ++i) {
      _TBActorAnimEvent* e = &n->actAnimEvents[i];
      // The range includes its start but not its end, so an event on the boundary between two
      // updates fires once.
      if (e->frame < a || e->frame >= b) continue;
      if (e->type == EBANIMEVENTTYPE_EVENTSTRING) {
        char text[256];
        // Two 8-digit numbers and two spaces take 18 characters; with at most 237 from the
        // argument and the terminator the buffer is exactly full.
        snprintf(text, sizeof text, "%08x %08x %.237s", (u32)(uintptr_t)in, (u32)(uintptr_t)ni,
                 e->argument ? e->argument.get() : "");
        bkGenerateEvent(e->event, text, nullptr, 1);
      } else if (e->type == EBANIMEVENTTYPE_ACTIONLIST && bAnimEventPlayCallback) {
        bAnimEventPlayCallback(in, ni, e, seg, oldFrame, newFrame);
      }
    }
  }
}

void bEvaluateAnimTreeAnimNode(_TBActorInstance* in, _TBAnimTreeNode* node, int frame) { Evaluate(in, node, frame, false); }

void bEvaluateAnimTreeAnimNodeNoScale(_TBActorInstance* in, _TBAnimTreeNode* node, int frame) {
  Evaluate(in, node, frame, true);
}

void bEvaluateAnimTreeAnimNodeOffscreen(_TBActorInstance* in, _TBAnimTreeNode* node, int frame) {
  // Out of view only the motion bone matters, as the actor must go on moving even when its pose is
  // not needed. The other records keep their last values.
  if (!in->motionBone) return;
  _TBActorNode* an = ActorNodeOf(node->segment, in->motionBone);
  const _TBActorAnimNode* r = RecordOf(node->segment, an);
  Pose p = PoseOf(in, node, in->motionBone->nodeIndex);
  EvalPos(p.position, an, r, frame);
  EvalOri(p.orientation, an, r, frame);
}

void bBlendSingleAnimNode(_TBActorInstance* in, _TBAnimTreeNode* node, _TBAnimTreeNode* child) {
  const int n = bAnimTreeNodeCount(in);
  // With one child there is nothing to average, so the whole pose array is copied without looking
  // at the child's weight.
  memcpy((void*)node->nodeStates, (const void*)child->nodeStates, (size_t)n * PoseBytes(in));
  if (node->flags & BANIMTREEFLAG_PROPAGATEWEIGHTS) memcpy(node->nodeBlends, child->nodeBlends, (size_t)n);
  Copy4(node->motionVector, child->motionVector);
  Copy4(node->motionOrientation, child->motionOrientation);
}

void bBlendAnimNodeChildren(_TBActorInstance* in, _TBAnimTreeNode* node, int fastBlend) {
  TBBlendDataWeights w;
  // Actor nodes start from full weight, which stands until a child's own entry replaces it.
  memset(w.nodeWeights, 254, sizeof w.nodeWeights);
  memset(w.blendWeights, 0, sizeof w.blendWeights);
  u8 flag = 0;
  _TBActorNodeInstance* top = in->rootNodeInstance;
  if (fastBlend) {
    bBlendAnimNodeChildrenHierarchy(in, node, top, &w, &flag, 1);
    return;
  }
  // Every node of the top ring (the root and its siblings) starts a hierarchy of its own.
  _TBActorNodeInstance* ni = top;
  do {
    // Each hierarchy gets fresh copies, so weights set in one do not carry over to its siblings.
    TBBlendDataWeights wi = w;
    u8 fi = 0;
    bBlendAnimNodeChildrenHierarchy(in, node, ni, &wi, &fi, 0);
    ni = ni->next;
  } while (ni && ni != top);
}

void bBlendAnimNodeChildrenHierarchy(_TBActorInstance* in, _TBAnimTreeNode* node, _TBActorNodeInstance* I,
                                     TBBlendDataWeights* weights, unsigned char* flags, int fastBlend) {
  // Returning here also stops the recursion, so the whole branch below a locked node keeps its
  // pose.
  if (I->flags & BNODEINSTFLAG_LOCKED) return;
  _TBAnimTreeNode* c[BANIMTREE_MAX_CHILDREN];
  const int m = bAnimTreeGatherChildren(node, c);
  const bool motion = in->motionBone && in->motionBone->nodeIndex == I->nodeIndex;
  if (motion) {
    Identity4(node->motionVector);
    Identity4(node->motionOrientation);
  }
  TBBlendDataWeights w = *weights;
  u8 f = *flags;
  // The weights computed for the parent actor node are still right if each child inherits here or
  // has the same byte as there. A node without a parent has nothing to reuse and always computes.
  bool reuse = I->parent != nullptr;
  for (int i = 0; i < m && reuse; ++i) {
    const u8 b = c[i]->nodeBlends[I->nodeIndex];
    reuse = b == 255 || b == c[i]->nodeBlends[I->parentNodeIndex];
  }
  if (!reuse) ComputeWeights(node, c, m, I->nodeIndex, w, &f, 0.0f);
  if (fastBlend) {
    // Uniform weights: one set of factors for every actor node, no recursion. The motion is carried
    // whichever node the motion bone is.
    const int n = bAnimTreeNodeCount(in);
    if (in->motionBone) {
      Identity4(node->motionVector);
      Identity4(node->motionOrientation);
    }
    for (int k = 0; k < n; ++k) {
      Pose d = PoseOf(in, node, k);
      // Every record restarts from the identity, so nothing from the last update shows through
      // where the children's weights fall short.
      Identity4(d.position);
      Identity4(d.orientation);
      const bool mk = in->motionBone && in->motionBone->nodeIndex == k;
      for (int i = 0; i < m; ++i) {
        Pose s = PoseOf(in, c[i], k);
        const float wi = w.blendWeights[i];
        if ((c[i]->flags & BANIMTREEFLAG_ADDITIVE)) {
          ApplyAdditive(d, s, wi, node, c[i], mk);
        } else {
          bmVanillaVectorCombine(d.position, 1.0f - wi, s.position, wi);
          if (wi >= 1.0f)
            Copy4(d.orientation, s.orientation);
          else
            bmVanillaQuatSlerpApprox(d.orientation, d.orientation, s.orientation, wi);
          if (mk) {
            if (wi >= 1.0f) {
              Copy4(node->motionVector, c[i]->motionVector);
              Copy4(node->motionOrientation, c[i]->motionOrientation);
            } else {
              Combine3(node->motionVector, c[i]->motionVector, wi);
              bmVanillaQuatSlerpApprox(node->motionOrientation, node->motionOrientation, c[i]->motionOrientation, wi);
            }
          }
        }
      }
    }
    return;
  }
  BlendRecord(in, node, c, m, I->nodeIndex, w, f, motion);
  _TBActorNodeInstance* ch = I->children;
  if (!ch) return;
  do {
    // The weights go down by pointer, but each call copies them on entry, so a change in one
    // branch does not reach the next.
    bBlendAnimNodeChildrenHierarchy(in, node, ch, &w, &f, 0);
    ch = ch->next;
  } while (ch && ch != I->children);
}

// Does the work of the full blend for the motion bone's record alone, and nothing at all without a
// motion bone.
void bBlendAnimNodeChildrenOffscreen(_TBActorInstance* in, _TBAnimTreeNode* node) {
  _TBActorNodeInstance* mb = in->motionBone;
  if (!mb) return;
  _TBAnimTreeNode* c[BANIMTREE_MAX_CHILDREN];
  const int m = bAnimTreeGatherChildren(node, c);
  const int k = mb->nodeIndex;
  if (m == 1) {
    memcpy((u8*)node->nodeStates + (size_t)k * PoseBytes(in), (const u8*)c[0]->nodeStates + (size_t)k * PoseBytes(in),
           PoseBytes(in));
    if (node->flags & BANIMTREEFLAG_PROPAGATEWEIGHTS) node->nodeBlends[k] = c[0]->nodeBlends[k];
    Copy4(node->motionVector, c[0]->motionVector);
    Copy4(node->motionOrientation, c[0]->motionOrientation);
    return;
  }
  Identity4(node->motionVector);
  Identity4(node->motionOrientation);
  TBBlendDataWeights w;
  // Ancestor actor nodes are not visited here, so a child that would inherit its weight counts as
  // full.
  memset(w.nodeWeights, 254, sizeof w.nodeWeights);
  u8 f = 0;
  ComputeWeights(node, c, m, k, w, &f, (float)m);
  BlendRecord(in, node, c, m, k, w, f, true);
}

// --- The update --------------------------------------------------------------------------------------

void bUpdateAnimTree_NodeType_State(_TBActorInstance* in, float timeDelta, _TBAnimTreeNode* node) {
  // The fast blend uses one set of factors for all actor nodes. It is open only to instances
  // without scale, and one child with weights of its own rules it out below.
  bool fast = (in->flags & BACTORINSTFLAG_NOSCALE) != 0;
  _TBAnimTreeNode* all[BANIMTREE_MAX_CHILDREN];
  _TBAnimTreeNode* list[BANIMTREE_MAX_CHILDREN];
  // The list is taken before any child is updated, because completing children can free, move or
  // replace nodes in the ring.
  const int total = bAnimTreeGatherChildren(node, all);
  int m = 0;
  for (int i = 0; i < total; ++i) {
    _TBAnimTreeNode* c = all[i];
    // A playing child with no weight and none coming is left out, so its time stands still. One
    // marked for auto-removal is still visited, because its own update is what removes it.
    if (c->type == BANIMTREENODETYPE_PLAYANIM && c->blend <= 0.0f && c->blendTarget <= 0.0f) {
      if (!(c->flags & BANIMTREEFLAG_AUTOREMOVE)) continue;
      if (!(c->flags & BANIMTREEFLAG_UNIFORMWEIGHTS)) fast = false;
      if (!c->children || total == 1) list[m++] = c;
      continue;
    }
    list[m++] = c;
    // A child that propagates weights writes them per actor node, so it counts as non-uniform even
    // with the uniform flag set.
    if ((c->flags & (BANIMTREEFLAG_UNIFORMWEIGHTS | BANIMTREEFLAG_PROPAGATEWEIGHTS)) != BANIMTREEFLAG_UNIFORMWEIGHTS)
      fast = false;
  }
  for (int i = 0; i < m; ++i) bUpdateAnimTreeHierarchy(in, timeDelta, list[i]);
  if (node->children && ((node->flags & BANIMTREEFLAG_PROPAGATEWEIGHTS) || node->blend > 0.0f)) {
    // The listed child may have been freed or moved under a cross-fade node by its own update.
    // Checking its parent prevents a copy from a node that has left; the general blend gathers the
    // children again.
    if ((in->flags & BACTORINSTFLAG_SKIPINVISIBLE) && !in->bbVisible)
      bBlendAnimNodeChildrenOffscreen(in, node);
    else if (m == 1 && list[0]->parent == node)
      bBlendSingleAnimNode(in, node, list[0]);
    else
      bBlendAnimNodeChildren(in, node, fast);
    return;
  }
  // Without a blend, old motion has to be cleared, or the actor would go on drifting.
  Identity4(node->motionVector);
  Identity4(node->motionOrientation);
}

void bUpdateAnimTree_NodeType_PlayAnim(_TBActorInstance* in, float timeDelta, _TBAnimTreeNode* node) {
  _TBActorAnimSegment* seg = node->segment;
  if (!seg) return;
  Motion motion = MotionOf(in, node, seg);
  // Taken before the time advances, so that events between the two positions can be found.
  int prev = baAnimSegmentDeltaToFrame(seg, node->t);
  node->t += node->deltaT * timeDelta;
  node->flags &= ~BANIMTREEFLAG_SEGMENTSTARTED;
  const bool events = (seg->flags & BANIMSEGFLAG_HASEVENTS) != 0;
  // A long step can pass the end several times; each turn handles one pass.
  while (node->t > 1.0f) {
    // The event range excludes its end, so one extra frame is added to take in events on the last
    // frame.
    if (events) PlayAnimTreeEvents(in, seg->actor, seg, prev, seg->endFrame + 1024);
    // A count of 3 plays three passes. Negative counts loop without end, and so does 0, which
    // drops to -1 here and is not tested again.
    if (node->repeatCount >= 0 && --node->repeatCount == 0) {
      Complete(in, node, motion);
      return;
    }
    SubtractPose(motion, seg, seg->endFrame);
    if ((node->flags & BANIMTREEFLAG_RANDOMSEGMENT) && seg->animsOfType > 1) {
      // The segment's index minus its place in the group gives the group's start: index 7 at place
      // 2 starts at 5. If the pick repeats the current segment and that is not wanted, the next
      // one in the group is taken, wrapping at the end.
      int pick = bmVanillaRand() % seg->animsOfType;
      if ((node->flags & BANIMTREEFLAG_NOREPEATSEGMENT) && pick == seg->typeIndex) pick = (pick + 1) % seg->animsOfType;
      const int at = seg->index - seg->typeIndex + pick;
      if (seg->actor && at >= 0 && (u32)at < seg->actor->numAnimSegments) {
        seg = node->segment = seg->actor->animSegments[at];
        // The new segment has its own key record for the motion bone, and the start pose added
        // below must come from it.
        motion = MotionOf(in, node, seg);
      }
    }
    node->flags |= BANIMTREEFLAG_SEGMENTSTARTED;
    prev = seg->startFrame;
    AddPose(motion, seg->startFrame);
    bAnimTreeReport(in, node, BANIMTREEREASON_LOOPED);
    node->t -= 1.0f;
  }
  while (node->t < 0.0f) node->t += 1.0f;
  // A nearly invisible node keeps its time running but skips evaluation and the events of the
  // remaining step.
  if (node->blend <= 0.01f) {
    if (in->motionBone) {
      Identity4(node->motionVector);
      Identity4(node->motionOrientation);
    }
    return;
  }
  const int frame = baAnimSegmentDeltaToFrame(seg, node->t);
  if (seg->flags & BANIMSEGFLAG_HASEVENTS) PlayAnimTreeEvents(in, seg->actor, seg, prev, frame);
  // The evaluation overwrites the motion bone's record, so the old pose is saved first; the motion
  // is the difference between the two.
  float rememberedPos[3] = {0, 0, 0}, rememberedConj[4] = {0, 0, 0, 1};
  if (motion.position) {
    memcpy(rememberedPos, motion.position, sizeof rememberedPos);
    Conjugate(rememberedConj, motion.orientation);
  }
  if ((in->flags & BACTORINSTFLAG_SKIPINVISIBLE) && !in->bbVisible)
    bEvaluateAnimTreeAnimNodeOffscreen(in, node, frame);
  else if (in->flags & BACTORINSTFLAG_NOSCALE)
    bEvaluateAnimTreeAnimNodeNoScale(in, node, frame);
  else
    bEvaluateAnimTreeAnimNode(in, node, frame);
  if (motion.position) {
    for (int k = 0; k < 3; ++k) node->motionVector[k] = motion.position[k] - rememberedPos[k];
    node->motionVector[3] = 1.0f;
    // The new rotation times the inverse of the old one leaves just the turn made in this step.
    bmVanillaQuatMultiply(node->motionOrientation, motion.orientation, rememberedConj);
  }
}

void bUpdateAnimTreeHierarchy(_TBActorInstance* in, float timeDelta, _TBAnimTreeNode* node) {
  // The weight stops exactly at its target, tested by direction so that a step past it is caught.
  // The target callback therefore fires once per blend.
  if (node->blendDelta != 0.0f && node->blend != node->blendTarget) {
    node->blend += node->blendDelta * timeDelta;
    if ((node->blendDelta > 0.0f && node->blend >= node->blendTarget) ||
        (node->blendDelta < 0.0f && node->blend <= node->blendTarget)) {
      node->blend = node->blendTarget;
      bAnimTreeReport(in, node, BANIMTREEREASON_BLENDTARGETREACHED);
    }
  }
  if (node->blend == 0.0f && node->blendTarget == 0.0f && (node->flags & BANIMTREEFLAG_AUTOREMOVE)) {
    // A queued follow-up takes the node's place and is updated at once with no time step, so its
    // pose is ready for the parent's blend.
    if (_TBAnimTreeNode* r = baAnimTreeRemoveNode(in, node)) bUpdateAnimTreeHierarchy(in, 0.0f, r);
    return;
  }
  bAnimTreeReport(in, node, BANIMTREEREASON_PREUPDATE);
  // Updates nest, so the outer marker is saved and restored; a child that disappears must not end
  // its parent's update.
  _TBAnimTreeNode* const outer = gGone;
  gGone = nullptr;
  if (node->type == BANIMTREENODETYPE_PLAYANIM)
    bUpdateAnimTree_NodeType_PlayAnim(in, timeDelta, node);
  else if (node->type == BANIMTREENODETYPE_STATE)
    bUpdateAnimTree_NodeType_State(in, timeDelta, node);
  // A node that completed and went (or was replaced) is done.
  const bool gone = gGone == node || node->type == BANIMTREENODETYPE_UNUSED;
  gGone = outer;
  if (gone) return;
  if (node->flags & BANIMTREEFLAG_AUTOREMOVE) {
    _TBAnimTreeNode* c = node->children;
    // A childless auto-remove node stays until its weight has run out, which lets a finished
    // animation hold its pose through the fade.
    if (!c) {
      if (node->blend <= 0.0f) baAnimTreeFlush(in, node);
      return;
    }
    // This ends a cross-fade: once the outgoing animation is gone, the remaining one moves up and
    // the temporary node returns to the pool.
    if (c->next == c) {
      // One child left: it takes the node's place.
      _TBAnimTreeNode* p = node->parent;
      c->parent = p;
      if (node->next == node) {
        c->next = c->prev = c;
      } else {
        c->next = node->next;
        c->prev = node->prev;
        node->prev->next = c;
        node->next->prev = c;
      }
      if (p && p->children == node) p->children = c;
      // The removed node may have been the root, which is why bUpdateAnimTree reads the root again
      // after its passes.
      if (in->animTreeRoot == node) in->animTreeRoot = c;
      node->children = node->parent = nullptr;
      node->prev = node->next = node;
      node->type = BANIMTREENODETYPE_UNUSED;
      node->flags = 0;
      node->callback = nullptr;
      return;
    }
  }
  // Not reached by nodes that were removed or replaced, nor by auto-remove nodes without children.
  bAnimTreeReport(in, node, BANIMTREEREASON_POSTUPDATE);
}

void bUpdateAnimTree(_TBActorInstance* in, float timeDelta) {
  if (!in->animTreeRoot) return;
  // Cleared once per update, so that an overlay's morph targets hold for all nodes evaluated after
  // it but not into the next update.
  in->flags &= ~kMorphFromOverlay;
  // Callbacks that change the tree ask for passes with no time step until it settles.
  float dt = timeDelta;
  // The limit stops callbacks that ask for another pass every time from hanging the update.
  for (int pass = 0; pass < 64; ++pass) {
    in->callbackResult = 0;
    bUpdateAnimTreeHierarchy(in, dt, in->animTreeRoot);
    dt = 0.0f;
    if (!in->callbackResult) break;
  }
  _TBAnimTreeNode* root = in->animTreeRoot;
  const bool noScale = (in->flags & BACTORINSTFLAG_NOSCALE) != 0;
  _TBActorNodeInstance* ni = in->rootNodeInstance;
  while (ni) {
    // Locked subtrees are skipped here too, so code that locks a node can set its instance pose
    // itself.
    if (ni->flags & BNODEINSTFLAG_LOCKED) {
      ni = SkipSubtree(ni);
      continue;
    }
    Pose p = PoseOf(in, root, ni->nodeIndex);
    Copy4(ni->animState.position, p.position);
    Copy4(ni->animState.orientation, p.orientation);
    if (!noScale) {
      // Sets the three scale axes to zero, which shrinks the hidden node to a point.
      if (ni->flags & BNODEINSTFLAG_HIDDEN) Identity4(p.scale);
      Copy4(ni->animState.scale, p.scale);
    }
    ni = ni->nextInList;
  }
  Copy4(in->motionVector, root->motionVector);
  // Approximate blending lets the quaternion drift from unit length, so it is normalised before it
  // leaves the tree.
  bmVanillaQuatNormApprox(in->motionOrientation, root->motionOrientation);
  // The tree's motion is relative to the actor, so it is turned by the instance's orientation and
  // then scaled per axis, in that order.
  bmGCMatMultiplyVector(in->orientationMatrix, in->motionVector);
  for (int k = 0; k < 3; ++k) in->motionVector[k] *= in->scale[k];
}
