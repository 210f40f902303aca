#pragma once
// The heaviest shipped level (the most ropes, then the most pieces) in the real game scene, its
// solution played up to the last drop, and the last rope held and dragged round a loop across a
// connected one: the frame the game works hardest in. The frame and render benchmarks share it.
// A rope kept across another turns red and leaves the hand after 3 s; the finger then lets go,
// and once the pin has flown home it picks the pin up again and drags it back across, as a
// player who keeps trying would. Most frames have the held rope crossing; the watcher's passes,
// the red ropes and the knock-outs are all in them.
//
//   HeaviestLevelDrag drag;   reads the shipped levels, builds the world, replays, warms up;
//                             drag.error is non-empty when that could not be done
//   drag.Sweep()              one frame of the drag: the finger moves (or lets go, or picks the
//                             pin up), engine.RunFrame(1/30 s)
//   drag.ResetCounts()        heldFrames, crossingFrames, knockOuts and allocations from zero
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
    // The replay left the pin in the hand over its hole at the bottom: off the hole, let go, and
    // the drag starts from its home.
    const engine::Vector2 from = _finger;
    const engine::Vector2 to = testing::GameWorld::FingerFor(-1.6f, -3.4f);
    for (int i = 1; i <= 10; ++i) {
      _finger = from + (to - from) * (static_cast<float>(i) / 10.0f);
      engine::Input::MovePointer(_finger);
      world.engine.RunFrame(1.0f / 30.0f);
    }
    engine::Input::ReleasePointer(_finger);
    _phase = Phase::Waiting;
    for (int i = 0; i < 4 * SweepFrames; ++i) Sweep();  // warm-up: a few knock-outs
    ResetCounts();
  }

  void Sweep() {
    const bool inHand = world.hub->ropeManager->GetCurrentRope() == held;
    switch (_phase) {
      case Phase::Dragging:
        if (!inHand) {  // knocked out of the hand
          engine::Input::ReleasePointer(_finger);
          ++knockOuts;
          _phase = Phase::Waiting;
          _phaseFrame = 0;
          break;
        }
        _finger = FingerAt(_phaseFrame++);
        engine::Input::MovePointer(_finger);
        break;
      case Phase::Waiting:
        if (++_phaseFrame < WaitFrames) break;
        // The pin lies home by its source hole again: pick it up there.
        _pickedAt = held->GetActivePin()->GetTransform().Position();
        _finger = testing::GameWorld::Screen(_pickedAt);
        engine::Input::PressPointer(_finger);
        _phase = Phase::Dragging;
        _phaseFrame = 0;
        break;
    }
    // The frame's own allocations only: a timing loop's bookkeeping allocates now and then.
    const std::size_t before = CountsAllocations() ? tethline_bench_heap_allocations() : 0;
    world.engine.RunFrame(1.0f / 30.0f);
    allocations += CountsAllocations() ? tethline_bench_heap_allocations() - before : 0;
    heldFrames += world.hub->ropeManager->GetCurrentRope() == held ? 1 : 0;
    crossingFrames += held->Collided() ? 1 : 0;
  }

  void ResetCounts() {
    heldFrames = crossingFrames = knockOuts = 0;
    allocations = 0;
  }
  static bool CountsAllocations() { return tethline_bench_heap_allocations != nullptr; }

  // About one round: picked up, dragged across, knocked out, flown home.
  static constexpr int SweepFrames = 120;

  ShippedLevels shipped;
  testing::GameWorld world;
  std::string error;
  TethlinePoint* held = nullptr;
  int connected = 0;
  int dropsReplayed = 0;
  int heldFrames = 0;      // since ResetCounts, frames with the rope still in the hand
  int crossingFrames = 0;  // and with the watcher finding it across a connected one
  int knockOuts = 0;       // times it left the hand
  std::size_t allocations = 0;  // heap allocations in the frames' RunFrame

 private:
  // The drag on the board of the shipped heaviest level ("31"): the held rope's pin goes from
  // its home by the hole at the top left over to the right of the leg the yellow rope takes from
  // its hole at the top right down to the pole, so the held rope crosses that leg, and round a
  // loop there, clear of the obstacle below it and of the ropes' ends, until it is knocked out.
  struct Point {
    float x, z;
  };
  static constexpr Point Loop[] = {{0.8f, 0.7f}, {1.5f, 0.9f}, {1.5f, 1.9f}, {1.2f, 1.3f}};
  static constexpr int LegFrames = 15;   // 0.5 s from one point to the next
  static constexpr int WaitFrames = 12;  // after a knock-out, till the pin is home

  engine::Vector2 FingerAt(int frame) const {
    Point a{_pickedAt.x, _pickedAt.z};
    const int leg = frame / LegFrames;
    Point b = Loop[0];
    if (leg > 0) {
      a = Loop[(leg - 1) % 4];
      b = Loop[leg % 4];
    }
    const float t = static_cast<float>(frame % LegFrames + 1) / LegFrames;
    return testing::GameWorld::FingerFor(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t);
  }

  enum class Phase { Dragging, Waiting };
  Phase _phase = Phase::Waiting;
  int _phaseFrame = 0;
  engine::Vector3 _pickedAt;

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
    engine::Vector2& finger = _finger;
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

  engine::Vector2 _finger;
};

}  // namespace tethline::bench
