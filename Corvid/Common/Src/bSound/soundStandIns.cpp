// Stand-ins for the part of the sound library that is not built yet, the audio streams. Each does
// the least its callers rely on: nothing plays.
//
// To replace one: build it in its module with the same name and signature and delete it here.
#include "bKernel/modules.h"
#include "bSound/sound.h"

int bInitSpecificMusic() { return 1; }
void bUpdateMusic() {}
void bStopAllAudioStreams() {}
