// Allocate/free mixes on the engine heap beside the host's malloc/free on the same mixes: small fixed
// sizes and random sizes, freed in LIFO or in random order. The engine heap runs both with its
// start-up threshold (small requests from the bottom) and with threshold 0 (everything from the top),
// as the engine sets it once the kernel is up. Each engine figure is reported as a ratio to the host's
// on the same mix, both from the separate runs and from a run where the two take turns (the median of
// its rounds, with their quartiles as the spread); the goal is the host's speed on every mix.
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <random>
#include <vector>

#include "heapMixes.h"
#include "ratioReporter.h"
#include "sdk/os.h"

namespace {

using heapmix::kHeapBytes;
using heapmix::kLive;
using heapmix::MakeMix;
using heapmix::Mix;
// Every mix, from either end of the heap, at the host allocator's speed or better.
const double kGoal = 1.0;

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
  const heapmix::Churn churn;
  const std::vector<unsigned>& sizes = churn.sizes;
  const std::vector<int>& slots = churn.slots;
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

// The ratio itself: the virtual cores of a shared machine change speed by up to 2x from one moment to
// the next, so the engine heap and the host's allocator run each mix in turns, a short round each, the
// one to go first alternating, and the ratio is the median of the rounds' ratios.
struct RoundMix {
  Mix mix;
  std::vector<void*> live = std::vector<void*>(kLive);
  template <typename A>
  void Round(int rounds) {
    for (int r = 0; r < rounds; ++r) {
      for (int i = 0; i < kLive; ++i) live[i] = A::Alloc(mix.sizes[i]);
      benchmark::DoNotOptimize(live.data());
      for (int i : mix.freeOrder) A::Free(live[i]);
    }
  }
  template <typename A>
  void Finish() {}
};

struct RoundChurn : heapmix::Churn {
  std::vector<void*> live = std::vector<void*>(kLive, nullptr);
  size_t k = 0;
  template <typename A>
  void Start() {
    for (int i = 0; i < kLive; ++i) live[i] = A::Alloc(sizes[i % sizes.size()]);
  }
  template <typename A>
  void Round(int calls) {
    for (int c = 0; c < calls; ++c, ++k) {
      int s = slots[k % slots.size()];
      A::Free(live[s]);
      live[s] = A::Alloc(sizes[k % sizes.size()]);
      benchmark::DoNotOptimize(live[s]);
    }
  }
  template <typename A>
  void Finish() {
    for (void* p : live) A::Free(p);
  }
};

// The rounds' ratios of each mix run in turns, by name: their median is the figure, their quartiles
// its spread.
std::map<std::string, std::vector<double>>& RoundRatios() {
  static std::map<std::string, std::vector<double>> m;
  return m;
}

// The ratio at fraction q of the sorted rounds.
double QuantileOf(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[(size_t)(q * (double)(v.size() - 1) + 0.5)];
}

// Runs one engine side and the host in turns on their own copies of a mix (each started as the
// separate run starts it), keeps the rounds' time ratios under name and records their median.
template <typename Engine, typename R>
void InTurns(const std::string& name, R& ours, R& theirs, int perRound) {
  constexpr int kRounds = 31;
  std::vector<double> ratios;
  for (int r = -1; r < kRounds; ++r) {
    double t[2];
    for (int turn = 0; turn < 2; ++turn) {
      const bool engine = (turn == 0) == (r % 2 == 0);
      auto t0 = std::chrono::steady_clock::now();
      if (engine) {
        Engine::Setup();
        ours.template Round<Engine>(perRound);
      } else {
        theirs.template Round<Host>(perRound);
      }
      t[engine ? 0 : 1] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    if (r >= 0) ratios.push_back(t[0] / std::max(1e-12, t[1]));  // round -1 only warms both up
  }
  benchratio::InTurns()[name] = benchratio::MedianOf(ratios);
  RoundRatios()[name] = ratios;
}

template <typename Engine>
void PairedSide(const char* side) {
  const struct {
    const char* name;
    bool randomSizes, randomOrder;
  } mixes[] = {{"BM_FixedLifo", false, false},
               {"BM_FixedRandomOrder", false, true},
               {"BM_RandomSizesLifo", true, false},
               {"BM_RandomSizesRandomOrder", true, true}};
  for (const auto& m : mixes) {
    RoundMix ours{MakeMix(m.randomSizes, m.randomOrder)}, theirs{MakeMix(m.randomSizes, m.randomOrder)};
    InTurns<Engine>(std::string(m.name) + side, ours, theirs, 40);
  }
  RoundChurn ours, theirs;
  Engine::Setup();
  ours.template Start<Engine>();
  theirs.template Start<Host>();
  InTurns<Engine>(std::string("BM_Churn") + side, ours, theirs, 40000);
  Engine::Setup();
  ours.template Finish<Engine>();
  theirs.template Finish<Host>();
}

void BM_HeapPaired(benchmark::State& state) {
  for (auto _ : state) {
    PairedSide<EngineBottom>("<EngineBottom>");
    PairedSide<EngineTop>("<EngineTop>");
  }
}
BENCHMARK(BM_HeapPaired)->Iterations(1)->Unit(benchmark::kMillisecond);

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
      pairs.push_back({std::string(mix) + side, std::string(mix) + "<Host>", kGoal});
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const benchratio::Pair& p : pairs) {
    auto it = benchratio::InTurns().find(p.measured);
    if (it == benchratio::InTurns().end()) continue;
    const std::vector<double>& rounds = RoundRatios()[p.measured];
    char spread[48];
    snprintf(spread, sizeof spread, "quartiles %.2f..%.2f", QuantileOf(rounds, 0.25), QuantileOf(rounds, 0.75));
    benchratio::PrintRatio(p.measured + ", in turns (" + spread + ")", it->second, p.goal);
  }
  benchmark::Shutdown();
  bShutdownHeap();
  return 0;
}
