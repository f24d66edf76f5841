// The engine heap: a first-fit allocator over one region of the arena. Blocks are a 64-byte header
// and their data, linked in address order (circular); the free blocks are also linked in the free
// list, in ascending address order. The blocks in use are the address ring's blocks with `used` set:
// walking the ring and skipping the free ones gives them in ascending address order, so a block in
// use keeps no list links of its own (its typeNext and typePrev are 0) and allocating or freeing one
// never writes the headers of the other blocks in use. Small requests are searched from the bottom,
// large ones from the top. Bump pools carve allocations without headers from one block.
#include "bKernel/heap.h"

#include <assert.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <type_traits>
#include <immintrin.h>

#include "bKernel/debug.h"
#include "bKernel/kernel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Headers and free blocks are poisoned; the heap's own code reads and writes them freely.
#define BHEAP_INTERNAL __attribute__((no_sanitize("address")))
#define BHEAP_HOT BHEAP_INTERNAL
static void HeapPoison(const void* p, size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
static void HeapUnpoison(const void* p, size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
#else
#define BHEAP_INTERNAL
// The few steps of every allocation and free are inlined into them.
#define BHEAP_HOT __attribute__((always_inline)) inline
static inline void HeapPoison(const void*, size_t) {}
static inline void HeapUnpoison(const void*, size_t) {}
#endif

_TBHeap bHeap;
_TBHeapFreeIndex bHeapFreeIndex;
bool bHeapWideSearch = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f") &&
                                                  __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi") &&
                                                  __builtin_cpu_supports("bmi2"));

const char* const moduleNames[EBMODULEIDS] = {
    "External", "User",       "bActor", "bDisplay", "bGUI",     "bInput", "bKernel",   "bMaths",
    "bNetwork", "bCollision", "bSound", "fCamera",  "fEffects", "feCore", "frRuntime",
};

namespace {

const u32 kHeaderSize = sizeof(_TBHeapBlock);
const char kHeapFile[] = "heap.cpp";
// The tag line of the blocks that a resize moves to.
const int kReallocLine = 1538;
const unsigned short kKernelBlockFlags = 0x2006;

// The arena as it was when the heap first started: the global operator delete hands every pointer
// inside it to the engine heap, whatever the heap's state.
u8* gArenaStart = nullptr;
u8* gArenaEnd = nullptr;

inline u64 Round32(u64 n) { return (n + 31) & ~(u64)31; }

// The kernel's mutex wrappers written in place (every allocation takes the lock): no lock while
// interrupts are disabled, so interrupt-level code never blocks on it. While the process has a single
// thread no other code can reach the heap at all, so the lock is not taken, as the host's allocator
// does for its own: the C library clears __libc_single_threaded inside pthread_create, before the new
// thread runs, and the heap's own code starts no thread. Lock returns whether it took the lock, and
// Unlock releases only a lock that was taken.
inline bool LockNeeded() { return !__libc_single_threaded && PLInterruptsEnabled(); }
inline bool Lock() {
  if (!LockNeeded()) return false;
  PLLockMutexInline(&bHeap.heapLock);
  return true;
}
// Takes the lock when held, for a caller that has asked LockNeeded already.
inline bool LockIf(bool held) {
  if (held) PLLockMutexInline(&bHeap.heapLock);
  return held;
}
inline void Unlock(bool held) {
  if (held) PLUnlockMutexInline(&bHeap.heapLock);
}

// Whether p may be the data of a block of the region: a block of 0 bytes at the very top hands out
// the region's end itself.
inline bool InRegion(const void* p) {
  return bHeap.heapSize != 0 && (uintptr_t)p - (uintptr_t)bHeap.heapBase <= (uintptr_t)(u32)bHeap.heapSize;
}

inline bool InArena(const void* p) { return gArenaStart && (const u8*)p >= gArenaStart && (const u8*)p < gArenaEnd; }

// The C library's allocator does not exist in this system: a call that would reach it stops.
[[noreturn]] void SystemAllocatorStop(const char* call, void* caller) {
  OSReport(
      "\n*** Library error ***\nAn external call has been made to '%s'\nCalling function address: 0x%X\n"
      "Please See the ProDG manual\n",
      call, PL_ADDR32(caller));
  OSPanic(kHeapFile, __LINE__, "Library error: '%s'", call);
}

// The messages of refused requests, out of the way of the allocation path.
__attribute__((noinline, cold)) void* AlignmentRefused(const char* file, int line, unsigned int alignment) {
  bkPrintf("%s(%d) : bkHeapAllocEx: alignment %u is not a power of two\n", file ? file : "", line, alignment);
  return nullptr;
}

__attribute__((noinline, cold)) void OutOfMemory(const char* file, int line, u64 rounded) {
  bkPrintf("%s(%d) : bkHeapAllocDebug: Out of memory (wanted %d bytes)\n", file ? file : "", line,
           (int)(rounded > 0x7FFFFFFF ? 0x7FFFFFFF : rounded));
  bkHeapFreeSpace(nullptr);
}

// --- headers and lists --------------------------------------------------------------------------

// The link fields are 32-bit image pointers. Their own conversions are instrumented code, which would
// trip over the poisoned headers, so the heap reads and writes the raw words itself.
template <typename T>
BHEAP_INTERNAL inline T* Get(const TBPtr32<T>& field) {
  return (T*)(uintptr_t)field.addr;
}
// Every link is a block of the region or one of the list heads in bHeap, all of which bInitHeap has
// checked to lie below 4 GB, so the stores need no check of their own.
template <typename T>
BHEAP_INTERNAL inline void Set(TBPtr32<T>& field, std::type_identity_t<T>* p) {
  field.addr = (u32)(uintptr_t)p;
}

// Writes the whole header of a free block at b, at offset from the heap's base, with its links.
BHEAP_HOT void WriteFreeHeader(_TBHeapBlock* b, u32 offset, u32 size, _TBHeapBlock* typeNext,
                               _TBHeapBlock* typePrev, _TBHeapBlock* next, _TBHeapBlock* prev) {
  b->offset = offset;
  b->size = size;
  b->used = 0;
  b->flags = 0;
  b->pad0 = 0;
  Set(b->typeNext, typeNext);
  Set(b->typePrev, typePrev);
  Set(b->next, next);
  Set(b->prev, prev);
  Set(b->group, nullptr);
  b->requested = 0;
  b->alignment = 0;
  b->pad[0] = 0;
  b->pad[1] = 0;
  b->pad[2] = 0;
  b->pad[3] = 0;
  b->marker = BHEAP_BLOCK_MARKER;
}

BHEAP_HOT void InitHeader(_TBHeapBlock* b, u32 size) {
  WriteFreeHeader(b, (u32)((u8*)b - bHeap.heapBase), size, nullptr, nullptr, nullptr, nullptr);
}

BHEAP_HOT void TypeUnlink(_TBHeapBlock* b) {
  _TBHeapBlock* before = Get(b->typePrev);
  _TBHeapBlock* after = Get(b->typeNext);
  Set(before->typeNext, after);
  Set(after->typePrev, before);
  Set(b->typeNext, nullptr);
  Set(b->typePrev, nullptr);
}

BHEAP_HOT void AddrInsertAfter(_TBHeapBlock* at, _TBHeapBlock* b) {
  _TBHeapBlock* after = Get(at->next);
  Set(b->prev, at);
  Set(b->next, after);
  Set(after->prev, b);
  Set(at->next, b);
}

BHEAP_HOT void AddrUnlink(_TBHeapBlock* b) {
  _TBHeapBlock* before = Get(b->prev);
  _TBHeapBlock* after = Get(b->next);
  Set(before->next, after);
  Set(after->prev, before);
}

// b and its successor s leave the address list, where pred comes before b: the stores of
// AddrUnlink(b) and then AddrUnlink(s), the link that the first writes into pred and the second
// overwrites left out. s's predecessor by then is pred, which is at hand: the second step need not
// wait to read back the link that the first has just written into s.
BHEAP_HOT void AddrUnlinkPair(_TBHeapBlock* pred, _TBHeapBlock* s) {
  _TBHeapBlock* const after = Get(s->next);
  Set(s->prev, pred);
  Set(pred->next, after);
  Set(after->prev, pred);
}

// --- the free-space index -----------------------------------------------------------------------------
// The free blocks are indexed outside their headers, in bHeapFreeIndex, so that finding, adding and
// moving a free block touches a few dense words instead of the headers of other blocks across the
// region. The region is cut into equal chunks; a free block belongs to the chunk its header lies in,
// or its last byte while small requests come from the bottom (gKeyByEnd).
// Each chunk keeps its lowest free block (the free list, in address order, gives the chunk's others)
// and a bit saying whether it has one; a tree of maxima over the chunks holds for each run of chunks a
// key that no free block there exceeds. A key is a size in 16 bits, exact below 1 MB, so that a node
// of 32 lanes is one cache line and is compared with need, or reduced to its largest key, in a few
// vector instructions. The tree is three levels of such nodes, so that a search reads two nodes below
// the root, one after the other: the lowest level has a lane per chunk, the level above a lane per
// node of the one below, and the root node uses eight lanes. A key only
// ever rises at once; one that shrinks or leaves a chunk leaves the chunk's key too high until a
// search reaches the chunk (or a node whose lanes are all too small), finds no fit there and puts the
// exact key in; a block that a search of the tree takes puts its chunk's exact key in at once, and
// in the lane of its node above. The lowest (highest) chunk whose key is large enough and whose
// blocks hold a fit, walked in address order, then gives exactly the block that walking the whole
// free list from the bottom (top) finds first.

BHEAP_INTERNAL inline _TBHeapBlock* Node(u32 addr) { return (_TBHeapBlock*)(uintptr_t)addr; }
inline u32 Addr(const _TBHeapBlock* b) { return (u32)(uintptr_t)b; }
inline u32 Max(u32 a, u32 b) { return a > b ? a : b; }

constexpr u32 kLanes = BHEAP_INDEX_LANES;
constexpr u32 kLaneShift = 5;
static_assert(1u << kLaneShift == kLanes, "a node's lanes are a power of two");
constexpr u32 kLevels = 3;
// The root node's lanes in use.
constexpr u32 kRootLanes = BHEAP_INDEX_CHUNKS / (kLanes * kLanes);
// A node's bytes in bound: its lanes' keys.
constexpr uintptr_t kNodeBytes = kLanes * sizeof(u16);
// Where each level's lanes start in bound: level k's node n holds lanes kLevelBase[k] + 32n on, and
// its lane j stands for node 32n + j of level k + 1 (a chunk at the lowest level).
constexpr u32 kLevelBase[kLevels] = {0, kLanes, (1 + kRootLanes) * kLanes};
constexpr u32 kLeafBase = kLevelBase[kLevels - 1];
static_assert(kRootLanes * kLanes * kLanes == BHEAP_INDEX_CHUNKS && kRootLanes <= kLanes,
              "the tree's levels cover the chunks");
static_assert(kLeafBase + BHEAP_INDEX_CHUNKS == BHEAP_INDEX_BOUNDS, "the levels fill the tree's lanes");

// The bytes of a chunk, 1 << chunkShift: two offsets lie in the same chunk when their exclusive or
// is below it.
u32 gChunkBytes = 0;

// Which end of a free block places it in its chunk: its header (the start) while every request is
// searched from the top, its last byte (the end) while the small ones come from the bottom (a
// threshold above 0). A split keeps the end it does not cut from: from the top the block stays
// where it starts, from the bottom the rest ends where the block did, so that the split never moves
// its free block into another chunk. Either way a chunk's free blocks are a run of the free list in
// address order, so the search finds the same block; the index is rebuilt when the threshold
// changes the side.
bool gKeyByEnd = false;

inline bool KeyByEndFor(u32 threshold) { return threshold != 0; }

// The chunk of a free block whose header is whole, by its end (byEnd) or its start, from its
// address alone. The steps that run on every allocation or free are made for each side, so that
// neither pays for the other's tests.
template <bool byEnd>
BHEAP_INTERNAL inline u32 ChunkOfKeyed(const _TBHeapBlock* b) {
  u32 at = (u32)((const u8*)b - bHeap.heapBase);
  if (byEnd) at += b->size - 1;
  return at >> bHeapFreeIndex.chunkShift;
}

BHEAP_INTERNAL inline u32 ChunkOf(const _TBHeapBlock* b) {
  return gKeyByEnd ? ChunkOfKeyed<true>(b) : ChunkOfKeyed<false>(b);
}

// A lane holds a size's key (bkHeapIndexKey): keys compared as signed words are in the order of the
// sizes, which the vector compares need. Sizes of 1 MB and more may share a key with slightly smaller
// ones, so a lane of such a key may promise a fit that its chunk turns out not to hold, though the
// lane is exact; a search then goes on past the chunk as past one whose key was too high.
inline u16 Key(u32 size) { return bkHeapIndexKey(size); }
inline bool KeyBelow(u16 a, u16 b) { return (s16)a < (s16)b; }
constexpr u16 kKeyZero = 0x8000;
// Keys below this one stand for one size each.
constexpr u16 kKeyShared = 0;

inline __m128i Lanes8(const u16* at) { return _mm_load_si128((const __m128i*)(const void*)at); }

// What the lanes of key or more are greater than, in every lane of a vector.
inline __m128i KeyLimit(u16 key) { return _mm_set1_epi16((short)(key - 1)); }

// A bit for each lane of the node above limit.
inline u32 LanesAbove(const u16* node, __m128i limit) {
  const __m128i a = _mm_cmpgt_epi16(Lanes8(node), limit), b = _mm_cmpgt_epi16(Lanes8(node + 8), limit);
  const __m128i c = _mm_cmpgt_epi16(Lanes8(node + 16), limit), d = _mm_cmpgt_epi16(Lanes8(node + 24), limit);
  return (u32)_mm_movemask_epi8(_mm_packs_epi16(a, b)) | (u32)_mm_movemask_epi8(_mm_packs_epi16(c, d)) << 16;
}

// The largest key in a node's lanes.
inline u16 NodeMax(const u16* node) {
  __m128i m = _mm_max_epi16(_mm_max_epi16(Lanes8(node), Lanes8(node + 8)),
                            _mm_max_epi16(Lanes8(node + 16), Lanes8(node + 24)));
  m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0x4E));
  m = _mm_max_epi16(m, _mm_shuffle_epi32(m, 0xB1));
  m = _mm_max_epi16(m, _mm_shufflelo_epi16(m, 0xB1));
  return (u16)_mm_cvtsi128_si32(m);
}

