// Google Benchmark's console table, keeping the mean processor time per
// iteration of every benchmark by its name, for the comparisons to print
// ratios from. The benchmarks run on one thread, so on an idle machine this
// is their wall time; on a busy one it leaves out the time spent waiting for
// a core.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tlx::mpeg4::bench {

class MeanTimeReporter : public benchmark::ConsoleReporter {
 public:
  MeanTimeReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds_[run.run_name.function_name] = run.cpu_accumulated_time / double(run.iterations);
    }
  }
  // Processor seconds per iteration; 0 for a benchmark that did not run.
  double Seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace tlx::mpeg4::bench
