// Audio interface of the console: the DMA that plays blocks of 16-bit stereo samples from memory at
// the DSP's sample rate, with a callback after each block.
//
// The DMA plays one block at a time. AIInitDMA sets the block that plays next; when a block ends,
// the next one starts at once from what AIInitDMA last set (the same block again if nothing new was
// set) and then the DMA callback runs, at interrupt level, so that it can queue the block after.
// A block is interleaved (left, right) pairs of signed 16-bit samples in host order. On this host
// the blocks' samples go to the host's sound output (plaudio.h) as each one starts.
#pragma once
#include "sdk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*AIDCallback)(void);

#define AI_SAMPLERATE_32KHZ 0u
#define AI_SAMPLERATE_48KHZ 1u

/// Starts the audio interface (the DSP at 32 kHz, no DMA running); later calls do nothing. stack
/// is not needed on this host.
void AIInit(u8* stack);
/// TRUE once AIInit has run.
BOOL AICheckInit(void);

/// Installs the DMA callback (NULL for none); returns the one installed before.
AIDCallback AIRegisterDMACallback(AIDCallback callback);
/// Sets the block the DMA plays next: its address (a 32-bit address, PL_ADDR32) and length in bytes,
/// a nonzero multiple of 32. A bad length is refused with a report and changes nothing.
void AIInitDMA(u32 startAddr, u32 length);
/// Starts the DMA with the block set last; nothing when it runs already or no block was set.
void AIStartDMA(void);
/// Stops the DMA: no further block starts and no callback runs.
void AIStopDMA(void);
/// The address and length set by AIInitDMA last.
u32 AIGetDMAStartAddr(void);
u32 AIGetDMALength(void);
/// TRUE while the DMA runs.
BOOL AIGetDMAEnableFlag(void);

/// The DSP's sample rate, AI_SAMPLERATE_32KHZ or AI_SAMPLERATE_48KHZ; a change takes effect from
/// the next block.
void AISetDSPSampleRate(u32 rate);
u32 AIGetDSPSampleRate(void);

#ifdef __cplusplus
}
#endif
