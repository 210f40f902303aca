/*
 * Carries out the reads, replacements, appends, set-aside copies and folder locks on POSIX
 * descriptors. Opens, reads, writes, flushes, links, renames, unlinks and locks pass through Sys,
 * which consults the one global test hook and retries on EINTR. Descriptor closes what a function
 * opened on whichever path it leaves. New content is made in a fixed order: exclusive create,
 * write, flush, close, then, for a replacement, the rename, and last a flush of the folder.
 * Failures come back as return values with a reason text built from errno, so the text has to be
 * made before clean-up calls overwrite errno.
 */
#include "platform/files/Files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

namespace engine::files {
namespace {

namespace fs = std::filesystem;

// Returns a reference to the static pointer, so SetFaultsForTests can exchange it in place. Null
// means no hook is installed.
Faults*& CurrentFaults() {
  static Faults* faults = nullptr;
  return faults;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Makes a system call the way every call of this layer is made: first past the test hook, then
// again for as long as a signal interrupts it. The result of `call`, with errno set on failure.
template <class Make>
auto Sys(Call what, const fs::path& path, Make&& call) -> decltype(call()) {
  // The hook is asked again on each round, so a test that injects EINTR once sees the same call
  // made a second time, and one that injects it without end never gets out of this loop.
  for (;;) {
    if (Faults* faults = CurrentFaults()) {
      if (const int injected = faults->Before(what, path); injected != 0) {
        errno = injected;
        if (injected == EINTR) continue;
        return -1;
      }
    }
    const auto result = call();
    if (result < 0 && errno == EINTR) continue;
    return result;
  }
}

// Closes on scope exit. close() is not made again on EINTR: the descriptor is gone either way.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : _fd(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return _fd; }
  void Reset(int fd) {
    Close();
    _fd = fd;
  }
  bool Close() {
    if (_fd < 0) return true;
    // The member becomes -1 before the close, so a second Close or the destructor does nothing.
    // Closing the same number twice could hit a descriptor opened in between.
    const int fd = std::exchange(_fd, -1);
    return ::close(fd) == 0 || errno == EINTR;
  }

 private:
  int _fd;
};

// Writes until nothing is left, dropping what each call accepted: of 100 bytes with 60 taken, the
// next round offers the last 40. Empty input makes no system call and succeeds.
bool WriteAll(int fd, const fs::path& path, std::string_view bytes, std::string& reason) {
  while (!bytes.empty()) {
    std::size_t size = bytes.size();
    const ssize_t n = Sys(Call::Write, path, [&] {
      // The lower bound of 1 keeps a hook that answers 0 from looking like a kernel that takes
      // nothing, which the check below treats as an I/O error.
      if (Faults* faults = CurrentFaults()) size = std::min(size, std::max<std::size_t>(1, faults->Accept(path, size)));
      return ::write(fd, bytes.data(), size);
    });
    if (n < 0) {
      reason = "cannot write " + Quoted(path) + ": " + ErrnoText(errno);
      return false;
    }
    if (n == 0) {  // a regular file takes at least one byte or says why not; never spin
      reason = "cannot write " + Quoted(path) + ": " + ErrnoText(EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool Sync(int fd, const fs::path& path, std::string& reason) {
  if (Sys(Call::Sync, path, [&] { return ::fsync(fd); }) != 0) {
    reason = "cannot flush " + Quoted(path) + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

// Leaves the result unread: a caller cleaning up after a failure already has its reason, and a
// second error must not replace it.
void Unlink(const fs::path& path) { Sys(Call::Unlink, path, [&] { return ::unlink(path.c_str()); }); }

// Makes the folder's new entries (a rename, a new name) durable. The entries are in place either
// way, so a failure here is not reported.
void SyncFolder(const fs::path& folder) {
  Descriptor fd(Sys(Call::Open, folder, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (fd.Get() >= 0) Sys(Call::Sync, folder, [&] { return ::fsync(fd.Get()); });
}

// A bare name such as "prefs.json" has an empty parent path, which cannot be opened as a folder,
// so "." stands in for it.
fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// "<name>.tmp-<pid>-<n>": no two writers of one machine share a name, and the exclusive create
// below refuses one that is taken anyway (a folder shared between machines).
fs::path TemporaryName(const fs::path& file) {
  // Starting from the low 24 bits of the clock makes it unlikely that a later process given the
  // same pid meets names left by an earlier one. The suffix goes on the full path, so the
  // temporary file sits beside the target and the rename stays within one folder.
  static std::atomic<unsigned long long> counter{
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) & 0xffffffu};
  return file.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// A new file at `target` holding the bytes of the open descriptor `in`, flushed; removed again
// when anything fails.
Kept CopyInto(int in, const fs::path& from, const fs::path& target, std::string& reason) {
  Descriptor out(Sys(Call::Create, target, [&] {
    return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  }));
  if (out.Get() < 0) {
    // Returns before the clean-up below is defined: the file at this name belongs to someone else
    // and must not be unlinked.
    if (errno == EEXIST) return Kept::TargetExists;
    reason = "cannot create " + Quoted(target) + ": " + ErrnoText(errno);
    return Kept::Failed;
  }
  auto fail = [&] {
    out.Close();
    Unlink(target);
    return Kept::Failed;
  };
  char buffer[65536];
  for (;;) {
    const ssize_t n = Sys(Call::Read, from, [&] { return ::read(in, buffer, sizeof buffer); });
    if (n < 0) {
      reason = "cannot read " + Quoted(from) + ": " + ErrnoText(errno);
      return fail();
    }
    if (n == 0) break;
    if (!WriteAll(out.Get(), target, std::string_view(buffer, static_cast<std::size_t>(n)), reason)) return fail();
  }
  if (!Sync(out.Get(), target, reason)) return fail();
  // Closed by hand because some file systems report a failed write only here, and the destructor
  // would drop that result.
  if (!out.Close()) {
    reason = "cannot close " + Quoted(target) + ": " + ErrnoText(errno);
    return fail();
  }
  SyncFolder(FolderOf(target));
  return Kept::Done;
}

}  // namespace

Faults* SetFaultsForTests(Faults* faults) { return std::exchange(CurrentFaults(), faults); }

Read ReadRegularFile(const fs::path& file, std::size_t maxBytes, std::string& bytes, std::string& reason) {
  bytes.clear();
  // Non-blocking, so opening a FIFO with no writer returns at once; the check below refuses it.
  Descriptor fd(Sys(Call::Open, file, [&] { return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  if (fd.Get() < 0) {
    const int error = errno;
    reason = ErrnoText(error);
    return error == ENOENT ? Read::Missing : Read::Failed;
  }
  // Checks the open descriptor and not the path, so the file examined is the one read below, even
  // if the name is given to another file meanwhile.
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    reason = ErrnoText(errno);
    return Read::Failed;
  }
  if (S_ISDIR(info.st_mode)) {
    reason = "it is a folder";
    return Read::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "it is not a regular file";
    return Read::Failed;
  }
  // Limits from 1 MiB up are shown in MiB, so 4194304 reads "4 MiB", and smaller ones in bytes.
  // Clearing the buffer keeps a partial read from reaching the caller.
  auto tooLarge = [&] {
    reason = maxBytes >= (1u << 20) ? "it is larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                    : "it is larger than " + std::to_string(maxBytes) + " bytes";
    bytes.clear();
    return Read::Failed;
  };
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) return tooLarge();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  // Reads to the end of the file whatever size fstat gave; that size only serves the early refusal
  // and the reserve.
  for (;;) {
    const ssize_t n = Sys(Call::Read, file, [&] { return ::read(fd.Get(), buffer, sizeof buffer); });
    if (n == 0) return Read::Ok;
    if (n < 0) {
      reason = ErrnoText(errno);
      bytes.clear();
      return Read::Failed;
    }
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();  // it grew meanwhile
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

fs::path ResolveLinks(const fs::path& file) {
  fs::path path = file;
  // The limit ends a chain of links that loops; the path reached by then is returned. A name that
  // does not exist is no link either, so it ends the chain too.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    const fs::path to = fs::read_symlink(path, error);
    if (error) return path;
    // A relative link counts from the folder that holds it: "/data/a.json" pointing to "b.json"
    // gives "/data/b.json".
    path = (to.is_absolute() ? to : FolderOf(path) / to).lexically_normal();
  }
  return path;
}

bool ReplaceFile(const fs::path& file, std::string_view bytes, std::string& reason) {
  const fs::path target = ResolveLinks(file);
  const fs::path folder = FolderOf(target);
  fs::path temporary;
  Descriptor fd;
  // Only a taken name earns another attempt, up to 100; other errors would fail the same way
  // again. Reset makes no system call while the descriptor is empty, so errno from the open is
  // still intact for the check and the message.
  for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
    temporary = TemporaryName(target);
    fd.Reset(Sys(Call::Create, temporary, [&] {
      return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    }));
    if (fd.Get() < 0 && errno != EEXIST) break;
  }
  if (fd.Get() < 0) {
    reason = "cannot create " + Quoted(temporary) + ": " + ErrnoText(errno);
    return false;
  }
  auto fail = [&] {
    fd.Close();
    Unlink(temporary);
    return false;
  };
  if (!WriteAll(fd.Get(), temporary, bytes, reason)) return fail();
  // The flush must come before the rename. Otherwise a power loss could leave the final name on a
  // file whose bytes never reached the disk, with the old content already gone.
  if (!Sync(fd.Get(), temporary, reason)) return fail();
  if (!fd.Close()) {
    reason = "cannot close " + Quoted(temporary) + ": " + ErrnoText(errno);
    return fail();
  }
  if (Sys(Call::Rename, target, [&] { return ::rename(temporary.c_str(), target.c_str()); }) != 0) {
    reason = "cannot replace " + Quoted(target) + ": " + ErrnoText(errno);
    return fail();
  }
  SyncFolder(folder);
  return true;
}

Kept KeepAside(const fs::path& file, const fs::path& target, Keep how, std::string& reason) {
  // ENOENT from a link or rename can mean the source or the target's folder is missing; this tells
  // them apart. It does not follow links, so a dangling symbolic link still counts as present.
  auto gone = [&] {
    std::error_code ignored;
    return !fs::exists(fs::symlink_status(file, ignored));
  };
  if (how == Keep::Move) {
    // A hard link then an unlink never replaces a taken name, where rename() would.
    if (Sys(Call::Link, target, [&] { return ::link(file.c_str(), target.c_str()); }) == 0) {
      Unlink(file);
      SyncFolder(FolderOf(target));
      return Kept::Done;
    }
    // Saved because gone() makes system calls that may change errno.
    const int error = errno;
    if (error == EEXIST) return Kept::TargetExists;
    if (error == ENOENT && gone()) return Kept::FileGone;
    // No hard links here: a rename, after making sure the name is free.
    std::error_code status;
    if (fs::exists(fs::symlink_status(target, status))) return Kept::TargetExists;
    if (Sys(Call::Rename, target, [&] { return ::rename(file.c_str(), target.c_str()); }) == 0) {
      SyncFolder(FolderOf(target));
      return Kept::Done;
    }
    if (errno == ENOENT && gone()) return Kept::FileGone;
    reason = "cannot move " + Quoted(file) + " to " + Quoted(target) + ": " + ErrnoText(errno);
    return Kept::Failed;
  }

  // After a link both names share one file. ReplaceFile puts a new file under the old name and
  // leaves the kept one untouched, while an append in place would show under both.
  if (Sys(Call::Link, target, [&] { return ::link(file.c_str(), target.c_str()); }) == 0) {
    SyncFolder(FolderOf(target));
    return Kept::Done;
  }
  const int linkError = errno;
  if (linkError == EEXIST) return Kept::TargetExists;
  if (linkError == ENOENT && gone()) return Kept::FileGone;
  if (linkError == EROFS || linkError == ENOSPC || linkError == EDQUOT) {  // a copy could not do better
    reason = "cannot keep " + Quoted(file) + " as " + Quoted(target) + ": " + ErrnoText(linkError);
    return Kept::Failed;
  }
  Descriptor in(Sys(Call::Open, file, [&] { return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }));
  if (in.Get() < 0) {
    if (errno == ENOENT && gone()) return Kept::FileGone;
    reason = "cannot read " + Quoted(file) + ": " + ErrnoText(errno);
    return Kept::Failed;
  }
  // Reached when linking failed for another reason, such as a file system without hard links, so
  // the bytes are copied instead.
  return CopyInto(in.Get(), file, target, reason);
}

bool AppendToFile(const fs::path& file, std::string_view bytes, std::string& reason) {
  Descriptor fd(Sys(Call::Create, file, [&] {
    return ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }));
  if (fd.Get() < 0) {
    reason = "cannot open " + Quoted(file) + ": " + ErrnoText(errno);
    return false;
  }
  // A line cut short by a full disk is taken back, so the next one starts on a line of its own.
  struct stat before {};
  // The size is taken before the first write. If 30 of 50 bytes reach a file of 120, it is cut
  // back to 120; without a known size nothing is cut.
  const bool sized = ::fstat(fd.Get(), &before) == 0;
  if (!WriteAll(fd.Get(), file, bytes, reason)) {
    while (sized && ::ftruncate(fd.Get(), before.st_size) != 0 && errno == EINTR) {
    }
    return false;
  }
  if (!fd.Close()) {
    reason = "cannot close " + Quoted(file) + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

FolderLock::FolderLock(int fd, State state, std::string reason) : _fd(fd), _state(state), _reason(std::move(reason)) {}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : _fd(std::exchange(other._fd, -1)), _state(other._state), _reason(std::move(other._reason)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // The lock held so far is released before the other one is taken over, since closing its
    // descriptor gives it up.
    if (_fd >= 0) ::close(_fd);
    _fd = std::exchange(other._fd, -1);
    _state = other._state;
    _reason = std::move(other._reason);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (_fd >= 0) ::close(_fd);
}

// The lock belongs to this open descriptor, so it lasts until that is closed, and a second Take in
// the same process finds the folder Busy too. O_CLOEXEC keeps a program started by exec from
// inheriting the descriptor and holding the lock on. LOCK_NB makes a held lock fail at once
// instead of waiting.
FolderLock FolderLock::Take(const fs::path& folder) {
  const int fd = Sys(Call::Open, folder, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return FolderLock(-1, State::Unavailable, ErrnoText(errno));
  if (Sys(Call::Lock, folder, [&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) return FolderLock(fd, State::Held, {});
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return FolderLock(-1, State::Busy, {});
  return FolderLock(-1, State::Unavailable, ErrnoText(error));
}

}  // namespace engine::files
