// The in-game panel in the real game scene: the restart button, and a quick continue after a win
// that must not lose the panel to the fade-out started at the level end.
#include "ui/InGameUI.h"

#include <gtest/gtest.h>

#include "flow/MainStateMachine.h"
#include "flow/UIStateMachine.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "support/GameWorld.h"
#include "support/PanelProbe.h"

namespace tethline {
namespace {

using engine::AnalyticsEvent;
using testing::GameWorld;
using testing::GameWorldOptions;
using testing::IsFullyShown;
using testing::IsUp;
using testing::Tap;
using Entry = engine::RecordingAnalytics::Entry;

constexpr const char* RestartButton = "Canvas/InGameUI/RestartButton";

GameWorldOptions Saved(int index) {
  GameWorldOptions options;
  options.savedLevel = index;
  return options;
}

TEST(InGameUITest, TheRestartButtonReplaysAtOnceAndNoFadeOutFollows) {
  engine::LogCapture quiet;
  GameWorld world(Saved(6));
  world.Frames(4);
  Tap(world.engine, "Canvas/StartUI/StartButton");
  const std::size_t reports = world.analytics->entries.size();

  Tap(world.engine, RestartButton);
  EXPECT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::InGame);
  EXPECT_EQ(world.hub->mainStateMachine->GetCurrentState(), MainState::Game);
  EXPECT_EQ(world.analytics->entries.size(), reports + 1);
  EXPECT_EQ(world.analytics->entries.back(), (Entry{AnalyticsEvent::LevelStarted, 7}));
  EXPECT_FALSE(IsUp(testing::StartPanel));
  EXPECT_FALSE(IsUp(testing::EndPanel));
  EXPECT_TRUE(IsFullyShown(testing::InGamePanel));
  world.Seconds(3.0f);
  EXPECT_TRUE(IsFullyShown(testing::InGamePanel));
}

TEST(InGameUITest, AQuickContinueAfterAWinKeepsThePanelOfTheNextLevel) {
  engine::LogCapture quiet;
  GameWorld world;
  world.Frames(4);
  Tap(world.engine, "Canvas/StartUI/StartButton");
  testing::PressKeyOnce(world.engine, engine::KeyCode::F);
  const double endedAt = world.engine.Clock().unscaledTime;
  // As soon as the win panel takes taps (1.5 s), on to the next level's start screen and play:
  // the panel is shown again while the fade-out from the level end is still running.
  world.Frames(46);
  Tap(world.engine, "Canvas/EndUI/LevelCompletedUI/TapToContinueButton");
  ASSERT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::Start);
  world.Frames(4);
  Tap(world.engine, "Canvas/StartUI/StartButton");
  ASSERT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::InGame);
  ASSERT_LT(world.engine.Clock().unscaledTime - endedAt, 1.9);  // before the fade-out would end

  world.Seconds(2.0f);
  EXPECT_TRUE(IsFullyShown(testing::InGamePanel));
  Tap(world.engine, RestartButton);  // and its button still works
  EXPECT_EQ(world.analytics->entries.back(), (Entry{AnalyticsEvent::LevelStarted, 2}));
  EXPECT_TRUE(IsFullyShown(testing::InGamePanel));
}

}  // namespace
}  // namespace tethline
