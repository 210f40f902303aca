// The stored settings at sizes far beyond the game's own few keys, up to what the file-size cap
// lets a hand-edited or hostile prefs.json hold (about 700,000 keys in 16 MiB): one save after
// one change, and one load. Both should grow with the file's size, not its square. The file is
// written to the system temp folder, so a save's time includes its flush to disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/settings/StoredSettings.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using engine::StoredSettings;

// A settings file of `keys` int entries, made once per size.
class SettingsFile {
 public:
  explicit SettingsFile(int keys) : _folder("bench-settings-" + std::to_string(keys)) {
    engine::LogCapture quiet;
    StoredSettings settings(File());
    for (int i = 0; i < keys; ++i) settings.SetInt("key" + std::to_string(i), i);
    settings.Save();
  }
  fs::path File() const { return _folder / "prefs.json"; }

 private:
  engine::TempFolder _folder;
};

void BM_SettingsSaveAfterOneChange(benchmark::State& state) {
  const SettingsFile made(static_cast<int>(state.range(0)));
  engine::LogCapture quiet;
  StoredSettings settings(made.File());
  int value = 0;
  for (auto _ : state) {
    settings.SetInt("key0", ++value);
    if (!settings.Save()) state.SkipWithError("the save failed");
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(made.File())));
}
BENCHMARK(BM_SettingsSaveAfterOneChange)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(700'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SettingsLoad(benchmark::State& state) {
  const SettingsFile made(static_cast<int>(state.range(0)));
  engine::LogCapture quiet;
  for (auto _ : state) {
    StoredSettings settings(made.File());
    benchmark::DoNotOptimize(settings.GetInt("key1"));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsLoad)->Arg(10'000)->Arg(100'000)->Arg(700'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