// The same two steps in 512-bit vectors, a node in one register, for the copy of the search that
// bHeapWideSearch selects (see AllocBesideEndUnlockedWide, into which they are inlined).
#define BHEAP_WIDE_TARGET "avx512f,avx512bw,bmi,bmi2"
__attribute__((target(BHEAP_WIDE_TARGET))) inline u32 LanesAboveWide(const u16* node, u16 key) {
  return (u32)_mm512_cmpgt_epi16_mask(_mm512_load_si512((const void*)node), _mm512_set1_epi16((short)(key - 1)));
}

// The largest key of a node: the keys' top bit flipped orders them as unsigned words, so the largest
// is the complement of the smallest complement, which one instruction finds.
__attribute__((target(BHEAP_WIDE_TARGET))) inline u16 NodeMaxWide(const u16* node) {
  const __m256i h = _mm256_max_epi16(_mm256_load_si256((const __m256i*)(const void*)node),
                                     _mm256_load_si256((const __m256i*)(const void*)(node + 16)));
  const __m128i m = _mm_max_epi16(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
  const __m128i flip = _mm_set1_epi16(0x7FFF);
  return (u16)(_mm_cvtsi128_si32(_mm_minpos_epu16(_mm_xor_si128(m, flip))) ^ 0x7FFF);
}

// The steps of either copy.
template <bool wide>
BHEAP_HOT u32 LanesAboveOf(const u16* node, u16 key, __m128i limit) {
  if constexpr (wide) return LanesAboveWide(node, key);
  return LanesAbove(node, limit);
}

template <bool wide>
BHEAP_HOT u16 NodeMaxOf(const u16* node) {
  if constexpr (wide) return NodeMaxWide(node);
  return NodeMax(node);
}

// Empties the index and sizes its chunks for the region: the smallest chunks (at least 256 bytes)
// of which the region needs no more than the index holds. The tree keeps all its lanes.
u32 ChunkShiftFor(u64 size) {
  u32 shift = 8;
  while (((size + ((u64)1 << shift) - 1) >> shift) > BHEAP_INDEX_CHUNKS) ++shift;
  return shift;
}

void IndexReset() {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  ix.chunkShift = ChunkShiftFor((u64)(u32)bHeap.heapSize);
  gChunkBytes = 1u << ix.chunkShift;
  memset(ix.first, 0, sizeof ix.first);
  for (u16& lane : ix.bound) lane = kKeyZero;
  memset(ix.chunkBits, 0, sizeof ix.chunkBits);
  memset(ix.wordBits, 0, sizeof ix.wordBits);
}

// Raises the keys above chunk c to at least size's, from the chunk's own lane up to the first that
// already is: each lane is at least every lane of its node, so no lane above that one is below the
// key either. The lanes that keep their keys are not written.
// The chunk's number is widened first, so that each lane's place is one address computation.
// With midBySelect, for a block that a free has just put in or grown, the lane of the chunk's node
// above takes the larger key by a select and is written whether or not it changes: whether it rises
// is as good as random after a free of a random size, and the size comes late, from the header of the
// block freed or of its free neighbour, so a branch on it costs more when mispredicted than the store
// does. A lane that already covers the key is written with its own key; the lane above it, which is
// no smaller, then keeps its own too. The chunk's own lane keeps its branch: after frees of one size
// it nearly always covers the key already, and a store there at every free costs those frees more
// than the branch does.
template <bool midBySelect = false>
inline void IndexRaise(u32 chunk, u32 size) {
  u16* const bound = bHeapFreeIndex.bound;
  const uintptr_t c = chunk;
  u16& leaf = bound[kLeafBase + c];
  const u16 key = Key(size);
  if (!KeyBelow(leaf, key)) return;
  leaf = key;
  u16& mid = bound[kLevelBase[1] + (c >> kLaneShift)];
  if (midBySelect) {
    const u16 midKey = mid;
    mid = KeyBelow(midKey, key) ? key : midKey;
  } else {
    if (!KeyBelow(mid, key)) return;
    mid = key;
  }
  u16& top = bound[c >> (2 * kLaneShift)];
  if (KeyBelow(top, key)) top = key;
}

// Level k's lane e (0 < k) has changed: the lanes above it take the largest of their nodes, up to the
// first that keeps its key.
void IndexLowerFrom(u32 k, u32 e) {
  u16* const bound = bHeapFreeIndex.bound;
  for (; k; --k, e >>= kLaneShift) {
    const u16 m = NodeMax(bound + kLevelBase[k] + (e & ~(kLanes - 1)));
    u16& above = bound[kLevelBase[k - 1] + (e >> kLaneShift)];
    if (above == m) return;
    above = m;
  }
}

// The addresses of a chunk, to walk its free blocks: from its lowest on along the free list while the
// blocks' headers lie in it. The last chunk may reach past the region's end, where no header lies.
// Neither the list head nor the 0 of a chunk without blocks lies in a chunk: bInitHeap has checked
// that the region's whole chunks lie below 4 GB and that the list heads lie outside them.
struct ChunkSpan {
  u32 lo, span;
  // By the end, a chunk without blocks gives 0 and the list head's size is 0, which puts its end
  // (the byte below it, in bHeap) outside every chunk too.
  template <bool byEnd>
  BHEAP_INTERNAL bool Holds(const _TBHeapBlock* b) const {
    if (!byEnd) return Addr(b) - lo < span;
    return b && Addr(b) + b->size - 1 - lo < span;
  }
  // The same for a block that follows one of the chunk's in the free list: it starts above that
  // one's end, so at or above the chunk's start, and one that starts at or past the chunk's end is
  // not in it. By the end that is told from its address alone, before its header is read: the walk's
  // last step then need not wait for the header of the block past the chunk.
  template <bool byEnd>
  BHEAP_INTERNAL bool HoldsNext(const _TBHeapBlock* b) const {
    if (!byEnd) return Addr(b) - lo < span;
    return Addr(b) - lo < span && Addr(b) + b->size - 1 - lo < span;
  }
};

inline ChunkSpan SpanOf(u32 c) {
  const u32 shift = bHeapFreeIndex.chunkShift;
  return {(u32)(uintptr_t)bHeap.heapBase + (c << shift), 1u << shift};
}

// The size of chunk c's largest free block, 0 when it has none.
template <bool byEnd>
BHEAP_HOT u32 ChunkLargestKeyed(u32 c) {
  const ChunkSpan chunk = SpanOf(c);
  u32 largest = 0;
  for (_TBHeapBlock* b = Node(bHeapFreeIndex.first[c]); chunk.Holds<byEnd>(b); b = Get(b->typeNext))
    largest = Max(largest, b->size);
  return largest;
}

BHEAP_INTERNAL u32 ChunkLargest(u32 c) { return gKeyByEnd ? ChunkLargestKeyed<true>(c) : ChunkLargestKeyed<false>(c); }

// Puts chunk c's exact key in, the key of its largest free block, and lowers the lane of its node
// above when the chunk alone may have kept it high. The levels further up are left for a search to
// correct: lowering them at once costs more than the searches that would find them too high.
template <bool wide = false>
BHEAP_HOT void IndexSettle(u32 c, u32 largest) {
  u16* const bound = bHeapFreeIndex.bound;
  u16& leaf = bound[kLeafBase + c];
  const u16 old = leaf, key = Key(largest);
  if (old == key) return;
  leaf = key;
  // A lane above that is larger than the chunk's old key was kept there by another chunk.
  u16& above = bound[kLevelBase[kLevels - 2] + (c >> kLaneShift)];
  if (KeyBelow(old, above)) return;
  above = NodeMaxOf<wide>(bound + kLeafBase + (c & ~(kLanes - 1)));
}

// Chunk c has a free block now: its bit, and its word's bit when the word had none.
inline void MarkChunk(u32 c) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  u64& word = ix.chunkBits[c >> 6];
  if (!word) ix.wordBits[c >> 12] |= (u64)1 << ((c >> 6) & 63);
  word |= (u64)1 << (c & 63);
}

// Chunk c has no free block any more: its bit, and its word's bit when the word has none left.
inline void UnmarkChunk(u32 c) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  u64& word = ix.chunkBits[c >> 6];
  word &= ~((u64)1 << (c & 63));
  if (!word) ix.wordBits[c >> 12] &= ~((u64)1 << ((c >> 6) & 63));
}

// The free block at addr joins its chunk (the free list holds it, or is about to, in order).
inline void ChunkLink(u32 addr, u32 c) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  u32& first = ix.first[c];
  if (!first) {
    first = addr;
    MarkChunk(c);
  } else if (addr < first) {
    first = addr;
  }
}

// The free block b leaves its chunk c; next is its successor in the free list (maybe the head).
// By the end, next starts above b's end, which lies in c: a next that starts past c is not in c,
// which its address tells before its header is read.
template <bool byEnd>
BHEAP_INTERNAL inline void ChunkUnlinkAt(u32 c, const _TBHeapBlock* b, const _TBHeapBlock* next) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  u32& first = ix.first[c];
  if (first != Addr(b)) return;
  if (next != &bHeap.freeRoot && ChunkOfKeyed<false>(next) == c && ChunkOfKeyed<byEnd>(next) == c) {
    first = Addr(next);
    return;
  }
  first = 0;
  UnmarkChunk(c);
}

// The same for a free block whose header is whole.
template <bool byEnd>
BHEAP_INTERNAL inline void ChunkUnlink(const _TBHeapBlock* b, const _TBHeapBlock* next) {
  ChunkUnlinkAt<byEnd>(ChunkOfKeyed<byEnd>(b), b, next);
}

// The lowest chunk above c that has a free block, or -1.
BHEAP_HOT int NextChunk(u32 c) {
  const _TBHeapFreeIndex& ix = bHeapFreeIndex;
  const u32 w = c >> 6;
  const u64 above = (c & 63) == 63 ? 0 : ix.chunkBits[w] & (~(u64)0 << ((c & 63) + 1));
  if (above) return (int)((w << 6) + (u32)__builtin_ctzll(above));
  const u32 words = BHEAP_INDEX_CHUNKS / 64;
  for (u32 v = w + 1; v < words; v = (v | 63) + 1) {
    const u64 s = ix.wordBits[v >> 6] & (~(u64)0 << (v & 63));
    if (s) {
      const u32 word = (v & ~63u) + (u32)__builtin_ctzll(s);
      return (int)((word << 6) + (u32)__builtin_ctzll(ix.chunkBits[word]));
    }
  }
  return -1;
}

// In chunk c, whose key in the index is large enough: its first free block of at least need bytes
// (the last from the top), with the largest size of the chunk's other free blocks in others. When
// none is, the chunk's key was too high (or shared): it takes its exact one.
template <bool fromTop, bool byEnd>
BHEAP_HOT _TBHeapBlock* ChunkFitKeyed(u32 c, u32 need, u32& others) {
  const ChunkSpan chunk = SpanOf(c);
  _TBHeapBlock* b = Node(bHeapFreeIndex.first[c]);
  _TBHeapBlock* found = nullptr;
  u32 largest = 0;
  if (!fromTop) {
    // The chunk's lowest free block, when it has one, lies in it; the blocks after it are told by
    // HoldsNext.
    for (bool in = b != nullptr; in; in = chunk.HoldsNext<byEnd>(b = Get(b->typeNext))) {
      if (b->size >= need) {
        found = b;
        break;
      }
      largest = Max(largest, b->size);
    }
    if (found)
      for (b = Get(found->typeNext); chunk.HoldsNext<byEnd>(b); b = Get(b->typeNext)) largest = Max(largest, b->size);
  } else {
    u32 foundSize = 0;
    for (; chunk.Holds<byEnd>(b); b = Get(b->typeNext)) {
      const u32 size = b->size;
      if (size >= need) {
        largest = Max(largest, foundSize);
        found = b;
        foundSize = size;
      } else {
        largest = Max(largest, size);
      }
    }
  }
  if (!found) bHeapFreeIndex.bound[kLeafBase + c] = Key(largest);
  others = largest;
  return found;
}

