// The wave layer: the sample resource "SAMP" and its upload into auxiliary RAM, the 56 sample
// channels over the mixer's voices (stop, pause, level, pan, frequency, status), plain, positional
// and tracking plays with their play flags, the distance model and the listener, the global sample
// volume, the sound mode and the global reverb.
//
// Levels are 0..255, pans -255 (left) .. 255 (right), frequencies in Hz (0: the sample's own),
// pitch shifts in semitones. Plays return the channel, -1 on failure and -2 when a positional
// sound would start inaudible. Every operation that touches a channel's voice runs with
// interrupts disabled, so that the mixer's drop callback cannot clear the voice half-way.
#pragma once
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"
#include "bSound/aram.h"
#include "sdk/ax.h"
#include "sdk/axfx.h"

struct _TBPackageIndex;

enum EBSoundMode { BSSOUNDMODE_MONO = 0, BSSOUNDMODE_STEREO = 1, BSSOUNDMODE_SURROUND = 2, BSSOUNDMODE_NOOF = 3 };
enum EBSoundChannelStatus { BSCHSTATUS_IDLE = 0, BSCHSTATUS_PLAYING = 1, BSCHSTATUS_PAUSED = 2 };

enum EBReverbType {
  BSREVERBTYPE_NONE = 0,
  BSREVERBTYPE_DEFAULT,
  BSREVERBTYPE_GENERIC,
  BSREVERBTYPE_ROOM,
  BSREVERBTYPE_STUDIO_A,
  BSREVERBTYPE_STUDIO_B,
  BSREVERBTYPE_STUDIO_C,
  BSREVERBTYPE_HALL,
  BSREVERBTYPE_SPACE,
  BSREVERBTYPE_ECHO,
  BSREVERBTYPE_DELAY,
  BSREVERBTYPE_PIPE,
  BSREVERBTYPE_PADDEDCELL,
  BSREVERBTYPE_BATHROOM,
  BSREVERBTYPE_LIVINGROOM,
  BSREVERBTYPE_STONEROOM,
  BSREVERBTYPE_AUDITORIUM,
  BSREVERBTYPE_CONCERTHALL,
  BSREVERBTYPE_CAVE,
  BSREVERBTYPE_ARENA,
  BSREVERBTYPE_HANGAR,
  BSREVERBTYPE_HALLWAY,
  BSREVERBTYPE_CARPETEDHALLWAY,
  BSREVERBTYPE_STONECORRIDOR,
  BSREVERBTYPE_ALLEY,
  BSREVERBTYPE_FOREST,
  BSREVERBTYPE_CITY,
  BSREVERBTYPE_MOUNTAINS,
  BSREVERBTYPE_QUARRY,
  BSREVERBTYPE_PLAIN,
  BSREVERBTYPE_PARKINGLOT,
  BSREVERBTYPE_SEWERPIPE,
  BSREVERBTYPE_UNDERWATER,
  BSREVERBTYPE_SMALLROOM,
  BSREVERBTYPE_MEDIUMROOM,
  BSREVERBTYPE_LARGEROOM,
  BSREVERBTYPE_MEDIUMHALL,
  BSREVERBTYPE_LARGEHALL,
  BSREVERBTYPE_PLATE,
  BSREVERBTYPE_CUSTOM,
  BSREVERBTYPE_MAX
};

// Play flags.
#define BSPLAYFLAG_STOPSAMESAMPLE 0x1
#define BSPLAYFLAG_NOTIFPLAYING 0x2
#define BSPLAYFLAG_STOPSAMEGROUP 0x4
#define BSPLAYFLAG_NOTIFGROUPPLAYING 0x8
#define BSPLAYFLAG_LOOPING 0x10
#define BSPLAYFLAG_FORCELOOPON 0x20
#define BSPLAYFLAG_FORCELOOPOFF 0x40
#define BSPLAYFLAG_KEEPCHANNEL 0x100
#define BSPLAYFLAG_NOEFFECTS 0x200
#define BSPLAYFLAG_VOLUMEONLY 0x400
#define BSPLAYFLAG_LOOPTOEND 0x10000000

// Channel marks.
#define BSCHFLAG_TRACKING 0x2
#define BSCHFLAG_PATCHPART 0x8
#define BSCHFLAG_VOLUMEONLY 0x10

