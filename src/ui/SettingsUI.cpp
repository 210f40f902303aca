/*
 * Drives the settings panel: Show refreshes both icons before the panel appears, and each switch
 * button changes its setting first and then redraws its icon from the result. Closing goes through
 * the interface state machine, which does the hiding.
 */
#include "ui/SettingsUI.h"

#include "effects/SoundSwitch.h"
#include "flow/GameManager.h"
#include "flow/UIStateMachine.h"
#include "platform/ui/Image.h"
#include "save/DataManager.h"
#include "utils/CanvasHelper.h"

namespace tethline {

void SettingsUI::ShowHaptic(bool isOn) {
  if (imgHaptic) imgHaptic->sprite = sprHaptic[isOn ? 1 : 0];
}

void SettingsUI::ShowSound(bool isOn) {
  if (imgSound) imgSound->sprite = sprSound[isOn ? 1 : 0];
}

void SettingsUI::Show(float) {
  const GameData data = GameManager::Instance->dataManager->GameData();
  ShowHaptic(data.isHapticOn);
  ShowSound(SoundSwitch::IsOn());
  CanvasHelper::Show(Group());
}

void SettingsUI::Hide() { CanvasHelper::Hide(Group()); }

void SettingsUI::OnPressedCloseButton() { GameManager::Instance->uIStateMachine->SetStateWithKey(UIState::Start); }

void SettingsUI::OnPressedHapticButton() {
  DataManager& data = *GameManager::Instance->dataManager;
  data.SetHaptic(!data.GameData().isHapticOn);
  // Reads the flag back after setting it, so the icon follows the record.
  ShowHaptic(data.GameData().isHapticOn);
}

void SettingsUI::OnPressedSoundButton() { ShowSound(SoundSwitch::Toggle()); }

}  // namespace tethline
