/*
 * Takes a settings store through its normal life: values are set in memory, a save or flush writes
 * them as one JSON document, and a second store on the same path reads them back. Checks look at
 * both the answers of the store and the bytes in the file, since a load may clean the data and
 * leave the cleaned form as an unsaved change. Retry timing is tested with a clock moved by hand.
 * LogCapture objects are created just before the step whose messages matter, so that earlier ones
 * do not count.
 */
#include "platform/settings/StoredSettings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test under the system temp folder, with prefs.json as the settings file.
class StoredSettingsTest : public ::testing::Test {
 protected:
  const fs::path& Folder() const { return _folder.Path(); }

  // The path below is built from this folder, so it has to be declared first.
  TempFolder _folder;
  fs::path file = _folder / "prefs.json";
};

TEST_F(StoredSettingsTest, EveryKindRoundTripsThroughTheFile) {
  // Values that are easily lost in text: the sign of zero, both ends of the range, and fractions
  // with no exact decimal form.
  const float floats[] = {0.1f,
                          -0.0f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::denorm_min(),
                          std::bit_cast<float>(0x15ae43fdu),  // 7.038531e-26
                          1.0f / 3.0f};
  {
    LogCapture capture;
    StoredSettings settings(file);
    settings.SetInt("level", 12);
    settings.SetInt("min", std::numeric_limits<std::int32_t>::min());
    settings.SetInt("max", std::numeric_limits<std::int32_t>::max());
    for (int i = 0; i < 6; ++i) settings.SetFloat("f" + std::to_string(i), floats[i]);
    settings.SetString("name", "Rope \"one\"\n\u00e9");
    // An empty key and an empty value are both valid entries, and neither may be taken for a
    // missing one.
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
    // Compares bits because -0.0f == 0.0f is true and would hide a lost sign. The default of 99
    // makes a missing key fail, even for the zero.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(settings.GetFloat("f" + std::to_string(i), 99)),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  }
  EXPECT_EQ(settings.GetString("name"), "Rope \"one\"\n\u00e9");
  EXPECT_EQ(settings.GetString(""), "empty key");
  // GetString would give an empty string for a missing key too, so HasKey is what proves that the
  // blank value was stored.
  EXPECT_TRUE(settings.HasKey("blank"));
  // rfind with position 0 is a test for a prefix. Keys are written in sorted order: max follows
  // level although min was set before it.
  EXPECT_EQ(ReadBytes(file).rfind(R"({"ints":{"level":12,"max":2147483647,)", 0), 0u);
  // The float is written in its short form. Widened to a double first, 0.1f would come out as
  // 0.10000000149011612.
  EXPECT_NE(ReadBytes(file).find(R"("f0":0.1,)"), std::string::npos);
}

// Setting a key as another kind removes the old entry. After SetInt 1 and SetFloat 2.5 the key is
// no longer an int, so GetInt returns the default of -1, and the file at the end lists k in one
// section.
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
  // A store built without a path lives in memory alone, and its File() is empty.
  StoredSettings settings;
  EXPECT_EQ(settings.GetInt("missing", 7), 7);
  EXPECT_EQ(settings.GetFloat("missing", 0.5f), 0.5f);
  EXPECT_EQ(settings.GetString("missing", "x"), "x");
  // Without a default argument a missing key reads as zero or an empty string, so only HasKey can
  // tell it from a stored zero.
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

TEST_F(StoredSettingsTest, NonFiniteFloatsAreRefused) {
  StoredSettings settings;
  settings.SetFloat("speed", 1.5f);
  LogCapture capture;
  // JSON has no way to write NaN or infinity. A refused value leaves the earlier one in place
  // instead of deleting it, and each refusal gives a warning.
  settings.SetFloat("speed", std::numeric_limits<float>::quiet_NaN());
  settings.SetFloat("other", -std::numeric_limits<float>::infinity());
  EXPECT_EQ(settings.GetFloat("speed"), 1.5f);
  EXPECT_FALSE(settings.HasKey("other"));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'other'"));
}

// Among the wrong entries, 1.5 is no integer, 3000000000 is above the int limit of 2147483647, and
// 1e39 is above the float limit of about 3.4e38. In the truncated case nothing remains, because
// the 1 might be the start of a longer number. When a key appears in two sections, the string wins
// over the int and the int over the float.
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
      {"same key twice: the string is kept", R"({"ints":{"k":1},"strings":{"k":"x","m":"y"}})",
       R"({"ints":{},"floats":{},"strings":{"k":"x","m":"y"}})"},
      {"same key twice in numbers: the int is kept", R"({"floats":{"k":0.5},"ints":{"k":1}})",
       R"({"ints":{"k":1},"floats":{},"strings":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Damages the same path twice. The first copy already holds prefs.json.bad in the second
    // round, so that copy must go to prefs.json.bad.1.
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
      // Succeeds in either case: it writes the clean document if something was readable, and has
      // nothing to do otherwise.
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
    // This capture takes the warning about the bad entry. The one after the block covers the
    // second load alone.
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

TEST_F(StoredSettingsTest, AMissingFileIsAFirstLaunchAndReadsNeverWrite) {
  LogCapture capture;
  StoredSettings settings(file);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0) << "no file yet is no fault";
  ASSERT_EQ(capture.Count(LogLevel::Info), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Info, file.string()));
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "a first launch"));
  settings.GetInt("a");
  settings.HasKey("b");
  // Deleting a key that is not there, or clearing an empty store, changes nothing and must not
  // make the store want to write.
  settings.DeleteKey("c");
  settings.DeleteAll();
  EXPECT_FALSE(settings.HasUnsavedChanges());
  EXPECT_TRUE(settings.FlushIfChanged());
  EXPECT_FALSE(fs::exists(file));
  // The note about the first launch is the single entry, so none of the calls in between logged
  // anything.
  EXPECT_EQ(capture.Entries().size(), 1u);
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
  // A value that really differs must raise the flag, which shows that the checks above did not
  // pass because changes go unnoticed.
  settings.SetFloat("f", -0.5f);
  EXPECT_TRUE(settings.HasUnsavedChanges());
}