// IndexFit's search on from level k's node n, among its allowed lanes, after the straight way down
// has not led to a fit: a node whose lane above was too high has none; that lane takes the node's
// key and the search goes on in the node above, past it. A chunk that holds no fit takes its exact
// key, and the search goes on past it in its node. Out of line: it is seldom needed, and the way
// down then keeps its registers.
template <bool fromTop, bool byEnd>
__attribute__((noinline)) BHEAP_INTERNAL _TBHeapBlock* IndexFitOnward(u32 k, u32 n, u32 allowed, u32 need,
                                                                      u32& others) {
  u16* const bound = bHeapFreeIndex.bound;
  const __m128i limit = KeyLimit(Key(need));
  for (;;) {
    const u16* const node = bound + kLevelBase[k] + kLanes * n;
    const u32 lanes = LanesAbove(node, limit) & allowed;
    if (!lanes) {
      if (!k) return nullptr;
      bound[kLevelBase[k - 1] + n] = NodeMax(node);
      const u32 lane = n & (kLanes - 1);
      allowed = fromTop ? (1u << lane) - 1 : ~1u << lane;
      n >>= kLaneShift;
      --k;
      continue;
    }
    const u32 lane = fromTop ? 31 - (u32)__builtin_clz(lanes) : (u32)__builtin_ctz(lanes);
    const u32 e = kLanes * n + lane;
    if (k < kLevels - 1) {
      n = e;
      ++k;
      allowed = ~0u;
      continue;
    }
    if (_TBHeapBlock* found = ChunkFitKeyed<fromTop, byEnd>(e, need, others)) return found;
    allowed = fromTop ? (1u << lane) - 1 : ~1u << lane;
  }
}

// The first free block of at least need bytes from the bottom of the heap, or the last from its top,
// found by the tree, with the largest size of its chunk's other free blocks in others; NULL when there
// is none.
template <bool fromTop, bool byEnd, bool wide>
BHEAP_HOT _TBHeapBlock* IndexFit(u32 need, u32& others) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  u16* const bound = ix.bound;
  // Down from the root to the nearest chunk whose key is large enough, towards the search's own
  // end: in each node the nearest lane that is. Straight down first, which is the whole search
  // unless a key on the way is too high (IndexFitOnward goes on from there). The root node has
  // kRootLanes lanes.
  const u16 key = Key(need);
  // The root's lane at the search's end is taken by a branch, not computed from its keys: the eighth
  // of the region there nearly always fits, so the first node's read need not wait for the root's.
  const u16 nearKey = bound[fromTop ? kRootLanes - 1 : 0];
  u32 n = fromTop ? kRootLanes - 1 : 0;
  if (__builtin_expect(KeyBelow(nearKey, key), 0))
    return IndexFitOnward<fromTop, byEnd>(0, 0, fromTop ? (1u << n) - 1 : ~1u, need, others);
  const __m128i limit = KeyLimit(key);
  u32 k = 1;  // the node searched: its level and its number there
  // The address of the first node under each node is worked out while the node's lanes are read, in
  // bytes, so that the lane found is one shift and an add from the next node's address.
  const char* node = (const char*)(bound + kLevelBase[1] + kLanes * n);
#pragma GCC unroll 4
  for (; k < kLevels; ++k) {
    const char* const below =
        (const char*)(bound + kLevelBase[k + 1 < kLevels ? k + 1 : k]) + (uintptr_t)n * (kLanes * kNodeBytes);
    const u32 lanes = LanesAboveOf<wide>((const u16*)node, key, limit);
    if (!lanes) return IndexFitOnward<fromTop, byEnd>(k, n, ~0u, need, others);
    const uintptr_t lane = fromTop ? (u32)(31 ^ __builtin_clz(lanes)) : (u32)__builtin_ctz(lanes);
    n = kLanes * n + (u32)lane;
    node = below + lane * kNodeBytes;
  }
  if (_TBHeapBlock* found = ChunkFitKeyed<fromTop, byEnd>(n, need, others)) return found;
  const u32 lane = n & (kLanes - 1);
  return IndexFitOnward<fromTop, byEnd>(kLevels - 1, n >> kLaneShift, fromTop ? (1u << lane) - 1 : ~1u << lane, need,
                                 others);
}

// The largest free block under level k's node n among the chunks whose lanes reach key, which no lane
// exceeds: every block of that key lies in one of them. Each chunk visited takes its exact key.
BHEAP_INTERNAL u32 LargestOfKey(u32 k, u32 n, __m128i limit) {
  u16* const bound = bHeapFreeIndex.bound;
  u32 largest = 0;
  for (u32 lanes = LanesAbove(bound + kLevelBase[k] + kLanes * n, limit); lanes; lanes &= lanes - 1) {
    const u32 e = kLanes * n + (u32)__builtin_ctz(lanes);
    if (k + 1 < kLevels) {
      largest = Max(largest, LargestOfKey(k + 1, e, limit));
    } else {
      const u32 size = ChunkLargest(e);
      bound[kLeafBase + e] = Key(size);
      largest = Max(largest, size);
    }
  }
  return largest;
}

// The size of the largest free block, 0 when there is none. Down from the root along the lanes that
// carry the largest key; a node or a chunk whose key turns out too high takes the exact one, the lanes
// above it are corrected, and the search starts again. A key that larger sizes share is looked for
// in every chunk that holds it.
BHEAP_INTERNAL u32 LargestFree() {
  u16* const bound = bHeapFreeIndex.bound;
  for (;;) {
    const u16 want = NodeMax(bound);
    if (want == kKeyZero) return 0;
    u32 n = 0;
    bool again = false;
    for (u32 k = 0; k < kLevels && !again; ++k) {
      const u16* const node = bound + kLevelBase[k] + kLanes * n;
      const u16 m = NodeMax(node);
      if (KeyBelow(m, want)) {
        bound[kLevelBase[k - 1] + n] = m;
        IndexLowerFrom(k - 1, n);
        again = true;
        break;
      }
      u32 lane = 0;
      while (node[lane] != m) ++lane;
      n = kLanes * n + lane;
    }
    if (again) continue;
    const u32 largest = ChunkLargest(n);
    // Every key on the way down was this one, and none is below its blocks.
    if (Key(largest) == want) return KeyBelow(want, kKeyShared) ? largest : LargestOfKey(0, 0, KeyLimit(want));
    bound[kLeafBase + n] = Key(largest);
    IndexLowerFrom(kLevels - 1, n);
  }
}

// A free block enters the index, or grows where it lies.
BHEAP_INTERNAL inline void IndexAdd(_TBHeapBlock* b) {
  const u32 c = ChunkOf(b);
  ChunkLink(Addr(b), c);
  IndexRaise(c, b->size);
}

// The index built again from the free list, after the side that keys the blocks has changed.
BHEAP_INTERNAL void IndexRebuild() {
  IndexReset();
  _TBHeapBlock* const head = &bHeap.freeRoot;
  for (_TBHeapBlock* f = Get(head->typeNext); f != head; f = Get(f->typeNext)) IndexAdd(f);
}

// The links of a free block in the free and the address lists, taken before a new header overwrites it.
struct Links {
  _TBHeapBlock *typeNext, *typePrev, *next, *prev;
  const _TBHeapBlock* self;
};

BHEAP_HOT Links TakeLinks(const _TBHeapBlock* b) {
  return {Get(b->typeNext), Get(b->typePrev), Get(b->next), Get(b->prev), b};
}

// Puts the free block b where the free block with these links was, in the free list, the address
// list and the index; b lies where no other free block comes between it and the old one.
BHEAP_HOT void TakePlace(_TBHeapBlock* b, const Links& l) {
  Set(b->typeNext, l.typeNext);
  Set(b->typePrev, l.typePrev);
  Set(l.typeNext->typePrev, b);
  Set(l.typePrev->typeNext, b);
  Set(b->next, l.next);
  Set(b->prev, l.prev);
  Set(l.next->prev, b);
  Set(l.prev->next, b);
  if (gKeyByEnd) {
    // b ends where the old block did (whose header b may overlap): the same chunk.
    const u32 c = ChunkOf(b);
    u32& first = bHeapFreeIndex.first[c];
    if (first == Addr(l.self)) first = Addr(b);
    IndexRaise(c, b->size);
    return;
  }
  ChunkUnlink<false>(l.self, l.typeNext);
  IndexAdd(b);
}

// The index's side of a free block's move from the header from to the header to, now of the given
// size, with no other free block between the two places: both chunks come from the offsets already at
// hand, and to is its chunk's lowest exactly when from was. The move across a chunk boundary is out
// of line: it needs more registers than the common move.
__attribute__((noinline)) BHEAP_INTERNAL void IndexFreeMovedAcross(const _TBHeapBlock* from, _TBHeapBlock* to,
                                                                   _TBHeapBlock* typeNext, u32 c, u32 size) {
  ChunkUnlink<false>(from, typeNext);
  ChunkLink(Addr(to), c);
  IndexRaise(c, size);
}

// A free block's move within its chunk, from the header from to the header to: to is the chunk's
// lowest exactly when from was.
BHEAP_HOT void KeepChunksLowest(u32 c, const _TBHeapBlock* from, const _TBHeapBlock* to) {
  u32& first = bHeapFreeIndex.first[c];
  if (first == Addr(from)) first = Addr(to);
}

// A split's move of the free rest up across a chunk boundary, from from in chunk fromChunk to to in
// chunk c, in line: from's free-list successor lies above to, so from leaves its chunk with no block
// of that chunk after it (the chunk empties when from was its lowest), and to, with no free block
// below it in its own chunk, is that chunk's lowest. The same as IndexFreeMovedAcross, with fewer
// tests.
BHEAP_HOT void IndexFreeMovedUp(const _TBHeapBlock* from, u32 fromChunk, _TBHeapBlock* to, u32 c, u32 size) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  u32& fromFirst = ix.first[fromChunk];
  if (fromFirst == Addr(from)) {
    fromFirst = 0;
    UnmarkChunk(fromChunk);
  }
  u32& first = ix.first[c];
  if (!first) MarkChunk(c);
  first = Addr(to);
  IndexRaise(c, size);
}

// By the end, a free block b at offset that shrinks from oldSize to size at its top: when its end
// crosses into a lower chunk, it leaves its own (where free blocks above it may stay) and is the
// highest block of the lower one, its lowest only when it had none.
// b has just given the block above it, whose header is whole, from its top: its old size is its own
// and that block's. Returns data, so that a caller can jump to it as its last step.
__attribute__((noinline)) BHEAP_INTERNAL void* IndexFreeShrankAtTop(_TBHeapBlock* b, void* data) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  const u32 offset = (u32)((u8*)b - bHeap.heapBase), size = b->size;
  const u32 oldSize = size + ((const _TBHeapBlock*)((const u8*)b + size))->size;
  const u32 shift = ix.chunkShift, from = (offset + oldSize - 1) >> shift, c = (offset + size - 1) >> shift;
  if (from == c) return data;
  ChunkUnlinkAt<true>(from, b, Get(b->typeNext));
  u32& first = ix.first[c];
  if (!first) {
    first = Addr(b);
    MarkChunk(c);
  }
  IndexRaise(c, size);
  return data;
}

// By the end, the free block b at offset that grows from oldSize to size at its top (absorbing the
// blocks above it): when its end crosses into a higher chunk it leaves its own, where it was the
// highest, and is the lowest of the higher one.
BHEAP_HOT void IndexFreeGrewUp(_TBHeapBlock* b, u32 offset, u32 oldSize, u32 size) {
  const u32 shift = bHeapFreeIndex.chunkShift, from = (offset + oldSize - 1) >> shift, c = (offset + size - 1) >> shift;
  if (from != c) return IndexFreeMovedUp(b, from, b, c, size);
  IndexRaise<true>(c, size);
}

// Splits the free block b, at offset from the heap's base, at need bytes from its bottom, the
// headers only: b leaves the free list with its list links 0 and the rest above, written whole as a
// free block's header of restSize bytes, takes b's place there (no other free block lies between the
// two). Returns the rest.
BHEAP_HOT _TBHeapBlock* SplitHeadersFromBottom(_TBHeapBlock* b, u32 offset, u32 need, u32 restSize) {
  _TBHeapBlock* const rest = (_TBHeapBlock*)((u8*)b + need);
  _TBHeapBlock* const typeNext = Get(b->typeNext);
  _TBHeapBlock* const typePrev = Get(b->typePrev);
  _TBHeapBlock* const next = Get(b->next);
  WriteFreeHeader(rest, offset + need, restSize, typeNext, typePrev, next, b);
  Set(typeNext->typePrev, rest);
  Set(typePrev->typeNext, rest);
  Set(next->prev, rest);
  Set(b->next, rest);
  b->size = need;
  Set(b->typeNext, nullptr);
  Set(b->typePrev, nullptr);
  return rest;
}

