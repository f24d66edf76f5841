// The engine heap: one region taken from the arena at start-up, a first-fit allocator with 64-byte
// block headers in an address-ordered ring, an address-ordered free list with eager coalescing,
// bottom or top search by request size, named heap groups and up to 64 bump-allocation pools. Every
// allocation carries a tag: size, file name (or group), line and 16-bit flags.
#pragma once
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "sdk/os.h"

#define BHEAP_BLOCK_MARKER 0xDEADBEEFu
#define BHEAP_MAX_POOLS 64
#define BHEAP_GROUP_STACK 32

/// A block header; the block's data follows it. `size` counts the header and is a multiple of 32.
struct _TBHeapBlock {
  u32 offset;  // from the heap base
  u32 size;
  s16 used;
  u16 flags;
  u32 pad0;
  TBPtr32<_TBHeapBlock> typeNext, typePrev;  // free list; 0 in a block in use
  TBPtr32<_TBHeapBlock> next, prev;          // all blocks in address order (circular); next is null
                                             // for a block of the platform allocator
  TBPtr32<const char> group;
  // A block in use: the bytes the caller asked for (what the data may hold at most) and the alignment
  // asked for, 0 for none (blocks themselves are 32-aligned); 0 in a free block.
  u32 requested;
  u32 alignment;
  u32 pad[4];
  u32 marker;  // BHEAP_BLOCK_MARKER, the word just before the data
};
static_assert(sizeof(_TBHeapBlock) == 64, "heap block headers are 64 bytes");

struct _TBHeapGroupStack {
  const char* group[BHEAP_GROUP_STACK];
  int currentLevel;
};

struct _TBHeapPool {
  u8* base;  // NULL: slot free
  u8* ptr;
  u8* prevPtr;
  u8* end;
  int noofAllocs;
  int peakAllocs;
  char userAllocated;
  char debug;
  int overflowBytes;
};

struct _TBHeap {
  int heapSize;
  u32 nextUID;
  u8* realHeapBase;
  u8* heapBase;
  int dynamicHeap;
  OSMutex heapLock;
  int showHeapAlloc, showHeapAllocExternalOnly;
  int totalAllocated, peakTotalAllocated, blocksAllocated, peakBlocksAllocated;
  const char* defaultHeapGroup;
  u32 largeMemoryBlockThreshold;
  int forceUseSystemHeap, forceStandardMallocFree;
  int blocksFree;
  _TBHeapBlock* rootBlock;
  // The free list's head, and the used list's, which stays empty: the blocks in use are the address
  // ring's blocks whose `used` is set, in ascending address order.
  _TBHeapBlock usedRoot, freeRoot;
  _TBHeapGroupStack groupStack;
  int enablePooling;
  int maxHeapPools;
  int debugHeapPools;
  _TBHeapPool* currPool;
  _TBHeapPool* disabledPool;
  _TBHeapPool heapPools[BHEAP_MAX_POOLS];
};

extern _TBHeap bHeap;

#define BHEAP_INDEX_CHUNKS 8192

/// The lanes of a node of the index's tree (a cache line), and the tree's lanes in all: a root node
/// of eight lanes used, then 256 and a lane per chunk.
#define BHEAP_INDEX_LANES 32
#define BHEAP_INDEX_BOUNDS (9 * BHEAP_INDEX_LANES + BHEAP_INDEX_CHUNKS)

/// The heap's index of its free space, kept beside the region rather than in the blocks: the region
/// in equal chunks (at most BHEAP_INDEX_CHUNKS), a free block belonging to the chunk its header lies
/// in. About 50 KB, whatever the region's size.
struct _TBHeapFreeIndex {
  // A tree of maxima in three levels of nodes of BHEAP_INDEX_LANES lanes: the root node at 0 (lanes
  // 0 to 7 used), level 1 at 32, the chunks' lanes at 288 (chunk c at 288 + c); lane j of a level's
  // node n stands for node 32n + j of the level below. No free block of a lane's chunks
  // has a larger key than the lane (a key may stay too high after a block shrinks or leaves; a search
  // that finds so corrects it). A lane holds a size's key, bkHeapIndexKey.
  alignas(64) u16 bound[BHEAP_INDEX_BOUNDS];
  u32 chunkShift;  // a chunk is 1 << chunkShift bytes
  // Per chunk: the lowest free block with its header there (a 32-bit address), 0 for none.
  u32 first[BHEAP_INDEX_CHUNKS];
  u64 chunkBits[BHEAP_INDEX_CHUNKS / 64];   // a bit per chunk that has a free block
  u64 wordBits[BHEAP_INDEX_CHUNKS / 4096];  // a bit per word of chunkBits that is not 0
};

extern _TBHeapFreeIndex bHeapFreeIndex;

/// Whether bkHeapAlloc searches the index with its copy of the search in 512-bit vector instructions:
/// set at start-up where the processor has them; tests clear it to run the baseline copy. Either copy
/// chooses the same blocks and leaves the same headers and index.
extern bool bHeapWideSearch;

/// The key of a block size in the index's lanes, 0x8000 for none: exact below 1 MB in 32-byte steps,
/// in 64 KB steps above. A larger size never has a smaller key, and the top bit is flipped so that
/// keys compared as signed 16-bit words are in the sizes' order. A heap's sizes stay below 2 GB + 64
/// bytes, whose keys fit.
inline u16 bkHeapIndexKey(u32 size) {
  if (__builtin_expect(size < 0x100000, 1)) return (u16)((size >> 5) ^ 0x8000);
  return (u16)(0x7FF0 + (size >> 16) - 0x8000);
}

