#include "flow/TimeManager.h"

#include <gtest/gtest.h>

#include "flow/MainStateMachine.h"
#include "game/TethlinePoint.h"
#include "platform/core/Log.h"
#include "support/GameWorld.h"
#include "support/HubScene.h"

namespace tethline {
namespace {

using testing::HubOptions;
using testing::HubScene;

TEST(TimeManagerTest, Second2MinShowsMinutesAndSeconds) {
  // Seconds are cut, not rounded: 119.99 counts as 119, one minute and 59. Minutes are padded to
  // two digits but may grow wider, so 6000 gives "100:00".
  const struct {
    float seconds;
    const char* text;
  } cases[] = {{75.4f, "01:15"}, {60, "01:00"}, {59.9f, "00:59"}, {9.5f, "00:09"},
               {0, "00:00"},     {600, "10:00"}, {6000, "100:00"}, {119.99f, "01:59"}};
  for (const auto& c : cases) EXPECT_EQ(TimeManager::Second2Min(c.seconds), c.text) << c.seconds;
}

// Only level 0 gets the time. Other levels get 0, which means untimed.
HubOptions Timed(float seconds) {
  HubOptions options;
  options.levelTime = [seconds](int index) { return index == 0 ? seconds : 0.0f; };
  return options;
}

TEST(TimeManagerTest, ATimedLevelCountsDownFromTheFirstPick) {
  HubScene s(Timed(60));
  s.Start();
  EXPECT_EQ(s.inGameUI->TimerText(), "01:00");
  EXPECT_TRUE(s.inGameUI->IsTimerShown());
  s.hub->StartLevel();
  s.Frames(30);  // no pick yet: the clock stands
  EXPECT_EQ(s.inGameUI->TimerText(), "01:00");
  s.time->SetStarted();
  s.Frames(1);
  // One frame is enough, because anything just under 60 is cut to 59.
  EXPECT_EQ(s.inGameUI->TimerText(), "00:59");
}

TEST(TimeManagerTest, ZeroEndsTheLevelOnceAndTheLabelReadsZero) {
  HubScene s(Timed(1));
  s.Start();
  int ends = 0;
  // Starts as true, so a false afterwards can only come from the listener.
  bool won = true;
  s.hub->EndAction.AddListener([&](bool isWin) {
    ++ends;
    won = isWin;
  });
  s.hub->StartLevel();
  s.time->SetStarted();
  s.Frames(45);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(won);
  EXPECT_EQ(s.time->Timer(), 0.0f);
  EXPECT_EQ(s.inGameUI->TimerText(), "00:00");
  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Finish);
}

// Every frame of play the ropes get their look back before the countdown runs, so the frame in
// which the time runs out still gives an unmarked rope its colour before play ends.
TEST(TimeManagerTest, TheLastFrameOfTheCountdownStillGivesTheRopesTheirLookFirst) {
  engine::LogCapture quiet;
  testing::GameWorld world(testing::OneLevel(testing::Board({testing::Source(0, 3, "1"), testing::Target(0, -2.5f, "1")}, 1.0f)));
  world.Play();
  std::vector<TethlinePoint*> ropes;
  engine::Scene::Active()->FindObjectsOfType(ropes);
  ASSERT_EQ(ropes.size(), 1u);
  TethlinePoint& rope = *ropes[0];
  world.Press(testing::PinOf(rope));  // the first pick starts the countdown
  world.Release();
  for (int frame = 0; frame < 60 && world.hub->mainStateMachine->GetCurrentState() == MainState::Game; ++frame) {
    rope.CheckMaterial(false, true);  // red, though neither crossing nor touching anything
    world.Frames(1);
    EXPECT_FALSE(rope.ObstacleCollided()) << "frame " << frame;
  }
  EXPECT_EQ(world.hub->mainStateMachine->GetCurrentState(), MainState::Finish);
  EXPECT_EQ(world.hub->timeManager->Timer(), 0.0f);
}

TEST(TimeManagerTest, AnUntimedLevelHidesTheTimerAndKeepsTheOldText) {
  HubScene s(Timed(30));
  s.Start();
  s.hub->StartLevel();
  s.hub->EndLevel(true);   // the timed level 0 is won
  s.hub->RestartLevel(false);  // level 1 has no time
  EXPECT_FALSE(s.inGameUI->IsTimerShown());
  EXPECT_EQ(s.inGameUI->TimerText(), "00:30");
  s.hub->StartLevel();
  s.time->SetStarted();
  // A time of 0 must mean no limit, not a clock that has already run out.
  s.Frames(60);
  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Game);  // cannot be lost by time
}

}  // namespace
}  // namespace tethline
