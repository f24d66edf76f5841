// Name CRCs: the table-driven CRC beside a plain bit-by-bit loop over the same names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bKernel/crc.h"

namespace {

// The highest bit goes first, with no final inversion. The second argument is the starting value,
// and an empty name returns it unchanged.
unsigned int PlainCRC(const char* s, unsigned int crc) {
  for (; *s; ++s) {
    // The byte enters at the top: 'A' gives 0x41000000. Its top bit is clear, so the first step
    // only shifts to 0x82000000; the second shifts a set bit out and gives 0x00C11DB7.
    crc ^= (unsigned int)(unsigned char)*s << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  // For i = 3 this is levels\world3_sector_21, with a single backslash.
  for (int i = 0; i < 1000; ++i) names.push_back("levels\\world" + std::to_string(i) + "_sector_" + std::to_string(i * 7));
  return names;
}

void BM_StringCRC(benchmark::State& state) {
  // Filled outside the timed loop, so building the table is not measured.
  bInitCRCTable();
  auto names = Names();
  for (auto _ : state)
    for (auto& n : names) benchmark::DoNotOptimize(bkStringCRC(n.c_str(), 0));
  // An item is one name, 1,000 per iteration.
  state.SetItemsProcessed(state.iterations() * (int64_t)names.size());
}
BENCHMARK(BM_StringCRC);

void BM_StringLwrCRC(benchmark::State& state) {
  bInitCRCTable();
  auto names = Names();
  for (auto _ : state)
    for (auto& n : names) benchmark::DoNotOptimize(bkStringLwrCRC(n.c_str(), 0));
  state.SetItemsProcessed(state.iterations() * (int64_t)names.size());
}
BENCHMARK(BM_StringLwrCRC);

void BM_PlainBitLoopCRC(benchmark::State& state) {
  auto names = Names();
  for (auto _ : state)
    for (auto& n : names) benchmark::DoNotOptimize(PlainCRC(n.c_str(), 0));
  state.SetItemsProcessed(state.iterations() * (int64_t)names.size());
}
BENCHMARK(BM_PlainBitLoopCRC);

}  // namespace

BENCHMARK_MAIN();
