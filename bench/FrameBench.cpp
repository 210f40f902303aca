// The whole frame of game logic on the heaviest shipped level (the most ropes, then the most
// pieces) while the player drags its last rope back and forth across the connected ones (its
// solution played up to the last drop), so the
// crossing watcher finds close pairs every pass: engine.RunFrame(1/30 s) with its physics steps,
// pointer input and tweens, no rendering. Reports the time per frame and the heap allocations per
// frame once play is steady (the pools have grown, the held rope has paid out).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/RopeManager.h"
#include "game/TethlinePoint.h"
#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "support/GameWorld.h"

extern "C" std::size_t tethline_bench_heap_allocations() __attribute__((weak));

namespace {

using namespace tethline;

struct ShippedLevels {
  std::vector<std::string> texts;  // in catalogue order
  int heaviest = 0;                // catalogue index
  int ropes = 0;                   // ropes on the heaviest
  std::string solution;            // the heaviest level's solution script
};

// Reads the shipped files before a test fixture moves the asset folder.
ShippedLevels ReadShippedLevels() {
  ShippedLevels shipped;
  int bestPieces = 0;
  for (std::size_t i = 0; i < Levels::CatalogueNames.size(); ++i) {
    const std::optional<std::string> text =
        engine::Resources::LoadText("Levels/" + std::string(Levels::CatalogueNames[i]));
    shipped.texts.push_back(text.value_or("{\"levelTime\":0,\"levelObjects\":[]}"));
    const nlohmann::json level = nlohmann::json::parse(shipped.texts.back(), nullptr, false);
    if (level.is_discarded() || !level.contains("levelObjects")) continue;
    int ropes = 0;
    const int pieces = static_cast<int>(level["levelObjects"].size());
    for (const auto& piece : level["levelObjects"]) {
      const auto& info = piece.value("objectInfo", nlohmann::json::object());
      if (info.is_object() && info.value("isSourceHole", false) && info["sourceColors"].is_array()) {
        ropes += static_cast<int>(info["sourceColors"].size());
      }
      if (info.is_object() && info.value("freeRope", false)) ++ropes;
    }
    if (ropes > shipped.ropes || (ropes == shipped.ropes && pieces > bestPieces)) {
      shipped.heaviest = static_cast<int>(i);
      shipped.ropes = ropes;
      bestPieces = pieces;
    }
  }
  shipped.solution = engine::Resources::LoadText(
                         "Solutions/" + std::string(Levels::CatalogueNames[static_cast<std::size_t>(shipped.heaviest)]))
                         .value_or("");
  return shipped;
}

// Plays a shipped solution's drags up to, not including, its last drop, through the finger the
// tests use: the same screen points the script player computes, one frame at a time.
struct Replay {
  engine::Vector2 finger;
  int drops = 0;
};

engine::Vector2 ScreenOf(const nlohmann::json& point) {
  const float y = point.value("y", 0.0f);
  return testing::GameWorld::Screen({point["world"][0].get<float>(), y, point["world"][1].get<float>()});
}

Replay PlayAllButTheLastDrop(testing::GameWorld& world, const nlohmann::json& solution) {
  Replay replay;
  int dropsLeft = 0;
  for (const auto& step : solution["steps"]) dropsLeft += step.contains("up") ? 1 : 0;
  double now = 0;
  double startedAt = -1;
  auto runUntil = [&](double at) {
    while (now + 1e-6 < at) {
      world.engine.RunFrame(1.0f / 30.0f);
      now += 1.0 / 30.0;
    }
  };
  for (const auto& step : solution["steps"]) {
    const double at = step.value("at", 0.0);
    if (step.contains("tap")) {
      startedAt = at;  // the world has started the level already
      continue;
    }
    const double local = at - startedAt;
    runUntil(local);
    if (step.contains("down")) {
      replay.finger = ScreenOf(step["down"]);
      engine::Input::PressPointer(replay.finger);
    } else if (step.contains("move")) {
      const engine::Vector2 from = replay.finger;
      const engine::Vector2 to = ScreenOf(step["move"]);
      const int frames = std::max(1, static_cast<int>(std::lround(step.value("over", 0.0) * 30)));
      for (int i = 1; i <= frames; ++i) {
        replay.finger = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
        engine::Input::MovePointer(replay.finger);
        world.engine.RunFrame(1.0f / 30.0f);
        now += 1.0 / 30.0;
      }
    } else if (step.contains("up")) {
      if (dropsLeft == 1) return replay;  // the last pin stays in the hand
      engine::Input::ReleasePointer(replay.finger);
      --dropsLeft;
      ++replay.drops;
    }
  }
  return replay;
}

void BM_FrameWhileDraggingAcrossRopes(benchmark::State& state) {
  engine::LogCapture quiet;
  const ShippedLevels shipped = ReadShippedLevels();
  testing::GameWorldOptions options;
  options.levels = shipped.texts;
  options.savedLevel = shipped.heaviest;
  testing::GameWorld world(options);
  world.Play();

  // Every rope of the solution but the last connected; the last one stays held and sweeps.
  const nlohmann::json solution = nlohmann::json::parse(shipped.solution, nullptr, false);
  if (solution.is_discarded() || !solution.contains("steps")) {
    state.SkipWithError("the heaviest level has no readable solution");
    return;
  }
  const Replay replay = PlayAllButTheLastDrop(world, solution);
  TethlinePoint* held = world.hub->ropeManager->GetCurrentRope();
  int connected = 0;
  for (const engine::Ref<TethlinePoint>& rope : world.hub->ropeManager->Tethlines()) {
    connected += rope && rope->IsTargeted() ? 1 : 0;
  }
  if (held == nullptr) {
    state.SkipWithError("no rope is held after the replay");
    return;
  }
  // The sweep's band on the board: across the free rope on the left edge and the yellow rope's leg
  // below the stick of the shipped heaviest level ("31"), short of the obstacle on the right,
  // which would take the rope out of the hand.
  constexpr float SweepLeft = -2.4f, SweepRight = 0.4f, SweepZ = -1.8f;
  constexpr int SweepFrames = 90;  // 3 s from one end to the other
  int frame = 0;
  int heldFrames = 0, crossingFrames = 0;
  // Allocations of the frames themselves (the timing loop's own bookkeeping allocates now and then).
  const bool counting = tethline_bench_heap_allocations != nullptr;
  std::size_t allocations = 0;
  auto sweep = [&world, &frame, &heldFrames, &crossingFrames, &allocations, counting, held] {
    const float phase = static_cast<float>(frame % (2 * SweepFrames)) / SweepFrames;
    const float x = SweepLeft + (SweepRight - SweepLeft) * (phase <= 1.0f ? phase : 2.0f - phase);
    const float z = SweepZ + 0.4f * std::sin(static_cast<float>(frame) * 0.07f);
    engine::Input::MovePointer(testing::GameWorld::FingerFor(x, z));
    const std::size_t before = counting ? tethline_bench_heap_allocations() : 0;
    world.engine.RunFrame(1.0f / 30.0f);
    allocations += counting ? tethline_bench_heap_allocations() - before : 0;
    heldFrames += world.hub->ropeManager->GetCurrentRope() == held ? 1 : 0;
    crossingFrames += held->Collided() ? 1 : 0;
    ++frame;
  };
  for (int i = 0; i < 4 * SweepFrames; ++i) sweep();  // warm-up: two full sweeps there and back
  heldFrames = crossingFrames = 0;
  allocations = 0;
  for (auto _ : state) sweep();

  state.counters["level_index"] = shipped.heaviest;
  state.counters["ropes"] = shipped.ropes;
  state.counters["connected"] = connected;
  state.counters["drops_replayed"] = replay.drops;
  // Share of the measured frames with the rope still in the hand (1: the drag never broke off).
  state.counters["held_share"] = static_cast<double>(heldFrames) / static_cast<double>(state.iterations());
  // Share of them in which the watcher had the held rope crossing a connected one.
  state.counters["crossing_share"] = static_cast<double>(crossingFrames) / static_cast<double>(state.iterations());
  state.counters["allocations_per_frame"] =
      counting ? static_cast<double>(allocations) / static_cast<double>(state.iterations()) : -1.0;
}
// A fixed run of frames: two sweeps there and back after the warm-up, while the rope is still in
// the hand (a drag that goes on for minutes pays out rope until it sags onto the obstacle).
BENCHMARK(BM_FrameWhileDraggingAcrossRopes)->Iterations(360)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace
