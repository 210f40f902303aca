#include "save/DataManager.h"

#include <climits>

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/services/Haptics.h"
#include "save/JsonSaveSystem.h"

namespace tethline {
namespace {
const std::string Key(Constants::GameDataKey);
}  // namespace

DataManager::~DataManager() = default;

void DataManager::Initialize() {
  _saveSystem = std::make_unique<JsonSaveSystem>();
  LoadData();
  // Subscribed after loading, so a completed level is written into the loaded record and not
  // replaced by it.
  GameManager::Instance->CompletedAction.AddListener(this, &DataManager::OnLevelCompleted);
  _listening = true;
}

void DataManager::LoadData() {
  engine::StoredSettings& stored = engine::Engine::Get().Settings();
  if (stored.HasKey(Key)) {
    tethline::GameData read;
    std::string mended;
    std::string error = "it is a number, not a record";
    const std::string text = stored.GetString(Key, "\x01");
    if (text != "\x01" && tethline::GameData::ReadMending(text, read, mended, error)) {
      // A record that reads but holds values the game cannot count on (hand-edited or damaged):
      // the good fields are kept, the bad ones mended, and the record as stored is kept aside.
      if (!mended.empty() || !read.FieldsBeyondLimits().empty()) {
        const std::string beyond = read.FieldsBeyondLimits();
        if (!beyond.empty()) mended += (mended.empty() ? "" : ", ") + beyond;
        const std::string kept = KeepUnreadableRecord();
        read = read.WithinLimits();
        engine::Log::Warning("The save record holds values the game cannot use (" + mended +
                             "); they were mended, the rest kept, and the record as stored was kept under \"" + kept +
                             "\".");
      }
      _gameData = read;
      SetHaptic(_gameData.isHapticOn);
      engine::Log::Info("Data is loaded successfully.");
      return;
    }
    const std::string kept = KeepUnreadableRecord();
    engine::Log::Error("Data cannot be loaded. The save record cannot be read (" + error + "); it was kept under \"" +
                       kept + "\" and the game starts from a new one.");
  }
  _gameData = tethline::GameData::FirstLaunch();
  SaveData();
}

std::string DataManager::KeepUnreadableRecord() {
  // Copies whatever the key holds, of whatever kind, to a key of its own before the record is
  // replaced. An earlier unreadable record already kept there is not overwritten.
  engine::StoredSettings& stored = engine::Engine::Get().Settings();
  std::string target = UnreadableKey;
  // The odd fallback stands for "no text here": getting it back means the key holds a number
  // instead.
  const std::string text = stored.GetString(Key, "\x01");
  // Tries the plain key, then the same with _2, _3 and so on, until one is free or already holds
  // this very text. The same bad text met twice therefore takes up one key, not two.
  for (int n = 2; stored.HasKey(target) && stored.GetString(target) != text; ++n) {
    target = std::string(UnreadableKey) + "_" + std::to_string(n);
  }
  if (text != "\x01") {
    stored.SetString(target, text);
  } else if (stored.GetInt(Key, INT_MIN) == stored.GetInt(Key, INT_MAX)) {
    // The test above asks with two different fallbacks; equal answers can only come from a stored
    // integer. Anything else is copied as a float.
    stored.SetInt(target, stored.GetInt(Key));
  } else {
    stored.SetFloat(target, stored.GetFloat(Key));
  }
  return target;
}

void DataManager::SaveData() {
  if (!_saveSystem->Save(Key, _gameData)) {
    engine::Log::Warning("Data cannot be saved.");
    return;
  }
  // The settings file takes the record at the end of the frame. While it cannot (a full or
  // read-only folder, a folder another game holds) the settings have said so once, and nothing
  // here claims otherwise.
  if (!engine::Engine::Get().Settings().WritesFailing()) engine::Log::Info("Data is saved successfully.");
}

void DataManager::SetHaptic(bool isOn) {
  engine::Haptics::SetOn(isOn);
  _gameData.isHapticOn = isOn;
  SaveData();
}

void DataManager::SetSound(bool isOn) {
  _gameData.isSoundOn = isOn;
  SaveData();
}

void DataManager::UpdateMoneyCount(int currentMoneyCount) {
  _gameData.currentMoney = currentMoneyCount;
  SaveData();
}

void DataManager::SetTutorialEnd(TutorialManager::TutorialType type) {
  switch (type) {
    case TutorialManager::TutorialType::RopeLineCutting: _gameData.ropeLineCuttingTutorialEnd = true; break;
    case TutorialManager::TutorialType::RopeRopeCutting: _gameData.ropeRopeCuttingTutorialEnd = true; break;
    case TutorialManager::TutorialType::Obstacle: _gameData.obstacleTutorialEnd = true; break;
    default: break;
  }
  SaveData();
}

void DataManager::OnLevelCompleted(int level) {
  // The record names the level to play next: completing level 4 stores 5.
  _gameData.currentLevelNumber = level + 1;
  SaveData();
}

void DataManager::OnDestroy() {
  // There is no save system if Initialize never ran, and then nothing to save.
  if (_saveSystem) SaveData();
  if (_listening && GameManager::Instance) {
    GameManager::Instance->CompletedAction.RemoveListener(this, &DataManager::OnLevelCompleted);
  }
}

}  // namespace tethline
