// Tethline's program entry. The window, renderer and input front end are not built yet: for now
// the program reads its options, says where the player's data would live, and says plainly that
// there is nothing to play.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/settings/DataFolder.h"

namespace {

void PrintUsage() {
  std::puts(
      "usage: tethline [--data-dir DIR] [--help]\n"
      "  --data-dir DIR  keep settings and progress in DIR (default: $XDG_DATA_HOME/tethline)\n"
      "The playable front end is not built yet; this build contains the engine core only.");
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dataDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
      continue;
    }
    std::fprintf(stderr, "tethline: unknown or incomplete option '%s'\n", argv[i]);
    PrintUsage();
    return 2;
  }
  if (dataDir.empty()) dataDir = engine::DataFolder::Default();
  std::printf(
      "Tethline: the playable front end (window, drawing, input) is not built yet.\n"
      "This build contains the engine core only; ./run-tests builds and tests it.\n"
      "Progress would be kept in %s\n",
      (dataDir / "prefs.json").c_str());
  return 0;
}
