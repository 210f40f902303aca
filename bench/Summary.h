#pragma once
// Tables printed once every benchmark of the run has finished, from what the runs reported: a
// benchmark file that wants one registers it with a static Summary, and the program's main
// (Main.cpp) prints them after the usual lines. A table leaves out what the run's filter skipped.
#include <benchmark/benchmark.h>

#include <functional>
#include <ostream>
#include <vector>

namespace bench {

using Runs = std::vector<benchmark::BenchmarkReporter::Run>;

struct Summary {
  explicit Summary(std::function<void(const Runs& runs, std::ostream& out)> print);
};

// The median over the repetitions of one benchmark (its full name, e.g. "BM_Rope/64") of one
// counter; false when the run did not have it.
bool MedianCounter(const Runs& runs, const char* name, const char* counter, double& value);

}  // namespace bench
