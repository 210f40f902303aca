// The level-end panels in the real game scene: when the win and the lose panels come in, what
// their buttons lead to, and the in-game panel's fade-out beside them.
#include "ui/EndUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/MainStateMachine.h"
#include "flow/UIStateMachine.h"
#include "game/TethlinePoint.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "save/DataManager.h"
#include "support/GameWorld.h"
#include "support/PanelProbe.h"

namespace tethline {
namespace {

using engine::AnalyticsEvent;
using engine::KeyCode;
using testing::Board;
using testing::GameWorld;
using testing::GameWorldOptions;
using testing::IsFullyShown;
using testing::IsUp;
using testing::PanelGroup;
using testing::Tap;
using testing::Ui;
using Entry = engine::RecordingAnalytics::Entry;

constexpr const char* ContinueButton = "Canvas/EndUI/LevelCompletedUI/TapToContinueButton";
constexpr const char* ReplayButton = "Canvas/EndUI/LevelFailedUI/ReplayButton";
constexpr const char* BackButton = "Canvas/EndUI/LevelFailedUI/BackButton";

// The first level has one rope and a one-second limit, so letting the time run out loses it.
GameWorldOptions TimedFirstLevel() {
  GameWorldOptions options;
  options.levels = {Board({testing::Source(0, 3, "1"), testing::Target(0, -2.5f, "1")}, 1.0f)};
  return options;
}

struct Session {
  explicit Session(GameWorldOptions options = {}) : world(std::move(options)) {
    world.Frames(4);  // the start screen's fade-in
    Tap(world.engine, "Canvas/StartUI/StartButton");
  }
  UIState UiNow() const { return world.hub->uIStateMachine->GetCurrentState(); }
  MainState MainNow() const { return world.hub->mainStateMachine->GetCurrentState(); }

  void Win() { testing::PressKeyOnce(world.engine, KeyCode::F); }
  // Picks the rope (which starts the countdown), lets go, and runs until the level is lost.
  void LoseByTime() {
    std::vector<TethlinePoint*> ropes;
    engine::Scene::Active()->FindObjectsOfType(ropes);
    ASSERT_EQ(ropes.size(), 1u);
    world.Press(ropes[0]->Pin()->GetTransform().Position());
    world.Release();
    for (int i = 0; i < 90 && UiNow() != UIState::LevelEnd; ++i) world.Frames(1);
    ASSERT_EQ(UiNow(), UIState::LevelEnd);
    ASSERT_FALSE(Ui<EndUI>(testing::EndPanel).IsWin());
  }

  // Drags the level's one rope into its hole and runs until the win is booked.
  void WinByDragging() {
    std::vector<TethlinePoint*> ropes;
    engine::Scene::Active()->FindObjectsOfType(ropes);
    ASSERT_EQ(ropes.size(), 1u);
    world.Move(ropes[0]->Pin()->GetTransform().Position(), 0, -2.5f);
    for (int i = 0; i < 60 && UiNow() != UIState::LevelEnd; ++i) world.Frames(1);
    ASSERT_EQ(UiNow(), UIState::LevelEnd);
    ASSERT_TRUE(Ui<EndUI>(testing::EndPanel).IsWin());
  }

