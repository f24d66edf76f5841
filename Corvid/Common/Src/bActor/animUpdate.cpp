// The per-frame animation update of queue instances: entries advance by the time step, wrap, repeat,
// pick random variants, complete and hand their unused time on, fire the events they cross and
// extract root motion from the motion bone; the pose is then evaluated once and the node
// controllers run; the deferred call-backs run last.
#include <string.h>

#include "bActor/actor.h"
#include "bActor/animTree.h"
#include "bMaths/matrix.h"
#include "bMaths/quat.h"
#include "bMaths/scalar.h"

namespace {

/// The motion node of an update: the actor node the motion bone animates from, or NULL.
_TBActorNode* MotionNode(_TBActorInstance* in, const _TBActorAnimSegment* seg) {
  // baUpdateNodes sets the motion flag when its caller passes a motionVector, so without one this
  // returns NULL and the motion helpers below return at once.
  if (!(in->flags & BACTORINSTFLAG_MOTIONVECTOR) || !in->motionBone || in->motionBone->animNode < 0) return nullptr;
  _TBActor* actor = seg->actor;
  if (!actor || in->motionBone->animNode >= actor->noofNodes) return nullptr;
  return actor->nodePtrs[in->motionBone->animNode];
}

// The segment's record for an actor node, looked up by nodeIndex. A segment may cover fewer nodes
// than the actor or hold an empty slot, so callers test the result for NULL.
const _TBActorAnimNode* RecordOf(const _TBActorAnimSegment* seg, const _TBActorNode* n) {
  if (!seg || !n || n->nodeIndex >= seg->noofNodes) return nullptr;
  return seg->animNode[n->nodeIndex];
}

/// The motion node's position in seg at frame into out; false (out unchanged) without keys.
bool MotionPosition(_TBActorNode* n, const _TBActorAnimSegment* seg, int frame, float* out) {
  const _TBActorAnimNode* r = RecordOf(seg, n);
  if (!r || !r->positionKeys || !r->noofPositionKeys) return false;
  // A lone key is sampled at its own time, whatever frame was asked for. Key times count in units
  // of 1024 frame ticks, so a key at time 3 is read at frame 3072.
  bEvalAnimTrack3(out, &n->positionQuantisationNode, r->noofPositionKeys, r->positionKeys,
                  r->noofPositionKeys == 1 ? r->positionKeys[0].time * 1024 : frame);
  return true;
}

// Orientation counterpart of MotionPosition, with the same contract: without keys it returns false
// and out keeps what the caller put there.
bool MotionOrientation(_TBActorNode* n, const _TBActorAnimSegment* seg, int frame, float* out) {
  const _TBActorAnimNode* r = RecordOf(seg, n);
  if (!r || !r->orientationKeys || !r->noofOrientationKeys) return false;
  bEvalAnimTrack4(out, &n->orientationQuantisationNode, r->noofOrientationKeys, r->orientationKeys,
                  r->noofOrientationKeys == 1 ? r->orientationKeys[0].time * 1024 : frame);
  return true;
}

// For a unit quaternion the conjugate is the inverse, which the callers use to take an old
// orientation out of a new one.
inline void Conjugate(float* d, const float* q) {
  d[0] = -q[0], d[1] = -q[1], d[2] = -q[2], d[3] = q[3];
}

/// A wrap: the motion up to the end it left by, then the pose reset to the end it came in at.
void WrapMotion(_TBActorInstance* in, _TBActorNode* mn, const _TBActorAnimSegment* seg, bool forward) {
  if (!mn) return;
  _TBAnimState& pose = in->motionBone->animState;
  const int leave = forward ? seg->endFrame : seg->startFrame, enter = forward ? seg->startFrame : seg->endFrame;
  if (mn->flags & BACTORNODEFLAG_POSITION) {
    // Starting from the current pose makes a node without position keys add zero below.
    float p[3] = {pose.position[0], pose.position[1], pose.position[2]};
    MotionPosition(mn, seg, leave, p);
    for (int k = 0; k < 3; ++k) in->motionVector[k] += p[k] - pose.position[k];
    // Moving the pose to the entry end lets EndMotion add just the part after the wrap. With x
    // running from 0 to 10, a step from 8 round to 1 adds 10 - 8 = 2 here and 1 there, 3 in all
    // instead of -7.
    MotionPosition(mn, seg, enter, pose.position);
  }
  if (mn->flags & BACTORNODEFLAG_ORIENTATION) {
    float e[4], c[4];
    // As with p above, e falls back to the current pose, so without keys the product below is the
    // identity for a unit quaternion.
    memcpy(e, pose.orientation, sizeof e);
    MotionOrientation(mn, seg, leave, e);
    Conjugate(c, pose.orientation);
    bmVanillaQuatMultiply(in->motionOrientation, c, e);
    MotionOrientation(mn, seg, enter, pose.orientation);
  }
}

// Moves the motion bone's pose to the entry's current segment and frame and adds the difference to
// the instance's motion. Call it once frame1 has its final value, and after WrapMotion if the
// entry wrapped. The pose left here is the base that the next update measures from.
void EndMotion(_TBActorInstance* in, _TBActorNode* mn, const _TBQueuedAnim* q) {
  if (!mn) return;
  _TBAnimState& pose = in->motionBone->animState;
  if (mn->flags & BACTORNODEFLAG_POSITION) {
    // MotionPosition overwrites the pose in place, so the old position has to be saved first.
    const float prev[3] = {pose.position[0], pose.position[1], pose.position[2]};
    MotionPosition(mn, q->animSeg1, q->frame1, pose.position);
    for (int k = 0; k < 3; ++k) in->motionVector[k] += pose.position[k] - prev[k];
  }
  if (mn->flags & BACTORNODEFLAG_ORIENTATION) {
    float c[4], step[4], total[4];
    Conjugate(c, pose.orientation);
    MotionOrientation(mn, q->animSeg1, q->frame1, pose.orientation);
    // The turn since the last pose is the new orientation times the inverse of the old one, so c
    // must be taken before the pose is overwritten.
    bmVanillaQuatMultiply(step, pose.orientation, c);
    // The product goes through total because motionOrientation is also one of its inputs.
    bmVanillaQuatMultiply(total, in->motionOrientation, step);
    memcpy(in->motionOrientation, total, sizeof total);
  }
}

// Offers the frame span to each node instance whose actor node has events. Instances with no node
// in this actor are skipped. Only the sign of direction is common to the callers: some pass the
// signed distance moved, others 1 or -1.
void FireAll(_TBActorInstance* in, _TBActorAnimSegment* seg, int from, int to, int direction, int first) {
  _TBActor* actor = seg->actor;
  for (_TBActorNodeInstance* ni = in->rootNodeInstance; ni; ni = ni->nextInList) {
    if (ni->animNode < 0 || ni->animNode >= actor->noofNodes) continue;
    _TBActorNode* n = actor->nodePtrs[ni->animNode];
    if (n->noofActAnimEvents > 0) bPlayAnimEvents(in, ni, n, from, to, direction, first, seg);
  }
}

/// A random member of seg's type group (with the no-repeat flag never seg itself).
_TBActorAnimSegment* Pick(const _TBQueuedAnim* q, _TBActorAnimSegment* seg) {
  // The group must not be empty, since its size is the divisor; callers check RandomPick first.
  const int members = seg->animsOfType;
  int pick = bmVanillaRand() % members;
  // Hitting the current member steps to the next one, wrapping round: in a group of 3 with
  // typeIndex 2, a pick of 2 becomes 0. This needs at least two members to give a different one.
  if ((q->flags & BANIMQUEUEFLAG_NOREPEAT) && pick == seg->typeIndex) pick = (pick + 1) % members;
  // A type group lies in consecutive slots, and index - typeIndex is its first. A segment with
  // index 7 and typeIndex 2 belongs to a group that starts at slot 5.
  return seg->actor->animSegments[seg->index - seg->typeIndex + pick];
}

// Gate for Pick: the entry asks for random variants and there is more than one to choose from.
bool RandomPick(const _TBQueuedAnim* q, const _TBActorAnimSegment* seg) {
  return (q->flags & BANIMQUEUEFLAG_RANDOM) && seg->animsOfType > 1;
}

/// Frames moved at a rate for a time, truncated toward zero and kept far from overflowing.
int FramesFor(s32 rate, float t) {
  // The clamp comes before the cast because converting a float outside int's range is undefined. A
  // limit of 2^30 also leaves room for adding the result to a frame number.
  const float d = (float)rate * t;
  const float limit = (float)(1 << 30);
  return (int)(d > limit ? limit : d < -limit ? -limit : d);
}

// Rounds frame1 to the nearest whole frame, with halves going up. At 1024 ticks per frame, 2600
// leaves 552 and becomes 3072, while 2500 leaves 452 and becomes 2048. It runs before the range
// tests, so the rounding itself can carry the entry over its end. ticksPerFrame must not be zero.
void Snap(_TBActorInstance* in, _TBQueuedAnim* q, const _TBActorAnimSegment* seg) {
  if (!(in->flags & BACTORINSTFLAG_SNAPFRAMES)) return;
  const int tpf = seg->ticksPerFrame;
  const int r = q->frame1 % tpf;
  if (!r) return;
  if ((float)r >= (float)tpf * 0.5f)
    q->frame1 += tpf - r;
  else
    q->frame1 -= r;
}

/// The entry is done: its share of the time is used up and the queue moves on. 0 when the next
/// entry is active and takes the rest of the time.
int Complete(_TBActorInstance* in, _TBQueuedAnim* q, float* t, int used, int moved) {
  // Both distances are positive when an end was crossed. From frame 900 past an end at 1000 to
  // 1300, the entry used 100 of 400 frames, so a quarter of the time goes and 0.1 becomes 0.075.
  const float fraction = moved ? (float)used / (float)moved : 0.0f;
  // The remaining time shrinks by the part this entry used of it.
  *t -= *t * fraction;
  // Reported while the entry is still active and current, before the queue state changes.
  bActorQueueCallback(BANIMQUEUEREASON_ENTRYCOMPLETE, in, q);
  q->active = 0;
  // Leaving lastQueue on the finished entry makes bUpdateAnimQueue see a change and report the
  // next entry as started.
  in->lastQueue = in->currentQueue;
  in->currentQueue = (u8)((in->currentQueue + 1) % in->queueSize);
  // With nothing active to follow, 1 tells the caller to hold the finished entry at its end frame
  // for this update.
  return in->animQueue[in->currentQueue].active ? 0 : 1;
}

}  // namespace

