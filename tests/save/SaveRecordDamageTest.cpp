// The save record and its settings file when things go wrong: a record holding numbers the game
// cannot use, a damaged prefs.json at start-up, and a data folder that is full or read-only while
// the game is played.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "save/DataManager.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/HubScene.h"
#include "support/TempFolder.h"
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

// Parses the record out of the settings instead of asking the DataManager, so a test can tell what
// was stored from what is only in memory. A record that does not parse fails the test without
// stopping it, and the caller's comparison still runs.
GameData StoredRecord(engine::StoredSettings& stored) {
  GameData data;
  EXPECT_TRUE(engine::json::TryFromText(stored.GetString("GAME_DATA_KEY"), data));
  return data;
}

// A data folder of the test's own, with prefs.json in it.
class SaveRecordDamageTest : public ::testing::Test {
 protected:
  SaveRecordDamageTest() { options.settingsFile = folder / "prefs.json"; }

  // Declared before folder, which is initialised from it: members are built in declaration order,
  // and the constructor body then uses folder to fill in options.
  engine::TempFolder _folder;
  const fs::path& folder = _folder.Path();
  // Handed to each scene that is to work on prefs.json, so a second HubScene built from it reads
  // what the first one wrote.
  HubOptions options;
};

TEST_F(SaveRecordDamageTest, NumbersTheGameCannotUseAreBroughtInRangeAndTheRecordAsStoredIsKept) {
  // The first two numbers go into the stored record, the kept ones are what the game must hold
  // after loading, and named is the text the warning must contain. Values beyond a limit move to
  // that limit, and a negative level becomes 0.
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
    HubOptions stored;
    // Puts the record into the settings before the scene is built, so that Start finds it as if an
    // earlier run had saved it.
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
    EXPECT_EQ(StoredRecord(s.engine.Settings()), expected);
    // The start screen counts from one while the record counts from zero: a kept level 3 shows as
    // 4.
    EXPECT_EQ(s.startUI->LevelNumber(), c.keptLevel + 1);

    // The game plays on from there: a won level, its reward, the next start screen.
    s.hub->StartLevel();
    // The limits hold for loading, not for play: the first case expects MaxLevelNumber + 1 after
    // this win and the third MaxMoney + 30. Both limits must therefore stay far enough below
    // INT_MAX for these sums.
    s.hub->EndLevel(true);
    s.Frames(3);
    EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, c.keptLevel + 1);
    EXPECT_EQ(s.dataManager->GameData().currentMoney, c.keptMoney + 30);
  }
}

