// The block each allocation gets is the one a plain walk of the free list picks: from the bottom the
// free block of lowest address whose size is at least the request's block size, from the top the one
// of highest address. Many short random sequences of allocations and frees, each on its own heap
// size (so on chunks of their own size in the free-space index) and with its own mix of sizes, are
// replayed through the engine heap and through the plain walk of heap_reference.h side by side, with
// each copy of the allocation's search that the processor can run (bHeapWideSearch).
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "heap_model_compare.h"

namespace {

// The thresholds: every request from the bottom, every request from the top, both ends by size.
const u32 kBottom = 0xFFFFFFFFu, kTop = 0, kBoth = 2048;

// A family of sequences: the heap's size, the threshold from which requests are searched from the
// top, the request sizes (most below smallMax, one in bigOdds up to bigMax), how many blocks may be
// live at once, and how many sequences of how many steps.
struct ChoiceCase {
  const char* name;
  unsigned heapSize;
  u32 threshold;
  unsigned smallMax, bigOdds, bigMax;
  unsigned maxLive;
  unsigned sequences, steps;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// The copies of the search to run: the baseline one, and the 512-bit one where the processor has it.
std::vector<bool> SearchCopies() {
  static const bool wideThere = bHeapWideSearch;
  if (wideThere) return {false, true};
  return {false};
}

class HeapChoice : public ::testing::TestWithParam<ChoiceCase> {
 protected:
  void SetUp() override { testing::internal::CaptureStderr(); }  // out-of-memory lines
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    if (bHeap.heapSize) bShutdownHeap();  // a sequence that failed leaves its heap running
    bHeapWideSearch = SearchCopies().back();
  }
};

TEST_P(HeapChoice, EveryRequestGetsTheBlockThePlainWalkPicks) {
  const ChoiceCase& c = GetParam();
  const u32 threshold = c.threshold;
  for (const bool wide : SearchCopies()) {
    for (unsigned sequence = 0; sequence < c.sequences; ++sequence) {
      SCOPED_TRACE(std::string(wide ? "wide" : "baseline") + " search, sequence " + std::to_string(sequence));
      bHeapWideSearch = wide;
      ASSERT_EQ(1, bInitHeap((u8*)OSGetArenaLo() + 4096, c.heapSize));
      bkHeapSetLargeBlockThreshold(threshold);
      heapref::RefHeap ref((uintptr_t)bHeap.heapBase, (uint32_t)bHeap.heapSize);
      ref.threshold = threshold;
      unsigned seed = 0x9E3779B9u * (sequence + 1) ^ c.heapSize;
      auto rnd = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
      };
      std::vector<u8*> live;
      // Each sequence leans towards allocating or towards freeing for a while, so that the heap both
      // fills up (and runs out) and empties into long runs of holes.
      unsigned allocShare = 50 + rnd() % 40;
      for (unsigned step = 0; step < c.steps; ++step) {
        if (step % 256 == 0) allocShare = 30 + rnd() % 60;
        if (live.empty() || (live.size() < c.maxLive && rnd() % 100 < allocShare)) {
          const unsigned size = (c.bigOdds && rnd() % c.bigOdds == 0) ? rnd() % c.bigMax : rnd() % c.smallMax;
          u8* p = (u8*)bkHeapAlloc(size, "File", 0, 0x2001);
          const uint64_t expect = ref.Alloc(size, 0);
          ASSERT_EQ(expect, (uintptr_t)p) << "step " << step << ", " << size << " bytes";
          if (p) live.push_back(p);
        } else {
          const size_t i = rnd() % live.size();
          bkHeapFree(live[i]);
          ref.Free((uintptr_t)live[i]);
          live[i] = live.back();
          live.pop_back();
        }
        if (step % 1024 == 1023) {
          ASSERT_EQ("", HeapProblems()) << "step " << step;
          ASSERT_EQ("", LayoutDifference(ref)) << "step " << step;
        }
      }
      ASSERT_EQ("", HeapProblems());
      ASSERT_EQ("", LayoutDifference(ref));
      int largest = -1;
      bkHeapFreeSpace(&largest);
      EXPECT_EQ(ModelLargestFree(ref), largest);
      bShutdownHeap();
    }
  }
}

