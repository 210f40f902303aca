// Settings files that are cut short, hold garbage, are no files at all or cannot be kept aside,
// and data folders that are full or read-only.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "platform/settings/StoredSettings.h"
#include "support/FileBytes.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The one warning a load gave, which must sit on one line.
std::string OnlyWarning(const LogCapture& capture) {
  const auto warnings = capture.Texts(LogLevel::Warning);
  // A plain EXPECT, because ASSERT macros return without a value and do not compile in a function
  // that returns one; the check for an empty list then guards the index.
  EXPECT_EQ(warnings.size(), 1u);
  if (warnings.empty()) return {};
  EXPECT_EQ(warnings[0].find_first_of("\n\r"), std::string::npos) << warnings[0];
  return warnings[0];
}

// Gives each test an empty folder of its own, named after the process and the test so that
// parallel runs do not collide. SetUp clears leftovers of an earlier run with the same process
// number. file is only a path at first, and the test decides what is put there.
class StoredSettingsDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    _folder = fs::temp_directory_path() /
              ("tethline-damage-" + std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(_folder);
    fs::create_directories(_folder);
    file = _folder / "prefs.json";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }
  const fs::path& Folder() const { return _folder; }

  fs::path file;

 private:
  fs::path _folder;
};

// Entries that were complete before the damage are kept and the rest is dropped: in the nested
// case a and b hold an array and an object and go, while d keeps its 4. The clean text has ints,
// floats and strings in that order, also when they are empty.
TEST_F(StoredSettingsDamageTest, ADamagedFileKeepsTheEntriesBeforeTheDamage) {
  const struct {
    const char* label;
    // A std::string with a given length, since some cases contain zero bytes that would end a C
    // string.
    std::string bytes;
    const char* clean;  // the file after the next flush; nullptr: nothing kept, no file
  } cases[] = {
      {"cut in a string",
       R"({"ints":{"a":1,"b":2},"strings":{"s":"hello","t":"wor)",
       R"({"ints":{"a":1,"b":2},"floats":{},"strings":{"s":"hello"}})"},
      {"cut in a number: it may be short, so it goes", R"({"ints":{"a":1,"b":23)",
       R"({"ints":{"a":1},"floats":{},"strings":{}})"},
      {"cut after a key", R"({"floats":{"f":0.5},"ints":{"x":)",
       R"({"ints":{},"floats":{"f":0.5},"strings":{}})"},
      {"the save record survives a cut later on",
       R"({"strings":{"GAME_DATA_KEY":"{\"currentLevelNumber\":3}"},"ints":{"SoundOff":1,"Tut)",
       R"({"ints":{"SoundOff":1},"floats":{},"strings":{"GAME_DATA_KEY":"{\"currentLevelNumber\":3}"}})"},
      {"garbage after a whole document", std::string(R"({"ints":{"a":1}})") + std::string("\x00\xff\x13", 3),
       R"({"ints":{"a":1},"floats":{},"strings":{}})"},
      {"a bad entry before the damage is still bad", R"({"ints":{"a":"x","b":2},"floats":{"g")",
       R"({"ints":{"b":2},"floats":{},"strings":{}})"},
      {"nested values are bad entries", R"({"ints":{"a":[1,2],"b":{"c":3},"d":4},"str)",
       R"({"ints":{"d":4},"floats":{},"strings":{}})"},
      {"cut in the first key", R"({"in)", nullptr},
      {"cut in a section that is no object", R"({"ints":[1)", nullptr},
      {"a root that is no object", R"([{"ints":{"a":1}})", nullptr},
      {"binary", std::string("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteBytes(file, c.bytes);
    LogCapture capture;
    StoredSettings settings(file);
    const std::string warning = OnlyWarning(capture);
    EXPECT_NE(warning.find("is damaged"), std::string::npos) << warning;
    EXPECT_NE(warning.find("prefs.json.bad"), std::string::npos) << warning;
    EXPECT_EQ(ReadBytes(Folder() / "prefs.json.bad"), c.bytes);
    // What was kept stays in place until the clean file replaces it.
    EXPECT_EQ(fs::exists(file), c.clean != nullptr);
    // Kept entries count as unsaved, so the flush writes the clean file. With nothing kept there
    // is nothing to write, and the flush succeeds without creating a file.
    EXPECT_EQ(settings.HasUnsavedChanges(), c.clean != nullptr);
    ASSERT_TRUE(settings.FlushIfChanged());
    if (c.clean != nullptr) {
      EXPECT_EQ(ReadBytes(file), c.clean);
      LogCapture again;
      StoredSettings reloaded(file);
      EXPECT_EQ(again.Count(LogLevel::Warning), 0);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    // Empties the folder, since the next case expects its copy under prefs.json.bad again.
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
  }
}

// Loading must come back with a warning instead of hanging: opening a FIFO for reading normally
// waits for a writer, and /dev/zero has no end. Afterwards the path is free and the settings can
// be saved as usual.
TEST_F(StoredSettingsDamageTest, WhatIsNoRegularFileIsMovedAsideWithoutBlocking) {
  enum class Kind { Fifo, Socket, Device, TooLarge };
  const struct {
    const char* label;
    Kind kind;
    const char* reason;
  } cases[] = {{"fifo", Kind::Fifo, "not a regular file"},
               {"socket", Kind::Socket, "No such device"},
               {"link to a device", Kind::Device, "not a regular file"},
               {"larger than any settings file", Kind::TooLarge, "larger than 16 MiB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    int socketFd = -1;
    switch (c.kind) {
      case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
      // bind creates the socket file at the path. Opening such a file fails, and the expected
      // reason is the start of the system's text for that error.
      case Kind::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a short fixed array, so the path must fit together with its terminating zero
        // before strcpy.
        ASSERT_LT(file.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, file.c_str());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        break;
      }
      case Kind::Device: fs::create_symlink("/dev/zero", file); break;
      case Kind::TooLarge: WriteBytes(file, std::string(StoredSettings::MaxFileBytes + 1, ' ')); break;
    }
    LogCapture capture;
    StoredSettings settings(file);
    const std::string warning = OnlyWarning(capture);
    EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
    EXPECT_NE(warning.find("moved to"), std::string::npos) << warning;
    // symlink_status looks at the link itself; following it would find /dev/zero instead of
    // telling whether the link is there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(Folder() / "prefs.json.bad")));
    settings.SetInt("level", 4);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(StoredSettings(file).GetInt("level"), 4);
    if (socketFd >= 0) ::close(socketFd);
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
  }
}

// The name has 250 letters plus .json, 255 in all, and .bad would bring it to 259, past the 255
// bytes common file systems allow. Without a copy the damaged file is the only record on disk, so
// saving has to be refused, while the entries read from it stay usable in memory.
TEST_F(StoredSettingsDamageTest, ADamagedFileThatCannotBeKeptAsideIsNeverOverwritten) {
  // One byte short of the longest name: "<name>.bad" is too long to exist, so no copy can be made.
  const fs::path longName = Folder() / (std::string(250, 'p') + ".json");
  const std::string damaged = R"({"strings":{"GAME_DATA_KEY":"{\"currentLevelNumber\":12}"},"ints":{"a)";
  WriteBytes(longName, damaged);
  LogCapture capture;
  StoredSettings settings(longName);
  const std::string warning = OnlyWarning(capture);
  EXPECT_NE(warning.find("could not be kept"), std::string::npos) << warning;
  EXPECT_NE(warning.find("not overwritten"), std::string::npos) << warning;
  EXPECT_EQ(settings.GetString("GAME_DATA_KEY"), R"({"currentLevelNumber":12})");  // kept in memory

  settings.SetInt("level", 13);
  // Drops the load's warning, so the count below covers only the three failed flushes, which share
  // one.
  capture.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(settings.FlushIfChanged());
  ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "progress cannot be saved (the damaged file could not be kept aside)"));
  EXPECT_EQ(ReadBytes(longName), damaged);
  EXPECT_TRUE(settings.HasUnsavedChanges());
}

