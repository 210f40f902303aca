/*
 * Starts the managers in a fixed order and takes each level from set-up to its booked result.
 * Awake runs before Start, so a handed-over test level reaches the level manager before that is
 * initialised and the first level built. First build and restart share SetUpLevel; results come in
 * through EndLevel, which books them before telling the listeners.
 */
#include "flow/GameManager.h"

#include "effects/FXManager.h"
#include "flow/AnalyticsManager.h"
#include "flow/Constants.h"
#include "flow/InputManager.h"
#include "flow/MainStateMachine.h"
#include "flow/TimeManager.h"
#include "flow/UIStateMachine.h"
#include "game/RopeManager.h"
#include "level/LevelManager.h"
#include "level/ObjectPool.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/Haptics.h"
#include "save/DataManager.h"
#include "save/EconomyManager.h"
#include "tutorial/TutorialManager.h"

namespace tethline {

void GameManager::Awake() {
  if (!Instance) {
    Instance = this;
  } else if (Instance.Get() != this) {
    engine::DestroyImmediate(*this);
  }
  // Both cases go on: the stored hand-over is read and consumed either way.
  engine::StoredSettings& stored = engine::Engine::Get().Settings();
  if (stored.GetInt(Constants::TestModeKey) == 1) {
    levelManager->SetTestLevel(stored.GetString(Constants::TestLevelDataKey));
    // Clearing the flag makes the hand-over one-time: a later load of this scene skips the stored
    // level text, which is left in place.
    stored.SetInt(Constants::TestModeKey, 0);
  }
}

void GameManager::Start() { Initialize(); }

void GameManager::Initialize() {
  dataManager->Initialize();
  economyManager->Initialize();
  objectPool->Initialize();
  inputManager->Initialize();
  mainStateMachine->Initialize();
  uIStateMachine->Initialize();
  fxManager->Initialize();
  levelManager->Initialize();
  ropeManager->Initialize();
  tutorialManager->Initialize();
  // Comes last because it drives both state machines and the level manager initialised above.
  SetUpLevel(false);
}

void GameManager::SetUpLevel(bool fromRestartButton) {
  mainStateMachine->SetStateWithKey(MainState::Start);
  uIStateMachine->SetStateWithKey(UIState::Start);
  // The level is built before its number and time are read, so analytics and the timer get the new
  // level. Index 0 is reported as level 1.
  levelManager->SetUpLevel();
  analyticsManager->LevelStarted(levelManager->CurrentLevelNo() + 1);
  timeManager->SetUpLevel(levelManager->CurrentLevel().levelTime);
  // A restart by button begins play at once; otherwise the built level waits for StartLevel.
  if (fromRestartButton) StartAction.Raise();
}

void GameManager::RestartLevel(bool fromRestartButton) { SetUpLevel(fromRestartButton); }

void GameManager::StartLevel() { StartAction.Raise(); }

void GameManager::EndLevel(bool isWin) {
  if (isWin) {
    LevelCompleted();
  } else {
    LevelFailed();
  }
  // Listeners run after the booking, so on a win they already see the level number moved on.
  EndAction.Raise(isWin);
}

engine::Task<> GameManager::RestartLevelAfter(float delay) {
  co_await engine::WaitSeconds(delay);
  SetUpLevel(false);
}

void GameManager::LevelCompleted() {
  levelManager->NextLevel();
  // NextLevel has advanced the 0-based index, which now equals the won level's 1-based number:
  // winning index 4 leaves 5, reported as 5.
  analyticsManager->LevelCompleted(levelManager->CurrentLevelNo());
  engine::Haptics::Play(engine::HapticPattern::Success);
  engine::Log::Info("Level completed.");
}

void GameManager::LevelFailed() {
  // A loss leaves the index alone, hence the + 1: failing at index 4 also reports 5.
  analyticsManager->LevelFailed(levelManager->CurrentLevelNo() + 1);
  engine::Haptics::Play(engine::HapticPattern::Failure);
  engine::Log::Info("Level failed.");
}

void GameManager::Update() {
  // The key books a win wherever the game stands, again at every press.
  if (engine::Input::GetKeyDown(engine::KeyCode::F)) EndLevel(true);
}

}  // namespace tethline
