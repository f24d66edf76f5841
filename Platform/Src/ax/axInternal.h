// What the mixer's libraries share inside the platform layer.
#pragma once
#include "sdk/ax.h"

/// The linear gains MIX hands to a voice: main left and right, aux A left and right, aux B left
/// and right.
void PLAXSetVoiceGains(AXVPB* voice, const float gains[6]);
/// Whether MIX is in mono mode (the output sides are then made alike).
void PLAXSetMonoOutput(int mono);
/// Voice index (0..63).
AXVPB* PLAXVoiceAt(u32 index);
/// The host memory of ARAM and its size.
u8* PLARMemory(u32* size);
void PLMIXReset(void);
void PLAXReset(void);
void PLAXFXReset(void);
void PLARReset(void);
void PLARQReset(void);
void PLVMReset(void);
void PLOSSoundReset(void);
/// Whether the call log is on (cheap: the callers test it before formatting).
int PLSoundLogOn(void);
