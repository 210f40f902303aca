#pragma once
// The program's options, read from its arguments. Parsing is a pure function so the rules can be
// tested without running anything.
//
//   Parse(args)    the arguments after the program name; on failure `error` says which one and why
//   Usage()        the help text, one option a line
//   dataDir, editor, headless, script, seconds, screenshot, size, help   what was given (unset:
//                  not given)

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct CommandLineResult;

struct CommandLine {
  struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
  };

  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> editor;  // a level file to open in the level editor
  bool headless = false;
  std::optional<std::filesystem::path> script;
  std::optional<float> seconds;  // game seconds, >= 0
  std::optional<std::filesystem::path> screenshot;
  std::optional<Size> size;  // the game screen in pixels
  bool help = false;

  static CommandLineResult Parse(std::span<const std::string_view> args);
  static CommandLineResult Parse(int argc, const char* const* argv);  // skips argv[0]
  static std::string Usage();

  // Screens larger than this are refused: a screenshot must fit in memory and in a texture.
  static constexpr int MaxScreenSide = 8192;
};

struct CommandLineResult {
  CommandLine options;
  std::string error;  // empty on success
  bool Ok() const { return error.empty(); }
};

}  // namespace engine
