// The DSP mixer's voices: 64 voices with priorities, each playing DSP-ADPCM, 16-bit or 8-bit PCM
// from auxiliary RAM through an interpolating sample-rate converter, mixed once per audio frame
// (5 ms) at the audio interface's rate into the main, aux A and aux B buses. Each frame, under the
// interrupt lock, the registered callback runs first and then the voices are mixed; the aux
// callbacks process their buses, which are then added to the output. The frames ride on the
// audio interface's DMA, so headless they follow the virtual clock.
//
// Voice addresses count in the format's units (ADPCM nibbles, 16-bit words, bytes), each split
// into a high and a low 16-bit half. A voice without the loop flag stops itself (state 0) once it
// has played its end address; a looping voice goes on at its loop address, an ADPCM one with its
// loop state. The voice's current address is kept up to date in its parameter block.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AX_MAX_VOICES 64
#define AX_PRIORITY_FREE 0
#define AX_PRIORITY_MAX 31

#define AX_PB_STATE_STOP 0
#define AX_PB_STATE_RUN 1

#define AX_PB_FORMAT_ADPCM 0
#define AX_PB_FORMAT_PCM16 10
#define AX_PB_FORMAT_PCM8 25

#define AX_SRC_TYPE_NONE 0
#define AX_SRC_TYPE_LINEAR 1

#define AX_MODE_STEREO 0
#define AX_MODE_SURROUND 1
#define AX_MODE_DPL2 2

typedef struct AXPBADDR {
  u16 loopFlag;
  u16 format;
  u16 loopAddressHi, loopAddressLo;
  u16 endAddressHi, endAddressLo;
  u16 currentAddressHi, currentAddressLo;
} AXPBADDR;

/// The ADPCM decoder state: 8 coefficient pairs, gain, predictor and scale, two history samples.
typedef struct AXPBADPCM {
  u16 a[8][2];
  u16 gain;
  u16 pred_scale;
  u16 yn1;
  u16 yn2;
} AXPBADPCM;

/// The ADPCM state a looping voice takes on at its loop address.
typedef struct AXPBADPCMLOOP {
  u16 loop_pred_scale;
  u16 loop_yn1;
  u16 loop_yn2;
} AXPBADPCMLOOP;

/// The sample-rate converter: the 16.16 ratio of source to output rate, the position between two
/// source samples, the last samples.
typedef struct AXPBSRC {
  u16 ratioHi, ratioLo;
  u16 currentAddressFrac;
  u16 last_samples[4];
} AXPBSRC;

typedef struct AXPB {
  u16 state;
  u16 srcSelect;
  AXPBADDR addr;
  AXPBADPCM adpcm;
  AXPBSRC src;
  AXPBADPCMLOOP adpcmLoop;
} AXPB;

typedef struct AXVPB AXVPB;
/// Called (at interrupt level) when a voice is taken away for one of higher priority.
typedef void (*AXVoiceCallback)(void* voice);

struct AXVPB {
  u32 index;     // 0..63
  u32 priority;  // AX_PRIORITY_FREE for a free voice
  AXVoiceCallback callback;
  u32 userContext;
  AXPB pb;
};

typedef void (*AXUserCallback)(void);

/// The buses handed to an aux callback: `samples` 32-bit samples per bus, changed in place into
/// what is added to the output.
typedef struct AXAUX_BUFFERS {
  s32* left;
  s32* right;
  s32* surround;
  u32 samples;
} AXAUX_BUFFERS;
/// data is an AXAUX_BUFFERS.
typedef void (*AXAuxCallback)(void* data, void* context);

/// Starts the mixer (and the audio interface when it is not started): every voice free, frames
/// running; later calls do nothing.
void AXInit(void);
/// Stops the frames and frees every voice.
void AXQuit(void);
BOOL AXIsInit(void);

/// A free voice, or when none is free the lowest-priority voice below `priority`, whose drop
/// callback runs first; NULL when every voice has at least that priority. The voice is stopped
/// and cleared.
AXVPB* AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
void AXFreeVoice(AXVPB* voice);
void AXSetVoicePriority(AXVPB* voice, u32 priority);

void AXSetVoiceState(AXVPB* voice, u16 state);
void AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);
void AXSetVoiceSrcType(AXVPB* voice, u32 type);
void AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
/// The ratio of source to output rate as a float (0 to 8).
void AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio);
void AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void AXSetVoiceAdpcmLoop(AXVPB* voice, const AXPBADPCMLOOP* loop);

/// The frame callback, run before the voices are mixed; returns the one registered before.
AXUserCallback AXRegisterCallback(AXUserCallback callback);
void AXRegisterAuxACallback(AXAuxCallback callback, void* context);
void AXRegisterAuxBCallback(AXAuxCallback callback, void* context);
void AXGetAuxACallback(AXAuxCallback* callback, void** context);

/// AX_MODE_STEREO, AX_MODE_SURROUND or AX_MODE_DPL2 (mixed down to stereo on this host).
void AXSetMode(u32 mode);
u32 AXGetMode(void);

// --- articulation (recorded only: this system pans and levels its voices itself) --------------------
void AXARTInit(void);
void AXARTQuit(void);
void AXARTServiceSounds(void);
void AXARTSet3DDopplerScale(f32 scale);
void AXARTSet3DDistanceScale(f32 scale);

#ifdef __cplusplus
}
#endif
