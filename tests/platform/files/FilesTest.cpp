// The engine's file layer on disks that misbehave: signals arriving mid-call, writes taken a few
// bytes at a time, a disk that fills up, file systems without hard links, and the kernel's own
// file-size limit, which stands for a full disk with a real kernel and works as root too (root
// ignores read-only permissions, and mounting a small file system takes privileges).
#include "platform/files/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The repeating alphabet makes a lost, doubled or swapped piece visible: dropping 7 bytes shifts
// every later letter.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(FilesTest, SignalsAndShortWritesLoseNoByte) {
  const struct {
    const char* label;
    bool interrupted;
    std::size_t chunk;
  } cases[] = {{"every call interrupted once", true, 0},
               {"writes taken 7 bytes at a time", false, 7},
               {"both", true, 7}};
  const std::string bytes = Pattern(70'000);  // more than one read or write buffer
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    WriteBytes(file, "old");
    SimulatedDisk disk(folder.Path());
    disk.interrupted = c.interrupted;
    disk.writeChunk = c.chunk;
    disk.linkError = EPERM;  // no hard links: the copy aside copies
    // Installed only after the old file is written, so the setup meets no faults. Being declared
    // last, it is destroyed before the disk it was given and before the folder.
    FaultsInstalled installed(disk);

    std::string reason;
    ASSERT_TRUE(files::ReplaceFile(file, bytes, reason)) << reason;
    EXPECT_EQ(ReadBytes(file), bytes);
    ASSERT_EQ(files::KeepAside(file, folder / "prefs.json.bad", files::Keep::Copy, reason), files::Kept::Done) << reason;
    EXPECT_EQ(ReadBytes(folder / "prefs.json.bad"), bytes);
    ASSERT_TRUE(files::AppendToFile(folder / "analytics.jsonl", bytes, reason)) << reason;
    EXPECT_EQ(ReadBytes(folder / "analytics.jsonl"), bytes);
    std::string read;
    ASSERT_EQ(files::ReadRegularFile(file, 1 << 20, read, reason), files::Read::Ok) << reason;
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
    // The counters prove that the faults really struck in the cases that ask for them, and that
    // they stayed away in the others. A chunk of 0 means writes are not shortened.
    EXPECT_EQ(disk.interruptions > 0, c.interrupted);
    EXPECT_EQ(disk.shortWrites > 0, c.chunk > 0);
  }
}

// A full disk on every path that writes: the file as it was, nothing half-made left behind.
TEST(FilesTest, AFullDiskLeavesEveryFileAsItWas) {
  // Each case sets one of the two limits and leaves the other empty; the set one also decides
  // which system error the test expects.
  struct Disk {
    const char* label;
    std::optional<rlim_t> sizeLimit;     // the kernel's limit
    std::optional<std::size_t> freeBytes;  // or the simulated disk's room
  };
  const Disk disks[] = {{"the kernel's file-size limit", 1000, std::nullopt},
                        {"a simulated full disk", std::nullopt, 1000}};
  const std::string bytes = Pattern(5000);
  for (const Disk& d : disks) {
    SCOPED_TRACE(d.label);
    TempFolder folder;
    const fs::path file = folder / "prefs.json";
    WriteBytes(file, "the old file");
    WriteBytes(folder / "analytics.jsonl", "one line\n");
    // Written before any limit applies, since its 5000 bytes would not fit under 1000.
    WriteBytes(folder / "big", bytes);
    SimulatedDisk disk(folder.Path());
    disk.freeBytes = d.freeBytes;
    disk.linkError = EPERM;
    // Optional so that the simulated case runs without it and the kernel case can lift it before
    // the final checks.
    std::optional<FileSizeLimit> limit;
    if (d.sizeLimit) {
      limit.emplace(*d.sizeLimit);
      // Without the limit in force the writes would succeed, so going on would test nothing.
      ASSERT_TRUE(limit->Set());
    }
    FaultsInstalled installed(disk);

    std::string reason;
    EXPECT_FALSE(files::ReplaceFile(file, bytes, reason));
    EXPECT_NE(reason.find(d.sizeLimit ? "File too large" : "No space left on device"), std::string::npos) << reason;
    EXPECT_EQ(files::KeepAside(folder / "big", folder / "big.bad", files::Keep::Copy, reason), files::Kept::Failed);
    EXPECT_FALSE(fs::exists(folder / "big.bad")) << "a failed copy leaves nothing";
    // The file starts with 9 bytes, so under the kernel's limit of 1000 another 991 can go in
    // before the error. The append must then cut the file back to its old length.
    EXPECT_FALSE(files::AppendToFile(folder / "analytics.jsonl", bytes, reason));
    limit.reset();

    EXPECT_EQ(ReadBytes(file), "the old file");
    EXPECT_EQ(ReadBytes(folder / "analytics.jsonl"), "one line\n") << "a cut line is taken back";
    EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
  }
}

