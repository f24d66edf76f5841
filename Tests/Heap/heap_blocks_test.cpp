// Block sizes, search direction, splitting, coalescing, alignment and groups.
#include <algorithm>
#include <ostream>
#include <random>

#include "heap_support.h"

namespace {

void* Alloc(unsigned size) { return bkHeapAlloc(size, "File", 0, 0x2001); }

struct SizeCase {
  unsigned request;
  u32 blockSize;
};

class HeapBlockSize : public HeapTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(HeapBlockSize, RequestRoundsUpTo32PlusHeader) {
  void* p = Alloc(GetParam().request);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0u, (uintptr_t)p % 32);
  EXPECT_EQ(GetParam().blockSize, ViewOf(p).size);
  EXPECT_EQ(GetParam().blockSize - 64, bkHeapGetBlockSize(p));
  EXPECT_EQ(1, bkIsHeapBlock(p));
  EXPECT_HEAP_VALID();
  bkHeapFree(p);
  EXPECT_EQ(1, FreeBlocks());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeapBlockSize,
                         ::testing::Values(SizeCase{0, 64}, SizeCase{1, 96}, SizeCase{32, 96}, SizeCase{33, 128},
                                           SizeCase{1000, 1088}));

TEST_F(HeapTest, SmallRequestsFillFromTheBottomUpwards) {
  void* a = Alloc(100);
  void* b = Alloc(100);
  EXPECT_EQ(HeapBase(), ViewOf(a).addr);
  EXPECT_EQ(ViewOf(a).addr + ViewOf(a).size, ViewOf(b).addr);
  EXPECT_HEAP_VALID();
}

TEST_F(HeapTest, ThresholdZeroPutsConsecutiveAllocationsAtTheTopEachBelowTheLast) {
  bkHeapSetLargeBlockThreshold(0);
  void* a = Alloc(100);
  void* b = Alloc(100);
  HeaderView ha = ViewOf(a), hb = ViewOf(b);
  EXPECT_EQ(HeapEnd(), ha.addr + ha.size);
  EXPECT_EQ(ha.addr, hb.addr + hb.size);
  EXPECT_HEAP_VALID();
}

// A run of one size from either end, each block right beside the last, then freed last-first and
// in a scattered order: the split of the free end crosses the index's chunks (256 bytes in this
// heap) at every offset, and every invariant holds after each step.
struct FillCase {
  const char* name;
  unsigned threshold;  // 0: from the top
  unsigned request;
};