// Advances a plain entry by *t. Returns 1 when the update is finished, or 0 when the entry
// completed and the next one should run on what is left in *t.
int bUpdateNormalNodeAnimState(_TBActorInstance* in, float* t, float, int first, _TBQueuedAnim* q) {
  _TBActorAnimSegment* seg = q->animSeg1;
  int old = q->frame1;
  // Both end frames count, so a remainder modulo len runs from 0 to len - 1 and, added to
  // startFrame, stays inside the same segment.
  const int len = seg->endFrame - seg->startFrame + 1;
  _TBActorNode* mn = MotionNode(in, seg);
  // A fresh entry first puts the motion bone at its starting frame, before frame1 moves. Otherwise
  // the jump from the bone's previous pose would be counted as motion.
  if (first && mn) {
    MotionPosition(mn, seg, q->frame1, in->motionBone->animState.position);
    MotionOrientation(mn, seg, q->frame1, in->motionBone->animState.orientation);
  }
  const int d = FramesFor(q->deltaFrame1, *t);
  q->frame1 += d;
  Snap(in, q, seg);
  const bool events = (seg->flags & BANIMSEGFLAG_HASEVENTS) != 0;
  // A looping entry leaves repeatCount alone and does not complete, so this branch uses all the
  // time and returns 1.
  if (q->flags & BANIMQUEUEFLAG_LOOP) {
    _TBActorAnimSegment* next = seg;
    if (q->frame1 > seg->endFrame) {
      const int over = (q->frame1 - seg->endFrame) % len;
      if (RandomPick(q, seg)) {
        // On a change of variant the old segment's events are fired up to its end here, because
        // the call after the wrap covers the new segment from its startFrame.
        if (events) FireAll(in, seg, old, seg->endFrame, d, first);
        next = Pick(q, seg);
        q->animSeg1 = next;
        old = next->startFrame;
      }
      q->frame1 = next->startFrame + over;
      bActorQueueCallback(BANIMQUEUEREASON_LOOPED, in, q);
      WrapMotion(in, mn, next, true);
    } else if (q->frame1 < seg->startFrame) {
      const int under = (seg->startFrame - q->frame1) % len;
      if (RandomPick(q, seg)) next = q->animSeg1 = Pick(q, seg);
      // Backward play re-enters from the end: for frames 0 to 1000, reaching -50 gives 950.
      q->frame1 = next->endFrame - under;
      bActorQueueCallback(BANIMQUEUEREASON_LOOPED, in, q);
      WrapMotion(in, mn, next, false);
    }
    if (next->flags & BANIMSEGFLAG_HASEVENTS) FireAll(in, next, old, q->frame1, d, first);
    EndMotion(in, mn, q);
    return 1;
  }
  if (q->frame1 > seg->endFrame) {
    if (events) FireAll(in, seg, old, seg->endFrame, 1, first);
    // repeatCount is the number of plays still due, this one included: 3 plays three times, while
    // 1 or 0 finishes at this end.
    if (--q->repeatCount > 0) {
      const int over = (q->frame1 - seg->endFrame) % len;
      _TBActorAnimSegment* next = RandomPick(q, seg) ? (q->animSeg1 = Pick(q, seg)) : seg;
      q->frame1 = next->startFrame + over;
      bActorQueueCallback(BANIMQUEUEREASON_LOOPED, in, q);
      WrapMotion(in, mn, next, true);
      EndMotion(in, mn, q);
      return 1;
    }
    // Complete needs the overshot frame1 to work out the share used, so frame1 is clamped to the
    // end only afterwards.
    if (!Complete(in, q, t, seg->endFrame - old, q->frame1 - old)) return 0;
    q->frame1 = seg->endFrame;
    EndMotion(in, mn, q);
    return 1;
  }
  if (q->frame1 < seg->startFrame) {
    if (events) FireAll(in, seg, old, seg->startFrame, -1, first);
    if (--q->repeatCount > 0) {
      const int under = (seg->startFrame - q->frame1) % len;
      _TBActorAnimSegment* next = RandomPick(q, seg) ? (q->animSeg1 = Pick(q, seg)) : seg;
      q->frame1 = next->endFrame - under;
      bActorQueueCallback(BANIMQUEUEREASON_LOOPED, in, q);
      WrapMotion(in, mn, next, false);
      EndMotion(in, mn, q);
      return 1;
    }
    // The backward case swaps the operands so that both distances stay positive.
    if (!Complete(in, q, t, old - seg->startFrame, old - q->frame1)) return 0;
    q->frame1 = seg->startFrame;
    EndMotion(in, mn, q);
    return 1;
  }
  if (events) FireAll(in, seg, old, q->frame1, d, first);
  EndMotion(in, mn, q);
  return 1;
}