// One field the game cannot use costs that field only: the rest of the player's progress stays.
TEST_F(SaveRecordDamageTest, AFieldThatDoesNotReadIsMendedAndTheRestKept) {
  // The part common to all rows. It leaves out isSoundOn, and a row that does not store that field
  // expects false for it.
  const std::string rest = R"("isHapticOn":false,"obstacleTutorialEnd":true,"ropeLineCuttingTutorialEnd":true)";
  // A number out of range goes to the nearest limit and a fraction is cut off, so 7.5 gives 7. A
  // value of the wrong kind falls back to 0 or false: the text "7" gives level 0, not 7, and
  // isSoundOn 1 does not count as true.
  const struct {
    const char* fields;  // as stored
    const char* named;   // in the warning
    GameData expected;
  } cases[] = {
      {R"("currentLevelNumber":2147483648,"currentMoney":90)", "currentLevelNumber 2147483648", {GameData::MaxLevelNumber, 90, false, false, true, false, true}},
      {R"("currentLevelNumber":7.5,"currentMoney":90)", "currentLevelNumber 7.5", {7, 90, false, false, true, false, true}},
      {R"("currentLevelNumber":"7","currentMoney":90)", "currentLevelNumber \"7\"", {0, 90, false, false, true, false, true}},
      {R"("currentLevelNumber":7,"currentMoney":1099511627776)", "currentMoney 1099511627776", {7, GameData::MaxMoney, false, false, true, false, true}},
      {R"("currentLevelNumber":7,"currentMoney":-1e300)", "currentMoney -1e+300", {7, -GameData::MaxMoney, false, false, true, false, true}},
      {R"("currentLevelNumber":7,"isSoundOn":1)", "isSoundOn 1", {7, 0, false, false, true, false, true}},
      {R"("currentLevelNumber":7,"isSoundOn":null,"currentMoney":[90])", "currentMoney [90], isSoundOn null", {7, 0, false, false, true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string text = "{" + std::string(c.fields) + "," + rest + "}";
    HubOptions stored;
    stored.beforeBuild = [&](engine::StoredSettings& settings) { settings.SetString("GAME_DATA_KEY", text); };
    LogCapture capture;
    HubScene s(stored);
    s.Start();
    EXPECT_EQ(s.dataManager->GameData(), c.expected);
    // The mended record must also replace the stored one, or the next start would have to mend and
    // warn again.
    EXPECT_EQ(StoredRecord(s.engine.Settings()), c.expected);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
    const std::string warning = capture.Texts(LogLevel::Warning)[0];
    // The brackets pin the whole list, so a field that was read without trouble may not be named
    // as well. In the last row isSoundOn is stored before currentMoney but named after it: the
    // list does not follow the order of the stored text.
    EXPECT_NE(warning.find(std::string("(") + c.named + ")"), std::string::npos) << warning;
    EXPECT_NE(warning.find("GAME_DATA_KEY_UNREADABLE"), std::string::npos) << warning;
    EXPECT_EQ(s.engine.Settings().GetString("GAME_DATA_KEY_UNREADABLE"), text);  // never lost
    // A mended record still counts as a successful load.
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Data is loaded successfully."));
  }
}

TEST_F(SaveRecordDamageTest, ADamagedSettingsFileStartsTheGameWithWhatCanBeKept) {
  const std::string record = engine::json::ToText(GameData{6, 180, true, true, true, false, false});
  std::string quoted = record;
  // The record sits as a string inside the settings JSON, so its quotes need a backslash. The
  // insertion moves the quote to at + 1, and stepping by 2 passes it; a smaller step would find
  // the same quote again without end.
  for (std::size_t at = 0; (at = quoted.find('"', at)) != std::string::npos; at += 2) quoted.insert(at, "\\");
  // Two entries, TutorialClose and the record. Without the last byte only the outer brace is
  // missing and both entries survive; without the last 20 the text ends inside the record's
  // string, so the record is lost and the game starts on level 0.
  const std::string whole = R"({"ints":{"TutorialClose":1},"floats":{},"strings":{"GAME_DATA_KEY":")" + quoted + "\"}}";
  const std::string recordEntry = R"("GAME_DATA_KEY":")" + quoted + "\"";
  const struct {
    const char* label;
    // An empty string and no value are different cases: an empty file is damage and brings a
    // warning, a missing file is a first launch and brings only an information line.
    std::optional<std::string> bytes;  // none: no file
    int level;                         // what the game starts on
    const char* line;                  // in the one warning, or in the one information line
  } cases[] = {
      {"missing: a first launch", std::nullopt, 0, "a first launch"},
      {"empty", "", 0, "it is empty"},
      {"cut inside the record", whole.substr(0, whole.size() - 20), 0, "is damaged"},
      {"cut after the record", whole.substr(0, whole.size() - 1), 6, "2 entries that could be read were kept"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), 0, "is damaged"},
      // Damage before the record costs only the damaged entry.
      {"NaN before the record", R"({"ints":{"TutorialClose":NaN},"strings":{)" + recordEntry + "}}", 6, "is damaged"},
      {"Infinity before the record", R"({"floats":{"f":-Infinity,"g":0.5},"strings":{)" + recordEntry + "}}", 6,
       "2 entries that could be read were kept"},
      {"1e400 before the record", R"({"floats":{"f":1e400},"strings":{)" + recordEntry + "}}", 6, "is damaged"},
      {"a byte that is no UTF-8 before the record", "{\"strings\":{\"a\":\"\xff\"," + recordEntry + "}}", 6,
       "is damaged"},
      {"NUL byte before the record", std::string(R"({"ints":{"a":1},)") + std::string(1, '\0') + R"("strings":{)" +
                                          recordEntry + "}}",
       0, "is damaged"},
      {"an int of the same name", R"({"ints":{"GAME_DATA_KEY":5},"strings":{)" + recordEntry + "}}", 6,
       "GAME_DATA_KEY: key already read as another kind"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share the fixture's folder, so a prefs.json.bad left by the previous case has to
    // go before the next one is checked.
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.bytes) WriteBytes(options.settingsFile, *c.bytes);
    {
      // The block closes the first scene before its files are examined and a second scene opens on
      // the same settings file.
      LogCapture capture;
      HubScene s(options);
      s.Start();
      const LogLevel level = c.bytes ? LogLevel::Warning : LogLevel::Info;
      ASSERT_EQ(capture.Count(LogLevel::Warning), c.bytes ? 1 : 0);
      EXPECT_TRUE(capture.Contains(level, c.line)) << ::testing::PrintToString(capture.Texts(level));
      EXPECT_EQ(capture.Count(LogLevel::Error), 0);
      EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, c.level);
      EXPECT_EQ(s.startUI->LevelNumber(), c.level + 1);
      s.hub->StartLevel();
      s.hub->EndLevel(true);
      s.Frames(2);
    }
    if (c.bytes && !c.bytes->empty()) {
      // The damaged file is set aside byte for byte, including the parts that could be read. For
      // an empty file there is nothing to compare.
      EXPECT_EQ(ReadBytes(folder / "prefs.json.bad"), *c.bytes);
    }
    // The next start reads a clean file holding the won level.
    LogCapture capture;
    HubScene again(options);
    again.Start();
    // Damage is reported at the start that finds it and not again at the next.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    EXPECT_EQ(again.dataManager->GameData().currentLevelNumber, c.level + 1);
  }
}

