// The console report of a benchmark program, followed by each measured figure as a ratio to its
// baseline from the same run (medians of the runs, so repetitions and interleaving count): what the
// goals are stated in.
#pragma once
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

struct Pair {
  std::string measured, baseline;
  double goal;  // the ratio to stay at or below
};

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
      const double ratio = m / b;
      printf("%-72s %9.2fx %5.2fx %s\n", (p.measured + " / " + p.baseline).c_str(), ratio, p.goal,
             ratio <= p.goal ? "" : "(above the goal)");
    }
    fflush(stdout);
  }

 private:
  double Median(const std::string& name) {
    auto it = times_.find(name);
    if ((it == times_.end() || it->second.empty()) && medians_.count(name)) return medians_[name];
    if (it == times_.end() || it->second.empty()) return 0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  }

  std::vector<Pair> pairs_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> medians_;
};

}  // namespace benchratio