class HeapFill : public HeapTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(HeapFill, SameSizeRunSitsBlockBesideBlockAndFreesBackToOneBlock) {
  bkHeapSetLargeBlockThreshold(GetParam().threshold);
  const bool fromTop = GetParam().threshold == 0;
  for (int order = 0; order < 2; ++order) {
    std::vector<void*> run;
    for (int i = 0; i < 40; ++i) {
      void* p = Alloc(GetParam().request);
      ASSERT_NE(nullptr, p);
      const HeaderView h = ViewOf(p);
      if (run.empty()) {
        EXPECT_EQ(fromTop ? HeapEnd() : HeapBase(), fromTop ? h.addr + h.size : h.addr);
      } else {
        const HeaderView last = ViewOf(run.back());
        EXPECT_EQ(fromTop ? last.addr : last.addr + last.size, fromTop ? h.addr + h.size : h.addr) << "block " << i;
      }
      run.push_back(p);
      ASSERT_EQ("", HeapProblems()) << "after allocation " << i;
    }
    for (size_t k = 0; k < run.size(); ++k) {
      const size_t i = order == 0 ? run.size() - 1 - k : (k * 17) % run.size();
      bkHeapFree(run[i]);
      ASSERT_EQ("", HeapProblems()) << "after freeing block " << i;
    }
    EXPECT_EQ(1, FreeBlocks());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapFill,
                         ::testing::Values(FillCase{"Bottom64", 0x100000, 64}, FillCase{"Bottom200", 0x100000, 200},
                                           FillCase{"Top64", 0, 64}, FillCase{"Top200", 0, 200}),
                         [](const ::testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

TEST_F(HeapTest, RequestsAtOrAboveTheThresholdComeFromTheTop) {
  bkHeapSetLargeBlockThreshold(4096);
  void* small = Alloc(4000);
  void* large = Alloc(4096);
  EXPECT_EQ(HeapBase(), ViewOf(small).addr);
  EXPECT_EQ(HeapEnd(), ViewOf(large).addr + ViewOf(large).size);
  EXPECT_EQ(4096u, bkHeapGetLargeBlockThreshold());
  EXPECT_HEAP_VALID();
}

// A free block of exactly `hole` bytes between used blocks, at the heap's base.
struct Hole {
  void* guard;
};
Hole MakeHole(u32 hole) {
  void* h = Alloc(hole - 64);
  Hole r{Alloc(64)};
  bkHeapFree(h);
  return r;
}

struct SplitCase {
  const char* name;
  u32 hole;
  unsigned request;
  bool fromTop;
  u32 allocated;  // size of the block given out
  u32 left;       // size of the free block left in the hole, 0 for none
};

class HeapSplit : public HeapTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(HeapSplit, HoleIsGivenWholeOrSplit) {
  const SplitCase& c = GetParam();
  MakeHole(c.hole);
  // A top search would find the large block above the guard first: take it out of the way.
  if (c.fromTop) {
    int largest = 0;
    bkHeapFreeSpace(&largest);
    ASSERT_NE(nullptr, Alloc((unsigned)largest));
    bkHeapSetLargeBlockThreshold(0);
  }
  void* p = Alloc(c.request);
  ASSERT_NE(nullptr, p);
  HeaderView h = ViewOf(p);
  EXPECT_EQ(c.allocated, h.size);
  if (c.left == 0) {
    EXPECT_EQ(HeapBase(), h.addr);
  } else {
    std::vector<HeaderView> free = FreeList();
    ASSERT_FALSE(free.empty());
    EXPECT_EQ(c.left, free[0].size);
    // A bottom search gives out the lower end, a top search the upper end.
    EXPECT_EQ(c.fromTop ? HeapBase() + c.left : HeapBase(), h.addr);
  }
  EXPECT_HEAP_VALID();
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapSplit,
                         ::testing::Values(SplitCase{"ExactFit", 1024, 960, false, 1024, 0},
                                           SplitCase{"NeedPlus64GivenWhole", 1024, 896, false, 1024, 0},
                                           SplitCase{"NeedPlus96SplitAtBottom", 1024, 864, false, 928, 96},
                                           SplitCase{"NeedPlus64GivenWholeFromTop", 1024, 896, true, 1024, 0},
                                           SplitCase{"NeedPlus96SplitAtTop", 1024, 864, true, 928, 96}),
                         [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

TEST_F(HeapTest, ThreeNeighboursFreedInEveryOrderBecomeOneFreeBlock) {
  int order[3] = {0, 1, 2};
  do {
    bkHeapReset();
    void* p[3] = {Alloc(100), Alloc(200), Alloc(300)};
    void* guard = Alloc(10);
    u32 total = ViewOf(p[0]).size + ViewOf(p[1]).size + ViewOf(p[2]).size;
    for (int i : order) {
      bkHeapFree(p[i]);
      ASSERT_EQ("", HeapProblems()) << "after freeing " << i;
    }
    std::vector<HeaderView> free = FreeList();
    ASSERT_EQ(2u, free.size());
    EXPECT_EQ(HeapBase(), free[0].addr);
    EXPECT_EQ(total, free[0].size);
    bkHeapFree(guard);
    EXPECT_EQ(1, FreeBlocks());
  } while (std::next_permutation(order, order + 3));
}

TEST_F(HeapTest, LowestAndHighestBlocksAreNeverMerged) {
  void* low = Alloc(100);
  int largest = 0;
  bkHeapFreeSpace(&largest);
  void* middle = Alloc((unsigned)largest - 160);  // leaves a free block at the top
  ASSERT_NE(nullptr, middle);
  bkHeapFree(low);
  std::vector<HeaderView> all = AddressList();
  ASSERT_EQ(3u, all.size());
  EXPECT_EQ(0, all[0].used);
  EXPECT_EQ(0, all[2].used);
  EXPECT_EQ(HeapEnd(), all[2].addr + all[2].size);
  EXPECT_EQ(2, FreeBlocks());
  EXPECT_HEAP_VALID();
  bkHeapFree(middle);
  EXPECT_EQ(1, FreeBlocks());
}

// The address ring steps from the highest block back to the lowest, and a free never merges across
// that step: the lowest block freed while the highest is free, and the highest freed while the lowest
// is, each with a block in use between them, stay two free blocks.
struct WrapCase {
  const char* name;
  bool lowestLast;  // the lowest block is the second of the two freed
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class HeapWrap : public HeapTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(HeapWrap, StepFromTheHighestBlockToTheLowestIsNeverMerged) {
  void* low = Alloc(100);
  void* middle = Alloc(200);
  int largest = 0;
  bkHeapFreeSpace(&largest);
  void* high = Alloc((unsigned)largest);  // the rest of the heap, up to its end
  ASSERT_NE(nullptr, high);
  ASSERT_EQ(0, FreeBlocks());
  bkHeapFree(GetParam().lowestLast ? high : low);
  bkHeapFree(GetParam().lowestLast ? low : high);
  EXPECT_HEAP_VALID();
  std::vector<HeaderView> all = AddressList();
  ASSERT_EQ(3u, all.size());
  EXPECT_EQ(0, all[0].used);
  EXPECT_EQ(1, all[1].used);
  EXPECT_EQ(0, all[2].used);
  EXPECT_EQ(HeapEnd(), all[2].addr + all[2].size);
  EXPECT_EQ(2, FreeBlocks());
  bkHeapFree(middle);
  EXPECT_EQ(1, FreeBlocks());
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapWrap,
                         ::testing::Values(WrapCase{"HighestFreedLast", false}, WrapCase{"LowestFreedLast", true}),
                         [](const ::testing::TestParamInfo<WrapCase>& i) { return std::string(i.param.name); });

TEST_F(HeapTest, AlignedAllocationIsAlignedAndFreesItsWholeBlock) {
  const int before = bkHeapFreeSpace();
  for (unsigned align : {64u, 128u, 4096u}) {
    void* pad = Alloc(1);  // so that the block's data does not start aligned by chance
    void* p = bkHeapAllocEx(200, "File", 0, 0x2002, "Aligned", align);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, (uintptr_t)p % align) << align;
    EXPECT_STREQ("Aligned", ViewOf(p).group);
    EXPECT_EQ(1, bkIsHeapBlock(p));
    EXPECT_GE(bkHeapGetBlockSize(p), 200u);
    memset(p, 0xAB, 200);
    EXPECT_HEAP_VALID();
    bkFreeAligned(p);
    bkHeapFree(pad);
    EXPECT_EQ(1, FreeBlocks());
    EXPECT_EQ(before, bkHeapFreeSpace());
  }
}

TEST_F(HeapTest, AlignmentOf32OrLessIsNone) {
  void* p = bkHeapAllocEx(100, "File", 0, 0x2001, "Default", 32);
  EXPECT_EQ(192u, ViewOf(p).size);
  EXPECT_EQ((u8*)p - 64, ViewOf(p).addr);
}

TEST_F(HeapTest, CallocFillsEveryByteWithTheValue) {
  u8* p = (u8*)bkHeapCalloc(77, 0x5A, "File", 0, 0x2005);
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < 77; ++i) ASSERT_EQ(0x5A, p[i]);
  u8* q = (u8*)bkHeapCallocEx(50, 0, "File", 0, 0x2002, "Default", 64);
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(0u, (uintptr_t)q % 64);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(0, q[i]);
}

TEST_F(HeapTest, GroupStackTakes31PushesAndNeverPopsLevelZero) {
  EXPECT_STREQ("Default", bGetCurrentGroup());
  EXPECT_EQ(0, bkHeapGroupPop());
  for (int i = 0; i < 31; ++i) EXPECT_EQ(1, bkHeapGroupPush("Level")) << i;
  EXPECT_EQ(0, bkHeapGroupPush("Full"));
  EXPECT_STREQ("Level", bGetCurrentGroup());
  for (int i = 0; i < 31; ++i) EXPECT_EQ(1, bkHeapGroupPop()) << i;
  EXPECT_EQ(0, bkHeapGroupPop());
  EXPECT_STREQ("Default", bGetCurrentGroup());
}

TEST_F(HeapTest, AllocationsAreTaggedWithTheCurrentGroupAndFlags) {
  bkHeapGroupPush("Package");
  void* p = bkHeapAlloc(10, "File", 0, 0x1001);
  bkHeapGroupPop();
  void* q = bkHeapAlloc(10, "File", 0, 0x2006);
  EXPECT_STREQ("Package", ViewOf(p).group);
  EXPECT_EQ(0x1001, ViewOf(p).flags);
  EXPECT_STREQ("Default", ViewOf(q).group);
}

TEST_F(HeapTest, FreeSpaceCountsAllButOneHeader) {
  int largest = -1;
  EXPECT_EQ((int)kHeapSize - 64, bkHeapFreeSpace(&largest));
  EXPECT_EQ((int)kHeapSize - 64, largest);
  void* p = Alloc(1000);
  EXPECT_EQ((int)kHeapSize - 64 - 1088, bkHeapFreeSpace(&largest));
  EXPECT_EQ((int)kHeapSize - 64 - 1088, largest);
  bkHeapFree(p);
}

TEST_F(HeapTest, ResetEmptiesTheHeap) {
  for (int i = 0; i < 20; ++i) Alloc(100 + i);
  bkHeapGroupPush("X");
  bkHeapSetLargeBlockThreshold(0);
  bkHeapReset();
  EXPECT_EQ(1, FreeBlocks());
  EXPECT_EQ(0, bHeap.blocksAllocated);
  EXPECT_EQ(0, bHeap.totalAllocated);
  EXPECT_EQ(0x100000u, bkHeapGetLargeBlockThreshold());
  EXPECT_STREQ("Default", bGetCurrentGroup());
}

// A freed block between two free neighbours merges all three, whether the upper neighbour, which
// leaves the free-space index, lies in the lower one's chunk of the index or in another.
TEST_F(HeapTest, BlockBetweenTwoFreeNeighboursMergesWithinAChunkOrAcrossChunks) {
  const int kBlocks = 301;
  std::vector<void*> p;
  for (int i = 0; i < kBlocks; ++i) p.push_back(Alloc(0));
  void* guard = Alloc(10);
  for (int i = 0; i < kBlocks; i += 2) bkHeapFree(p[i]);
  ASSERT_EQ("", HeapProblems());
  int sameChunk = 0, otherChunk = 0;
  const u32 shift = bHeapFreeIndex.chunkShift;
  for (int k = 0; k < kBlocks / 2; ++k) {
    const int i = 1 + 2 * ((k * 37) % (kBlocks / 2));
    _TBHeapBlock* b = GetBlockHeader(p[i]);
    _TBHeapBlock* pred = R(b->prev);
    _TBHeapBlock* succ = R(b->next);
    const bool same = (((u8*)pred - HeapBase()) >> shift) == (((u8*)succ - HeapBase()) >> shift);
    ++(same ? sameChunk : otherChunk);
    const int before = FreeBlocks();
    bkHeapFree(p[i]);
    ASSERT_EQ("", HeapProblems()) << "after freeing block " << i;
    ASSERT_EQ(before - 1, FreeBlocks());
  }
  EXPECT_GT(sameChunk, 0);
  EXPECT_GT(otherChunk, 0);
  std::vector<HeaderView> free = FreeList();
  ASSERT_EQ(2u, free.size());
  EXPECT_EQ(HeapBase(), free[0].addr);
  bkHeapFree(guard);
  EXPECT_EQ(1, FreeBlocks());
}

// A block freed between used neighbours takes its place in the free list in address order, whether
// the nearest free blocks lie in its own chunk of the free-space index, many chunks (and words of the
// index's chunk bits) away, or nowhere on that side.
struct InsertCase {
  const char* name;
  int below, above;  // how many blocks away the nearest free block lies on each side, 0 for none
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class HeapFreeInsert : public HeapTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(HeapFreeInsert, LoneFreedBlockJoinsTheFreeListInAddressOrder) {
  const InsertCase& c = GetParam();
  const int kBlocks = 1200, kTarget = 600;
  std::vector<void*> p;
  for (int i = 0; i < kBlocks; ++i) p.push_back(Alloc(64));
  // The rest of the heap taken too: no free block is left anywhere.
  int largest = 0;
  bkHeapFreeSpace(&largest);
  ASSERT_NE(nullptr, Alloc((unsigned)largest));
  ASSERT_EQ(0, FreeBlocks());
  if (c.below) bkHeapFree(p[kTarget - c.below]);
  if (c.above) bkHeapFree(p[kTarget + c.above]);
  bkHeapFree(p[kTarget]);
  ASSERT_EQ("", HeapProblems());
  std::vector<HeaderView> free = FreeList();
  ASSERT_EQ(1u + (c.below != 0) + (c.above != 0), free.size());
  EXPECT_EQ((u8*)GetBlockHeader(p[kTarget]), free[c.below ? 1 : 0].addr);
  // The next lone block freed below the first finds its place too.
  bkHeapFree(p[kTarget - 3 - c.below]);
  EXPECT_EQ("", HeapProblems());
}

// The lanes of the free-space index's tree, and a free's neighbours, read without tripping the
// poisoning of the headers.
HEAPTEST_RAW std::vector<u16> IndexLanes() {
  return std::vector<u16>(bHeapFreeIndex.bound, bHeapFreeIndex.bound + BHEAP_INDEX_BOUNDS);
}

struct FreeNeighbours {
  _TBHeapBlock *block, *pred;
  bool predFree, succFree;
};

HEAPTEST_RAW FreeNeighbours NeighboursOf(void* data) {
  _TBHeapBlock* b = GetBlockHeader(data);
  _TBHeapBlock* pred = R(b->prev);
  _TBHeapBlock* succ = R(b->next);
  return {b, pred, b != bHeap.rootBlock && !pred->used, succ != bHeap.rootBlock && !succ->used};
}

HEAPTEST_RAW u32 SizeOf(const _TBHeapBlock* b) { return b->size; }

// A free changes the index's lanes in one way only, in each of its cases (alone, absorbed by the
// free block below, absorbing the one above, or both) and for blocks from either end: the lanes
// above the chunk of the free block it leaves rise to that block's key where they are below it, and
// no other lane changes, so that what a search later finds and corrects is the same however the
// raise is made.
TEST_F(HeapTest, FreeRaisesOnlyTheLanesAboveItsFreeBlocksChunk) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<unsigned> size(16, 1500);
  std::vector<void*> live;
  int cases[4] = {};
  for (int step = 0; step < 6000; ++step) {
    if (live.size() < 150 && (live.empty() || rng() % 2)) {
      bkHeapSetLargeBlockThreshold(rng() % 2 ? 0 : 0x100000);
      if (void* p = Alloc(size(rng))) live.push_back(p);
      continue;
    }
    const size_t i = rng() % live.size();
    void* p = live[i];
    live[i] = live.back();
    live.pop_back();
    const FreeNeighbours n = NeighboursOf(p);
    std::vector<u16> expected = IndexLanes();
    bkHeapFree(p);
    const _TBHeapBlock* kept = n.predFree ? n.pred : n.block;
    const u32 c = IndexChunkOf(kept);
    const u16 key = bkHeapIndexKey(SizeOf(kept));
    for (u32 lane : {kIndexLeafBase + c, BHEAP_INDEX_LANES + (c >> 5), c >> 10})
      if ((s16)expected[lane] < (s16)key) expected[lane] = key;
    ASSERT_EQ(expected, IndexLanes()) << "free " << step;
    ++cases[2 * n.predFree + n.succFree];
  }
  for (int k : cases) EXPECT_GT(k, 0);
  for (void* p : live) bkHeapFree(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapFreeInsert,
                         ::testing::Values(InsertCase{"Alone", 0, 0}, InsertCase{"NearBelow", 2, 0},
                                           InsertCase{"NearAbove", 0, 2}, InsertCase{"NearBoth", 2, 2},
                                           InsertCase{"FarBelow", 500, 0}, InsertCase{"FarAbove", 0, 500},
                                           InsertCase{"NearBelowFarAbove", 2, 500},
                                           InsertCase{"FarBelowNearAbove", 500, 2}, InsertCase{"FarBoth", 500, 500}),
                         [](const ::testing::TestParamInfo<InsertCase>& i) { return std::string(i.param.name); });

// A lone block freed above several free blocks of its own chunk: the insert walks past all of them
// and links the block in after the last one, not after the chunk's lowest. The chunks here are 1 KB
// (an 8 MB heap) of eight 128-byte blocks, so three free blocks and the one freed share a chunk by
// header and by end alike; from either end of the heap.
TEST_F(HeapTest, LoneFreedBlockFollowsTheLastFreeBlockOfItsChunk) {
  bShutdownHeap();
  const unsigned kBigHeap = 8u << 20;
  for (u32 threshold : {0x100000u, 0u}) {
    ASSERT_EQ(1, bInitHeap(base_, kBigHeap));
    ASSERT_EQ(10u, bHeapFreeIndex.chunkShift);
    bkHeapSetLargeBlockThreshold(threshold);
    std::vector<void*> p;
    for (int i = 0; i < 16; ++i) p.push_back(Alloc(64));
    int largest = 0;
    bkHeapFreeSpace(&largest);
    ASSERT_NE(nullptr, Alloc((unsigned)largest));
    ASSERT_EQ(0, FreeBlocks());
    // From the top the blocks lie downwards from the heap's end: the lowest is the last allocated.
    auto at = [&](int k) { return threshold ? p[(size_t)k] : p[15 - (size_t)k]; };
    u8* const lowest = threshold ? HeapBase() : HeapEnd() - 16 * 128;
    ASSERT_EQ(lowest + 7 * 128, (u8*)GetBlockHeader(at(7))) << "threshold " << threshold;
    for (int k : {1, 3, 5, 7}) bkHeapFree(at(k));
    ASSERT_EQ("", HeapProblems()) << "threshold " << threshold;
    std::vector<HeaderView> free = FreeList();
    ASSERT_EQ(4u, free.size());
    for (size_t i = 0; i < free.size(); ++i)
      EXPECT_EQ(lowest + (2 * i + 1) * 128, free[i].addr) << "threshold " << threshold << ", free block " << i;
    bShutdownHeap();
  }
  ASSERT_EQ(1, bInitHeap(base_, kHeapSize));
}

// The lowest free block split from the bottom with its rest in the block's own chunk of the free-space
// index, at the next chunk's start, or chunks further up: the rest must join its own chunk there, so
// that a later search that only the rest can serve finds it (and not a block above it). Sizes are
// in the index's chunks; the first block below the hole is freed afterwards, so that the rest is no
// longer the lowest free block and the search has to go through the index.
struct SplitAcrossCase {
  const char* name;
  u32 holeAt;     // where the lowest free block starts, in 32-byte steps of a chunk (8 = one chunk)
  u32 holeSize;   // its size in the same steps, 0 for all of the heap above holeAt
  u32 needSteps;  // the block asked for, header included, in the same steps
};

void PrintTo(const SplitAcrossCase& c, std::ostream* os) { *os << c.name; }

class HeapSplitAcross : public HeapTest, public ::testing::WithParamInterface<SplitAcrossCase> {};

TEST_P(HeapSplitAcross, RestOfTheLowestFreeBlockIsFoundThroughItsChunk) {
  const SplitAcrossCase& c = GetParam();
  const u32 step = (1u << bHeapFreeIndex.chunkShift) / 8;
  ASSERT_GE(step, 32u);
  const u32 holeAt = c.holeAt * step, need = c.needSteps * step;
  void* first = Alloc(holeAt - 64);
  ASSERT_EQ(HeapBase(), ViewOf(first).addr);
  if (c.holeSize) {
    void* hole = Alloc(c.holeSize * step - 64);
    ASSERT_NE(nullptr, Alloc(10));  // keeps the hole from the free space above it
    bkHeapFree(hole);
  }
  ASSERT_EQ(HeapBase() + holeAt, FreeList()[0].addr);
  void* p = Alloc(need - 64);
  ASSERT_EQ(HeapBase() + holeAt, ViewOf(p).addr);
  ASSERT_EQ("", HeapProblems());
  u8* const rest = HeapBase() + holeAt + need;
  ASSERT_EQ(rest, FreeList()[0].addr);
  bkHeapFree(first);
  ASSERT_EQ("", HeapProblems());
  // Too large for the freed first block, which is now the lowest: the rest is the first fit.
  void* q = Alloc(holeAt);
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(rest, ViewOf(q).addr);
  EXPECT_EQ("", HeapProblems());
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapSplitAcross,
                         ::testing::Values(SplitAcrossCase{"RestInTheSameChunk", 8, 40, 4},
                                           SplitAcrossCase{"RestAtTheNextChunk", 8, 40, 8},
                                           SplitAcrossCase{"RestChunksAbove", 8, 64, 27},
                                           SplitAcrossCase{"HoleMidChunkRestAtTheNextChunk", 12, 40, 4},
                                           SplitAcrossCase{"HoleMidChunkRestInTheNextChunk", 12, 40, 9},
                                           SplitAcrossCase{"WholeHeapRestAtTheNextChunk", 8, 0, 8},
                                           SplitAcrossCase{"WholeHeapRestChunksAbove", 8, 0, 30}),
                         [](const ::testing::TestParamInfo<SplitAcrossCase>& i) { return std::string(i.param.name); });

// A free block's header that moves into another chunk of the free-space index: the rest of a block
// that a search of the index finds and splits from the bottom moves up into a later chunk, and a
// freed block that absorbs its free successor takes it down into an earlier one. Each chunk keeps its
// lowest free block and its bit, whether the block leaving was its chunk's lowest, whether another
// free block follows it there, and whether the chunk it joins already has one. The blocks are laid
// from the heap's base (chunks of 256 bytes); the freed ones are freed first, then the step, then
// one request that only the moved block serves, and one that only a block the move left serves.
struct ChunkMoveCase {
  const char* name;
  u32 blocks[8];      // block sizes from the heap's base, header included; 0 ends the list
  const char* freed;  // 'f' for each block freed before the step, '.' for one kept
  int freeNow;        // the block whose free is the step, -1 when the step is the first request
  unsigned request;
  u32 at;             // where its block lies, from the heap's base
  unsigned thenRequest;
  u32 thenAt;         // 0: no second request
};

void PrintTo(const ChunkMoveCase& c, std::ostream* os) { *os << c.name; }

class HeapChunkMove : public HeapTest, public ::testing::WithParamInterface<ChunkMoveCase> {};

TEST_P(HeapChunkMove, EachChunkKeepsItsLowestFreeBlock) {
  const ChunkMoveCase& c = GetParam();
  ASSERT_EQ(8u, bHeapFreeIndex.chunkShift);
  std::vector<void*> p;
  for (int i = 0; c.blocks[i]; ++i) p.push_back(Alloc(c.blocks[i] - 64));
  for (size_t i = 0; i < p.size(); ++i)
    if (c.freed[i] == 'f') bkHeapFree(p[i]);
  ASSERT_EQ("", HeapProblems());
  if (c.freeNow >= 0) {
    bkHeapFree(p[c.freeNow]);
    ASSERT_EQ("", HeapProblems());
  }
  void* q = Alloc(c.request);
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(HeapBase() + c.at, ViewOf(q).addr);
  ASSERT_EQ("", HeapProblems());
  if (!c.thenAt) return;
  void* r = Alloc(c.thenRequest);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(HeapBase() + c.thenAt, ViewOf(r).addr);
  EXPECT_EQ("", HeapProblems());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeapChunkMove,
    ::testing::Values(
        // Two small holes below keep the search from the free list's end; the block found at 256
        // (or 384) leaves 96 bytes at 544 (or 672), in the next chunk.
        ChunkMoveCase{"SplitRestIntoAnEmptyChunk", {64, 64, 128, 384, 320}, ".f.f.", -1, 224, 256, 32, 544},
        ChunkMoveCase{"SplitRestFromAboveItsChunksLowest", {64, 64, 128, 64, 64, 384, 192}, ".f.f.f.", -1, 224, 384,
                      32, 672},
        ChunkMoveCase{"SplitRestBelowItsNewChunksLowest", {64, 64, 128, 384, 64}, ".f.f.", -1, 224, 256, 32, 544},
        // The block at 64 (or 128) is freed beside its free successor at 256.
        ChunkMoveCase{"AbsorbedSuccessorAloneInItsChunk", {64, 192, 128, 64, 640}, "..f..", 1, 256, 64, 0, 0},
        ChunkMoveCase{"AbsorbedSuccessorFollowedInItsChunk", {64, 192, 128, 64, 64, 576}, "..f.f.", 1, 256, 64, 0,
                      448},
        ChunkMoveCase{"AbsorbingBlockAboveItsChunksLowest", {64, 64, 128, 128, 640}, "f..f.", 2, 192, 128, 0, 0}),
    [](const ::testing::TestParamInfo<ChunkMoveCase>& i) { return std::string(i.param.name); });

TEST_F(HeapTest, RandomMixKeepsEveryInvariant) {
  std::vector<void*> live;
  unsigned seed = 12345;
  auto rnd = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int step = 0; step < 3000; ++step) {
    unsigned r = rnd();
    if (step % 500 == 0) bkHeapSetLargeBlockThreshold((r & 1) ? 0 : 2048);
    if (live.empty() || r % 3 != 0) {
      unsigned size = rnd() % 3000;
      void* p = (r & 4) ? bkHeapAllocEx(size, "File", 0, 0x2001, "Default", 64u << (r % 3)) : Alloc(size);
      if (p) {
        memset(p, (int)step, size);
        live.push_back(p);
      }
    } else if (r % 7 == 0) {
      size_t i = rnd() % live.size();
      void* q = bkHeapRealloc(live[i], rnd() % 4000 + 1);
      if (q) live[i] = q;
    } else {
      size_t i = rnd() % live.size();
      bkHeapFree(live[i]);
      live.erase(live.begin() + (long)i);
    }
    if (step % 50 == 0) {
      ASSERT_EQ("", HeapProblems()) << "step " << step;
    }
  }
  for (void* p : live) bkHeapFree(p);
  EXPECT_EQ(1, FreeBlocks());
}


// The index's keys follow the sizes: each 32 bytes more below 1 MB is a larger key, and no larger
// size ever has a smaller one, up to the largest block a heap can have.
TEST(HeapIndexKey, KeysAreInTheSizesOrderAndExactBelowOneMegabyte) {
  u32 size = 64;
  s16 last = (s16)bkHeapIndexKey(size);
  while (size < 0x80000020u) {
    const u32 next = size < (8u << 20) ? size + 32 : size + 4096;
    const s16 key = (s16)bkHeapIndexKey(next);
    if (next < 0x100000u) {
      ASSERT_LT(last, key) << next;
    } else {
      ASSERT_LE(last, key) << next;
    }
    last = key;
    size = next;
  }
  EXPECT_EQ(bkHeapIndexKey(0x100000u), bkHeapIndexKey(0x100000u + 0xFFE0u));
  EXPECT_LT((s16)bkHeapIndexKey(0x100000u), (s16)bkHeapIndexKey(0x110000u));
}

// Free blocks of 1 MB and more whose sizes differ by less than the index's coarse step share a key:
// a search passes over the one that is too small, from either end, and the largest free block is
// the larger of the two wherever it lies.
struct SharedKeyCase {
  const char* name;
  unsigned lower, upper;  // the data sizes of the two free blocks, in address order
};

void PrintTo(const SharedKeyCase& c, std::ostream* os) { *os << c.name; }

class HeapSharedKey : public ::testing::TestWithParam<SharedKeyCase> {
 protected:
  static constexpr unsigned kHeapSize = 6u << 20;
  void SetUp() override { ASSERT_EQ(1, bInitHeap((u8*)OSGetArenaLo() + 4096, kHeapSize)); }
  void TearDown() override {
    EXPECT_HEAP_VALID();
    bShutdownHeap();
  }
  // The two blocks in address order with a block in use after each, from the bottom, and the rest
  // of the heap in use too; then the two are freed.
  void FreeTwoLargeBlocks(u8** lower, u8** upper) {
    bkHeapSetLargeBlockThreshold(0x7FFFFFFF);
    *lower = (u8*)Alloc(GetParam().lower);
    Alloc(100);
    *upper = (u8*)Alloc(GetParam().upper);
    Alloc(100);
    int largest = 0;
    bkHeapFreeSpace(&largest);
    ASSERT_NE(nullptr, Alloc((unsigned)largest));
    ASSERT_NE(nullptr, *lower);
    ASSERT_NE(nullptr, *upper);
    ASSERT_EQ(bkHeapIndexKey(ViewOf(*lower).size), bkHeapIndexKey(ViewOf(*upper).size));
    bkHeapFree(*lower);
    bkHeapFree(*upper);
    ASSERT_EQ("", HeapProblems());
  }
};

TEST_P(HeapSharedKey, LargestFreeBlockIsTheLargerOfTwoSharingAKey) {
  u8 *lower, *upper;
  FreeTwoLargeBlocks(&lower, &upper);
  int largest = 0;
  bkHeapFreeSpace(&largest);
  EXPECT_EQ((int)std::max(GetParam().lower, GetParam().upper), largest);
}

TEST_P(HeapSharedKey, SearchFromEitherEndSkipsTheBlockThatIsTooSmall) {
  u8 *lower, *upper;
  FreeTwoLargeBlocks(&lower, &upper);
  const unsigned smaller = std::min(GetParam().lower, GetParam().upper);
  u8* const fits = GetParam().lower > GetParam().upper ? lower : upper;
  const HeaderView hole = ViewOf(fits);
  const unsigned request = smaller + 4096;
  // From the bottom the block's lower part is taken, from the top its upper part.
  bkHeapSetLargeBlockThreshold(0x7FFFFFFF);
  u8* p = (u8*)Alloc(request);
  EXPECT_EQ(fits, p);
  bkHeapFree(p);
  bkHeapSetLargeBlockThreshold(0);
  p = (u8*)Alloc(request);
  EXPECT_EQ(hole.addr + hole.size - 64 - (request + 31) / 32 * 32, p - 64);
  bkHeapFree(p);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapSharedKey,
                         ::testing::Values(SharedKeyCase{"SmallerBelow", (1u << 20) + 8192, (1u << 20) + 16384},
                                           SharedKeyCase{"LargerBelow", (1u << 20) + 16384, (1u << 20) + 8192}),
                         [](const ::testing::TestParamInfo<SharedKeyCase>& i) { return std::string(i.param.name); });
}  // namespace

namespace {

// A request of 0 bytes from the very top hands out the heap's end itself, which is still its block's.
TEST_F(HeapTest, ZeroByteBlockAtTheTopFreesLikeAnyOther) {
  bkHeapSetLargeBlockThreshold(0);
  u8* p = (u8*)bkHeapAlloc(0, "File", 0, 0x2001);
  ASSERT_EQ(HeapEnd(), p);
  EXPECT_EQ(1, bkIsHeapBlock(p));
  EXPECT_EQ(0u, bkHeapGetBlockSize(p));
  bkHeapFree(p);
  EXPECT_EQ(1, FreeBlocks());
}

}  // namespace
