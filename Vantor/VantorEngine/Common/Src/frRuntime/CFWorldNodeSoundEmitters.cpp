// The sound emitter and the audio-stream emitter (see the header).
#include "frRuntime/CFWorldNodeSoundEmitters.h"

#include "NodeRecordReader.h"
#include "bKernel/crc.h"
#include "bSound/wave.h"
#include "feCore/CFSoundContext.h"
#include "feCore/CFStreamHandler.h"
#include "feCore/CFTransform.h"
#include "frRuntime/CFMode_World.h"

namespace {

// Names in the record: a sound, a stream or a stream group, at most 64 characters.
constexpr int kNameChars = 64;

// Guards the cast from a plain integer to the enum. Both ParseNode methods fail the parse when
// this says no, while both InitialiseFromStructure methods fall back to the 2D type.
bool PositionalTypeKnown(int t) { return t >= 0 && t < EFPOSITIONALSOUNDTYPE_NOOF; }

}  // namespace

// --- The sound emitter ------------------------------------------------------------------------------

CFWorldNodeSoundEmitter::~CFWorldNodeSoundEmitter() {
  // PreShutdown clears the pointer after its own release, so this one acts only when the node
  // still holds a sound at destruction.
  if (soundResource) soundResource->Release();
  soundResource = nullptr;
}

// Reads the node's tuning in record order, so the sequence of reads is the file format and can't
// be rearranged. The sound itself is not made here: only its CRC is kept, and PostLoadFixup
// creates the resource from it.
void CFWorldNodeSoundEmitter::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  masterVolume = in.Int();
  minRange = in.Float();
  maxRange = in.Float();
  minDelay = in.Float();
  maxDelay = in.Float();
  minPitchShift = in.Float();
  maxPitchShift = in.Float();
  repeatCount = in.Int();
  char name[kNameChars + 1];
  in.Token(name, sizeof name);
  const int type = in.Int();
  bypassEffects = (signed char)in.Int();
  // One check covers all the reads above, so it has to come before the type is trusted or the name
  // is hashed. On failure the members already read stay overwritten, but update polling is not
  // requested.
  if (!in.ok) return world->fFailParse("sound emitter record cut short or of the wrong token types");
  if (!PositionalTypeKnown(type)) return world->fFailParse("sound emitter positional type out of range");
  positionalType = (EFPositionalSoundType)type;
  // An empty name gives CRC 0, which PostLoadFixup takes to mean that the node has no sound.
  soundCRC = name[0] ? bkStringCRC(name, 0) : 0;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

// Compares squared lengths to avoid a square root. With maxRange 10, a listener offset by (6, 0,
// 8) gives 100 < 100, so exactly on the edge counts as outside. A node without a transform is
// never in range.
int CFWorldNodeSoundEmitter::IsInListenerRange() {
  const float* at = transform ? transform->position : nullptr;
  if (!at) return 0;
  const float dx = bSoundListenerPosition[0] - at[0];
  const float dy = bSoundListenerPosition[1] - at[1];
  const float dz = bSoundListenerPosition[2] - at[2];
  return dx * dx + dy * dy + dz * dz < maxRange * maxRange;
}

void CFWorldNodeSoundEmitter::StartSound() {
  if (soundResource && soundResource->soundContext) soundResource->soundContext->StartSound(soundResource);
}

void CFWorldNodeSoundEmitter::StopSound() {
  if (soundResource && soundResource->soundContext) soundResource->soundContext->StopSound(soundResource);
}

// Creates the sound once, on pass 0, and passes the parsed tuning on to it. If creation fails the
// pointer stays null, and the other methods then leave the sound alone.
void CFWorldNodeSoundEmitter::PostLoadFixup(CFMode_World* worldPtr, int passNumber) {
  CFWorldNode::PostLoadFixup(worldPtr, passNumber);
  if (passNumber != 0 || !soundCRC || soundResource || !worldPtr || !worldPtr->soundContext) return;
  soundResource =
      worldPtr->soundContext->CreateSoundPositional(0xFFFFFFFFu, soundCRC, 0, transform, masterVolume, 0);
  if (!soundResource) return;
  CFSoundResource* s = soundResource;
  s->soundContext = worldPtr->soundContext;  // the context the emitter starts and stops it through
  s->SetRange(minRange, maxRange);
  s->SetVolume(masterVolume);
  s->minDelay = minDelay;
  s->maxDelay = maxDelay;
  s->repeatCount = repeatCount;
  s->SetPitchShift(minPitchShift, maxPitchShift);
  s->soundFlags.bypassEffects = bypassEffects ? 1 : 0;
  // The static types hand over the position itself, while the tracking types hand over the
  // transform and set the tracking flag. The volume-only types differ from the plain ones just by
  // noDirection.
  switch (positionalType) {
    case EFPOSITIONALSOUNDTYPE_VOLUMEONLY_STATIC:
      s->soundFlags.noDirection = 1;
      if (transform) s->SetPosition(transform->position);
      break;
    case EFPOSITIONALSOUNDTYPE_VOLUMEONLY_TRACKING:
      s->soundFlags.tracking = 1;
      s->soundFlags.noDirection = 1;
      s->SetPosition(transform);
      break;
    case EFPOSITIONALSOUNDTYPE_STATIC:
      if (transform) s->SetPosition(transform->position);
      break;
    case EFPOSITIONALSOUNDTYPE_TRACKING:
      s->soundFlags.tracking = 1;
      s->SetPosition(transform);
      break;
    default:  // 2D: no position
      break;
  }
  // isActive has to match what was really started, because Update acts only when it disagrees with
  // the range test. An emitter out of range here is left for Update to start.
  if (nodeFlags.enabled && IsInListenerRange()) {
    StartSound();
    isActive = 1;
  }
}

