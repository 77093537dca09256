// The timing test's workload beside a reference loop of the same dependent
// additions. A ratio near 1 shows that the workload is neither cut short by
// the optimiser nor slowed by what keeps it in place.
//   timing_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "core_clocks.h"
#include "reference_loop.h"
#include "timing_workload.h"

namespace {

void TimingWorkload(benchmark::State& state) {
  for (auto _ : state) tecset::RunTimingWorkload(tecset::kTimingAdditions);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tecset::kTimingAdditions));
}

void ReferenceLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReferenceAdditions(tecset::kTimingAdditions));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * tecset::kTimingAdditions));
}

BENCHMARK(ReferenceLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
BENCHMARK(TimingWorkload)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// Keeps the fastest repetition of each benchmark in CPU time: the loops run
// on one thread, and CPU time leaves out what other work on a shared machine
// takes from them.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double seconds = run.GetAdjustedCPUTime();
      const std::string name = run.run_name.function_name;
      const auto it = best.find(name);
      if (it == best.end() || seconds < it->second) best[name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> best;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (reporter.best.count("TimingWorkload") && reporter.best.count("ReferenceLoop")) {
    const double ratio = reporter.best["TimingWorkload"] / reporter.best["ReferenceLoop"];
    std::printf("timing workload / reference loop, CPU time: %.3f (expected 0.95 to 1.10)\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
