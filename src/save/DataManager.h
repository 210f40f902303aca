#pragma once
// Owner of the live save record: loads it at start-up (or stores the first-launch record), is its
// only writer, and stores every change at once under "GAME_DATA_KEY" (the settings file takes it
// at the end of the frame; "Data is saved successfully." is not said while that file cannot be
// written). Readers get copies.
//
// A stored record that cannot be read at all is kept under "GAME_DATA_KEY_UNREADABLE" (never
// lost), the game starts from the first-launch record and goes on; it does not quit, which would
// only fail again at every start. A record with some fields the game cannot use (of the wrong
// kind, not whole, beyond GameData's limits) keeps its other fields: the bad ones are mended one
// by one and the record as stored is kept aside the same way. Each case is one log line.

#include <memory>
#include <string>

#include "platform/scene/Component.h"
#include "save/GameData.h"
#include "save/ISaveSystem.h"
#include "tutorial/TutorialManager.h"

namespace tethline {

class DataManager final : public engine::Component {
 public:
  static constexpr const char* UnreadableKey = "GAME_DATA_KEY_UNREADABLE";

  ~DataManager() override;

  tethline::GameData GameData() const { return _gameData; }  // a copy

  void Initialize();
  void SetHaptic(bool isOn);
  void SetSound(bool isOn);
  void UpdateMoneyCount(int currentMoneyCount);
  void SetTutorialEnd(TutorialManager::TutorialType type);

 protected:
  void OnDestroy() override;  // a final save; the level listener goes

 private:
  void OnLevelCompleted(int level);
  void SaveData();
  void LoadData();
  std::string KeepUnreadableRecord();  // the key it was kept under

  tethline::GameData _gameData;
  std::unique_ptr<ISaveSystem> _saveSystem;
  bool _listening = false;
};

}  // namespace tethline
