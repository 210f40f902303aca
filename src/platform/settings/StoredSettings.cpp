#include "platform/settings/StoredSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/json/Json.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MaxListedProblems = 3;  // in the warning about a partly damaged file
constexpr int MaxBadCopies = 10000;           // .bad, .bad.1 ... before giving up on a name

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// Closes on scope exit; Close() reports the error close() can give after a deferred write.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : _fd(fd) {}
  ~FileDescriptor() {
    if (_fd >= 0) ::close(_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return _fd; }
  bool Close() {
    const int fd = std::exchange(_fd, -1);
    return ::close(fd) == 0;
  }

 private:
  int _fd;
};

// False with the reason when the file cannot be opened or read, is no regular file (a FIFO would
// block, a device never end) or is larger than any settings file.
bool ReadAll(const fs::path& file, std::string& bytes, std::string& reason) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    reason = ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    reason = ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "it is not a regular file";
    return false;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = ErrnoText(errno);
      return false;
    }
    if (bytes.size() + static_cast<std::size_t>(n) > StoredSettings::MaxFileBytes) {
      reason = "it is larger than " + std::to_string(StoredSettings::MaxFileBytes >> 20) + " MiB";
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Control characters (a key may hold a line break) written as escapes, so a warning stays on one
// line.
std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
      line += escape;
    } else {
      line += c;
    }
  }
  return line;
}

void Warn(std::string_view text) { Log::Warning(OneLine(text)); }

// Reads a damaged document as far as it goes: the root object's sections and their entries up to
// the damage, into a document of the same shape. A number at the very end of a cut text is
// dropped, as it may have been cut short. Entries whose value is an object or array are kept as
// empty ones, so they are reported like any other bad entry.
class SalvagingReader {
 public:
  using Json = nlohmann::json;

  explicit SalvagingReader(std::string_view text)
      : _endsInDigit(!text.empty() && text.back() >= '0' && text.back() <= '9') {}

  Json document = Json::object();
  bool rootIsObject = false;

  bool null() { return Value(nullptr); }
  bool boolean(bool value) { return Value(value); }
  bool number_integer(Json::number_integer_t value) { return Number(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return Number(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return Number(value); }
  bool string(Json::string_t& value) { return Value(value); }
  bool binary(Json::binary_t&) { return Value(nullptr); }
  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(Json::string_t& name) {
    _lastNumber = false;
    if (_depth == 1) _section = name;
    if (_depth == 2) _key = name;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    if (_lastNumber && _endsInDigit) document[_section].erase(_key);
    return false;
  }

 private:
  // A value inside `_depth` open containers; true when it became an entry of a section.
  bool Put(Json value) {
    if (_depth == 1) {
      document[_section] = std::move(value);
    } else if (_depth == 2 && document[_section].is_object()) {
      document[_section][_key] = std::move(value);
      return true;
    }
    return false;
  }
  template <class V>
  bool Value(V&& value) {
    _lastNumber = false;
    if (_depth == 0) return false;  // a root that is no object: nothing to salvage
    Put(Json(std::forward<V>(value)));
    return true;
  }
  template <class V>
  bool Number(V value) {
    if (_depth == 0) return false;
    _lastNumber = Put(Json(value));
    return true;
  }
  bool Open(Json empty) {
    _lastNumber = false;
    if (_depth == 0) {
      if (!empty.is_object()) return false;
      rootIsObject = true;
    } else {
      Put(std::move(empty));
    }
    ++_depth;
    return true;
  }
  bool Close() {
    _lastNumber = false;
    --_depth;
    return true;
  }

  bool _endsInDigit;
  int _depth = 0;  // containers open
  std::string _section;
  std::string _key;
  bool _lastNumber = false;  // the last event made a number entry of a section
};

// The reason a document cannot be read at all, or empty when it is an object.
std::string WholeProblem(const std::string& bytes, nlohmann::json& document) {
  if (bytes.empty()) return "it is empty";
  // The JSON reader takes a NUL byte for the end of the text; no JSON text holds one.
  if (const auto nul = bytes.find('\0'); nul != std::string::npos) {
    return "invalid JSON: a NUL byte at offset " + std::to_string(nul);
  }
  std::string error;
  if (!json::TryParse(bytes, document, &error)) return error;
  if (!document.is_object()) {
    return "expected an object, found " + std::string(json::KindName(document));
  }
  return {};
}

template <class V>
bool SameValue(const V& a, const V& b) {
  if constexpr (std::is_same_v<V, float>) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  } else {
    return a == b;
  }
}

}  // namespace

StoredSettings::StoredSettings() = default;

StoredSettings::StoredSettings(std::filesystem::path file) : _file(std::move(file)) { Load(); }

int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
  const auto found = _ints.find(key);
  return found == _ints.end() ? defaultValue : found->second;
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
  const auto found = _floats.find(key);
  return found == _floats.end() ? defaultValue : found->second;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto found = _strings.find(key);
  return found == _strings.end() ? std::string(defaultValue) : found->second;
}

