// Audio streams: the "ASTR" record and the package's "__audiostreamarray__", and their playback.
// The audio stays in the package file; it is read block by block through the background loader's
// two audio channels into a main-RAM staging buffer of two halves, and copied into a ring of two
// halves per channel in auxiliary RAM that looping voices play. At most two streams play at once.
//
// Disc layout of the audio, from byte pakOffset x pauSize of the package file: block k at
// k x S x b, holding the S sub-streams one after another, each channel 0's b / C bytes then channel
// 1's. The last block is short: it holds each sub-stream's tail one after another, a tail being the
// remaining packets' bytes rounded up to 2048, with channel c's part at c x tail / C inside it.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"
#include "bSound/aram.h"
#include "bSound/wave.h"

struct _TBPackageIndex;
struct _TBEventClient;
struct _TBFileHandleType;

enum EBSoundStreamType {
  EBSOUNDSTREAMTYPE_ADPCM = 0,
  EBSOUNDSTREAMTYPE_WMA = 1,
  EBSOUNDSTREAMTYPE_SURROUND_51_AC3 = 2,
  EBSOUNDSTREAMTYPE_SURROUND_51_ADPCM = 3,
};

enum EBSoundStreamStatus {
  EBSOUNDSTREAMSTATUS_IDLE = 0,
  EBSOUNDSTREAMSTATUS_PLAYING = 1,
  EBSOUNDSTREAMSTATUS_PAUSED = 2,
  EBSOUNDSTREAMSTATUS_PRELOADING = 3,
};

enum EBSoundStreamCallbackReason {
  BAUDIOSTREAM_PRESEEK_FINISHED = 0,
  BAUDIOSTREAM_FINISHED = 1,
  BAUDIOSTREAM_LOOPED = 2,
  BAUDIOSTREAM_MARKER = 3,
  BAUDIOSTREAM_3DPOSITION = 4,
};

// Working flags.
#define BSTREAMFLAG_LOOP 0x1
#define BSTREAMFLAG_STEREO 0x2
#define BSTREAMFLAG_CALLERDATA 0x8
#define BSTREAMFLAG_PAUSED 0x10
#define BSTREAMFLAG_PRESEEK 0x20
#define BSTREAMFLAG_LONGMARKERS 0x200
#define BSTREAMFLAG_DELETED 0x400000
#define BSTREAMFLAG_ARRAY 0x800000
#define BSTREAMFLAG_LOOPED 0x4000000
#define BSTREAMFLAG_STOPPING 0x10000000
#define BSTREAMFLAG_READFAILED 0x20000000

#define BNOOFAUDIOSTREAMS 2
#define BAUDIOSTREAM_MAXSUBSTREAMS 4

struct _TBAudioStream;
typedef void (*TBAudioStreamCallback)(_TBAudioStream* stream, EBSoundStreamCallbackReason reason, void* data,
                                      void* context);

/// A short marker (8 bytes) and a long one (64 bytes).
struct _TBAudioStreamMarker {
  float time;  // milliseconds
  u32 crc;
};
struct _TBAudioStreamMarkerEx {
  float time;
  u32 crc;
  char name[56];
};
static_assert(sizeof(_TBAudioStreamMarker) == 8 && sizeof(_TBAudioStreamMarkerEx) == 64, "marker records");

/// One sub-stream's voices and ring blocks, one per channel.
struct _TBAudioStreamBuffer {
  AXVPB* sample[2];
  _TARAMBlock* aram[2];
};

