// Host side of the sound platform, for tests and benchmarks: a log of the calls of AX, AXART,
// AXFX, MIX, AR, ARQ, VM and the OS sound mode with their arguments, a readable voice state,
// mixing by hand ("advance by N samples"), the size of auxiliary RAM and holding back the
// request queue's completions.
#pragma once
#include "sdk/ar.h"
#include "sdk/ax.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Starts (from empty) or stops keeping the call log. While on, every call adds one line such as
/// "AXSetVoiceState(3, 1)" (voices by index, addresses in hexadecimal).
void PLSoundLogEnable(int on);
u32 PLSoundLogCount(void);
/// Line i of the log, NULL past its end.
const char* PLSoundLogLine(u32 i);
/// The index of the first line from `from` on that begins with prefix, or -1.
int PLSoundLogFind(const char* prefix, u32 from);
void PLSoundLogAdd(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// What a voice is doing, as the mixer sees it.
typedef struct PLAXVoiceState {
  u32 priority;
  u16 state;
  u16 format;
  u16 loopFlag;
  u32 current;  // current address in the format's units
  u32 loop, end;
  f32 ratio;
  f32 gainLeft, gainRight, gainAuxA, gainAuxB;  // linear, as the last MIXUpdateSettings left them
  u32 samplesPlayed;  // source samples read since the address was set
  u32 loops;          // times the voice went back to its loop address
} PLAXVoiceState;
/// 1 and the state of voice index (0..63), 0 for a bad index.
int PLAXGetVoiceState(u32 index, PLAXVoiceState* state);

/// Runs the mixer by hand for n output samples (frame callbacks included at each frame start),
/// writing the stereo pairs to out when it is not NULL (they do not go to the sound output).
void PLAXAdvance(u32 samples, s16* out);
/// Output samples per frame at the current rate (160 at 32 kHz, 240 at 48 kHz).
u32 PLAXFramePairs(void);
/// Output samples mixed since AXInit.
u64 PLAXSamplesMixed(void);

/// The bytes of ARAM that the next ARInit hands out (16 MB at power-on); only before ARInit.
void PLARSetSize(u32 bytes);
/// The host memory of ARAM bytes [address, address + length), NULL when outside.
u8* PLARHostAddress(u32 address, u32 length);
/// Holds back (1) or lets go (0) the completions of queued transfers; letting go completes what was
/// held, in order.
void PLARQHoldCompletions(int hold);
/// Transfers posted and not yet completed.
u32 PLARQPending(void);
/// Completes the held transfers in order (high priority first).
void PLARQCompleteAll(void);

/// Puts AX, MIX, AXFX hooks, AR, ARQ, VM and the OS sound mode back as at power-on (for tests).
void PLSoundReset(void);

#ifdef __cplusplus
}
#endif