template <class V>
void StoredSettings::Put(Map<V>& target, std::string_view key, V value) {
  const auto found = target.find(key);
  if (found != target.end()) {
    if (SameValue(found->second, value)) return;
    found->second = std::move(value);
  } else {
    EraseKey(key);
    target.emplace(std::string(key), std::move(value));
  }
  _changed = true;
}

void StoredSettings::SetInt(std::string_view key, int value) {
  Put<std::int32_t>(_ints, key, value);
}

void StoredSettings::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning("Setting '" + std::string(key) + "' not stored: " + std::to_string(value) +
                 " cannot be kept in the settings file.");
    return;
  }
  Put<float>(_floats, key, value);
}

void StoredSettings::SetString(std::string_view key, std::string_view value) {
  Put<std::string>(_strings, key, std::string(value));
}

bool StoredSettings::HasKey(std::string_view key) const {
  return _ints.contains(key) || _floats.contains(key) || _strings.contains(key);
}

bool StoredSettings::EraseKey(std::string_view key) {
  bool erased = false;
  auto eraseFrom = [&](auto& map) {
    const auto found = map.find(key);
    if (found == map.end()) return;
    map.erase(found);
    erased = true;
  };
  eraseFrom(_ints);
  eraseFrom(_floats);
  eraseFrom(_strings);
  return erased;
}

void StoredSettings::DeleteKey(std::string_view key) {
  if (EraseKey(key)) _changed = true;
}

void StoredSettings::DeleteAll() {
  if (_ints.empty() && _floats.empty() && _strings.empty()) return;
  _ints.clear();
  _floats.clear();
  _strings.clear();
  _changed = true;
}

void StoredSettings::Load() {
  const std::string name = "Settings file " + Quoted(_file);
  std::error_code error;
  const fs::file_status status = fs::status(_file, error);
  if (!fs::exists(status)) {
    const std::string reason = error && error != std::errc::no_such_file_or_directory
                                   ? error.message()
                                   : std::string("not found");
    Warn(name + ": " + reason + "; starting with empty settings.");
    return;
  }
  if (fs::is_directory(status)) {
    Warn(name + " is a folder; starting with empty settings.");
    return;
  }
  std::string bytes;
  std::string reason;
  std::string note;
  if (!ReadAll(_file, bytes, reason)) {
    // Kept aside like a damaged file: its values may still be there for someone to rescue.
    if (!KeepBadCopy(Keep::Move, note)) _keepPending = Keep::Move;
    Warn(name + " cannot be read (" + reason + "); starting with empty settings. " + note);
    return;
  }

  std::vector<std::string> problems;
  // Keeps every entry of the document that reads; lists the rest. The number kept.
  auto readSections = [&](const nlohmann::json& document) {
    const json::Path root;
    auto readSection = [&](std::string_view sectionName, auto& map) {
      const auto section = document.find(sectionName);
      if (section == document.end()) return;
      const json::Path sectionPath = root.Member(sectionName);
      if (!section->is_object()) {
        problems.push_back(sectionPath.ToString() + ": expected an object, found " +
                           std::string(json::KindName(*section)));
        return;
      }
      for (const auto& [key, value] : section->items()) {
        const json::Path entryPath = sectionPath.Member(key);
        if (HasKey(key)) {
          problems.push_back(entryPath.ToString() + ": key already read as another kind");
          continue;
        }
        using Value = typename std::remove_reference_t<decltype(map)>::mapped_type;
        Value entry{};
        try {
          // ReadValue takes null as an empty string; here it is a bad entry like any other.
          if (std::is_same_v<Value, std::string> && value.is_null()) {
            json::Fail(entryPath, "expected a string, found null");
          }
          json::ReadValue(value, entry, entryPath);
        } catch (const json::Error& e) {
          problems.push_back(e.what());
          continue;
        }
        map.emplace(key, std::move(entry));
      }
    };
    readSection("ints", _ints);
    readSection("floats", _floats);
    readSection("strings", _strings);
    for (const auto& [key, value] : document.items()) {
      if (key != "ints" && key != "floats" && key != "strings") {
        problems.push_back(root.Member(key).ToString() + ": unknown section");
      }
    }
    return _ints.size() + _floats.size() + _strings.size();
  };

  nlohmann::json document;
  const std::string wholeProblem = WholeProblem(bytes, document);
  if (!wholeProblem.empty()) {
    SalvagingReader salvage(bytes);
    nlohmann::json::sax_parse(bytes, &salvage);
    const std::size_t kept = salvage.rootIsObject ? readSections(salvage.document) : 0;
    if (kept == 0) {
      if (!KeepBadCopy(Keep::Move, note)) _keepPending = Keep::Move;
      Warn(name + " is damaged (" + wholeProblem + "); starting with empty settings. " + note);
      return;
    }
    // The file stays until the clean one replaces it: a crash before then reads it again.
    if (!KeepBadCopy(Keep::Copy, note)) _keepPending = Keep::Copy;
    Warn(name + " is damaged (" + wholeProblem + "); the " + std::to_string(kept) +
         (kept == 1 ? " entry before the damage was kept. " : " entries before the damage were kept. ") + note);
    _changed = true;
    return;
  }

  readSections(document);
  if (problems.empty()) return;

  std::string list;
  for (std::size_t i = 0; i < problems.size() && i < MaxListedProblems; ++i) {
    if (i > 0) list += "; ";
    list += problems[i];
  }
  if (problems.size() > MaxListedProblems) {
    list += "; and " + std::to_string(problems.size() - MaxListedProblems) + " more";
  }
  if (!KeepBadCopy(Keep::Copy, note)) _keepPending = Keep::Copy;
  Warn(name + " has entries that cannot be read (" + list + "); they were skipped and the rest kept. " + note);
  // The readable entries go back to disk at the next flush, without the bad ones.
  _changed = true;
}

