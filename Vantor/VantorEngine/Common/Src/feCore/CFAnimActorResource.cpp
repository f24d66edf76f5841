// Animated actor resources: the link to the animation set, queue playing with the default animation
// and deferred requests, tree playing, and the animation-event hooks.
#include "feCore/CFAnimActorResource.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "frRuntime/CFWorldNodeProp.h"
#include "feCore/CFAnimationResource.h"
#include "feCore/CFMode.h"
#include "feCore/CFModeStack.h"
#include "feCore/CFPackage.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"

namespace {

// Passed through the detail scaling in PlayAnimSegment, this stays a blend up to detail level 7
// (0.12 * 8 = 0.96) and turns into a hard cut from level 8 on (0.12 * 9 = 1.08, which is reset to
// 0).
const float kDefaultBlend = 0.12f;
// Used in both directions: QueueSpeed divides it by a segment's ticksPerFrame, and
// AnimationResourceUnloaded divides by it to get the playback speed back. The two uses must stay
// in step.
const float kTicksScale = 1048576.0f;

// Turns a playback speed into the frame step handed to baQueueAnim. With ticksPerFrame 2048, speed
// 1.0 gives 512 and speed -0.5 gives -256; fractions are cut off. ticksPerFrame must not be zero.
int QueueSpeed(const _TBActorAnimSegment* seg, float speed) { return (int)(speed * kTicksScale / (float)seg->ticksPerFrame); }

}  // namespace

// --- The base -------------------------------------------------------------------------------------

CFBaseAnimActorResource::CFBaseAnimActorResource(unsigned int pak, const char* name, int queueLength, int flags)
    : CFActorResource(pak, name, queueLength, flags), animationResource(nullptr), animListNext(nullptr), defaultAnimCRC(0) {
  // CopyStateFrom in the queue class tests this bit before it casts a source actor, so it has to
  // be set on each actor built from this base.
  actorFlags.isAnimActor = 1;
  if (actorFlags.createAnimResource) SetAnimationResource(pak, name, 1);
}

// The set is looked up under the same package and CRC as the actor itself, with sharing allowed.
CFBaseAnimActorResource::CFBaseAnimActorResource(unsigned int pak, unsigned int crc, int queueLength, int flags)
    : CFActorResource(pak, crc, queueLength, flags), animationResource(nullptr), animListNext(nullptr), defaultAnimCRC(0) {
  actorFlags.isAnimActor = 1;
  if (actorFlags.createAnimResource) SetAnimationResource(pak, crc, 1);
}

// The dependency has to go before the object does, or the handler would keep a link to a destroyed
// actor.
CFBaseAnimActorResource::~CFBaseAnimActorResource() {
  if (animationResource && feResourceHandler) feResourceHandler->BreakDependency(this, animationResource);
  animationResource = nullptr;
}

// A link alone is not enough: the set must also be flagged in memory and have its actor data. The
// play methods test this before they search for segments.
bool CFBaseAnimActorResource::AnimationSetLoaded() const {
  return animationResource && animationResource->clientFlags.inMemory && animationResource->actorPtr;
}

// Swaps the link. The old dependency is broken before the pointer changes, because the old pointer
// is needed to name it. Passing null just unlinks. The animation is not retargeted here; that is
// left to AnimationResourceLoaded and AnimationResourceUnloaded.
void CFBaseAnimActorResource::SetAnimationResource(CFAnimationResource* resource) {
  if (animationResource && feResourceHandler) feResourceHandler->BreakDependency(this, animationResource);
  animationResource = resource;
  if (resource && feResourceHandler) feResourceHandler->CreateDependency(this, resource);
}

void CFBaseAnimActorResource::SetAnimationResource(unsigned int pak, const char* name, int allowSharing) {
  SetAnimationResource(pak, bkStringLwrCRC(name, 0), allowSharing);
}

// Finds or creates the set and links it. The old link is dropped first, so without a resource
// handler the actor ends up with no set. The actor's own mode is preferred, and the current mode
// of the stack is used when it has none.
void CFBaseAnimActorResource::SetAnimationResource(unsigned int pak, unsigned int crc, int allowSharing) {
  SetAnimationResource((CFAnimationResource*)nullptr);
  if (!feResourceHandler) return;
  CFMode* m = mode ? mode : (feModeStack ? feModeStack->currentMode : nullptr);
  // Sharing can only be tried with a mode to search. A set already known there under the same CRC
  // and package is linked as it is, and nothing new is registered.
  if (allowSharing && m)
    if (CFResourceClient* shared = m->FindResourceClient(crc, pak, EFRESCLIENT_ANIMDATA)) {
      SetAnimationResource(static_cast<CFAnimationResource*>(shared));
      return;
    }
  CFAnimationResource* set = new ("File", 0, 0x100D) CFAnimationResource(pak, crc);
  if (!set) return;
  // RegisterClient may hand back another client than the one passed in, so its result is what gets
  // linked and released. Release comes after the dependency has been made, so the set is held by
  // the link before this function lets go of it.
  CFAnimationResource* used = static_cast<CFAnimationResource*>(feResourceHandler->RegisterClient(set, m, 1));
  SetAnimationResource(used);
  used->Release();
}

// Actor and set can arrive in either order. If the set is there first, the hook runs from here; if
// the actor is first, it runs from RequirementNotification. AnimationResourceLoaded checks for
// both again, so whichever comes last starts the animation.
int CFBaseAnimActorResource::Load(_TBPackageIndex* pakIndexIn) {
  const int result = CFActorResource::Load(pakIndexIn);
  if (result && AnimationSetLoaded()) AnimationResourceLoaded();
  return result;
}

// The hook must run before the base unloads, as it reads the instance's queue or tree and
// retargets the instance.
void CFBaseAnimActorResource::Unload() {
  if (actorInstance && AnimationSetLoaded()) AnimationResourceUnloaded();
  CFActorResource::Unload();
}

// Other requirements, such as those the base class handles, must not trigger the animation hooks,
// hence the comparison with the linked set.
void CFBaseAnimActorResource::RequirementNotification(CFResourceClient* requirement, EFResourceClientReason reason) {
  CFActorResource::RequirementNotification(requirement, reason);
  if (!requirement || requirement != animationResource) return;
  if (reason == EFRESOURCECLIENTREASON_LOADED)
    AnimationResourceLoaded();
  else if (reason == EFRESOURCECLIENTREASON_UNLOADED)
    AnimationResourceUnloaded();
}

