// One frame of the game: the sample disc's physics world (a box falling onto a floor under a point
// light, a second box hinged to it) run headless by the game's own start-up and frame loop, as host
// time per frame beside the console's 20 ms, on one raster thread and on the default count; and where
// the frame's time goes (the rasteriser, the video output, the simulation, animation, the world's
// update and its render set-up, the rest), from a sampling profile of the same runs.
//
// Each run is the whole program in a child process (the game ends its process when its frames are
// shown). Two runs that differ only in their frame count are timed, in turns, and the difference
// divided by the extra frames is the time of a frame with the world loaded and running: the start,
// the load and the end cancel out. The profile is a run of its own: samples of every thread's
// processor time (its call chain), taken once the shorter run's frames have been shown.
//
// The sample disc must have been built beside the program (the `disc` target). Pin the program to
// cores with taskset for steady figures: the default raster thread count is the machine's, up to 8.
#include <benchmark/benchmark.h>

#include <cxxabi.h>
#include <dirent.h>
#include <elf.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bKernel/kernel.h"
#include "host/plhost.h"
#include "ratioReporter.h"

void fMain(void* context);

namespace {

constexpr int kWarmFrames = 60;    // the shorter run: the world is loaded and running by then
constexpr int kTimedFrames = 240;  // the frames the longer run adds
constexpr double kConsoleFrameMs = 20.0;

// --- The profile ------------------------------------------------------------------------------------

constexpr int kDepth = 40;
constexpr int kMaxSamples = 60000;
constexpr int kSampleMicros = 200;  // as often as the host's timer ticks allow, a few milliseconds
constexpr int kProfiledFrames = 4 * kTimedFrames;  // for enough samples at that rate

struct Sample {
  int mainThread;
  int depth;
  void* pc[kDepth];
};
// In memory shared with the child, which writes it from its profiling signal.
struct Profile {
  std::atomic<int> count;
  int mainTid;
  u32 lastFrame;  // the frames shown when the run ends (its screenshot is not counted)
  Sample samples[kMaxSamples];
};
Profile* gProfile = nullptr;

void OnProfileSignal(int) {
  const u32 shown = PLHostFramesShown();
  if (shown < (u32)kWarmFrames || shown >= gProfile->lastFrame) return;
  const int saved = errno;
  const int i = gProfile->count.fetch_add(1, std::memory_order_relaxed);
  if (i < kMaxSamples) {
    Sample& s = gProfile->samples[i];
    s.mainThread = (int)syscall(SYS_gettid) == gProfile->mainTid;
    s.depth = backtrace(s.pc, kDepth);
  }
  errno = saved;
}

void StartProfile() {
  void* warm[2];
  backtrace(warm, 2);  // the unwinder loads before the first signal
  gProfile->count.store(0);
  gProfile->mainTid = (int)syscall(SYS_gettid);
  struct sigaction sa = {};
  sa.sa_handler = OnProfileSignal;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGPROF, &sa, nullptr);
  const itimerval every = {{0, kSampleMicros}, {0, kSampleMicros}};
  setitimer(ITIMER_PROF, &every, nullptr);
}

// The program's own functions by address, from its symbol table.
struct Symbols {
  struct Fn {
    uintptr_t start, end;
    std::string name;  // demangled
  };
  std::vector<Fn> fns;

  Symbols() {
    FILE* f = fopen("/proc/self/exe", "rb");
    if (!f) return;
    std::vector<char> image;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) image.insert(image.end(), buf, buf + n);
    fclose(f);
    if (image.size() < sizeof(Elf64_Ehdr)) return;
    const auto* eh = (const Elf64_Ehdr*)image.data();
    if (memcmp(eh->e_ident, ELFMAG, SELFMAG) || eh->e_ident[EI_CLASS] != ELFCLASS64 ||
        eh->e_shoff + (size_t)eh->e_shnum * sizeof(Elf64_Shdr) > image.size())
      return;
    const auto* sh = (const Elf64_Shdr*)(image.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
      if (sh[i].sh_type != SHT_SYMTAB || sh[i].sh_link >= eh->e_shnum) continue;
      const Elf64_Shdr& strs = sh[sh[i].sh_link];
      if (sh[i].sh_offset + sh[i].sh_size > image.size() || strs.sh_offset + strs.sh_size > image.size()) return;
      const auto* sym = (const Elf64_Sym*)(image.data() + sh[i].sh_offset);
      for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k) {
        if (ELF64_ST_TYPE(sym[k].st_info) != STT_FUNC || sym[k].st_size == 0 || sym[k].st_name >= strs.sh_size) continue;
        const char* mangled = image.data() + strs.sh_offset + sym[k].st_name;
        int status = 0;
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        fns.push_back({(uintptr_t)sym[k].st_value, (uintptr_t)(sym[k].st_value + sym[k].st_size),
                       status == 0 && plain ? plain : mangled});
        free(plain);
      }
    }
    std::sort(fns.begin(), fns.end(), [](const Fn& a, const Fn& b) { return a.start < b.start; });
  }
  const std::string* At(uintptr_t pc) const {
    auto it = std::upper_bound(fns.begin(), fns.end(), pc, [](uintptr_t p, const Fn& f) { return p < f.start; });
    if (it == fns.begin()) return nullptr;
    --it;
    return pc < it->end ? &it->name : nullptr;
  }
};

