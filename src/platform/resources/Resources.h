#pragma once
// The game's assets by relative path under one assets folder: text resources (level files) now,
// paths of binary ones (fonts, sounds) for their loaders. Main thread only.
//
// Callers use:
//   Resources::LoadText("Levels/1")     <root>/Levels/1.json, else .txt, else the path as given
//   Resources::AssetPath("Fonts/a.ttf") <root>/Fonts/a.ttf, checked but not opened
//   Resources::Root(), SetRoot(folder)  the assets folder; defaults to the build's asset folder
//
// A path is a relative path of plain names separated by '/': an empty or absolute path, a "." or
// ".." or empty name, a backslash or a NUL byte is rejected with a logged error.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Resources {
 public:
  // The text of the first candidate that exists; nullopt with an error for a rejected path, or
  // with one warning naming the file when none exists or it cannot be read.
  static std::optional<std::string> LoadText(std::string_view path);
  // The same, logging nothing: on failure `reason` says why, naming the path or file, for a
  // caller that reports it in a line of its own.
  static std::optional<std::string> LoadText(std::string_view path, std::string& reason);
  // Largest text resource read; anything bigger is no asset of the game's.
  static constexpr std::size_t MaxTextBytes = 16u << 20;
  // Empty when the path is rejected.
  static std::filesystem::path AssetPath(std::string_view relative);

  static const std::filesystem::path& Root();
  static void SetRoot(std::filesystem::path root);
};

}  // namespace engine