// Clears the pointer so that later AnimationSetLoaded calls do not read a set that is no longer a
// requirement. No dependency is broken from here.
void CFBaseAnimActorResource::fRemoveRequirement(CFResourceClient* client) {
  CFActorResource::fRemoveRequirement(client);
  if (client == animationResource) animationResource = nullptr;
}

// The base plays nothing itself, so the answer is 0 for any CRC; the queue and tree classes give
// real answers.
int CFBaseAnimActorResource::IsAnimPlaying(unsigned int) { return 0; }

// Just stores the CRC, since the base has no means to play it. The derived versions also record
// whether the CRC names a type.
int CFBaseAnimActorResource::SetDefaultAnim(unsigned int defaultAnim, int, int) {
  defaultAnimCRC = defaultAnim;
  return 1;
}

// Points the instance at the set's animation. The return value is a gate: the derived versions
// start playing only on 1, which means that both the instance and the set are present.
int CFBaseAnimActorResource::AnimationResourceLoaded() {
  if (!actorInstance || !AnimationSetLoaded()) return 0;
  baRetargetActorAnimation(animationResource->actorPtr, actorInstance);
  fSetPropActorChanged(ownerNode);
  return 1;
}

// Retargets the instance to its own actor, so it stops using the set's data before that goes away.
// Derived versions save what they need from the segments first and call this last.
int CFBaseAnimActorResource::AnimationResourceUnloaded() {
  if (!actorInstance) return 0;
  baRetargetActorAnimation(actorInstance->actor, actorInstance);
  fSetPropActorChanged(ownerNode);
  return 1;
}

// Needs a destination that has already been created; with null it returns null, so a derived class
// has to build the object first. The replica looks its set up by CRC with sharing allowed, so it
// normally ends up on the same set when the mode already holds it.
CFResourceClient* CFBaseAnimActorResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  CFBaseAnimActorResource* copy = static_cast<CFBaseAnimActorResource*>(dest);
  if (!copy) return nullptr;
  if (actorFlags.createAnimResource && animationResource)
    copy->SetAnimationResource(animationResource->packageCRC, animationResource->nameCRC, 1);
  copy->defaultAnimCRC = defaultAnimCRC;
  return CFActorResource::ReplicateResourceClient(copy, modePtr);
}

// --- Playing through the queue ------------------------------------------------------------------------

CFAnimatingActorResource::CFAnimatingActorResource(unsigned int pak, const char* name, int queueLength, int flags)
    : CFBaseAnimActorResource(pak, name, queueLength, flags), restartPos(0.0f), restartAnim(0), animQueueData(nullptr),
      currQueueLength(0), animCallback(nullptr), animCallbackContext(nullptr) {
  // One slot per queue entry for requests made before the data is loaded. Without the flag or with
  // a length of 0 the pointer stays null, Defer refuses, and currQueueLength stays 0.
  if (actorFlags.allowDeferredAnimation && queueLength > 0)
    animQueueData = (_TFAnimationQueueData*)bkHeapCalloc((unsigned)queueLength * sizeof(_TFAnimationQueueData), 1, "File",
                                                         0, 0x200D);
}

CFAnimatingActorResource::CFAnimatingActorResource(unsigned int pak, unsigned int crc, int queueLength, int flags)
    : CFBaseAnimActorResource(pak, crc, queueLength, flags), restartPos(0.0f), restartAnim(0), animQueueData(nullptr),
      currQueueLength(0), animCallback(nullptr), animCallbackContext(nullptr) {
  if (actorFlags.allowDeferredAnimation && queueLength > 0)
    animQueueData = (_TFAnimationQueueData*)bkHeapCalloc((unsigned)queueLength * sizeof(_TFAnimationQueueData), 1, "File",
                                                         0, 0x200D);
}

CFAnimatingActorResource::~CFAnimatingActorResource() {
  if (animQueueData) bkHeapFree(animQueueData);
}

// Null covers a missing instance, a missing or empty queue and an inactive current slot, so
// callers need one test before they read animSeg1.
_TBQueuedAnim* CFAnimatingActorResource::CurrentEntry() {
  if (!actorInstance || !actorInstance->animQueue || !actorInstance->queueSize) return nullptr;
  _TBQueuedAnim* q = &actorInstance->animQueue[actorInstance->currentQueue];
  return q->active ? q : nullptr;
}

// The common end of PlayAnim and PlayAnimOfType, once a segment has been found. It works out
// blend, start frame and callback, makes room in the queue and hands the entry to baQueueAnim,
// whose result it returns.
int CFAnimatingActorResource::PlayAnimSegment(_TBActorAnimSegment* seg, EFAnimLoopStyle loopStyle,
                                              unsigned int playbackFlags, float blend, float playbackSpeed,
                                              float startPos, _TFAnimCallbackOverideData* callbackOverride) {
  if (!actorInstance || !seg) return 0;
  // Remembered for AnimationResourceLoaded, which uses this pair to pose the actor when no request
  // could be replayed after a reload.
  restartAnim = seg->crc;
  restartPos = 1.0f;
  // AnimationResourceUnloaded reads the loop style back out of an entry's flags, so the bits
  // chosen here and the tests made there must agree.
  unsigned int queueFlags = loopStyle == EFANIMLOOPSTYLE_SEGMENT ? 0x01u : loopStyle == EFANIMLOOPSTYLE_TYPE ? 0x11u : 0u;
  if (playbackFlags & FANIMPLAYBACK_NOREPEAT) queueFlags |= 0x20;
  // Blends grow with the detail level: 0.12 at level 2 becomes 0.36. A result above 1.0 is not
  // clamped but dropped, so 0.5 at level 2 (1.5) becomes a cut without blending.
  blend *= (float)(currentDetailLevel + 1);
  if (blend > 1.0f) blend = 0.0f;
  // On the first update there is no earlier pose to blend from, so the entry starts in normal mode
  // just as it does with a zero blend.
  const unsigned char queueMode = (actorFlags.firstUpdate || blend <= 0.0f) ? BANIMTYPE_NORMAL : BANIMTYPE_BLENDSTATE;
  // Stays -1 when no branch below picks a frame, which leaves the choice to baQueueAnim.
  int startFrame = -1;
  const float length = (float)(seg->endFrame - seg->startFrame);
  // A relative start takes over the progress of the running entry plus one time step, so it must
  // be read before the queue is flushed below. For a segment from 100 to 200, startPos 0.25 gives
  // frame 125. A startPos of 0 with negative speed starts at 200, so that backward play has frames
  // to run through.
  if (playbackFlags & FANIMPLAYBACK_RELATIVESTART)
    startFrame = seg->startFrame + (int)(length * GetAnimProgress()) +
                 (int)(CFSystem::deltaT60ths * kTicksScale / (float)seg->ticksPerFrame);
  else if (startPos > 0.0f)
    startFrame = seg->startFrame + (int)(length * startPos);
  else if (playbackSpeed < 0.0f)
    startFrame = seg->endFrame;
  // An appended entry would wait for ever behind a looping one, so the loops are taken off first.
  // Without the flag the new entry replaces the queue's contents.
  if (playbackFlags & FANIMPLAYBACK_APPEND)
    UnloopQueue();
  else
    FlushAnims();
  framesSinceUpdate = 99;
  // Must follow FlushAnims, which clears this bit.
  actorFlags.animPlaying = 1;
  // With an override, the queue entry holds a pointer to the caller's record, not a copy. The
  // record must therefore stay valid for as long as the entry can still call back.
  TBQueueCallback cb = callbackOverride ? OverriddenAnimCallback : AnimCallback;
  void* context = callbackOverride ? (void*)callbackOverride : (void*)this;
  return baQueueAnim(actorInstance, queueMode, seg, QueueSpeed(seg, playbackSpeed), startFrame, blend, queueFlags, cb,
                     context, 1);
}

