/*
 * Turns a relative resource name into a file under one shared root folder and, for text, reads it.
 * Names pass through Refusal before being joined to the root, so a name with ".." or a leading
 * slash never reaches the disk. The LoadText that takes a reason does the work without logging;
 * the other one wraps it and picks the log level. The root is one process-wide value that each
 * call reads afresh, so SetRoot affects later calls only.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/files/Files.h"

namespace engine {
namespace {

#ifdef TETHLINE_ASSET_DIR
constexpr const char* DefaultRoot = TETHLINE_ASSET_DIR;
#else
// A relative root, so files are looked up from the process's working directory.
constexpr const char* DefaultRoot = "assets";
#endif

// A function-local static is built on first use, so the root is ready even for a caller that runs
// during static initialisation.
std::filesystem::path& RootStorage() {
  static std::filesystem::path root = DefaultRoot;
  return root;
}

// The reason the path is refused, or nullptr when it is a plain relative path of names.
const char* Refusal(std::string_view path) {
  if (path.empty()) return "it is empty";
  if (path.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (path.find('\\') != std::string_view::npos) return "it holds a backslash";
  if (path.front() == '/') return "it is absolute";
  std::size_t start = 0;
  // The bound includes path.size() so that a trailing slash is caught: "Levels/" leaves start at
  // 7, equal to the size, and the last name comes out empty.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    if (name.empty()) return "it has an empty name";
    if (name == "." || name == "..") return "it has a '.' or '..' name";
    start = end + 1;
  }
  return nullptr;
}

// For the log: NUL bytes would cut the line short.
std::string Printable(std::string_view path) {
  std::string text(path);
  for (char& c : text) {
    if (c == '\0') c = '?';
  }
  return text;
}

bool Accepted(std::string_view path) {
  if (const char* reason = Refusal(path)) {
    Log::Error("Resource path '" + Printable(path) + "' refused: " + reason + ".");
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view path) {
  std::string reason;
  std::optional<std::string> text = LoadText(path, reason);
  if (!text) {
    // A refused path is a bug in the caller; a missing or unreadable file is the installation's.
    if (Refusal(path) != nullptr) {
      Log::Error(reason);
    } else {
      Log::Warning(reason);
    }
  }
  return text;
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::string& reason) {
  if (const char* refusal = Refusal(path)) {
    reason = "Resource path '" + Printable(path) + "' refused: " + refusal + ".";
    return std::nullopt;
  }
  const std::filesystem::path base = Root() / std::filesystem::path(path);
  // Extensions are appended to the string, not swapped in, so a dot in the name survives:
  // "Levels/1.5" tries "1.5.json" first.
  const std::filesystem::path candidates[] = {base.string() + ".json", base.string() + ".txt", base};
  for (const auto& file : candidates) {
    std::string text;
    std::string why;
    switch (files::ReadRegularFile(file, MaxTextBytes, text, why)) {
      case files::Read::Ok: return text;
      case files::Read::Missing: continue;
      // Only a missing file moves on to the next candidate; one that exists but cannot be read
      // ends the search, so a broken .json is not hidden by a .txt beside it.
      case files::Read::Failed: reason = "Resource file '" + file.string() + "' cannot be read: " + why + "."; return std::nullopt;
    }
  }
  reason = "Resource '" + std::string(path) + "' not found: no file '" + base.string() + "' (.json, .txt or as given).";
  return std::nullopt;
}

std::filesystem::path Resources::AssetPath(std::string_view relative) {
  if (!Accepted(relative)) return {};
  return Root() / std::filesystem::path(relative);
}

const std::filesystem::path& Resources::Root() { return RootStorage(); }

void Resources::SetRoot(std::filesystem::path root) { RootStorage() = std::move(root); }

}  // namespace engine
