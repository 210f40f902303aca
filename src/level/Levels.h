#pragma once
// The level catalogue: the 30 level files by name, in play order, loaded as text resources
// "Levels/<name>", and the reading of one level from text.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/EditorLevel.h"

namespace tethline {

class Levels {
 public:
  // The names in play order: index (0-based level number) -> file name. There is no "26".
  static constexpr std::array<std::string_view, 30> CatalogueNames{
      "1",  "2",  "3",  "4",  "5",  "6",  "11", "7",  "8",  "9",  "10", "12", "21", "13", "14",
      "15", "16", "17", "18", "19", "20", "22", "23", "24", "25", "27", "28", "29", "30", "31"};

  std::vector<std::string> levels;  // level texts kept for the editing tool; the game does not read them
  int loopLevelStart = 0;           // read by nothing
  int targetIndex = 0;              // the editing tool's inserter
  std::string levelTextAsset;

  // All 30 files in catalogue order. A file that is missing or cannot make a board is reported
  // in one error line naming it and the reason (and nothing else: no warning above it), and the
  // result is nullopt: the installation is damaged.
  std::optional<std::vector<EditorLevel>> GetLevels();
  // One level from text; nullopt with one error line when it cannot make a board.
  std::optional<EditorLevel> GetTestLevel(std::string_view data) const;
  void SetPosition();  // the editing tool: inserts levelTextAsset into levels at targetIndex

 private:
  std::array<std::string, 30> _levelNames;
};

}  // namespace tethline
