// A frame of the front end's world and of the shop's world beside a frame of a bare sample world
// (the physics world), each as the time of one frame of the game run headless on the sample disc with
// that world named on the command line (a world mode of the engine over the world: the worlds' load,
// update and drawing, not the front end's or shop's own logic, which is a few state checks a frame).
//
// Each run is the whole program in a child process. Two runs that differ only in their frame count
// are timed, in turns, and the difference divided by the extra frames is the time of a frame with the
// world loaded and running: the start, the load and the end cancel out. The figures are reported as
// ratios to the bare world's frame, measured in the same program.
//
// The sample disc must have been built beside the program (the `disc` target).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "bKernel/kernel.h"
#include "host/plhost.h"
#include "ratioReporter.h"

void fMain(void* context);

namespace {

constexpr int kWarmFrames = 60;    // the shorter run: the world is loaded and running by then
constexpr int kTimedFrames = 200;  // the frames the longer run adds

/// Seconds of wall time of the game headless for `frames` frames on the world; negative on failure.
double RunGame(const char* world, int frames) {
  fflush(stdout);
  fflush(stderr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string count = std::to_string(frames);
    std::string value = std::string("world=") + world;
    const char* args[] = {"bench_shop", "--headless", "--frames", count.c_str(), "--out", "/tmp/qf_bench_shop",
                          value.c_str(), nullptr};
    int argc = 7;
    char** argv = const_cast<char**>(args);
    PLHostStart(&argc, argv);
    bInitCommandLine(argc, argv);
    bRun(fMain, nullptr);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// One frame of the world: a short and a long run, their order alternating.
void FrameOf(benchmark::State& state, const char* world) {
  static int turn = 0;
  for (auto _ : state) {
    double shortRun = 0, longRun = 0;
    for (int k = 0; k < 2; ++k) {
      const bool longer = (k == 0) == (turn % 2 == 0);
      (longer ? longRun : shortRun) = RunGame(world, kWarmFrames + (longer ? kTimedFrames : 0));
    }
    ++turn;
    if (shortRun < 0 || longRun < 0) {
      state.SkipWithError("the game did not run to its end on the sample disc");
      return;
    }
    state.SetIterationTime((longRun - shortRun) / kTimedFrames);
  }
}

void BM_BareWorldFrame(benchmark::State& state) { FrameOf(state, "lv/physicsworld"); }
void BM_FrontEndFrame(benchmark::State& state) { FrameOf(state, "Full Frontend Levels World"); }
void BM_ShopFrame(benchmark::State& state) { FrameOf(state, "Full FrontEnd Shop World"); }

BENCHMARK(BM_BareWorldFrame)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrontEndFrame)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopFrame)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchratio::RatioReporter reporter({{"BM_FrontEndFrame/iterations:1/repeats:3/manual_time", "BM_BareWorldFrame/iterations:1/repeats:3/manual_time", 2.0},
                                      {"BM_ShopFrame/iterations:1/repeats:3/manual_time", "BM_BareWorldFrame/iterations:1/repeats:3/manual_time", 2.0}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
