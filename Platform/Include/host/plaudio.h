// Host side of the sound output. Every final output sample of the console goes through one call,
// PLAudioOutput: the audio interface's DMA calls it with each block it starts, and so may any mixer
// that produces the final output. From there the samples play on an SDL2 audio device in windowed
// runs and, while a capture is on, are kept in memory to be written as a WAV file (headless runs and
// tests).
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Hands numPairs interleaved (left, right) 16-bit pairs at rate samples per second to the output.
void PLAudioOutput(const s16* pairs, u32 numPairs, u32 rate);

/// Starts keeping the output in memory, from empty.
void PLAudioStartCapture(void);
/// Pairs kept so far, and the rate of the first of them (0 before any).
u32 PLAudioCapturedPairs(void);
u32 PLAudioCaptureRate(void);
/// Copies up to maxPairs kept pairs from pair firstPair on into dest; returns the pairs copied.
u32 PLAudioCopyCapture(s16* dest, u32 firstPair, u32 maxPairs);
/// Stops keeping the output and writes what was kept as a 16-bit stereo WAV file named name inside
/// the output folder (PLHostFileCreate's rules); NULL discards it. Returns 1 when written (or
/// discarded), 0 when no capture was on or the file could not be written.
int PLAudioStopCapture(const char* name);

/// Puts the audio interface back as it is at power-on: no DMA, no callback, 32 kHz (for tests).
void PLAIReset(void);

#ifdef __cplusplus
}
#endif
