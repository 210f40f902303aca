// Drawing the game while it works hardest: the heaviest shipped level mid-drag
// (HeaviestLevelDrag), each frame the game's logic and then the whole picture (board, pieces,
// ropes, shadows, the canvases and the interface) drawn offscreen through the headless EGL
// context at a window's size, waited for with glFinish. On Mesa's software renderer (llvmpipe)
// this is what a player without a GPU gets.
//
// Counters: ms_per_frame (logic and drawing, what the window loop spends), draw_ms (the drawing
// alone), width and height (the picture's pixels), cpus (the processors this run may use:
// llvmpipe starts one thread per processor unless LP_NUM_THREADS says otherwise), lp_threads
// (LP_NUM_THREADS, 0 when unset). The label names the renderer.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "HeaviestLevelDrag.h"
#include "app/GameView.h"
#include "app/GlFunctions.h"
#include "app/HeadlessGlContext.h"
#include "platform/core/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

void BM_RenderFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  engine::LogCapture quiet;
  std::string reason;
  std::unique_ptr<engine::HeadlessGlContext> context =
      engine::HeadlessGlContext::Create(engine::HeadlessGlContext::Api::Auto, reason);
  if (!context) {
    state.SkipWithError(("no headless GL context: " + reason).c_str());
    return;
  }
  tethline::bench::HeaviestLevelDrag drag;  // on the game's own 1080 x 1920 screen
  if (!drag.error.empty()) {
    state.SkipWithError(drag.error.c_str());
    return;
  }
  std::unique_ptr<engine::GameView> view = engine::GameView::Create(*context, reason);
  if (!view) {
    state.SkipWithError(("no drawing: " + reason).c_str());
    return;
  }
  auto frame = [&](Clock::duration& drawing) {
    drag.Sweep();
    const Clock::time_point start = Clock::now();
    view->Render(width, height);
    engine::glFinish();
    drawing += Clock::now() - start;
  };
  Clock::duration unused{};
  for (int i = 0; i < 10; ++i) frame(unused);  // shaders compiled, buffers grown
  drag.ResetCounts();

  Clock::duration drawing{};
  const Clock::time_point start = Clock::now();
  for (auto _ : state) frame(drawing);
  const Clock::duration total = Clock::now() - start;

  const auto frames = static_cast<double>(state.iterations());
  state.counters["ms_per_frame"] = std::chrono::duration<double, std::milli>(total).count() / frames;
  state.counters["draw_ms"] = std::chrono::duration<double, std::milli>(drawing).count() / frames;
  state.counters["width"] = width;
  state.counters["height"] = height;
  state.counters["cpus"] = UsableProcessors();
  const char* threads = std::getenv("LP_NUM_THREADS");
  state.counters["lp_threads"] = threads != nullptr ? std::atoi(threads) : 0;
  state.counters["held_share"] = static_cast<double>(drag.heldFrames) / frames;
  state.SetLabel(context->Description());
}
// A window's opening size (half the game screen) and the game screen itself; a run of frames
// short enough that the rope stays in the hand.
BENCHMARK(BM_RenderFrame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(120)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
