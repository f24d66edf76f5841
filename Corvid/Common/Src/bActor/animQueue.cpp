// Animation segments (lookup by frame, time conversions), the animation queue and its deferred
// call-backs, the crossing of animation events and the blend toward a frame.
#include <stdio.h>
#include <string.h>

#include "bActor/actor.h"
#include "bKernel/event.h"
#include "bMaths/quat.h"

// Handles time and order in animation: segment lookup and conversions, each instance's ring of
// queued animations, event firing and blending toward a frame. Frames count in 1024ths, and a
// delta is a fraction of a segment's length. bActorQueueCallback stores call-backs in this shared
// array rather than calling them, whereas baFlushAnimQueue calls them at once. The blend uses the
// same segment lookup and writes into the node instances' animState.
_TAnimUpdateCallbackInfo actorCallbackQueue[BMAX_ANIM_CALLBACKS];
// The number of filled entries, and so also the index of the next free one.
int actorCallbackQueueSize = 0;

// --- Segments ---------------------------------------------------------------------------------------------

_TBActorAnimSegment* baGetAnimSegmentFromFrame(_TBActor* actor, int animTime) {
  if (!actor) return nullptr;
  for (u32 i = 0; i < actor->numAnimSegments; ++i) {
    _TBActorAnimSegment* s = actor->animSegments[i];
    // Both ends belong to the segment, and the first match wins: a frame shared by two neighbours
    // goes to the earlier one in the list.
    if (s->startFrame <= animTime && animTime <= s->endFrame) return s;
  }
  return nullptr;
}

namespace {

/// The segment's length in seconds.
float LengthSeconds(const _TBActorAnimSegment* s) {
  // With ticksPerFrame 1024 the inner division gives 1024, so 61440 units last one second; with
  // 2048 it gives 512 and the same length lasts two. The division is between integers, and
  // ticksPerFrame must lie between 1 and 1048576 to avoid dividing by zero.
  return (float)(s->endFrame - s->startFrame) / (60.0f * (float)(1048576 / s->ticksPerFrame));
}

}  // namespace

float baAnimSegmentTimeToDelta(_TBActorAnimSegment* segment, float seconds) {
  // A segment of one frame has no length to divide by.
  if (segment->endFrame == segment->startFrame) return 0.0f;
  // Half a second in a segment of two seconds is a delta of 0.25.
  return seconds / LengthSeconds(segment);
}

float baAnimSegmentDeltaToTime(_TBActorAnimSegment* segment, float delta) { return delta * LengthSeconds(segment); }

int baAnimSegmentDeltaToFrame(_TBActorAnimSegment* segment, float delta) {
  // A segment from 1000 to 3000 with delta 0.25 gives frame 1500. The fraction is cut off and
  // delta is not clamped, so values outside 0 to 1 give frames outside the segment.
  return segment->startFrame + (int)(delta * (float)(segment->endFrame - segment->startFrame));
}

float baAnimSegmentFrameToDelta(_TBActorAnimSegment* segment, int frame) {
  if (segment->endFrame == segment->startFrame) return 0.0f;
  return (float)(frame - segment->startFrame) / (float)(segment->endFrame - segment->startFrame);
}

// --- The queue ---------------------------------------------------------------------------------------------

int baQueueAnim(_TBActorInstance* in, unsigned char animType, _TBActorAnimSegment* anim1, int anim1Delta, int startFrame1,
                float deltaT, unsigned int flags, TBQueueCallback callback, void* context, int repeatCount) {
  if (!in || !anim1 || (animType != BANIMTYPE_NORMAL && animType != BANIMTYPE_BLENDSTATE) || !in->queueSize ||
      !in->animQueue)
    return 0;
  _TBQueuedAnim* q = nullptr;
  // Searches from the current slot and wraps round, so entries line up behind the one playing.
  // With 4 slots and the current one at 3, the order is 3, 0, 1, 2. If all are active, nothing is
  // queued and 0 is returned.
  for (int k = 0; k < in->queueSize && !q; ++k) {
    _TBQueuedAnim* e = &in->animQueue[(in->currentQueue + k) % in->queueSize];
    if (!e->active) q = e;
  }
  if (!q) return 0;
  q->active = 1;
  q->type = animType;
  q->animSeg1 = anim1;
  // -1 asks for the start of the segment. Any other frame is taken as given, without a range
  // check.
  q->frame1 = startFrame1 == -1 ? anim1->startFrame : startFrame1;
  q->deltaFrame1 = anim1Delta;
  // A normal animation leaves t and deltaT with whatever the slot held before.
  if (animType == BANIMTYPE_BLENDSTATE) {
    q->t = 0.0f;
    q->deltaT = deltaT;
  }
  // The flags are cut to 16 bits, so higher bits passed in are lost.
  q->flags = (u16)(flags | BANIMQUEUEFLAG_FIRSTUPDATE);
  q->callback = callback;
  q->context = context;
  q->repeatCount = repeatCount;
  return 1;
}

