// The save record and its settings file when things go wrong: a record holding numbers the game
// cannot use, a damaged prefs.json at start-up, and a data folder that is full or read-only while
// the game is played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "save/DataManager.h"
#include "support/FileBytes.h"
#include "support/HubScene.h"
#include "ui/StartUI.h"

namespace tethline {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using testing::HubOptions;
using testing::HubScene;

using engine::ReadBytes;
using engine::WriteBytes;

// Parses the record text held in the settings object itself, so it shows what was saved and not
// what the data manager has in memory. A text that does not parse marks the test failed but still
// returns `data`, because a function with a return value cannot use the ASSERT macros.
GameData StoredRecord(engine::StoredSettings& stored) {
  GameData data;
  EXPECT_TRUE(engine::json::TryFromText(stored.GetString("GAME_DATA_KEY"), data));
  return data;
}

// A data folder of the test's own, with prefs.json in it.
class SaveRecordDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep tests that run at the same time out of each other's
    // folder. A process id can come round again, so anything left under that name is removed
    // first.
    folder = fs::temp_directory_path() / ("tethline-record-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    options.settingsFile = folder / "prefs.json";
  }
  void TearDown() override {
    // The overload taking an error code does not throw, so a folder that cannot be removed does
    // not fail a test that has passed.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path folder;
  HubOptions options;
};

TEST_F(SaveRecordDamageTest, NumbersTheGameCannotUseAreBroughtInRangeAndTheRecordAsStoredIsKept) {
  // Level numbers are held between 0 and MaxLevelNumber, money between -MaxMoney and MaxMoney. The
  // second row breaks both limits at once and expects both fields, with their stored values, in a
  // single warning.
  const struct {
    int level, money;
    int keptLevel, keptMoney;
    const char* named;
  } cases[] = {
      {INT_MAX, 50, GameData::MaxLevelNumber, 50, "currentLevelNumber 2147483647"},
      {-7, INT_MIN, 0, -GameData::MaxMoney, "currentLevelNumber -7, currentMoney -2147483648"},
      {3, INT_MAX, 3, GameData::MaxMoney, "currentMoney 2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    GameData saved{c.level, c.money, true, false, true, false, true};
    const std::string text = engine::json::ToText(saved);
    // Used in place of the fixture's `options`: with no settingsFile the settings stay in memory,
    // so no warning about a missing prefs.json adds to the count of one below.
    HubOptions stored;
    stored.beforeBuild = [&](engine::StoredSettings& settings) { settings.SetString("GAME_DATA_KEY", text); };
    LogCapture capture;
    HubScene s(stored);
    s.Start();
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
    const std::string warning = capture.Texts(LogLevel::Warning)[0];
    EXPECT_NE(warning.find(c.named), std::string::npos) << warning;
    EXPECT_NE(warning.find("GAME_DATA_KEY_UNREADABLE"), std::string::npos) << warning;
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    EXPECT_EQ(s.engine.Settings().GetString("GAME_DATA_KEY_UNREADABLE"), text);  // never lost

    GameData expected = saved;  // everything else is kept
    expected.currentLevelNumber = c.keptLevel;
    expected.currentMoney = c.keptMoney;
    EXPECT_EQ(s.dataManager->GameData(), expected);
    // The corrected record has already replaced the stored one after the first frame, before any
    // level is won.
    EXPECT_EQ(StoredRecord(s.engine.Settings()), expected);
    // The start screen counts from 1 while the record counts from 0, so a level of -7 brought up
    // to 0 shows as 1.
    EXPECT_EQ(s.startUI->LevelNumber(), c.keptLevel + 1);

    // The game plays on from there: a won level, its reward, the next start screen.
    s.hub->StartLevel();
    s.hub->EndLevel(true);
    s.Frames(3);
    // The limits apply to the record as loaded, not to play: the first row goes on to
    // MaxLevelNumber + 1, and the third to MaxMoney + 30.
    EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, c.keptLevel + 1);
    EXPECT_EQ(s.dataManager->GameData().currentMoney, c.keptMoney + 30);
  }
}

TEST_F(SaveRecordDamageTest, ADamagedSettingsFileStartsTheGameWithWhatCanBeKept) {
  const std::string record = engine::json::ToText(GameData{6, 180, true, true, true, false, false});
  std::string quoted = record;
  // Inserting the backslash moves the quote to at + 1, so the search must resume at at + 2 or it
  // would find the same quote for ever. In {"a the quote at 1 moves to 2 and the search goes on
  // from 3.
  for (std::size_t at = 0; (at = quoted.find('"', at)) != std::string::npos; at += 2) quoted.insert(at, "\\");
  const std::string whole = R"({"ints":{"TutorialClose":1},"floats":{},"strings":{"GAME_DATA_KEY":")" + quoted + "\"}}";
  // Cutting 20 characters takes the closing "}} and 17 characters of the record, leaving its
  // string unterminated, so the level falls back to 0. Cutting one removes just the outermost
  // brace: TutorialClose and the record are both complete, hence 2 entries and level 6. The binary
  // row gives its length, 16, because the text would otherwise end at the first zero byte.
  const struct {
    const char* label;
    std::optional<std::string> bytes;  // none: no file
    int level;                         // what the game starts on
    const char* warning;
  } cases[] = {
      {"missing", std::nullopt, 0, "not found"},
      {"empty", "", 0, "it is empty"},
      {"cut inside the record", whole.substr(0, whole.size() - 20), 0, "is damaged"},
      {"cut after the record", whole.substr(0, whole.size() - 1), 6, "2 entries before the damage were kept"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), 0, "is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Emptied for each row, so that neither prefs.json nor prefs.json.bad from the row before can
    // affect this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.bytes) WriteBytes(options.settingsFile, *c.bytes);
    {
      LogCapture capture;
      HubScene s(options);
      s.Start();
      ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
      EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.warning)) << capture.Texts(LogLevel::Warning)[0];
      EXPECT_EQ(capture.Count(LogLevel::Error), 0);
      EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, c.level);
      EXPECT_EQ(s.startUI->LevelNumber(), c.level + 1);
      s.hub->StartLevel();
      s.hub->EndLevel(true);
      s.Frames(2);
    }
    // The damaged file must survive byte for byte under the .bad name. A missing or empty file has
    // no content to preserve.
    if (c.bytes && !c.bytes->empty()) {
      EXPECT_EQ(ReadBytes(folder / "prefs.json.bad"), *c.bytes);
    }
    // The next start reads a clean file holding the won level.
    LogCapture capture;
    HubScene again(options);
    again.Start();
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    EXPECT_EQ(again.dataManager->GameData().currentLevelNumber, c.level + 1);
  }
}

