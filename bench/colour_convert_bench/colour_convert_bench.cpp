// Our colour converters against libswscale, single threaded, on the same
// planes. Prints Google Benchmark's table, microseconds per picture
// for each side, and one line per case:
//   ratio colour/<case> <libswscale time / our time>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conversion_cases.h"
#include "mpeg4/mean_time_reporter.h"

// The lambdas registered below keep a pointer into `cases` and run later, inside
// RunSpecifiedBenchmarks, so the vector must not grow or reallocate after this loop starts.
int main(int argc, char** argv) {
  std::vector<tlx::bench::ConversionCase> cases;
  tlx::bench::AddMpeg4ConversionCases(cases);
  // Only the MPEG-4 cases are checked, before the AVC ones are added, so this warning is about
  // them alone.
  if (cases.empty()) std::fprintf(stderr, "colour_convert_bench: no MPEG-4 cases (build the target bench_inputs)\n");
  tlx::bench::AddAvcConversionCases(cases);
  for (const tlx::bench::ConversionCase& c : cases) {
    const tlx::bench::ConversionCase* p = &c;
    benchmark::RegisterBenchmark(("ours/" + c.name).c_str(), [p](benchmark::State& state) {
      for (auto _ : state) p->ours();
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("libswscale/" + c.name).c_str(), [p](benchmark::State& state) {
      for (auto _ : state) p->reference();
    })->Unit(benchmark::kMicrosecond);
  }
  // This parses Google Benchmark's own flags, such as a filter, which decide which of the
  // registered benchmarks run.
  benchmark::Initialize(&argc, argv);
  tlx::mpeg4::bench::MeanTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::vector<std::string> ratios;
  for (const tlx::bench::ConversionCase& c : cases) {
    // Each iteration converts one picture, so processor seconds per iteration times 1e6 gives µs
    // per picture, e.g. 0.00025 s becomes 250 µs.
    const double ours = reporter.Seconds("ours/" + c.name) * 1e6;
    const double reference = reporter.Seconds("libswscale/" + c.name) * 1e6;
    // A case whose benchmarks were filtered out reads 0 here and is skipped, so there is no
    // division by zero.
    if (ours <= 0 || reference <= 0) continue;
    std::printf("%s: ours %.1f µs/picture, libswscale %.1f µs/picture, ratio %.3f\n", c.name.c_str(), ours,
                reference, reference / ours);
    char line[256];
    // A ratio above 1 means ours is faster: 500 µs for libswscale against 250 µs for ours prints
    // 2.000.
    std::snprintf(line, sizeof line, "ratio colour/%s %.3f", c.name.c_str(), reference / ours);
    ratios.push_back(line);
  }
  for (const std::string& line : ratios) std::printf("%s\n", line.c_str());
  return 0;
}