bool StoredSettings::KeepBadCopy(Keep keep, std::string& note) const {
  const std::string base = _file.string() + ".bad";
  fs::path target;
  for (int n = 0; n <= MaxBadCopies && target.empty(); ++n) {
    fs::path candidate = n == 0 ? fs::path(base) : fs::path(base + "." + std::to_string(n));
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error))) {
      if (error && error != std::errc::no_such_file_or_directory) {
        note = "A copy could not be kept (" + error.message() + ")";
        break;
      }
      target = std::move(candidate);
    }
  }
  if (target.empty()) {
    if (note.empty()) note = "A copy could not be kept (too many earlier copies)";
    note += "; the file is left as it is and not overwritten.";
    return false;
  }

  std::error_code error;
  if (keep == Keep::Move) {
    fs::rename(_file, target, error);
  } else {
    fs::copy_file(_file, target, fs::copy_options::none, error);
  }
  std::error_code ignored;
  if (error == std::errc::no_such_file_or_directory && !fs::exists(fs::symlink_status(_file, ignored))) {
    note = "The file has gone since.";  // someone else took it away: nothing left to keep
    return true;
  }
  if (error) {
    note = "A copy could not be kept as " + Quoted(target) + " (" + error.message() +
           "); the file is left as it is and not overwritten.";
    return false;
  }
  note = (keep == Keep::Move ? "The file was moved to " : "A copy was kept as ") + Quoted(target) + ".";
  return true;
}

bool StoredSettings::Save() {
  if (!_changed) return true;
  if (_file.empty()) {
    _changed = false;
    return true;
  }
  std::string reason;
  bool written = false;
  if (_keepPending != Keep::Nothing) {
    std::string note;
    if (KeepBadCopy(_keepPending, note)) {
      _keepPending = Keep::Nothing;
    } else {
      reason = "the damaged file could not be kept aside";
    }
  }
  if (_keepPending == Keep::Nothing) written = WriteFile(reason);
  if (!written) {
    if (!_failureReported) {
      Warn("Settings file " + Quoted(_file) + ": progress cannot be saved (" + reason + "); will retry.");
      _failureReported = true;
    }
    return false;
  }
  _changed = false;
  _failureReported = false;
  return true;
}

bool StoredSettings::WriteFile(std::string& reason) const {
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  auto writeSection = [&](const char* sectionName, const auto& map) {
    nlohmann::ordered_json& section = document[sectionName];
    section = nlohmann::ordered_json::object();
    for (const auto& [key, value] : map) json::WriteValue(section[key], value);
  };
  writeSection("ints", _ints);
  writeSection("floats", _floats);  // shortest form that reads back bit for bit
  writeSection("strings", _strings);
  const std::string text =
      document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

  const fs::path folder = _file.has_parent_path() ? _file.parent_path() : fs::path(".");
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    reason = "cannot create the folder " + Quoted(folder) + ": " + error.message();
    return false;
  }

  const fs::path temporary = _file.string() + ".tmp";
  auto fail = [&](std::string_view step, int code) {
    reason = std::string(step) + " " + Quoted(temporary) + ": " + ErrnoText(code);
    ::unlink(temporary.c_str());
    return false;
  };
  if (_writeFault && _writeFault->kind == WriteFault::Kind::ReadOnly) {
    reason = "cannot create " + Quoted(temporary) + ": " + ErrnoText(EROFS);
    return false;
  }
  FileDescriptor fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (fd.Get() < 0) {
    const int code = errno;
    reason = "cannot create " + Quoted(temporary) + ": " + ErrnoText(code);
    return false;
  }
  if (_writeFault && _writeFault->kind == WriteFault::Kind::Full && text.size() > _writeFault->freeBytes) {
    // What fits goes in first, as on a real full disk.
    WriteAll(fd.Get(), std::string_view(text).substr(0, _writeFault->freeBytes));
    return fail("cannot write", ENOSPC);
  }
  if (!WriteAll(fd.Get(), text)) return fail("cannot write", errno);
  if (::fsync(fd.Get()) != 0) return fail("cannot flush", errno);
  if (!fd.Close()) return fail("cannot close", errno);
  if (::rename(temporary.c_str(), _file.c_str()) != 0) {
    const int code = errno;
    reason = "cannot replace " + Quoted(_file) + ": " + ErrnoText(code);
    ::unlink(temporary.c_str());
    return false;
  }
  // Makes the rename itself durable. The new file is in place either way, so a failure here is
  // not reported.
  FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.Get() >= 0) ::fsync(folderFd.Get());
  return true;
}

}  // namespace engine