// Advances a blending entry, whose weight t moves by deltaT per unit of time. If the weight leaves
// 0 to 1, the entry turns normal and 0 is returned, so the queue loop runs the same entry again
// with the time left.
int bUpdateBlendStateNodeAnimState(_TBActorInstance* in, float* t, float, int first, _TBQueuedAnim* q) {
  _TBActorAnimSegment* seg = q->animSeg1;
  const int old = q->frame1;
  const int len = seg->endFrame - seg->startFrame + 1;
  _TBActorNode* mn = MotionNode(in, seg);
  // This has to happen before the weight tests: if the entry turns normal, its second pass arrives
  // with first already cleared.
  if (first && mn) {
    MotionPosition(mn, seg, q->frame1, in->motionBone->animState.position);
    MotionOrientation(mn, seg, q->frame1, in->motionBone->animState.orientation);
  }
  const float previous = q->t;
  const float tb = q->t + q->deltaT * *t;
  q->t = tb;
  // The time up to the crossing is taken off. Going from 0.8 to 1.3 reaches 1 after 0.2 / 0.5 =
  // 0.4 of the step, which leaves 60% of *t. A weight of exactly 1 keeps blending.
  if (tb > 1.0f) {
    *t -= *t * (1.0f - previous) / (tb - previous);
    q->type = BANIMTYPE_NORMAL;
    return 0;
  }
  // Same split at the lower end: from 0.2 to -0.3 also uses 0.4 of the step.
  if (tb < 0.0f) {
    *t -= *t * previous / (previous - tb);
    q->type = BANIMTYPE_NORMAL;
    return 0;
  }
  const int d = FramesFor(q->deltaFrame1, *t);
  q->frame1 += d;
  Snap(in, q, seg);
  if ((q->flags & BANIMQUEUEFLAG_LOOP) || q->repeatCount > 1) {
    _TBActorAnimSegment* next = seg;
    bool wrapped = false;
    if (q->frame1 > seg->endFrame) {
      const int over = (q->frame1 - seg->endFrame) % len;
      if (RandomPick(q, seg)) next = q->animSeg1 = Pick(q, seg);
      q->frame1 = next->startFrame + over;
      bActorQueueCallback(BANIMQUEUEREASON_LOOPED, in, q);
      WrapMotion(in, mn, next, true);
      wrapped = true;
    } else if (q->frame1 < seg->startFrame) {
      const int under = (seg->startFrame - q->frame1) % len;
      if (RandomPick(q, seg)) next = q->animSeg1 = Pick(q, seg);
      q->frame1 = next->endFrame - under;
      bActorQueueCallback(BANIMQUEUEREASON_LOOPED, in, q);
      WrapMotion(in, mn, next, false);
      wrapped = true;
    } else if (seg->flags & BANIMSEGFLAG_HASEVENTS) {
      FireAll(in, seg, old, q->frame1, d, first);
    }
    // Stopping at 1 sends the last play of a non-looping entry to the completion branches below: a
    // count of 2 wraps once, then completes at the next end.
    if (wrapped && q->repeatCount > 1) --q->repeatCount;
  } else if (q->frame1 > seg->endFrame) {
    if (seg->flags & BANIMSEGFLAG_HASEVENTS) FireAll(in, seg, old, seg->endFrame, 1, first);
    if (!Complete(in, q, t, seg->endFrame - old, q->frame1 - old)) return 0;
    q->frame1 = seg->endFrame;
  } else if (q->frame1 < seg->startFrame) {
    if (seg->flags & BANIMSEGFLAG_HASEVENTS) FireAll(in, seg, old, seg->startFrame, -1, first);
    if (!Complete(in, q, t, old - seg->startFrame, old - q->frame1)) return 0;
    q->frame1 = seg->startFrame;
  } else if (seg->flags & BANIMSEGFLAG_HASEVENTS) {
    FireAll(in, seg, old, q->frame1, d, first);
  }
  EndMotion(in, mn, q);
  return 1;
}

