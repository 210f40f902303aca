#pragma once
// The game's one door to the analytics service: level started, completed and failed, each with
// the level's 1-based number (the parameter keeps its historical name).

#include "platform/scene/Component.h"

namespace tethline {

class AnalyticsManager final : public engine::Component {
 public:
  void Initialize() {}  // the service needs no start-up call from the game
  void LevelStarted(int levelIndex);
  void LevelCompleted(int levelIndex);
  void LevelFailed(int levelIndex);
  void LevelRestarted(int) {}  // a restart is not reported on its own
};

}  // namespace tethline
