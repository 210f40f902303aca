// One pass of the rope-crossing watcher while a rope is held, at 500 and 2000 particles in the
// solver: the pass compares the held rope's particles with every particle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/GameController.h"
#include "game/RopeManager.h"
#include "game/TethlinePoint.h"
#include "platform/core/Log.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCursor.h"
#include "platform/rope/RopeSolver.h"
#include "support/GameWorld.h"

namespace {

using namespace tethline;
using testing::Board;
using testing::GameWorld;
using testing::Source;
using testing::Target;

void WatcherPass(benchmark::State& state, bool grid) {
  engine::LogCapture quiet;
  const int particles = static_cast<int>(state.range(0));
  std::vector<std::string> pieces;
  for (int i = 0; i < 8; ++i) pieces.push_back(Source(-2.8f + 0.8f * static_cast<float>(i), 4.0f, "1,2"));
  pieces.push_back(Target(0, -4.5f, "3"));
  testing::GameWorldOptions options;
  options.levels = {Board(pieces)};
  GameWorld world(options);
  world.Play();
  world.Seconds(1.2f);  // the ropes' first length loops are over
  std::vector<TethlinePoint*> ropes;
  engine::Scene::Active()->FindObjectsOfType(ropes);
  // Lengthen every rope so the solver holds about the wanted number of particles, and lay the ropes
  // across the board from the holes at the top to pins spread along the bottom, crossing one
  // another as ropes do in play.
  const float length = static_cast<float>(particles) / static_cast<float>(ropes.size()) * ropes[0]->GetRope()->spacing;
  for (std::size_t k = 0; k < ropes.size(); ++k) {
    TethlinePoint& rope = *ropes[k];
    const engine::Vector3 start = rope.GetTransform().Position();
    const float x = 2.8f - 0.37f * static_cast<float>(k);
    const float reach = std::sqrt(std::max(0.5f, length * length - (x - start.x) * (x - start.x)));
    rope.Pin()->GetTransform().SetPosition({x, 0.04f, start.z - std::min(reach, 8.5f)});
    rope.cursor->ChangeLength(length);
  }
  world.Seconds(1.0f);
  world.Press(ropes[0]->Pin()->GetTransform().Position());
  GameController* controller = engine::FindObjectOfType<GameController>();
  state.counters["particles"] = controller->solver->ParticleCount();
  state.counters["held"] = world.hub->ropeManager->GetCurrentRope() != nullptr;
  for (auto _ : state) grid ? controller->Pass() : controller->PassBruteForce();
  world.Release();
}

void BM_WatcherPass(benchmark::State& state) { WatcherPass(state, true); }
void BM_WatcherPassBruteForce(benchmark::State& state) { WatcherPass(state, false); }
BENCHMARK(BM_WatcherPass)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WatcherPassBruteForce)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