// The split with the index's side of the rest's move: within b's chunk the block only shrinks, which
// leaves the chunk's key as it is; into a later chunk it moves up (IndexFreeMovedUp).
template <bool byEnd>
BHEAP_HOT void SplitFromBottom(_TBHeapBlock* b, u32 need) {
  const u32 offset = b->offset, restOffset = offset + need, restSize = b->size - need;
  _TBHeapBlock* const rest = SplitHeadersFromBottom(b, offset, need, restSize);
  if (byEnd) return KeepChunksLowest((restOffset + restSize - 1) >> bHeapFreeIndex.chunkShift, b, rest);
  const u32 c = restOffset >> bHeapFreeIndex.chunkShift;
  if ((offset ^ restOffset) >= gChunkBytes)
    return IndexFreeMovedUp(b, offset >> bHeapFreeIndex.chunkShift, rest, c, restSize);
  KeepChunksLowest(c, b, rest);
}

// The block b, just freed, absorbs its free successor s and takes s's place in the free list and the
// index. b's own header is whole and leads back to its predecessor already, so only the fields that
// change are written: no copy of s, no store to the predecessor.
template <bool byEnd>
BHEAP_HOT void AbsorbSuccessorFreed(_TBHeapBlock* b, _TBHeapBlock* s) {
  // The two free-list links side by side, copied as one word.
  static_assert(offsetof(_TBHeapBlock, typePrev) == offsetof(_TBHeapBlock, typeNext) + 4, "links side by side");
  u64 links;
  memcpy(&links, &s->typeNext, sizeof links);
  _TBHeapBlock* const typeNext = Node((u32)links);
  _TBHeapBlock* const typePrev = Node((u32)(links >> 32));
  _TBHeapBlock* const next = Get(s->next);
  const u32 fromOffset = s->offset, toOffset = b->offset;
  const u32 size = b->size + s->size;
  b->size = size;
  b->requested = 0;
  b->alignment = 0;
  memcpy(&b->typeNext, &links, sizeof links);
  Set(typeNext->typePrev, b);
  Set(typePrev->typeNext, b);
  // With only the two blocks, next is b itself: the merged block becomes its own neighbour both ways.
  Set(b->next, next);
  Set(next->prev, b);
  if (byEnd) {
    // b ends where s did: s's chunk.
    const u32 c = (toOffset + size - 1) >> bHeapFreeIndex.chunkShift;
    KeepChunksLowest(c, s, b);
    return IndexRaise(c, size);
  }
  const u32 c = toOffset >> bHeapFreeIndex.chunkShift;
  if ((fromOffset ^ toOffset) >= gChunkBytes) return IndexFreeMovedAcross(s, b, typeNext, c, size);
  KeepChunksLowest(c, s, b);
  IndexRaise(c, size);
}

// Inserts a free block into the free list, which stays in ascending address order, and the index.
// The index gives the place, the lowest free block above it, from its own dense words and that chunk's
// free blocks; the headers of the blocks around it in memory, which a freed block's only free
// neighbours would have merged with it, need not be read. size is b's, which the caller has at
// hand: by the end the chunk, and with it the branch on the chunk's lowest block, then need not wait
// for a second read of b's header.
template <bool byEnd>
__attribute__((noinline)) BHEAP_INTERNAL void FreeListInsertKeyed(_TBHeapBlock* b, u32 size) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  _TBHeapBlock* const head = &bHeap.freeRoot;
  u32 at = (u32)((const u8*)b - bHeap.heapBase);
  if (byEnd) at += size - 1;
  const u32 c = at >> ix.chunkShift;
  u32& first = ix.first[c];
  _TBHeapBlock* succ = Node(first);
  _TBHeapBlock* below;
  if (!succ) {
    // The chunk's only free block: the next chunk's lowest follows it.
    const int n = NextChunk(c);
    succ = n < 0 ? head : Node(ix.first[n]);
    first = Addr(b);
    MarkChunk(c);
    below = Get(succ->typePrev);
  } else if (succ > b) {
    first = Addr(b);
    below = Get(succ->typePrev);
  } else {
    // The chunk's blocks lead on in the free list to the next chunk's. The last block the walk leaves
    // is the one below b: the stores below then wait for the walk's own loads only, not for a read of
    // the link back from where it stops.
    do {
      below = succ;
      succ = Get(succ->typeNext);
    } while (succ != head && succ < b);
  }
  b->requested = 0;
  b->alignment = 0;
  Set(b->typePrev, below);
  Set(b->typeNext, succ);
  Set(below->typeNext, b);
  Set(succ->typePrev, b);
  IndexRaise<true>(c, size);
  ++bHeap.blocksFree;
}

BHEAP_HOT void FreeListInsert(_TBHeapBlock* b) {
  if (gKeyByEnd) return FreeListInsertKeyed<true>(b, b->size);
  FreeListInsertKeyed<false>(b, b->size);
}

template <bool byEnd>
BHEAP_HOT void FreeListUnlinkKeyed(_TBHeapBlock* b) {
  ChunkUnlink<byEnd>(b, Get(b->typeNext));
  TypeUnlink(b);
  --bHeap.blocksFree;
}

// A neighbour that may be merged with: free, and not across the step from the highest block back to
// the lowest.
BHEAP_HOT bool MergeableSuccessor(const _TBHeapBlock* b) {
  _TBHeapBlock* s = Get(b->next);
  return s != bHeap.rootBlock && !s->used;
}

// a absorbs its free successor s; a is in use (a free a is then raised in the index by the caller).
template <bool byEnd>
BHEAP_HOT void AbsorbKeyed(_TBHeapBlock* a, _TBHeapBlock* s) {
  a->size += s->size;
  AddrUnlink(s);
  FreeListUnlinkKeyed<byEnd>(s);
}

BHEAP_INTERNAL void Absorb(_TBHeapBlock* a, _TBHeapBlock* s) {
  if (gKeyByEnd) return AbsorbKeyed<true>(a, s);
  AbsorbKeyed<false>(a, s);
}

// The data pointer that the caller was given for a block.
BHEAP_HOT u8* BlockData(const _TBHeapBlock* b) {
  u8* data = (u8*)b + kHeaderSize;
  if (b->alignment) data = (u8*)(((uintptr_t)data + b->alignment) & ~(uintptr_t)(b->alignment - 1));
  return data;
}

// The header of ptr, checked: inside the region, consistent with its own offset, whole. NULL when
// ptr is no block's data (a stray pointer, or one into a block that was merged and reused).
// The same for a pointer known to lie in the region.
BHEAP_HOT _TBHeapBlock* FindBlockInRegion(const u8* p) {
  const u32 at = (u32)(p - bHeap.heapBase);  // no more than the heap's size
  if (at < kHeaderSize || (at & 3)) return nullptr;
  const u32 word = *(const u32*)(p - 4);
  _TBHeapBlock* b;
  if (word == BHEAP_BLOCK_MARKER) {
    // The marker just read is the header's own, and data right after a header of at least its own
    // size lies inside the block: only the header's place, offset and size are left to check. The
    // header ends at or below the region's end, so one compare finds a size below a header's or past
    // the region's end.
    if (at & 31) return nullptr;
    b = (_TBHeapBlock*)(p - kHeaderSize);
    const u32 size = b->size;
    if (b->offset != at - kHeaderSize) return nullptr;
    if ((size & 31) || size - kHeaderSize > (u32)bHeap.heapSize - at) return nullptr;
    return b;
  }
  b = (_TBHeapBlock*)(uintptr_t)word;
  if ((u8*)b < bHeap.heapBase || (u8*)b + kHeaderSize >= p) return nullptr;
  if (((uintptr_t)b & 31) || b->marker != BHEAP_BLOCK_MARKER) return nullptr;
  const u32 offset = b->offset, size = b->size;
  if (offset != (u32)((u8*)b - bHeap.heapBase)) return nullptr;
  if (size < kHeaderSize || (size & 31) || size > (u32)bHeap.heapSize - offset) return nullptr;
  if (p > (u8*)b + size) return nullptr;
  return b;
}

// The common case of a free, in fewer steps: ptr is the data of an unaligned block in use, right
// after its header, with the marker, offset and size that FindBlockInRegion checks, in the region at
// or above its first header. NULL for anything else, which the full checks then look at.
BHEAP_HOT _TBHeapBlock* UnalignedBlockInUse(const void* ptr) {
  const uintptr_t at = (uintptr_t)ptr - (uintptr_t)bHeap.heapBase;
  const u32 heapSize = (u32)bHeap.heapSize;  // at least two headers
  if (at - kHeaderSize > heapSize - kHeaderSize) return nullptr;
  _TBHeapBlock* const b = (_TBHeapBlock*)((uintptr_t)ptr - kHeaderSize);
  const u32 size = b->size;
  if (b->marker != BHEAP_BLOCK_MARKER || (((u32)at | size) & 31)) return nullptr;
  if (b->offset != (u32)at - kHeaderSize || size - kHeaderSize > heapSize - (u32)at || !b->used) return nullptr;
  return b;
}

// What the common cases of bkHeapAlloc and bkHeapFree need of the heap's state, each in one word, so
// that one test stands for several. The free's window: from lo, the region's first data byte, span
// addresses up to the region's end, while the heap runs and has no pools; span is 0 otherwise, so
// that every pointer then takes FreeEx's steps, and one compare checks the state and the pointer's
// range. allocClosed is 0 while the heap runs and no pool is active; otherwise an allocation takes
// the steps that look at the heap's state one by one.
struct CommonCaseGates {
  uintptr_t lo;
  u64 span;
  int allocClosed;
};
CommonCaseGates gGates = {0, 0, 1};

// Puts the gates right after the region, its size, the pools' slots or the active pool have changed.
void GatesUpdate() {
  const bool running = bHeap.heapSize != 0;
  gGates.lo = (uintptr_t)bHeap.heapBase + kHeaderSize;
  gGates.span = running && bHeap.maxHeapPools == 0 ? (u64)(u32)bHeap.heapSize - kHeaderSize + 1 : 0;
  gGates.allocClosed = !running || bHeap.currPool != nullptr;
}

// UnalignedBlockInUse while the window is open, its state and range checks made by the window: the
// same blocks, NULL for anything else. rel, the pointer's distance from the window's start, is the
// header's offset from the heap's base, and the header's end lies no further from the region's end.
BHEAP_HOT _TBHeapBlock* WindowBlockInUse(const void* ptr) {
  const u64 rel = (uintptr_t)ptr - gGates.lo, span = gGates.span;
  if (rel >= span) return nullptr;
  _TBHeapBlock* const b = (_TBHeapBlock*)((uintptr_t)ptr - kHeaderSize);
  const u32 size = b->size;
  if (b->marker != BHEAP_BLOCK_MARKER || (((u32)rel | size) & 31)) return nullptr;
  if (b->offset != (u32)rel || (u64)(u32)(size - kHeaderSize) + rel >= span || !b->used) return nullptr;
  return b;
}

BHEAP_HOT _TBHeapBlock* FindBlock(const void* ptr) {
  const u8* p = (const u8*)ptr;
  return InRegion(p) ? FindBlockInRegion(p) : nullptr;
}

// --- pools ---------------------------------------------------------------------------------------

inline bool PoolOwns(const _TBHeapPool* pool, const void* ptr) {
  const u8* p = (const u8*)ptr;
  if (!pool->base) return false;
  if (pool->base == pool->end) return p == pool->base;
  return p >= pool->base && p < pool->end;
}

_TBHeapPool* PoolOf(const void* ptr) {
  for (int i = 0; i < bHeap.maxHeapPools; ++i)
    if (PoolOwns(&bHeap.heapPools[i], ptr)) return &bHeap.heapPools[i];
  return nullptr;
}

void PoolPoisonFree(const _TBHeapPool* pool) {
  if (!pool->userAllocated && pool->end > pool->ptr) HeapPoison(pool->ptr, (size_t)(pool->end - pool->ptr));
}

void PoolRelease(_TBHeapPool* pool, void* ptr) {
  if (pool->noofAllocs <= 0) {
    bkPrintf("bkHeapFree: pool allocation 0x%08X is not in use\n", PL_ADDR32(ptr));
    return;
  }
  if (--pool->noofAllocs == 0) {
    // Empty again: the next allocation starts at the base.
    pool->ptr = pool->base;
    pool->prevPtr = pool->base;
    pool->peakAllocs = 0;
    pool->overflowBytes = 0;
    PoolPoisonFree(pool);
  }
}

// Serves a request from the active pool, or returns NULL when it does not fit there.
void* PoolAlloc(_TBHeapPool* pool, u32 rounded, u32 requested, u32 alignment) {
  uintptr_t cand = (uintptr_t)pool->ptr;
  if (alignment) cand = (cand + alignment) & ~(uintptr_t)(alignment - 1);
  if (cand < (uintptr_t)pool->base || cand + rounded >= (uintptr_t)pool->end) {
    pool->overflowBytes += (int)rounded;
    return nullptr;
  }
  pool->prevPtr = (u8*)cand;
  pool->ptr = (u8*)cand + rounded;
  ++pool->noofAllocs;
  ++pool->peakAllocs;
  HeapUnpoison((void*)cand, requested);
  return (void*)cand;
}

// --- blocks --------------------------------------------------------------------------------------