// Stores a request until both instance and set are present. A request without the append flag
// first empties the list. With a length of 2: A, then B and C appended, keeps A and B and returns
// 0 for C; a later D without append leaves just D. The blend is not stored, and replay uses 0.
int CFAnimatingActorResource::Defer(unsigned int crc, short index, EFAnimLoopStyle loopStyle, unsigned int playbackFlags,
                                    float speed, float startPos, _TFAnimCallbackOverideData* callbackOverride) {
  if (!actorFlags.allowDeferredAnimation || !animQueueData) return 0;
  if (!(playbackFlags & FANIMPLAYBACK_APPEND)) currQueueLength = 0;
  // The queue has room for animQueueLength requests; a further one is refused.
  if (currQueueLength >= animQueueLength) return 0;
  _TFAnimationQueueData& d = animQueueData[currQueueLength++];
  d.baseAnimCRC = crc;
  d.animIndex = index;
  d.loopStyle = loopStyle;
  d.playbackFlags = playbackFlags;
  d.playbackSpeed = speed;
  d.restartPos = startPos;
  d.callbackOverride = callbackOverride;
  return 1;
}

// Plays one segment by its own CRC. An unknown CRC returns 0 before the queue is touched, so the
// running animation goes on. A deferred request gets index -1 and is later replayed through
// PlayAnimOfType, which falls back to a search by segment CRC.
int CFAnimatingActorResource::PlayAnim(unsigned int animCRC, EFAnimLoopStyle loopStyle, unsigned int playbackFlags,
                                       float blend, float playbackSpeed, float startPos,
                                       _TFAnimCallbackOverideData* callbackOverride) {
  if (!actorInstance || !AnimationSetLoaded())
    return Defer(animCRC, -1, loopStyle, playbackFlags, playbackSpeed, startPos, callbackOverride);
  _TBActorAnimSegment* seg = animationResource->FindSegment(animCRC);
  if (!seg) return 0;
  return PlayAnimSegment(seg, loopStyle, playbackFlags, blend, playbackSpeed, startPos, callbackOverride) ? 1 : 0;
}

// Plays a segment chosen by type and index. It can return 1 without queueing anything when the
// ignore mode accepts what is already playing. The ignore mode is not part of a deferred request.
int CFAnimatingActorResource::PlayAnimOfType(unsigned int baseAnimCRC, EFAnimLoopStyle loopStyle, EFAnimIgnore ignore,
                                             unsigned int playbackFlags, int animIndex, float blend, float playbackSpeed,
                                             float startPos, _TFAnimCallbackOverideData* callbackOverride) {
  if (!actorInstance || !AnimationSetLoaded())
    return Defer(baseAnimCRC, (short)animIndex, loopStyle, playbackFlags, playbackSpeed, 0.0f, callbackOverride);
  if (_TBQueuedAnim* q = CurrentEntry()) {
    const _TBActorAnimSegment* s = q->animSeg1;
    // If index 2 of a type is playing and index 3 of the same type is requested, the SEGMENT mode
    // lets the new request through, while the TYPE mode keeps the running one.
    if (ignore == EFANIMIGNORE_SEGMENT && s->typeCrc == baseAnimCRC && s->typeIndex == animIndex) return 1;
    if (ignore == EFANIMIGNORE_TYPE && s->typeCrc == baseAnimCRC) return 1;
  }
  _TBActorAnimSegment* seg = animationResource->FindSegmentOfType(baseAnimCRC, animIndex);
  // The CRC may name a single segment instead of a type. There is then no type to pick further
  // segments from, so a TYPE loop is reduced to looping that one segment.
  if (!seg) {
    seg = animationResource->FindSegment(baseAnimCRC);
    if (loopStyle == EFANIMLOOPSTYLE_TYPE) loopStyle = EFANIMLOOPSTYLE_SEGMENT;
  }
  if (!seg) return 0;
  return PlayAnimSegment(seg, loopStyle, playbackFlags, blend, playbackSpeed, startPos, callbackOverride) ? 1 : 0;
}

// Stores the default even when nothing can be played yet; AnimationResourceLoaded picks it up
// later. A return of 0 therefore does not mean that the default was refused. Clearing the default
// with playNow flushes the queue only if the old default is the current entry.
int CFAnimatingActorResource::SetDefaultAnim(unsigned int defaultAnim, int playNow, int animOfType) {
  // Has to be asked before the field is overwritten, since the old CRC is the one being tested.
  const int oldPlaying = defaultAnimCRC ? IsAnimPlaying(defaultAnimCRC) : 0;
  defaultAnimCRC = defaultAnim;
  actorFlags.defaultAnimOfType = animOfType ? 1 : 0;
  if (!defaultAnim && playNow) {
    if (oldPlaying) FlushAnims();
  } else if (defaultAnim && playNow && AnimationSetLoaded()) {
    return PlayDefaultAnim(kDefaultBlend, 0);
  }
  return 0;
}