TEST_F(StoredSettingsDamageTest, WarningsStayOnOneLineWhateverTheKeysHold) {
  // The JSON escapes decode to a real line feed and a bell inside the keys, and the warning has to
  // write them out as \n and \x07. Both values have the wrong type, so both keys get named.
  WriteBytes(file, "{\"ints\":{\"two\\nlines\":\"x\",\"bell\\u0007\":true,\"ok\":1}}");
  LogCapture capture;
  StoredSettings settings(file);
  const std::string warning = OnlyWarning(capture);
  EXPECT_NE(warning.find("ints.two\\nlines: expected an integer"), std::string::npos) << warning;
  EXPECT_NE(warning.find("bell\\x07"), std::string::npos) << warning;
  EXPECT_EQ(settings.GetInt("ok"), 1);
}

// A failed flush must leave the old file whole and no temporary file behind, whether the write
// stops partway or before the first byte. One warning covers a run of failures, and a success ends
// the run.
TEST_F(StoredSettingsDamageTest, AFullOrReadOnlyFolderKeepsTheOldFileAndSaysSoOncePerRunOfFailures) {
  using Fault = StoredSettings::WriteFault;
  const struct {
    const char* label;
    Fault fault;
    const char* reason;
  } cases[] = {{"full", {Fault::Kind::Full, 10}, "No space left on device"},
               {"full before the first byte", {Fault::Kind::Full, 0}, "No space left on device"},
               {"read-only", {Fault::Kind::ReadOnly, 0}, "Read-only file system"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string original = R"({"ints":{"level":1},"floats":{},"strings":{}})";
    // Resets the file, which an earlier case left at level 5.
    WriteBytes(file, original);
    StoredSettings settings(file);
    settings.SetWriteFaultForTests(c.fault);
    LogCapture capture;
    // Four failed flushes with levels 2 to 5; the last value, 5, is what the later successful
    // flush has to write.
    for (int level = 2; level < 6; ++level) {
      settings.SetInt("level", level);
      EXPECT_FALSE(settings.FlushIfChanged());
    }
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "progress cannot be saved"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.reason));
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_FALSE(fs::exists(Folder() / "prefs.json.tmp"));

    settings.SetWriteFaultForTests(std::nullopt);  // space again: the latest values go in, quietly
    EXPECT_TRUE(settings.FlushIfChanged());
    EXPECT_EQ(StoredSettings(file).GetInt("level"), 5);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);

    settings.SetWriteFaultForTests(c.fault);  // and full again: said once more
    settings.SetInt("level", 6);
    EXPECT_FALSE(settings.FlushIfChanged());
    EXPECT_FALSE(settings.FlushIfChanged());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  }
}

}  // namespace
}  // namespace engine