int baQueueAnimNormal(_TBActorInstance* in, _TBActorAnimSegment* anim, int animDelta, int startFrame, unsigned int flags,
                      TBQueueCallback callback, void* context, int repeatCount) {
  return baQueueAnim(in, BANIMTYPE_NORMAL, anim, animDelta, startFrame, 0.0f, flags, callback, context, repeatCount);
}

void baFlushAnimQueue(_TBActorInstance* in, int flushFrom) {
  // An instance driven by an animation tree has no queue: there is nothing to flush.
  if (!in || !in->rootNodeInstance || (in->flags & BACTORINSTFLAG_ANIMTREE)) return;
  // Saves the current pose of every node before looking at the queue, so this happens even when
  // there is nothing to flush.
  for (_TBActorNodeInstance* n = in->rootNodeInstance; n; n = n->nextInList) {
    memcpy(n->savedPosition, n->animState.position, sizeof(TBVector));
    memcpy(n->savedScale, n->animState.scale, sizeof(TBVector));
    memcpy(n->savedOrientation, n->animState.orientation, sizeof(TBQuaternion));
  }
  if (!in->queueSize || !in->animQueue) return;
  // flushFrom counts from the current slot: 0 or less flushes everything, 1 keeps the current
  // animation and drops those behind it.
  for (int k = flushFrom < 0 ? 0 : flushFrom; k < in->queueSize; ++k) {
    _TBQueuedAnim* e = &in->animQueue[(in->currentQueue + k) % in->queueSize];
    if (!e->active) continue;
    // Called directly, and without consulting BANIMQUEUEFLAG_NOCALLBACKS. The slot is still active
    // during the call, so an animation queued from the call-back cannot land in it and be cleared
    // by the next step.
    if (e->callback && (e->type == BANIMTYPE_NORMAL || e->type == BANIMTYPE_BLENDSTATE))
      e->callback(BANIMQUEUEREASON_FLUSHED, in, e->animSeg1, e->context);
    e->active = 0;
  }
  // The ring restarts at slot 0 only when all of it was flushed; otherwise the kept entries must
  // stay where the current index expects them.
  if (flushFrom <= 0) {
    in->currentQueue = 0;
    in->lastQueue = 255;
  }
}

int baIsActorAnimPlaying(_TBActorInstance* in, _TBActorAnimSegment** anim) {
  if (!in || !in->queueSize || !in->animQueue) return 0;
  // Only the current slot decides. When 0 is returned, *anim has not been written.
  _TBQueuedAnim* q = &in->animQueue[in->currentQueue];
  if (!q->active) return 0;
  if (anim) *anim = q->animSeg1;
  return 1;
}

void bActorQueueCallback(EBQueueCallbackReason reasonCode, _TBActorInstance* in, _TBQueuedAnim* q) {
  if (!q->callback || (q->flags & BANIMQUEUEFLAG_NOCALLBACKS)) return;
  if (actorCallbackQueueSize >= BMAX_ANIM_CALLBACKS) return;  // the ninth and later of an update are dropped
  // The values are copied out of the queue entry, so the slot may be reused before the call-back
  // is made.
  _TAnimUpdateCallbackInfo& r = actorCallbackQueue[actorCallbackQueueSize++];
  r.reasonCode = reasonCode;
  r.actor = in;
  r.node = nullptr;
  r.segment = q->animSeg1;
  r.parameters = q->context;
  r.callback = q->callback;
}

// --- Events ------------------------------------------------------------------------------------------------

void bPlayAnimEvents(_TBActorInstance* in, _TBActorNodeInstance* ni, _TBActorNode* node, int oldFrame, int newFrame,
                     int frameMod, int first, _TBActorAnimSegment* seg) {
  // Rounds to the nearest whole frame: 1535 becomes 1 and 1536 becomes 2. Steps that stay within
  // one rounded frame fire nothing, unless first is set.
  const int A = (oldFrame + 512) >> 10, B = (newFrame + 512) >> 10;
  if (A == B && !first) return;
  const int S = seg->startFrame >> 10, E = seg->endFrame >> 10;
  for (s32 i = 0; i < node->noofActAnimEvents; ++i) {
    _TBActorAnimEvent* e = &node->actAnimEvents[i];
    const int f = e->frame;
    bool fire;
    if (frameMod >= 0) {
      // Forward, the old frame is left out and the new one included, so consecutive updates fire
      // an event once; first adds the old frame. A new frame below the old means the segment
      // wrapped: from 28 to 3 in a segment of 0 to 30, events at 29, 30 and 0 to 3 fire.
      if (newFrame >= oldFrame)
        fire = first ? (A <= f && f <= B) : (A < f && f <= B);
      else
        fire = S <= f && f <= E && (first ? (f >= A || f <= B) : (f > A || f <= B));
    } else {
      // Playing backwards mirrors this: from 10 to 7 fires 7, 8 and 9. A new frame above the old
      // is a wrap: from 2 to 28 in 0 to 30 fires 0, 1 and 28 to 30.
      if (newFrame <= oldFrame)
        fire = first ? (B <= f && f <= A) : (B <= f && f < A);
      else
        fire = S <= f && f <= E && (first ? (f <= A || f >= B) : (f < A || f >= B));
    }
    if (!fire) continue;
    if (e->type == EBANIMEVENTTYPE_EVENTSTRING) {
      // Two 8-digit handles, then the argument cut to what the 256 bytes hold.
      char text[256];
      // Two handles of 8 digits, two spaces and 237 characters make 255, leaving one byte for the
      // end mark. A null argument is sent as empty text.
      snprintf(text, sizeof text, "%08x %08x %.237s", (u32)(uintptr_t)in, (u32)(uintptr_t)ni,
               e->argument ? e->argument.get() : "");
      bkGenerateEvent(e->event, text, nullptr, 1);
    } else if (e->type == EBANIMEVENTTYPE_ACTIONLIST && bAnimEventPlayCallback) {
      bAnimEventPlayCallback(in, ni, e, seg, oldFrame, newFrame);
    }
  }
}

