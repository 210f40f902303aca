#pragma once
// The phase of the level being played: Start (built, behind the start screen), Game (played) and
// Finish (ended). Its Game state carries the play: every frame the game controller's colour upkeep
// and the countdown, every physics step the dragging of the held pin.

#include "flow/StateManager.h"
#include "platform/core/Object.h"

namespace tethline {

class GameController;
class TimeManager;

enum class MainState : int { Start = 0, Game = 1, Finish = 2 };

class StartGameState final : public BaseState<MainState> {
 public:
  StartGameState(MainState key, MainState nextStateKey) : BaseState(key) { NextStateKey = nextStateKey; }
  void OnEnter() override {}
  void OnExit() override {}
};

class PlayGameState final : public BaseState<MainState>, public IUpdateState, public IFixedUpdateState {
 public:
  PlayGameState(MainState key, MainState nextStateKey);
  void OnEnter() override;
  void OnExit() override;
  void OnUpdate() override;
  void OnFixedUpdate() override;

 private:
  engine::Ref<GameController> _controller;
  engine::Ref<TimeManager> _timeManager;
};

class FinishGameState final : public BaseState<MainState> {
 public:
  FinishGameState(MainState key, MainState nextStateKey) : BaseState(key) { NextStateKey = nextStateKey; }
  void OnEnter() override {}
  void OnExit() override {}
};

class MainStateMachine final : public StateManager<MainState> {
 public:
  using MainState = tethline::MainState;
  ~MainStateMachine() override;

 protected:
  void Init() override;
  void SetStates() override;

 private:
  void OnLevelStart();
  void OnLevelEnd(bool isWin);
};

}  // namespace tethline
