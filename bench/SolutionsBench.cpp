// The peak resident memory of headless play without drawing: the 30 shipped solutions played one
// after another in this process, each through the program's scripted mode into the real game,
// from a save record at its level, as the solutions test plays them (without its referee).
//
// Counters: peak_MB (the process's peak resident memory after the 30), peak_before_MB (its peak
// when they started; where it equals peak_MB an earlier benchmark set the figure, so measure this
// one on its own), won (levels whose save record moved on to the next level).
//   build/release/bench/tethline_bench --benchmark_filter=SolutionsPeakMemory
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "flow/Constants.h"
#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/settings/StoredSettings.h"
#include "program/TethlineGame.h"
#include "save/GameData.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::StoredSettings;

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

bool StoreSaveRecord(const fs::path& dataFolder, int level) {
  fs::create_directories(dataFolder);
  StoredSettings settings(dataFolder / "prefs.json");
  tethline::GameData record = tethline::GameData::FirstLaunch();
  record.currentLevelNumber = level;
  settings.SetString(tethline::Constants::GameDataKey, engine::json::ToText(record));
  return settings.Save();
}

int SavedLevel(const fs::path& dataFolder) {
  const StoredSettings settings(dataFolder / "prefs.json");
  tethline::GameData record;
  return engine::json::TryFromText(settings.GetString(tethline::Constants::GameDataKey), record)
             ? record.currentLevelNumber
             : -1;
}

// The level at catalogue index `index` played by its solution; whether it was won.
bool PlayedAndWon(int index, const fs::path& dataFolder) {
  if (!StoreSaveRecord(dataFolder, index)) return false;
  const std::string name(tethline::Levels::CatalogueNames[static_cast<std::size_t>(index)]);
  engine::CommandLine options;
  options.headless = true;
  options.dataDir = dataFolder;
  options.script = engine::Resources::AssetPath("Solutions/" + name + ".json");
  const engine::App::Game game = engine::TethlineGame();
  engine::App app(options);
  app.Plug(game);
  return app.Run(game.scenes) == 0 && SavedLevel(dataFolder) == index + 1;
}

void BM_SolutionsPeakMemory(benchmark::State& state) {
  engine::LogCapture quiet;
  const double before = PeakMegabytes();
  int won = 0;
  for (auto _ : state) {
    const engine::TempFolder folder("bench-solutions");
    won = 0;
    for (int index = 0; index < static_cast<int>(tethline::Levels::CatalogueNames.size()); ++index) {
      won += PlayedAndWon(index, folder / ("data" + std::to_string(index))) ? 1 : 0;
    }
  }
  state.counters["peak_MB"] = PeakMegabytes();
  state.counters["peak_before_MB"] = before;
  state.counters["won"] = won;
  if (won != static_cast<int>(tethline::Levels::CatalogueNames.size())) state.SkipWithError("a solution did not win");
}

}  // namespace

BENCHMARK(BM_SolutionsPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);
