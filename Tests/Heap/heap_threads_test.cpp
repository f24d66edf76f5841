// Any thread may allocate: platform threads allocating, resizing and freeing at once leave every list
// and counter of the heap whole, and each keeps what it wrote.
#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "heap_support.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 3000;

void* Churn(void* arg) {
  const int id = (int)(intptr_t)arg;
  unsigned seed = 1000u + (unsigned)id;
  auto rnd = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  std::vector<u8*> live;
  long bad = 0;
  for (int i = 0; i < kRounds; ++i) {
    if (live.size() < 40 && (rnd() & 1)) {
      const unsigned size = 1 + rnd() % 700;
      u8* p = (u8*)bkHeapAlloc(size, "File", 0, 0x2001);
      if (p) {
        memset(p, id, size);
        live.push_back(p);
      }
    } else if (!live.empty()) {
      const size_t k = rnd() % live.size();
      if (live[k][0] != (u8)id) ++bad;
      if (rnd() % 4 == 0) {
        u8* q = (u8*)bkHeapRealloc(live[k], 1 + rnd() % 900);
        if (q) live[k] = q;
      } else {
        bkHeapFree(live[k]);
        live.erase(live.begin() + (long)k);
      }
    }
  }
  for (u8* p : live) {
    if (p[0] != (u8)id) ++bad;
    bkHeapFree(p);
  }
  return (void*)(intptr_t)bad;
}

TEST_F(HeapTest, PlatformThreadsAllocatingAtOnceKeepTheHeapWhole) {
  bkHeapSetLargeBlockThreshold(512);
  std::vector<OSThread> threads(kThreads);
  for (int i = 0; i < kThreads; ++i)
    ASSERT_TRUE(OSCreateThread(&threads[i], Churn, (void*)(intptr_t)(i + 1), nullptr, 0, 16, 0));
  for (OSThread& t : threads) OSResumeThread(&t);
  for (OSThread& t : threads) {
    void* bad = nullptr;
    OSJoinThread(&t, &bad);
    EXPECT_EQ(nullptr, bad);
  }
  EXPECT_HEAP_VALID();
  EXPECT_EQ(1, FreeBlocks());
  EXPECT_EQ(0, bHeap.blocksAllocated);
}

// Once the process has a second thread, a heap call waits for the heap's lock: while another thread
// holds it, an allocation does not return.
TEST_F(HeapTest, AllocationWaitsWhileAnotherThreadHoldsTheHeapsLock) {
  std::atomic<int> stage{0};
  std::atomic<void*> got{nullptr};
  std::thread holder([&] {
    OSLockMutex(&bHeap.heapLock);
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stage = 3;
    OSUnlockMutex(&bHeap.heapLock);
  });
  while (stage.load() != 1) std::this_thread::yield();
  stage = 2;
  void* p = bkHeapAlloc(64, "File", 0, 0x2001);
  got = p;
  // Returned only once the holder let go (it marks that before its release).
  EXPECT_EQ(3, stage.load());
  holder.join();
  ASSERT_NE(nullptr, got.load());
  bkHeapFree(p);
  EXPECT_HEAP_VALID();
}

}  // namespace
