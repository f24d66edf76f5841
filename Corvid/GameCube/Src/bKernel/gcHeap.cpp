// The engine heap's region on the console: cut from the arena, the rest of which becomes the
// operating system's own heap.
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

namespace {

// The arena as it was before the heap consumed it, so that shutdown can give it back and a later
// start finds it whole again.
u8* gSavedArenaLo = nullptr;
u8* gSavedArenaHi = nullptr;

inline uintptr_t RoundUp32(uintptr_t a) { return (a + 31) & ~(uintptr_t)31; }

}  // namespace

unsigned int bSpecificHeapDefaultSize() { return (unsigned int)((u8*)OSGetArenaHi() - (u8*)OSGetArenaLo() - 1024); }

void* bSpecificHeapInit(void* basePtr, unsigned int size) {
  const BOOL level = OSDisableInterrupts();
  u8* lo = (u8*)OSGetArenaLo();
  u8* hi = (u8*)OSGetArenaHi();
  bkPrintf("Available Memory %d bytes from 0x%X to 0x%X\n", (int)(hi - lo), PL_ADDR32(lo), PL_ADDR32(hi));

  u8* start;
  if (basePtr) {
    start = (u8*)basePtr;
    if (start < lo || (u64)size > (u64)(hi - start)) {
      bkPrintf("Unable to allocate memory of %d bytes from specified base 0x%X to 0x%X [0x%X 0x%X]\n", (int)size,
               PL_ADDR32(start), (u32)(PL_ADDR32(start) + size), PL_ADDR32(lo), PL_ADDR32(hi));
      OSRestoreInterrupts(level);
      return nullptr;
    }
  } else {
    start = (u8*)RoundUp32((uintptr_t)lo);
    u8* alignedHi = (u8*)((uintptr_t)hi & ~(uintptr_t)31);
    if (start > alignedHi || (u64)size > (u64)(alignedHi - start)) {
      bkPrintf("Unable to allocate aligned memory of %d bytes [0x%X 0x%X] %d available\n", (int)size, PL_ADDR32(start),
               PL_ADDR32(alignedHi), start > alignedHi ? 0 : (int)(alignedHi - start));
      OSRestoreInterrupts(level);
      return nullptr;
    }
  }

  // What follows the region is the operating system's heap; the arena is then used up.
  gSavedArenaLo = lo;
  gSavedArenaHi = hi;
  void* osLo = OSInitAlloc(start + size, hi, 1);
  bOSHeap = OSCreateHeap(osLo, hi);
  OSSetCurrentHeap(bOSHeap);
  OSSetArenaLo(hi);
  bkPrintf("Allocating from 0x%X [%d]\n", PL_ADDR32(start), (int)((uintptr_t)start % 32));
  OSRestoreInterrupts(level);
  return start;
}

void bSpecificHeapShutdown(unsigned char* base) {
  (void)base;
  if (bOSHeap >= 0) OSDestroyHeap(bOSHeap);
  bOSHeap = -1;
  if (gSavedArenaLo) {
    OSSetArenaLo(gSavedArenaLo);
    OSSetArenaHi(gSavedArenaHi);
    gSavedArenaLo = nullptr;
    gSavedArenaHi = nullptr;
  }
}
