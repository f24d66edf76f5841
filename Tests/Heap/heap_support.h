// A heap started over a region inside the arena for each test, and a validator of the heap's lists.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bKernel/heap.h"
#include "sdk/os.h"

// Headers and free blocks are poisoned under AddressSanitizer; the helpers that read them are not
// instrumented, like the heap's own code.
#if defined(__SANITIZE_ADDRESS__)
#define HEAPTEST_RAW __attribute__((no_sanitize("address")))
#else
#define HEAPTEST_RAW
#endif

/// A link field's address, read without the field's own (instrumented) conversion.
template <typename T>
HEAPTEST_RAW inline T* R(const TBPtr32<T>& field) {
  return (T*)(uintptr_t)field.addr;
}

/// What a block header holds, read without tripping the poisoning.
struct HeaderView {
  u8* addr;
  u32 offset;
  u32 size;
  int used;
  u16 flags;
  const char* group;
};

HEAPTEST_RAW inline HeaderView ViewBlock(const _TBHeapBlock* b) {
  return {(u8*)b, b->offset, b->size, b->used, b->flags, R(b->group)};
}

inline HeaderView ViewOf(void* data) { return ViewBlock(GetBlockHeader(data)); }

/// Every block in address order, starting at the root block.
HEAPTEST_RAW inline std::vector<HeaderView> AddressList() {
  std::vector<HeaderView> out;
  _TBHeapBlock* b = bHeap.rootBlock;
  if (!b) return out;
  do {
    out.push_back(ViewBlock(b));
    b = R(b->next);
  } while (b != bHeap.rootBlock && out.size() < 100000);
  return out;
}

/// The free list's blocks in list order.
HEAPTEST_RAW inline std::vector<HeaderView> FreeList() {
  std::vector<HeaderView> out;
  for (_TBHeapBlock* b = R(bHeap.freeRoot.typeNext); b != &bHeap.freeRoot && out.size() < 100000; b = R(b->typeNext))
    out.push_back(ViewBlock(b));
  return out;
}

/// The chunk of the free-space index that holds the free block f: the one its header lies in while
/// every request is searched from the top (threshold 0), the one its last byte lies in otherwise.
HEAPTEST_RAW inline u32 IndexChunkOf(const _TBHeapBlock* f) {
  const u32 offset = (u32)((const u8*)f - bHeap.heapBase);
  const u32 at = bHeap.largeMemoryBlockThreshold ? offset + f->size - 1 : offset;
  return at >> bHeapFreeIndex.chunkShift;
}

/// The free-space index: each chunk's lowest free block and its bits as the free list gives them,
/// no chunk beyond the region's, and every key at least the largest free block's below it.
constexpr u32 kIndexLeafBase = BHEAP_INDEX_BOUNDS - BHEAP_INDEX_CHUNKS;
HEAPTEST_RAW inline std::string FreeIndexProblems() {
  const _TBHeapFreeIndex& ix = bHeapFreeIndex;
  const u64 chunk = (u64)1 << ix.chunkShift;
  const u64 chunks = ((u64)(u32)bHeap.heapSize + chunk - 1) / chunk;
  if (chunks > BHEAP_INDEX_CHUNKS)
    return "the index's chunks do not cover the region";
  std::vector<u32> first(BHEAP_INDEX_CHUNKS, 0), largest(BHEAP_INDEX_CHUNKS, 0);
  for (_TBHeapBlock* f = R(bHeap.freeRoot.typeNext); f != &bHeap.freeRoot; f = R(f->typeNext)) {
    const u32 c = IndexChunkOf(f);
    if (!first[c]) first[c] = (u32)(uintptr_t)f;
    if (f->size > largest[c]) largest[c] = f->size;
  }
  for (u32 c = 0; c < BHEAP_INDEX_CHUNKS; ++c) {
    if (ix.first[c] != first[c]) return "a chunk's lowest free block is wrong";
    const bool bit = (ix.chunkBits[c >> 6] >> (c & 63)) & 1;
    if (bit != (first[c] != 0)) return "a chunk's bit is wrong";
    if ((s16)ix.bound[kIndexLeafBase + c] < (s16)bkHeapIndexKey(largest[c]))
      return "a chunk's key is below its largest free block's";
  }
  for (u32 w = 0; w < BHEAP_INDEX_CHUNKS / 64; ++w)
    if (((ix.wordBits[w >> 6] >> (w & 63)) & 1) != (ix.chunkBits[w] != 0)) return "a word's bit is wrong";
  // Each lane above the chunks' is at least every lane of the node below it.
  const u32 levelBase[] = {0, BHEAP_INDEX_LANES, kIndexLeafBase, BHEAP_INDEX_BOUNDS};
  for (u32 k = 0; k + 1 < 3; ++k)
    for (u32 e = levelBase[k]; e < levelBase[k + 1]; ++e)
      for (u32 j = 0; j < BHEAP_INDEX_LANES; ++j) {
        const u32 below = levelBase[k + 1] + (e - levelBase[k]) * BHEAP_INDEX_LANES + j;
        if (below < levelBase[k + 2] && (s16)ix.bound[e] < (s16)ix.bound[below])
          return "a lane's key is below one of its node's";
      }
  return "";
}

