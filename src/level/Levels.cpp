/*
 * Turns level text into level records, from the catalogue's files or from a string handed in, with
 * the same parser for both. The catalogue loads all or nothing: the first file that fails ends the
 * loop, and the levels parsed before it are dropped.
 */
#include "level/Levels.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace tethline {

std::optional<std::vector<EditorLevel>> Levels::GetLevels() {
  std::copy(CatalogueNames.begin(), CatalogueNames.end(), _levelNames.begin());
  std::vector<EditorLevel> result;
  result.reserve(_levelNames.size());
  for (const std::string& name : _levelNames) {
    const std::string path = "Levels/" + name;
    std::string reason;
    const std::optional<std::string> text = engine::Resources::LoadText(path, reason);
    if (!text) {
      engine::Log::Error("Level file \"" + path + "\" cannot be loaded: " + reason);
      return std::nullopt;
    }
    std::string error;
    std::optional<EditorLevel> level = EditorLevel::FromJson(*text, &error);
    if (!level) {
      engine::Log::Error("Level file \"" + path + "\" cannot be read: " + error);
      return std::nullopt;
    }
    result.push_back(std::move(*level));
  }
  return result;
}

std::optional<EditorLevel> Levels::GetTestLevel(std::string_view data) const {
  std::string error;
  std::optional<EditorLevel> level = EditorLevel::FromJson(data, &error);
  if (!level) engine::Log::Error("The test level cannot be read: " + error);
  return level;
}

void Levels::SetPosition() {
  // Clamped to 0..size, where size itself means append: with 3 levels, a targetIndex of 9 inserts
  // at 3 and one of -1 at 0.
  const auto at = static_cast<std::size_t>(std::clamp(targetIndex, 0, static_cast<int>(levels.size())));
  levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(at), levelTextAsset);
}

}  // namespace tethline