TEST(FilesTest, KeepingAsideNeverTakesATakenName) {
  TempFolder folder;
  const fs::path file = folder / "prefs.json";
  // With links refused, KeepAside has to take another route, and that route must be just as
  // unwilling to overwrite an existing name.
  for (const int linkError : {0, EPERM}) {  // with hard links, and without
    SCOPED_TRACE(linkError == 0 ? "hard links" : "no hard links");
    SimulatedDisk disk(folder.Path());
    disk.linkError = linkError;
    FaultsInstalled installed(disk);
    for (const files::Keep how : {files::Keep::Copy, files::Keep::Move}) {
      // Written anew in each round, because a move takes the file away.
      WriteBytes(file, "damaged");
      WriteBytes(folder / "taken", "an earlier copy");
      std::string reason;
      EXPECT_EQ(files::KeepAside(file, folder / "taken", how, reason), files::Kept::TargetExists);
      EXPECT_EQ(ReadBytes(folder / "taken"), "an earlier copy");
      ASSERT_EQ(files::KeepAside(file, folder / "kept", how, reason), files::Kept::Done) << reason;
      EXPECT_EQ(ReadBytes(folder / "kept"), "damaged");
      // A copy leaves the original in place; a move does not.
      EXPECT_EQ(fs::exists(file), how == files::Keep::Copy);
      EXPECT_EQ(files::KeepAside(folder / "gone", folder / "other", how, reason), files::Kept::FileGone);
      // Frees the name for the next round, which would otherwise get TargetExists.
      fs::remove(folder / "kept");
    }
  }
}

TEST(FilesTest, OnlyRegularFilesWithinTheirSizeAreRead) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // One byte over the limit of 100 used below; its neighbour is exactly 100 bytes, which is still
  // allowed.
  WriteBytes(folder / "large", std::string(101, 'x'));
  WriteBytes(folder / "fits", std::string(100, 'x'));
  const struct {
    fs::path file;
    files::Read result;
    const char* reason;
  } cases[] = {
      {folder / "fits", files::Read::Ok, ""},
      {folder / "missing", files::Read::Missing, "No such file"},
      {folder / "fifo", files::Read::Failed, "not a regular file"},  // would block
      {"/dev/zero", files::Read::Failed, "not a regular file"},     // would never end
      {folder.Path(), files::Read::Failed, "a folder"},
      {folder / "large", files::Read::Failed, "larger than 100 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // Starts filled, so the size check at the end shows that a failed read empties the caller's
    // string instead of leaving old content in it.
    std::string bytes = "left over";
    std::string reason;
    EXPECT_EQ(files::ReadRegularFile(c.file, 100, bytes, reason), c.result);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(bytes.size(), c.result == files::Read::Ok ? 100u : 0u);
  }
}