/// Checks every invariant of the heap's lists; returns "" when they hold, else what is wrong.
HEAPTEST_RAW inline std::string HeapProblems() {
  char msg[256];
  if (bHeap.heapSize == 0) return "heap not running";
  u8* base = bHeap.heapBase;
  u8* end = base + bHeap.heapSize;
  _TBHeapBlock* root = bHeap.rootBlock;
  if ((u8*)root != base) return "root block is not at the heap base";

  // Address list: contiguous, every byte in exactly one block, links both ways, no free neighbours.
  u64 sum = 0;
  int blocks = 0, freeBlocks = 0, usedBlocks = 0;
  u64 usedBytes = 0;
  _TBHeapBlock* b = root;
  do {
    if (b->offset != (u32)((u8*)b - base)) return "offset field does not match the header's place";
    if (b->size < 64 || (b->size & 31)) return "block size is not a multiple of 32 of at least 64";
    if (b->marker != BHEAP_BLOCK_MARKER) return "marker overwritten";
    if (R(R(b->next)->prev) != b) return "address list links disagree";
    u8* after = (u8*)b + b->size;
    if (R(b->next) == root) {
      if (after != end) return "last block does not end at the heap's end";
    } else {
      if (after != (u8*)R(b->next)) return "blocks are not contiguous";
      if (!b->used && !R(b->next)->used) {
        snprintf(msg, sizeof msg, "free neighbours at offsets %u and %u", b->offset, R(b->next)->offset);
        return msg;
      }
    }
    sum += b->size;
    ++blocks;
    if (b->used) {
      ++usedBlocks;
      usedBytes += b->size;
    } else {
      ++freeBlocks;
    }
    b = R(b->next);
  } while (b != root && blocks < 1000000);
  if (sum != (u64)bHeap.heapSize) return "blocks do not cover the heap";

  // Free list: ascending addresses, only free blocks, all of them.
  int n = 0;
  _TBHeapBlock* prev = nullptr;
  for (_TBHeapBlock* f = R(bHeap.freeRoot.typeNext); f != &bHeap.freeRoot; f = R(f->typeNext)) {
    if (f->used) return "a block in the free list is marked used";
    // What a block in use alone has; an allocation over a free block's own header relies on it.
    if (f->requested || f->alignment) return "a free block's header keeps a request or an alignment";
    if (R(R(f->typeNext)->typePrev) != f) return "free list links disagree";
    if (prev && prev >= f) return "free list is not in ascending address order";
    prev = f;
    ++n;
  }
  if (n != freeBlocks) return "free list does not hold every free block";
  if (n != bHeap.blocksFree) return "blocksFree does not count the free blocks";
  std::string tree = FreeIndexProblems();
  if (!tree.empty()) return tree;

  // The blocks in use are the ring's blocks with `used` set: each is marked 1 and keeps no list links,
  // the used list's head stays empty, and the statistics count them.
  b = root;
  do {
    if (b->used && b->used != 1) return "a block in use is not marked 1";
    if (b->used && (R(b->typeNext) || R(b->typePrev))) return "a block in use has list links";
    b = R(b->next);
  } while (b != root);
  if (bHeap.usedRoot.used != 1) return "the used list's head is not marked used";
  if (R(bHeap.usedRoot.typeNext) != &bHeap.usedRoot || R(bHeap.usedRoot.typePrev) != &bHeap.usedRoot)
    return "the used list's head is not empty";
  if (usedBlocks != bHeap.blocksAllocated) return "blocksAllocated does not count the used blocks";
  if (usedBytes != (u64)bHeap.totalAllocated) return "totalAllocated is not the sum of the used blocks";
  return "";
}

#define EXPECT_HEAP_VALID() EXPECT_EQ("", HeapProblems())

/// A heap of kHeapSize bytes inside the arena, started for each test and shut down after it.
class HeapTest : public ::testing::Test {
 protected:
  static constexpr unsigned kHeapSize = 256 * 1024;

  void SetUp() override {
    base_ = (u8*)OSGetArenaLo() + 4096;
    ASSERT_EQ(1, bInitHeap(base_, kHeapSize));
    ASSERT_EQ("", HeapProblems());
  }
  void TearDown() override {
    EXPECT_HEAP_VALID();
    bkHeapEnablePooling(0);
    bShutdownHeap();
  }

  u8* HeapBase() const { return bHeap.heapBase; }
  u8* HeapEnd() const { return bHeap.heapBase + bHeap.heapSize; }
  int FreeBlocks() const { return (int)FreeList().size(); }

  u8* base_ = nullptr;
};
