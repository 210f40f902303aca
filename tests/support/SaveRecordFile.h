#pragma once
// Test support: the save record as it lies in a data folder's prefs.json, written before a run
// of the program and read back after it.
//
//   StoreSaveRecord(folder, record)   writes `record` under the save record's key; false when the
//                                     file cannot be written (the folder is made if it is missing)
//   ReadSaveRecord(folder)            the record stored there, or none when it does not read

#include <filesystem>
#include <optional>

#include "flow/Constants.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/settings/StoredSettings.h"
#include "save/GameData.h"

namespace tethline::testing {

inline std::filesystem::path PrefsFile(const std::filesystem::path& dataFolder) { return dataFolder / "prefs.json"; }

inline bool StoreSaveRecord(const std::filesystem::path& dataFolder, const GameData& record) {
  std::filesystem::create_directories(dataFolder);
  engine::LogCapture quiet;  // a new file is no news
  engine::StoredSettings settings(PrefsFile(dataFolder));
  settings.SetString(Constants::GameDataKey, engine::json::ToText(record));
  return settings.Save();
}

inline std::optional<GameData> ReadSaveRecord(const std::filesystem::path& dataFolder) {
  engine::StoredSettings settings(PrefsFile(dataFolder));
  GameData record;
  if (!engine::json::TryFromText(settings.GetString(Constants::GameDataKey), record)) return std::nullopt;
  return record;
}

}  // namespace tethline::testing