TEST_F(StoredSettingsTest, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
  // Neither a nor b exists yet, so the save has to make two levels of folders.
  const fs::path nested = Folder() / "a" / "b" / "prefs.json";
  LogCapture capture;
  StoredSettings settings(nested);
  settings.SetInt("level", 2);
  ASSERT_TRUE(settings.Save());
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_EQ(TemporaryFiles(Folder() / "a" / "b"), std::vector<std::string>{});
  // The second save replaces an existing file, where the first one created it.
  settings.SetInt("level", 3);
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(TemporaryFiles(Folder() / "a" / "b"), std::vector<std::string>{});
  EXPECT_EQ(StoredSettings(nested).GetInt("level"), 3);
}

// Each setup blocks the write in a different way: no new name may be made in the folder, the
// folder cannot exist because its parent is a regular file, or a folder sits where the file should
// go. In each case the store must keep its values, report the failure once and leave no temporary
// file.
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
      // A file cannot be renamed over a folder. The inner folder lets the test see that the
      // contents were left alone.
      case Setup::FileIsAFolder: fs::create_directories(target / "inside"); break;
    }
    {
      // Takes whatever the load says about these odd paths, so that the later capture counts the
      // save's warning alone.
      LogCapture quiet;
      StoredSettings settings(target);
      if (c.setup == Setup::ReadOnlyFolder) {
        // Done after the load. The existing file can still be read, but without write permission
        // on the folder nothing can be created or replaced in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      }
      settings.SetInt("level", 5);
      LogCapture capture;
      EXPECT_FALSE(settings.Save());
      EXPECT_TRUE(settings.HasUnsavedChanges());
      EXPECT_EQ(settings.GetInt("level"), 5);
      ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
      const std::string warning = capture.Texts(LogLevel::Warning)[0];
      EXPECT_NE(warning.find("progress cannot be saved"), std::string::npos) << warning;
      EXPECT_NE(warning.find(target.string()), std::string::npos) << warning;
    }
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
    if (c.setup == Setup::ReadOnlyFolder) {
      EXPECT_EQ(ReadBytes(target), original);
    } else if (c.setup == Setup::FileIsAFolder) {
      EXPECT_TRUE(fs::is_directory(target / "inside"));
    }
    // Gives back the write permission, without which remove_all could not delete the contents of
    // the read-only folder.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
}

TEST_F(StoredSettingsTest, FailureIsWarnedOncePerRunOfFailuresAndRetriedAfterAPauseOrAChange) {
  const fs::path blocker = Folder() / "blocker";
  const fs::path target = blocker / "prefs.json";
  // A regular file where the parent folder should be makes writes fail for root too, and removing
  // it is enough to make them work.
  WriteBytes(blocker, "x");
  LogCapture quiet;
  StoredSettings settings(target);
  StoredSettings::Clock::time_point now{};
  settings.SetClockForTests([&] { return now; });
  settings.SetInt("level", 5);

  LogCapture capture;
  EXPECT_FALSE(settings.FlushIfChanged());
  // The new value allows another try at once. It fails as well but belongs to the same run, so the
  // count stays at 1.
  settings.SetInt("level", 6);
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(settings.WritesFailing());

  // The folder can take the file again; a per-frame flush sees it only once the pause is over.
  fs::remove(blocker);
  // The last failure was at time zero. Half the pause later a flush is still held back although
  // the write would work; at the full pause it goes through.
  now += StoredSettings::RetryPause / 2;
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_FALSE(fs::exists(target)) << "tried again before the pause was over";
  now += StoredSettings::RetryPause / 2;
  // The store makes the folder itself, so blocker is now a folder and later has to go with
  // remove_all.
  EXPECT_TRUE(settings.FlushIfChanged());
  EXPECT_EQ(StoredSettings(target).GetInt("level"), 6);
  EXPECT_FALSE(settings.WritesFailing());

  // A new value is worth a try at once, and an explicit save always tries.
  fs::remove_all(blocker);
  WriteBytes(blocker, "x");
  settings.SetInt("level", 7);
  EXPECT_FALSE(settings.FlushIfChanged());
  // The write in between succeeded, which makes this the start of a new run of failures with its
  // own warning.
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  fs::remove(blocker);
  // The clock has not moved since the failure, so the changed value alone is what allows this try.
  settings.SetInt("level", 8);
  EXPECT_TRUE(settings.FlushIfChanged());
  EXPECT_EQ(StoredSettings(target).GetInt("level"), 8);
  fs::remove_all(blocker);
  WriteBytes(blocker, "x");
  settings.SetInt("level", 9);
  EXPECT_FALSE(settings.FlushIfChanged());
  fs::remove(blocker);
  // No time has passed and nothing has changed since the failed flush. Save does not wait for the
  // pause, unlike FlushIfChanged.
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(StoredSettings(target).GetInt("level"), 9);
}

