#pragma once
// The heaviest shipped level (the most ropes, then the most pieces) in the real game scene, its
// solution played up to the last drop, and the last rope held and swept back and forth across the
// connected ones: the frame the game works hardest in. The frame and render benchmarks share it.
//
//   HeaviestLevelDrag drag;   reads the shipped levels, builds the world, replays, warms up;
//                             drag.error is non-empty when that could not be done
//   drag.Sweep()              one frame of the sweep: the finger moves, engine.RunFrame(1/30 s)
//   drag.ResetCounts()        heldFrames, crossingFrames and allocations from zero
//   drag.CountsAllocations()  the program counts its heap allocations (allocations is 0 if not)

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/RopeManager.h"
#include "game/TethlinePoint.h"
#include "level/Levels.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "support/GameWorld.h"

// The program's count of heap allocations, where it keeps one (RopeBench.cpp does).
extern "C" std::size_t tethline_bench_heap_allocations() __attribute__((weak));

namespace tethline::bench {

struct ShippedLevels {
  std::vector<std::string> texts;  // in catalogue order
  int heaviest = 0;                // catalogue index
  int ropes = 0;                   // ropes on the heaviest
  std::string solution;            // the heaviest level's solution script
};

// Reads the shipped files before a test fixture moves the asset folder.
inline ShippedLevels ReadShippedLevels() {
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

class HeaviestLevelDrag {
 public:
  HeaviestLevelDrag() : shipped(ReadShippedLevels()), world(Options(shipped)) {
    world.Play();
    // Every rope of the solution but the last connected; the last one stays held and sweeps.
    const nlohmann::json solution = nlohmann::json::parse(shipped.solution, nullptr, false);
    if (solution.is_discarded() || !solution.contains("steps")) {
      error = "the heaviest level has no readable solution";
      return;
    }
    PlayAllButTheLastDrop(solution);
    held = world.hub->ropeManager->GetCurrentRope();
    for (const engine::Ref<TethlinePoint>& rope : world.hub->ropeManager->Tethlines()) {
      connected += rope && rope->IsTargeted() ? 1 : 0;
    }
    if (held == nullptr) {
      error = "no rope is held after the replay";
      return;
    }
    for (int i = 0; i < 4 * SweepFrames; ++i) Sweep();  // warm-up: two full sweeps there and back
    ResetCounts();
  }

  void Sweep() {
    const float phase = static_cast<float>(_frame % (2 * SweepFrames)) / SweepFrames;
    const float x = SweepLeft + (SweepRight - SweepLeft) * (phase <= 1.0f ? phase : 2.0f - phase);
    const float z = SweepZ + 0.4f * std::sin(static_cast<float>(_frame) * 0.07f);
    engine::Input::MovePointer(testing::GameWorld::FingerFor(x, z));
    // The frame's own allocations only: a timing loop's bookkeeping allocates now and then.
    const std::size_t before = CountsAllocations() ? tethline_bench_heap_allocations() : 0;
    world.engine.RunFrame(1.0f / 30.0f);
    allocations += CountsAllocations() ? tethline_bench_heap_allocations() - before : 0;
    heldFrames += world.hub->ropeManager->GetCurrentRope() == held ? 1 : 0;
    crossingFrames += held->Collided() ? 1 : 0;
    ++_frame;
  }

  void ResetCounts() {
    heldFrames = crossingFrames = 0;
    allocations = 0;
  }
  static bool CountsAllocations() { return tethline_bench_heap_allocations != nullptr; }

  // A fixed run of frames fits in one drag: two sweeps there and back after the warm-up, while
  // the rope is still in the hand (a drag that goes on for minutes pays out rope until it sags
  // onto the obstacle).
  static constexpr int SweepFrames = 90;  // 3 s from one end to the other

  ShippedLevels shipped;
  testing::GameWorld world;
  std::string error;
  TethlinePoint* held = nullptr;
  int connected = 0;
  int dropsReplayed = 0;
  int heldFrames = 0;      // since ResetCounts, frames with the rope still in the hand
  int crossingFrames = 0;  // and with the watcher finding it across a connected one
  std::size_t allocations = 0;  // heap allocations in the frames' RunFrame

 private:
  // The sweep's band on the board: across the free rope on the left edge and the yellow rope's leg
  // below the stick of the shipped heaviest level ("31"), short of the obstacle on the right,
  // which would take the rope out of the hand.
  static constexpr float SweepLeft = -2.4f, SweepRight = 0.4f, SweepZ = -1.8f;

  static testing::GameWorldOptions Options(const ShippedLevels& shipped) {
    testing::GameWorldOptions options;
    options.levels = shipped.texts;
    options.savedLevel = shipped.heaviest;
    return options;
  }

  static engine::Vector2 ScreenOf(const nlohmann::json& point) {
    const float y = point.value("y", 0.0f);
    return testing::GameWorld::Screen({point["world"][0].get<float>(), y, point["world"][1].get<float>()});
  }

  // Plays the solution's drags up to, not including, its last drop, through the finger the tests
  // use: the same screen points the script player computes, one frame at a time.
  void PlayAllButTheLastDrop(const nlohmann::json& solution) {
    engine::Vector2 finger;
    int dropsLeft = 0;
    for (const auto& step : solution["steps"]) dropsLeft += step.contains("up") ? 1 : 0;
    double now = 0;
    double startedAt = -1;
    auto frame = [&] {
      world.engine.RunFrame(1.0f / 30.0f);
      now += 1.0 / 30.0;
    };
    for (const auto& step : solution["steps"]) {
      const double at = step.value("at", 0.0);
      if (step.contains("tap")) {
        startedAt = at;  // the world has started the level already
        continue;
      }
      while (now + 1e-6 < at - startedAt) frame();
      if (step.contains("down")) {
        finger = ScreenOf(step["down"]);
        engine::Input::PressPointer(finger);
      } else if (step.contains("move")) {
        const engine::Vector2 from = finger;
        const engine::Vector2 to = ScreenOf(step["move"]);
        const int frames = std::max(1, static_cast<int>(std::lround(step.value("over", 0.0) * 30)));
        for (int i = 1; i <= frames; ++i) {
          finger = from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames));
          engine::Input::MovePointer(finger);
          frame();
        }
      } else if (step.contains("up")) {
        if (dropsLeft == 1) return;  // the last pin stays in the hand
        engine::Input::ReleasePointer(finger);
        --dropsLeft;
        ++dropsReplayed;
      }
    }
  }

  int _frame = 0;
};

}  // namespace tethline::bench
