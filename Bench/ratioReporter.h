// The console report of a benchmark program, followed by each measured figure as a ratio to its
// baseline from the same run (medians of the runs, so repetitions and interleaving count): what the
// goals are stated in.
#pragma once
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

struct Pair {
  std::string measured, baseline;
  double goal;  // the ratio to stay at or below
};

/// The median of a set of figures (0 when there are none).
inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/// One line of the ratio table.
inline void PrintRatio(const std::string& what, double ratio, double goal) {
  printf("%-72s %9.2fx %5.2fx %s\n", what.c_str(), ratio, goal, ratio <= goal ? "" : "(above the goal)");
}

/// The ratios of runs made in turns with the baseline (the two in short alternating rounds, which a
/// machine whose speed wanders from one moment to the next measures more fairly), by name.
inline std::map<std::string, double>& InTurns() {
  static std::map<std::string, double> m;
  return m;
}

/// Steps two worlds in turns, `turn` steps each, `steps` in all, adding the time each took to its sum.
template <typename A, typename B>
void StepInTurns(A& ours, B& theirs, int steps, int turn, double* ourSecs, double* theirSecs) {
  for (int done = 0; done < steps; done += turn) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < turn; i++) ours.Step();
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < turn; i++) theirs.Step();
    auto t2 = std::chrono::steady_clock::now();
    *ourSecs += std::chrono::duration<double>(t1 - t0).count();
    *theirSecs += std::chrono::duration<double>(t2 - t1).count();
  }
}

/// Prints every ratio measured in turns, its name followed by how the turns were timed.
inline void PrintInTurns(const std::string& how, double goal) {
  for (const auto& [name, ratio] : InTurns()) PrintRatio(name + ", " + how, ratio, goal);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured on a terminal only, so that the figures can be read by tools.
  explicit RatioReporter(std::vector<Pair> pairs)
      : ConsoleReporter(isatty(1) ? OO_Defaults : OO_None), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      if (r.run_type == Run::RT_Iteration) {
        times_[r.run_name.str()].push_back(r.GetAdjustedRealTime());
      } else if (r.aggregate_name == "median") {
        // With --benchmark_report_aggregates_only the single runs are not reported: their median is.
        medians_[r.run_name.str()] = r.GetAdjustedRealTime();
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    printf("\n%-72s %10s %6s\n", "ratio to the baseline (median real time)", "ratio", "goal");
    for (const Pair& p : pairs_) {
      const double m = Median(p.measured), b = Median(p.baseline);
      if (m <= 0 || b <= 0) continue;
      PrintRatio(p.measured + " / " + p.baseline, m / b, p.goal);
    }
    fflush(stdout);
  }

 private:
  double Median(const std::string& name) {
    auto it = times_.find(name);
    if ((it == times_.end() || it->second.empty()) && medians_.count(name)) return medians_[name];
    if (it == times_.end()) return 0;
    return MedianOf(it->second);
  }

  std::vector<Pair> pairs_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace benchratio
