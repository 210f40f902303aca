#pragma once
// A fresh folder under the system temp folder, removed with everything in it when it goes, even
// where a test took away the owner's rights to enter or write a folder inside it. The name holds
// the process id, a count of the folders the process made and a label (by default the program's
// name), so parallel runs and several folders of one test do not meet. Benchmarks use it too, so
// it needs nothing of GoogleTest.

#include <unistd.h>

#include <atomic>
#include <cerrno>  // program_invocation_short_name
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

class TempFolder {
 public:
  TempFolder() : TempFolder(program_invocation_short_name) {}
  explicit TempFolder(std::string_view label) {
    static std::atomic<int> made{0};
    std::string name = "tethline-" + std::to_string(::getpid()) + "-" + std::to_string(made++) + "-";
    name += label;
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    _path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    GiveBackRights(_path);
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  // The owner may enter, list and write every folder below `folder` again (links are not followed).
  static void GiveBackRights(const std::filesystem::path& folder) {
    std::error_code ignored;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored))) return;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) GiveBackRights(entry.path());
  }

  std::filesystem::path _path;
};

}  // namespace engine