// Starts or stops the sound only when the listener crosses maxRange, with isActive remembering the
// side, so a playing sound is not restarted each frame. A positive updateDelay puts the test off:
// at 3, three calls just count down and the fourth tests the range.
void CFWorldNodeSoundEmitter::Update() {
  CFWorldNode::Update();
  if (updateDelay > 0) {
    --updateDelay;
    return;
  }
  if (!soundResource) return;
  if (isActive) {
    if (!IsInListenerRange()) {
      StopSound();
      isActive = 0;
    }
  } else if (IsInListenerRange()) {
    StartSound();
    isActive = 1;
  }
}

// Acts only on a real change of state, found by comparing the argument with nodeFlags.enabled.
// That comparison needs the old flag, so the base call stays last.
void CFWorldNodeSoundEmitter::EnableNode(int isEnabled) {
  if (soundResource) {
    if (nodeFlags.enabled && !isEnabled) {
      StopSound();
      isActive = 0;
    } else if (!nodeFlags.enabled && isEnabled) {
      StartSound();  // at once, near or far: the range tests take over from the next frame
      isActive = 1;
    }
  }
  CFWorldNode::EnableNode(isEnabled);
}

void CFWorldNodeSoundEmitter::PreShutdown(int passNumber) {
  if (passNumber == 0 && soundResource) {
    if (nodeFlags.enabled) StopSound();
    // The emitter gives up its reference here and clears the pointer, so later passes and the
    // destructor don't release it a second time.
    soundResource->Release();
    soundResource = nullptr;
    isActive = 0;
  }
  CFWorldNode::PreShutdown(passNumber);
}

// The route for nodes set up from code instead of a record. The caller supplies the CRC
// ready-made, and the sound still waits for PostLoadFixup.
void CFWorldNodeSoundEmitter::InitialiseFromStructure(void* params) {
  const _TSoundEmitterParams* p = static_cast<const _TSoundEmitterParams*>(params);
  if (!p) return;
  positionalType = PositionalTypeKnown(p->positionalType) ? p->positionalType : EFPOSITIONALSOUNDTYPE_2D;
  soundCRC = p->soundCRC;
  masterVolume = p->masterVolume;
  minRange = p->minRange;
  maxRange = p->maxRange;
  minDelay = p->minDelay;
  maxDelay = p->maxDelay;
  repeatCount = p->repeatCount;
  bypassEffects = p->bypassEffects;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

void CFWorldNodeSoundEmitter::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  // The base data has already been copied by now; a destination of another type simply gets
  // nothing more.
  CFWorldNodeSoundEmitter* dest = dynamic_cast<CFWorldNodeSoundEmitter*>(destPtr);
  if (!dest) return;
  // Everything but the sound: the copy makes its own at fix-up.
  dest->masterVolume = masterVolume;
  dest->minRange = minRange, dest->maxRange = maxRange;
  dest->minDelay = minDelay, dest->maxDelay = maxDelay;
  dest->minPitchShift = minPitchShift, dest->maxPitchShift = maxPitchShift;
  dest->repeatCount = repeatCount;
  dest->bypassEffects = bypassEffects;
  dest->isActive = isActive;
  dest->updateDelay = updateDelay;
  dest->positionalType = positionalType;
  // The CRC is enough for the copy to create its own sound. Copying the resource pointer would
  // have two nodes releasing one reference.
  dest->soundCRC = soundCRC;
}

// --- The audio-stream emitter ----------------------------------------------------------------------

CFWorldNodeAudioStreamEmitter::~CFWorldNodeAudioStreamEmitter() {
  if (streamEmitter && feStreamHandler) feStreamHandler->RemoveStreamEmitter(streamEmitter);
  streamEmitter = nullptr;
}

