#pragma once
// The engine's own file operations: reading files it is handed and writing the data folder. Every
// system call is made again when a signal interrupts it, every write goes on after a short write,
// and a failure leaves nothing half-made behind: a failed copy or a failed new file is removed.
// A failure gives one reason text naming the file ("cannot write '/x/prefs.json.tmp-1-2': No
// space left on device").
//
// Callers use:
//   ReadRegularFile(file, maxBytes, bytes, reason)   a whole regular file of at most maxBytes;
//                                                    FIFOs, devices and folders are refused
//   ReplaceFile(file, bytes, reason)                 atomically: a temporary file of its own in the
//                                                    same folder, flushed to disk, renamed over
//   KeepAside(file, target, how, reason)             the file kept under a new name that must be
//                                                    free: moved, or kept beside it as it stands
//   AppendToFile(file, bytes, reason)
//   ResolveLinks(file)                               where a chain of symbolic links ends
//   FolderLock::Take(folder)                         one running game per data folder
//   SetFaultsForTests(faults)                        a failing disk, for tests
//
// Main thread only (the test hook is one global).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::files {

enum class Read { Ok, Missing, Failed };

// Missing when there is no such file (reason says so), Failed for everything else that stops the
// read: no regular file (a FIFO would block, a device never end), too large, an I/O error.
Read ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                     std::string& reason);

// Replaces `file` with `bytes`. The temporary file is created exclusively under a name no other
// writer uses, so two programs writing at once each rename a whole file. A symbolic link to a
// regular file (or to nothing yet) stays a link: the file it points to is replaced, in its folder.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& reason);

enum class Keep { Move, Copy };
enum class Kept { Done, TargetExists, FileGone, Failed };
// Move renames `file` (whatever it is) to `target`; Copy leaves `file` in place and makes `target`
// hold its bytes (a hard link where the file system allows one, which needs no room, else a copy
// flushed to disk). `target` is never overwritten: TargetExists when the name is taken. On
// Failed nothing is left at `target`.
Kept KeepAside(const std::filesystem::path& file, const std::filesystem::path& target, Keep how,
               std::string& reason);

// Appends to `file`, creating it when missing. A failed append leaves the file as it was.
bool AppendToFile(const std::filesystem::path& file, std::string_view bytes, std::string& reason);

// Follows symbolic links from `file` (at most 40) to the path where they end, which may not exist.
// A path that is no link comes back as it is.
std::filesystem::path ResolveLinks(const std::filesystem::path& file);

// An advisory lock on a folder (flock on the folder itself: no file is made), held while the
// object lives. Busy when another process holds it.
class FolderLock {
 public:
  enum class State { Held, Busy, Unavailable };  // Unavailable: the folder cannot be locked

  static FolderLock Take(const std::filesystem::path& folder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  State GetState() const { return _state; }
  const std::string& Reason() const { return _reason; }  // why it is Unavailable

 private:
  FolderLock(int fd, State state, std::string reason);
  int _fd = -1;
  State _state = State::Unavailable;
  std::string _reason;
};

// What a test puts between this layer and the kernel. The default lets everything through.
enum class Call { Open, Create, Read, Write, Sync, Rename, Link, Unlink, Lock };
class Faults {
 public:
  virtual ~Faults() = default;
  // Before each system call on `path`: 0 makes it, an errno value makes it fail with that instead
  // (EINTR stands for a signal arriving; the layer must make the call again).
  virtual int Before(Call call, const std::filesystem::path& path) {
    (void)call;
    (void)path;
    return 0;
  }
  // For a write of `size` bytes that Before let through: how many the kernel takes this time,
  // 1 to size (fewer is a short write).
  virtual std::size_t Accept(const std::filesystem::path& path, std::size_t size) {
    (void)path;
    return size;
  }
};
// Installs `faults` for every operation from now on (nullptr: none). Returns the previous one.
Faults* SetFaultsForTests(Faults* faults);

}  // namespace engine::files
