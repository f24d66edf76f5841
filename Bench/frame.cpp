// One frame of the game: the sample disc's first playable level, the playground (reached from its
// start world "lv/play" through the boot screens, the front end and the transition, as a player
// starts it, the main character standing), and its physics world (a box falling onto a floor under a
// point light, a second box hinged to it), each run headless by the game's own start-up and frame
// loop, as host time per frame beside the console's 20 ms, on one raster thread and on the default
// count; and where the frame's time goes (the rasteriser, the video output, the simulation,
// animation, the world's update and its render set-up, the rest), from a sampling profile of the
// same runs.
//
// Each run is the whole program in a child process (the game ends its process when its frames are
// shown). A watcher thread in the child notes the wall and processor time when the level's warm-up
// frames have been shown and again kTimedFrames later: the time between, divided by those frames, is
// the time of a frame with the level loaded and running (the start, the load and the end are left
// out); its own processor time is not counted. The profile
// is a run of its own: samples of every thread's processor time (its call chain), taken between the
// same two points.
//
// The sample disc must have been built beside the program (the `disc` target). Pin the program to
// cores with taskset for steady figures: the default raster thread count is that of the processors
// the program may run on, up to 8.
#include <benchmark/benchmark.h>

#include <cxxabi.h>
#include <dirent.h>
#include <elf.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bKernel/kernel.h"
#include "host/plhost.h"
#include "ratioReporter.h"

void fMain(void* context);

namespace {

constexpr int kTimedFrames = 240;  // the frames timed once the level runs
constexpr int kEndFrames = 10;     // shown after them, so that the watcher sees the last one before the end
constexpr double kConsoleFrameMs = 20.0;

// A level measured: its start world, the pad script of its start (none: the pads rest) and the frames
// shown before it is loaded and running.
struct Level {
  const char* name;
  const char* world;
  const char* input;
  int warmFrames;
};
// The playground's first update comes at about frame 1425 once A has passed the health screen.
const Level kLevels[] = {{"playground", "lv/play", "150-160 A\n", 1500},
                         {"physics world", "lv/physicsworld", nullptr, 60}};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];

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
// In memory shared with the child, which writes it from its profiling signal and its watcher.
struct Profile {
  std::atomic<int> count;
  int mainTid;
  std::atomic<int> watcherTid;  // its own samples and processor time are left out
  u32 firstFrame, lastFrame;  // samples are taken while the frames shown are in firstFrame .. lastFrame - 1
  // The wall and processor time (ns) when firstFrame and lastFrame had been shown; 0 until then.
  std::atomic<long long> wallAt[2], cpuAt[2];
  Sample samples[kMaxSamples];
};
Profile* gProfile = nullptr;

void OnProfileSignal(int) {
  const u32 shown = PLHostFramesShown();
  if (shown < gProfile->firstFrame || shown >= gProfile->lastFrame) return;
  const int saved = errno;
  if ((int)syscall(SYS_gettid) == gProfile->watcherTid.load(std::memory_order_relaxed)) {
    errno = saved;
    return;
  }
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
  double wallSecs = 0, cpuSecs = 0;  // from the end of the warm-up to the timed frames' end
};

long long NowNs(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/// In the child: notes the times when the warm-up's frames and kTimedFrames more have been shown.
void StartWatcher() {
  for (int k = 0; k < 2; ++k) gProfile->wallAt[k].store(0), gProfile->cpuAt[k].store(0);
  gProfile->watcherTid.store(0);
  std::thread([] {
    gProfile->watcherTid.store((int)syscall(SYS_gettid));
    const u32 at[2] = {gProfile->firstFrame, gProfile->lastFrame};
    for (int k = 0; k < 2;) {
      if (PLHostFramesShown() >= at[k]) {
        gProfile->cpuAt[k].store(NowNs(CLOCK_PROCESS_CPUTIME_ID) - NowNs(CLOCK_THREAD_CPUTIME_ID));
        gProfile->wallAt[k].store(NowNs(CLOCK_MONOTONIC));
        ++k;
        continue;
      }
      const timespec nap = {0, 250000};
      nanosleep(&nap, nullptr);
    }
  }).detach();
}

// The runs' output folder: one of this program's own, made on first use and removed with what the
// runs left in it when the program ends, so that two copies of the benchmark never share one.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

std::string OutDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/qf_bench_frame.XXXXXX";
    if (!mkdtemp(name)) {
      fprintf(stderr, "bench_frame: no output folder in /tmp: %s\n", strerror(errno));
      exit(1);
    }
    static const pid_t owner = getpid();
    static std::string made = name;
    // Only the program itself removes it: the forked game runs end by exit too.
    atexit([] {
      if (getpid() == owner) nftw(made.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS);
    });
    return made;
  }();
  return dir;
}

