// The whole frame of game logic on the heaviest shipped level while the player drags its last
// rope back and forth across the connected ones (HeaviestLevelDrag), so the crossing watcher finds
// close pairs every pass: engine.RunFrame(1/30 s) with its physics steps, pointer input and
// tweens, no rendering. Reports the time per frame and the heap allocations per frame once play
// is steady (the pools have grown, the held rope has paid out).
#include <benchmark/benchmark.h>

#include "HeaviestLevelDrag.h"
#include "platform/core/Log.h"

namespace {

void BM_FrameWhileDraggingAcrossRopes(benchmark::State& state) {
  engine::LogCapture quiet;
  tethline::bench::HeaviestLevelDrag drag;
  if (!drag.error.empty()) {
    state.SkipWithError(drag.error.c_str());
    return;
  }
  for (auto _ : state) drag.Sweep();

  const auto frames = static_cast<double>(state.iterations());
  state.counters["level_index"] = drag.shipped.heaviest;
  state.counters["ropes"] = drag.shipped.ropes;
  state.counters["connected"] = drag.connected;
  state.counters["drops_replayed"] = drag.dropsReplayed;
  // Share of the measured frames with the rope still in the hand (1: the drag never broke off).
  state.counters["held_share"] = static_cast<double>(drag.heldFrames) / frames;
  // Share of them in which the watcher had the held rope crossing a connected one.
  state.counters["crossing_share"] = static_cast<double>(drag.crossingFrames) / frames;
  state.counters["allocations_per_frame"] =
      drag.CountsAllocations() ? static_cast<double>(drag.allocations) / frames : -1.0;
}
// A fixed run of frames: two sweeps there and back after the warm-up.
BENCHMARK(BM_FrameWhileDraggingAcrossRopes)
    ->Iterations(4 * tethline::bench::HeaviestLevelDrag::SweepFrames)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
