// The effect node's life cycle, record, copy and parameter blending.
#include "frRuntime/CFWorldNodeEffect.h"

#include "bKernel/heap.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"

#define EFFECT_ARRAY_TAG "File", 0, 0x2001

// Shared by every effect node. Update clears it on entry and sets it just after Delete, so it
// describes the latest Update call only and must be read straight after that call.
int CFWorldNodeEffect::deleted = 0;

// A new node counts as finished and has no parameter blocks; the first SwitchOn therefore takes
// its full start path, through Reset and the START notification.
CFWorldNodeEffect::CFWorldNodeEffect(EFWorldNodeSubType s)
    : CFWorldNodeAdvanced(EFWORLDNODETYPE_EFFECT, s),
      callback(nullptr),
      callbackContext(nullptr),
      effectFlags(FEFFECTFLAG_FINISHED),
      duration(0.0f),
      restartTime(0.0f),
      timeRunningSeconds(0.0f),
      resetTime(0.0f),
      noofParmBlocks(0),
      currParmBlock(0),
      parmBlock{nullptr, 0.0f},
      blendParms(nullptr) {
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

CFWorldNodeEffect::~CFWorldNodeEffect() {
  Notify(EFEFFECTCALLBACKREASON_DELETED);
  type = EFWORLDNODETYPE_EFFECT;
  if (parmBlock.parameters) parmBlock.parameters->Release();
  parmBlock.parameters = nullptr;
  if (blendParms) {
    // Block 0 is skipped because fReplicateNodeData stores the node's own entity class there
    // without taking a reference. Releasing it here would drop a reference that this array never
    // held.
    for (int i = 1; i < noofParmBlocks; ++i)
      if (blendParms[i].parameters) blendParms[i].parameters->Release();
    bkHeapFree(blendParms);
    blendParms = nullptr;
  }
}

void CFWorldNodeEffect::ParseNode(CFMode_World* world) {
  CFWorldNodeAdvanced::ParseNode(world);
  CFWorldFileParser* parser = world;
  // The parser hands out values in record order, so these reads cannot be rearranged. Only the
  // lowest bit of each integer counts: 1 and 3 switch a flag on, 2 leaves it off.
  SetFlag(FEFFECTFLAG_NEVERENDING, parser->fGetNextInt() & 1);
  SetFlag(FEFFECTFLAG_RESTART, parser->fGetNextInt() & 1);
  SetFlag(FEFFECTFLAG_DELETEWHENFINISHED, parser->fGetNextInt() & 1);
  duration = parser->fGetNextFloat();
  // One stored value sets both the running clock and resetTime, the time to which Start, SwitchOn
  // and SwitchOff put the clock back.
  resetTime = timeRunningSeconds = parser->fGetNextFloat();
  restartTime = parser->fGetNextFloat();
  // After a failed parse the flags and times are already overwritten, but the parameter blocks are
  // left as they were.
  if (parser->parseStatus == EFPARSESTATUS_FAILED) return;
  noofParmBlocks = 1;
  blendParms = nullptr;
  if (parmBlock.parameters) parmBlock.parameters->Release();
  // The single block shares the entity class instead of copying it, and takes a reference of its
  // own for the destructor to release.
  parmBlock.parameters = entityClass;
  if (entityClass) entityClass->AddRef();
}

void CFWorldNodeEffect::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNodeAdvanced::PostLoadFixup(worldPtr, passNumber);
  if (passNumber == fLastFixupPassNumber && nodeFlags.enabled) {
    // The node is disabled first so that Restart, called by Start, finds it disabled, enables it
    // again and sends the START notification.
    EnableNode(0);
    Start();
  }
}

// START is announced only if the node was disabled or waiting to restart. Restarting an effect
// that is already running rewinds it silently.
void CFWorldNodeEffect::Restart() {
  int announce;
  if (!nodeFlags.enabled) {
    EnableNode(1);
    announce = 1;
  } else {
    // This has to be read before Reset, which clears the waiting flag.
    announce = Flag(FEFFECTFLAG_WAITINGTORESTART);
  }
  if (!nodeFlags.visible) ShowNode(1);
  Reset();
  if (announce) Notify(EFEFFECTCALLBACKREASON_START);
}