// Takes need bytes from the free block b: all of it, or its bottom or top part. The block returned
// is out of the free list, with its list links 0.
template <bool fromTop, bool byEnd>
BHEAP_HOT _TBHeapBlock* TakeFoundBlock(_TBHeapBlock* b, u32 need) {
  // Split only when the rest makes a block of at least 96 bytes; the free part's other neighbour is
  // in use already, since no two free blocks are neighbours.
  if (b->size <= need + kHeaderSize) {
    FreeListUnlinkKeyed<byEnd>(b);
    return b;
  }
  if (fromTop) {
    const u32 size = b->size;
    _TBHeapBlock* top = (_TBHeapBlock*)((u8*)b + size - need);
    b->size = size - need;
    InitHeader(top, need);
    AddrInsertAfter(b, top);
    if (byEnd) IndexFreeShrankAtTop(b, nullptr);
    return top;
  }
  // The rest above the block takes the block's place among the free ones.
  SplitFromBottom<byEnd>(b, need);
  return b;
}

// The free list's end block on the search's side when it holds need bytes, else NULL: the lowest
// free block from the bottom, the highest from the top, so the block the search would find first.
// After a free of the same size, or while the heap fills from that end, it is the block. The list
// head's own size is 0, so an empty list holds nothing.
template <bool fromTop>
BHEAP_HOT _TBHeapBlock* EndBlockFit(u64 need) {
  _TBHeapBlock* const head = &bHeap.freeRoot;
  _TBHeapBlock* const end = fromTop ? Get(head->typePrev) : Get(head->typeNext);
  return end->size >= need ? end : nullptr;
}

// Takes a block of need bytes out of the free list; NULL when none is large enough. The free list's
// end block is tried first.
template <bool fromTop, bool byEnd, bool wide = false>
BHEAP_HOT _TBHeapBlock* TakeIndexedBlock(u32 need);

template <bool fromTop, bool byEnd>
BHEAP_HOT _TBHeapBlock* TakeFreeBlockKeyed(u32 need) {
  if (_TBHeapBlock* end = EndBlockFit<fromTop>(need)) return TakeFoundBlock<fromTop, byEnd>(end, need);
  return TakeIndexedBlock<fromTop, byEnd>(need);
}

template <bool fromTop>
BHEAP_HOT _TBHeapBlock* TakeFreeBlock(u32 need) {
  return gKeyByEnd ? TakeFreeBlockKeyed<fromTop, true>(need) : TakeFreeBlockKeyed<fromTop, false>(need);
}

// TakeIndexedBlock's take from the bottom of b, the block the tree found, with others the largest
// of its chunk's other free blocks: the split's move of the free block and the chunk's key put right
// in one place, each chunk worked out once. A rest that stays in b's chunk keeps b's place as the
// chunk's lowest; one in a later chunk is that chunk's lowest, and b's chunk, which b reached past
// the end of, loses b (and empties when b was its lowest). The index ends as TakeFoundBlock's move
// and IndexSettle, in that order, leave it.
template <bool byEnd, bool wide>
BHEAP_HOT _TBHeapBlock* TakeIndexedFromBottom(_TBHeapBlock* b, u32 need, u32 others) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  const u32 shift = ix.chunkShift;
  const u32 offset = b->offset, size = b->size;
  const u32 c = (byEnd ? offset + size - 1 : offset) >> shift;
  if (size <= need + kHeaderSize) {
    FreeListUnlinkKeyed<byEnd>(b);
    IndexSettle<wide>(c, others);
    return b;
  }
  const u32 restSize = size - need, restChunk = (offset + need) >> shift;
  _TBHeapBlock* const rest = SplitHeadersFromBottom(b, offset, need, restSize);
  // By the end the rest ends where b did: always b's chunk.
  if (byEnd || restChunk == c) {
    KeepChunksLowest(c, b, rest);
    IndexSettle<wide>(c, Max(others, restSize));
    return b;
  }
  IndexFreeMovedUp(b, c, rest, restChunk, restSize);
  IndexSettle<wide>(c, others);
  return b;
}

// Takes a block of need bytes that the tree finds out of the free list; NULL when none is large
// enough.
template <bool fromTop, bool byEnd, bool wide>
BHEAP_HOT _TBHeapBlock* TakeIndexedBlock(u32 need) {
  u32 others;
  _TBHeapBlock* b = IndexFit<fromTop, byEnd, wide>(need, others);
  if (!b) return nullptr;
  if (!fromTop) return TakeIndexedFromBottom<byEnd, wide>(b, need, others);
  // A block the tree found: its chunk's key, which the block gave, is put right at once from the
  // chunk's other blocks and what stays of this one there, so the next search of a size that no
  // longer fits there does not go down to the chunk again.
  const u32 shift = bHeapFreeIndex.chunkShift;
  const u32 offset = (u32)((u8*)b - bHeap.heapBase), size = b->size;
  const u32 c = (byEnd ? offset + size - 1 : offset) >> shift;
  _TBHeapBlock* taken = TakeFoundBlock<fromTop, byEnd>(b, need);
  const bool split = size > need + kHeaderSize;
  // From the top the block shrinks where it starts: by the end it may have left the chunk.
  const bool restStays = !byEnd || (offset + size - need - 1) >> shift == c;
  IndexSettle<wide>(c, split && restStays ? Max(others, size - need) : others);
  return taken;
}

// Whether a request of rounded bytes is searched for from the top: at or above the threshold, so
// every request with threshold 0.
BHEAP_HOT bool FromTop(u64 rounded) { return rounded >= bHeap.largeMemoryBlockThreshold; }

// The statistics of a block of size bytes going into use.
BHEAP_HOT void CountInUse(u32 size) {
  ++bHeap.blocksAllocated;
  if (bHeap.blocksAllocated > bHeap.peakBlocksAllocated) bHeap.peakBlocksAllocated = bHeap.blocksAllocated;
  bHeap.totalAllocated += (int)size;
  if (bHeap.totalAllocated > bHeap.peakTotalAllocated) bHeap.peakTotalAllocated = bHeap.totalAllocated;
}

// The size and tag of a block that AllocFromEnd puts into use, and the statistics. With overFree, b
// is the free block's own header, whose alignment is 0 and whose marker is set already, as in every
// free block's header.
template <bool overFree, typename Group>
BHEAP_HOT void TagFromEnd(_TBHeapBlock* b, u32 need, u32 requested, Group group, unsigned short flags) {
  b->size = need;
  b->used = 1;
  b->flags = flags;
  Set(b->group, group());
  b->requested = requested;
  if (!overFree) {
    b->alignment = 0;
    b->marker = BHEAP_BLOCK_MARKER;
  }
  CountInUse(need);
  HeapUnpoison((u8*)b + kHeaderSize, requested);
}

// From the bottom, the rest of the lowest free block split where the rest lies in a later chunk than
// the block: no other free block lies in the block's chunk (the block reaches past its end), so that
// chunk empties, its key left high for a search to correct, and the rest, the lowest free block of
// all, is the lowest of its own chunk, whose key takes the rest's. The same index as TakeFoundBlock's
// move of the rest. Returns the block's data, so that the caller can jump to it as its last step.
__attribute__((noinline)) BHEAP_INTERNAL void* IndexSplitAcross(u32 offset, _TBHeapBlock* end, u32 need,
                                                                u32 restSize) {
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  const u32 shift = ix.chunkShift, from = offset >> shift, c = (offset + need) >> shift;
  ix.first[from] = 0;
  UnmarkChunk(from);
  u32& first = ix.first[c];
  if (!first) MarkChunk(c);
  first = Addr(end) + need;
  IndexRaise(c, restSize);
  return (u8*)end + kHeaderSize;
}

// The common case of an unaligned allocation, in a few steps: the free list's end block on the
// search's side, the block the search would find first, holds need bytes with room to split
// (FitsEnd). From the top the block shrinks where it lies, which leaves its chunk's key as it is;
// from the bottom the block is its chunk's lowest and the rest takes its place there, or in its own
// chunk when it lies in a later one (IndexSplitAcross). Each header taking part is written once.
// Releases the lock taken for the request and returns the data.
template <bool fromTop, bool byEnd, typename Group>
BHEAP_HOT void* AllocFromEnd(_TBHeapBlock* end, u32 need, u32 requested, Group group, unsigned short flags,
                             bool held) {
  const u32 size = end->size, offset = end->offset;
  _TBHeapBlock* const b = fromTop ? (_TBHeapBlock*)((u8*)end + size - need) : end;
  u8* const data = (u8*)b + kHeaderSize;
  if (fromTop) {
    end->size = size - need;
    _TBHeapBlock* const after = Get(end->next);
    b->offset = offset + size - need;
    b->pad0 = 0;
    Set(b->typeNext, nullptr);
    Set(b->typePrev, nullptr);
    Set(b->next, after);
    Set(b->prev, end);
    b->pad[0] = 0;
    b->pad[1] = 0;
    b->pad[2] = 0;
    b->pad[3] = 0;
    Set(after->prev, b);
    Set(end->next, b);
    TagFromEnd<false>(b, need, requested, group, flags);
    if (byEnd) {
      // By the end the block shrinks out of its chunk when its new end lies in a lower one.
      if (!held) return IndexFreeShrankAtTop(end, data);
      IndexFreeShrankAtTop(end, data);
    }
    Unlock(held);
    return data;
  }
  // From the bottom the tag comes first: what the request brought is then done with, and the rest's
  // header has the registers to itself.
  TagFromEnd<true>(b, need, requested, group, flags);
  _TBHeapBlock* const head = &bHeap.freeRoot;
  _TBHeapBlock* const rest = (_TBHeapBlock*)((u8*)end + need);
  _TBHeapBlock* const typeNext = Get(end->typeNext);
  _TBHeapBlock* const after = Get(end->next);
  WriteFreeHeader(rest, offset + need, size - need, typeNext, head, after, end);
  Set(head->typeNext, rest);
  Set(typeNext->typePrev, rest);
  Set(after->prev, rest);
  Set(b->typeNext, nullptr);
  Set(b->typePrev, nullptr);
  Set(b->next, rest);
  if (byEnd) {
    // The rest ends where the block did: the lowest free block of all is that chunk's lowest.
    bHeapFreeIndex.first[(offset + size - 1) >> bHeapFreeIndex.chunkShift] = Addr(rest);
  } else if ((offset ^ (offset + need)) < gChunkBytes) {
    // The lowest free block of all is its chunk's lowest.
    bHeapFreeIndex.first[offset >> bHeapFreeIndex.chunkShift] = Addr(rest);
  } else {
    if (!held) return IndexSplitAcross(offset, end, need, size - need);
    IndexSplitAcross(offset, end, need, size - need);
  }
  Unlock(held);
  return data;
}

// Whether the free list's end block on the search's side (the head, of size 0, when the list is
// empty) can serve need bytes the way AllocFromEnd does.
BHEAP_HOT bool FitsEnd(const _TBHeapBlock* end, u64 need) {
  return end->size > need + kHeaderSize;
}

// The block b, just taken out of the free list, goes into use with its tag; returns its data.
BHEAP_HOT void* BlockInUse(_TBHeapBlock* b, u32 requested, u32 alignment, const char* group, unsigned short flags) {
  CountInUse(b->size);
  b->used = 1;
  b->flags = flags;
  Set(b->group, group);
  b->requested = requested;
  b->alignment = alignment;
  b->marker = BHEAP_BLOCK_MARKER;

  u8* data = BlockData(b);
  if (alignment) *(u32*)(data - 4) = PL_ADDR32(b);
  HeapUnpoison(data, requested);
  return data;
}

// A block of rounded bytes of data for the request; NULL (logged) when out of memory.
BHEAP_HOT void* BlockAllocLocked(u32 rounded, u32 requested, u32 alignment, const char* group, const char* file,
                                 int line, unsigned short flags) {
  const u32 need = rounded + kHeaderSize;
  _TBHeapBlock* b = nullptr;
  if (rounded <= (u32)bHeap.heapSize)
    b = FromTop(rounded) ? TakeFreeBlock<true>(need) : TakeFreeBlock<false>(need);
  if (!b) {
    OutOfMemory(file, line, rounded);
    return nullptr;
  }
  return BlockInUse(b, requested, alignment, group, flags);
}

// A freed block that absorbs its free successor, out of line: the free's common steps then save no
// registers.
template <bool byEnd>
__attribute__((noinline)) BHEAP_INTERNAL void FreeIntoSuccessor(_TBHeapBlock* b, _TBHeapBlock* s) {
  AbsorbSuccessorFreed<byEnd>(b, s);
}

