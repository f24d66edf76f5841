// The data-array sorts beside std::stable_sort and std::sort on the same data.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bMaths/dataArray.h"

namespace {

// Times two data-array sorts and their standard library counterparts on identical generated input.
// Each benchmark builds its input once from an element count and a pattern, then copies it back
// before every sort, since sorting in place would leave later iterations ordered data. That copy
// is timed in all four, so it weighs on both sides of a comparison. The pattern travels as a plain
// integer argument and is cast back, so the enumerator order is part of the benchmark arguments.
enum Pattern { RANDOM, FEW_KEYS, ORDERED };

std::vector<TBDataElement> MakeInput(int n, Pattern pattern) {
  std::vector<TBDataElement> e(n);
  unsigned int s = 99;
  for (int i = 0; i < n; i++) {
    // Unsigned wraparound is intended; the fixed seed gives every benchmark the same sequence.
    s = s * 1664525u + 1013904223u;
    // The shift leaves 24 bits, which a float holds exactly. The first s is 1178692198, giving
    // 4604266 for RANDOM, 10 for FEW_KEYS and 0 for ORDERED.
    e[i].value = pattern == RANDOM ? (float)(s >> 8) : pattern == FEW_KEYS ? (float)((s >> 8) % 16) : (float)i;
    e[i].context.i = i;
  }
  return e;
}

bool ByValue(const TBDataElement& a, const TBDataElement& b) { return a.value < b.value; }

// The array points at host memory: the sorts only touch the two element areas.
void BM_SortMerge(benchmark::State& state) {
  const int n = (int)state.range(0);
  const std::vector<TBDataElement> input = MakeInput(n, (Pattern)state.range(1));
  std::vector<TBDataElement> a(n), b(n);
  TBDataArray data = {a.data(), b.data(), n, n, 0};
  for (auto _ : state) {
    // Refilled through data.array, not a, so the copy goes to whichever area the struct currently
    // names.
    std::copy(input.begin(), input.end(), data.array);
    bDataArraySortMerge(&data);
    benchmark::DoNotOptimize(data.array);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdStableSort(benchmark::State& state) {
  const int n = (int)state.range(0);
  const std::vector<TBDataElement> input = MakeInput(n, (Pattern)state.range(1));
  std::vector<TBDataElement> a(n);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), a.begin());
    std::stable_sort(a.begin(), a.end(), ByValue);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Partition(benchmark::State& state) {
  const int n = (int)state.range(0);
  const std::vector<TBDataElement> input = MakeInput(n, (Pattern)state.range(1));
  std::vector<TBDataElement> a(n);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), a.begin());
    // The end pointer is the last element itself, not one past it, so n must be at least 1.
    bDataArrayPartition(&a[0], &a[n - 1], a[0].value);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdSort(benchmark::State& state) {
  const int n = (int)state.range(0);
  const std::vector<TBDataElement> input = MakeInput(n, (Pattern)state.range(1));
  std::vector<TBDataElement> a(n);
  for (auto _ : state) {
    std::copy(input.begin(), input.end(), a.begin());
    std::sort(a.begin(), a.end(), ByValue);
    benchmark::DoNotOptimize(a.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Arguments: element count, pattern (0 random, 1 sixteen distinct keys, 2 already ordered).
void Sizes(benchmark::internal::Benchmark* b) {
  for (int pattern : {RANDOM, FEW_KEYS, ORDERED})
    for (int n : {64, 1024, 16384}) b->Args({n, pattern});
}

// The quicksort takes its first value as the pivot, so ordered input costs it quadratic time: kept
// to small sizes there.
void PartitionSizes(benchmark::internal::Benchmark* b) {
  for (int pattern : {RANDOM, FEW_KEYS})
    for (int n : {64, 1024, 16384}) b->Args({n, pattern});
  // At quadratic cost, 16384 ordered elements would take 16 times the work of 4096.
  for (int n : {64, 1024, 4096}) b->Args({n, ORDERED});
}

BENCHMARK(BM_SortMerge)->Apply(Sizes);
BENCHMARK(BM_StdStableSort)->Apply(Sizes);
BENCHMARK(BM_Partition)->Apply(PartitionSizes);
// Shares the quicksort's sizes so that their rows pair up.
BENCHMARK(BM_StdSort)->Apply(PartitionSizes);

}  // namespace

BENCHMARK_MAIN();
