// Allocate/free mixes on the engine heap beside the host's malloc/free on the same mixes: small fixed
// sizes and random sizes, freed in LIFO or in random order. The engine heap runs both with its
// start-up threshold (small requests from the bottom) and with threshold 0 (everything from the top),
// as the engine sets it once the kernel is up. Each engine figure is reported as a ratio to the host's
// on the same mix.
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ratioReporter.h"
#include "sdk/os.h"

namespace {

const unsigned kHeapBytes = 16u * 1024u * 1024u;
const int kLive = 1000;  // allocations alive at once in each round

struct EngineBottom {
  static void Setup() { bkHeapSetLargeBlockThreshold(0x100000); }
  static void* Alloc(unsigned n) { return bkHeapAlloc(n, "File", 0, 0x2001); }
  static void Free(void* p) { bkHeapFree(p); }
};

struct EngineTop {
  static void Setup() { bkHeapSetLargeBlockThreshold(0); }
  static void* Alloc(unsigned n) { return bkHeapAlloc(n, "File", 0, 0x2001); }
  static void Free(void* p) { bkHeapFree(p); }
};

struct Host {
  static void Setup() {}
  static void* Alloc(unsigned n) { return malloc(n); }
  static void Free(void* p) { free(p); }
};

// The sizes of one round and the order its allocations are freed in.
struct Mix {
  std::vector<unsigned> sizes;
  std::vector<int> freeOrder;
};

Mix MakeMix(bool randomSizes, bool randomOrder) {
  std::mt19937 rng(1234);
  Mix m;
  std::uniform_int_distribution<unsigned> size(16, 4096);
  for (int i = 0; i < kLive; ++i) m.sizes.push_back(randomSizes ? size(rng) : 64u);
  for (int i = 0; i < kLive; ++i) m.freeOrder.push_back(kLive - 1 - i);
  if (randomOrder) std::shuffle(m.freeOrder.begin(), m.freeOrder.end(), rng);
  return m;
}

template <typename A>
void Run(benchmark::State& state, bool randomSizes, bool randomOrder) {
  const Mix mix = MakeMix(randomSizes, randomOrder);
  std::vector<void*> live(kLive);
  A::Setup();
  for (auto _ : state) {
    for (int i = 0; i < kLive; ++i) live[i] = A::Alloc(mix.sizes[i]);
    benchmark::DoNotOptimize(live.data());
    for (int i : mix.freeOrder) A::Free(live[i]);
  }
  state.SetItemsProcessed(state.iterations() * kLive);
}

template <typename A>
void BM_FixedLifo(benchmark::State& s) {
  Run<A>(s, false, false);
}
template <typename A>
void BM_FixedRandomOrder(benchmark::State& s) {
  Run<A>(s, false, true);
}
template <typename A>
void BM_RandomSizesLifo(benchmark::State& s) {
  Run<A>(s, true, false);
}
template <typename A>
void BM_RandomSizesRandomOrder(benchmark::State& s) {
  Run<A>(s, true, true);
}

// Allocations interleaved with frees of older ones, so the free list stays fragmented.
template <typename A>
void BM_Churn(benchmark::State& state) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<unsigned> size(16, 2048);
  std::uniform_int_distribution<int> slot(0, kLive - 1);
  std::vector<unsigned> sizes(4096);
  std::vector<int> slots(4096);
  for (unsigned& s : sizes) s = size(rng);
  for (int& s : slots) s = slot(rng);
  std::vector<void*> live(kLive, nullptr);
  A::Setup();
  for (int i = 0; i < kLive; ++i) live[i] = A::Alloc(sizes[i % sizes.size()]);
  size_t k = 0;
  for (auto _ : state) {
    int s = slots[k % slots.size()];
    A::Free(live[s]);
    live[s] = A::Alloc(sizes[k % sizes.size()]);
    benchmark::DoNotOptimize(live[s]);
    ++k;
  }
  for (void* p : live) A::Free(p);
  state.SetItemsProcessed(state.iterations());
}

#define HEAP_BENCH(fn)                  \
  BENCHMARK_TEMPLATE(fn, EngineBottom); \
  BENCHMARK_TEMPLATE(fn, EngineTop);    \
  BENCHMARK_TEMPLATE(fn, Host)

// What the heap's lock alone costs per allocation or free: the kernel's mutex wrappers over the
// platform's mutex, taken once by each call.
void BM_HeapLockOnly(benchmark::State& state) {
  for (auto _ : state) {
    bkWaitMutex(&bHeap.heapLock);
    bkReleaseMutex(&bHeap.heapLock);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapLockOnly);

HEAP_BENCH(BM_FixedLifo);
HEAP_BENCH(BM_FixedRandomOrder);
HEAP_BENCH(BM_RandomSizesLifo);
HEAP_BENCH(BM_RandomSizesRandomOrder);
HEAP_BENCH(BM_Churn);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!bInitHeap(nullptr, kHeapBytes)) return 1;
  std::vector<benchratio::Pair> pairs;
  for (const char* mix : {"BM_FixedLifo", "BM_FixedRandomOrder", "BM_RandomSizesLifo", "BM_RandomSizesRandomOrder",
                          "BM_Churn"})
    for (const char* side : {"<EngineBottom>", "<EngineTop>"})
      pairs.push_back({std::string(mix) + side, std::string(mix) + "<Host>", 1.5});
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