// The bytes from p on, read past the heap's poisoning.
HEAPTEST_RAW std::vector<u8> RawBytes(const u8* p, size_t n) {
  std::vector<u8> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = ((const volatile u8*)p)[i];
  return bytes;
}

// The same requests and frees through either copy of the search leave the same bytes: every header
// (the whole region, data included, which the test never writes) and the whole free-space index.
TEST(HeapChoiceCopies, BothCopiesOfTheSearchLeaveTheSameHeadersAndIndex) {
  if (SearchCopies().size() < 2) GTEST_SKIP() << "the processor has no 512-bit copy";
  testing::internal::CaptureStderr();
  const unsigned kSize = 1u << 20;
  std::vector<u8> region[2], index[2];
  u8* const base = (u8*)OSGetArenaLo() + 4096;
  for (int copy = 0; copy < 2; ++copy) {
    bHeapWideSearch = copy == 1;
    memset(base, 0xA5, kSize);  // what either run leaves unwritten is the same too
    ASSERT_EQ(1, bInitHeap(base, kSize));
    unsigned seed = 12345;
    auto rnd = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    std::vector<void*> live;
    for (unsigned step = 0; step < 20000; ++step) {
      // Both ends of the heap in turn, the index rebuilt at each change of side.
      if (step % 5000 == 0) bkHeapSetLargeBlockThreshold(step % 10000 ? 0 : 0x100000);
      if (live.size() < 300 && (live.empty() || rnd() % 100 < 55)) {
        if (void* p = bkHeapAlloc(16 + rnd() % 3000, "File", 0, 0x2001)) live.push_back(p);
      } else {
        const size_t i = rnd() % live.size();
        bkHeapFree(live[i]);
        live[i] = live.back();
        live.pop_back();
      }
    }
    ASSERT_EQ("", HeapProblems());
    region[copy] = RawBytes(bHeap.heapBase, (size_t)bHeap.heapSize);
    index[copy] = RawBytes((const u8*)&bHeapFreeIndex, sizeof bHeapFreeIndex);
    bShutdownHeap();
  }
  bHeapWideSearch = true;
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(region[0] == region[1]) << "the region's bytes differ";
  EXPECT_TRUE(index[0] == index[1]) << "the index's bytes differ";
}

// Small heaps that fill up, a heap whose chunks are larger than most blocks, sizes around the
// split limit (a block given whole or split), and blocks of a megabyte and more, whose keys in the
// index are shared by several sizes.
INSTANTIATE_TEST_SUITE_P(
    Mixes, HeapChoice,
    ::testing::Values(ChoiceCase{"SmallFullBottom", 64 * 1024, kBottom, 2048, 0, 0, 200, 40, 3000},
                      ChoiceCase{"SmallFullTop", 64 * 1024, kTop, 2048, 0, 0, 200, 40, 3000},
                      ChoiceCase{"SmallFullBoth", 64 * 1024 + 7 * 32, kBoth, 4096, 0, 0, 200, 40, 3000},
                      ChoiceCase{"ManyChunksBottom", 2u << 20, kBottom, 1024, 20, 60000, 1500, 6, 12000},
                      ChoiceCase{"ManyChunksTop", 2u << 20, kTop, 1024, 20, 60000, 1500, 6, 12000},
                      ChoiceCase{"ManyChunksBoth", (2u << 20) + 11 * 32, kBoth, 3000, 10, 20000, 1500, 6, 12000},
                      ChoiceCase{"NearSplitLimitBottom", 256 * 1024, kBottom, 160, 0, 0, 1500, 10, 8000},
                      ChoiceCase{"NearSplitLimitTop", 256 * 1024, kTop, 160, 0, 0, 1500, 10, 8000},
                      ChoiceCase{"LargeChunksBoth", 12u << 20, kBoth, 600, 50, 400000, 3000, 3, 12000},
                      ChoiceCase{"MegabyteBlocksBottom", 12u << 20, kBottom, 4096, 4, 3u << 20, 60, 6, 4000},
                      ChoiceCase{"MegabyteBlocksTop", 12u << 20, kTop, 4096, 4, 3u << 20, 60, 6, 4000},
                      ChoiceCase{"MegabyteBlocksBySize", 12u << 20, 0x100000, 4096, 4, 3u << 20, 60, 6, 4000}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
