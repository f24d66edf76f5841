// Auxiliary RAM: virtual memory and the sound area, the ARAM heaps, and the uploads into them.
#include <string.h>

#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/timer.h"
#include "bSound/aram.h"
#include "sdk/os.h"
#include "sdk/vm.h"

namespace {

// Divides auxiliary RAM into an optional virtual memory part and a sound area, runs first-fit
// heaps over the sound area and queues DMA uploads into it. Block descriptors live in main RAM,
// each on two circular lists: prev and next hold a heap's blocks in address order, typePrev and
// typeNext its used or its free ones. bInitVirtualMemory must run before bARAMInitHeap, which
// builds on the base and size it sets. An upload is a request record that the DMA callback only
// marks done; bUpdateARAM later raises its event and frees it.
const unsigned short kSoundAlloc = BALLOCFLAG_MALLOC | EBMODULEID_SOUND;
const u32 kSilenceSize = 256;
const u32 kSwapSize = 4096;
const u32 kVMAddress = 0x7E000000u;
const u32 kVMSize = 0x800000u;
const u32 kVMSwapSize = 0x200000u;

u32 aramMemArray[2];
u32 aramBase = 0;       // the sound area: the silence, then the main heap
u32 aramSoundSize = 0;
// The heap that allocations draw from; a free goes by the block's own heap instead.
_TBARAMHeap* activeHeap = &aramHeap;
// Only the head of the list, never a request itself, so the first request is removed like any
// other.
_TBARAMRequestInfo bARAMRequestList;
_TBARAMDMAInfo* aramDMAInfo = nullptr;
u8* memSwapBuffer = nullptr;
_TARAMBlock* aramSwapBuffer = nullptr;

// Restores the level it found rather than enabling outright, so a scope nested in another leaves
// interrupts off.
struct Interrupts {
  BOOL level;
  Interrupts() : level(OSDisableInterrupts()) {}
  ~Interrupts() { OSRestoreInterrupts(level); }
};

_TARAMBlock* NewDescriptor() {
  _TARAMBlock* b = (_TARAMBlock*)bkHeapAlloc(sizeof(_TARAMBlock), "File", 0, kSoundAlloc);
  if (b) memset(b, 0, sizeof *b);
  return b;
}

void VMStatsNothing(u32, u32, u32, u32, BOOL) {}

// --- the lists ---

void ListUnlink(_TARAMBlock* b) {
  b->typePrev->typeNext = b->typeNext;
  b->typeNext->typePrev = b->typePrev;
  // Linked to itself, a block can be unlinked again without touching its old neighbours.
  b->typeNext = b->typePrev = b;
}

void ListInsertAfter(_TARAMBlock* at, _TARAMBlock* b) {
  b->typePrev = at;
  b->typeNext = at->typeNext;
  at->typeNext->typePrev = b;
  at->typeNext = b;
}

// Into the free list in ascending address order.
void FreeListInsert(_TBARAMHeap* heap, _TARAMBlock* b) {
  // Stops at the last entry below b: with free blocks at 0x100 and 0x300, one at 0x200 goes after
  // the first. In an empty list that is the root itself.
  _TARAMBlock* at = &heap->aramFreeRoot;
  while (at->typeNext != &heap->aramFreeRoot && at->typeNext->offset < b->offset) at = at->typeNext;
  ListInsertAfter(at, b);
}

void RingInsertAfter(_TARAMBlock* at, _TARAMBlock* b) {
  b->prev = at;
  b->next = at->next;
  at->next->prev = b;
  at->next = b;
}

void RingUnlink(_TARAMBlock* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

// The first block absorbs the second, which follows it in address order; both are free.
void Absorb(_TARAMBlock* into, _TARAMBlock* gone) {
  // Only the sizes are added, so the two must touch. The second descriptor is freed, and callers
  // must go on with the first.
  into->size += gone->size;
  ListUnlink(gone);
  RingUnlink(gone);
  bkHeapFree(gone);
}

// An empty list is a root linked to itself, so walks end at the root's address, not at null.
// Descriptors still linked are dropped, not freed.
void InitSentinels(_TBARAMHeap* heap) {
  heap->aramUsedRoot.used = 1;
  heap->aramUsedRoot.typeNext = heap->aramUsedRoot.typePrev = &heap->aramUsedRoot;
  heap->aramFreeRoot.used = 0;
  heap->aramFreeRoot.typeNext = heap->aramFreeRoot.typePrev = &heap->aramFreeRoot;
}

// The cast needs the task to be the record's first member. Freeing and events are left to
// bARAMFreeCompletedRequests, outside the callback.
void RequestDone(ARQRequest* task) { ((_TBARAMRequestInfo*)task)->flags |= BARAMREQFLAG_DONE; }
void ClearDone(ARQRequest*) { aramDMAInfo->flags = 0; }

}  // namespace

u32 aramVMSize = 0, aramVMSwapSize = 0, aramVM = 0;
u32 aramAddrSilence = 0;
_TBARAMHeap aramHeap;

int bInitVirtualMemory(u32 flags) {
  ARInit(aramMemArray, 2);
  u32 size = ARGetSize();
  bkPrintf("ARAM Initialised for %d bytes [%d MB]\n", (int)size, (int)(size >> 20));
  u32 base = ARGetBaseAddress();
  if (flags & 0x80) {
    aramVMSize = kVMSize;
    aramVMSwapSize = kVMSwapSize;
    aramVM = kVMAddress;
    // The 8 MB at the bottom of the area are backed by 2 MB of main RAM; base and size then move
    // by the same 8 MB, so that the sound area starts above them.
    VMInit(aramVMSwapSize, base, aramVMSize);
    base += aramVMSize;
    size -= aramVMSize;
    VMAlloc(kVMAddress, aramVMSize);
    bkPrintf("Virtual memory uses %d bytes of ARAM [and %d bytes main RAM]\n", (int)aramVMSize, (int)aramVMSwapSize);
    bkPrintf("ARAM left for sound %d bytes [%d MB]\n", (int)size, (int)(size >> 20));
    VMSetLogStatsCallback(VMStatsNothing);
  } else {
    aramVMSize = aramVMSwapSize = 0;
    aramVM = 0;
    bkPrintf("Virtual memory not used\n");
  }
  aramBase = base;
  aramSoundSize = size;
  return 1;
}

int bARAMInitHeap() {
  ARQInit();
  aramAddrSilence = aramBase;
  InitSentinels(&aramHeap);
  aramHeap.aramRootBlock = NewDescriptor();
  bARAMRequestList.next = nullptr;
  // Gives the root descriptor its range and puts it on the free list, which the allocation below
  // needs.
  bARAMHeapReset(nullptr);
  aramDMAInfo = (_TBARAMDMAInfo*)bkHeapAlloc(sizeof(_TBARAMDMAInfo), "File", 0, kSoundAlloc);
  if (aramDMAInfo) memset((void*)aramDMAInfo, 0, sizeof *aramDMAInfo);
  memSwapBuffer = (u8*)bkHeapAlloc(kSwapSize, "File", 0, kSoundAlloc);
  aramSwapBuffer = bARAMHeapAlloc(kSwapSize, 0);

  u8* zeros = (u8*)bkHeapAlloc(kSilenceSize, "File", 0, kSoundAlloc);
  if (zeros && aramDMAInfo) {
    memset(zeros, 0, kSilenceSize);
    bkPrintf("Clearing first 256 bytes of ARAM to zero\n");
    // The DMA reads main RAM and not the cache, so the zeros must be written back first.
    DCStoreRange(zeros, kSilenceSize);
    // Raised before the request is posted, since the callback that clears it may run at once.
    aramDMAInfo->flags = 1;
    ARQPostRequest(&aramDMAInfo->request[0], 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, PL_ADDR32(zeros),
                   aramAddrSilence, kSilenceSize, ClearDone);
    while (aramDMAInfo->flags) bkSleep(0, 1);
    bkPrintf("Cleared first 256 bytes of ARAM to zero\n");
  }
  // Freed only after the wait, as the transfer reads from it.
  bkHeapFree(zeros);
  return 1;
}

// Makes the whole heap one free block. Null means the main heap, whose range is worked out from
// the sound area; for another heap the root descriptor must already hold the range. Block pointers
// handed out earlier are no longer valid.
void bARAMHeapReset(_TBARAMHeap* heap) {
  if (!heap) {
    heap = &aramHeap;
    heap->aramAddr = aramBase + kSilenceSize;
    // A sound area of 0x800000 bytes leaves 0x7FFF00; one no larger than the silence gives 0
    // instead of wrapping round.
    heap->aramSize = aramSoundSize > kSilenceSize ? aramSoundSize - kSilenceSize : 0;
    activeHeap = heap;
  } else {
    heap->aramAddr = (u32)heap->aramRootBlock->offset;
    heap->aramSize = heap->aramRootBlock->size;
  }
  _TARAMBlock* root = heap->aramRootBlock;
  // Descriptors of an earlier life of the heap go (none are left in normal use).
  if (root->next && root->next != root) {
    for (_TARAMBlock* b = root->next; b != root;) {
      _TARAMBlock* next = b->next;
      bkHeapFree(b);
      b = next;
    }
  }
  heap->prev = heap->next = heap;
  InitSentinels(heap);
  root->offset = (int)heap->aramAddr;
  root->size = heap->aramSize;
  root->used = 0;
  root->flags = 0;
  root->heap = heap;
  root->next = root->prev = root;
  ListInsertAfter(&heap->aramFreeRoot, root);
  heap->aramTotalAllocated = 0;
  heap->aramPeakTotalAllocated = 0;
}

// Takes the lowest free block that is large enough and returns its descriptor, not an address;
// null when none fits or a descriptor cannot be had.
_TARAMBlock* bARAMHeapAlloc(u32 size, u16 flags) {
  Interrupts off;
  _TBARAMHeap* heap = activeHeap;
  if (!heap->aramRootBlock) {
    bkPrintf("bARAMHeapAlloc: auxiliary RAM is not started\n");
    return nullptr;
  }
  // Without the cap, rounding up 0xFFFFFFFF would wrap to 0 and appear to fit. Ordinary sizes go
  // to the next multiple of 8: 100 becomes 104.
  if (size > 0xFFFFFFF8u) size = 0xFFFFFFF8u;
  size = (size + 7) & ~7u;
  _TARAMBlock* b = heap->aramFreeRoot.typeNext;
  while (b != &heap->aramFreeRoot && b->size < size) b = b->typeNext;
  if (b == &heap->aramFreeRoot) {
    const int space = bkARAMHeapFreeSpace(nullptr);
    bkPrintf("bARAMHeapAlloc: Out of memory (wanted %d bytes)\n", (int)size);
    bkPrintf("bARAMHeapAlloc: (only %d bytes available: %d more required) ***\n", space, (int)size - space);
    return nullptr;
  }
  // The lower part is handed out: 0x100 bytes from a block of 0x400 at 0x1000 leave 0x300 free at
  // 0x1100. An exact fit needs no new descriptor.
  if (b->size > size) {
    _TARAMBlock* rest = NewDescriptor();
    // Nothing has been changed yet, so the heap stays as it was.
    if (!rest) return nullptr;
    rest->offset = b->offset + (int)size;
    rest->size = b->size - size;
    rest->used = 0;
    rest->heap = heap;
    rest->typeNext = rest->typePrev = rest;
    RingInsertAfter(b, rest);
    FreeListInsert(heap, rest);
    b->size = size;
    // The last block's next is the root, at the heap's other end, and must not be merged with it.
    if (rest->next != heap->aramRootBlock && !rest->next->used) Absorb(rest, rest->next);
  }
  heap->aramTotalAllocated += (int)size;
  if (heap->aramTotalAllocated > heap->aramPeakTotalAllocated)
    heap->aramPeakTotalAllocated = heap->aramTotalAllocated;
  ListUnlink(b);
  b->used = 1;
  b->flags = flags;
  // The used list keeps address order: the block follows its predecessor, which is in use.
  ListInsertAfter(b == heap->aramRootBlock ? &heap->aramUsedRoot : b->prev, b);
  b->heap = heap;
  return b;
}

// Returns the block to the heap it came from, whichever is active, and merges it with free
// neighbours. The descriptor may be gone afterwards, so the caller must drop its pointer.
void bARAMHeapFree(_TARAMBlock* block) {
  if (!block) return;
  Interrupts off;
  _TBARAMHeap* previous = activeHeap;
  _TBARAMHeap* heap = block->heap;
  activeHeap = heap;
  heap->aramTotalAllocated -= (int)block->size;
  ListUnlink(block);
  block->used = 0;
  FreeListInsert(heap, block);
  _TARAMBlock* root = heap->aramRootBlock;
  // The root always describes the lowest block and is never absorbed; its prev is the highest
  // block, which does not adjoin it.
  if (block != root && !block->prev->used) {
    _TARAMBlock* pred = block->prev;
    Absorb(pred, block);
    // The merged block goes on to the next test: freeing 0x100 bytes at 0x1100 between free blocks
    // of 0x100 at 0x1000 and 0x1200 leaves one of 0x300 at 0x1000.
    block = pred;
  }
  if (block->next != root && !block->next->used) Absorb(block, block->next);
  activeHeap = previous;
}

// Both figures are 32 below the plain byte count, so a full heap returns -32. The total may be
// spread over several blocks, and an allocation of that size can still fail.
int bkARAMHeapFreeSpace(int* largestFreeBlock) {
  _TBARAMHeap* heap = activeHeap;
  if (!heap->aramRootBlock) {
    if (largestFreeBlock) *largestFreeBlock = 0;
    return 0;
  }
  if (largestFreeBlock) {
    int largest = 0;
    bool any = false;
    for (_TARAMBlock* b = heap->aramFreeRoot.typeNext; b != &heap->aramFreeRoot; b = b->typeNext) {
      // The first block counts even when negative: a single free block of 16 bytes gives -16, not
      // 0.
      if (!any || (int)b->size - 32 > largest) largest = (int)b->size - 32;
      any = true;
    }
    *largestFreeBlock = any ? largest : 0;
  }
  return (int)heap->aramSize - heap->aramTotalAllocated - 32;
}

_TBARAMHeap* bkARAMCreateHeap(u32 size) {
  _TBARAMHeap* previous = activeHeap;
  // The heap's memory comes from the main heap, whichever heap is active; every way out puts the
  // caller's choice back.
  activeHeap = &aramHeap;
  _TARAMBlock* block = bARAMHeapAlloc(size, 0);
  _TBARAMHeap* heap = block ? (_TBARAMHeap*)bkHeapAlloc(sizeof(_TBARAMHeap), "File", 0, kSoundAlloc) : nullptr;
  _TARAMBlock* root = heap ? NewDescriptor() : nullptr;
  // Each step yields null if the one before failed, so this one test covers all three, and what
  // was obtained is given back.
  if (!root) {
    bkHeapFree(heap);
    bARAMHeapFree(block);
    activeHeap = previous;
    return nullptr;
  }
  memset(heap, 0, sizeof *heap);
  // Two descriptors now cover the same range: the main heap's, marked used, and this root, which
  // the new heap splits up.
  root->offset = block->offset;
  root->size = block->size;
  heap->aramRootBlock = root;
  // The reset links the heap to itself, so it must come before the heap joins the ring.
  bARAMHeapReset(heap);
  heap->primaryHeapBlock = block;
  // Linked before the main heap: at the end of the ring.
  heap->next = &aramHeap;
  heap->prev = aramHeap.prev;
  aramHeap.prev->next = heap;
  aramHeap.prev = heap;
  activeHeap = previous;
  return heap;
}

// Free the heap's blocks first: each finds its heap through a pointer to the record released here.
// The main heap is not deleted this way.
void bkARAMDeleteHeap(_TBARAMHeap* heap) {
  if (!heap || heap == &aramHeap) return;
  bARAMShutdownHeap(heap);
  heap->prev->next = heap->next;
  heap->next->prev = heap->prev;
  bkHeapFree(heap);
}

void bkARAMSetActiveHeap(_TBARAMHeap* heap) { activeHeap = heap ? heap : &aramHeap; }
_TBARAMHeap* bkARAMGetActiveHeap() { return activeHeap; }

int bARAMShutdownHeap(_TBARAMHeap* heap) {
  if (!heap) {
    bkHeapFree((void*)aramDMAInfo);
    aramDMAInfo = nullptr;
    bkHeapFree(memSwapBuffer);
    memSwapBuffer = nullptr;
    // Given back before the leak check, which would otherwise report it.
    bARAMHeapFree(aramSwapBuffer);
    aramSwapBuffer = nullptr;
    heap = &aramHeap;
  }
  if (heap->aramUsedRoot.typeNext == &heap->aramUsedRoot) {
    bkPrintf("nARAM Heap is clean (usage peaked at %d Kb).\n", heap->aramPeakTotalAllocated >> 10);
  } else {
    bkPrintf("\nARAM Memory leaks detected!\n");
    for (_TARAMBlock* b = heap->aramUsedRoot.typeNext; b != &heap->aramUsedRoot; b = b->typeNext)
      bkPrintf("0x%08x, %8d bytes\n", (u32)b->offset, (int)b->size);
    bkPrintf("nARAM Heap usage peaked at %d Kb.\n", heap->aramPeakTotalAllocated >> 10);
  }
  // The free blocks' descriptors go with the heap; leaked blocks keep theirs, as reported.
  _TARAMBlock* root = heap->aramRootBlock;
  for (_TARAMBlock* b = heap->aramFreeRoot.typeNext; b != &heap->aramFreeRoot;) {
    _TARAMBlock* next = b->typeNext;
    // The root is left for the free below, because it may be on the used list instead of this one.
    if (b != root) bkHeapFree(b);
    b = next;
  }
  InitSentinels(heap);
  bkHeapFree(root);
  // A null root is how bARAMHeapAlloc and bkARAMHeapFreeSpace know that the heap is not running.
  heap->aramRootBlock = nullptr;
  if (activeHeap == heap) activeHeap = &aramHeap;
  if (heap == &aramHeap) {
    bkPrintf("Shutting down ARAM\n");
  } else {
    bARAMHeapFree(heap->primaryHeapBlock);
    heap->primaryHeapBlock = nullptr;
    bkPrintf("Shutting down ARAM subheap 0x%x\n", PL_ADDR32(heap));
  }
  return 1;
}

// Only queues the transfer: 1 means accepted, not finished. The buffer must stay unchanged, and
// the event's name valid, until the request has completed.
int bkARAMUpload(void* buffer, _TARAMBlock* block, const char* event, int offset, int size,
                 _TBPackageIndex* index, int priority, void* context) {
  if (!block) return 0;
  // Size 0 means the block's full length, which fits only at offset 0: for a block of 4096 bytes,
  // offset 1024 makes 5120 and is refused.
  const u32 length = size ? (u32)size : block->size;
  if (offset < 0 || size < 0 || (u64)(u32)offset + length > block->size) {
    bkPrintf("bkARAMUpload: %u bytes at offset %d do not fit the block of %u bytes; refused\n", length, offset,
             block->size);
    return 0;
  }
  _TBARAMRequestInfo* r = (_TBARAMRequestInfo*)bkHeapAlloc(sizeof(_TBARAMRequestInfo), "File", 0, kSoundAlloc);
  if (!r) {
    bkPrintf("bkARAMUpload: no memory for the request\n");
    return 0;
  }
  memset(r, 0, sizeof *r);
  DCStoreRange(buffer, length);
  r->event = event;
  r->context = context;
  r->package = index;
  {
    Interrupts off;
    r->next = bARAMRequestList.next;
    bARAMRequestList.next = r;
  }
  // Holds the package's memory while the transfer reads it; bARAMFreeCompletedRequests lets it go.
  if (index) ++index->noofFilesUsingDMA;
  ARQPostRequest(&r->task, 0, ARQ_TYPE_MRAM_TO_ARAM, priority ? ARQ_PRIORITY_HIGH : ARQ_PRIORITY_LOW,
                 PL_ADDR32(buffer), (u32)block->offset + (u32)offset, length, RequestDone);
  return 1;
}

// Retires the finished requests and returns how many are still under way. Interrupts are off only
// around the list accesses, so events are raised with the caller's interrupt state.
int bARAMFreeCompletedRequests() {
  int pending = 0;
  _TBARAMRequestInfo* prev = &bARAMRequestList;
  for (;;) {
    _TBARAMRequestInfo* r;
    {
      Interrupts off;
      r = prev->next;
    }
    if (!r) break;
    if (!(r->flags & BARAMREQFLAG_DONE)) {
      ++pending;
      prev = r;
      continue;
    }
    {
      Interrupts off;
      // prev stays where it is, as its next is now the following request.
      prev->next = r->next;
    }
    // After a transfer into main RAM the cache may hold older bytes; dropping them makes the next
    // read see what the DMA wrote.
    if (r->flags & BARAMREQFLAG_TOMAINRAM)
      DCInvalidateRange((void*)(uintptr_t)r->task.dest, r->task.length);
    // The package system owns its index: only the hold on its memory is released here.
    if (r->package) --r->package->noofFilesUsingDMA;
    // The request is already off the list, so a handler that polls again does not raise the event
    // twice.
    if (r->event) bkGenerateEvent(r->event, nullptr, r->context, 1);
    bkHeapFree(r);
  }
  return pending;
}

// Must be called regularly: until then finished uploads raise no event and keep their package
// held.
int bUpdateARAM() { return bARAMFreeCompletedRequests(); }