void CFWorldNodeEffect::Start() {
  Restart();
  // Set after Restart, because Reset zeroes the clock. With a duration of 3 and a resetTime of 1,
  // the effect runs for about 2 seconds.
  timeRunningSeconds = resetTime;
}

void CFWorldNodeEffect::SwitchOn() {
  if (!nodeFlags.enabled) EnableNode(1);
  if (!nodeFlags.visible) ShowNode(1);
  // A finished effect begins again from time 0 and announces it. One that is running or shutting
  // down just goes back to running, from resetTime and without a notification.
  if (Flag(FEFFECTFLAG_FINISHED)) {
    Reset();
    Notify(EFEFFECTCALLBACKREASON_START);
  } else {
    SetFlag(FEFFECTFLAG_SHUTTINGDOWN, 0);
    timeRunningSeconds = resetTime;
  }
}

void CFWorldNodeEffect::SwitchOff() {
  // Listeners hear of the shutdown once: a second call finds the flag set and only rewinds the
  // clock.
  if (!Flag(FEFFECTFLAG_SHUTTINGDOWN | FEFFECTFLAG_FINISHED)) Notify(EFEFFECTCALLBACKREASON_SHUTDOWN);
  SetFlag(FEFFECTFLAG_SHUTTINGDOWN, 1);
  timeRunningSeconds = resetTime;
}

void CFWorldNodeEffect::Reset() {
  effectFlags &= ~(FEFFECTFLAG_RESET | FEFFECTFLAG_SHUTTINGDOWN | FEFFECTFLAG_FINISHED | FEFFECTFLAG_WAITINGTORESTART);
  timeRunningSeconds = 0.0f;
}

void CFWorldNodeEffect::Update() {
  deleted = 0;
  CFWorldNode::Update();
  // FEFFECTFLAG_RESET is a deferred request, honoured here before the frame's time is added.
  if (Flag(FEFFECTFLAG_RESET)) Reset();
  timeRunningSeconds += CFSystem::deltaTSeconds;

  if (Flag(FEFFECTFLAG_FINISHED | FEFFECTFLAG_SHUTTINGDOWN)) {
    // Once the effect has ended, the clock measures the time since the end. With duration 2 and
    // restartTime 1, SHUTDOWN comes after 2 seconds, the clock returns to 0, and Restart follows
    // about 1 second later. Restart clears the state flags, so the same call then carries on as
    // for a running effect.
    if (timeRunningSeconds > restartTime && Flag(FEFFECTFLAG_RESTART)) Restart();
    // A waiting effect has already sent FINISH; leaving here keeps it from being sent again every
    // frame.
    if (Flag(FEFFECTFLAG_WAITINGTORESTART)) return;
  } else if (timeRunningSeconds > duration && !Flag(FEFFECTFLAG_NEVERENDING)) {
    Notify(EFEFFECTCALLBACKREASON_SHUTDOWN);
    timeRunningSeconds = 0.0f;
    // With a shut-down phase the effect is only marked as shutting down, and Update does not set
    // FINISHED for it. Without one it finishes within this same call.
    SetFlag(Flag(FEFFECTFLAG_DOSHUTDOWNPHASE) ? FEFFECTFLAG_SHUTTINGDOWN : FEFFECTFLAG_FINISHED, 1);
  }

  // Without a shut-down phase an effect finishes as soon as it is switched off.
  if (Flag(FEFFECTFLAG_SHUTTINGDOWN) && !Flag(FEFFECTFLAG_DOSHUTDOWNPHASE)) SetFlag(FEFFECTFLAG_FINISHED, 1);

  if (Flag(FEFFECTFLAG_FINISHED)) {
    Notify(EFEFFECTCALLBACKREASON_FINISH);
    if (Flag(FEFFECTFLAG_DELETEWHENFINISHED)) {
      Delete();
      deleted = 1;
      // Nothing of this node may be touched after Delete; the flag set above is static, so writing
      // it is still valid.
      return;
    }
    if (Flag(FEFFECTFLAG_RESTART)) {
      // A node due to restart is hidden but stays enabled, since its clock has to go on running to
      // reach restartTime. Otherwise it is disabled as well.
      SetFlag(FEFFECTFLAG_WAITINGTORESTART, 1);
      ShowNode(0);
    } else {
      EnableNode(0);
      ShowNode(0);
    }
  } else if (noofParmBlocks > 1) {
    UpdateParameters();
  }
}