const Symbols& TheSymbols() {
  static Symbols s;
  return s;
}

// Where a sample's time goes: the innermost function of its call chain that one of these names.
const char* const kParts[] = {"rasteriser", "video output", "simulation", "animation", "world update",
                              "world render set-up", "the rest"};
constexpr int kPartCount = sizeof kParts / sizeof kParts[0];

bool StartsWith(const std::string& s, const char* p) { return s.compare(0, strlen(p), p) == 0; }

int PartOf(const std::string& fn) {
  if (StartsWith(fn, "gx::") || StartsWith(fn, "GX") || StartsWith(fn, "GD") || StartsWith(fn, "PLGX") ||
      fn.find("gx::(anonymous namespace)::Pool") != std::string::npos)
    return 0;
  if (StartsWith(fn, "VI") || StartsWith(fn, "PLVI") || StartsWith(fn, "PLHostSetPresentedFrame") ||
      StartsWith(fn, "PLHostWriteScreenshot"))
    return 1;
  if (StartsWith(fn, "bcSimulationStep")) return 2;
  if (StartsWith(fn, "baUpdateNodes") || StartsWith(fn, "bUpdateAnimTree")) return 3;
  if (StartsWith(fn, "CFMode_World::Update") || StartsWith(fn, "CFMode_World::PostUpdate") ||
      StartsWith(fn, "CFMode_World::EndUpdate") || StartsWith(fn, "CFMode::Update"))
    return 4;
  if (StartsWith(fn, "CFMode_World::Render") || StartsWith(fn, "CFMode_World::PrepForRender") ||
      StartsWith(fn, "CFMode_World::PreRender") || StartsWith(fn, "CFMode::Render") ||
      StartsWith(fn, "CFMode::PreRender"))
    return 5;
  return -1;
}

// Samples by part (all threads, and the main thread's), and by innermost function.
struct Shares {
  double all[kPartCount] = {}, main[kPartCount] = {};
  std::map<std::string, double> leaves;
  void Add(const Profile& p) {
    const Symbols& syms = TheSymbols();
    static std::map<uintptr_t, int> partCache;
    const int count = std::min(p.count.load(), kMaxSamples);
    for (int i = 0; i < count; ++i) {
      const Sample& s = p.samples[i];
      int part = kPartCount - 1;
      const std::string* leaf = nullptr;
      // The first two entries are the signal handler and the signal's return.
      for (int d = 2; d < s.depth; ++d) {
        const uintptr_t pc = (uintptr_t)s.pc[d] - (d > 2 ? 1 : 0);
        auto it = partCache.find(pc);
        if (it == partCache.end()) {
          const std::string* fn = syms.At(pc);
          it = partCache.emplace(pc, fn ? PartOf(*fn) : -1).first;
        }
        if (!leaf) leaf = syms.At(pc);
        if (it->second >= 0) {
          part = it->second;
          break;
        }
      }
      all[part] += 1;
      if (s.mainThread) main[part] += 1;
      leaves[leaf ? *leaf : std::string("(outside the program)")] += 1;
    }
  }
};

// --- The runs ---------------------------------------------------------------------------------------

std::string ProgramDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  exe[n] = 0;
  std::string dir(exe);
  const size_t slash = dir.rfind('/');
  return slash == std::string::npos ? "." : dir.substr(0, slash);
}

bool HaveDisc() {
  DIR* d = opendir((ProgramDir() + "/disc/PACKAGES_GCN").c_str());
  if (d) closedir(d);
  return d != nullptr;
}

struct RunResult {
  bool ok = false;
  double wallSecs = 0, cpuSecs = 0;
};