  engine::LogCapture quiet;
  GameWorld world;
};

// Two levels of one rope each, untimed.
GameWorldOptions TwoOneRopeLevels() {
  GameWorldOptions options;
  const std::string board = Board({testing::Source(0, 3, "1"), testing::Target(0, -2.5f, "1")});
  options.levels = {board, board};
  return options;
}

TEST(LevelEndTest, AWinBringsTheWinPanelInAfterASecondWhileTheInGamePanelFadesOut) {
  Session s;
  s.Win();
  ASSERT_EQ(s.UiNow(), UIState::LevelEnd);
  engine::CanvasGroup& win = PanelGroup(testing::WinPanel);
  engine::CanvasGroup& inGame = PanelGroup(testing::InGamePanel);
  EXPECT_TRUE(IsUp(testing::WinPanel));
  EXPECT_FALSE(IsUp(testing::LosePanel));

  // Frames of 1/30 s from the level end.
  s.world.Frames(10);
  Tap(s.world.engine, ContinueButton);  // 0.4 s: invisible and not yet taking taps
  EXPECT_EQ(s.UiNow(), UIState::LevelEnd);
  s.world.Frames(16);  // 0.93 s
  EXPECT_EQ(win.alpha, 0.0f);
  EXPECT_FALSE(win.interactable);
  EXPECT_EQ(inGame.alpha, 1.0f);
  s.world.Frames(8);  // 1.2 s: fading in, touches still pass
  EXPECT_GT(win.alpha, 0.0f);
  EXPECT_LT(win.alpha, 1.0f);
  EXPECT_FALSE(win.interactable);
  s.world.Frames(8);  // 1.47 s: the in-game panel is still fully there
  EXPECT_TRUE(IsFullyShown(testing::InGamePanel));
  s.world.Frames(3);  // 1.57 s: the win panel is in
  EXPECT_TRUE(IsFullyShown(testing::WinPanel));
  EXPECT_TRUE(IsFullyShown(ContinueButton));
  EXPECT_GT(inGame.alpha, 0.0f);
  EXPECT_LT(inGame.alpha, 1.0f);
  s.world.Frames(14);  // 2.03 s: the in-game panel has gone
  EXPECT_EQ(inGame.alpha, 0.0f);
  EXPECT_FALSE(IsUp(testing::InGamePanel));
  EXPECT_TRUE(IsFullyShown(testing::WinPanel));
}

TEST(LevelEndTest, ALossBringsTheLosePanelInAfterTwoSeconds) {
  Session s(TimedFirstLevel());
  EXPECT_TRUE(testing::UiObject("Canvas/InGameUI/TimerSection").ActiveSelf());
  s.LoseByTime();
  EXPECT_EQ(Ui<engine::Text>("Canvas/InGameUI/TimerSection/TimerText").text, "00:00");
  engine::CanvasGroup& lose = PanelGroup(testing::LosePanel);
  EXPECT_TRUE(IsUp(testing::LosePanel));
  EXPECT_FALSE(IsUp(testing::WinPanel));

  Tap(s.world.engine, ReplayButton);  // 0.07 s: not yet taking taps
  EXPECT_EQ(s.UiNow(), UIState::LevelEnd);
  s.world.Frames(56);  // 1.93 s
  EXPECT_EQ(lose.alpha, 0.0f);
  s.world.Frames(10);  // 2.27 s
  EXPECT_GT(lose.alpha, 0.0f);
  EXPECT_LT(lose.alpha, 1.0f);
  EXPECT_FALSE(lose.interactable);
  s.world.Frames(9);  // 2.57 s
  EXPECT_TRUE(IsFullyShown(testing::LosePanel));
}

TEST(LevelEndTest, TheLosePanelReplaysAtOnceOrGoesBackToTheStartScreen) {
  const struct {
    const char* button;
    UIState ui;
    MainState main;
  } cases[] = {{ReplayButton, UIState::InGame, MainState::Game}, {BackButton, UIState::Start, MainState::Start}};
  for (const auto& c : cases) {
    Session s(TimedFirstLevel());
    s.LoseByTime();
    s.world.Seconds(2.6f);
    Tap(s.world.engine, c.button);
    EXPECT_EQ(s.UiNow(), c.ui) << c.button;
    EXPECT_EQ(s.MainNow(), c.main) << c.button;
    EXPECT_FALSE(IsUp(testing::EndPanel)) << c.button;
    EXPECT_EQ(s.world.analytics->entries.back(), (Entry{AnalyticsEvent::LevelStarted, 1})) << c.button;
    s.world.Seconds(1.5f);
    EXPECT_EQ(IsFullyShown(testing::InGamePanel), c.ui == UIState::InGame) << c.button;
    EXPECT_EQ(IsFullyShown(testing::StartPanel), c.ui == UIState::Start) << c.button;
    if (c.ui == UIState::Start) {
      // The same level: the strip stays at rest.
      EXPECT_EQ(Ui<engine::Text>("Canvas/StartUI/LevelTitle").text, "LEVEL 1");
      EXPECT_EQ(Ui<engine::Text>("Canvas/StartUI/LevelStrip/Badge0/Number").text, "1");
      EXPECT_FLOAT_EQ(testing::UiObject("Canvas/StartUI/LevelStrip/Badge0").GetTransform().LocalScale().x, 0.7f);
    }
  }
}

// The in-game panel's restart button stays live while the panel fades out after a level end. A
// restart pressed then hides the level-end panel before its fade-in began; the next level end
// must still bring it in after its pause, not at once, and not take a tap before it is in.
TEST(LevelEndTest, AfterAnEarlyRestartTheNextLevelEndPanelStillWaitsItsPause) {
  const struct {
    const char* what;
    GameWorldOptions options;
    bool win;
    const char* panel;
    const char* button;
    int hiddenFrames;  // frames from the level end the panel stays invisible and refuses taps
  } cases[] = {
      {"a win, then the next level's restart", TwoOneRopeLevels(), true, testing::WinPanel, ContinueButton, 28},
      {"a loss, then the restart", TimedFirstLevel(), false, testing::LosePanel, ReplayButton, 58},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(c.options);
    const auto end = [&] { c.win ? s.WinByDragging() : s.LoseByTime(); };
    end();
    s.world.Seconds(0.5f);
    ASSERT_TRUE(IsFullyShown(testing::InGamePanel));
    Tap(s.world.engine, "Canvas/InGameUI/RestartButton");
    ASSERT_EQ(s.UiNow(), UIState::InGame);
    s.world.Seconds(3.0f);  // long past the fade-in the restart cut short
    EXPECT_FALSE(IsUp(c.panel));
    EXPECT_EQ(PanelGroup(c.panel).alpha, 0.0f);

    end();
    engine::CanvasGroup& group = PanelGroup(c.panel);
    Tap(s.world.engine, c.button);  // at once: refused
    EXPECT_EQ(s.UiNow(), UIState::LevelEnd);
    s.world.Frames(c.hiddenFrames - 2);
    EXPECT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(group.interactable);
    Tap(s.world.engine, c.button);  // just before the fade-in: refused
    EXPECT_EQ(s.UiNow(), UIState::LevelEnd);
    s.world.Seconds(0.7f);
    EXPECT_TRUE(IsFullyShown(c.panel));
  }
}

TEST(LevelEndTest, TheMoneyCounterFollowsEveryWin) {
  Session s;
  const engine::Text& count = Ui<engine::Text>("Canvas/MoneyUI/Count");
  EXPECT_EQ(count.text, "0");
  s.Win();
  EXPECT_EQ(count.text, "30");
  s.world.Seconds(1.6f);
  Tap(s.world.engine, ContinueButton);
  s.Win();  // the next level, won from its start screen
  EXPECT_EQ(count.text, "60");
  EXPECT_EQ(s.world.hub->dataManager->GameData().currentMoney, 60);
}

}  // namespace
}  // namespace tethline
