// The settings panel's sound switch and the audio: the switch's state (the record's isSoundOn),
// the stored "SoundOff" and the mixer agree after any sequence of presses and restarts.
#include "effects/SoundSwitch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "effects/AudioManager.h"
#include "effects/SoundEffectLibrary.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "save/DataManager.h"
#include "scenes/GameEffects.h"
#include "support/HubScene.h"
#include "support/TempFolder.h"

namespace tethline {
namespace {

using testing::HubOptions;
using testing::HubScene;

// The hub with an audio manager on the game's mixer, on a settings file that outlives it.
class SoundWorld {
 public:
  explicit SoundWorld(const HubOptions& options) : hub(options) {
    audio = &hub.engine.ActiveScene().CreateObject("AudioManager").AddComponent<AudioManager>(
        mixer, std::make_shared<SoundEffectLibrary>());
    hub.Start();  // the switch is applied at the end of the first frame
  }
  bool Muted() const {
    float v = 0;
    mixer->GetFloat(AudioManager::MasterVolumeParameter, v);
    return v == AudioManager::MutedDecibels;
  }

  engine::LogCapture quiet;
  std::shared_ptr<engine::AudioMixer> mixer = MakeGameMixer();
  HubScene hub;
  engine::Ref<AudioManager> audio;
};

class SoundSwitchTest : public ::testing::Test {
 protected:
  SoundSwitchTest() { options.settingsFile = _folder / "prefs.json"; }

  // Every view of the switch says `on`: what the switch shows, the live record, the mixer, and
  // the file as a restart would read it.
  static void ExpectAll(const SoundWorld& w, const std::filesystem::path& file, bool on) {
    EXPECT_EQ(SoundSwitch::IsOn(), on);
    EXPECT_EQ(w.hub.dataManager->GameData().isSoundOn, on);
    EXPECT_EQ(w.Muted(), !on);
    const engine::StoredSettings disk(file);
    EXPECT_EQ(disk.GetInt(AudioManager::SoundOffKey, 0), on ? 0 : 1);
    GameData stored;
    ASSERT_TRUE(engine::json::TryFromText(disk.GetString("GAME_DATA_KEY"), stored));
    EXPECT_EQ(stored.isSoundOn, on);
  }

  HubOptions options;

 private:
  engine::TempFolder _folder;
};

TEST_F(SoundSwitchTest, PressesAndRestartsNeverSetTheSwitchAndTheAudioApart) {
  // P: a press of the sound switch; R: the game is closed and started again.
  const char* sequences[] = {"", "P", "PR", "RP", "PP", "PRP", "PRPRR", "PPRPPPRP"};
  for (const char* steps : sequences) {
    SCOPED_TRACE(std::string("steps \"") + steps + "\"");
    std::filesystem::remove(options.settingsFile);
    auto world = std::make_unique<SoundWorld>(options);
    bool on = true;  // a first launch is heard: the record's "off" gives way to "SoundOff"
    ExpectAll(*world, options.settingsFile, on);
    for (const char* step = steps; *step != '\0'; ++step) {
      if (*step == 'P') {
        on = !on;
        EXPECT_EQ(SoundSwitch::Toggle(), on);
      } else {
        world.reset();
        world = std::make_unique<SoundWorld>(options);
      }
      ExpectAll(*world, options.settingsFile, on);
    }
  }
}

TEST_F(SoundSwitchTest, ARecordThatDisagreesFollowsTheStoredSwitchAtStart) {
  for (const bool soundOff : {false, true}) {
    SCOPED_TRACE(soundOff);
    std::filesystem::remove(options.settingsFile);
    {
      engine::StoredSettings disk(options.settingsFile);
      GameData data = GameData::FirstLaunch();
      data.isSoundOn = soundOff;  // the opposite of what is heard
      disk.SetString("GAME_DATA_KEY", engine::json::ToText(data));
      disk.SetInt(AudioManager::SoundOffKey, soundOff ? 1 : 0);
      ASSERT_TRUE(disk.Save());
    }
    SoundWorld world(options);
    ExpectAll(world, options.settingsFile, !soundOff);
  }
}

TEST_F(SoundSwitchTest, WithoutAnAudioManagerAPressStillStoresTheRecordAndTheSwitchTogether) {
  engine::LogCapture quiet;
  HubScene s(options);
  s.Start();
  EXPECT_FALSE(SoundSwitch::Toggle());
  EXPECT_FALSE(s.dataManager->GameData().isSoundOn);
  EXPECT_EQ(engine::StoredSettings(options.settingsFile).GetInt(AudioManager::SoundOffKey, 0), 1);
  EXPECT_TRUE(SoundSwitch::Toggle());
  EXPECT_TRUE(s.dataManager->GameData().isSoundOn);
  EXPECT_EQ(engine::StoredSettings(options.settingsFile).GetInt(AudioManager::SoundOffKey, 1), 0);
}

}  // namespace
}  // namespace tethline
