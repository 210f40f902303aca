// The engine loop's own cost: one frame of 1/30 s over a scene of idle components, and the
// scheduler resuming procedures that wait a frame at a time.
#include <benchmark/benchmark.h>

#include "platform/loop/Engine.h"
#include "platform/tasks/FramePool.h"

namespace {

using namespace engine;

struct Idle : Component {
  // Both callbacks add to the one counter, so it counts calls, not engine frames.
  int frames = 0;
  void Update() override { ++frames; }
  void FixedUpdate() override { ++frames; }
};

void BM_FrameOfIdleComponents(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) engine.ActiveScene().CreateObject("idle").AddComponent<Idle>();
  engine.RunFrames(10);
  for (auto _ : state) engine.RunFrame();
  // One item is one component for one frame: 100 components over 1000 iterations give 100000
  // items.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameOfIdleComponents)->Arg(100)->Arg(1000);

Task<> EveryFrame() {
  for (;;) co_await NextFrame();
}

// Each pass starts its successor without awaiting it, then ends; awaiting it would keep every
// earlier pass alive in an ever longer chain.
Task<> Restarting() {
  co_await WaitSeconds(0.0f);
  Restarting();
}

void BM_FrameOfWaitingProcedures(benchmark::State& state) {
  Engine engine;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    EveryFrame();
    Restarting();
  }
  engine.RunFrames(10);
  // Read after the ten warm-up frames, so the coroutine frames allocated in starting the
  // procedures stay out of the per-frame figure.
  const std::size_t heapBefore = FramePool::HeapAllocations();
  for (auto _ : state) engine.RunFrame();
  state.counters["frame_heap_allocations"] =
      static_cast<double>(FramePool::HeapAllocations() - heapBefore) / static_cast<double>(state.iterations());
  // Times two because each count starts a pair: an argument of 50 means 100 procedures.
  state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_FrameOfWaitingProcedures)->Arg(50)->Arg(500);

}  // namespace
