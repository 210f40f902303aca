/*
 * Runs the data manager inside a hub scene and checks the player's record it keeps as JSON text
 * under one settings key. A test may plant a stored value before the scene is built; Start then
 * loads it, or falls back to a fresh record when there is none or it cannot be read. The checks
 * compare the record in memory with the text in the settings, and the log lines tell which path
 * was taken. The last test goes further and carries the record through a settings file into a
 * second scene.
 */
#include "save/DataManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/HubScene.h"
#include "support/TempFolder.h"

namespace tethline {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing::HubOptions;
using testing::HubScene;

// The callback holds its own copy of the text, because it runs when the scene is built, after this
// function has returned.
HubOptions Stored(std::string text) {
  HubOptions options;
  options.beforeBuild = [text](engine::StoredSettings& stored) { stored.SetString("GAME_DATA_KEY", text); };
  return options;
}

TEST(DataManagerTest, FirstLaunchStoresTheFirstLaunchRecord) {
  LogCapture capture;
  HubScene s;
  s.Start();
  // The whole list is compared, so a "loaded" line on a first launch would fail here too.
  EXPECT_EQ(capture.Texts(LogLevel::Info), std::vector<std::string>{"Data is saved successfully."});
  EXPECT_EQ(s.dataManager->GameData(), GameData::FirstLaunch());
  GameData stored;
  ASSERT_TRUE(engine::json::TryFromText(s.engine.Settings().GetString("GAME_DATA_KEY"), stored));
  EXPECT_EQ(stored, GameData::FirstLaunch());
}

TEST(DataManagerTest, AReadableRecordIsLoadedAndItsHapticSwitchApplied) {
  GameData saved{8, 240, true, false, true, false, false};
  LogCapture capture;
  HubScene s(Stored(engine::json::ToText(saved)));
  s.Start();
  // Order counts in this comparison: with a stored record, Start logs a save before it logs the
  // load.
  EXPECT_EQ(capture.Texts(LogLevel::Info),
            (std::vector<std::string>{"Data is saved successfully.", "Data is loaded successfully."}));
  EXPECT_EQ(s.dataManager->GameData(), saved);
  EXPECT_FALSE(engine::Haptics::IsOn());
  // With the switch off, a played pattern must not reach the scene's haptics recorder.
  engine::Haptics::Play(engine::HapticPattern::Light);
  EXPECT_TRUE(s.haptics->played.empty());
  EXPECT_EQ(s.economy->MoneyCount(), 240);
}

TEST(DataManagerTest, AnUnreadableRecordIsKeptAsideAndTheGameGoesOnFromAFreshOne) {
  // The text breaks off inside its second key, so it cannot be parsed, and the 9 before the break
  // must not be used either.
  const std::string damaged = "{\"currentLevelNumber\":9,\"curr";
  LogCapture capture;
  HubScene s(Stored(damaged));
  s.Start();
  // One line says it all: what happened, why, and where the record went.
  ASSERT_EQ(capture.Count(LogLevel::Error), 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
  const std::string error = capture.Texts(LogLevel::Error)[0];
  // rfind from position 0 can match only at the very start, so this checks the prefix of the line.
  EXPECT_EQ(error.rfind("Data cannot be loaded.", 0), 0u) << error;
  EXPECT_NE(error.find("invalid JSON"), std::string::npos) << error;
  EXPECT_NE(error.find("GAME_DATA_KEY_UNREADABLE"), std::string::npos) << error;
  EXPECT_EQ(s.engine.Settings().GetString("GAME_DATA_KEY_UNREADABLE"), damaged);  // never lost
  EXPECT_EQ(s.dataManager->GameData(), GameData::FirstLaunch());
  EXPECT_FALSE(s.engine.QuitRequested());
  // The screen counts from 1 and the record from 0: winning the level shown as 1 stores 1, the
  // index of the next level.
  EXPECT_EQ(s.startUI->LevelNumber(), 1);
  s.hub->StartLevel();
  s.hub->EndLevel(true);  // and progress is saved as usual
  EXPECT_NE(s.engine.Settings().GetString("GAME_DATA_KEY").find("\"currentLevelNumber\":1"), std::string::npos);
}

TEST(DataManagerTest, ASecondUnreadableRecordDoesNotReplaceTheFirstKeptOne) {
  HubOptions options;
  options.beforeBuild = [](engine::StoredSettings& stored) {
    stored.SetString("GAME_DATA_KEY_UNREADABLE", "older damage");
    stored.SetInt("GAME_DATA_KEY", 17);  // not even text
  };
  HubScene s(options);
  s.Start();
  EXPECT_EQ(s.engine.Settings().GetString("GAME_DATA_KEY_UNREADABLE"), "older damage");
  // The first slot is taken, so the value goes under a numbered key and keeps its integer type.
  EXPECT_EQ(s.engine.Settings().GetInt("GAME_DATA_KEY_UNREADABLE_2"), 17);
}

TEST(DataManagerTest, EveryChangeIsSavedAtOnce) {
  HubScene s;
  s.Start();
  // Parses the settings text afresh on each call, so the checks below see what was written, not
  // what the manager holds in memory.
  auto stored = [&] {
    GameData data;
    engine::json::TryFromText(s.engine.Settings().GetString("GAME_DATA_KEY"), data);
    return data;
  };
  s.dataManager->SetSound(true);
  EXPECT_TRUE(stored().isSoundOn);
  s.dataManager->SetHaptic(false);
  EXPECT_FALSE(stored().isHapticOn);
  EXPECT_FALSE(engine::Haptics::IsOn());
  s.dataManager->UpdateMoneyCount(77);
  EXPECT_EQ(stored().currentMoney, 77);
  // The event carries the index of the won level and the record stores the next one, so 4 gives 5.
  s.hub->CompletedAction.Raise(4);
  EXPECT_EQ(stored().currentLevelNumber, 5);
  s.hub->CompletedAction.Raise(1);  // the won index decides, whatever the record held
  EXPECT_EQ(stored().currentLevelNumber, 2);

  using T = TutorialManager::TutorialType;
  const struct {
    T type;
    bool GameData::*flag;
  } flags[] = {{T::Obstacle, &GameData::obstacleTutorialEnd},
               {T::RopeRopeCutting, &GameData::ropeRopeCuttingTutorialEnd},
               {T::RopeLineCutting, &GameData::ropeLineCuttingTutorialEnd}};
  for (const auto& f : flags) {
    s.dataManager->SetTutorialEnd(f.type);
    EXPECT_TRUE(stored().*(f.flag));
  }
  // Capturing starts only here, so the saves made above are not counted.
  LogCapture capture;
  const GameData before = s.dataManager->GameData();
  s.dataManager->SetTutorialEnd(T::PinSnap);  // no field, still one save
  EXPECT_EQ(s.dataManager->GameData(), before);
  EXPECT_EQ(capture.Texts(LogLevel::Info), std::vector<std::string>{"Data is saved successfully."});
}

TEST(DataManagerTest, TheRecordReachesTheSettingsFileAndSurvivesARestart) {
  const engine::TempFolder folder;
  const auto dir = folder / "data";  // made by the first save
  HubOptions options;
  options.settingsFile = dir / "prefs.json";
  {
    engine::LogCapture quiet;
    HubScene s(options);
    s.Start();
    s.hub->StartLevel();
    s.hub->EndLevel(true);
    s.dataManager->SetSound(true);
    s.Frames(1);
  }
  {
    engine::LogCapture quiet;
    // The first scene is gone by now, so its progress can only come back through the settings file
    // that both scenes share.
    HubScene again(options);
    again.Start();
    EXPECT_EQ(again.dataManager->GameData().currentLevelNumber, 1);
    EXPECT_EQ(again.dataManager->GameData().currentMoney, 30);
    EXPECT_TRUE(again.dataManager->GameData().isSoundOn);
    EXPECT_EQ(again.levelManager->CurrentLevelNo(), 1);
  }
}

}  // namespace
}  // namespace tethline
