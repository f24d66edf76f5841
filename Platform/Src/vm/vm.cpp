// Virtual memory over auxiliary RAM: recorded calls only.
#include "../ax/axInternal.h"
#include "host/plsound.h"
#include "sdk/vm.h"

namespace {
// Each VM entry point writes its arguments to the sound log and sets up no memory; the stats
// callback is the state kept here, and PLVMReset clears it.
VMLogStatsCallback gStats = nullptr;
}

void PLVMReset(void) { gStats = nullptr; }

extern "C" {

void VMInit(u32 mainRamSwapSize, u32 aramBase, u32 aramSize) {
  PLSoundLogAdd("VMInit(%u, 0x%x, %u)", mainRamSwapSize, aramBase, aramSize);
}

BOOL VMAlloc(u32 virtualAddress, u32 size) {
  PLSoundLogAdd("VMAlloc(0x%08x, %u)", virtualAddress, size);
  // Success for every address and size, zero included.
  return TRUE;
}

void VMSetLogStatsCallback(VMLogStatsCallback callback) {
  PLSoundLogAdd("VMSetLogStatsCallback(%s)", callback ? "set" : "NULL");
  gStats = callback;
}

}  // extern "C"