// Returns 0 when the data is not loaded, before PlayAnim or PlayAnimOfType could defer it. The
// default thus takes up no slot among the deferred requests.
int CFAnimatingActorResource::PlayDefaultAnim(float blend, unsigned int playbackFlags) {
  if (!actorInstance || !AnimationSetLoaded() || !defaultAnimCRC) return 0;
  if (actorFlags.defaultAnimOfType)
    return PlayAnimOfType(defaultAnimCRC, EFANIMLOOPSTYLE_TYPE, EFANIMIGNORE_NONE, playbackFlags, -1, blend, 1.0f, 0.0f,
                          nullptr);
  return PlayAnim(defaultAnimCRC, EFANIMLOOPSTYLE_SEGMENT, playbackFlags, blend, 1.0f, 0.0f, nullptr);
}

// While there is no instance there is no queue either, so what gets dropped is the list of
// deferred requests.
void CFAnimatingActorResource::FlushAnims() {
  if (actorInstance)
    baFlushAnimQueue(actorInstance, 0);
  else
    currQueueLength = 0;
  actorFlags.animPlaying = 0;
}

// Walks the ring in playing order: with 4 slots and current slot 3 the order is 3, 0, 1, 2. The
// first inactive slot ends the walk. Entries stay queued and simply finish their current pass.
void CFAnimatingActorResource::UnloopQueue() {
  if (!actorInstance || !actorInstance->animQueue) return;
  for (int k = 0; k < actorInstance->queueSize; ++k) {
    _TBQueuedAnim* e = &actorInstance->animQueue[(actorInstance->currentQueue + k) % actorInstance->queueSize];
    if (!e->active) break;
    e->flags &= ~BANIMQUEUEFLAG_LOOP;
  }
}

// Tells whether something other than the default is current: an entry whose type or own CRC equals
// the default counts as not playing. OnAnimEnded relies on this to decide whether to go back to
// the default.
int CFAnimatingActorResource::IsAnimPlaying() {
  _TBQueuedAnim* q = CurrentEntry();
  if (!q) return 0;
  return q->animSeg1->typeCrc != defaultAnimCRC && q->animSeg1->crc != defaultAnimCRC;
}

// The CRC may name a segment or a type, so both are compared. Entries waiting behind the current
// one are not considered.
int CFAnimatingActorResource::IsAnimPlaying(unsigned int animCRC) {
  _TBQueuedAnim* q = CurrentEntry();
  return q && (q->animSeg1->typeCrc == animCRC || q->animSeg1->crc == animCRC);
}

// Position of the current entry as a fraction: frame 125 in a segment from 100 to 200 gives 0.25.
// A segment of a single frame returns 0 to avoid dividing by zero.
float CFAnimatingActorResource::GetAnimProgress() {
  _TBQueuedAnim* q = CurrentEntry();
  if (!q) return 0.0f;
  const _TBActorAnimSegment* s = q->animSeg1;
  if (s->endFrame == s->startFrame) return 0.0f;
  return (float)(q->frame1 - s->startFrame) / (float)(s->endFrame - s->startFrame);
}

// The pair is stored even when the data is missing, so that AnimationResourceLoaded can apply it
// once the set has arrived.
void CFAnimatingActorResource::SetAnimFrame(unsigned int animCRC, float animPos) {
  restartAnim = animCRC;
  restartPos = animPos;
  if (!actorInstance || !AnimationSetLoaded()) return;
  if (_TBActorAnimSegment* seg = animationResource->FindSegment(animCRC))
    baSetAnimSegmentFrame(actorInstance, seg, animPos);
}

// The context must be the actor itself. The client's callback hears of each reason and runs before
// OnAnimEnded, so an animation it queues is in place before the return to the default is decided.
// Just a completed entry goes further and returns 1.
int CFAnimatingActorResource::AnimCallback(EBQueueCallbackReason reason, _TBActorInstance*, _TBActorAnimSegment* segment,
                                           void* context) {
  CFAnimatingActorResource* self = (CFAnimatingActorResource*)context;
  if (self->animCallback) self->animCallback(reason, self, segment, self->animCallbackContext);
  if (reason != BANIMQUEUEREASON_ENTRYCOMPLETE) return 0;
  self->OnAnimEnded(segment);
  return 1;
}

// Informs the override first, then goes through the normal handling. The record is read again
// after the override has run, so the override must not free it, and actorResource must be set
// because AnimCallback dereferences it.
int CFAnimatingActorResource::OverriddenAnimCallback(EBQueueCallbackReason reason, _TBActorInstance* instance,
                                                     _TBActorAnimSegment* segment, void* context) {
  _TFAnimCallbackOverideData* o = (_TFAnimCallbackOverideData*)context;
  if (o->overrideCallback) o->overrideCallback(reason, o->actorResource, segment, o->overrideContext);
  return AnimCallback(reason, instance, segment, o->actorResource);
}

void CFAnimatingActorResource::OnAnimEnded(_TBActorAnimSegment*) {
  if (IsAnimPlaying()) return;
  // Cleared before the default is tried, because PlayAnimSegment sets the bit again when a default
  // starts. In the other order a running default would look stopped.
  actorFlags.animPlaying = 0;
  PlayDefaultAnim(kDefaultBlend, 0);
}

// Replays the deferred requests after the base has retargeted the instance; if the base returns 0,
// they stay stored for a later attempt.
int CFAnimatingActorResource::AnimationResourceLoaded() {
  if (!CFBaseAnimActorResource::AnimationResourceLoaded()) return 0;
  const int held = currQueueLength;
  // The list is emptied and copied to a local array before playing, so the play calls below cannot
  // disturb the requests being read. The array bounds the replay to 32 entries.
  currQueueLength = 0;
  _TFAnimationQueueData requests[32];
  const int n = held < 32 ? held : 32;
  if (animQueueData) memcpy(requests, animQueueData, (size_t)n * sizeof *requests);
  for (int i = 0; i < n; ++i) {
    const _TFAnimationQueueData& d = requests[i];
    // The first request loses its append flag and so flushes whatever is queued; later ones keep
    // theirs. Three entries saved by AnimationResourceUnloaded, each marked append, thus come back
    // as one sequence and not behind stale entries.
    const unsigned int flags = i == 0 ? d.playbackFlags & ~FANIMPLAYBACK_APPEND : d.playbackFlags;
    PlayAnimOfType(d.baseAnimCRC, d.loopStyle, EFANIMIGNORE_NONE, flags, d.animIndex, 0.0f, d.playbackSpeed, d.restartPos,
                   nullptr);
  }
  // Reached with an empty queue when there were no requests or none found a segment. The default
  // is tried first, then the remembered segment and position are applied.
  if (!CurrentEntry()) {
    PlayDefaultAnim(0.0f, 0);
    if (restartAnim) SetAnimFrame(restartAnim, restartPos);
  }
  // The instance now takes its animation from other data, so node and position preparation are
  // marked as not done and requested once more.
  actorFlags.prepNodesOnce = 1;
  actorFlags.prepOnce = 1;
  actorFlags.hasDoneNodePrep = 0;
  actorFlags.hasDonePositionPrep = 0;
  return 1;
}

