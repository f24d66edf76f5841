// The package handler: frames to read and fix up a set of packages of a given total size on the real
// loader thread, and the handler's per-frame cost with 256 package records (idle, and with one
// priority change a frame, which makes it walk its lists for a package to load). The engine's log goes
// nowhere, and the package records every benchmark needs are taken before any fills the table, so
// the benchmarks run in any order (random interleaving included).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bKernel/bkgload.h"
#include "bKernel/crc.h"
#include "bKernel/debug.h"
#include "bKernel/event.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/resource.h"
#include "bKernel/timer.h"
#include "feCore/CFPackageHandler.h"
#include "feCore/CFResourceHandler.h"
#include "host/plhost.h"
#include "packageWriter.h"
#include "sdk/dvd.h"
#include "stringTableWriter.h"

namespace {

struct Engine {
  std::string disc;

  _TBDebugStream quiet = {"", 0, -1};

  Engine() {
    bInitCRCTable();
    bInitHeap(nullptr, 20u * 1024u * 1024u);
    bkSetDebugStream(&quiet);
    char pattern[] = "/tmp/qf_benchpak_XXXXXX";
    disc = mkdtemp(pattern);
    std::filesystem::create_directories(disc + "/PACKAGES_GCN");
    PLHostSetDiscDir(disc.c_str());
    PLDVDResetHost();
    DVDInit();
    bInitFile();
    bInitEvents();
    bPrepareDiskEvents();
    bInitResources();
    bInitTimer();
    bkSetFileSearchPath(0, 1, "PACKAGES_GCN");
    bKernelInitBkgLoad();
    feResourceHandler = new ("File", 0, 0x100D) CFResourceHandler();
    fePackageHandler = new ("File", 0, 0x100D) CFPackageHandler();
    fePackageHandler->fInitialise();
  }

  void PutPackage(const std::string& name, size_t bytes) {
    qftools::StringTableDesc table;
    table.entries.push_back({"ID", u"text", true, "", {}, {}});
    std::vector<qftools::PackageFile> files = {{"table", qftools::BuildStringTable(table), {qftools::Tag("STAB")}}};
    if (bytes > 512) files.push_back({"data.bin", std::vector<uint8_t>(bytes - 512, 0x5A), {}});
    qftools::WriteFileBytes(disc + "/PACKAGES_GCN/" + name + ".gcp", qftools::BuildPackage(name, files));
  }

  static bool AnyLoadRunning() {
    for (const _TBkgSchedulerChannel& ch : bkgChannel)
      if ((ch.state & 1) && !(ch.flags & BKGCHANNEL_ENDED)) return true;
    return false;
  }
  // One frame: the handler's step and the kernel's loader step, then the disc's work for the frame.
  static void Frame() {
    fePackageHandler->fUpdate();
    bUpdateBkgLoad();
    for (int i = 0; i < 2000000 && !bkgLoadWake && AnyLoadRunning(); ++i) sched_yield();
    PLDVDWaitIdle();
  }
  static int FramesUntil(const std::vector<CFPackage*>& packages, EFPackageState state) {
    int frames = 0;
    for (;;) {
      bool done = true;
      for (CFPackage* p : packages) done = done && p->state == state;
      if (done || frames > 100000) return frames;
      Frame();
      ++frames;
    }
  }
};

Engine& E() {
  static Engine* e = new Engine();
  return *e;
}

const int kSetSizesKB[] = {256, 2048, 8192};

// Eight packages sharing the total size (KB given by the argument), for each size benchmarked; made
// once, first.
std::vector<CFPackage*>& LoadSet(int kb) {
  static std::vector<CFPackage*> sets[3];
  static bool made = false;
  if (!made) {
    made = true;
    Engine& e = E();
    for (int s = 0; s < 3; ++s)
      for (int i = 0; i < 8; ++i) {
        const std::string name = "set" + std::to_string(kSetSizesKB[s]) + "_" + std::to_string(i);
        e.PutPackage(name, (size_t)kSetSizesKB[s] * 1024 / 8);
        sets[s].push_back(fePackageHandler->GetPackageHandle(name.c_str()));
      }
  }
  for (int s = 0; s < 3; ++s)
    if (kSetSizesKB[s] == kb) return sets[s];
  static std::vector<CFPackage*> none;
  return none;
}

void BM_FramesToLoadAndFixUp(benchmark::State& state) {
  const size_t total = (size_t)state.range(0) * 1024;
  std::vector<CFPackage*>& set = LoadSet((int)state.range(0));
  for (CFPackage* p : set)
    if (!p) {
      state.SkipWithError("no package record for the set");
      return;
    }
  if (set.empty()) {
    state.SkipWithError("no such set");
    return;
  }
  long frames = 0;
  for (auto _ : state) {
    for (CFPackage* p : set) fePackageHandler->SetPackagePriority(p, EFPACKAGEPRIORITY_NEEDED, nullptr, 0);
    frames += Engine::FramesUntil(set, EFPACKAGESTATE_LOADED);
    state.PauseTiming();
    for (CFPackage* p : set) fePackageHandler->SetPackagePriority(p, EFPACKAGEPRIORITY_NOTNEEDED, nullptr, 1);
    Engine::FramesUntil(set, EFPACKAGESTATE_NOTLOADED);
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter((double)frames, benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)total);
}
BENCHMARK(BM_FramesToLoadAndFixUp)->Arg(256)->Arg(2048)->Arg(8192)->Unit(benchmark::kMillisecond);

// 256 records: the load sets (not loaded), 128 loaded at LOW to NEEDED, and the rest known to be
// missing.
std::vector<CFPackage*>& Registered() {
  static std::vector<CFPackage*> loaded;
  if (!loaded.empty()) return loaded;
  Engine& e = E();
  for (int kb : kSetSizesKB) LoadSet(kb);
  for (int i = 0; i < 128; ++i) {
    const std::string name = "p" + std::to_string(i);
    e.PutPackage(name, 1024);
    loaded.push_back(
        fePackageHandler->SetPackagePriority(name.c_str(), (EFPackagePriority)(1 + i % 4), nullptr, 0));
  }
  std::vector<CFPackage*> missing;
  for (int i = 0; fePackageHandler->GetPackageHandle(("missing" + std::to_string(i)).c_str()); ++i)
    missing.push_back(fePackageHandler->SetPackagePriority(("missing" + std::to_string(i)).c_str(),
                                                           EFPACKAGEPRIORITY_LOW, nullptr, 0));
  Engine::FramesUntil(loaded, EFPACKAGESTATE_LOADED);
  for (int i = 0; i < 400; ++i) Engine::Frame();
  return loaded;
}

// The handler's step alone (arg 0), or after one priority change (arg 1).
void BM_UpdateWith256Packages(benchmark::State& state) {
  std::vector<CFPackage*>& loaded = Registered();
  const bool change = state.range(0) != 0;
  int n = 0;
  for (auto _ : state) {
    if (change) {
      CFPackage* p = loaded[(size_t)(n++ % 128)];
      fePackageHandler->SetPackagePriority(p, p->priority == EFPACKAGEPRIORITY_LOW ? EFPACKAGEPRIORITY_MEDIUM
                                                                                    : EFPACKAGEPRIORITY_LOW,
                                           nullptr, 0);
    }
    fePackageHandler->fUpdate();
  }
  int inUse = 0;
  for (int i = 0; i < fePackageHandler->noofPackages; ++i) inUse += fePackageHandler->packages[i].flags.inUse;
  state.counters["records"] = inUse;
}
BENCHMARK(BM_UpdateWith256Packages)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
