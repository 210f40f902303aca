// The layout of the game scene's interface: at the portrait screen it is made for and at taller
// and squatter ones, corner and edge elements keep their places and nothing shown together
// overlaps or leaves the screen.
#include "scenes/GameInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/ui/Image.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "support/GameWorld.h"
#include "support/UiFinger.h"
#include "ui/Sprites.h"

namespace tethline {
namespace {

using engine::Rect;
using engine::Vector2;
using testing::ScreenCentre;
using testing::UiObject;

// Puts the default screen back whatever a test did.
struct ScreenSize {
  ScreenSize(int width, int height) { engine::Screen::SetSize(width, height); }
  ~ScreenSize() { engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight); }
};

Rect On(const std::string& path) {
  return UiObject("Canvas/" + path).GetComponent<engine::RectTransform>()->ScreenRect();
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// What each screen shows at once (the money counter is over all of them).
const std::vector<std::vector<std::string>> Screens = {
    {"StartUI/StartButton", "StartUI/SettingsButton", "StartUI/LevelTitle", "StartUI/Progress",
     "StartUI/LevelStrip/Badge0", "StartUI/LevelStrip/Badge1", "MoneyUI"},
    {"InGameUI/RestartButton", "InGameUI/LevelLabel", "InGameUI/TimerSection", "MoneyUI"},
    {"EndUI/LevelCompletedUI/Window", "EndUI/LevelCompletedUI/TapToContinueButton", "MoneyUI"},
    {"EndUI/LevelFailedUI/Window", "EndUI/LevelFailedUI/ReplayButton", "EndUI/LevelFailedUI/BackButton", "MoneyUI"},
    {"SettingsUI/Window", "MoneyUI"},
    {"SettingsUI/Window/Title", "SettingsUI/Window/CloseButton", "SettingsUI/Window/SoundRow/SoundButton",
     "SettingsUI/Window/HapticRow/HapticButton"},
};

TEST(GameInterfaceTest, TheLayoutHoldsAtEveryPortraitSize) {
  engine::LogCapture quiet;
  testing::GameWorld world;
  const struct {
    int width, height;
  } sizes[] = {{1080, 1920}, {1080, 2340}, {1080, 1440}, {1440, 2560}};
  for (const auto& size : sizes) {
    ScreenSize screen(size.width, size.height);
    world.Frames(1);  // the canvas follows the screen at its next refresh
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const Rect whole{0, 0, w, h};
    const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height) + " ";
    // Laid out for 1080x1920 and scaled by the smaller ratio, so a short or small screen keeps the
    // proportions; the anchors keep each piece at its edge.
    const float k = std::min(w / 1080.0f, h / 1920.0f);
    auto near = [](Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; };

    EXPECT_PRED2(near, ScreenCentre(UiObject("Canvas/StartUI/SettingsButton")), (Vector2{120 * k, h - 120 * k})) << at;
    EXPECT_PRED2(near, ScreenCentre(UiObject("Canvas/InGameUI/RestartButton")), (Vector2{120 * k, h - 120 * k})) << at;
    EXPECT_PRED2(near, ScreenCentre(UiObject("Canvas/MoneyUI")), (Vector2{w - 170 * k, h - 120 * k})) << at;
    EXPECT_PRED2(near, ScreenCentre(UiObject("Canvas/StartUI/StartButton")), (Vector2{w / 2, 230 * k})) << at;
    EXPECT_NEAR(On("StartUI/StartButton").width, 620 * k, 0.01f) << at;
    EXPECT_PRED2(near, ScreenCentre(UiObject("Canvas/SettingsUI/Window")), (Vector2{w / 2, h / 2})) << at;
    EXPECT_EQ(On("StartUI"), whole) << at;

    for (const auto& shown : Screens) {
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const Rect a = On(shown[i]);
        EXPECT_TRUE(whole.Contains(a.Min()) && whole.Contains(a.Max())) << at << shown[i];
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          EXPECT_FALSE(Overlap(a, On(shown[j]))) << at << shown[i] << " over " << shown[j];
        }
      }
    }
  }
}

TEST(GameInterfaceTest, EveryImageNamesASpriteOfTheTable) {
  std::vector<std::string> names;
  for (const SpriteShape& sprite : Sprites::All) {
    EXPECT_NE(std::string(sprite.shape), "");
    for (const std::string& seen : names) EXPECT_NE(seen, sprite.name);
    names.emplace_back(sprite.name);
  }
  // Every image of the interface names a sprite of the table, or none (a plain rectangle).
  engine::LogCapture quiet;
  testing::GameWorld world;
  std::vector<engine::Image*> images;
  UiObject("Canvas").GetComponentsInChildren(images, true);
  ASSERT_GT(images.size(), 20u);
  for (const engine::Image* image : images) {
    if (image->sprite.empty()) continue;
    EXPECT_NE(std::find(names.begin(), names.end(), image->sprite), names.end()) << image->sprite;
  }
}

}  // namespace
}  // namespace tethline
