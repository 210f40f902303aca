#include "platform/settings/DataFolder.h"

#include <cstdlib>
#include <optional>

#include "platform/core/Log.h"

namespace engine {
namespace {

// The variable as an absolute path; empty or relative values count as unset, as the XDG base
// directory rules ask.
std::optional<std::filesystem::path> AbsoluteVariable(const DataFolder::Lookup& lookup,
                                                      const char* name) {
  const char* value = lookup(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path path(value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::filesystem::path DataFolder::Default() {
  return Default([](const char* name) { return static_cast<const char*>(std::getenv(name)); });
}

std::filesystem::path DataFolder::Default(const Lookup& lookup) {
  if (const auto xdg = AbsoluteVariable(lookup, "XDG_DATA_HOME")) return *xdg / "tethline";
  if (const auto home = AbsoluteVariable(lookup, "HOME")) {
    return *home / ".local" / "share" / "tethline";
  }
  const std::filesystem::path fallback = "./tethline-data";
  Log::Warning("Neither XDG_DATA_HOME nor HOME is an absolute path; game data is kept in " +
               fallback.string() + ".");
  return fallback;
}

}  // namespace engine