void bUpdateAnimQueue(_TBActorInstance* in, float timeDelta, int* counter) {
  // WrapMotion and EndMotion build on these values across all entries of one update, so they
  // restart from no motion here. Doing it before the early return gives an empty queue zero motion
  // instead of the last update's.
  if ((in->flags & BACTORINSTFLAG_MOTIONVECTOR) && in->motionBone) {
    in->motionVector[0] = in->motionVector[1] = in->motionVector[2] = 0.0f;
    in->motionVector[3] = 1.0f;
    in->motionOrientation[0] = in->motionOrientation[1] = in->motionOrientation[2] = 0.0f;
    in->motionOrientation[3] = 1.0f;
  }
  if (!in->queueSize || !in->animQueue) return;
  float t = timeDelta;
  _TBQueuedAnim* kept = nullptr;
  // Each pass finishes the update, completes an entry or turns a blend-state entry normal.
  for (int guard = 0; guard <= 2 * in->queueSize + 1; ++guard) {
    _TBQueuedAnim* q = &in->animQueue[in->currentQueue];
    if (!q->active) break;
    ++*counter;
    const int first = (q->flags & BANIMQUEUEFLAG_FIRSTUPDATE) ? 1 : 0;
    // Cleared before the update so that a second pass over the same entry does not count as its
    // first.
    q->flags &= ~BANIMQUEUEFLAG_FIRSTUPDATE;
    if (in->currentQueue != in->lastQueue) {
      bActorQueueCallback(BANIMQUEUEREASON_STARTED, in, q);
      in->lastQueue = in->currentQueue;
    }
    int done;
    if (q->type == BANIMTYPE_NORMAL)
      done = bUpdateNormalNodeAnimState(in, &t, timeDelta, first, q);
    else if (q->type == BANIMTYPE_BLENDSTATE)
      done = bUpdateBlendStateNodeAnimState(in, &t, timeDelta, first, q);
    else
      break;
    // Only the entry that ends the update is posed; entries completed on the way contribute their
    // events and call-backs but no pose.
    if (done) {
      kept = q;
      break;
    }
  }
  // An invisible instance still advances, fires events and gathers motion; it skips just the pose
  // and the controllers. The same skip applies when no entry was kept, as with an inactive queue.
  if (kept && !((in->flags & BACTORINSTFLAG_SKIPINVISIBLE) && !in->bbVisible)) {
    if (kept->type == BANIMTYPE_BLENDSTATE)
      baSetAnimBlendTargetValue(in, kept->animSeg1->actor, (unsigned)kept->frame1, kept->t);
    else
      baSetActorInstanceFrame(in, kept->animSeg1->actor, (unsigned)kept->frame1);
    for (_TBActorNodeInstance* n = in->rootNodeInstance; n; n = n->nextInList)
      if (n->controller) n->controller(in, n, n->context.ptr.get());
  }
  // Turns the gathered motion by the instance's orientation and then scales it per axis.
  // orientationMatrix must be current, which baUpdateNodes sees to before calling.
  if ((in->flags & BACTORINSTFLAG_MOTIONVECTOR) && in->motionBone) {
    bmGCMatMultiplyVector(in->orientationMatrix, in->motionVector);
    for (int k = 0; k < 3; ++k) in->motionVector[k] *= in->scale[k];
  }
}

