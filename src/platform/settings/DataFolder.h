#pragma once
// Where the game keeps its own files (settings, progress) by default. The program's --data-dir
// flag overrides it; that is the front end's business.
//
// Callers use:
//   DataFolder::Default()         from the real environment
//   DataFolder::Default(lookup)   from a getenv-like function, for tests

#include <filesystem>
#include <functional>

namespace engine {

class DataFolder {
 public:
  // Returns the variable's value, or nullptr when it is not set.
  using Lookup = std::function<const char*(const char* name)>;

  // $XDG_DATA_HOME/tethline when XDG_DATA_HOME is an absolute path, else
  // $HOME/.local/share/tethline when HOME is an absolute path, else ./tethline-data with a
  // warning. Nothing is created.
  static std::filesystem::path Default();
  static std::filesystem::path Default(const Lookup& lookup);
};

}  // namespace engine