// A freed block between two free ones: its predecessor absorbs it and its successor. Out of line for
// the same reason.
template <bool byEnd>
__attribute__((noinline)) BHEAP_INTERNAL void FreeBetween(_TBHeapBlock* pred, _TBHeapBlock* b, _TBHeapBlock* succ) {
  if (!byEnd) {
    pred->size += b->size + succ->size;
    AddrUnlinkPair(pred, succ);
    FreeListUnlinkKeyed<false>(succ);
    return IndexRaise(ChunkOfKeyed<false>(pred), pred->size);
  }
  // By the end the predecessor now ends where succ did and takes its place in succ's chunk: in a
  // chunk past its own, succ was that chunk's lowest (no free block lies between the two), and the
  // predecessor, the last of its own chunk, leaves it.
  // Both ends come from the headers of b and succ, which are at hand: the predecessor ends where b
  // starts.
  _TBHeapFreeIndex& ix = bHeapFreeIndex;
  const u32 shift = ix.chunkShift, bAt = (u32)((u8*)b - bHeap.heapBase), bSize = b->size, succSize = succ->size;
  const u32 from = (bAt - 1) >> shift, c = (bAt + bSize + succSize - 1) >> shift;
  const u32 size = pred->size + bSize + succSize;
  pred->size = size;
  AddrUnlinkPair(pred, succ);
  TypeUnlink(succ);
  --bHeap.blocksFree;
  if (from != c) {
    u32& fromFirst = ix.first[from];
    if (fromFirst == Addr(pred)) {
      fromFirst = 0;
      UnmarkChunk(from);
    }
    ix.first[c] = Addr(pred);
  }
  IndexRaise(c, size);
}

// A free predecessor's growth across a chunk boundary, by the end.
__attribute__((noinline)) BHEAP_INTERNAL void IndexFreeGrewAcross(_TBHeapBlock* pred, u32 at, u32 oldSize, u32 size) {
  IndexFreeGrewUp(pred, at, oldSize, size);
}

template <bool byEnd>
BHEAP_HOT void BlockFreeLockedKeyed(_TBHeapBlock* b) {
  // Read once: the statistics' stores below could otherwise stand for a change of it.
  const u32 bSize = b->size;
  bHeap.totalAllocated -= (int)bSize;
  --bHeap.blocksAllocated;
  b->used = 0;
  HeapPoison((u8*)b + kHeaderSize, bSize - kHeaderSize);

  // The same blocks as inserting it into the free list and merging it with its free neighbours: the
  // predecessor absorbs it (and then its successor), or it absorbs its successor and takes that one's
  // place, or it is free on its own. The address list is in address order but for its step from the
  // highest block back to the lowest, which is never merged across: a neighbour is taken only on
  // the side where its address lies, which tells that step without reading the lowest block's
  // address.
  _TBHeapBlock* pred = Get(b->prev);
  _TBHeapBlock* succ = Get(b->next);
  const bool succFree = succ > b && !succ->used;
  if (pred < b && !pred->used) {
    if (succFree) return FreeBetween<byEnd>(pred, b, succ);
    if (byEnd) {
      // By the end the predecessor's end moves up: into a later chunk only now and then (out of line).
      // The predecessor ends where b starts, so both ends come from b's own header, which is at hand,
      // and the chunk does not wait for the predecessor's.
      const u32 bAt = (u32)((u8*)b - bHeap.heapBase), shift = bHeapFreeIndex.chunkShift;
      const u32 c = (bAt + bSize - 1) >> shift;
      const u32 oldSize = pred->size, size = oldSize + bSize;
      pred->size = size;
      AddrUnlink(b);
      if (((bAt - 1) >> shift) != c) return IndexFreeGrewAcross(pred, bAt - oldSize, oldSize, size);
      return IndexRaise<true>(c, size);
    }
    pred->size += bSize;
    AddrUnlink(b);
    IndexRaise<true>(ChunkOfKeyed<false>(pred), pred->size);
  } else if (succFree) {
    FreeIntoSuccessor<byEnd>(b, succ);
  } else {
    FreeListInsertKeyed<byEnd>(b, bSize);
  }
}

BHEAP_HOT void BlockFreeLocked(_TBHeapBlock* b) {
  if (gKeyByEnd) return BlockFreeLockedKeyed<true>(b);
  BlockFreeLockedKeyed<false>(b);
}

// Resizes an unaligned block where it lies; false when it must grow and its successor cannot give
// the room. The data beyond the new end is poisoned; the caller unpoisons what it hands out.
BHEAP_INTERNAL bool BlockResizeLocked(_TBHeapBlock* b, u64 rounded) {
  if (rounded > (u64)bHeap.heapSize) return false;
  const u32 need = (u32)rounded + kHeaderSize;
  const u32 oldSize = b->size;
  if (need == oldSize) return true;
  _TBHeapBlock* s = Get(b->next);
  const bool succFree = MergeableSuccessor(b);
  if (need > oldSize) {
    const u32 diff = need - oldSize;
    if (!succFree || s->size < diff) return false;
    const u32 rest = oldSize + s->size - need;
    if (rest <= kHeaderSize) {
      Absorb(b, s);
    } else {
      // The new free header may overlap the old one: take its links first.
      Links l = TakeLinks(s);
      _TBHeapBlock* f = (_TBHeapBlock*)((u8*)b + need);
      InitHeader(f, rest);
      TakePlace(f, l);
      b->size = need;
    }
  } else {
    const u32 rest = oldSize - need;
    if (!succFree && rest <= kHeaderSize) return true;
    _TBHeapBlock* f = (_TBHeapBlock*)((u8*)b + need);
    if (succFree) {
      Links l = TakeLinks(s);
      const u32 merged = rest + s->size;
      InitHeader(f, merged);
      TakePlace(f, l);
    } else {
      InitHeader(f, rest);
      AddrInsertAfter(b, f);
      FreeListInsert(f);
    }
    b->size = need;
    HeapPoison(f, rest);
  }
  bHeap.totalAllocated += (int)b->size - (int)oldSize;
  if (bHeap.totalAllocated > bHeap.peakTotalAllocated) bHeap.peakTotalAllocated = bHeap.totalAllocated;
  b->marker = BHEAP_BLOCK_MARKER;
  return true;
}

// Copies between allocations whose extents may include poisoned bytes (rounding and alignment gaps).
BHEAP_INTERNAL void CopyData(u8* dst, const u8* src, size_t n) {
#if defined(__SANITIZE_ADDRESS__)
  volatile const u8* s = src;
  for (size_t i = 0; i < n; ++i) dst[i] = s[i];
#else
  memcpy(dst, src, n);
#endif
}

// A new allocation for a block or pool allocation that cannot be resized where it lies: copy the
// smaller of the old extent and the new size, then release the old one.
void* MoveLocked(void* ptr, u32 oldExtent, unsigned int newSize, unsigned int alignment, const char* group,
                 unsigned short flags) {
  void* p = bkHeapAllocEx(newSize, kHeapFile, kReallocLine, flags, group, alignment);
  if (!p) return nullptr;
  CopyData((u8*)p, (const u8*)ptr, oldExtent < newSize ? oldExtent : newSize);
  bkHeapFree(ptr);
  return p;
}

struct BlockInfo {
  _TBHeapBlock* block;
  int used;
};

BHEAP_HOT BlockInfo InspectBlock(void* ptr) {
  _TBHeapBlock* b = FindBlock(ptr);
  return {b, b ? (int)b->used : 0};
}

// The same for a pointer known to lie in the region.
BHEAP_HOT BlockInfo InspectBlockInRegion(void* ptr) {
  _TBHeapBlock* b = FindBlockInRegion((const u8*)ptr);
  return {b, b ? (int)b->used : 0};
}

BHEAP_INTERNAL u32 BlockExtent(const _TBHeapBlock* b, const void* ptr) {
  return (u32)((const u8*)b + b->size - (const u8*)ptr);
}

BHEAP_INTERNAL void BlockInfoForMove(const _TBHeapBlock* b, u32* alignment, const char** group, u16* flags) {
  *alignment = b->alignment;
  *group = Get(b->group);
  *flags = b->flags;
}

BHEAP_INTERNAL void SetRequested(_TBHeapBlock* b, u32 requested) { b->requested = requested; }

}  // namespace

// --- start, reset, shutdown ------------------------------------------------------------------------

int bInitHeap(void* base, unsigned int size) {
  if (bHeap.heapSize != 0) {
    bkPrintf("bInitHeap: the heap is already running\n");
    return 0;
  }
  if (bBkInitFlags & BKINITFLAG_WHOLEARENA) size = bSpecificHeapDefaultSize();
  size = (unsigned int)Round32(size);
  if (!gArenaStart) {
    gArenaStart = (u8*)OSGetArenaLo();
    gArenaEnd = (u8*)OSGetArenaHi();
  }
  u8* start = (u8*)bSpecificHeapInit(base, size);
  if (!start) return 0;
  bHeap.dynamicHeap = base == nullptr;
  bHeap.realHeapBase = start;
  bHeap.heapBase = (u8*)Round32((uintptr_t)start);
  // A region that does not start on 32 bytes loses the bytes the rounding moved past its end.
  u32 heapSize = (u32)(((uintptr_t)start + size - (uintptr_t)bHeap.heapBase) & ~(uintptr_t)31);
  // The index's chunks cover the region in whole chunks; the last may reach past its end.
  const u64 chunk = (u64)1 << ChunkShiftFor(heapSize);
  const uintptr_t chunksEnd = (uintptr_t)bHeap.heapBase + (((u64)heapSize + chunk - 1) & ~(chunk - 1));
  if (chunksEnd > 0xFFFFFFFFu || (uintptr_t)(&bHeap + 1) > 0xFFFFFFFFu) {
    bkPrintf("bInitHeap: the heap and its list heads must lie below 4 GB\n");
    bSpecificHeapShutdown(start);
    return 0;
  }
  if ((uintptr_t)(&bHeap + 1) > (uintptr_t)bHeap.heapBase && (uintptr_t)&bHeap < chunksEnd) {
    bkPrintf("bInitHeap: the heap's list heads must lie outside its region\n");
    bSpecificHeapShutdown(start);
    return 0;
  }
  if (heapSize < 2 * kHeaderSize) {
    bkPrintf("bInitHeap: a heap of %d bytes is too small\n", (int)heapSize);
    bSpecificHeapShutdown(start);
    return 0;
  }
  bHeap.usedRoot.used = 1;
  bHeap.freeRoot.used = 0;
  bkCreateMutex(&bHeap.heapLock);
  bHeap.heapSize = (int)heapSize;
  bkHeapReset();
  return 1;
}

BHEAP_INTERNAL void bkHeapReset() {
  if (bHeap.heapSize == 0) return;
  const bool held = Lock();
  HeapPoison(bHeap.heapBase, (size_t)bHeap.heapSize);
  _TBHeapBlock* root = (_TBHeapBlock*)bHeap.heapBase;
  bHeap.rootBlock = root;
  InitHeader(root, (u32)bHeap.heapSize);
  Set(root->next, root);
  Set(root->prev, root);
  _TBHeapBlock* freeRoot = &bHeap.freeRoot;
  _TBHeapBlock* usedRoot = &bHeap.usedRoot;
  Set(freeRoot->typeNext, root);
  Set(freeRoot->typePrev, root);
  freeRoot->size = 0;  // so that an empty free list's end never holds a request
  Set(root->typeNext, freeRoot);
  Set(root->typePrev, freeRoot);
  // The blocks in use are the ring's own: their list head stays empty.
  Set(usedRoot->typeNext, usedRoot);
  Set(usedRoot->typePrev, usedRoot);
  bHeap.largeMemoryBlockThreshold = 0x100000;
  gKeyByEnd = KeyByEndFor(bHeap.largeMemoryBlockThreshold);
  IndexReset();
  IndexAdd(root);
  bHeap.nextUID = 1;
  bHeap.defaultHeapGroup = "Default";
  bHeap.groupStack.currentLevel = 0;
  bHeap.groupStack.group[0] = "Default";
  bHeap.showHeapAlloc = 0;
  bHeap.showHeapAllocExternalOnly = 0;
  bHeap.totalAllocated = 0;
  bHeap.peakTotalAllocated = 0;
  bHeap.blocksAllocated = 0;
  bHeap.peakBlocksAllocated = 0;
  bHeap.blocksFree = 1;
  bHeap.forceUseSystemHeap = 0;
  bHeap.forceStandardMallocFree = 0;
  bHeap.maxHeapPools = 0;
  bHeap.debugHeapPools = 0;
  bHeap.currPool = nullptr;
  bHeap.disabledPool = nullptr;
  memset(bHeap.heapPools, 0, sizeof bHeap.heapPools);
  GatesUpdate();
  Unlock(held);
}

BHEAP_INTERNAL void bkHeapReportLeaks() {
  if (bHeap.heapSize == 0) return;
  const bool held = Lock();
  // The blocks in use in ascending address order: the ring from the lowest block, the free ones skipped.
  _TBHeapBlock* const root = bHeap.rootBlock;
  _TBHeapBlock* b = root;
  do {
    if (b->used) {
      const u8* data = BlockData(b);
      char text[33];
      bkDataToSafeString(data, b->requested < 32 ? (int)b->requested : 32, text, (int)sizeof text);
      const char* kind = (b->flags & BALLOCFLAG_MALLOC) ? "Malloc" : (b->flags & BALLOCFLAG_NEW) ? "New" : "";
      const unsigned module = b->flags & 0xFF;
      const char* group = Get(b->group);
      bkPrintf("\n%s 0x%08X, %8d bytes [%s %s in %s] '%s'\n", "", PL_ADDR32(data), (int)(b->size - kHeaderSize),
               group ? group : "", kind, module < EBMODULEIDS ? moduleNames[module] : "Unknown", text);
    }
    b = Get(b->next);
  } while (b != root);
  Unlock(held);
}

