// Per-voice mixing of the DSP mixer: an input level and a fader in tenths of a decibel (-904 and
// below is silence, -1000 the usual "off"), a pan 0 (left) to 127 (right) with constant power and
// 64 the centre, a surround pan, and the aux A and aux B sends in the same unit. Settings change
// at once in the channel's record and reach the voice at the next MIXUpdateSettings (each frame's
// callback calls it). The sound mode: mono (every pan is the centre, both sides alike), stereo,
// surround and Dolby Pro Logic II (both mixed to stereo on this host).
#pragma once
#include "sdk/ax.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MIX_SOUND_MODE_MONO 0
#define MIX_SOUND_MODE_STEREO 1
#define MIX_SOUND_MODE_SURROUND 2
#define MIX_SOUND_MODE_DPL2 3

void MIXInit(void);
void MIXQuit(void);
void MIXSetSoundMode(u32 mode);
u32 MIXGetSoundMode(void);

/// Starts the voice's channel record: mode (aux sends before the fader when bit 0 is set), input,
/// aux A, aux B, pan, surround pan and fader.
void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int pan, int span, int fader);
void MIXReleaseChannel(AXVPB* voice);

void MIXSetInput(AXVPB* voice, int dB);
void MIXSetFader(AXVPB* voice, int dB);
void MIXSetPan(AXVPB* voice, int pan);
void MIXSetSPan(AXVPB* voice, int span);
void MIXSetAuxA(AXVPB* voice, int dB);
void MIXSetAuxB(AXVPB* voice, int dB);
int MIXGetInput(AXVPB* voice);
int MIXGetPan(AXVPB* voice);
int MIXGetAuxA(AXVPB* voice);
int MIXGetAuxB(AXVPB* voice);

/// Hands every changed channel record to its voice.
void MIXUpdateSettings(void);

#ifdef __cplusplus
}
#endif
