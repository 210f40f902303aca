#pragma once
// Constants of the level-editing tool: its mode identifiers and where the level files live in the
// project. Nothing in the game reads them.

#include <string_view>

namespace tethline {

struct EditorConstants {
  static constexpr int REMOVE_TOOL_ID = 0;  // the tool's remove mode
  static constexpr int PAINT_TOOL_ID = 1;   // the tool's paint mode
  static constexpr int FREE_TOOL_ID = 2;    // the tool's free mode
  // The project folder of the level files, from the project root; the game loads each of them as
  // the resource "Levels/" + name.
  static constexpr std::string_view LEVELS_PATH = "assets/Levels/";
  static constexpr std::string_view LevelsFolderName = "Levels";
  static constexpr std::string_view FolderSlash = "/";
};

}  // namespace tethline
