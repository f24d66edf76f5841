// A long random trace of allocations, frees, resizes, groups, pools, alignments and threshold changes
// replayed through the engine heap and through the plain first-fit walk of heap_reference.h: every
// pointer handed out, and the whole block layout at intervals, must be the same.
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "heap_model_compare.h"

namespace {

struct Live {
  u8* p;
  unsigned size;
  int pool;  // the pool slot it was carved from, -1 for a block
};

// A trace: its seed, the heap's size and how far past a 32-byte boundary its base lies, and the
// step at which the heap is shut down and started again (0: never).
struct TraceCase {
  unsigned seed;
  unsigned heapSize;
  unsigned baseOffset;
  int restartAt;
};

void PrintTo(const TraceCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", " << c.heapSize << " bytes at +" << c.baseOffset << ", restart " << c.restartAt;
}

u8* TraceBase(const TraceCase& c) { return (u8*)OSGetArenaLo() + 4096 + c.baseOffset; }

class HeapTraceTest : public ::testing::TestWithParam<TraceCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, bInitHeap(TraceBase(GetParam()), GetParam().heapSize));
    bkHeapEnablePooling(1);
    // The small heaps run out of memory again and again, each time with a line in the log.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    bkHeapEnablePooling(0);
    bShutdownHeap();
  }
};

// The pool slot that a pointer of the engine heap lies in, as the heap itself decides it.
int PoolSlotOf(const u8* p) {
  for (int i = 0; i < bHeap.maxHeapPools; ++i) {
    const _TBHeapPool& q = bHeap.heapPools[i];
    if (q.base && (q.base == q.end ? p == q.base : (p >= q.base && p < q.end))) return i;
  }
  return -1;
}

