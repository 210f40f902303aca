#include "effects/SoundSwitch.h"

#include <algorithm>

#include "effects/AudioManager.h"
#include "flow/GameManager.h"
#include "platform/scene/Scene.h"
#include "save/DataManager.h"

namespace tethline {
namespace {

// The hub's data manager once it holds the live record: it listens for wins from its
// initialisation on (before that it has no save system to write with).
DataManager* Record() {
  if (!GameManager::Instance) return nullptr;
  DataManager* data = GameManager::Instance->dataManager.Get();
  if (data == nullptr) return nullptr;
  const auto listeners = GameManager::Instance->CompletedAction.ListenerTargets();
  return std::find(listeners.begin(), listeners.end(), data) != listeners.end() ? data : nullptr;
}

}  // namespace

bool SoundSwitch::IsOn() { return AudioManager::StoredSoundOn(); }

void SoundSwitch::Set(bool on) {
  // The record goes first: storing "SoundOff" writes the stored settings, the record with them.
  if (DataManager* data = Record()) data->SetSound(on);
  if (AudioManager* audio = engine::FindObjectOfType<AudioManager>()) {
    audio->SwitchSound(on);
  } else {
    AudioManager::StoreSoundOn(on);
  }
}

bool SoundSwitch::Toggle() {
  const bool on = !IsOn();
  Set(on);
  return on;
}

void SoundSwitch::MatchRecord() {
  DataManager* data = Record();
  if (data == nullptr) return;
  const bool on = IsOn();
  if (data->GameData().isSoundOn != on) data->SetSound(on);
}

}  // namespace tethline
