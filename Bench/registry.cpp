// The action and condition registries: a binary search of the sorted tables beside a
// std::unordered_map of the same keys, over the keys a script reads (every row's, in script order)
// and over keys no row holds.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "frRuntime/FunctionAction.h"
#include "ratioReporter.h"

namespace {

/// Every action key and condition key, shuffled as a script's names would come.
std::vector<unsigned int> Keys(bool misses) {
  std::vector<unsigned int> keys;
  for (int i = 1; i < fSimpleActionRegistry.noofActions; ++i) keys.push_back(fSimpleActionRegistry.actions[i].crc);
  for (int i = 1; i < fSimpleFunctionRegistry.noofFunctions; ++i)
    keys.push_back(fSimpleFunctionRegistry.functions[i].crc);
  unsigned int s = 7;
  for (size_t i = keys.size() - 1; i > 0; --i) {
    s = s * 1664525u + 1013904223u;
    std::swap(keys[i], keys[(s >> 8) % (i + 1)]);
  }
  if (misses)
    for (unsigned int& k : keys) k ^= 0x00010000u;  // one bit changed: keys of no row, nearly all
  return keys;
}

void BM_RegistryLookup(benchmark::State& state) {
  const std::vector<unsigned int> keys = Keys(state.range(0) != 0);
  for (auto _ : state)
    for (unsigned int k : keys) {
      benchmark::DoNotOptimize(fFindSimpleAction(k));
      benchmark::DoNotOptimize(fFindSimpleFunction(k));
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size() * 2);
}
BENCHMARK(BM_RegistryLookup)->Arg(0)->Arg(1);

void BM_UnorderedMapLookup(benchmark::State& state) {
  std::unordered_map<unsigned int, TFSimpleActionRegistryEntry*> actions;
  std::unordered_map<unsigned int, TFSimpleFunctionRegistryEntry*> functions;
  for (int i = 1; i < fSimpleActionRegistry.noofActions; ++i)
    actions[fSimpleActionRegistry.actions[i].crc] = &fSimpleActionRegistry.actions[i];
  for (int i = 1; i < fSimpleFunctionRegistry.noofFunctions; ++i)
    functions[fSimpleFunctionRegistry.functions[i].crc] = &fSimpleFunctionRegistry.functions[i];
  const std::vector<unsigned int> keys = Keys(state.range(0) != 0);
  for (auto _ : state)
    for (unsigned int k : keys) {
      auto a = actions.find(k);
      benchmark::DoNotOptimize(a == actions.end() ? nullptr : a->second);
      auto f = functions.find(k);
      benchmark::DoNotOptimize(f == functions.end() ? nullptr : f->second);
    }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size() * 2);
}
BENCHMARK(BM_UnorderedMapLookup)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // A binary search of at most nine steps over a table in one piece stays within a small factor of a
  // hash look-up.
  std::vector<benchratio::Pair> pairs = {{"BM_RegistryLookup/0", "BM_UnorderedMapLookup/0", 3.0},
                                         {"BM_RegistryLookup/1", "BM_UnorderedMapLookup/1", 3.0}};
  benchratio::RatioReporter reporter(pairs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
