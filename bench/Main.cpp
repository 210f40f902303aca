// The benchmark program: Google Benchmark's usual run and output, then the summary tables the
// benchmark files registered (Summary.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

#include "Summary.h"

namespace bench {
namespace {

std::vector<std::function<void(const Runs&, std::ostream&)>>& Registered() {
  static std::vector<std::function<void(const Runs&, std::ostream&)>> tables;
  return tables;
}

// The console output as usual, keeping every finished run for the tables.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  explicit KeepingReporter(OutputOptions options) : ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) runs.push_back(run);
    }
    ConsoleReporter::ReportRuns(reports);
  }
  Runs runs;
};

}  // namespace

Summary::Summary(std::function<void(const Runs&, std::ostream&)> print) { Registered().push_back(std::move(print)); }

bool MedianCounter(const Runs& runs, const char* name, const char* counter, double& value) {
  std::vector<double> values;
  for (const auto& run : runs) {
    if (run.benchmark_name().rfind(name, 0) != 0) continue;
    // The name itself or a repetition of it ("name/repeats:5"), not a longer argument.
    const std::string rest = run.benchmark_name().substr(std::char_traits<char>::length(name));
    if (!rest.empty() && rest.rfind("/repeats:", 0) != 0 && rest.rfind("/iterations:", 0) != 0) continue;
    const auto it = run.counters.find(counter);
    if (it != run.counters.end()) values.push_back(it->second.value);
  }
  if (values.empty()) return false;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  value = n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::KeepingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                        : benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& table : bench::Registered()) table(reporter.runs, std::cout);
  benchmark::Shutdown();
  return 0;
}