TEST_P(HeapTraceTest, EveryAddressIsTheOneThePlainFirstFitWalkGives) {
  heapref::RefHeap ref((uintptr_t)bHeap.heapBase, (uint32_t)bHeap.heapSize);
  ref.pooling = true;
  const TraceCase tc = GetParam();
  unsigned seed = tc.seed;
  auto rnd = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  static const char* const kGroups[] = {"Level", "Actors", "Sound"};
  static const unsigned kAlignments[] = {0, 16, 64, 128, 512};
  std::vector<Live> live;
  std::vector<int> pools;  // slots in use
  int depth = 0;

  for (int step = 0; step < 12000; ++step) {
    const unsigned r = rnd() % 1000;
    SCOPED_TRACE("step " + std::to_string(step));
    if (step == tc.restartAt) {
      // Everything is dropped with the heap; the new one starts empty over the same region.
      ASSERT_EQ("", HeapProblems());
      while (depth-- > 0) bkHeapGroupPop();
      depth = 0;
      bkHeapEnablePooling(0);
      bShutdownHeap();
      ASSERT_EQ(1, bInitHeap(TraceBase(tc), tc.heapSize));
      bkHeapEnablePooling(1);
      ref = heapref::RefHeap((uintptr_t)bHeap.heapBase, (uint32_t)bHeap.heapSize);
      ref.pooling = true;
      live.clear();
      pools.clear();
      ASSERT_EQ("", HeapProblems());
    }
    if (r < 5) {
      const u32 thresholds[] = {0, 2048, 0x100000};
      const u32 t = thresholds[rnd() % 3];
      bkHeapSetLargeBlockThreshold(t);
      ref.threshold = t;
    } else if (r < 15) {
      if (depth < 5 && (rnd() & 1)) {
        bkHeapGroupPush(kGroups[rnd() % 3]);
        ++depth;
      } else if (depth > 0) {
        bkHeapGroupPop();
        --depth;
      }
    } else if (r < 20) {
      // A pool is made while none is active, as the engine does: one carved from another pool
      // would outlive that pool's memory.
      if (pools.size() < 4 && !bHeap.currPool) {
        const unsigned size = 512 + rnd() % 8192;
        _TBHeapPool* pool = bHeapCreatePool(size, nullptr);
        const int slot = ref.CreatePool(size);
        ASSERT_EQ(slot, pool ? (int)(pool - bHeap.heapPools) : -1);
        if (pool) {
          ASSERT_EQ(ref.pools[slot].base, (uintptr_t)pool->base);
          pools.push_back(slot);
        }
      }
    } else if (r < 30) {
      if (!pools.empty()) {
        const int slot = pools[rnd() % pools.size()];
        bkHeapActivatePool(&bHeap.heapPools[slot]);
        ref.ActivatePool(slot);
      }
    } else if (r < 40) {
      const bool finalise = rnd() & 1;
      bkHeapDeactivatePool(nullptr, finalise);
      ref.DeactivatePool(finalise);
    } else if (r < 43) {
      if (!pools.empty()) {
        const size_t k = rnd() % pools.size();
        const int slot = pools[k];
        bkHeapFreePool(&bHeap.heapPools[slot]);
        ref.FreePool(slot);
        pools.erase(pools.begin() + (long)k);
        // Its allocations are gone with it.
        std::vector<Live> kept;
        for (const Live& l : live)
          if (l.pool != slot) kept.push_back(l);
        live.swap(kept);
      }
    } else if ((r < 560 && live.size() < 500) || live.empty()) {
      unsigned size;
      const unsigned kind = rnd() % 10;
      if (kind < 6)
        size = rnd() % 256;
      else if (kind < 9)
        size = rnd() % 4096;
      else
        size = rnd() % 40000;
      const unsigned alignment = (rnd() % 5 == 0) ? kAlignments[rnd() % 5] : 0;
      u8* p = alignment ? (u8*)bkHeapAllocEx(size, "File", 0, 0x2001, bGetCurrentGroup(), alignment)
                        : (u8*)bkHeapAlloc(size, "File", 0, 0x2001);
      const uint64_t expect = ref.Alloc(size, alignment);
      ASSERT_EQ(expect, (uintptr_t)p);
      if (p) {
        memset(p, 0xA5, size);
        const int slot = PoolSlotOf(p);
        if (slot < 0) {
          EXPECT_STREQ(bGetCurrentGroup(), ViewOf(p).group);
        }
        live.push_back({p, size, slot});
      }
    } else if (r < 900) {
      const size_t i = rnd() % live.size();
      bkHeapFree(live[i].p);
      ref.Free((uintptr_t)live[i].p);
      live.erase(live.begin() + (long)i);
    } else {
      const size_t i = rnd() % live.size();
      const unsigned size = (rnd() & 1) ? live[i].size + rnd() % 512 : rnd() % 6000;
      u8* q = (u8*)bkHeapRealloc(live[i].p, size);
      const uint64_t expect = ref.Realloc((uintptr_t)live[i].p, size);
      ASSERT_EQ(expect, (uintptr_t)q);
      if (size == 0) {
        live.erase(live.begin() + (long)i);
      } else if (q) {
        live[i] = {q, size, PoolSlotOf(q)};
        memset(q, 0x5A, size);
      }
    }
    if (step % 500 == 0) {
      ASSERT_EQ("", HeapProblems());
      ASSERT_EQ("", LayoutDifference(ref));
      int largest = -1;
      bkHeapFreeSpace(&largest);
      ASSERT_EQ(ModelLargestFree(ref), largest);
      ASSERT_EQ("", HeapProblems());
    }
  }
  ASSERT_EQ("", HeapProblems());
  ASSERT_EQ("", LayoutDifference(ref));
  while (depth-- > 0) bkHeapGroupPop();
}

// Heaps whose last granule word is partly outside the region and whose base is off a 32-byte
// boundary, a heap small enough that the trace runs out of memory again and again, and restarts.
INSTANTIATE_TEST_SUITE_P(Seeds, HeapTraceTest,
                         ::testing::Values(TraceCase{1u, 2u << 20, 0, 0}, TraceCase{77u, 2u << 20, 0, 0},
                                           TraceCase{2024u, 2u << 20, 0, 0}, TraceCase{31337u, 2u << 20, 0, 0},
                                           TraceCase{5u, (2u << 20) + 37 * 32, 8, 0},
                                           TraceCase{6u, 96 * 1024 + 13 * 32, 0, 0},
                                           TraceCase{7u, 96 * 1024, 20, 4000},
                                           TraceCase{8u, (1u << 20) + 64 * 32 * 63, 0, 6000}));

}  // namespace
