// Reserved block groups: setting the slots up (possibly over several frames), faking heap headers for
// the slots of a single block, handing slots to packages and tearing the group down.
#include "feCore/CFReservedBlocks.h"

#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"
#include "feCore/CFPackageHandler.h"
#include "bSound/aram.h"

// Each slot of a single block is preceded by a heap header of its own.
static const int kHeaderBytes = (int)sizeof(_TBHeapBlock);
// A separate slot needs room for its own header and alignment.
static const int kSeparateSlack = 128;

// Makes one allocation with pooling off and the slot threshold and heap group in force, then
// undoes these in reverse order. Pooling comes back on only if it was on before. The result can be
// null, and the callers check for it.
static void* AllocSlotMemory(unsigned int size) {
  CFPackageHandler* handler = fePackageHandler;
  const int pooling = bkHeapEnablePooling(0);
  handler->fPushAllocThreshold(EFPAKMEMAREA_SLOTS);
  bkHeapGroupPush("SLOTS");
  void* p = bkHeapAlloc(size, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE);
  bkHeapGroupPop();
  handler->fPopAllocThreshold();
  if (pooling) bkHeapEnablePooling(1);
  return p;
}

// Records the request, makes the slot arrays and tries the setup once. If memory is short,
// allocPending stays set and fSetupReservedBlocksNow has to be called again.
void CFReservedBlocks::Allocate(int num, int size, const char* groupName, bool singleMalloc, bool audioPackages) {
  if (bBkInitFlags & BKINITFLAG_NOCOMMANDLINE) return;
  if (num <= 0 || size <= 0 || !groupName) {
    bkPrintf("CFReservedBlocks::Allocate: %d slots of %d bytes refused\n", num, size);
    return;
  }
  CFPackageHandler* handler = fePackageHandler;
  noofBlocks = num;
  // Rounds up to a multiple of 32: 1000 becomes 1024, and 1024 stays 1024.
  blockSize = (size + 31) & ~31;
  strncpy(name, groupName, sizeof name - 1);
  // strncpy adds no terminator when the name fills the buffer. The CRC below is taken from the
  // shortened name.
  name[sizeof name - 1] = 0;
  crc = bkStringCRC(name, 0);
  flags.allFlags = 0;
  flags.inUse = 1;
  flags.allocPending = 1;
  flags.singleMalloc = singleMalloc;
  flags.audioPackages = audioPackages;
  singleBlock = nullptr;
  const int pooling = bkHeapEnablePooling(0);
  // One zeroed allocation holds both arrays; with 4 slots, packages starts at entry 4. Null
  // entries mean a slot without memory or without a package.
  void** arrays = (void**)bkHeapCalloc((unsigned int)num * 2u * sizeof(void*), 0, "File", 0,
                                       BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE);
  if (pooling) bkHeapEnablePooling(1);
  if (!arrays) {
    bkPrintf("CFReservedBlocks::Allocate: no memory for the slots of %s\n", name);
    flags.allFlags = 0;
    return;
  }
  // Raised only once the arrays exist, and lowered once when the setup completes.
  ++handler->allocateBlocksPending;
  blocks = arrays;
  packages = (CFPackage**)(arrays + num);
  fSetupReservedBlocksNow();
}

// Can be called repeatedly: it returns at once when nothing is pending, and holds off during a
// teardown or while the handler is unloading.
void CFReservedBlocks::fSetupReservedBlocksNow() {
  CFPackageHandler* handler = fePackageHandler;
  if (!flags.allocPending || flags.freePending || handler->flags.unloading) return;
  if (flags.audioPackages) {
    int failed = 0;
    // Heaps already made are kept, so a later call retries only the ones that failed.
    for (int i = 0; i < noofBlocks; ++i)
      if (!aramHeaps[i] && !(aramHeaps[i] = bkARAMCreateHeap((unsigned int)blockSize))) failed = 1;
    if (!failed) {
      flags.allocPending = 0;
      --handler->allocateBlocksPending;
    }
    return;
  }
  if (flags.singleMalloc) {
    // Widened before multiplying so that a large group cannot overflow an int. The test against
    // largest then keeps the size within range for the cast.
    const long long need = (long long)(blockSize + kHeaderBytes) * noofBlocks;
    int largest = 0;
    bkHeapFreeSpace(&largest);
    void* block = need <= largest ? AllocSlotMemory((unsigned int)need) : nullptr;
    if (!block) {
      // Asks for room to be made and leaves allocPending set, so the next call tries again.
      handler->UnloadLowPriorityPackage(EFPACKAGEPRIORITY_NEEDED, 0);
      return;
    }
    singleBlock = block;
    fFakeHeaders();
    flags.allocPending = 0;
    --handler->allocateBlocksPending;
    bkPrintf("CFReservedBlocks::fSetupReservedBlocksNow: %s: %d slots of %d bytes in one block\n", name, noofBlocks,
             blockSize);
    return;
  }
  int allocated = 0;
  for (int i = 0; i < noofBlocks; ++i) {
    // Slots filled by an earlier call are kept, and work resumes at the first empty one.
    if (blocks[i]) continue;
    int largest = 0;
    bkHeapFreeSpace(&largest);
    if (largest < blockSize + kSeparateSlack || !(blocks[i] = AllocSlotMemory((unsigned int)blockSize))) {
      handler->UnloadLowPriorityPackage(EFPACKAGEPRIORITY_NEEDED, 0);
      return;
    }
    allocated = 1;
  }
  // A pass that allocated anything does not finish the setup. With 3 slots all filled in the first
  // call, the second finds nothing to do and clears allocPending.
  if (allocated) return;
  flags.allocPending = 0;
  --handler->allocateBlocksPending;
  bkPrintf("CFReservedBlocks::fSetupReservedBlocksNow: %s: %d slots of %d bytes\n", name, noofBlocks, blockSize);
}