// Turns the live queue into deferred requests that AnimationResourceLoaded can replay. This has to
// happen before the flush and before the base retargets, as both the entries and their segments
// are read. If just the default is current, nothing is saved, because loading starts the default
// anyway.
int CFAnimatingActorResource::AnimationResourceUnloaded() {
  if (actorInstance && IsAnimPlaying() && actorFlags.allowDeferredAnimation && animQueueData) {
    currQueueLength = 0;
    // Follows playing order from the current slot and stops at the end of the ring, at the first
    // inactive slot or when the request buffer is full.
    for (int k = 0; k < actorInstance->queueSize && currQueueLength < animQueueLength; ++k) {
      _TBQueuedAnim* e = &actorInstance->animQueue[(actorInstance->currentQueue + k) % actorInstance->queueSize];
      if (!e->active) break;
      _TBActorAnimSegment* s = e->animSeg1;
      _TFAnimationQueueData& d = animQueueData[currQueueLength++];
      // A segment of no type is found again by its own name.
      d.baseAnimCRC = s->typeCrc ? s->typeCrc : s->crc;
      d.animIndex = s->typeCrc ? s->typeIndex : -1;
      // RANDOM is tested first: PlayAnimSegment gives a TYPE loop the bits of a SEGMENT loop plus
      // one more, so testing LOOP first could take it for a single looping segment.
      d.loopStyle = (e->flags & BANIMQUEUEFLAG_RANDOM) ? EFANIMLOOPSTYLE_TYPE
                    : (e->flags & BANIMQUEUEFLAG_LOOP) ? EFANIMLOOPSTYLE_SEGMENT
                                                       : EFANIMLOOPSTYLE_NONE;
      d.playbackFlags = FANIMPLAYBACK_APPEND;
      // The inverse of QueueSpeed: a step of 512 with ticksPerFrame 2048 gives 1.0 again. The
      // cut-off fraction is lost, so with ticksPerFrame 3000 speed 1.0 became 349 and comes back
      // as about 0.9985.
      d.playbackSpeed = (float)e->deltaFrame1 * (float)s->ticksPerFrame / kTicksScale;
      d.restartPos = baAnimSegmentFrameToDelta(s, e->frame1);
      d.callbackOverride = nullptr;
    }
  }
  actorFlags.animPlaying = 0;
  if (actorInstance) baFlushAnimQueue(actorInstance, 0);
  return CFBaseAnimActorResource::AnimationResourceUnloaded();
}

// Drops the entries whose segments belong to the given set and leaves the others playing. The
// segment's owning actor is compared because one queue can hold segments of several sets.
void CFAnimatingActorResource::AdditionalAnimsUnloaded(CFAnimationResource* set) {
  if (!actorInstance || !actorInstance->animQueue || !set) return;
  for (int k = 0; k < actorInstance->queueSize; ++k) {
    _TBQueuedAnim* e = &actorInstance->animQueue[k];
    if (!e->active || e->animSeg1->actor.get() != set->actorPtr) continue;
    e->active = 0;
    // The current index must not stay on a dropped slot. If slots 0 and 1 both go while 0 is
    // current, the index moves to 1 and then to 2; the modulo keeps it inside the ring.
    if (k == actorInstance->currentQueue)
      actorInstance->currentQueue = (u8)((actorInstance->currentQueue + 1) % actorInstance->queueSize);
  }
}

void CFAnimatingActorResource::CopyStateFrom(CFActorResource* src, int forceRemap) {
  CFActorResource::CopyStateFrom(src, forceRemap);
  // The two flags together make the cast below valid, and equal queue lengths keep the copy of the
  // request buffer within both allocations.
  if (!src || !src->actorFlags.isAnimActor || src->actorFlags.useAnimTree || src->animQueueLength != animQueueLength)
    return;
  CFAnimatingActorResource* s = static_cast<CFAnimatingActorResource*>(src);
  if (animQueueData && s->animQueueData) {
    memcpy(animQueueData, s->animQueueData, (size_t)animQueueLength * sizeof *animQueueData);
    currQueueLength = s->currQueueLength;
  }
  if (actorInstance && s->actorInstance && actorInstance->animQueue && s->actorInstance->animQueue && AnimationSetLoaded()) {
    for (int k = 0; k < actorInstance->queueSize && k < s->actorInstance->queueSize; ++k) {
      _TBQueuedAnim& d = actorInstance->animQueue[k];
      const _TBQueuedAnim& e = s->actorInstance->animQueue[k];
      // The source's segment pointers may belong to another set, so each active entry is looked up
      // again by CRC in this actor's own set. An entry without a match leaves its slot inactive.
      _TBActorAnimSegment* seg = e.active ? animationResource->FindSegment(e.animSeg1->crc) : nullptr;
      if (!seg) {
        d.active = 0;
        continue;
      }
      // The whole entry is copied first and then corrected. The frame is converted through a
      // relative position, as the two segments may have different frame ranges, and the callback
      // and its context are pointed at this actor so that the copy does not report to the source.
      d = e;
      d.animSeg1 = seg;
      d.frame1 = baAnimSegmentDeltaToFrame(seg, baAnimSegmentFrameToDelta(e.animSeg1, e.frame1));
      d.context = this;
      d.callback = AnimCallback;
    }
    actorInstance->currentQueue = s->actorInstance->currentQueue;
    actorInstance->lastQueue = s->actorInstance->lastQueue;
  }
  actorFlags.animPlaying = s->actorFlags.animPlaying;
  actorFlags.prepNodesAlways = s->actorFlags.prepNodesAlways;
}