void bShutdownHeap() {
  if (bHeap.heapSize == 0) return;
  bkDeleteMutex(&bHeap.heapLock);
  HeapUnpoison(bHeap.heapBase, (size_t)bHeap.heapSize);
  u8* region = bHeap.realHeapBase;
  // From here on a pointer of the old region is ignored by bkHeapFree.
  bHeap.heapSize = 0;
  bHeap.currPool = nullptr;
  bHeap.disabledPool = nullptr;
  bHeap.maxHeapPools = 0;
  bHeap.rootBlock = nullptr;
  GatesUpdate();
  // The region was cut from the arena and the rest given to the OS heap whether or not the caller
  // named the base, so both are given back either way.
  bSpecificHeapShutdown(region);
}

// --- allocation ------------------------------------------------------------------------------------

namespace {

// An allocation other than the common case of AllocEx: an active pool, a block that the tree must
// find, a block taken whole, a request larger than the heap. Releases the lock taken for it.
BHEAP_HOT void* AllocSearch(unsigned int size, const char* file, int line, unsigned short flags, bool held,
                            const char* group, unsigned int alignment) {
  const u64 rounded64 = Round32((u64)size + alignment);
  void* p = nullptr;
  if (rounded64 <= (u64)bHeap.heapSize) {
    const u32 rounded = (u32)rounded64;
    if (bHeap.currPool) p = PoolAlloc(bHeap.currPool, rounded, size, alignment);
    if (!p) p = BlockAllocLocked(rounded, size, alignment, group, file, line, flags);
  } else {
    OutOfMemory(file, line, rounded64);
  }
  Unlock(held);
  return p;
}

// An unaligned allocation without an active pool that AllocFromEnd cannot serve: end, the free
// list's end block on the search's side, is taken whole or split when it holds the request, else the
// tree finds the block. Releases the lock taken for the request.
template <bool fromTop, bool byEnd, bool wide = false, typename Group>
BHEAP_HOT void* AllocBesideEnd(_TBHeapBlock* end, u64 rounded, unsigned int size, const char* file, int line,
                               unsigned short flags, bool held, Group group) {
  void* p = nullptr;
  _TBHeapBlock* b = nullptr;
  if (rounded <= (u64)bHeap.heapSize) {
    const u32 need = (u32)rounded + kHeaderSize;
    b = end->size >= need ? TakeFoundBlock<fromTop, byEnd>(end, need) : TakeIndexedBlock<fromTop, byEnd, wide>(need);
  }
  if (b)
    p = BlockInUse(b, size, 0, group(), flags);
  else
    OutOfMemory(file, line, rounded);
  Unlock(held);
  return p;
}

// The group of an allocation: the one the caller names, or the group stack's current one, read only
// when the block's tag is written so that the allocation need not keep it in a register all along.
struct GivenGroup {
  const char* group;
  const char* operator()() const { return group; }
};
struct CurrentGroup {
  const char* operator()() const { return bHeap.groupStack.group[bHeap.groupStack.currentLevel]; }
};

// An allocation whose alignment (0 for none) the entry point has checked, and that the heap can
// serve, with the lock when lock is set (the caller has asked LockNeeded): the entry points ask
// first, so that the lock's out-of-line path stays out of the allocation's own code.
template <typename Group>
BHEAP_HOT void* AllocEx(unsigned int size, const char* file, int line, unsigned short flags, Group group,
                        unsigned int alignment, bool lock) {
  const bool held = LockIf(lock);
  if (__builtin_expect(!bHeap.currPool && !alignment, 1)) {
    const u64 rounded = Round32(size), need = rounded + kHeaderSize;
    _TBHeapBlock* const head = &bHeap.freeRoot;
    if (FromTop(rounded)) {
      _TBHeapBlock* const end = Get(head->typePrev);
      if (FitsEnd(end, need))
        return gKeyByEnd ? AllocFromEnd<true, true>(end, (u32)need, size, group, flags, held)
                         : AllocFromEnd<true, false>(end, (u32)need, size, group, flags, held);
      return gKeyByEnd ? AllocBesideEnd<true, true>(end, rounded, size, file, line, flags, held, group)
                       : AllocBesideEnd<true, false>(end, rounded, size, file, line, flags, held, group);
    }
    _TBHeapBlock* const end = Get(head->typeNext);
    if (FitsEnd(end, need))
      return gKeyByEnd ? AllocFromEnd<false, true>(end, (u32)need, size, group, flags, held)
                       : AllocFromEnd<false, false>(end, (u32)need, size, group, flags, held);
    return gKeyByEnd ? AllocBesideEnd<false, true>(end, rounded, size, file, line, flags, held, group)
                     : AllocBesideEnd<false, false>(end, rounded, size, file, line, flags, held, group);
  }
  return AllocSearch(size, file, line, flags, held, group(), alignment);
}

// An allocation that takes the lock.
__attribute__((noinline)) BHEAP_INTERNAL void* AllocLocked(unsigned int size, const char* file, int line,
                                                           unsigned short flags, const char* group,
                                                           unsigned int alignment) {
  return AllocEx(size, file, line, flags, GivenGroup{group}, alignment, true);
}

// What an entry point checks first: a heap that is not running, or that is to leave every request to
// the C library's allocator, which does not exist in this system.
BHEAP_HOT bool HeapNotServing() { return __builtin_expect(bHeap.heapSize == 0 || bHeap.forceUseSystemHeap, 0); }

// Stops an allocation that HeapNotServing refuses. Declared as returning, so that the entry points
// jump to it and need no frame of their own for the call.
__attribute__((noinline, cold)) void* AllocWithoutHeap(void* caller) { SystemAllocatorStop("malloc", caller); }

// bkHeapAlloc's steps other than its common case, each out of line with at most six arguments, so that
// the common case jumps to them and keeps to the registers that a call may clobber: one that
// AllocFromEnd serves, and one that it cannot serve (without the lock, an active pool or an
// alignment: the caller has seen to those). The request's size and flags come first and fourth, where
// bkHeapAlloc has them, so that its jump moves nothing.
template <bool fromTop, bool byEnd>
__attribute__((noinline)) BHEAP_INTERNAL void* AllocFromEndUnlocked(unsigned int size, _TBHeapBlock* end, u32 need,
                                                                    u32 flags) {
  return AllocFromEnd<fromTop, byEnd>(end, need, size, CurrentGroup(), (unsigned short)flags, false);
}

// AllocBesideEndUnlocked's steps with the index's nodes read in 512-bit vectors, for a processor that
// has them (bHeapWideSearch): everything it calls is inlined into it, so the whole search is compiled
// for that processor. The blocks chosen and every store are the baseline steps' own.
template <bool fromTop, bool byEnd>
__attribute__((noinline, flatten, target(BHEAP_WIDE_TARGET))) BHEAP_INTERNAL void* AllocBesideEndUnlockedWide(
    unsigned int size, const char* file, int line, u32 flags) {
  _TBHeapBlock* const head = &bHeap.freeRoot;
  _TBHeapBlock* const end = fromTop ? Get(head->typePrev) : Get(head->typeNext);
  return AllocBesideEnd<fromTop, byEnd, true>(end, Round32(size), size, file, line, (unsigned short)flags, false,
                                              CurrentGroup());
}

// The search is chosen here rather than in bkHeapAlloc, whose common case then stays as it is.
template <bool fromTop, bool byEnd>
__attribute__((noinline)) BHEAP_INTERNAL void* AllocBesideEndUnlocked(unsigned int size, const char* file, int line,
                                                                      u32 flags) {
  if (bHeapWideSearch) return AllocBesideEndUnlockedWide<fromTop, byEnd>(size, file, line, flags);
  _TBHeapBlock* const head = &bHeap.freeRoot;
  _TBHeapBlock* const end = fromTop ? Get(head->typePrev) : Get(head->typeNext);
  return AllocBesideEnd<fromTop, byEnd>(end, Round32(size), size, file, line, (unsigned short)flags, false,
                                 CurrentGroup());
}

__attribute__((noinline)) BHEAP_INTERNAL void* AllocSearchUnlocked(unsigned int size, const char* file, int line,
                                                                   u32 flags) {
  return AllocSearch(size, file, line, (unsigned short)flags, false, CurrentGroup()(), 0);
}

// bkHeapAlloc while its gate is closed: the heap's state looked at step by step, caller being
// bkHeapAlloc's own.
__attribute__((noinline)) BHEAP_INTERNAL void* AllocClosed(unsigned int size, const char* file, int line, u32 flags,
                                                           void* caller) {
  if (HeapNotServing()) return AllocWithoutHeap(caller);
  if (LockNeeded()) return AllocLocked(size, file, line, (unsigned short)flags, CurrentGroup()(), 0);
  return AllocSearchUnlocked(size, file, line, flags);
}

}  // namespace

void* bkHeapAlloc(unsigned int size, const char* file, int line, unsigned short flags) {
  // A heap that is down, forced to the system's allocator or has an active pool: one test for them all.
  if (__builtin_expect(gGates.allocClosed | bHeap.forceUseSystemHeap, 0))
    return AllocClosed(size, file, line, flags, __builtin_return_address(0));
  if (LockNeeded()) return AllocLocked(size, file, line, flags, CurrentGroup()(), 0);
  // Only which step serves the request is worked out here (as AllocEx does), from the free list's end
  // block on the search's side.
  // A request from the bottom means a threshold above 0, so the blocks are placed by their ends;
  // one from the top tells it by the threshold it has read already.
  const u64 rounded = Round32(size), need = rounded + kHeaderSize;
  _TBHeapBlock* const head = &bHeap.freeRoot;
  const u32 threshold = bHeap.largeMemoryBlockThreshold;
  if (rounded >= threshold) {
    _TBHeapBlock* const end = Get(head->typePrev);
    if (FitsEnd(end, need))
      return threshold ? AllocFromEndUnlocked<true, true>(size, end, (u32)need, flags)
                       : AllocFromEndUnlocked<true, false>(size, end, (u32)need, flags);
    return threshold ? AllocBesideEndUnlocked<true, true>(size, file, line, flags)
                     : AllocBesideEndUnlocked<true, false>(size, file, line, flags);
  }
  _TBHeapBlock* const end = Get(head->typeNext);
  if (FitsEnd(end, need)) return AllocFromEndUnlocked<false, true>(size, end, (u32)need, flags);
  return AllocBesideEndUnlocked<false, true>(size, file, line, flags);
}

void* bkHeapAllocEx(unsigned int size, const char* file, int line, unsigned short flags, const char* group,
                    unsigned int alignment) {
  if (alignment <= 32) alignment = 0;
  if (alignment & (alignment - 1)) return AlignmentRefused(file, line, alignment);
  if (HeapNotServing()) return AllocWithoutHeap(__builtin_return_address(0));
  if (LockNeeded()) return AllocLocked(size, file, line, flags, group, alignment);
  return AllocEx(size, file, line, flags, GivenGroup{group}, alignment, false);
}

void* bkHeapCalloc(unsigned int size, int value, const char* file, int line, unsigned short flags) {
  void* p = bkHeapAlloc(size, file, line, flags);
  if (p) memset(p, value, size);
  return p;
}

void* bkHeapCallocEx(unsigned int size, int value, const char* file, int line, unsigned short flags,
                     const char* group, unsigned int alignment) {
  void* p = bkHeapAllocEx(size, file, line, flags, group, alignment);
  if (p) memset(p, value, size);
  return p;
}

namespace {

// A free, with the lock when lock is set (the caller has asked LockNeeded).
BHEAP_HOT void FreeEx(void* ptr, void* caller, bool lock) {
  if (!ptr) return;
  if (bHeap.heapSize == 0) {
    // After shutdown a pointer of the old region needs nothing; anything else would be the C library's.
    if (InArena(ptr)) return;
    SystemAllocatorStop("free", caller);
  }
  const bool held = LockIf(lock);
  if (_TBHeapPool* pool = bHeap.maxHeapPools ? PoolOf(ptr) : nullptr) {
    PoolRelease(pool, ptr);
    Unlock(held);
    return;
  }
  if (_TBHeapBlock* b = UnalignedBlockInUse(ptr)) {
    BlockFreeLocked(b);
    Unlock(held);
    return;
  }
  if (!InRegion(ptr)) {
    Unlock(held);
    SystemAllocatorStop("free", caller);
  }
  BlockInfo info = InspectBlockInRegion(ptr);
  if (!info.block) {
    bkPrintf("bkHeapFree: 0x%08X is not a heap block\n", PL_ADDR32(ptr));
  } else if (!info.used) {
    bkPrintf("bkHeapFree: block 0x%08X is not in use\n", PL_ADDR32(ptr));
  } else {
    BlockFreeLocked(info.block);
  }
  Unlock(held);
}

// A free that takes the lock.
__attribute__((noinline)) BHEAP_INTERNAL void FreeLocked(void* ptr, void* caller) { FreeEx(ptr, caller, true); }

// A free without the lock other than its common case: the heap stopped, pools, a pointer that needs
// the full checks.
__attribute__((noinline)) BHEAP_INTERNAL void FreeUnlocked(void* ptr, void* caller) { FreeEx(ptr, caller, false); }

}  // namespace

