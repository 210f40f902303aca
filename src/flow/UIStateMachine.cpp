/*
 * Wraps each UI panel in a state that shows it on entry and takes it away on exit. SetStates
 * builds the four states around the panel refs and enters Start. After that, the hub events
 * subscribed in Init call OnLevelStart and OnLevelEnd, which switch panels through
 * SetStateWithKey.
 */
#include "flow/UIStateMachine.h"

#include "flow/GameManager.h"
#include "save/DataManager.h"
#include "ui/EndUI.h"
#include "ui/InGameUI.h"
#include "ui/SettingsUI.h"
#include "ui/StartUI.h"

namespace tethline {

StartUIState::StartUIState(UIState key, UIState nextStateKey, engine::Ref<StartUI> startUI)
    : BaseState(key), _startUI(startUI) {
  NextStateKey = nextStateKey;
}

void StartUIState::OnEnter() {
  _startUI->Show(0);
  // The label is one above the saved number: a saved 0 shows as 1.
  _startUI->SetLevelText(GameManager::Instance->dataManager->GameData().currentLevelNumber + 1);
}

void StartUIState::OnExit() { _startUI->Hide(); }

InGameUIState::InGameUIState(UIState key, UIState nextStateKey, engine::Ref<InGameUI> inGameUI)
    : BaseState(key), _inGameUI(inGameUI) {
  NextStateKey = nextStateKey;
}

void InGameUIState::OnEnter() { _inGameUI->Show(0); }

// The hide is asked for with a delay of 1.5 seconds, so this panel can overlap the one shown next.
void InGameUIState::OnExit() { _inGameUI->HideAfterSeconds(1.5f); }

LevelEndUIState::LevelEndUIState(UIState key, UIState nextStateKey, engine::Ref<EndUI> endUI)
    : BaseState(key), _endUI(endUI) {
  NextStateKey = nextStateKey;
}

void LevelEndUIState::OnEnter() { _endUI->Show(0); }

void LevelEndUIState::OnExit() { _endUI->Hide(); }

SettingsUIState::SettingsUIState(UIState key, UIState nextStateKey, engine::Ref<SettingsUI> settingsUI)
    : BaseState(key), _settingsUI(settingsUI) {
  NextStateKey = nextStateKey;
}

void SettingsUIState::OnEnter() { _settingsUI->Show(0); }

void SettingsUIState::OnExit() { _settingsUI->Hide(); }

UIStateMachine::~UIStateMachine() = default;

void UIStateMachine::Init() {
  GameManager& hub = *GameManager::Instance;
  hub.EndAction.AddListener(this, &UIStateMachine::OnLevelEnd);
  hub.StartAction.AddListener(this, &UIStateMachine::OnLevelStart);
  // The start panel is left out here, since SetStates makes Start the current state.
  _endUI->Hide();
  _inGameUI->Hide();
  _settingsUI->Hide();
}

void UIStateMachine::SetStates() {
  States.emplace(UIState::Start, std::make_unique<StartUIState>(UIState::Start, UIState::InGame, _startUI));
  States.emplace(UIState::InGame, std::make_unique<InGameUIState>(UIState::InGame, UIState::LevelEnd, _inGameUI));
  States.emplace(UIState::LevelEnd, std::make_unique<LevelEndUIState>(UIState::LevelEnd, UIState::Start, _endUI));
  States.emplace(UIState::Settings, std::make_unique<SettingsUIState>(UIState::Settings, UIState::Start, _settingsUI));
  // Comes last, so that the states are in the table before one is entered.
  SetStateWithKey(UIState::Start);
}

void UIStateMachine::OnLevelStart() { SetStateWithKey(UIState::InGame); }

void UIStateMachine::OnLevelEnd(bool isWin) {
  // The result goes in first, so the panel has it before OnEnter shows it.
  _endUI->SetWin(isWin);
  SetStateWithKey(UIState::LevelEnd);
}

}  // namespace tethline
