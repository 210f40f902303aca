// Building and clearing a level of 40 objects from the pool, after warm-up: the time, the scene
// objects made (none: the pool holds them all) and the heap allocations per build.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "level/LevelManager.h"
#include "platform/core/Log.h"
#include "support/GameWorld.h"

extern "C" std::size_t tethline_bench_heap_allocations() __attribute__((weak));

namespace {

using namespace tethline;
using testing::Board;

// 40 records: 6 source holes with 2 ropes each, 12 target holes, 10 poles, 12 obstacles.
std::string FortyObjects() {
  std::vector<std::string> pieces;
  for (int i = 0; i < 6; ++i) pieces.push_back(testing::Source(-2.5f + static_cast<float>(i), 4.2f, "1,2"));
  for (int i = 0; i < 12; ++i) {
    pieces.push_back(testing::Target(-2.75f + 0.5f * static_cast<float>(i), -4.2f + (i % 2) * 0.8f, "1,2", 1));
  }
  for (int i = 0; i < 10; ++i) pieces.push_back(testing::PoleAt(-2.7f + 0.6f * static_cast<float>(i), 1.6f));
  for (int i = 0; i < 12; ++i) {
    pieces.push_back(testing::ObstacleAt(-2.75f + 0.5f * static_cast<float>(i), -1.2f + (i % 3) * 0.6f, 0.3f, 0.3f));
  }
  return Board(pieces);
}

void BM_LevelBuildAndClear(benchmark::State& state) {
  engine::LogCapture quiet;
  testing::GameWorldOptions options;
  options.levels = {FortyObjects()};
  testing::GameWorld world(options);
  LevelManager& levels = *world.hub->levelManager;
  for (int i = 0; i < 3; ++i) levels.SetUpLevel();  // warm-up: the pools have grown to what the level needs
  // Allocations over builds of their own, outside the timing loop (its bookkeeping allocates).
  const bool counting = tethline_bench_heap_allocations != nullptr;
  constexpr int CountedBuilds = 20;
  const std::size_t allocationsBefore = counting ? tethline_bench_heap_allocations() : 0;
  for (int i = 0; i < CountedBuilds; ++i) levels.SetUpLevel();
  const std::size_t allocations = counting ? tethline_bench_heap_allocations() - allocationsBefore : 0;
  const std::size_t objectsBefore = engine::Object::LiveCount();
  for (auto _ : state) levels.SetUpLevel();
  state.counters["records"] = static_cast<double>(levels.CurrentLevel().levelObjects.size());
  state.counters["objects_made"] = static_cast<double>(engine::Object::LiveCount() - objectsBefore);
  state.counters["allocations_per_build"] = counting ? static_cast<double>(allocations) / CountedBuilds : -1.0;
}
BENCHMARK(BM_LevelBuildAndClear)->Unit(benchmark::kMicrosecond);

}  // namespace
