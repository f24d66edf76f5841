// Finding files by CRC in a package of 10,000 files: the find over the fixed-up index (its look-up
// table), the whole load call on the in-memory package, and a std::unordered_map of CRC to entry beside
// them; the finds are reported as ratios to the map's look-up.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bKernel/crc.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "packageWriter.h"
#include "ratioReporter.h"

namespace {

const int kFiles = 10000;

struct Fixture {
  _TBPackageIndex* package = nullptr;
  std::vector<unsigned int> lookups;  // present names in a shuffled order
  std::unordered_map<unsigned int, _TBFileIndex*> map;

  Fixture() {
    bInitCRCTable();
    bInitHeap(nullptr, 8u * 1024u * 1024u);
    bkEnableFilenameTables(0);
    std::vector<qftools::PackageFile> files;
    // File 41, for example, becomes levels\world1\file41.dat and holds 16 bytes of value 41. The
    // fill value wraps at 256, but the names stay unique.
    for (int i = 0; i < kFiles; ++i)
      files.push_back({"levels\\world" + std::to_string(i % 40) + "\\file" + std::to_string(i) + ".dat",
                       std::vector<uint8_t>(16, (uint8_t)i),
                       {qftools::Tag("TEXR")}});
    std::vector<uint8_t> image = qftools::BuildPackage("bench", files);
    // The image moves to a block of the engine's heap because the vector dies with this
    // constructor, while the package made from the block serves every benchmark.
    unsigned char* data = (unsigned char*)bkHeapAlloc((unsigned)image.size(), "Bench", 0, 0x2001);
    memcpy(data, image.data(), image.size());
    package = bFixupPackage("bench.gcp", 1, data, (int)image.size());
    for (int i = 0; i < kFiles; ++i) {
      // The map stores pointers into the package's own index, so both kinds of look-up end at the
      // same entries, and the index must stay in place as long as the map is used.
      _TBFileIndex* e = &package->index.get()[i];
      map.emplace(e->crc, e);
      lookups.push_back(e->crc);
    }
    // Shuffled so that look-ups don't walk the index in order, which would flatter the caches. The
    // fixed seed gives every run the same order.
    std::shuffle(lookups.begin(), lookups.end(), std::mt19937(7));
  }
};

// Built by the first benchmark that asks for it, before its timed loop, and then shared. It is
// never deleted, so no teardown runs at exit.
Fixture& F() {
  static Fixture* f = new Fixture();
  return *f;
}

void BM_FindIndexFileByCRC(benchmark::State& state) {
  Fixture& f = F();
  // One iteration looks up all 10,000 names, so the time per look-up comes from the item count and
  // not from the iteration time.
  for (auto _ : state)
    for (unsigned int crc : f.lookups) benchmark::DoNotOptimize(bFindIndexFileByCRC(f.package, crc));
  state.SetItemsProcessed(state.iterations() * (int64_t)f.lookups.size());
}
BENCHMARK(BM_FindIndexFileByCRC);

void BM_LoadFileByCRCInMemory(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state)
    for (unsigned int crc : f.lookups) benchmark::DoNotOptimize(bkLoadFileByCRC(f.package, crc, nullptr, nullptr, nullptr, 0));
  state.SetItemsProcessed(state.iterations() * (int64_t)f.lookups.size());
}
BENCHMARK(BM_LoadFileByCRCInMemory);

void BM_UnorderedMapLookup(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state)
    for (unsigned int crc : f.lookups) benchmark::DoNotOptimize(f.map.find(crc));
  state.SetItemsProcessed(state.iterations() * (int64_t)f.lookups.size());
}
BENCHMARK(BM_UnorderedMapLookup);

void BM_FindAbsentCRC(benchmark::State& state) {
  Fixture& f = F();
  std::vector<unsigned int> absent;
  // The CRCs are worked out ahead so that hashing isn't timed. This must follow the call to F(),
  // whose constructor sets up the CRC table.
  for (int i = 0; i < kFiles; ++i) absent.push_back(bkStringCRC(("absent" + std::to_string(i)).c_str(), 0));
  for (auto _ : state)
    for (unsigned int crc : absent) benchmark::DoNotOptimize(bFindIndexFileByCRC(f.package, crc));
  state.SetItemsProcessed(state.iterations() * (int64_t)absent.size());
}
BENCHMARK(BM_FindAbsentCRC);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Each entry pairs a benchmark with its baseline by name, so these strings must match the
  // registered functions. The whole load call is not listed and gets no ratio.
  benchratio::RatioReporter reporter({{"BM_FindIndexFileByCRC", "BM_UnorderedMapLookup", 3.0},
                                      {"BM_FindAbsentCRC", "BM_UnorderedMapLookup", 3.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