// The blendTime of parmBlock is the time spent in the current block, while the blendTime of each
// blendParms entry is that block's length. After 0.5 seconds of a 2 second block the fraction is
// 0.25. The blocks form a ring: with three of them, block 2 blends into block 0.
void CFWorldNodeEffect::UpdateParameters() {
  if (!blendParms || noofParmBlocks < 2 || !parmBlock.parameters) return;
  parmBlock.blendTime += CFSystem::deltaTSeconds;
  if (parmBlock.blendTime > blendParms[currParmBlock].blendTime) {
    parmBlock.blendTime = 0.0f;
    currParmBlock = (currParmBlock + 1) % noofParmBlocks;
  }
  const int next = (currParmBlock + 1) % noofParmBlocks;
  const float span = blendParms[currParmBlock].blendTime;
  // A block of no blend time is passed at once: the fraction is that of its end.
  const float t = span > 0.0f ? parmBlock.blendTime / span : 1.0f;
  parmBlock.parameters->BlendValues(blendParms[currParmBlock].parameters, blendParms[next].parameters, t);
}

void CFWorldNodeEffect::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeAdvanced::fReplicateNodeData(destPtr);
  CFWorldNodeEffect* dest = dynamic_cast<CFWorldNodeEffect*>(destPtr);
  if (!dest) return;
  // The copy starts out finished and not shutting down, whatever state the source is in, so it has
  // to be started itself.
  dest->effectFlags = (effectFlags & ~FEFFECTFLAG_SHUTTINGDOWN) | FEFFECTFLAG_FINISHED;
  dest->duration = duration;
  dest->restartTime = restartTime;
  dest->noofParmBlocks = noofParmBlocks;
  dest->timeRunningSeconds = resetTime;
  CFEntityClass* own = dest->entityClass;
  if (!own) return;
  if (dest->parmBlock.parameters) dest->parmBlock.parameters->Release();
  dest->parmBlock.parameters = nullptr;
  // With one block the copy shares its own class, referenced as in ParseNode.
  if (noofParmBlocks <= 1 || !blendParms) {
    own->AddRef();
    dest->parmBlock.parameters = own;
    dest->parmBlock.blendTime = parmBlock.blendTime;
    return;
  }
  dest->blendParms = (_TFEffectParmBlock*)bkHeapAlloc((unsigned int)(noofParmBlocks * sizeof(_TFEffectParmBlock)), EFFECT_ARRAY_TAG);
  if (!dest->blendParms) {
    // Out of memory: the copy keeps one block, its own class.
    dest->noofParmBlocks = 1;
    own->AddRef();
    dest->parmBlock.parameters = own;
    return;
  }
  // The blend result needs an object of its own: UpdateParameters writes into it, while the copy's
  // entity class serves unchanged as the source values of block 0.
  dest->parmBlock.parameters = own->ReplicateEntityClass();
  if (dest->parmBlock.parameters) dest->parmBlock.parameters->CopyEntityClass(own);
  dest->parmBlock.blendTime = 0.0f;
  for (int i = 0; i < noofParmBlocks; ++i) {
    dest->blendParms[i].blendTime = blendParms[i].blendTime;
    if (i == 0) {
      // Held without a reference, which is why the destructor's loop starts at 1.
      dest->blendParms[i].parameters = own;
    } else {
      CFEntityClass* src = blendParms[i].parameters;
      CFEntityClass* copy = src ? src->ReplicateEntityClass() : nullptr;
      if (copy) copy->CopyEntityClass(src);
      dest->blendParms[i].parameters = copy;
    }
  }
}