#define BSAMPLEFORMAT_ADPCM AX_PB_FORMAT_ADPCM
#define BSAMPLEFORMAT_PCM16 AX_PB_FORMAT_PCM16
#define BSAMPLEFORMAT_PCM8 AX_PB_FORMAT_PCM8

#define BNOOFSOUNDCHANNELS 64
inline constexpr int noofSampleChannels = 56;

struct TBSoundInfo {
  int valid;
  int support3DSound;
  EBSoundMode soundMode;
  int DSPRate;
};

/// The sample file's ADPCM header (big-endian on disc, host order once loaded).
struct _TBADPCMHeader {
  u32 num_samples;
  u32 num_adpcm_nibbles;
  u32 sample_rate;
  u16 loop_flag;
  u16 format;
  u32 sa;
  u32 ea;
  u32 ca;
  s16 coef[16];
  u16 gain;
  u16 ps;
  s16 yn1;
  s16 yn2;
  u16 lps;
  s16 lyn1;
  s16 lyn2;
  u8 pad[22];
};
static_assert(sizeof(_TBADPCMHeader) == 96, "the ADPCM header is 96 bytes");

/// The sample file's header.
struct _TBSampleFileHeader {
  s32 noofSamples;
  s32 frequency;
  u16 bitDepth;
  u16 noofChannels;
  u32 flags;
  s32 groupId;
  u32 encoded;
  u32 pad2;
  u32 pad3;
};
static_assert(sizeof(_TBSampleFileHeader) == 32, "the sample header is 32 bytes");

struct _TBSampleHAL {
  _TARAMBlock* aramBlock;
  u32 sampleLength;
  u32 dataLength;
  u32 format;
  _TBADPCMHeader* adpcmHeader;
  volatile int uploadComplete;
  u8* ownedFile;  // the file read into a block of its own, freed once uploaded
};

struct _TBSample {
  _TBResourceInfo resInfo;
  s32 frequency;
  u32 playbackFlags;
  u8 noofChannels;
  _TBSampleHAL hal;
};

typedef void (*TBSoundTrackingCallback)(float* position, int, void* context);

struct _TBSoundChannelInfoHAL {
  AXVPB* soundBuffer;
};

struct _TBSoundChannelInfo {
  float position[4];
  float oldPosition[4];
  EBSoundChannelStatus status;
  _TBSample* sample;
  float* positionPtr;
  TBSoundTrackingCallback trackingCallback;
  void* trackingContext;
  u32 flags;
  u16 volume;
  u16 clientVolume;
  u16 positionalFactor;
  s16 pan;
  float minPitchShift, maxPitchShift;
  int frequency;
  int actualFrequency;
  float maxSoundDistance, minSoundDistance;
  u32 playFlags;
  u64 timeStarted;
  _TBSoundChannelInfoHAL hal;
};

struct TBGlobalReverbSetting {
  int reverbType;
  int level;
  int delay;
  int feedback;
};

struct TBGCReverbParams {
  float time, preDelay, damping, coloration, mix;
};

extern TBSoundInfo bSoundInfo;
extern _TBSoundChannelInfo bSoundChannel[BNOOFSOUNDCHANNELS];
extern const int bByteToDecibelLUT[256];
/// The same table under the name the volume conversions use.
extern const int (&bLinearToMillibelsLUT)[256];
extern const float pitchShiftLookups[49];
extern const TBGCReverbParams reverbParams[39];
extern int bGlobalSampleVolume;
extern int bGlobalReverbInitialised, bGlobalReverbEnabled, bGlobalReverbType, bGlobalReverbLevel;
extern TBGlobalReverbSetting bGlobalReverbSetting;
extern AXFX_REVERBSTD globalReverb;
extern AXFX_REVERBHI_DPL2 globalReverbPL2;
extern float soundRange;
extern float bSoundListenerPosition[4];
extern float bSoundListenerOrientation[4][4];
extern float bSoundListenerMatrix[4][4];
extern int bAutoListener;

// --- the platform wave layer ---
/// Brings the mixer up (rate from the init flags, mode, callback, "_WaveDMA"). 1.
int bInitSpecificWave();
void bShutdownSpecificWave();
/// The sound library's generic layer: clears the channel table and the patch tables. 1.
int bInitGenericWave();
void bShutdownGenericWave();
void bAXCallback();
void WaveDMACompleteCallback(const char* name, const char* parms, void* data, void* context);
void bDropVoiceCallback(void* voice);