/// The game headless in `level` for its warm-up and kTimedFrames more (kProfiledFrames when profiled
/// into gProfile), on `threads` raster threads (0: the default).
RunResult RunGame(const Level& level, int threads, bool profile) {
  RunResult r;
  const std::string out = OutDir(), input = out + "/input.txt";
  if (level.input) {
    FILE* f = fopen(input.c_str(), "w");
    if (!f) return r;
    fputs(level.input, f);
    fclose(f);
  }
  const int timed = profile ? kProfiledFrames : kTimedFrames;
  gProfile->firstFrame = (u32)level.warmFrames;
  gProfile->lastFrame = (u32)(level.warmFrames + timed);
  fflush(stdout);
  fflush(stderr);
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
    const std::string count = std::to_string(level.warmFrames + timed + kEndFrames);
    const std::string world = std::string("world=") + level.world;
    std::vector<const char*> args = {"bench_frame", "--headless", "--frames", count.c_str(), "--out", out.c_str()};
    if (level.input) args.insert(args.end(), {"--input", input.c_str()});
    args.push_back(world.c_str());
    int argc = (int)args.size();
    args.push_back(nullptr);
    char** argv = const_cast<char**>(args.data());
    PLHostStart(&argc, argv);
    bInitCommandLine(argc, argv);
    StartWatcher();
    if (profile) StartProfile();
    bRun(fMain, nullptr);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return r;
  const long long w0 = gProfile->wallAt[0].load(), w1 = gProfile->wallAt[1].load();
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && w0 > 0 && w1 > 0;
  r.wallSecs = (double)(w1 - w0) * 1e-9;
  r.cpuSecs = (double)(gProfile->cpuAt[1].load() - gProfile->cpuAt[0].load()) * 1e-9;
  return r;
}

struct Figures {
  std::vector<double> wallMs, cpuMs;
  Shares shares;
};
// By level and raster threads.
std::map<std::pair<int, int>, Figures>& AllFigures() {
  static std::map<std::pair<int, int>, Figures> m;
  return m;
}

std::string Label(int level, int threads) {
  return std::string(kLevels[level].name) + ", " +
         (threads ? std::to_string(threads) + " raster thread" + (threads > 1 ? "s" : "") : "default raster threads");
}

/// One repetition: the time of a frame (the run unprofiled).
void BM_Frame(benchmark::State& state) {
  const int level = (int)state.range(0), threads = (int)state.range(1);
  if (!HaveDisc()) {
    state.SkipWithError("no sample disc beside the program (build the disc target)");
    return;
  }
  Figures& fig = AllFigures()[{level, threads}];
  for (auto _ : state) {
    const RunResult r = RunGame(kLevels[level], threads, false);
    if (!r.ok) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    state.SetIterationTime(r.wallSecs / kTimedFrames);
    fig.wallMs.push_back(r.wallSecs / kTimedFrames * 1e3);
    fig.cpuMs.push_back(r.cpuSecs / kTimedFrames * 1e3);
    state.counters["cpu_ms"] = r.cpuSecs / kTimedFrames * 1e3;
  }
  state.SetLabel(Label(level, threads));
}
// The playground's runs take a minute each on one thread (its front end's frames are slow), the
// physics world's a few seconds.
BENCHMARK(BM_Frame)->Args({0, 1})->Args({0, 0})->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->Args({1, 1})->Args({1, 0})->Iterations(1)->Repetitions(5)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Where the time goes: one profiled run (its time, slowed a little by the sampling, is not counted).
void BM_FrameProfile(benchmark::State& state) {
  const int level = (int)state.range(0), threads = (int)state.range(1);
  if (!HaveDisc()) {
    state.SkipWithError("no sample disc beside the program (build the disc target)");
    return;
  }
  for (auto _ : state) {
    const RunResult r = RunGame(kLevels[level], threads, true);
    if (!r.ok) {
      state.SkipWithError("the game did not run to its end");
      return;
    }
    AllFigures()[{level, threads}].shares.Add(*gProfile);
    state.SetIterationTime(r.wallSecs);
  }
  state.SetLabel(Label(level, threads));
}
BENCHMARK(BM_FrameProfile)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The machine's load, which the figures depend on: other programs take the cores the threads need.
void PrintLoad(const char* when) {
  double load[3];
  if (getloadavg(load, 3) == 3) printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

void PrintSummary() {
  PrintLoad("at the end");
  printf("\n%-44s %9s %15s %9s %7s %6s\n", "host time per frame (median of the runs)", "ms", "spread", "cpu ms",
         "x 20ms", "goal");
  for (const auto& [key, fig] : AllFigures()) {
    if (fig.wallMs.empty()) continue;
    const int threads = key.second;
    const double ms = benchratio::MedianOf(fig.wallMs);
    const double lo = *std::min_element(fig.wallMs.begin(), fig.wallMs.end());
    const double hi = *std::max_element(fig.wallMs.begin(), fig.wallMs.end());
    const double goal = threads == 1 ? 8.0 : 5.0;
    char spread[32];
    snprintf(spread, sizeof spread, "%.2f..%.2f", lo, hi);
    printf("%-44s %9.2f %15s %9.2f %7.3f %5.1fms %s\n", Label(key.first, threads).c_str(), ms, spread,
           benchratio::MedianOf(fig.cpuMs), ms / kConsoleFrameMs, goal, ms <= goal ? "" : "(above the goal)");
  }
  for (const auto& [key, fig] : AllFigures()) {
    double all = 0, main = 0;
    for (int p = 0; p < kPartCount; ++p) all += fig.shares.all[p], main += fig.shares.main[p];
    if (all <= 0) continue;
    printf("\nwhere the time goes, %s (share of the processor time of every thread, of the main thread's; %.0f "
           "samples)\n",
           Label(key.first, key.second).c_str(), all);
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