TEST_F(SaveRecordDamageTest, AFullOrReadOnlyDataFolderIsReportedOnceWhileTheGameGoesOn) {
  using Fault = engine::StoredSettings::WriteFault;
  const struct {
    const char* label;
    Fault fault;
  } cases[] = {{"full", {Fault::Kind::Full, 12}}, {"read-only", {Fault::Kind::ReadOnly, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Counts matching lines at every log level, each comparison adding 0 or 1, so a repeat logged
    // as something other than a warning would be noticed too.
    auto cannotSave = [](const LogCapture& capture) {
      int lines = 0;
      for (const auto& entry : capture.Entries()) lines += entry.text.find("cannot be saved") != std::string::npos;
      return lines;
    };
    {
      LogCapture quiet;
      HubScene s(options);
      s.Start();
      s.Frames(1);
      const std::string before = ReadBytes(options.settingsFile);
      s.engine.Settings().SetWriteFaultForTests(c.fault);

      // Opened after start-up, so the warning that the new folder has no prefs.json stays in
      // `quiet` and out of the counts below.
      LogCapture capture;
      for (int won = 0; won < 3; ++won) {
        s.hub->StartLevel();
        s.hub->EndLevel(true);
        // Sound goes on, off, on, starting from off, so each round changes the record in a second
        // way and gives the failing save another reason to report.
        s.dataManager->SetSound(won % 2 == 0);
        s.Frames(5);
      }
      EXPECT_EQ(cannotSave(capture), 1);
      EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
      EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 3);  // play went on
      EXPECT_EQ(s.levelManager->CurrentLevelNo(), 3);
      EXPECT_EQ(ReadBytes(options.settingsFile), before);  // the last good file is untouched
      // A failed write must not leave its temporary file behind.
      EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));

      s.engine.Settings().SetWriteFaultForTests(std::nullopt);  // room again: saved quietly
      s.Frames(1);
      EXPECT_EQ(cannotSave(capture), 1);
      EXPECT_EQ(StoredRecord(s.engine.Settings()).currentLevelNumber, 3);

      s.engine.Settings().SetWriteFaultForTests(c.fault);  // and once more after a save worked
      s.hub->StartLevel();
      s.hub->EndLevel(true);
      s.Frames(5);
      // A successful save re-arms the report: one line for each run of failures, not one for the
      // whole session.
      EXPECT_EQ(cannotSave(capture), 2);
      // Lifted with no frame run afterwards, so the fourth win can reach the file only as the
      // scene is torn down. With the fault still set, the next start would not find level 4.
      s.engine.Settings().SetWriteFaultForTests(std::nullopt);
    }
    LogCapture quiet;
    HubScene again(options);
    again.Start();
    EXPECT_EQ(again.dataManager->GameData().currentLevelNumber, 4);  // the final save at the end
  }
}

}  // namespace
}  // namespace tethline
