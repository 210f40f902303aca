/*
 * Forwards the three level events straight to the static analytics service, keeping no state and
 * passing the number on unchanged.
 */
#include "flow/AnalyticsManager.h"

#include "platform/services/Analytics.h"

namespace tethline {

void AnalyticsManager::LevelStarted(int levelIndex) { engine::Analytics::LevelStarted(levelIndex); }
void AnalyticsManager::LevelCompleted(int levelIndex) { engine::Analytics::LevelCompleted(levelIndex); }
void AnalyticsManager::LevelFailed(int levelIndex) { engine::Analytics::LevelFailed(levelIndex); }

}  // namespace tethline
