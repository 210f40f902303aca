// Settings files that are cut short, hold garbage, are no files at all or cannot be kept aside,
// and data folders that are full or read-only.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/settings/StoredSettings.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The one warning a load gave, which must sit on one line.
std::string OnlyWarning(const LogCapture& capture) {
  // The checks here are EXPECTs, so a wrong count does not stop the caller. With no warning at all
  // the result is an empty string, and the caller's own searches then fail instead of reading past
  // an empty list.
  const auto warnings = capture.Texts(LogLevel::Warning);
  EXPECT_EQ(warnings.size(), 1u);
  if (warnings.empty()) return {};
  EXPECT_EQ(warnings[0].find_first_of("\n\r"), std::string::npos) << warnings[0];
  return warnings[0];
}

// Gives each test its own folder and a settings path inside it. No file is made here, so a test
// decides what lies at that path before it builds a store.
class StoredSettingsDamageTest : public ::testing::Test {
 protected:
  const fs::path& Folder() const { return _folder.Path(); }

  // Must stay above file, whose initialiser uses it: members are initialised in the order they are
  // declared.
  TempFolder _folder;
  fs::path file = _folder / "prefs.json";
};

// Each case writes damaged bytes, loads them, flushes and loads again. What matters is where the
// damage lies: entries complete before a cut are kept, and a value that breaks the rules costs its
// own entry. With 1e400 the float overflows and f is dropped, while -2.5e-400 shrinks to nothing
// and g is kept as -0.0.
TEST_F(StoredSettingsDamageTest, ADamagedFileKeepsEveryEntryThatReads) {
  const struct {
    const char* label;
    // A std::string with an explicit length where needed, because some cases contain zero bytes
    // that would end a C string early.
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
      // Values no JSON reader takes cost only their own entry; what follows them is kept.
      {"NaN", R"({"ints":{"a":NaN,"b":2},"strings":{"GAME_DATA_KEY":"{}"}})",
       R"({"ints":{"b":2},"floats":{},"strings":{"GAME_DATA_KEY":"{}"}})"},
      {"infinities", R"({"floats":{"f":Infinity,"g":-Infinity,"h":0.5},"strings":{"s":"x"}})",
       R"({"ints":{},"floats":{"h":0.5},"strings":{"s":"x"}})"},
      {"a number beyond a double", R"({"floats":{"f":1e400,"g":-2.5e-400},"strings":{"s":"x"}})",
       R"({"ints":{},"floats":{"g":-0.0},"strings":{"s":"x"}})"},
      {"a byte that is no UTF-8", "{\"strings\":{\"a\":\"\xff\",\"b\":\"ok\",\"\xc3\":\"key\"},\"ints\":{\"i\":3}}",
       R"({"ints":{"i":3},"floats":{},"strings":{"b":"ok"}})"},
      {"a raw control character and a bad escape", "{\"strings\":{\"a\":\"x\ty\",\"b\":\"\\q\",\"c\":\"\\u00e9\"}}",
       R"({"ints":{},"floats":{},"strings":{"c":"é"}})"},
      {"a leading zero", R"({"ints":{"a":012,"b":0,"c":-0}})", R"({"ints":{"b":0,"c":0},"floats":{},"strings":{}})"},
      {"a section with a bad name", "{\"\xff\":{\"a\":1},\"ints\":{\"b\":2}}",
       R"({"ints":{"b":2},"floats":{},"strings":{}})"},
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
    // The copy must match byte for byte, including the part that could not be read, since the
    // flush below replaces the original with the cleaned data.
    EXPECT_EQ(ReadBytes(Folder() / "prefs.json.bad"), c.bytes);
    // What was kept stays in place until the clean file replaces it.
    EXPECT_EQ(fs::exists(file), c.clean != nullptr);
    // Entries rescued from a damaged file count as an unsaved change, so the next flush writes the
    // clean file without any value being set. With nothing rescued there is nothing to write, and
    // the flush succeeds without making a file.
    EXPECT_EQ(settings.HasUnsavedChanges(), c.clean != nullptr);
    ASSERT_TRUE(settings.FlushIfChanged());
    if (c.clean != nullptr) {
      EXPECT_EQ(ReadBytes(file), c.clean);
      // The cleaned file must load silently, or every launch would warn and set aside another
      // copy.
      LogCapture again;
      StoredSettings reloaded(file);
      EXPECT_EQ(again.Count(LogLevel::Warning), 0);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
    // The cases share one folder. A prefs.json.bad left here would push the next case's copy to
    // another name and fail its check.
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
  }
}

// Opening a fifo for reading normally waits for a writer, and /dev/zero never ends, so a loader
// that simply opened and read the path would hang this test. Each object has to be recognised,
// moved aside and reported, after which the path is free for a normal save.
TEST_F(StoredSettingsDamageTest, WhatIsNoRegularFileIsMovedAsideWithoutBlocking) {
  enum class Kind { Fifo, Socket, Device, TooLarge };
  const struct {
    const char* label;
    Kind kind;
    // Part of the system's or the store's own wording. A socket file cannot be opened at all, so
    // its reason is the error text of open; the others are turned down by what they are or by
    // their size.
    const char* reason;
  } cases[] = {{"fifo", Kind::Fifo, "not a regular file"},
               {"socket", Kind::Socket, "No such device"},
               {"link to a device", Kind::Device, "not a regular file"},
               {"larger than any settings file", Kind::TooLarge, "larger than 16 MiB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Stays -1 in the cases that open no socket, which the close at the end of the loop relies on.
    int socketFd = -1;
    switch (c.kind) {
      case Kind::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
      case Kind::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a small fixed array. Strictly less leaves room for the terminating zero that
        // strcpy writes as well.
        ASSERT_LT(file.string().size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, file.c_str());
        // Binding is what creates the socket file at the path.
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        break;
      }
      case Kind::Device: fs::create_symlink("/dev/zero", file); break;
      // One byte over the limit, the smallest size that must be refused.
      case Kind::TooLarge: WriteBytes(file, std::string(StoredSettings::MaxFileBytes + 1, ' ')); break;
    }
    LogCapture capture;
    StoredSettings settings(file);
    const std::string warning = OnlyWarning(capture);
    EXPECT_NE(warning.find("cannot be read"), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
    EXPECT_NE(warning.find("moved to"), std::string::npos) << warning;
    // symlink_status looks at the link itself. A plain exists(file) would follow it to /dev/zero
    // and say nothing about whether the link was moved.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_TRUE(fs::exists(fs::symlink_status(Folder() / "prefs.json.bad")));
    settings.SetInt("level", 4);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(StoredSettings(file).GetInt("level"), 4);
    if (socketFd >= 0) ::close(socketFd);
    for (const auto& entry : fs::directory_iterator(Folder())) fs::remove(entry.path());
  }
}

TEST_F(StoredSettingsDamageTest, ADamagedFileThatCannotBeKeptAsideIsNeverOverwritten) {
  // One byte short of the longest name: "<name>.bad" is too long to exist, so no copy can be made.
  const fs::path longName = Folder() / (std::string(250, 'p') + ".json");
  // The saved record is complete and the cut comes later, inside a key of ints, so there is
  // something worth losing if this file were overwritten.
  const std::string damaged = R"({"strings":{"GAME_DATA_KEY":"{\"currentLevelNumber\":12}"},"ints":{"a)";
  WriteBytes(longName, damaged);
  LogCapture capture;
  StoredSettings settings(longName);
  const std::string warning = OnlyWarning(capture);
  EXPECT_NE(warning.find("could not be kept"), std::string::npos) << warning;
  EXPECT_NE(warning.find("not overwritten"), std::string::npos) << warning;
  EXPECT_EQ(settings.GetString("GAME_DATA_KEY"), R"({"currentLevelNumber":12})");  // kept in memory

  settings.SetInt("level", 13);
  // Drops the warning from the load, so the count below covers the failed flushes alone.
  capture.Clear();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(settings.FlushIfChanged());
  ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "progress cannot be saved (the damaged file could not be kept aside)"));
  // Without a copy aside, the damaged file is the one place its original bytes exist, so the store
  // refuses to write over it and keeps the new values pending in memory.
  EXPECT_EQ(ReadBytes(longName), damaged);
  EXPECT_TRUE(settings.HasUnsavedChanges());
}

// The copy aside of a damaged file on a full disk with no hard links: it fails whole, leaves
// nothing, and is tried again only after a pause or on a change, not at every frame's flush.
TEST_F(StoredSettingsDamageTest, ACopyAsideThatFailsLeavesNothingAndWaitsBeforeTryingAgain) {
  const std::string damaged = R"({"strings":{"GAME_DATA_KEY":"{\"currentLevelNumber\":12}"},"ints":{"a)";
  WriteBytes(file, damaged);
  SimulatedDisk disk(Folder());
  // EPERM is what link gives on a file system without hard links. It rules out the cheap way of
  // keeping the file and forces a copy of its bytes, which needs free space.
  disk.linkError = EPERM;
  // Less than the damaged document needs, so the copy runs out of room partway and has to be
  // cleared away.
  disk.freeBytes = 20;
  // Held in an optional so that the faults can be lifted in the middle of the test with reset.
  std::optional<FaultsInstalled> installed(std::in_place, disk);
  LogCapture capture;
  StoredSettings settings(file);
  // Time stands still unless the test moves it. The lambda captures now by reference, so adding to
  // it is enough to let the pause pass.
  StoredSettings::Clock::time_point now{};
  settings.SetClockForTests([&] { return now; });
  const std::string warning = OnlyWarning(capture);
  EXPECT_NE(warning.find("No space left on device"), std::string::npos) << warning;
  EXPECT_EQ(settings.GetString("GAME_DATA_KEY"), R"({"currentLevelNumber":12})");

  auto folderNames = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
    return names;
  };
  // Counted after the load, which has already made its own try. Calling that count n, the 90
  // flushes with the clock standing still may bring it to n + 1, the flush after the pause makes
  // it n + 2, and the one after SetInt n + 3.
  const int creates = disk.calls[files::Call::Create];
  for (int frame = 0; frame < 90; ++frame) EXPECT_FALSE(settings.FlushIfChanged());  // three seconds of frames
  EXPECT_EQ(folderNames(), std::vector<std::string>{"prefs.json"}) << "nothing is left of a failed copy";
  EXPECT_LE(disk.calls[files::Call::Create], creates + 1) << "tried again before the pause was over";
  EXPECT_EQ(ReadBytes(file), damaged);

  now += StoredSettings::RetryPause;
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_EQ(disk.calls[files::Call::Create], creates + 2) << "tried again once the pause was over";
  settings.SetInt("level", 13);  // a change is worth a try at once
  EXPECT_FALSE(settings.FlushIfChanged());
  EXPECT_EQ(disk.calls[files::Call::Create], creates + 3);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"prefs.json"});

  installed.reset();  // room again: the copy is made, then the file replaced
  now += StoredSettings::RetryPause;
  EXPECT_TRUE(settings.FlushIfChanged());
  // The copy still holds the bytes from before the first failure, as none of the failed tries
  // touched the damaged file.
  EXPECT_EQ(ReadBytes(Folder() / "prefs.json.bad"), damaged);
  EXPECT_EQ(StoredSettings(file).GetInt("level"), 13);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 2) << "the load, and one failure to save";
}