// --- channels (internal: no range check) ---
void bStopChannel(int channel);
void bUpdateSoundChannelStatus(int channel);
void bPauseChannel(int channel, int pauseStatus);
void bUpdateChannelVolume(int channel);
void bSetChannelFrequency(int channel, int frequency);
/// The mixer input (tenths of a decibel) of a level at the global sample volume.
int bSoundMixerInput(int level);
/// The mixer pan of a pan in the current mode.
int bSoundMixerPan(int pan);
/// The aux A send at the current reverb level, -904 with the reverb off.
int bSoundReverbSend();

// --- channels (public: a channel outside 0..55 is ignored, 0 returned) ---
void bsStopChannel(int channel);
void bsStopAllChannels();
void bsPauseChannel(int channel, int pauseState);
void bsPauseAllChannels(int pauseState);
void bsSetChannelVolume(int channel, int volume);
void bsSetChannelPan(int channel, int pan);
void bsSetChannelFrequency(int channel, int frequency);
int bsGetChannelFrequency(int channel);
EBSoundChannelStatus bsGetChannelStatus(int channel);
void bsSetGlobalSampleVolume(int volume);

// --- sound mode and reverb ---
/// 1, or 0 for a mode outside 0..2.
int bsSetSoundMode(EBSoundMode mode);
/// A type outside 0..38 is refused (logged) and the current parameters stay.
void bsEnableGlobalReverb(TBGlobalReverbSetting* setting);
void bsDisableGlobalReverb();
void bsSetGlobalReverbLevel(int level);
void bsGetGlobalReverb(TBGlobalReverbSetting* out);
void* bAXFXAllocHook(u32 size);
void bAXFXFreeHook(void* block);

// --- samples ---
/// The "SAMP" loader: NULL when the sound layer is down, the file is missing or malformed (logged).
_TBSample* bLoadSampleByCRC(_TBPackageIndex* index, u32 crc);
/// Waits for the sample's upload, stops its channels and frees it.
void bDeleteSample(_TBSample* sample);
/// Starts a voice for the sample on the channel. 1, or 0 when it cannot.
int bPlaySample(_TBSample* sample, int volume, int pan, int frequency, u32 flags, int channel);
u32 CombineFlags(_TBSample* sample, u32 flags);
int ProcessPlaybackFlags(_TBSample* sample, u32 flags);
int FindIdleChannel(_TBSample* sample, u32 flags);

int bsPlaySample(_TBSample* sample, int volume, int pan, int frequency, u32 flags);
int bsPlayPositionalSample(_TBSample* sample, float* pos, int volume, int frequency, u32 flags, float minDistance,
                           float maxDistance);
int bsPlayTrackingSample(_TBSample* sample, float* pos, int volume, int frequency, u32 flags,
                         TBSoundTrackingCallback callback, void* context, float minDistance, float maxDistance);
int bsPlaySampleOnChannel(int channel, _TBSample* sample, int volume, int pan, int frequency, u32 flags);
int bsPlayPositionalSampleOnChannel(int channel, _TBSample* sample, float* pos, int volume, int frequency, u32 flags,
                                    float minDistance, float maxDistance);
int bsPlayTrackingSampleOnChannel(int channel, _TBSample* sample, float* pos, int volume, int frequency, u32 flags,
                                  TBSoundTrackingCallback callback, void* context, float minDistance,
                                  float maxDistance);
/// Stops every channel playing the sample; the number that were active.
int bsStopSample(const _TBSample* sample);
void bsSetChannelRange(int channel, float minDistance, float maxDistance);
void bsSetChannelPitchShift(int channel, float minPitchShift, float maxPitchShift);
/// A world-to-listener matrix, or NULL to follow the display's view.
void bsSetListener(float (*matrix)[4]);
void bsUpdate();
/// The volume (0..255) and pan of a position; returns the normalised distance t.
float CalculatePositionalVolumes(float* pos, int* volume, int* pan, float minDistance, float maxDistance);
float bSoundPatchShiftPitch(float frequency, float shiftBy);