void bkHeapFree(void* ptr) {
  if (LockNeeded()) return FreeLocked(ptr, __builtin_return_address(0));
  // The common case in line, the rest out of it, so that the common case saves no registers: the
  // same steps as FreeEx takes for an unaligned block in use while the heap runs and no pool exists.
  if (_TBHeapBlock* b = WindowBlockInUse(ptr))
    return gKeyByEnd ? BlockFreeLockedKeyed<true>(b) : BlockFreeLockedKeyed<false>(b);
  if (ptr) FreeUnlocked(ptr, __builtin_return_address(0));
}

void bkFreeAligned(void* ptr) { bkHeapFree(ptr); }

void* bkHeapRealloc(void* ptr, unsigned int newSize) {
  if (!ptr) return bkHeapAlloc(newSize, "File", 0, kKernelBlockFlags);
  if (newSize == 0) {
    bkHeapFree(ptr);
    return nullptr;
  }
  if (bHeap.heapSize == 0) {
    if (InArena(ptr)) return nullptr;
    SystemAllocatorStop("realloc", __builtin_return_address(0));
  }
  const bool held = Lock();
  const u64 rounded = Round32(newSize);
  void* result = nullptr;

  _TBHeapPool* pool = bHeap.currPool;
  u8* p = (u8*)ptr;
  _TBHeapPool* owner = PoolOf(ptr);
  if (pool && p == pool->prevPtr && p > pool->base && p < pool->end && (u64)(pool->end - p) >= rounded) {
    // The active pool's last allocation grows or shrinks where it lies.
    pool->ptr = p + rounded;
    if (!pool->userAllocated) HeapPoison(p, (size_t)(pool->end - p));
    HeapUnpoison(p, newSize);
    result = p;
  } else if (owner && owner->noofAllocs <= 0) {
    bkPrintf("bkHeapRealloc: pool allocation 0x%08X is not in use\n", PL_ADDR32(ptr));
  } else if (owner) {
    // A pool allocation's extent reaches at most up to the pool's next free byte.
    u32 extent = p < owner->ptr ? (u32)(owner->ptr - p) : 0;
    result = MoveLocked(ptr, extent, newSize, 0, bGetCurrentGroup(), kKernelBlockFlags);
  } else if (!InRegion(ptr)) {
    Unlock(held);
    SystemAllocatorStop("realloc", __builtin_return_address(0));
  } else {
    BlockInfo info = InspectBlock(ptr);
    if (!info.block || !info.used) {
      bkPrintf("bkHeapRealloc: 0x%08X is not a block in use\n", PL_ADDR32(ptr));
    } else {
      u32 alignment;
      const char* group;
      u16 flags;
      BlockInfoForMove(info.block, &alignment, &group, &flags);
      // An aligned block always moves, so it keeps its alignment.
      if (!alignment && BlockResizeLocked(info.block, rounded)) {
        SetRequested(info.block, newSize);
        HeapPoison(p, BlockExtent(info.block, ptr));
        HeapUnpoison(p, newSize);
        result = p;
      } else {
        result = MoveLocked(ptr, BlockExtent(info.block, ptr), newSize, alignment, group, flags);
      }
    }
  }
  Unlock(held);
  return result;
}

BHEAP_INTERNAL unsigned int bkHeapBlockSize(void* ptr) {
  if (!ptr || bHeap.heapSize == 0) return 0;
  const bool held = Lock();
  unsigned int n = 0;
  if (_TBHeapPool* pool = PoolOf(ptr)) {
    // Only the last allocation of a pool has a known extent.
    if (pool->noofAllocs > 0 && (u8*)ptr == pool->prevPtr) n = (unsigned int)(pool->ptr - pool->prevPtr);
  } else {
    BlockInfo info = InspectBlock(ptr);
    if (info.block && info.used) n = BlockExtent(info.block, ptr);
  }
  Unlock(held);
  return n;
}

unsigned int bkHeapGetBlockSize(void* ptr) { return bkHeapBlockSize(ptr); }

BHEAP_INTERNAL int bkIsHeapBlock(void* ptr) {
  if (!ptr || !InRegion(ptr)) return 0;
  const bool held = Lock();
  int result = 0;
  // A header that looks whole may still be a stale one: inside a block that was merged into a free
  // one or reused since, or left behind by a reset or a restart of the heap, with links that agree
  // with its stale neighbours. Only a block of the address ring itself counts: the ring is walked from
  // the lowest block up to the header's place.
  if (_TBHeapBlock* b = FindBlock(ptr)) {
    _TBHeapBlock* const root = bHeap.rootBlock;
    _TBHeapBlock* n = root;
    while (n < b) {
      n = Get(n->next);
      if (n == root) break;
    }
    if (n == b) result = b->used ? 1 : -1;
  }
  Unlock(held);
  return result;
}

BHEAP_INTERNAL int bkHeapFreeSpace(int* largestFreeBlock) {
  if (bHeap.heapSize == 0) {
    if (largestFreeBlock) *largestFreeBlock = 0;
    return 0;
  }
  const bool held = Lock();
  if (largestFreeBlock) {
    const u32 largest = LargestFree();
    *largestFreeBlock = largest ? (int)(largest - kHeaderSize) : 0;
  }
  int space = bHeap.heapSize - bHeap.totalAllocated - (int)kHeaderSize;
  Unlock(held);
  return space;
}

BHEAP_INTERNAL _TBHeapBlock* GetBlockHeader(void* ptr) {
  const u32 word = *(const u32*)((u8*)ptr - 4);
  if (word == BHEAP_BLOCK_MARKER) return (_TBHeapBlock*)((u8*)ptr - kHeaderSize);
  return (_TBHeapBlock*)(uintptr_t)word;
}

// --- groups and the threshold ------------------------------------------------------------------------

const char* bGetCurrentGroup() { return bHeap.groupStack.group[bHeap.groupStack.currentLevel]; }

int bkHeapGroupPush(const char* group) {
  if (bHeap.groupStack.currentLevel >= BHEAP_GROUP_STACK - 1) return 0;
  bHeap.groupStack.group[++bHeap.groupStack.currentLevel] = group;
  return 1;
}

int bkHeapGroupPop() {
  if (bHeap.groupStack.currentLevel <= 0) return 0;
  --bHeap.groupStack.currentLevel;
  return 1;
}

void bkHeapSetLargeBlockThreshold(unsigned int threshold) {
  bHeap.largeMemoryBlockThreshold = threshold;
  if (KeyByEndFor(threshold) == gKeyByEnd) return;
  // The free blocks change the end that places them in their chunks: the index is built again.
  const bool held = Lock();
  gKeyByEnd = KeyByEndFor(threshold);
  if (bHeap.heapSize != 0) IndexRebuild();
  Unlock(held);
}
unsigned int bkHeapGetLargeBlockThreshold() { return bHeap.largeMemoryBlockThreshold; }

// --- pools ---------------------------------------------------------------------------------------------

int bkHeapEnablePooling(int enable) {
  if (!enable) {
    if (!bHeap.enablePooling) return 0;
    bHeap.disabledPool = bHeap.currPool;
    bHeap.currPool = nullptr;
    bHeap.enablePooling = 0;
    GatesUpdate();
    return 1;
  }
  if (bHeap.disabledPool) {
    bHeap.currPool = bHeap.disabledPool;
    bHeap.disabledPool = nullptr;
    GatesUpdate();
  }
  bHeap.enablePooling = 1;
  return 1;
}

_TBHeapPool* bHeapCreatePool(unsigned int size, void* memPtr) {
  if (!bHeap.enablePooling || bHeap.heapSize == 0) return nullptr;
  const bool held = Lock();
  _TBHeapPool* pool = nullptr;
  int slot = 0;
  for (; slot < BHEAP_MAX_POOLS; ++slot)
    if (!bHeap.heapPools[slot].base) {
      pool = &bHeap.heapPools[slot];
      break;
    }
  u8* mem = (u8*)memPtr;
  if (pool && !mem) {
    mem = (u8*)bkHeapAlloc(size, "File", 0, kKernelBlockFlags);
    if (!mem) {
      bkHeapFreeSpace(nullptr);
      pool = nullptr;
    }
  }
  if (pool) {
    pool->base = mem;
    pool->ptr = mem;
    pool->prevPtr = mem;
    pool->end = mem + size;
    pool->noofAllocs = 0;
    pool->peakAllocs = 0;
    pool->userAllocated = memPtr ? 1 : 0;
    pool->debug = (char)bHeap.debugHeapPools;
    pool->overflowBytes = 0;
    if (slot + 1 > bHeap.maxHeapPools) bHeap.maxHeapPools = slot + 1;
    GatesUpdate();
    PoolPoisonFree(pool);
  }
  Unlock(held);
  return pool;
}

_TBHeapPool* bkHeapActivatePool(_TBHeapPool* pool) {
  if (!bHeap.enablePooling) return nullptr;
  const bool held = Lock();
  _TBHeapPool* previous = bHeap.currPool;
  if (previous && previous != pool) bkHeapDeactivatePool(previous, 0);
  bHeap.currPool = pool;
  GatesUpdate();
  Unlock(held);
  return previous;
}

void bkHeapDeactivatePool(_TBHeapPool* pool, int finalise) {
  if (!bHeap.enablePooling || !bHeap.currPool) return;
  const bool held = Lock();
  if (!pool) pool = bHeap.currPool;
  if (finalise && pool->base && !pool->userAllocated && pool->ptr < pool->end) {
    // The pool's own block shrinks to what the pool holds; it is a block, not a pool allocation.
    const u32 keep = (u32)(pool->ptr - pool->base) + 8;
    BlockInfo info = InspectBlock(pool->base);
    if (info.block && info.used && BlockResizeLocked(info.block, Round32(keep))) {
      SetRequested(info.block, keep);
      pool->end = pool->base + keep;
    }
  }
  bHeap.currPool = nullptr;
  GatesUpdate();
  Unlock(held);
}

void bkHeapFreePool(_TBHeapPool* pool) {
  if (!bHeap.enablePooling || !pool || !pool->base) return;
  const bool held = Lock();
  u8* mem = pool->base;
  const bool heapMemory = !pool->userAllocated;
  // A pool that is still selected would hand out memory that is no longer its own.
  if (bHeap.currPool == pool) bHeap.currPool = nullptr;
  if (bHeap.disabledPool == pool) bHeap.disabledPool = nullptr;
  GatesUpdate();
  memset(pool, 0, sizeof *pool);
  if (heapMemory) bkHeapFree(mem);
  Unlock(held);
}

void bkHeapShow(char*, int) {}

// --- malloc-style entry points ---------------------------------------------------------------------------

void* bkMalloc(unsigned int size) { return bkHeapAlloc(size, "File", 0, 0x2001); }
void bkFree(void* ptr) { bkHeapFree(ptr); }

// --- operator new and delete ---------------------------------------------------------------------------------

void* operator new(size_t size, const char* file, int line, unsigned short flags) noexcept {
  if (size > 0xFFFFFFFFu) return nullptr;
  return bkHeapAlloc((unsigned int)size, file, line, flags);
}

void* operator new[](size_t size, const char* file, int line, unsigned short flags) noexcept {
  if (size > 0xFFFFFFFFu) return nullptr;
  return bkHeapAlloc((unsigned int)size, file, line, flags);
}

void operator delete(void* ptr, const char*, int, unsigned short) noexcept { bkHeapFree(ptr); }
void operator delete[](void* ptr, const char*, int, unsigned short) noexcept { bkHeapFree(ptr); }

// The untagged forms serve the host's libraries (and tests) from the host allocator. Every delete
// looks at where the pointer lies: the system's objects live in the arena and go back to the engine
// heap, everything else to the host's free, so each allocator sees its own pairs.
namespace {

void ReleaseAny(void* ptr) {
  if (!ptr) return;
  if (InArena(ptr))
    bkHeapFree(ptr);
  else
    free(ptr);
}

void* HostAlloc(size_t size) { return malloc(size ? size : 1); }

void* HostAllocAligned(size_t size, std::align_val_t align) {
  size_t a = (size_t)align;
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  return posix_memalign(&p, a, size ? size : 1) == 0 ? p : nullptr;
}

}  // namespace

void* operator new(size_t size) {
  void* p = HostAlloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  void* p = HostAlloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return HostAlloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return HostAlloc(size); }
void* operator new(size_t size, std::align_val_t align) {
  void* p = HostAllocAligned(size, align);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size, std::align_val_t align) {
  void* p = HostAllocAligned(size, align);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return HostAllocAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return HostAllocAligned(size, align);
}

void operator delete(void* ptr) noexcept { ReleaseAny(ptr); }
void operator delete[](void* ptr) noexcept { ReleaseAny(ptr); }
void operator delete(void* ptr, size_t) noexcept { ReleaseAny(ptr); }
void operator delete[](void* ptr, size_t) noexcept { ReleaseAny(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { ReleaseAny(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { ReleaseAny(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { ReleaseAny(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { ReleaseAny(ptr); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { ReleaseAny(ptr); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { ReleaseAny(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseAny(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { ReleaseAny(ptr); }