// If the animation set is not found, animation and default stay as they are and just the mesh
// changes.
void CFAnimatingActorResource::SetMeshWithAnimation(unsigned int meshCRC, unsigned int animCRC,
                                                    unsigned int defaultAnim, int lod, int forceReload) {
  CFMode* m = feModeStack ? feModeStack->currentMode : nullptr;
  CFResourceClient* c =
      feResourceHandler ? feResourceHandler->FindResourceClient(animCRC, EFRESCLIENT_ANIMDATA, m, packageCRC, 1, 1) : nullptr;
  if (c) {
    // The order matters. The queue is saved while the old set is still linked and the old default
    // still in force; then set and default are swapped; last, the saved requests and the new
    // default are started. playNow is 0 because the loaded hook does the starting. If the new set
    // is not in memory yet, RequirementNotification runs that hook later.
    AnimationResourceUnloaded();
    SetAnimationResource(static_cast<CFAnimationResource*>(c));
    CFAnimatingActorResource::SetDefaultAnim(defaultAnim, 0, actorFlags.defaultAnimOfType);
    AnimationResourceLoaded();
  }
  SetMesh(meshCRC, lod, forceReload);
}

CFResourceClient* CFAnimatingActorResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  // The two creation flags are masked out so that the constructor does not create those resources
  // itself. The animation flag is put back afterwards, and the base method then links the set.
  if (!dest)
    dest = new ("File", 0, 0x100D) CFAnimatingActorResource(
        packageCRC, nameCRC, animQueueLength, (int)(actorFlags.allFlags & ~(FACTORFLAG_CREATETRANSFORM | FACTORFLAG_CREATEANIMRESOURCE)));
  if (dest) static_cast<CFActorResource*>(dest)->actorFlags.createAnimResource = actorFlags.createAnimResource;
  return CFBaseAnimActorResource::ReplicateResourceClient(dest, modePtr);
}

// --- Playing through a tree ----------------------------------------------------------------------------

CFAnimTreeActorResource::CFAnimTreeActorResource(unsigned int pak, const char* name, int queueLength, int flags)
    : CFBaseAnimActorResource(pak, name, queueLength, flags | (int)FACTORFLAG_USEANIMTREE) {}

// The flag is forced on whatever the caller passes, because the CopyStateFrom methods use it to
// tell tree actors from queue actors before they cast.
CFAnimTreeActorResource::CFAnimTreeActorResource(unsigned int pak, unsigned int crc, int queueLength, int flags)
    : CFBaseAnimActorResource(pak, crc, queueLength, flags | (int)FACTORFLAG_USEANIMTREE) {}

// The segment is checked before a node is attached, so a failed search by the callers leaves no
// empty node in the tree.
_TBAnimTreeNode* CFAnimTreeActorResource::AttachSegment(_TBAnimTreeNode* parent, _TBActorAnimSegment* seg, float segTime,
                                                        float startOffset, unsigned short flags, int repeatCount) {
  if (!seg || !actorInstance) return nullptr;
  _TBAnimTreeNode* n = baAnimTreeAttachNode(actorInstance, parent, 0);
  if (!n) return nullptr;
  actorFlags.animPlaying = 1;
  baAnimTreeSetNodeType_Animation(actorInstance, n, seg, segTime, startOffset, flags, repeatCount);
  return n;
}

// Unlike the queue class, a request made before the data is loaded is not stored: it returns null
// and the caller has to ask again.
_TBAnimTreeNode* CFAnimTreeActorResource::AttachAnimationNode(_TBAnimTreeNode* parent, unsigned int animCRC, float segTime,
                                                              float startOffset, unsigned short flags, int repeatCount) {
  if (!actorInstance || !AnimationSetLoaded()) return nullptr;
  return AttachSegment(parent, animationResource->FindSegment(animCRC), segTime, startOffset, flags, repeatCount);
}

_TBAnimTreeNode* CFAnimTreeActorResource::AttachAnimationNodeOfType(_TBAnimTreeNode* parent, unsigned int typeCRC,
                                                                    float segTime, float startOffset, unsigned short flags,
                                                                    int repeatCount) {
  if (!actorInstance || !AnimationSetLoaded()) return nullptr;
  return AttachSegment(parent, animationResource->FindSegmentOfType(typeCRC, -1), segTime, startOffset, flags, repeatCount);
}

// A state node refers to no segment, so it needs the instance but not the animation set.
_TBAnimTreeNode* CFAnimTreeActorResource::AttachStateNode(_TBAnimTreeNode* parent, int stateCRC, unsigned short flags) {
  if (!actorInstance) return nullptr;
  _TBAnimTreeNode* n = baAnimTreeAttachNode(actorInstance, parent, 0);
  if (n) baAnimTreeSetNodeType_State(actorInstance, n, (unsigned)stateCRC, flags);
  return n;
}

// Attaches with a null parent and a repeat count of -1, by type or by segment CRC according to the
// flag stored with the default.
void CFAnimTreeActorResource::AttachDefault() {
  if (!defaultAnimCRC || !actorInstance || !AnimationSetLoaded()) return;
  if (actorFlags.defaultAnimOfType)
    AttachAnimationNodeOfType(nullptr, defaultAnimCRC, 1.0f, 0.0f, 0, -1);
  else
    AttachAnimationNode(nullptr, defaultAnimCRC, 1.0f, 0.0f, 0, -1);
}

// The node found for the old default is flushed even when playNow is 0. A return of 1 means that
// the new default was tried, not that its segment was found.
int CFAnimTreeActorResource::SetDefaultAnim(unsigned int defaultAnim, int playNow, int animOfType) {
  const unsigned int old = defaultAnimCRC;
  defaultAnimCRC = defaultAnim;
  actorFlags.defaultAnimOfType = animOfType ? 1 : 0;
  if (actorInstance && old)
    if (_TBAnimTreeNode* n = baAnimTreeFindNode(actorInstance, old, nullptr)) baAnimTreeFlush(actorInstance, n);
  if (defaultAnim && playNow && AnimationSetLoaded()) {
    AttachDefault();
    return 1;
  }
  return 0;
}

namespace {

// Visits a node before its children. Siblings form a ring, so A, B, C ends when the walk is back
// at A; a null test would never stop it. The callback may change a node's fields but must not
// relink nodes, because the end test compares with the first child.
template <typename F>
void ForEachTreeNode(_TBAnimTreeNode* n, F f) {
  if (!n) return;
  f(n);
  _TBAnimTreeNode* c = n->children;
  if (!c) return;
  do {
    _TBAnimTreeNode* next = c->next;
    ForEachTreeNode(c, f);
    c = next;
  } while (c != n->children);
}

}  // namespace