// --- Start and shutdown ---
/// Starts the heap in [base, base + size) or, with base NULL, at the arena's start; 1 on success.
int bInitHeap(void* base, unsigned int size);
/// Gives the region back and deletes the heap's lock; runs last, after bkHeapReportLeaks and after
/// every module has freed its blocks. A pointer of the old region freed later is ignored.
void bShutdownHeap();
/// Logs every block still in use (the leak report); the kernel calls it once every module is down.
void bkHeapReportLeaks();
/// Empties the heap: one free block covering all of it.
void bkHeapReset();

// --- Allocation ---
/// Allocates size bytes tagged with the current group; NULL when out of memory.
void* bkHeapAlloc(unsigned int size, const char* file, int line, unsigned short flags);
/// Allocates size bytes with an alignment (32 or less: none) and a group name; NULL when out of memory.
void* bkHeapAllocEx(unsigned int size, const char* file, int line, unsigned short flags, const char* group,
                    unsigned int alignment);
/// Allocates like bkHeapAlloc and fills every byte with value (a fill value, not a count).
void* bkHeapCalloc(unsigned int size, int value, const char* file, int line, unsigned short flags);
/// Allocates like bkHeapAllocEx and fills every byte with value.
void* bkHeapCallocEx(unsigned int size, int value, const char* file, int line, unsigned short flags,
                     const char* group, unsigned int alignment);
/// Frees a block or a pool allocation (NULL is ignored); a block not in use is left alone and logged.
void bkHeapFree(void* ptr);
/// Frees a block of the aligned path: the same as bkHeapFree.
void bkFreeAligned(void* ptr);
/// Resizes a block, in place where it can; NULL (old block untouched) when it cannot. NULL ptr
/// allocates; newSize 0 frees and returns NULL.
void* bkHeapRealloc(void* ptr, unsigned int newSize);
/// The data bytes of an allocation from ptr to its block's end (size less the header for an
/// unaligned block); 0 for a pointer that is no block in use.
unsigned int bkHeapBlockSize(void* ptr);
unsigned int bkHeapGetBlockSize(void* ptr);
/// 1 if ptr's block is one of the heap's blocks in use, -1 if one of its free blocks, 0 otherwise
/// (also for a stale header left inside another block). Walks the blocks below ptr's.
int bkIsHeapBlock(void* ptr);
/// Free bytes in all; with largestFreeBlock, also the largest free block's data size (or 0).
int bkHeapFreeSpace(int* largestFreeBlock = nullptr);
/// The header of an allocation: ptr - 64 when the word before ptr is the marker, else that word.
_TBHeapBlock* GetBlockHeader(void* ptr);

// --- Groups ---
const char* bGetCurrentGroup();
/// Pushes a group name; 0 when 31 levels are already pushed.
int bkHeapGroupPush(const char* group);
/// Pops a group name; 0 at level 0.
int bkHeapGroupPop();

void bkHeapSetLargeBlockThreshold(unsigned int threshold);
unsigned int bkHeapGetLargeBlockThreshold();

// --- Pools ---
/// Switches pooling on or off; switching off parks the active pool and returns 1 if pooling was on.
int bkHeapEnablePooling(int enable);
/// Creates a pool of size bytes (in memPtr when given); NULL with pooling off, no free slot or no memory.
_TBHeapPool* bHeapCreatePool(unsigned int size, void* memPtr);
/// Makes the pool active; returns the one that was active before, or NULL.
_TBHeapPool* bkHeapActivatePool(_TBHeapPool* pool);
/// Deactivates the active pool; with finalise, shrinks the pool's own block to what it holds.
void bkHeapDeactivatePool(_TBHeapPool* pool, int finalise);
/// Frees the pool's slot (and its memory when the heap allocated it); only with pooling on.
void bkHeapFreePool(_TBHeapPool* pool);

/// A reporting hook that does nothing.
void bkHeapShow(char* text, int flags);

/// The name of a module in the leak report (the low byte of a tag's flags).
extern const char* const moduleNames[EBMODULEIDS];

// --- malloc-style entry points (the C runtime's hooks point here) ---
void* bkMalloc(unsigned int size);
void bkFree(void* ptr);

// --- The region on the console ---
unsigned int bSpecificHeapDefaultSize();
void* bSpecificHeapInit(void* basePtr, unsigned int size);
void bSpecificHeapShutdown(unsigned char* base);

// --- Tagged operator new: every object of the system comes from the engine heap ---
// noexcept: out of memory gives NULL (no object is constructed), which the caller checks.
void* operator new(size_t size, const char* file, int line, unsigned short flags) noexcept;
void* operator new[](size_t size, const char* file, int line, unsigned short flags) noexcept;
void operator delete(void* ptr, const char* file, int line, unsigned short flags) noexcept;
void operator delete[](void* ptr, const char* file, int line, unsigned short flags) noexcept;

// The global operator delete (all forms) hands a pointer inside the arena (as it was when the heap
// first started, so also after shutdown) to bkHeapFree and any other to the host's free; the untagged
// operator new forms serve from the host's malloc. So `delete` works on the system's objects while the
// host libraries of the platform layer keep their own allocator.

#define BNEW(flags) new ("File", 0, (unsigned short)(flags))
