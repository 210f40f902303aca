// The whole frame of game logic on the heaviest shipped level while the player drags its last
// rope across a connected one, again and again as it is knocked out of the hand
// (HeaviestLevelDrag), so the crossing watcher finds the crossing in most passes:
// engine.RunFrame(1/30 s) with its physics steps, pointer input and tweens, no rendering. Reports the time per frame and the heap allocations per frame once play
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
  // Share of the measured frames with the rope in the hand.
  state.counters["held_share"] = static_cast<double>(drag.heldFrames) / frames;
  // Share of them in which the watcher had the held rope crossing a connected one.
  state.counters["crossing_share"] = static_cast<double>(drag.crossingFrames) / frames;
  state.counters["knock_outs"] = drag.knockOuts;
  state.counters["allocations_per_frame"] =
      drag.CountsAllocations() ? static_cast<double>(drag.allocations) / frames : -1.0;
}
// A fixed run of frames: about four rounds of the drag after the warm-up.
BENCHMARK(BM_FrameWhileDraggingAcrossRopes)
    ->Iterations(4 * tethline::bench::HeaviestLevelDrag::SweepFrames)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
