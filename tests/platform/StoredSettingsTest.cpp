/*
 * Checks the settings store through its file: what survives saving and loading, what a damaged or
 * missing file leaves, and what happens when writing fails. A typical test changes a
 * StoredSettings, writes with Save or FlushIfChanged, then reads the file's bytes or loads a
 * second instance from the same path, so that values still in memory cannot pass for saved ones.
 * Warnings are counted with a LogCapture made before the step under test. Two tests use a store
 * without a path, which stays in memory.
 */
#include "platform/settings/StoredSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/core/Log.h"
#include "support/FileBytes.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test under the system temp folder, with prefs.json as the settings file.
class StoredSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    _folder = fs::temp_directory_path() /
              ("tethline-settings-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(_folder);
    fs::create_directories(_folder);
    file = _folder / "prefs.json";
  }
  void TearDown() override {
    std::error_code ignored;
    // Write permission on the folder is needed to delete what lies in it, so it is given back
    // before the removal.
    fs::permissions(_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(_folder, ignored);
  }
  const fs::path& Folder() const { return _folder; }

  fs::path file;

 private:
  fs::path _folder;
};

TEST_F(StoredSettingsTest, EveryKindRoundTripsThroughTheFile) {
  // Values that a careless text form would lose, such as the sign of zero, the largest float, the
  // smallest subnormal and a third.
  const float floats[] = {0.1f,
                          -0.0f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          std::bit_cast<float>(0x15ae43fdu),  // 7.038531e-26
                          1.0f / 3.0f};
  {
    // The first store ends with this block, so the values read below can only come from the file.
    LogCapture capture;
    StoredSettings settings(file);
    settings.SetInt("level", 12);
    settings.SetInt("min", std::numeric_limits<std::int32_t>::min());
    settings.SetInt("max", std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 6; ++i) settings.SetFloat("f" + std::to_string(i), floats[i]);
    settings.SetString("name", "Rope \"one\"\n\u00e9");
    settings.SetString("", "empty key");
    settings.SetString("blank", "");
    EXPECT_TRUE(settings.HasUnsavedChanges());
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(settings.HasUnsavedChanges());
  }
  LogCapture capture;
  StoredSettings settings(file);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
  EXPECT_FALSE(settings.HasUnsavedChanges());
  EXPECT_EQ(settings.GetInt("level"), 12);
  EXPECT_EQ(settings.GetInt("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(settings.GetInt("max"), std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 6; ++i) {
    // Compared bit by bit, because -0.0f == 0.0f would hide a lost sign. The fallback of 99
    // matches none of the values, so a missing key shows too.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(settings.GetFloat("f" + std::to_string(i), 99)),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  }
  EXPECT_EQ(settings.GetString("name"), "Rope \"one\"\n\u00e9");
  EXPECT_EQ(settings.GetString(""), "empty key");
  EXPECT_TRUE(settings.HasKey("blank"));
  // rfind with position 0 tests the start of the file. max follows level although min was set
  // before it, so the keys are not in the order they were set. The next check shows that 0.1f is
  // written with the few digits it needs, not as 0.100000001.
  EXPECT_EQ(ReadBytes(file).rfind(R"({"ints":{"level":12,"max":2147483647,)", 0), 0u);
  EXPECT_NE(ReadBytes(file).find(R"("f0":0.1,)"), std::string::npos);
}

// Setting a key under a new kind removes it from the old one, so the old kind's getter returns its
// fallback. After int, float, string and int again, the file holds k once.
TEST_F(StoredSettingsTest, AKeyHoldsOneKind) {
  LogCapture quiet;
  StoredSettings settings(file);
  settings.SetInt("k", 1);
  settings.SetFloat("k", 2.5f);
  EXPECT_EQ(settings.GetInt("k", -1), -1);
  EXPECT_EQ(settings.GetFloat("k"), 2.5f);
  settings.SetString("k", "three");
  EXPECT_EQ(settings.GetFloat("k", -1), -1);
  EXPECT_EQ(settings.GetString("k"), "three");
  settings.SetInt("k", 4);
  EXPECT_EQ(settings.GetString("k", "none"), "none");
  ASSERT_TRUE(settings.Save());

  StoredSettings reloaded(file);
  EXPECT_EQ(reloaded.GetInt("k"), 4);
  EXPECT_EQ(ReadBytes(file), R"({"ints":{"k":4},"floats":{},"strings":{}})");
}

TEST_F(StoredSettingsTest, DefaultsAndDeletion) {
  StoredSettings settings;
  EXPECT_EQ(settings.GetInt("missing", 7), 7);
  EXPECT_EQ(settings.GetFloat("missing", 0.5f), 0.5f);
  EXPECT_EQ(settings.GetString("missing", "x"), "x");
  EXPECT_EQ(settings.GetInt("missing"), 0);
  EXPECT_EQ(settings.GetString("missing"), "");
  settings.SetInt("a", 1);
  settings.SetFloat("b", 2);
  settings.SetString("c", "3");
  settings.DeleteKey("a");
  EXPECT_FALSE(settings.HasKey("a"));
  EXPECT_TRUE(settings.HasKey("b"));
  settings.DeleteAll();
  EXPECT_FALSE(settings.HasKey("b"));
  EXPECT_FALSE(settings.HasKey("c"));
  EXPECT_TRUE(settings.Save());  // in memory: nothing to write, nothing written
  EXPECT_TRUE(settings.File().empty());
}

// JSON has no number for NaN or infinity, so such a value must not get in. A refused call keeps
// the old value, creates no new key and gives one warning.
TEST_F(StoredSettingsTest, NonFiniteFloatsAreRefused) {
  StoredSettings settings;
  settings.SetFloat("speed", 1.5f);
  LogCapture capture;
  settings.SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
  settings.SetFloat("other", -std::numeric_limits<float>::infinity());
  EXPECT_EQ(settings.GetFloat("speed"), 1.5f);
  EXPECT_FALSE(settings.HasKey("other"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'other'"));
}

// In the wrong entries case only b and s survive: 1.5 is no integer, 3000000000 exceeds the int32
// limit of 2147483647, and the floats section is a number. 1e39 is likewise beyond the largest
// float, about 3.4e38. A key found in both ints and strings keeps its ints entry.
TEST_F(StoredSettingsTest, DamagedFilesGiveWhatCanBeReadOneWarningAndABadCopy) {
  const struct {
    const char* label;
    std::string bytes;
    const char* clean;  // the file after the next flush; nullptr: nothing was readable, no file
  } cases[] = {
      {"empty", "", nullptr},
      {"truncated", R"({"ints":{"a":1)", nullptr},
      {"binary", std::string("\x00\xff\x13garbage\x7f", 11), nullptr},
      {"array", "[1,2,3]", nullptr},
      {"string", R"("prefs")", nullptr},
      {"null", "null", nullptr},
      {"bad utf-8", "{\"strings\":{\"a\":\"\xc3\"}}", nullptr},
      {"wrong entries",
       R"({"ints":{"a":"x","b":2,"c":1.5,"d":3000000000,"e":null},"floats":3,)"
       R"("strings":{"s":"ok","t":4,"u":null}})",
       R"({"ints":{"b":2},"floats":{},"strings":{"s":"ok"}})"},
      {"wrong floats", R"({"floats":{"f":"1","g":1e39,"h":-0.25}})",
       R"({"ints":{},"floats":{"h":-0.25},"strings":{}})"},
      {"unknown section", R"({"ints":{"a":1},"bools":{"b":true}})",
       R"({"ints":{"a":1},"floats":{},"strings":{}})"},
      {"same key twice", R"({"ints":{"k":1},"strings":{"k":"x","m":"y"}})",
       R"({"ints":{"k":1},"floats":{},"strings":{"m":"y"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The same damage is loaded twice. The first copy takes prefs.json.bad, so the second has to
    // move on to prefs.json.bad.1 and leave the first as it is.
    for (const char* kept : {"prefs.json.bad", "prefs.json.bad.1"}) {
      WriteBytes(file, c.bytes);
      LogCapture capture;
      StoredSettings settings(file);
      ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
      const std::string warning = capture.Texts(LogLevel::Warning)[0];
      EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
      EXPECT_NE(warning.find(kept), std::string::npos) << warning;
      EXPECT_EQ(ReadBytes(Folder() / kept), c.bytes);
      // A partly readable file stays until the clean one replaces it.
      EXPECT_EQ(fs::exists(file), c.clean != nullptr);
      EXPECT_TRUE(settings.FlushIfChanged());
      if (c.clean != nullptr) {
        EXPECT_EQ(ReadBytes(file), c.clean);
      } else {
        EXPECT_FALSE(fs::exists(file));
      }
    }
    EXPECT_EQ(ReadBytes(Folder() / "prefs.json.bad"), c.bytes);  // never overwritten
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
  }
}

TEST_F(StoredSettingsTest, ACleanedFileLoadsWithoutWarning) {
  WriteBytes(file, R"({"ints":{"a":"x","b":2}})");
  {
    LogCapture capture;
    StoredSettings settings(file);
    ASSERT_TRUE(settings.FlushIfChanged());
  }
  LogCapture capture;
  StoredSettings settings(file);
  EXPECT_EQ(settings.GetInt("b"), 2);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
  EXPECT_FALSE(settings.HasUnsavedChanges());
}

// Deleting an absent key, or everything from an empty store, is no change, so the flush has
// nothing to write and does not create the file.
TEST_F(StoredSettingsTest, MissingFileWarnsOnceAndReadsNeverWrite) {
  LogCapture capture;
  StoredSettings settings(file);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, file.string()));
  settings.GetInt("a");
  settings.HasKey("b");
  settings.DeleteKey("c");
  settings.DeleteAll();
  EXPECT_FALSE(settings.HasUnsavedChanges());
  EXPECT_TRUE(settings.FlushIfChanged());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

TEST_F(StoredSettingsTest, SettingAnEqualValueIsNoChange) {
  // Hand-written spacing shows whether the file was rewritten.
  const std::string original = R"({ "ints": {"a": 1}, "floats": {"f": 0.5}, "strings": {"s": "x"} })";
  WriteBytes(file, original);
  StoredSettings settings(file);
  settings.SetInt("a", 1);
  settings.SetFloat("f", 0.5f);
  settings.SetString("s", "x");
  EXPECT_FALSE(settings.HasUnsavedChanges());
  EXPECT_TRUE(settings.FlushIfChanged());
  EXPECT_EQ(ReadBytes(file), original);
  settings.SetFloat("f", -0.5f);
  EXPECT_TRUE(settings.HasUnsavedChanges());
}

// The folders a and b do not exist before the first Save, which has to create them. The second
// Save replaces an existing file, so both ways of writing are checked for a left-over temporary
// file.
TEST_F(StoredSettingsTest, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
  const fs::path nested = Folder() / "a" / "b" / "prefs.json";
  LogCapture capture;
  StoredSettings settings(nested);
  settings.SetInt("level", 2);
  ASSERT_TRUE(settings.Save());
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_FALSE(fs::exists(Folder() / "a" / "b" / "prefs.json.tmp"));
  settings.SetInt("level", 3);
  ASSERT_TRUE(settings.Save());
  EXPECT_FALSE(fs::exists(Folder() / "a" / "b" / "prefs.json.tmp"));
  EXPECT_EQ(StoredSettings(nested).GetInt("level"), 3);
}

// Each setup blocks the write in its own way with the same outcome: Save returns false, the change
// stays in memory as unsaved, one warning names the file, and what was on disk is untouched.
TEST_F(StoredSettingsTest, FailedWritesKeepTheOldFileAndTheChanges) {
  enum class Setup { ReadOnlyFolder, ParentIsAFile, FileIsAFolder };
  const struct {
    const char* label;
    Setup setup;
  } cases[] = {{"read-only folder", Setup::ReadOnlyFolder},
               {"parent is a file", Setup::ParentIsAFile},
               {"file is a folder", Setup::FileIsAFolder}};
  const std::string original = R"({"ints":{"level":1},"floats":{},"strings":{}})";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Permissions do not stop root; the other cases fail for root too.
    if (c.setup == Setup::ReadOnlyFolder && ::geteuid() == 0) continue;
    const fs::path folder = Folder() / "case";
    fs::create_directories(folder);
    fs::path target = folder / "prefs.json";
    switch (c.setup) {
      case Setup::ReadOnlyFolder: WriteBytes(target, original); break;
      case Setup::ParentIsAFile:
        WriteBytes(folder / "blocker", "x");
        target = folder / "blocker" / "prefs.json";
        break;
      // A folder that is not empty cannot be replaced by renaming a file onto it.
      case Setup::FileIsAFolder: fs::create_directories(target / "inside"); break;
    }
    {
      LogCapture quiet;
      StoredSettings settings(target);
      if (c.setup == Setup::ReadOnlyFolder) {
        // Done after the load and before the save: the folder can still be listed and entered, but
        // nothing can be created in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      }
      settings.SetInt("level", 5);
      // Made after the load, so only the warning from Save is counted.
      LogCapture capture;
      EXPECT_FALSE(settings.Save());
      EXPECT_TRUE(settings.HasUnsavedChanges());
      EXPECT_EQ(settings.GetInt("level"), 5);
      ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
      const std::string warning = capture.Texts(LogLevel::Warning)[0];
      EXPECT_NE(warning.find("progress cannot be saved"), std::string::npos) << warning;
      EXPECT_NE(warning.find(target.string()), std::string::npos) << warning;
    }
    EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
    if (c.setup == Setup::ReadOnlyFolder) {
      EXPECT_EQ(ReadBytes(target), original);
    } else if (c.setup == Setup::FileIsAFolder) {
      EXPECT_TRUE(fs::is_directory(target / "inside"));
    }
    // Given back first, or remove_all could not delete the file in the folder.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
}

TEST_F(StoredSettingsTest, FailureIsWarnedOncePerRunOfFailuresAndRetried) {
  const fs::path blocker = Folder() / "blocker";
  const fs::path target = blocker / "prefs.json";
  WriteBytes(blocker, "x");
  LogCapture quiet;
  StoredSettings settings(target);
  settings.SetInt("level", 5);

  LogCapture capture;
  // Three failures in a row, even with a change between them, are one run and give one warning.
  EXPECT_FALSE(settings.FlushIfChanged());
  settings.SetInt("level", 6);
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);

  // With the blocking file gone, the flush creates a folder of that name and writes 6, the latest
  // value. This success ends the run, so the next failure warns again and brings the count to 2.
  fs::remove(blocker);
  EXPECT_TRUE(settings.FlushIfChanged());
  EXPECT_EQ(StoredSettings(target).GetInt("level"), 6);

  // blocker is a folder by now, with prefs.json in it, hence remove_all.
  fs::remove_all(blocker);
  WriteBytes(blocker, "x");
  settings.SetInt("level", 7);
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
}

}  // namespace
}  // namespace engine
