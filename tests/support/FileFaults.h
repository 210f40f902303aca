#pragma once
// A disk that fails as a test asks, put between the engine's file layer and the kernel for the
// files of one folder: full after some bytes, read-only, interrupted by signals, taking writes a
// few bytes at a time, or without hard links. Everything else goes to the real disk, so what is
// on it afterwards is what a real full or read-only folder would hold.
//
//   SimulatedDisk disk(folder);  disk.freeBytes = 10;  FaultsInstalled installed(disk);
//
// Full: writes take what fits, then fail with ENOSPC, as a real full disk does; hard links and
// renames need no room. Read-only: every call that would change the folder fails with EROFS.
// Interrupted: every call is interrupted once (EINTR) before it runs.
//
// FileSizeLimit is the real kernel's way to the same end, for root too: while it lives, no file
// of the process grows past a size (a write across it is cut short, the next fails with EFBIG).

#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/Files.h"

namespace engine {

class SimulatedDisk final : public files::Faults {
 public:
  explicit SimulatedDisk(std::filesystem::path folder) : _folder(std::move(folder)) {}

  std::optional<std::size_t> freeBytes;  // none: room enough
  bool readOnly = false;
  bool interrupted = false;
  std::size_t writeChunk = 0;  // when set, a write takes at most this many bytes (a short write)
  int linkError = 0;           // when set, hard links fail so (EPERM: a file system without them)

  int interruptions = 0;  // EINTRs handed out
  int shortWrites = 0;    // writes cut short
  std::map<files::Call, int> calls;  // made (or tried) on the folder's files

  int Before(files::Call call, const std::filesystem::path& path) override {
    if (!Inside(path)) return 0;
    if (interrupted && !std::exchange(_interruptedOnce, true)) {
      ++interruptions;
      return EINTR;
    }
    _interruptedOnce = false;
    ++calls[call];
    using files::Call;
    if (readOnly && (call == Call::Create || call == Call::Write || call == Call::Rename || call == Call::Link ||
                     call == Call::Unlink)) {
      return EROFS;
    }
    if (call == Call::Link && linkError != 0) return linkError;
    if (call == Call::Write && freeBytes && *freeBytes == 0) return ENOSPC;
    return 0;
  }

  std::size_t Accept(const std::filesystem::path& path, std::size_t size) override {
    if (!Inside(path)) return size;
    std::size_t taken = size;
    if (writeChunk > 0 && taken > writeChunk) taken = writeChunk;
    if (freeBytes && taken > *freeBytes) taken = *freeBytes;
    if (taken < size) ++shortWrites;
    if (freeBytes) *freeBytes -= taken;
    return taken;
  }

 private:
  bool Inside(const std::filesystem::path& path) const {
    const std::string text = path.lexically_normal().string();
    const std::string folder = _folder.lexically_normal().string();
    return text.size() >= folder.size() && text.compare(0, folder.size(), folder) == 0;
  }

  std::filesystem::path _folder;
  bool _interruptedOnce = false;
};

// Installs a disk for the life of the object.
class FaultsInstalled {
 public:
  explicit FaultsInstalled(files::Faults& faults) : _previous(files::SetFaultsForTests(&faults)) {}
  ~FaultsInstalled() { files::SetFaultsForTests(_previous); }
  FaultsInstalled(const FaultsInstalled&) = delete;
  FaultsInstalled& operator=(const FaultsInstalled&) = delete;

 private:
  files::Faults* _previous;
};

// The kernel refuses to let this process grow any file past `bytes` while the object lives:
// a write that crosses the limit is cut short, the next one fails with EFBIG (SIGXFSZ ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    _previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &_previous);
    rlimit limit = _previous;
    limit.rlim_cur = bytes;
    _set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &_previous);
    ::signal(SIGXFSZ, _previousSignal);
  }
  bool Set() const { return _set; }

 private:
  rlimit _previous{};
  sighandler_t _previousSignal;
  bool _set = false;
};

}  // namespace engine