// A settings file kept elsewhere through a symbolic link (a dotfiles folder, a synced folder)
// stays linked: the file it points to is replaced in its own folder, a damaged one is kept aside
// there, and a link to a file not made yet makes it.
TEST_F(StoredSettingsTest, ALinkedSettingsFileStaysALink) {
  const fs::path elsewhere = Folder() / "dotfiles";
  fs::create_directories(elsewhere);
  const fs::path real = elsewhere / "tethline.json";
  WriteBytes(real, R"({"ints":{"level":2,"x":"bad"}})");
  // A relative target is resolved from the folder that holds the link, not from the working
  // directory of the test.
  fs::create_symlink("dotfiles/tethline.json", file);
  {
    LogCapture capture;
    StoredSettings settings(file);
    EXPECT_EQ(settings.GetInt("level"), 2);
    // The bad copy is expected beside the real file, under that file's name and not the link's.
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, (elsewhere / "tethline.json.bad").string()));
    settings.SetInt("level", 3);
    ASSERT_TRUE(settings.Save());
  }
  // Renaming a new file onto the link's own path would have replaced the link with a plain file
  // and left the real one out of date.
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(ReadBytes(real), R"({"ints":{"level":3},"floats":{},"strings":{}})");
  EXPECT_EQ(ReadBytes(elsewhere / "tethline.json.bad"), R"({"ints":{"level":2,"x":"bad"}})");
  // Both folders are checked, as a temporary file could be left beside the target or beside the
  // link.
  EXPECT_EQ(TemporaryFiles(elsewhere), std::vector<std::string>{});
  EXPECT_EQ(TemporaryFiles(Folder()), std::vector<std::string>{});

  // The link now points to nothing. That counts as a first launch, not as damage, and the save
  // creates the file at the far end of the link.
  fs::remove(real);
  LogCapture capture;
  StoredSettings settings(file);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
  settings.SetInt("level", 1);
  ASSERT_TRUE(settings.Save());
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(StoredSettings(real).GetInt("level"), 1);
}

// A game killed while writing leaves its temporary file; the next start takes it away, and
// leaves those of a writer still running.
TEST_F(StoredSettingsTest, TemporaryFilesOfWritersThatAreGoneAreRemovedAtStart) {
  // Yields the id of a process that has ended. The child leaves through _exit so that it runs none
  // of the exit handlers it inherited, and waitpid collects it, since an uncollected child would
  // still hold its id.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  // The two names to be removed: one that carries no process id, and one whose process is gone.
  const std::string stale[] = {"prefs.json.tmp", "prefs.json.tmp-" + std::to_string(gone) + "-17"};
  // The names to be left alone: one whose process is this running test, one that belongs to
  // another settings file, and one with no number where the process id goes.
  const std::string kept[] = {"prefs.json.tmp-" + std::to_string(::getpid()) + "-3", "other.json.tmp-" +
                              std::to_string(gone) + "-1", "prefs.json.tmp-x-1"};
  for (const std::string& name : stale) WriteBytes(Folder() / name, "{");
  for (const std::string& name : kept) WriteBytes(Folder() / name, "{");
  LogCapture quiet;
  StoredSettings settings(file);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(Folder() / name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(Folder() / name)) << name;
}

// A game that only reads (another one holds the data folder) neither writes nor moves anything.
TEST_F(StoredSettingsTest, AReadOnlyStoreReadsAndNeverWrites) {
  // Damaged in two ways, by an entry of the wrong type and by a cut. A store that may write would
  // keep a copy and replace this file.
  const std::string damaged = R"({"ints":{"level":6,"x":"bad"},"strings":{"s":"cut)";
  WriteBytes(file, damaged);
  LogCapture capture;
  StoredSettings settings(file, StoredSettings::Access::ReadOnly);
  EXPECT_EQ(settings.GetInt("level"), 6);
  ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "left as it is"));
  settings.SetInt("level", 7);
  // Both ways of writing report failure, and WritesFailing is true, so a caller can tell that
  // changes are not reaching the disk. No further warning is logged.
  EXPECT_FALSE(settings.Save());
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_TRUE(settings.WritesFailing());
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << "said once, at the start, by whoever took the folder";
  EXPECT_EQ(ReadBytes(file), damaged);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
  // The original file is the only name in the folder, so neither a bad copy nor a temporary file
  // was made.
  EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
}

}  // namespace
}  // namespace engine