/// The game headless for `frames` frames in the physics world, on `threads` raster threads (0: the
/// default), profiled into gProfile when asked.
RunResult RunGame(int frames, int threads, bool profile) {
  RunResult r;
  fflush(stdout);
  fflush(stderr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    if (threads > 0)
      setenv("QF_RASTER_THREADS", std::to_string(threads).c_str(), 1);
    else
      unsetenv("QF_RASTER_THREADS");
    std::string count = std::to_string(frames);
    const char* args[] = {"bench_frame", "--headless", "--frames", count.c_str(), "--out", "/tmp/qf_bench_frame",
                          "world=lv/physicsworld", nullptr};
    int argc = 7;
    char** argv = const_cast<char**>(args);
    PLHostStart(&argc, argv);
    bInitCommandLine(argc, argv);
    if (profile) {
      gProfile->lastFrame = (u32)frames;
      StartProfile();
    }
    bRun(fMain, nullptr);
  }
  int status = 0;
  rusage use = {};
  if (wait4(pid, &status, 0, &use) != pid) return r;
  r.wallSecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.cpuSecs = (double)use.ru_utime.tv_sec + use.ru_utime.tv_usec * 1e-6 + (double)use.ru_stime.tv_sec +
              use.ru_stime.tv_usec * 1e-6;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

struct Figures {
  std::vector<double> wallMs, cpuMs;
  Shares shares;
};
std::map<int, Figures>& AllFigures() {
  static std::map<int, Figures> m;
  return m;
}

/// The short and the long run in turns (their order alternating); false when either failed.
bool RunPair(int threads, double* perFrame, double* cpuPerFrame) {
  static int turn = 0;
  RunResult shortRun, longRun;
  for (int k = 0; k < 2; ++k) {
    const bool longer = (k == 0) == (turn % 2 == 0);
    (longer ? longRun : shortRun) = RunGame(kWarmFrames + (longer ? kTimedFrames : 0), threads, false);
  }
  ++turn;
  if (!shortRun.ok || !longRun.ok) return false;
  *perFrame = (longRun.wallSecs - shortRun.wallSecs) / kTimedFrames;
  *cpuPerFrame = (longRun.cpuSecs - shortRun.cpuSecs) / kTimedFrames;
  return true;
}

/// One repetition: the time of a frame (the runs unprofiled).
void BM_Frame(benchmark::State& state) {
  const int threads = (int)state.range(0);
  if (!HaveDisc()) {
    state.SkipWithError("no sample disc beside the program (build the disc target)");
    return;
  }
  Figures& fig = AllFigures()[threads];
  for (auto _ : state) {
    double perFrame = 0, cpuPerFrame = 0;
    if (!RunPair(threads, &perFrame, &cpuPerFrame)) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    state.SetIterationTime(perFrame);
    fig.wallMs.push_back(perFrame * 1e3);
    fig.cpuMs.push_back(cpuPerFrame * 1e3);
    state.counters["cpu_ms"] = cpuPerFrame * 1e3;
  }
  state.SetLabel(threads ? std::to_string(threads) + " raster thread" + (threads > 1 ? "s" : "") : "default threads");
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Where the time goes: one profiled run (its time, slowed a little by the sampling, is not counted).
void BM_FrameProfile(benchmark::State& state) {
  const int threads = (int)state.range(0);
  if (!HaveDisc()) {
    state.SkipWithError("no sample disc beside the program (build the disc target)");
    return;
  }
  for (auto _ : state) {
    const RunResult r = RunGame(kWarmFrames + kProfiledFrames, threads, true);
    if (!r.ok) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    AllFigures()[threads].shares.Add(*gProfile);
    state.SetIterationTime(r.wallSecs);
  }
}
BENCHMARK(BM_FrameProfile)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The machine's load, which the figures depend on: other programs take the cores the threads need.
void PrintLoad(const char* when) {
  double load[3];
  if (getloadavg(load, 3) == 3) printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

void PrintSummary() {
  PrintLoad("at the end");
  printf("\n%-44s %9s %15s %9s %7s %6s\n", "host time per frame (median of the runs)", "ms", "spread", "cpu ms",
         "x 20ms", "goal");
  for (const auto& [threads, fig] : AllFigures()) {
    if (fig.wallMs.empty()) continue;
    const double ms = benchratio::MedianOf(fig.wallMs);
    const double lo = *std::min_element(fig.wallMs.begin(), fig.wallMs.end());
    const double hi = *std::max_element(fig.wallMs.begin(), fig.wallMs.end());
    const double goal = threads == 1 ? 8.0 : 5.0;
    char spread[32];
    snprintf(spread, sizeof spread, "%.2f..%.2f", lo, hi);
    printf("%-44s %9.2f %15s %9.2f %7.3f %5.1fms %s\n",
           threads ? "physics world, 1 raster thread" : "physics world, default raster threads", ms, spread,
           benchratio::MedianOf(fig.cpuMs), ms / kConsoleFrameMs, goal, ms <= goal ? "" : "(above the goal)");
  }
  for (const auto& [threads, fig] : AllFigures()) {
    double all = 0, main = 0;
    for (int p = 0; p < kPartCount; ++p) all += fig.shares.all[p], main += fig.shares.main[p];
    if (all <= 0) continue;
    printf("\nwhere the time goes, %s (share of the processor time of every thread, of the main thread's; %.0f "
           "samples)\n",
           threads ? "1 raster thread" : "default raster threads", all);
    for (int p = 0; p < kPartCount; ++p)
      printf("  %-24s %6.1f%% %6.1f%%\n", kParts[p], 100 * fig.shares.all[p] / all,
             main > 0 ? 100 * fig.shares.main[p] / main : 0.0);
    std::vector<std::pair<double, std::string>> top;
    for (const auto& [fn, n] : fig.shares.leaves) top.push_back({n, fn});
    std::sort(top.rbegin(), top.rend());
    printf("  the busiest functions:\n");
    for (size_t i = 0; i < top.size() && i < 8; ++i)
      printf("    %6.1f%% %.90s\n", 100 * top[i].first / all, top[i].second.c_str());
  }
  fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  gProfile = (Profile*)mmap(nullptr, sizeof(Profile), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (gProfile == MAP_FAILED) return 1;
  PrintLoad("at the start");
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}
