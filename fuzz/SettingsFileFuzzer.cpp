// The stored-settings file reader: whatever bytes prefs.json holds when the game starts. A damaged
// file gives exactly one warning line and is kept aside byte for byte; what was read survives a
// save and a load unchanged and without a warning. The file lives in a folder of the run's own,
// on /dev/shm where there is one (the writer's fsync costs nothing there).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "platform/core/Log.h"
#include "platform/settings/StoredSettings.h"

namespace {

namespace fs = std::filesystem;
using tethline::fuzz::Check;

const char* const Probe = "\x01probe";  // a key no input holds after a clean load: forces a write

// The run's folder, emptied before every input and removed at the end.
class Folder {
 public:
  Folder() {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    _path = base / ("tethline-fuzz-settings-" + std::to_string(::getpid()));
    fs::create_directories(_path);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(_path, ignored);
  }
  void Empty() const {
    for (const auto& entry : fs::directory_iterator(_path)) fs::remove_all(entry.path());
  }
  const fs::path& Path() const { return _path; }

 private:
  fs::path _path;
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the store as it stands, whether or not anything changed; the file's bytes.
std::string Rewrite(engine::StoredSettings& settings) {
  settings.SetInt(Probe, 1);
  settings.DeleteKey(Probe);
  Check(settings.Save(), "the settings could not be written");
  return ReadBytes(settings.File());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folder folder;
  folder.Empty();
  const fs::path file = folder.Path() / "prefs.json";
  const std::string_view bytes = tethline::fuzz::Bytes(data, size);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  engine::LogCapture capture;
  engine::StoredSettings settings(file);
  const auto warnings = static_cast<std::size_t>(capture.Count(engine::LogLevel::Warning));
  Check(capture.Entries().size() == warnings && warnings <= 1, "loading logged more than one warning, or something else");
  const bool damaged = warnings == 1;
  if (damaged) {
    const std::string& line = capture.Entries()[0].text;
    Check(tethline::fuzz::OneLine(line), "a warning on more than one line", line);
    Check(line.find(file.string()) != std::string::npos, "a warning that does not name the file", line);
    Check(ReadBytes(folder.Path() / "prefs.json.bad") == bytes, "the damaged file was not kept aside whole", line);
  } else {
    Check(!settings.HasUnsavedChanges(), "a clean file left changes to write");
  }

  const std::string written = Rewrite(settings);
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    Check(entry.path().filename().string().find(".tmp") == std::string::npos, "a temporary file was left behind",
          entry.path().string());
  }
  engine::LogCapture again;
  engine::StoredSettings reloaded(file);
  Check(again.Entries().empty(), "the file written after a load does not load cleanly",
        again.Entries().empty() ? written : again.Entries()[0].text);
  Check(Rewrite(reloaded) == written, "what was kept changed on its way through the file", written);
  return 0;
}