int CFAnimTreeActorResource::AnimationResourceLoaded() {
  if (!CFBaseAnimActorResource::AnimationResourceLoaded()) return 0;
  // Nodes that were parked with their segment's CRC while the set was away get the segment back.
  ForEachTreeNode(actorInstance->animTreeRoot, [this](_TBAnimTreeNode* n) {
    // An INVALID node with a CRC is a parked one. If the set has no such segment, the node stays
    // parked and is tried again at the next load.
    if (n->type != BANIMTREENODETYPE_INVALID || !n->stateCRC) return;
    if (_TBActorAnimSegment* seg = animationResource->FindSegment(n->stateCRC)) {
      n->segment = seg;
      n->type = BANIMTREENODETYPE_PLAYANIM;
    }
  });
  AttachDefault();
  return 1;
}

int CFAnimTreeActorResource::AnimationResourceUnloaded() {
  // A parked node keeps its segment's CRC and is not updated until its segment is back.
  if (actorInstance)
    ForEachTreeNode(actorInstance->animTreeRoot, [](_TBAnimTreeNode* n) {
      if (n->type != BANIMTREENODETYPE_PLAYANIM || !n->segment) return;
      // The CRC is read before the base method retargets, while the segment can still be reached.
      // INVALID together with this CRC is what AnimationResourceLoaded looks for.
      n->stateCRC = n->segment->crc;
      n->type = BANIMTREENODETYPE_INVALID;
    });
  return CFBaseAnimActorResource::AnimationResourceUnloaded();
}

// Nodes of the given set are not parked: they become state nodes marked for automatic removal.
// AnimationResourceLoaded restores INVALID nodes only, so these do not come back.
void CFAnimTreeActorResource::AdditionalAnimsUnloaded(CFAnimationResource* set) {
  if (!actorInstance || !set) return;
  ForEachTreeNode(actorInstance->animTreeRoot, [set](_TBAnimTreeNode* n) {
    if (n->type != BANIMTREENODETYPE_PLAYANIM || !n->segment || n->segment->actor.get() != set->actorPtr) return;
    n->stateCRC = n->segment->crc;
    n->type = BANIMTREENODETYPE_STATE;
    n->flags |= BANIMTREEFLAG_AUTOREMOVE;
  });
}

// Looks at the root's direct children and no deeper. Parked nodes do not count, but the default
// does, unlike in the queue version.
int CFAnimTreeActorResource::IsAnimPlaying() {
  if (!actorInstance || !actorInstance->animTreeRoot) return 0;
  _TBAnimTreeNode* c = actorInstance->animTreeRoot->children;
  if (!c) return 0;
  do {
    if (c->type == BANIMTREENODETYPE_PLAYANIM || c->type == BANIMTREENODETYPE_STATE) return 1;
    c = c->next;
  } while (c != actorInstance->animTreeRoot->children);
  return 0;
}

int CFAnimTreeActorResource::IsAnimPlaying(unsigned int animCRC) {
  return actorInstance && baAnimTreeFindNode(actorInstance, animCRC, nullptr) ? 1 : 0;
}

void CFAnimTreeActorResource::FlushAnims() {
  if (actorInstance) baAnimTreeFlush(actorInstance, nullptr);
  actorFlags.animPlaying = 0;
}

// Copies one source node and, recursively, its children below parentNode. If a node cannot be
// attached, its whole subtree is left out. A null indices means that both actors number their
// nodes alike; otherwise it maps each destination node to a source node, with 255 for none.
void CFAnimTreeActorResource::fAnimTreeCopyNodeState(CFAnimTreeActorResource* dest, _TBAnimTreeNode* parentNode,
                                                     _TBAnimTreeNode* src, unsigned char* indices) {
  _TBActorInstance* in = dest->actorInstance;
  _TBAnimTreeNode* n = baAnimTreeAttachNode(in, parentNode, src->forceWeightsPriority);
  if (!n) return;
  const int count = bAnimTreeNodeCount(in);
  if (!indices) {
    memcpy(n->nodeBlends, src->nodeBlends, (size_t)count);
  } else {
    // With indices[4] = 2, destination node 4 takes the blend of source node 2. A node without a
    // counterpart gets 255.
    for (int k = 0; k < count; ++k) n->nodeBlends[k] = indices[k] == 255 ? 255 : src->nodeBlends[indices[k]];
  }
  n->type = src->type;
  if (src->type == BANIMTREENODETYPE_PLAYANIM && src->segment) {
    // The segment must come from the destination's own set. When it is not available, the node is
    // parked in the form that AnimationResourceLoaded restores, so the copy recovers once its set
    // is loaded.
    _TBActorAnimSegment* seg = dest->AnimationSetLoaded() ? dest->animationResource->FindSegment(src->segment->crc) : nullptr;
    if (seg) {
      n->segment = seg;
    } else {
      n->type = BANIMTREENODETYPE_INVALID;
      n->stateCRC = src->segment->crc;
    }
  } else {
    n->stateCRC = src->stateCRC;
  }
  n->blendTarget = src->blendTarget, n->blend = src->blend, n->blendDelta = src->blendDelta;
  n->t = src->t, n->deltaT = src->deltaT, n->repeatCount = src->repeatCount;
  n->flags = src->flags, n->blendOutTime = src->blendOutTime;
  n->callback = src->callback, n->context = src->context, n->callbackFlags = src->callbackFlags;
  memcpy(n->motionVector, src->motionVector, sizeof n->motionVector);
  memcpy(n->motionOrientation, src->motionOrientation, sizeof n->motionOrientation);
  _TBAnimTreeNode* c = src->children;
  if (!c) return;
  do {
    fAnimTreeCopyNodeState(dest, n, c, indices);
    c = c->next;
  } while (c != src->children);
}

