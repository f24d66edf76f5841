// The sound back-end's start, updates and shutdown (minimal: voices and streams arrive with the
// sound module).
#include "bKernel/debug.h"
#include "bKernel/kernel.h"
#include "bKernel/modules.h"

// The console's auxiliary RAM: 16 MB.
static const unsigned int kARAMSize = 16u * 1024u * 1024u;

int bInitVirtualMemory(unsigned int flags) {
  bkPrintf("ARAM Initialised for %d bytes [%d MB]\n", (int)kARAMSize, (int)(kARAMSize >> 20));
  if (!(flags & BKINITFLAG_VIRTUALMEMORY)) bkPrintf("Virtual memory not used\n");
  return 1;
}

int bInitSound() { return 1; }
void bShutdownSound() {}
void bUpdateARAM() {}
void bUpdateMusic() {}
void bUpdateSoundPatches(unsigned int) {}
void bsUpdate() {}
void bsStopAllChannels() {}
void bStopAllAudioStreams() {}
