// Button press feedback, and what presses on buttons that cannot be pressed do (nothing).
#include "ui/UIButtonTap.h"

#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "flow/UIStateMachine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/tween/Easing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/GameWorld.h"
#include "support/PanelProbe.h"

namespace tethline {
namespace {

using testing::GameWorld;
using testing::ScreenCentre;
using testing::UiObject;

// Frames of a quarter of the punch; after the first of them a punch of -rate has scaled the
// object to 1 - rate * Dip().
constexpr float QuarterPunch = UIButtonTap::PunchSeconds / 4;
float Dip() { return engine::Easing::Punch(engine::Easing::Evaluate(engine::Easing::Default, 0.25f), 1, 1.0f); }

TEST(UIButtonTapTest, FeedbackFollowsTheButtonsOwnSwitchNotItsGroups) {
  const struct {
    bool hasButton;
    bool buttonOn;
    bool groupOn;
    float scaleRate;
    bool punches;
  } cases[] = {
      {true, true, true, 0.05f, true},  {false, true, true, 0.05f, true}, {true, true, false, 0.05f, true},
      {true, false, true, 0.05f, false}, {true, true, true, 0.2f, true},
  };
  for (const auto& c : cases) {
    engine::Engine engine;
    engine::Scene& scene = engine.ActiveScene();
    scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    engine::GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& panel = scene.CreateObject("Panel", &canvas.GetTransform());
    panel.AddComponent<engine::RectTransform>();
    panel.AddComponent<engine::CanvasGroup>().interactable = c.groupOn;
    engine::GameObject& control = scene.CreateObject("Control", &panel.GetTransform());
    control.AddComponent<engine::RectTransform>().SetSizeDelta({200, 200});
    control.AddComponent<engine::Image>();
    if (c.hasButton) control.AddComponent<engine::Button>().interactable = c.buttonOn;
    control.AddComponent<UIButtonTap>().scaleRate = c.scaleRate;

    engine::Input::PressPointer(ScreenCentre(control));
    engine.RunFrame(QuarterPunch);
    engine.RunFrame(QuarterPunch);
    const float expected = c.punches ? 1 - c.scaleRate * Dip() : 1.0f;
    const engine::Vector3 scale = control.GetTransform().LocalScale();
    EXPECT_NEAR(scale.x, expected, 1e-4f) << c.hasButton << c.buttonOn << c.groupOn << c.scaleRate;
    EXPECT_NEAR(scale.y, expected, 1e-4f);
    EXPECT_NEAR(scale.z, expected, 1e-4f);
    engine.RunFrames(4, QuarterPunch);
    EXPECT_EQ(control.GetTransform().LocalScale(), engine::Vector3::one);
  }
}

TEST(UIButtonTapTest, TheStartButtonShrinksUnderTheFingerAndSpringsBack) {
  engine::LogCapture quiet;
  GameWorld world;
  world.Frames(4);
  engine::GameObject& button = UiObject("Canvas/StartUI/StartButton");
  engine::Input::PressPointer(ScreenCentre(button));
  world.engine.RunFrame(QuarterPunch);
  world.engine.RunFrame(QuarterPunch);
  EXPECT_NEAR(button.GetTransform().LocalScale().x, 1 - 0.05f * Dip(), 1e-4f);  // the default rate
  world.engine.RunFrames(4, QuarterPunch);
  EXPECT_EQ(button.GetTransform().LocalScale(), engine::Vector3::one);
  engine::Input::ReleasePointer({5, 5});  // let go off the button: no click
  world.Frames(1);
  EXPECT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::Start);
}

TEST(UIButtonTapTest, PressesOnHiddenOrSwitchedOffButtonsDoNothing) {
  engine::LogCapture quiet;
  GameWorld world;
  world.Frames(4);
  int starts = 0;
  world.hub->StartAction.AddListener([&starts] { ++starts; });
  const std::size_t reports = world.analytics->entries.size();

  // The start screen's button with its own switch off: no feedback, no play.
  engine::GameObject& start = UiObject("Canvas/StartUI/StartButton");
  start.GetComponent<engine::Button>()->interactable = false;
  engine::Input::PressPointer(ScreenCentre(start));
  for (int i = 0; i < 3; ++i) {
    world.engine.RunFrame(QuarterPunch);
    EXPECT_EQ(start.GetTransform().LocalScale(), engine::Vector3::one);
  }
  engine::Input::ReleasePointer(ScreenCentre(start));
  world.Frames(1);
  EXPECT_EQ(starts, 0);
  // The hidden win panel's button, at its place on the start screen.
  testing::Tap(world.engine, "Canvas/EndUI/LevelCompletedUI/TapToContinueButton");
  EXPECT_EQ(world.analytics->entries.size(), reports);  // no level set up

  start.GetComponent<engine::Button>()->interactable = true;
  testing::Tap(world.engine, "Canvas/StartUI/StartButton");
  ASSERT_EQ(starts, 1);
  // During play the start screen is hidden: its button's place starts nothing.
  testing::Tap(world.engine, "Canvas/StartUI/StartButton");
  testing::Tap(world.engine, "Canvas/SettingsUI/Window/CloseButton");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::InGame);
  EXPECT_EQ(world.analytics->entries.size(), reports);
}

}  // namespace
}  // namespace tethline
