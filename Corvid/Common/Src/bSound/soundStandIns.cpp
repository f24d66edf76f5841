// Stand-ins for the parts of the sound library that are not built yet: the sound banks' patch
// tables and engine, and the audio streams. Each does the least its callers rely on: nothing plays.
//
// To replace one: build it in its module with the same name and signature and delete it here.
#include "bKernel/modules.h"
#include "bSound/sound.h"

int bInitSpecificMusic() { return 1; }
void bsResetSoundPatches() {}
void bUpdateMusic() {}
void bStopAllAudioStreams() {}
void bUpdateSoundPatches(unsigned int) {}