// Thousands of earlier copies (what a full disk left behind before) do not stop a save: the copy
// takes the next free name, found without looking at every name.
TEST_F(StoredSettingsDamageTest, EarlierCopiesNeverBlockASave) {
  WriteBytes(Folder() / "prefs.json.bad", "");
  // Takes the plain name and the numbers 1 to 10000, which makes 10001 the first free one.
  for (int n = 1; n <= 10'000; ++n) WriteBytes(Folder() / ("prefs.json.bad." + std::to_string(n)), "");
  // The cut falls after the key x, so level is still readable and there is a clean file to write.
  const std::string damaged = R"({"ints":{"level":4,"x":)";
  WriteBytes(file, damaged);
  LogCapture capture;
  StoredSettings settings(file);
  const std::string warning = OnlyWarning(capture);
  EXPECT_NE(warning.find("prefs.json.bad.10001"), std::string::npos) << warning;
  EXPECT_EQ(ReadBytes(Folder() / "prefs.json.bad.10001"), damaged);
  settings.SetInt("level", 5);
  EXPECT_TRUE(settings.Save());
  EXPECT_EQ(StoredSettings(file).GetInt("level"), 5);
}

TEST_F(StoredSettingsDamageTest, WarningsStayOnOneLineWhateverTheKeysHold) {
  // This is well-formed JSON whose values have the wrong type. Its escapes decode to a real line
  // feed and a real bell character inside the keys, and both keys end up in the warning.
  WriteBytes(file, "{\"ints\":{\"two\\nlines\":\"x\",\"bell\\u0007\":true,\"ok\":1}}");
  LogCapture capture;
  StoredSettings settings(file);
  const std::string warning = OnlyWarning(capture);
  // The doubled backslash means the text holds a backslash and an n, so the line feed must have
  // been escaped again for the log. The bell has no short form there and appears as \x07.
  EXPECT_NE(warning.find("ints.two\\nlines: expected an integer"), std::string::npos) << warning;
  EXPECT_NE(warning.find("bell\\x07"), std::string::npos) << warning;
  EXPECT_EQ(settings.GetInt("ok"), 1);
}

TEST_F(StoredSettingsDamageTest, AFullOrReadOnlyFolderKeepsTheOldFileAndSaysSoOncePerRunOfFailures) {
  const struct {
    const char* label;
    std::optional<std::size_t> freeBytes;
    bool readOnly;
    const char* reason;
  } cases[] = {{"full", 10, false, "No space left on device"},
               {"full before the first byte", 0, false, "No space left on device"},
               {"read-only", std::nullopt, true, "Read-only file system"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string original = R"({"ints":{"level":1},"floats":{},"strings":{}})";
    WriteBytes(file, original);
    // Loaded before the faults are installed, so the load succeeds and every failure below comes
    // from writing.
    StoredSettings settings(file);
    StoredSettings::Clock::time_point now{};
    settings.SetClockForTests([&] { return now; });
    SimulatedDisk disk(Folder());
    disk.freeBytes = c.freeBytes;
    disk.readOnly = c.readOnly;
    std::optional<FaultsInstalled> installed(std::in_place, disk);
    LogCapture capture;
    // Four changes give four failed flushes. They form one run of failures and so give a single
    // warning.
    for (int level = 2; level < 6; ++level) {
      settings.SetInt("level", level);
      EXPECT_FALSE(settings.FlushIfChanged());
    }
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "progress cannot be saved"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.reason));
    // A write that fails, even after some bytes went out, must leave the old document whole and no
    // temporary file next to it.
    EXPECT_EQ(ReadBytes(file), original);
    EXPECT_EQ(TemporaryFiles(Folder()), std::vector<std::string>{});

    installed.reset();  // space again: the latest values go in, quietly, once the pause has passed
    // The disk works again, but no value has changed since the last failure and the clock has not
    // moved, so the store does not try yet.
    EXPECT_FALSE(settings.FlushIfChanged());
    now += StoredSettings::RetryPause;
    EXPECT_TRUE(settings.FlushIfChanged());
    // 5 is the last value of the loop, which shows that changes made during the failures were kept
    // and not just the first of them.
    EXPECT_EQ(StoredSettings(file).GetInt("level"), 5);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);

    installed.emplace(disk);  // and full again: said once more
    settings.SetInt("level", 6);
    EXPECT_FALSE(settings.FlushIfChanged());
    EXPECT_FALSE(settings.FlushIfChanged());
    // The successful flush ended the first run of failures, so the next failure is announced
    // again. Two more failed flushes add one warning, from 1 to 2.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 2);
  }
}

}  // namespace
}  // namespace engine