TEST(FilesTest, ALinkedFileIsReplacedWhereItIsAndStaysLinked) {
  TempFolder folder;
  fs::create_directories(folder / "elsewhere");
  WriteBytes(folder / "elsewhere" / "real.json", "old");
  // Relative link targets count from the folder that holds the link. The chain has two hops,
  // prefs.json to middle to elsewhere/real.json, so following a single link is not enough.
  fs::create_symlink("elsewhere/real.json", folder / "middle");
  fs::create_symlink("middle", folder / "prefs.json");
  EXPECT_EQ(files::ResolveLinks(folder / "prefs.json"), folder / "elsewhere" / "real.json");
  EXPECT_EQ(files::ResolveLinks(folder / "elsewhere" / "real.json"), folder / "elsewhere" / "real.json");

  std::string reason;
  ASSERT_TRUE(files::ReplaceFile(folder / "prefs.json", "new", reason)) << reason;
  // Renaming a new file over prefs.json itself would turn the link into a regular file and leave
  // real.json with its old content.
  EXPECT_TRUE(fs::is_symlink(folder / "prefs.json"));
  EXPECT_TRUE(fs::is_symlink(folder / "middle"));
  EXPECT_EQ(ReadBytes(folder / "elsewhere" / "real.json"), "new");
  EXPECT_EQ(TemporaryFiles(folder / "elsewhere"), std::vector<std::string>{});
}

// Two writers replacing one file at once, as two games on one folder would: a reader polling the
// file sees one whole version or the other, never an empty or a spliced file.
TEST(FilesTest, TwoWritersAtOnceEachRenameAWholeFile) {
  TempFolder folder;
  const fs::path file = folder / "prefs.json";
  // The versions differ in both letter and length, so a cut or mixed file equals neither.
  const std::string versions[] = {std::string(20'000, 'a'), std::string(30'000, 'b')};
  std::string reason;
  // The file exists before the writers start, so the reader has a whole version to find from its
  // first poll.
  ASSERT_TRUE(files::ReplaceFile(file, versions[0], reason));
  std::vector<pid_t> writers;
  for (const std::string& version : versions) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it never returns into the test runner and does not repeat
    // the parent's exit handlers or flush its copied output buffers.
    if (child == 0) {
      std::string why;
      for (int i = 0; i < 400; ++i) {
        if (!files::ReplaceFile(file, version, why)) ::_exit(1);
      }
      ::_exit(0);
    }
    writers.push_back(child);
  }
  int polls = 0;
  int torn = 0;
  int failed = 0;
  for (std::size_t running = writers.size(); running > 0;) {
    const std::string seen = ReadBytes(file);
    ++polls;
    if (seen != versions[0] && seen != versions[1]) ++torn;
    for (pid_t& writer : writers) {
      int status = 0;
      // WNOHANG makes waitpid return at once while the writer still runs, so reading goes on. A
      // finished writer is set to 0 and skipped from then on, as waitpid(0) would wait for any
      // child of the process group.
      if (writer > 0 && ::waitpid(writer, &status, WNOHANG) == writer) {
        // A writer killed by a signal counts as failed, as does one that reports a refused write
        // through exit code 1.
        failed += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        writer = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(failed, 0) << "every write went in";
  EXPECT_EQ(torn, 0) << "of " << polls << " reads";
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
}

TEST(FilesTest, AFolderIsLockedByOneHolderAtATime) {
  TempFolder folder;
  {
    // Held until the end of this block; the destructor releases it, which the check after the
    // block relies on.
    const files::FolderLock first = files::FolderLock::Take(folder.Path());
    ASSERT_EQ(first.GetState(), files::FolderLock::State::Held);
    // A second take must be refused even within one process. Classic fcntl record locks belong to
    // the process and would grant it.
    EXPECT_EQ(files::FolderLock::Take(folder.Path()).GetState(), files::FolderLock::State::Busy);
    const pid_t child = ::fork();  // another process sees it taken too
    ASSERT_GE(child, 0);
    // The child answers through its exit status, since an expectation failing there would not
    // reach the parent's results.
    if (child == 0) {
      ::_exit(files::FolderLock::Take(folder.Path()).GetState() == files::FolderLock::State::Busy ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(files::FolderLock::Take(folder.Path()).GetState(), files::FolderLock::State::Held) << "released";
  EXPECT_EQ(files::FolderLock::Take(folder / "missing").GetState(), files::FolderLock::State::Unavailable);
  // Also shows that trying to lock the missing folder did not create it.
  EXPECT_TRUE(fs::is_empty(folder.Path())) << "locking makes no file";
}

}  // namespace
}  // namespace engine
