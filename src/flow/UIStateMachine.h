#pragma once
// Which screen panel is up: the start screen, the in-game panel, the level-end panel or the
// settings panel. Follows the level events, the hub's set-up and the settings buttons; each state
// shows its panel when entered and hides it when left.

#include "flow/StateManager.h"
#include "platform/core/Object.h"

namespace tethline {

class StartUI;
class InGameUI;
class EndUI;
class SettingsUI;

enum class UIState : int { Start = 0, InGame = 1, LevelEnd = 2, Settings = 3 };

class StartUIState final : public BaseState<UIState> {
 public:
  StartUIState(UIState key, UIState nextStateKey, engine::Ref<StartUI> startUI);
  void OnEnter() override;
  void OnExit() override;

 private:
  engine::Ref<StartUI> _startUI;
};

class InGameUIState final : public BaseState<UIState> {
 public:
  InGameUIState(UIState key, UIState nextStateKey, engine::Ref<InGameUI> inGameUI);
  void OnEnter() override;
  void OnExit() override;

 private:
  engine::Ref<InGameUI> _inGameUI;
};

class LevelEndUIState final : public BaseState<UIState> {
 public:
  LevelEndUIState(UIState key, UIState nextStateKey, engine::Ref<EndUI> endUI);
  void OnEnter() override;
  void OnExit() override;

 private:
  engine::Ref<EndUI> _endUI;
};

class SettingsUIState final : public BaseState<UIState> {
 public:
  SettingsUIState(UIState key, UIState nextStateKey, engine::Ref<SettingsUI> settingsUI);
  void OnEnter() override;
  void OnExit() override;

 private:
  engine::Ref<SettingsUI> _settingsUI;
};

class UIStateMachine final : public StateManager<UIState> {
 public:
  using UIState = tethline::UIState;
  UIStateMachine(engine::Ref<StartUI> startUI, engine::Ref<InGameUI> inGameUI, engine::Ref<EndUI> endUI,
                 engine::Ref<SettingsUI> settingsUI)
      : _startUI(startUI), _inGameUI(inGameUI), _endUI(endUI), _settingsUI(settingsUI) {}
  ~UIStateMachine() override;

 protected:
  void Init() override;
  void SetStates() override;

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);

  engine::Ref<StartUI> _startUI;
  engine::Ref<InGameUI> _inGameUI;
  engine::Ref<EndUI> _endUI;
  engine::Ref<SettingsUI> _settingsUI;
};

}  // namespace tethline
