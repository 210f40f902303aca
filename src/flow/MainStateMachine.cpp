/*
 * Follows the hub's events through the phases: StartAction enters Game and EndAction enters
 * Finish, while the hub itself asks for Start at level set-up. Of the three states, Game alone
 * takes frames and physics steps. The hub's Instance must be set before initialisation, which
 * subscribes to it and builds the states.
 */
#include "flow/MainStateMachine.h"

#include "flow/GameManager.h"
#include "flow/TimeManager.h"
#include "game/GameController.h"
#include "game/RopeManager.h"
#include "platform/scene/Scene.h"

namespace tethline {

PlayGameState::PlayGameState(MainState key, MainState nextStateKey)
    : BaseState(key), _timeManager(GameManager::Instance->timeManager) {
  NextStateKey = nextStateKey;
}

// Looked up anew at each entry and dropped on exit, so the reference lasts no longer than the
// phase.
void PlayGameState::OnEnter() { _controller = engine::FindObjectOfType<GameController>(); }

void PlayGameState::OnExit() { _controller = nullptr; }

void PlayGameState::OnUpdate() {
  if (_controller) _controller->OnUpdate();
  // Comes last because it may end the level, which leaves this state and clears _controller in the
  // middle of the frame.
  _timeManager->ProcessTime();
}

void PlayGameState::OnFixedUpdate() { GameManager::Instance->ropeManager->OnFixedUpdate(); }

MainStateMachine::~MainStateMachine() = default;

void MainStateMachine::Init() {
  GameManager& hub = *GameManager::Instance;
  hub.EndAction.AddListener(this, &MainStateMachine::OnLevelEnd);
  hub.StartAction.AddListener(this, &MainStateMachine::OnLevelStart);
}

void MainStateMachine::SetStates() {
  States.emplace(MainState::Start, std::make_unique<StartGameState>(MainState::Start, MainState::Game));
  States.emplace(MainState::Game, std::make_unique<PlayGameState>(MainState::Game, MainState::Finish));
  States.emplace(MainState::Finish, std::make_unique<FinishGameState>(MainState::Finish, MainState::Start));
  // The hub's first set-up asks for Start again, which then changes nothing.
  SetStateWithKey(MainState::Start);
}

void MainStateMachine::OnLevelStart() { SetStateWithKey(MainState::Game); }

void MainStateMachine::OnLevelEnd(bool) { SetStateWithKey(MainState::Finish); }

}  // namespace tethline
