// The game's reactions to the kernel's disc-error and reset events.
#include "bKernel/debug.h"

// The disc-error screen arrives with the game core; until then the error is only logged.
void DiskErrorCallback(const char*, const char* parmString, void*, void*) {
  bkPrintf("DiskErrorCallback: disc error %d\n", parmString ? (int)parmString[0] : 0);
}

// A soft reset request is recorded for the game to carry out; the game core acts on it.
int gSoftResetRequested = 0;
void ClientResetCallback(const char*, const char*, void*, void*) { gSoftResetRequested = 1; }
