#pragma once
// The hub of the game scene: the single instance every part reaches the managers through, the
// owner of the three level events, and the driver of a level's life (set-up, start, end with the
// bookkeeping of a win or a loss, restart). It also takes over a test level handed over by the
// level editor scene through the stored settings "TestMode" and "TestLevelData".

#include <memory>

#include "platform/core/Object.h"
#include "platform/events/Event.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace tethline {

class MainStateMachine;
class UIStateMachine;
class LevelManager;
class DataManager;
class EconomyManager;
class FXManager;
class GameSettings;
class ObjectPool;
class RopeManager;
class InputManager;
class AnalyticsManager;
class TimeManager;
class TutorialManager;

class GameManager final : public engine::Component {
 public:
  // Set in the scene; the system never changes them.
  bool testMode = false;  // an editor flag; nothing reads it
  engine::Ref<MainStateMachine> mainStateMachine;
  engine::Ref<UIStateMachine> uIStateMachine;
  engine::Ref<LevelManager> levelManager;
  engine::Ref<DataManager> dataManager;
  engine::Ref<EconomyManager> economyManager;
  engine::Ref<FXManager> fxManager;
  std::shared_ptr<GameSettings> settings;
  engine::Ref<ObjectPool> objectPool;
  engine::Ref<RopeManager> ropeManager;
  engine::Ref<InputManager> inputManager;
  engine::Ref<AnalyticsManager> analyticsManager;
  engine::Ref<TimeManager> timeManager;
  engine::Ref<TutorialManager> tutorialManager;

  // The single hub. Set at creation, never cleared; a destroyed hub tests as missing.
  static inline engine::Ref<GameManager> Instance;

  engine::Event<> StartAction;         // play of the built level begins
  engine::Event<bool> EndAction;       // the level ended (isWin); its result is booked
  engine::Event<int> CompletedAction;  // a level was won; its 0-based index

  void RestartLevel(bool fromRestartButton);  // exactly SetUpLevel(fromRestartButton)
  void StartLevel();                          // raises StartAction
  void EndLevel(bool isWin);                  // books the result, then raises EndAction

 protected:
  void Awake() override;   // the single-instance rule and the test-level take-over
  void Start() override;   // Initialize()
  void Update() override;  // the win key F

 private:
  void Initialize();
  void SetUpLevel(bool fromRestartButton);
  engine::Task<> RestartLevelAfter(float delay);
  void LevelCompleted();
  void LevelFailed();
};

}  // namespace tethline
