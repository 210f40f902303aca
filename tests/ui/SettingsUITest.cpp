// The settings panel in the real game scene: its switches follow the save record.
#include "ui/SettingsUI.h"

#include <gtest/gtest.h>

#include <string>

#include "flow/UIStateMachine.h"
#include "platform/core/Log.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Image.h"
#include "save/DataManager.h"
#include "support/GameWorld.h"
#include "support/PanelProbe.h"
#include "ui/Sprites.h"

namespace tethline {
namespace {

using testing::GameWorld;
using testing::Tap;
using testing::Ui;

constexpr const char* SoundButton = "Canvas/SettingsUI/Window/SoundRow/SoundButton";
constexpr const char* HapticButton = "Canvas/SettingsUI/Window/HapticRow/HapticButton";

// Looks the image up anew at each call, so it gives the sprite shown at that moment.
std::string SoundIcon() { return Ui<engine::Image>(std::string(SoundButton) + "/Icon").sprite; }
std::string HapticIcon() { return Ui<engine::Image>(std::string(HapticButton) + "/Icon").sprite; }

TEST(SettingsUITest, TheSwitchesShowWhatIsHeardAndFeltAndFlipIt) {
  engine::LogCapture quiet;
  GameWorld world;  // a first launch: haptics on, sound on (nothing stored mutes it)
  // Four frames are 0.13 s, enough for the start screen's 0.1 s fade-in; its buttons are tapped
  // only after that.
  world.Frames(4);
  Tap(world.engine, "Canvas/StartUI/SettingsButton");
  ASSERT_EQ(world.hub->uIStateMachine->GetCurrentState(), UIState::Settings);
  EXPECT_EQ(HapticIcon(), Sprites::PhoneVibrate);
  EXPECT_EQ(SoundIcon(), Sprites::SpeakerOn);

  Tap(world.engine, HapticButton);
  Tap(world.engine, SoundButton);
  const GameData flipped = world.hub->dataManager->GameData();
  EXPECT_FALSE(flipped.isHapticOn);
  // The record and the platform's own haptics switch are separate, and one tap has to change both.
  EXPECT_FALSE(engine::Haptics::IsOn());
  EXPECT_FALSE(flipped.isSoundOn);
  // The stored flag is the reverse of isSoundOn: 1 means muted, which is why a first launch with
  // nothing stored has sound.
  EXPECT_EQ(world.engine.Settings().GetInt("SoundOff"), 1);
  EXPECT_EQ(HapticIcon(), Sprites::PhoneStill);
  EXPECT_EQ(SoundIcon(), Sprites::SpeakerOff);
  // The whole record is stored as text under one key, and both taps must already have reached it
  // here, before the panel is closed.
  EXPECT_EQ(world.engine.Settings().GetString("GAME_DATA_KEY"), engine::json::ToText(flipped));

  // Closed and opened again, the icons show the same.
  Tap(world.engine, "Canvas/SettingsUI/Window/CloseButton");
  world.Frames(4);
  Tap(world.engine, "Canvas/StartUI/SettingsButton");
  EXPECT_EQ(HapticIcon(), Sprites::PhoneStill);
  EXPECT_EQ(SoundIcon(), Sprites::SpeakerOff);
  // A second tap on the same button covers the way from off back to on.
  Tap(world.engine, HapticButton);
  EXPECT_TRUE(world.hub->dataManager->GameData().isHapticOn);
  EXPECT_TRUE(engine::Haptics::IsOn());
  EXPECT_EQ(HapticIcon(), Sprites::PhoneVibrate);
}

}  // namespace
}  // namespace tethline
