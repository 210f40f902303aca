// The start screen in the real game scene: the level it shows, its two buttons, and the slide of
// the level strip after a win.
#include "ui/StartUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/MainStateMachine.h"
#include "flow/UIStateMachine.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "save/DataManager.h"
#include "support/GameWorld.h"
#include "support/PanelProbe.h"
#include "ui/Sprites.h"

namespace tethline {
namespace {

using engine::KeyCode;
using testing::GameWorld;
using testing::GameWorldOptions;
using testing::IsFullyShown;
using testing::IsUp;
using testing::Tap;
using testing::Ui;
using testing::UiObject;

GameWorldOptions Saved(int index) {
  GameWorldOptions options;
  options.savedLevel = index;
  return options;
}

std::string Badge(int i) { return "Canvas/StartUI/LevelStrip/Badge" + std::to_string(i); }
std::string Number(int i) { return Ui<engine::Text>(Badge(i) + "/Number").text; }
std::string Look(int i) { return Ui<engine::Image>(Badge(i)).sprite; }
float Scale(int i) { return UiObject(Badge(i)).GetTransform().LocalScale().x; }
float StripY() { return Ui<engine::RectTransform>("Canvas/StartUI/LevelStrip").AnchoredPosition().y; }
std::string TextAt(const char* path) { return Ui<engine::Text>(path).text; }

// The start screen of a fresh scene, faded in.
struct StartScreen {
  explicit StartScreen(int savedIndex) : world(Saved(savedIndex)) {
    world.Frames(4);  // the 0.1 s fade-in
    rest = StripY();
  }
  engine::LogCapture quiet;
  GameWorld world;
  float rest = 0;
};

TEST(StartUITest, StartUpShowsTheSavedLevelPlusOneWithTheStripAtRest) {
  StartScreen s(9);
  EXPECT_EQ(s.world.hub->uIStateMachine->GetCurrentState(), UIState::Start);
  EXPECT_TRUE(IsFullyShown(testing::StartPanel));
  EXPECT_FALSE(IsUp(testing::InGamePanel) || IsUp(testing::EndPanel) || IsUp(testing::SettingsPanel));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Number(i), std::to_string(10 + i));
    EXPECT_EQ(Look(i), i == 0 ? Sprites::BadgeCurrent : Sprites::Badge) << i;
  }
  EXPECT_FLOAT_EQ(Scale(0), 0.7f);
  EXPECT_FLOAT_EQ(Scale(1), 1.0f);
  EXPECT_EQ(TextAt("Canvas/StartUI/LevelTitle"), "LEVEL 10");
  EXPECT_EQ(TextAt("Canvas/InGameUI/LevelLabel"), "LEVEL 10");
  EXPECT_EQ(TextAt("Canvas/StartUI/Progress/CurrentLevel/Number"), "10");
  EXPECT_EQ(TextAt("Canvas/StartUI/Progress/NextLevel/Number"), "11");

  s.world.Seconds(1.5f);  // the first show never animates
  EXPECT_EQ(StripY(), s.rest);
  EXPECT_FLOAT_EQ(Scale(0), 0.7f);
}

TEST(StartUITest, TheStartButtonStartsPlay) {
  StartScreen s(2);
  Tap(s.world.engine, "Canvas/StartUI/StartButton");
  EXPECT_EQ(s.world.hub->mainStateMachine->GetCurrentState(), MainState::Game);
  EXPECT_EQ(s.world.hub->uIStateMachine->GetCurrentState(), UIState::InGame);
  EXPECT_FALSE(IsUp(testing::StartPanel));
  EXPECT_TRUE(IsFullyShown(testing::InGamePanel));
  EXPECT_FALSE(UiObject("Canvas/InGameUI/TimerSection").ActiveSelf());  // a level without a time limit
}

TEST(StartUITest, SettingsOpenAndCloseBackToTheSameLevelWithoutAnimation) {
  StartScreen s(4);
  Tap(s.world.engine, "Canvas/StartUI/SettingsButton");
  EXPECT_EQ(s.world.hub->uIStateMachine->GetCurrentState(), UIState::Settings);
  EXPECT_TRUE(IsFullyShown(testing::SettingsPanel));
  EXPECT_FALSE(IsUp(testing::StartPanel));

  Tap(s.world.engine, "Canvas/SettingsUI/Window/CloseButton");
  EXPECT_EQ(s.world.hub->uIStateMachine->GetCurrentState(), UIState::Start);
  EXPECT_FALSE(IsUp(testing::SettingsPanel));
  s.world.Seconds(1.5f);
  EXPECT_TRUE(IsFullyShown(testing::StartPanel));
  EXPECT_EQ(TextAt("Canvas/StartUI/LevelTitle"), "LEVEL 5");
  EXPECT_EQ(Number(0), "5");
  EXPECT_EQ(StripY(), s.rest);
  EXPECT_FLOAT_EQ(Scale(0), 0.7f);
}

TEST(StartUITest, AfterAWinTheContinueButtonShowsTheNextLevelAndTheStripSlidesOn) {
  StartScreen s(9);
  Tap(s.world.engine, "Canvas/StartUI/StartButton");
  testing::PressKeyOnce(s.world.engine, KeyCode::F);  // level 10 won
  s.world.Seconds(1.6f);                             // the win panel is in
  Tap(s.world.engine, "Canvas/EndUI/LevelCompletedUI/TapToContinueButton");
  ASSERT_EQ(s.world.hub->uIStateMachine->GetCurrentState(), UIState::Start);
  EXPECT_EQ(s.world.hub->dataManager->GameData().currentLevelNumber, 10);
  EXPECT_EQ(TextAt("Canvas/StartUI/LevelTitle"), "LEVEL 11");
  // The strip starts from the won level.
  EXPECT_EQ(Number(0), "10");
  EXPECT_EQ(Look(0), Sprites::BadgeCurrent);
  EXPECT_EQ(Number(1), "11");
  EXPECT_EQ(Look(1), Sprites::Badge);

  // Times from the start screen's show, in frames of 1/30 s.
  s.world.Frames(14);  // 0.47 s: nothing has moved yet
  EXPECT_EQ(StripY(), s.rest);
  EXPECT_FLOAT_EQ(Scale(0), 0.7f);
  s.world.Frames(10);  // 0.8 s: sliding down, cursor 0 shrinking
  EXPECT_LT(StripY(), s.rest);
  EXPECT_GT(StripY(), s.rest - StartUI::BadgeSpacing);
  EXPECT_GT(Scale(0), 0.0f);
  EXPECT_LT(Scale(0), 0.7f);
  s.world.Frames(8);  // 1.07 s: cursor 1 not yet the current level
  EXPECT_EQ(Look(1), Sprites::Badge);
  s.world.Frames(4);  // 1.2 s: the slide has ended, cursor 1 took over and punches
  EXPECT_NEAR(StripY(), s.rest - StartUI::BadgeSpacing, 1e-3f);
  EXPECT_EQ(Number(1), "11");
  EXPECT_EQ(Look(1), Sprites::BadgeCurrent);
  EXPECT_GT(std::abs(Scale(1) - 1.0f), 0.02f);
  s.world.Frames(10);  // 1.53 s: all done
  EXPECT_EQ(Scale(0), 0.0f);
  EXPECT_FLOAT_EQ(Scale(1), 1.0f);
  EXPECT_NEAR(StripY(), s.rest - StartUI::BadgeSpacing, 1e-3f);
}

}  // namespace
}  // namespace tethline
