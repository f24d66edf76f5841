// Sound banks ("SBNK") and their patches ("SPAT"): part-list patches (samples with their own level,
// pitch and pan, random variation, envelopes and oscillators) and sequences (tracks of timed
// segments that fire other patches at random); the tables of playing part and sequence entries,
// play ids, the public patch interface, and the per-frame engine that runs them.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"
#include "bSound/wave.h"

struct _TBSoundPatch;

/// An envelope: nodes of (normalised time, value) and a low-frequency oscillator.
struct _TBSoundEnvelope {
  float lfoFrequency;
  float lfoAmplitude;
  TBPtr32<float> nodesPtr;
  float lfoDelay;
  u16 flags;  // low byte the waveform; 0x100 invert phase, 0x200 invert, 0x400 rectify, 0x800 LFO, 0x1000 envelope
  u8 numNodes;
  u8 pad;
};
static_assert(sizeof(_TBSoundEnvelope) == 20, "envelopes are 20 bytes");

struct _TBSoundPart {
  union {
    u32 sampleCRC;
    TBPtr32<_TBSample> samplePtr;
  };
  TBPtr32<_TBSoundEnvelope> envelopeVolume;
  TBPtr32<_TBSoundEnvelope> envelopePitch;
  TBPtr32<_TBSoundEnvelope> envelopePan;
  s16 masterVolume;
  s16 masterPitch;  // tenths of a semitone
  s16 masterPan;
  u16 flags;
  u8 varyVolume, varyPitch, varyPan;
  u8 varyVolumeFlags, varyPitchFlags, varyPanFlags;
  s16 pitchRange;
  float baseDurationMS;
  u32 baseFrequency;
};
static_assert(sizeof(_TBSoundPart) == 40, "parts are 40 bytes");

/// A patch reference: 8 bytes, then numRefs patch pointers.
struct _TBSoundPatchRef {
  float delay;
  s16 numRandomDummies;
  s16 numRefs;
  TBPtr32<_TBSoundPatch>* refs() { return (TBPtr32<_TBSoundPatch>*)(this + 1); }
  _TBSoundPatchRef* next() { return (_TBSoundPatchRef*)((u8*)(this + 1) + 4 * (size_t)(numRefs > 0 ? numRefs : 0)); }
};
static_assert(sizeof(_TBSoundPatchRef) == 8, "patch references start with 8 bytes");

struct _TBSoundSegment {
  float startTime;
  s32 numPatchRefs;
  TBPtr32<_TBSoundPatchRef> data;
  float minDelay;
  float maxDelay;
};
static_assert(sizeof(_TBSoundSegment) == 20, "segments are 20 bytes");

struct _TBSoundTrack {
  TBPtr32<_TBSoundSegment> segments;
  s32 numSegments;
  float startTime;
  s16 masterVolume;
  s16 pad0;
};
static_assert(sizeof(_TBSoundTrack) == 16, "tracks are 16 bytes");

enum ESOUNDPATCHPOLYMODE {
  SOUNDPATCHPOLYMODE_ALLOW = 0,
  SOUNDPATCHPOLYMODE_IGNORE = 1,
  SOUNDPATCHPOLYMODE_EXCLUSIVE = 2,
  SOUNDPATCHPOLYMODE_GROUPIGNORE = 3,
  SOUNDPATCHPOLYMODE_GROUPEXCLUSIVE = 4
};

#define BSOUNDPATCHFLAG_NOEFFECTS 0x100

struct _TBSoundPatch {
  _TBResourceInfo resInfo;
  u16 activeCount;
  u16 isSequence;
  union {
    TBPtr32<_TBSoundPart> parts;
    TBPtr32<_TBSoundTrack> tracks;
  };
  s32 numParts;  // or tracks
  u32 flags;
  u16 polyMode;
  u16 priority;
};
static_assert(sizeof(_TBSoundPatch) == 52, "patches are 52 bytes");

struct _TBSoundBank {
  _TBResourceInfo resInfo;  // pad1: 1 for a heap copy
  u32 totalSize;
  s32 numPatches;
  s32 numParts;
  s32 numEnvelopes;
  TBPtr32<_TBSoundPatch> patchList;
  TBPtr32<_TBSoundPart> partList;
  TBPtr32<_TBSoundEnvelope> envelopeList;
  TBPtr32<float> nodeCoordList;
};
static_assert(sizeof(_TBSoundBank) == 64, "the bank header is 64 bytes");

enum BSPATCHSTATUS {
  BSPATCHSTATUS_STOPPED = 0,
  BSPATCHSTATUS_PENDING = 1,
  BSPATCHSTATUS_PLAYING = 2,
  BSPATCHSTATUS_PAUSED = 3,
  BSPATCHSTATUS_ENDING = 4
};

struct _TBSoundPatch3dInfo {
  float position[4];
  float* positionPtr;
  float minDistance, maxDistance;
  u32 flags;
  int volume;
  int frequency;
  int type;  // 0 plain, 1 positional, 2 tracking
  float minPitchShift, maxPitchShift;
  TBSoundTrackingCallback callback;
  void* context;
};

struct _TBSoundPatchUserParams {
  u16 flags;
  float userLfoLevel[3];
  float userLfoFrequency[3];
  float userEnvLevel[3];
};