// --- Blending toward a frame -------------------------------------------------------------------------------

namespace {

const _TBActorAnimNode* RecordOf(const _TBActorAnimSegment* seg, const _TBActorNode* n) {
  // A node index beyond the segment's records gives null, and the blend then leaves that node's
  // pose as it is.
  if (!seg || !n || n->nodeIndex >= seg->noofNodes) return nullptr;
  return seg->animNode[n->nodeIndex];
}

/// A track's time for a frame: one key is evaluated at its own time.
template <typename Key>
int TimeFor(int n, const Key* k, int frame) {
  // Reads the first key, so it may only be called for a track that has keys when n is 1; the count
  // tests in the blend see to that.
  return n == 1 ? k[0].time * 1024 : frame;
}

}  // namespace

void baSetAnimBlendTargetValue(_TBActorInstance* in, _TBActor* actor, unsigned int frame, float t) {
  _TBActorAnimSegment* seg = baGetAnimSegmentFromFrame(actor, (int)frame);
  in->targetFrame = (s32)frame;
  if (!seg) return;
  for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) {
    // A locked node is always skipped here; unlike in PoseAt, the instance's override flag has no
    // say.
    if ((ni->flags & BNODEINSTFLAG_LOCKED) || ni->animNode < 0 || ni->animNode >= actor->noofNodes) continue;
    _TBActorNode* n = actor->nodePtrs[ni->animNode];
    _TBAnimState& s = ni->animState;
    // The start of the blend is the pose at this moment, saved anew on each call. Repeated calls
    // therefore close part of the remaining gap: from 0 toward 10 with t at 0.5 gives 5, then 7.5.
    memcpy(ni->savedPosition, s.position, sizeof(TBVector));
    memcpy(ni->savedScale, s.scale, sizeof(TBVector));
    memcpy(ni->savedOrientation, s.orientation, sizeof(TBQuaternion));
    ni->blendVal = t;
    const _TBActorAnimNode* r = RecordOf(seg, n);
    if (!r) continue;
    float v[4];
    // An empty track changes nothing and raises no flag bit.
    if ((n->flags & BACTORNODEFLAG_POSITION) && r->positionKeys && r->noofPositionKeys) {
      bEvalAnimTrack3(v, &n->positionQuantisationNode, r->noofPositionKeys, r->positionKeys,
                      TimeFor(r->noofPositionKeys, r->positionKeys.get(), (int)frame));
      for (int k = 0; k < 3; ++k) s.position[k] = ni->savedPosition[k] + (v[k] - ni->savedPosition[k]) * t;
      ni->flags |= 0x40;
    }
    if ((n->flags & BACTORNODEFLAG_SCALE) && r->scaleKeys && r->noofScaleKeys) {
      bEvalAnimTrack3(v, &n->scaleQuantisationNode, r->noofScaleKeys, r->scaleKeys,
                      TimeFor(r->noofScaleKeys, r->scaleKeys.get(), (int)frame));
      for (int k = 0; k < 3; ++k) s.scale[k] = ni->savedScale[k] + (v[k] - ni->savedScale[k]) * t;
      ni->flags |= 0x100;
    }
    if ((n->flags & BACTORNODEFLAG_ORIENTATION) && r->orientationKeys && r->noofOrientationKeys) {
      bEvalAnimTrack4(v, &n->orientationQuantisationNode, r->noofOrientationKeys, r->orientationKeys,
                      TimeFor(r->noofOrientationKeys, r->orientationKeys.get(), (int)frame));
      // Orientations are blended with a slerp from the saved quaternion, since mixing the
      // components one by one would not keep unit length.
      bmVanillaQuatSlerpApprox(s.orientation, ni->savedOrientation, v, t);
      ni->flags |= 0x80;
    }
  }
}