// Volume, sub-stream and type go into locals first and reach the members only after every check
// has passed. The stream is not opened here; Update does that from the two CRCs.
void CFWorldNodeAudioStreamEmitter::ParseNode(CFMode_World* world) {
  CFWorldNode::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  FNodeRecordReader in(world);
  const int volume = in.Int();
  const int sub = in.Int();
  minRange = in.Float();
  maxRange = in.Float();
  minDelay = in.Float();
  maxDelay = in.Float();
  char stream[kNameChars + 1], group[kNameChars + 1];
  in.Token(stream, sizeof stream);
  in.Token(group, sizeof group);
  const int type = in.Int();
  shareStream = (signed char)in.Int();
  findSharedStream = (signed char)in.Int();
  looping = (signed char)in.Int();
  preservePlayPosition = (signed char)in.Int();
  if (!in.ok) return world->fFailParse("audio stream emitter record cut short or of the wrong token types");
  if (!PositionalTypeKnown(type)) return world->fFailParse("audio stream emitter positional type out of range");
  // The stream handler keeps four sub-streams a stream.
  if (sub < 0 || sub > 3) return world->fFailParse("audio stream emitter sub-stream out of range");
  // Brings the record's 0 to 255 scale to 0 to 1, so 51 becomes 0.2.
  masterVolume = (float)volume / 255.0f;
  subStream = sub;
  positionalType = (EFPositionalSoundType)type;
  streamCRC = stream[0] ? bkStringCRC(stream, 0) : 0;
  groupCRC = group[0] ? bkStringCRC(group, 0) : 0;
  bypassEffects = 0;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

void CFWorldNodeAudioStreamEmitter::Update() {
  CFWorldNode::Update();
  // The emitter is added on the first Update that finds everything in place. If the handler
  // returns none, the pointer stays null and the next Update tries again; once it is set, this
  // method does nothing more than the base update.
  if (streamEmitter || !streamCRC || !groupCRC || !feStreamHandler || !transform) return;
  // The source is the node's own position, so it follows the node.
  streamEmitter = feStreamHandler->AddStreamEmitter((float(*)[3])transform->position, streamCRC, groupCRC,
                                                    (u32)subStream, minRange, maxRange);
  if (!streamEmitter) return;
  _TFStreamEmitter* e = streamEmitter;
  // EnableNode can't reach the emitter before it exists, so the node's current state is carried
  // over here.
  e->flags.enabled = nodeFlags.enabled;
  e->masterVolume = masterVolume;
  e->externalVolume = 1.0f;
  e->flags.shareStream = shareStream ? 1 : 0;
  e->flags.findSharedStream = findSharedStream ? 1 : 0;
  e->flags.looping = looping ? 1 : 0;
  e->flags.preservePlayPosition = preservePlayPosition ? 1 : 0;
  // Static and tracking types are treated alike, since both use the node's live position. The
  // choice is only whether distance affects volume, and whether direction affects pan as well; 2D
  // gets neither.
  switch (positionalType) {
    case EFPOSITIONALSOUNDTYPE_STATIC:
    case EFPOSITIONALSOUNDTYPE_TRACKING:
      e->flags.trackVolume = 1;
      e->flags.trackPan = 1;
      break;
    case EFPOSITIONALSOUNDTYPE_VOLUMEONLY_STATIC:
    case EFPOSITIONALSOUNDTYPE_VOLUMEONLY_TRACKING:
      e->flags.trackVolume = 1;
      e->flags.trackPan = 0;
      break;
    default:
      e->flags.trackVolume = 0;
      e->flags.trackPan = 0;
      break;
  }
}

void CFWorldNodeAudioStreamEmitter::EnableNode(int isEnabled) {
  if (streamEmitter) streamEmitter->flags.enabled = isEnabled ? 1 : 0;
  CFWorldNode::EnableNode(isEnabled);
}

void CFWorldNodeAudioStreamEmitter::PreShutdown(int passNumber) {
  // The handler is tested separately, so the pointer is cleared even when the handler has already
  // gone.
  if (passNumber == 0 && streamEmitter) {
    if (feStreamHandler) feStreamHandler->RemoveStreamEmitter(streamEmitter);
    streamEmitter = nullptr;
  }
  CFWorldNode::PreShutdown(passNumber);
}

// Takes only the type and the two CRCs; volume, ranges, sub-stream and flags keep the values the
// node already has.
void CFWorldNodeAudioStreamEmitter::InitialiseFromStructure(void* params) {
  const _TAudioStreamEmitterParams* p = static_cast<const _TAudioStreamEmitterParams*>(params);
  if (!p) return;
  positionalType = PositionalTypeKnown(p->positionalType) ? p->positionalType : EFPOSITIONALSOUNDTYPE_2D;
  streamCRC = p->streamCRC;
  groupCRC = p->groupCRC;
  SetPollingFlags(FWORLDPOLLFLAG_UPDATE, FWORLDPOLLFLAG_UPDATE);
}

void CFWorldNodeAudioStreamEmitter::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNode::fReplicateNodeData(destPtr);
  CFWorldNodeAudioStreamEmitter* dest = dynamic_cast<CFWorldNodeAudioStreamEmitter*>(destPtr);
  if (!dest) return;
  // The live stream emitter is left out, since it belongs to this node and is removed by it. The
  // copy adds its own from the CRCs in its first Update.
  dest->masterVolume = masterVolume;
  dest->subStream = subStream;
  dest->minRange = minRange, dest->maxRange = maxRange;
  dest->minDelay = minDelay, dest->maxDelay = maxDelay;
  dest->bypassEffects = bypassEffects;
  dest->positionalType = positionalType;
  dest->streamCRC = streamCRC;
  dest->groupCRC = groupCRC;
  // The copy's sharing, looping and play-position flags start clear.
  dest->shareStream = dest->findSharedStream = dest->looping = dest->preservePlayPosition = 0;
}