#define BSPARTFLAG_VOLUMEENVELOPE 0x2
#define BSPARTFLAG_VOLUMELFO 0x4
#define BSPARTFLAG_PITCHENVELOPE 0x8
#define BSPARTFLAG_PITCHLFO 0x10
#define BSPARTFLAG_PANENVELOPE 0x20
#define BSPARTFLAG_PANLFO 0x40

struct _TBSoundPartInstance {
  _TBSoundPatch3dInfo info3d;
  float startTime, lastUpdateTime, elapsedTimeReal, elapsedTimeVirtual, relativeTime;
  u32 initialFrequency;
  int initialVolume;
  int initialPan;
  u32 curFrequency;
  u32 curVolume;
  int curPan;
  int userVolume, userPan, userFrequency, userFlags;
  u32 lastFrequency;
  float userPitchShift;
  u32 handle;
  BSPATCHSTATUS state;
  BSPATCHSTATUS prevState;
  _TBSoundPart* part;
  _TBSoundPatch* patch;
  int* refCount;
  int flags;
  _TBSample* sample;
  int channelID;
  _TBSoundPatchUserParams userParams;
  int positionalPan;  // a positional part's pan from its start or its range, before the part's own
};

struct _TBSoundTrackInstance {
  _TBSoundTrack* track;
  _TBSoundSegment* segment;
  int segmentNum;
  int refCount;
  int peakCount;
  float startTime, lastUpdateTime, curElapsedTime, prevElapsedTime;
  float segmentDelay;
  int active;
};

#define BSMAXSEQUENCETRACKS 64
#define BSMAXPLAYINGPARTS 48
#define BSMAXPLAYINGSEQUENCES 32

struct _TBSoundSequenceInstance {
  float startTime, lastUpdateTime, curElapsedTime, prevElapsedTime;
  u32 handle;
  BSPATCHSTATUS state;
  BSPATCHSTATUS prevState;
  _TBSoundPatch* sequence;
  _TBSoundTrackInstance tracks[BSMAXSEQUENCETRACKS];
  _TBSoundPatch3dInfo info3d;
  int userVolume, userPan, userFrequency, userFlags;
  float userPitchShift;
};

extern u32 bSoundPartHandle;
extern _TBSoundPartInstance bPlayingParts[BSMAXPLAYINGPARTS];
extern int bNumPlayingParts;
extern _TBSoundSequenceInstance bPlayingSequences[BSMAXPLAYINGSEQUENCES];
extern int bNumPlayingSequences;

// --- banks ---
/// The "SBNK" loader: registers the bank's patches; NULL when missing or malformed (logged).
_TBSoundBank* bLoadSoundBankByCRC(_TBPackageIndex* index, u32 crc);
void bDeleteSoundBank(_TBSoundBank* bank);

// --- plays (play ids: 0 is none) ---
u32 bsPlaySoundPatch(_TBSoundPatch* patch, int volume, int pan, int frequency, u32 flags, _TBSoundPatch3dInfo* info3d,
                     int* refCount);
u32 bsPlayPositionalSoundPatch(_TBSoundPatch* patch, float* pos, int volume, int frequency, u32 flags, float minDistance,
                               float maxDistance, int* refCount);
u32 bsPlayTrackingSoundPatch(_TBSoundPatch* patch, float* pos, int volume, int frequency, u32 flags,
                             TBSoundTrackingCallback callback, void* context, float minDistance, float maxDistance,
                             int* refCount);
/// Instances stopped; id 0 stops every patch.
int bsStopSoundPatch(u32 id);
int bsStopAllSoundPatches();
/// Instances changed; id 0 is every patch.
int bsPauseSoundPatch(u32 id, int pause);
int bsPauseAllSoundPatches(int pause);
/// STOPPED, PLAYING or PAUSED.
BSPATCHSTATUS bsGetSoundPatchIDStatus(u32 id);
int bsSetPatchRange(u32 id, float minDistance, float maxDistance);
int bsSetPatchPitchShift(u32 id, float minPitchShift, float maxPitchShift);
int bsSetPatchPitchShift(u32 id, float pitchShift);
int bsSetPatchVolume(u32 id, int volume);

/// A sample is going: the part entries playing it stop and the patches' parts lose it.
void bSoundPatchesForgetSample(const _TBSample* sample);
/// Memory [from, to) of a bank is going: its plays stop and other banks' sequences lose their
/// references into it.
void bSoundPatchesForgetRange(const void* from, const void* to);

// --- the engine ---
/// Runs sequences and parts at the sound clock's milliseconds; the part entries updated.
int bUpdateSoundPatches(u32 milliseconds);
void bInitPartInstance(_TBSoundPartInstance* entry, _TBSoundPart* part);
int bEvaluateSoundEnvelope(_TBSoundPartInstance* entry, float milliseconds, int paramType);
int bAllowPatchPlay(_TBSoundPartInstance* entry);
int bFindChannelToCull(_TBSoundPartInstance* entry);
int bInitPatchPart(_TBSoundPartInstance* entry);
int bStartPatchPart(_TBSoundPartInstance* entry);
int bUpdatePatchPart(_TBSoundPartInstance* entry);
int bStopPatchPart(_TBSoundPartInstance* entry);
int bPausePatchPart(_TBSoundPartInstance* entry);
int bUnpausePatchPart(_TBSoundPartInstance* entry);