namespace {

}  // namespace

// Updates one instance and returns the number of queue passes made, which is 0 for a NULL instance
// or one driven by an animation tree. Each output pointer may be NULL; otherwise it must have room
// for four floats.
int baUpdateNodes(_TBActorInstance* in, float timeDelta, float* motionVector, float* motionQuaternion) {
  if (!in) return 0;
  int result = 0;
  bmVanillaQuatToMatrix(in->orientationMatrix, in->orientation);
  // The call-back queue is shared by all instances, so each update starts it empty and drains it
  // before returning.
  actorCallbackQueueSize = 0;
  if (motionVector)
    in->flags |= BACTORINSTFLAG_MOTIONVECTOR;
  else
    in->flags &= ~BACTORINSTFLAG_MOTIONVECTOR;
  if (in->flags & BACTORINSTFLAG_ANIMTREE)
    bUpdateAnimTree(in, timeDelta);
  else
    bUpdateAnimQueue(in, timeDelta, &result);
  // Along with the quaternion, the motion vector is turned by the inverse of the motion bone's
  // orientation. This changes in->motionVector in place, so it has to come before the copy below.
  if (motionQuaternion) {
    memcpy(motionQuaternion, in->motionOrientation, 4 * sizeof(float));
    if (in->motionBone) {
      float c[4];
      Conjugate(c, in->motionBone->animState.orientation);
      bmVanillaQuatRotateVector(c, in->motionVector);
    }
  }
  if (motionVector) memcpy(motionVector, in->motionVector, 4 * sizeof(float));
  in->timeDeltaLast = timeDelta;
  // The count is fixed before the first call, so records added by a call-back are not run here and
  // are dropped by the reset below.
  const int records = actorCallbackQueueSize;
  for (int i = 0; i < records; ++i) {
    const _TAnimUpdateCallbackInfo& r = actorCallbackQueue[i];
    // A nonzero result from a call-back cancels the records after it.
    if (r.callback(r.reasonCode, r.actor, r.segment, r.parameters)) break;
  }
  actorCallbackQueueSize = 0;
  return result;
}