TEST_F(SaveRecordDamageTest, AFullOrReadOnlyDataFolderIsReportedOnceWhileTheGameGoesOn) {
  // The kernel's file-size limit is a real full disk for this process, root or not; the simulated
  // disk stands for the rest (root writes into read-only folders, and mounting a small full one
  // takes privileges).
  const struct {
    const char* label;
    // Each row turns on one fault only: little room on the simulated disk, a read-only simulated
    // disk, or the kernel's limit on file size.
    std::optional<std::size_t> freeBytes;
    bool readOnly;
    std::optional<rlim_t> sizeLimit;
  } cases[] = {{"full", 12, false, std::nullopt},
               {"read-only", std::nullopt, true, std::nullopt},
               {"no room under the kernel's file-size limit", std::nullopt, false, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto lines = [](const LogCapture& capture, std::string_view text) {
      // Counts matching entries of every log level; each comparison adds 0 or 1.
      int count = 0;
      for (const auto& entry : capture.Entries()) count += entry.text.find(text) != std::string::npos;
      return count;
    };
    {
      LogCapture quiet;
      HubScene s(options);
      engine::StoredSettings::Clock::time_point now{};
      // The settings read the time from now, which stands still until the test moves it. The retry
      // pause therefore cannot run out during the three wins, however slow the machine is.
      s.engine.Settings().SetClockForTests([&] { return now; });
      s.Start();
      s.Frames(1);
      // Taken after the start has written a good file and before any fault is installed, as the
      // state the failing saves must leave alone.
      const std::string before = ReadBytes(options.settingsFile);
      engine::SimulatedDisk disk(folder);
      disk.freeBytes = c.freeBytes;
      disk.readOnly = c.readOnly;
      // Held in an optional so that the fault can be lifted with reset and installed again with
      // emplace while the same scene keeps running.
      std::optional<engine::FaultsInstalled> installed(std::in_place, disk);
      std::optional<engine::FileSizeLimit> limit;
      if (c.sizeLimit) {
        // Without the limit in force the saves would succeed and the case would show nothing, so
        // the test stops here.
        ASSERT_TRUE(limit.emplace(*c.sizeLimit).Set());
      }

      LogCapture capture;
      for (int won = 0; won < 3; ++won) {
        s.hub->StartLevel();
        s.hub->EndLevel(true);
        s.dataManager->SetSound(won % 2 == 0);
        s.Frames(5);
      }
      EXPECT_EQ(lines(capture, "cannot be saved"), 1);
      EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
      bool warned = false;
      for (const auto& entry : capture.Entries()) {
        warned = warned || entry.text.find("cannot be saved") != std::string::npos;
        // The entries are walked in order: a success line before the warning is allowed, but one
        // after it would claim a save that did not happen.
        EXPECT_FALSE(warned && entry.text == "Data is saved successfully.") << "said after the warning";
      }
      EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 3);  // play went on
      EXPECT_EQ(s.levelManager->CurrentLevelNo(), 3);
      EXPECT_EQ(ReadBytes(options.settingsFile), before);  // the last good file is untouched
      EXPECT_EQ(engine::TemporaryFiles(folder), std::vector<std::string>{});

      installed.reset();  // room again: saved quietly once the pause has passed
      limit.reset();
      // Room alone is not enough, since the next attempt waits for the pause; moving the clock
      // lets the following frame write.
      now += engine::StoredSettings::RetryPause;
      s.Frames(1);
      EXPECT_EQ(lines(capture, "cannot be saved"), 1);
      // A second store opened on the file shows what reached the disk, not what the running scene
      // holds in memory.
      engine::StoredSettings onDisk(options.settingsFile);
      EXPECT_EQ(StoredRecord(onDisk).currentLevelNumber, 3);

      installed.emplace(disk);  // and once more after a save worked
      if (c.sizeLimit) limit.emplace(*c.sizeLimit);
      s.hub->StartLevel();
      s.hub->EndLevel(true);
      s.Frames(5);
      // The capture still holds the first warning, so 2 means exactly one new one: a save that
      // worked lets the next failure be reported again.
      EXPECT_EQ(lines(capture, "cannot be saved"), 2);
      // Lifted before the scene closes, because the fourth win is still waiting to be written and
      // the closing save needs the room.
      installed.reset();
      limit.reset();
    }
    LogCapture quiet;
    HubScene again(options);
    again.Start();
    EXPECT_EQ(again.dataManager->GameData().currentLevelNumber, 4);  // the final save at the end
  }
}

}  // namespace
}  // namespace tethline