void CFAnimTreeActorResource::CopyStateFrom(CFActorResource* src, int forceRemap) {
  CFActorResource::CopyStateFrom(src, forceRemap);
  if (!src || !src->actorFlags.useAnimTree || !actorInstance || !src->actorInstance) return;
  CFAnimTreeActorResource* s = static_cast<CFAnimTreeActorResource*>(src);
  // Emptied first, so the copied nodes replace the tree and are not added to it.
  baAnimTreeFlush(actorInstance, nullptr);
  const int n = bAnimTreeNodeCount(actorInstance);
  unsigned char map[256];
  unsigned char* indices = nullptr;
  // Equal node counts are taken to mean the same numbering unless the caller forces a remap.
  // Otherwise nodes are matched by CRC, and those not found keep the 255 that
  // fAnimTreeCopyNodeState reads as having no source.
  if (forceRemap || actorInstance->actor->noofNodes != s->actorInstance->actor->noofNodes) {
    memset(map, 255, sizeof map);
    for (_TBActorNodeInstance* ni = actorInstance->rootNodeInstance; ni; ni = ni->nextInList)
      if (_TBActorNodeInstance* sn = baFindNodeByCRC(s->actorInstance->rootNodeInstance, ni->crc))
        if (ni->nodeIndex < n) map[ni->nodeIndex] = (unsigned char)sn->nodeIndex;
    indices = map;
  }
  _TBAnimTreeNode* root = s->actorInstance->animTreeRoot;
  if (root && root->children) {
    _TBAnimTreeNode* c = root->children;
    do {
      // The source's root is not copied itself. Its children are attached with a null parent, so
      // they land at the top of this actor's tree.
      fAnimTreeCopyNodeState(this, nullptr, c, indices);
      c = c->next;
    } while (c != root->children);
  }
  actorFlags.animPlaying = s->actorFlags.animPlaying;
  actorFlags.prepNodesAlways = s->actorFlags.prepNodesAlways;
}

// --- Animation events --------------------------------------------------------------------------------

_TFPlayAnimEventParms fAnimEventParms = {};
// While nonzero, PlayAnimationEvent returns before it runs any actions.
int fDisableAnimationEvents = 0;

namespace {
// One parser is shared by all events, so FixupAnimationEvent resets its state for each text, and
// two fixups must not run at the same time.
CFWorldFileParser animEventParser;
const int kMaxEventActions = 255;  // the count the event record holds

/// The next token as a decimal integer; *ok false when the text has ended or the token is no number.
int ReadEventInt(CFWorldFileParser& parser, bool* ok) {
  char token[FWORLDFILEPARSER_DEFAULT_TOKEN];
  *ok = false;
  if (parser.fAtEnd()) return 0;
  parser.fGetNextToken(token, sizeof token);
  char* end = nullptr;
  const long value = strtol(token, &end, 10);
  // Rejects an empty token, trailing characters as in "12a", and values that would not fit an int.
  if (!token[0] || *end || value < INT_MIN || value > INT_MAX) return 0;
  *ok = true;
  return (int)value;
}
}  // namespace

void FixupAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent* event) {
  // Zero until the list is complete, so each early return leaves an event that PlayAnimationEvent
  // and FreeAnimationEvent both skip.
  event->noofActions = 0;
  const char* text = event->argument ? event->argument.get() : nullptr;
  if (!text) return;
  // The loader has checked that the text ends within the event string pool. An event's list is text
  // that begins with its own script version (old lists carry an extra item per entry) and its count.
  animEventParser.fSetData(text, (unsigned int)strlen(text));
  animEventParser.binaryFile = 0;
  animEventParser.vwtLine = 1;
  // A failure left over from an earlier event would otherwise make this one look unreadable in the
  // check after parsing.
  animEventParser.parseStatus = EFPARSESTATUS_PARSING;
  animEventParser.parseWarnings = 0;
  animEventParser.parserWorldPtr = nullptr;
  bool ok = false;
  // The version has to be read and set before the action list is parsed, as it tells the parser
  // which form the entries have.
  animEventParser.vwtVersion = ReadEventInt(animEventParser, &ok);
  const int count = ok ? ReadEventInt(animEventParser, &ok) : 0;
  if (!ok || count < 0 || count > kMaxEventActions) {
    bkPrintf("FixupAnimationEvent: event \"%s\" has a bad action count\n", event->event ? event->event.get() : "");
    return;
  }
  if (!count) {
    event->actions = nullptr;
    return;
  }
  CFActionListEntry* list = animEventParser.fParseActionList(count);
  if (animEventParser.parseStatus == EFPARSESTATUS_FAILED) {
    // A failed parse may still have produced some entries, and they are freed here because the
    // event does not take them over.
    frFreeActionList(&list);
    bkPrintf("FixupAnimationEvent: event \"%s\" has an action list that cannot be read\n",
             event->event ? event->event.get() : "");
    return;
  }
  if (!list) {
    bkPrintf("FixupAnimationEvent: event \"%s\" has none of its %d actions\n", event->event ? event->event.get() : "",
             count);
    return;
  }
  // The actions are fixed up against the world of the package now being loaded, or against none
  // when no package is pending.
  CFPackage* pending = fePackageHandler ? fePackageHandler->fixupPending : nullptr;
  fPostLoadFixupActionList(list, pending ? pending->containingWorld : nullptr);
  event->actions = list;
  // The cast loses nothing, because counts above kMaxEventActions were refused earlier; 256 would
  // have become 0.
  event->noofActions = (u8)count;
}

// The event gives up the list before it is freed, so it holds no pointer to freed entries and a
// second call returns at once.
void FreeAnimationEvent(_TBActor*, _TBActorNode*, _TBActorAnimEvent* event) {
  if (!event->noofActions) return;
  CFActionListEntry* head = (CFActionListEntry*)event->actions.get();
  event->actions = nullptr;
  event->noofActions = 0;
  frFreeActionList(&head);
}

// Runs the event's actions, but only while the current mode is a world.
void PlayAnimationEvent(_TBActorInstance* instance, _TBActorNodeInstance* nodeInstance, _TBActorAnimEvent* event,
                        _TBActorAnimSegment* segment, int oldFrame, int newFrame) {
  if (fDisableAnimationEvents || !event->noofActions || !event->actions) return;
  CFMode* current = feModeStack ? feModeStack->currentMode : nullptr;
  if (!current || !current->modeFlags.isWorld) return;
  // Published through a global so that the actions can see which instance, node, segment and
  // frames triggered them. It holds good just while the list runs and is cleared afterwards.
  fAnimEventParms.fAnimEventActorInstance = instance;
  fAnimEventParms.fAnimEventActorNodeInstance = nodeInstance;
  fAnimEventParms.fAnimEventActorAnimSegment = segment;
  fAnimEventParms.oldFrame = oldFrame;
  fAnimEventParms.newFrame = newFrame;
  // An instance without an owning resource still runs its actions, but with no current node.
  CFActorResource* owner = instance ? (CFActorResource*)instance->feActorResourcePtr : nullptr;
  fCurrentActionNode = owner ? owner->ownerNode : nullptr;
  frExecCompleteActionList((CFActionListEntry*)event->actions.get());
  fAnimEventParms = _TFPlayAnimEventParms{};
}