// Gives each slot after the first a heap header in the gap before it, so that it looks like an
// allocation of its own. Slot 2 of 1024 bytes starts two slots and two headers into the block,
// with its header just before it.
void CFReservedBlocks::fFakeHeaders() {
  unsigned char* base = (unsigned char*)singleBlock;
  for (int i = 0; i < noofBlocks; ++i) {
    unsigned char* slot = base + (size_t)i * (size_t)(blockSize + kHeaderBytes);
    blocks[i] = slot;
    // Slot 0 starts where the block does, so the heap's own header already precedes it.
    if (i == 0) continue;
    _TBHeapBlock* header = (_TBHeapBlock*)(slot - kHeaderBytes);
    memset(header, 0, sizeof *header);
    header->offset = (u32)((unsigned char*)header - bHeap.heapBase);
    // Covers header and slot together, while requested below is the slot alone.
    header->size = (u32)(blockSize + kHeaderBytes);
    header->used = 1;
    header->flags = BALLOCFLAG_MALLOC | EBMODULEID_VANTORCORE;
    header->group = "SLOTS";
    header->requested = (u32)blockSize;
    header->marker = BHEAP_BLOCK_MARKER;
  }
}

// Only forgets the package; the slot's memory stays reserved for the next one.
void CFReservedBlocks::fCancelReservation(CFPackage* pak) {
  if (!flags.inUse || !packages) return;
  for (int i = 0; i < noofBlocks; ++i)
    if (packages[i] == pak) packages[i] = nullptr;
}

int CFReservedBlocks::ReservedBlockAvailable() {
  if (!flags.inUse || flags.allocPending || !packages) return 0;
  for (int i = 0; i < noofBlocks; ++i) {
    CFPackage* p = packages[i];
    // A slot also counts when its package is unneeded or unloading, so 1 can mean that it is about
    // to come free rather than empty.
    if (!p || p->priority == EFPACKAGEPRIORITY_NOTNEEDED || p->state == EFPACKAGESTATE_UNLOADING) return 1;
  }
  return 0;
}

// Works over several calls: packages are told to unload first, and the group goes only when a pass
// finds no slot occupied.
void CFReservedBlocks::fClearReservedBlocksNow() {
  CFPackageHandler* handler = fePackageHandler;
  if (!flags.inUse) return;
  int busy = 0;
  for (int i = 0; i < noofBlocks; ++i) {
    if (CFPackage* p = packages[i]) {
      if (p->state == EFPACKAGESTATE_LOADING || p->state == EFPACKAGESTATE_LOADED) {
        // Every mode's setting goes (not only the mode-less one), so that the unload begins.
        for (const _TFPackagePriority& pair : p->priorities)
          if (pair.priority != EFPACKAGEPRIORITY_INVALID)
            handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NOTNEEDED, pair.mode, 1);
        if (p->state == EFPACKAGESTATE_LOADING || p->state == EFPACKAGESTATE_LOADED)
          handler->SetPackagePriority(p, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 1);
      }
      else if (p->state == EFPACKAGESTATE_NOTLOADED)
        packages[i] = nullptr;
      // Set even for a slot emptied just above, so its memory is left for a later call.
      busy = 1;
      continue;
    }
    if (flags.audioPackages) {
      if (aramHeaps[i]) {
        // The heap is made active for its deletion, and the active heap is cleared afterwards.
        bkARAMSetActiveHeap(aramHeaps[i]);
        bkARAMDeleteHeap(aramHeaps[i]);
        bkARAMSetActiveHeap(nullptr);
      }
    } else if (!flags.singleMalloc) {
      bkHeapFree(blocks[i]);
    }
    blocks[i] = nullptr;
  }
  if (busy) return;
  // Slots of a single block are not freed one by one, since they are parts of this one allocation.
  if (singleBlock) bkHeapFree(singleBlock);
  singleBlock = nullptr;
  --handler->clearBlocksPending;
  // This frees packages too, as it points into the same allocation.
  bkHeapFree(blocks);
  bkPrintf("CFReservedBlocks::fClearReservedBlocksNow: %s released\n", name);
  // Clears inUse, so a further call returns at once.
  flags.allFlags = 0;
  blocks = nullptr;
  packages = nullptr;
}