/// The stream record (big-endian in the file, host order once loaded).
struct _TBAudioStream {
  _TBResourceInfo resInfo;
  s32 noofSamples;
  s32 originalFrequency;
  s32 bitDepth;
  u32 originalFlags;
  s32 groupId;
  TBPtr32<_TBPackageIndex> package;
  u32 pakOffset;
  TBPtr32<u8> data;
  TBPtr32<_TBAudioStreamBuffer> soundBuffer[4];
  s32 volume[4];
  s32 pan[4];
  s32 noofStreams;
  u32 startPlaybackOffset;
  s32 noofBlocks;
  s32 nextBlock;
  s32 nextWritePos;
  TBPtr32<_TBEventClient> backgroundDMAEvent;
  s32 noofChannels;
  s32 adpcmPacketsRead;
  s32 type;
  TBPtr32<_TBEventClient> backgroundLoadEvent;
  TBPtr32<_TBFileHandleType> backgroundLoadHandle;
  s32 backgroundChannel;
  u32 loading;
  volatile s32 status;
  volatile s32 loadsPending;
  float durationMs;
  s32 frequency;
  volatile u32 flags;
  u32 callback;  // the TBAudioStreamCallback's 32-bit address
  TBPtr32<void> context;
  u32 noofMarkers;
  TBPtr32<s32> markers;
  s32 streamNumber;
  s32 nextPlayBuffer;
  s32 lastDecodeBuffer;
  s32 nextDecodeWritePos;
  s32 noofAdpcmPackets;
  s32 noofActualSamples;
  TBPtr32<u8> markersEx;
  u32 noofMarkersEx;
  float prevCursorPos;
  float cursorPos;
  TBPtr32<_TBADPCMHeader> adpcmHeader[4][2];
};
static_assert(sizeof(_TBAudioStream) == 272, "the stream record is 272 bytes");

extern _TBAudioStream* bActiveAudioStream[BNOOFAUDIOSTREAMS];
extern int bNoofActiveAudioStreams;
extern int bGlobalStreamVolume;
extern const char* const bAudioBkgLoadEventName[BNOOFAUDIOSTREAMS];
extern const char* const bAudioBkgDMAEventName[BNOOFAUDIOSTREAMS];
extern const char bStreamArrayName[];

/// No active streams; creates the four events. 1.
int bInitSpecificMusic();
/// Stops the streams and deletes the events.
void bShutdownSpecificMusic();
/// The "ASTR" loader: NULL when missing or malformed (logged).
_TBAudioStream* bLoadAudioStreamRecord(_TBPackageIndex* index, u32 crc);
/// Registers the records of the package's "__audiostreamarray__"; their number (0: none, or refused).
int bLoadAudioStreamArray(_TBPackageIndex* index);
void bDeleteAudioStreamRecord(_TBAudioStream* stream);

/// Starts the stream (flags: 0x1 toggles the recorded looping, 0x20 pre-seek). 1, or 0 when it
/// cannot start (the stream is then idle).
int bsPlayAudioStream(_TBAudioStream* stream, u32 flags, u32 volume, int pan, u32 frequency,
                      TBAudioStreamCallback callback, void* context, int startSamplePos);
void bsStopAudioStream(_TBAudioStream* stream);
void bStopAllAudioStreams();
/// Volume 0..255 and pan -255..255 of a sub-stream (-1: every one). 0 when nothing plays.
int bsSetAudioStreamVolume(_TBAudioStream* stream, u32 volume, int pan, int subStream);
/// 0: the recorded rate; otherwise clamped to 8000..48000. 1.
int bsSetAudioStreamFrequency(_TBAudioStream* stream, u32 frequency);
/// 16 pauses a playing stream, 1 sets looping. 1.
int bsSetAudioStreamFlags(_TBAudioStream* stream, u32 flags);
/// 16 resumes a paused stream, 1 clears looping. 1.
int bsClearAudioStreamFlags(_TBAudioStream* stream, u32 flags);
/// The caller's staging buffer (NULL: the stream's own again). 0 for a NULL stream or a heap block
/// smaller than the staging size.
int bsSetAudioStreamData(_TBAudioStream* stream, void* data);
void bsFreeAudioStreamData(_TBAudioStream* stream);
/// Per frame: refills, stops ended streams, moves the cursors and reports markers.
void bUpdateMusic();

/// Sizes of a record: block bytes per sub-stream and staging bytes.
u32 bAudioStreamBlockSize(const _TBAudioStream* stream);
u32 bAudioStreamStagingSize(const _TBAudioStream* stream);
