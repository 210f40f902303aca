#include "platform/settings/StoredSettings.h"

#include <signal.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/settings/SettingsSalvage.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t MaxListedProblems = 3;  // in the warning about a partly damaged file

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void Warn(std::string_view text) { Log::Warning(text); }

// The reason a document cannot be read at all, or empty when it is an object.
std::string WholeProblem(const std::string& bytes, nlohmann::json& document) {
  if (bytes.empty()) return "it is empty";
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


// The text of a JSON string, as the JSON library writes it (bytes that are no UTF-8 become U+FFFD).
void AppendString(std::string& text, const std::string& value) {
  text += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "<name>.tmp-<pid>-<n>" left by a writer that is no longer running (killed while writing), or
// "<name>.tmp" of older versions of the game.
bool IsStaleTemporary(const std::string& name, const std::string& base) {
  if (name == base + ".tmp") return true;
  const std::string prefix = base + ".tmp-";
  if (name.rfind(prefix, 0) != 0) return false;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos) return false;
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  if (end != rest.c_str() + dash || pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// One of the file's three objects: its entries in key order, each value as `write` appends it.
template <typename Map, typename Write>
void AppendObject(std::string& text, const Map& entries, Write write) {
  text += '{';
  bool first = true;
  for (const auto& [key, value] : entries) {
    if (!std::exchange(first, false)) text += ',';
    AppendString(text, key);
    text += ':';
    write(value);
  }
  text += '}';
}

}  // namespace

StoredSettings::StoredSettings() = default;

StoredSettings::StoredSettings(std::filesystem::path file, Access access)
    : _file(std::move(file)), _access(access) {
  Load();
}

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
  Changed();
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
  if (EraseKey(key)) Changed();
}

void StoredSettings::DeleteAll() {
  if (_ints.empty() && _floats.empty() && _strings.empty()) return;
  _ints.clear();
  _floats.clear();
  _strings.clear();
  Changed();
}

void StoredSettings::Load() {
  const std::string name = "Settings file " + Quoted(_file);
  _target = files::ResolveLinks(_file);
  if (!IsReadOnly()) RemoveStaleTemporaries();
  std::string bytes;
  if (!ReadFileBytes(name, bytes)) return;
  nlohmann::json document;
  const std::string wholeProblem = WholeProblem(bytes, document);
  if (!wholeProblem.empty()) {
    LoadSalvage(name, bytes, wholeProblem);
    return;
  }
  std::vector<std::string> problems;
  ReadSections(document, problems);
  if (!problems.empty()) SkipBadEntries(name, problems);
}

bool StoredSettings::ReadFileBytes(const std::string& name, std::string& bytes) {
  std::error_code status;
  if (fs::is_directory(_target, status)) {
    Warn(name + " is a folder; starting with empty settings.");
    return false;
  }
  std::string reason;
  switch (files::ReadRegularFile(_target, MaxFileBytes, bytes, reason)) {
    case files::Read::Missing:
      if (_target == _file) {
        Log::Info(name + " is not there yet (a first launch); starting with empty settings.");
      } else {
        Log::Info(name + " points to " + Quoted(_target) + ", which is not there yet; starting with empty settings.");
      }
      return false;
    case files::Read::Failed: {
      // Kept aside like a damaged file: its values may still be there for someone to rescue. What
      // is no regular file goes aside itself (a link to a device: the link), so a file takes its
      // place; a regular file that cannot be read goes aside where it is, and a link to it stays.
      std::error_code error;
      if (!fs::is_regular_file(fs::symlink_status(_target, error))) _target = _file;
      const std::string note = KeepAside(Keep::Move);
      Warn(name + " cannot be read (" + reason + "); starting with empty settings. " + note);
      return false;
    }
    case files::Read::Ok: break;
  }
  return true;
}

std::string StoredSettings::KeepAside(Keep keep) {
  // A read-only store leaves a damaged file where it is: that is the writing game's business.
  if (IsReadOnly()) return "It is left as it is (this game writes nothing).";
  std::string note;
  if (!KeepBadCopy(keep, note)) _keepPending = keep;
  return note;
}

void StoredSettings::LoadSalvage(const std::string& name, const std::string& bytes, const std::string& problem) {
  const SettingsSalvage salvage = SettingsSalvage::Read(bytes);
  std::vector<std::string> problems;
  const std::size_t kept = salvage.rootIsObject ? ReadSections(salvage.document, problems) : 0;
  if (kept == 0) {
    const std::string note = KeepAside(Keep::Move);
    Warn(name + " is damaged (" + problem + "); starting with empty settings. " + note);
    return;
  }
  // The file stays until the clean one replaces it: a crash before then reads it again.
  const std::string note = KeepAside(Keep::Copy);
  Warn(name + " is damaged (" + problem + "); the " + std::to_string(kept) +
       (kept == 1 ? " entry that could be read was kept. " : " entries that could be read were kept. ") + note);
  Changed();
}

std::size_t StoredSettings::ReadSections(const nlohmann::json& document, std::vector<std::string>& problems) {
  // Strings first: a key that is also a number elsewhere is kept as the string, which may hold a
  // whole record.
  ReadSection(document, "strings", _strings, problems);
  ReadSection(document, "ints", _ints, problems);
  ReadSection(document, "floats", _floats, problems);
  const json::Path root;
  for (const auto& [key, value] : document.items()) {
    if (key != "ints" && key != "floats" && key != "strings") {
      problems.push_back(root.Member(key).ToString() + ": unknown section");
    }
  }
  return _ints.size() + _floats.size() + _strings.size();
}

template <class V>
void StoredSettings::ReadSection(const nlohmann::json& document, std::string_view sectionName, Map<V>& map,
                                 std::vector<std::string>& problems) {
  const auto section = document.find(sectionName);
  if (section == document.end()) return;
  const json::Path root;  // the paths below point at it
  const json::Path sectionPath = root.Member(sectionName);
  if (!section->is_object()) {
    problems.push_back(sectionPath.ToString() + ": expected an object, found " + std::string(json::KindName(*section)));
    return;
  }
  for (const auto& [key, value] : section->items()) {
    const json::Path entryPath = sectionPath.Member(key);
    if (HasKey(key)) {
      problems.push_back(entryPath.ToString() + ": key already read as another kind");
      continue;
    }
    V entry{};
    try {
      // ReadValue takes null as an empty string; here it is a bad entry like any other.
      if (std::is_same_v<V, std::string> && value.is_null()) json::Fail(entryPath, "expected a string, found null");
      json::ReadValue(value, entry, entryPath);
    } catch (const json::Error& e) {
      problems.push_back(e.what());
      continue;
    }
    map.emplace_hint(map.end(), key, std::move(entry));
  }
}

void StoredSettings::SkipBadEntries(const std::string& name, const std::vector<std::string>& problems) {
  std::string list;
  for (std::size_t i = 0; i < problems.size() && i < MaxListedProblems; ++i) {
    if (i > 0) list += "; ";
    list += problems[i];
  }
  if (problems.size() > MaxListedProblems) {
    list += "; and " + std::to_string(problems.size() - MaxListedProblems) + " more";
  }
  const std::string note = KeepAside(Keep::Copy);
  Warn(name + " has entries that cannot be read (" + list + "); they were skipped and the rest kept. " + note);
  // The readable entries go back to disk at the next flush, without the bad ones.
  Changed();
}

void StoredSettings::RemoveStaleTemporaries() const {
  const fs::path folder = _target.has_parent_path() ? _target.parent_path() : fs::path(".");
  const std::string base = _target.filename().string();
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() > base.size() && IsStaleTemporary(entry, base)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

bool StoredSettings::KeepBadCopy(Keep keep, std::string& note) {
  const std::string base = _target.string() + ".bad";
  auto name = [&](std::uint64_t n) { return n == 0 ? fs::path(base) : fs::path(base + "." + std::to_string(n)); };
  std::error_code lookError;  // a name that cannot even be looked at (too long, no folder)
  auto taken = [&](std::uint64_t n) {
    std::error_code error;
    const bool exists = fs::exists(fs::symlink_status(name(n), error));
    if (error && error != std::errc::no_such_file_or_directory) lookError = error;
    return exists || lookError;
  };
  // The first free name of .bad, .bad.1, .bad.2, ...: found by doubling then halving, so a folder
  // holding thousands of earlier copies costs a few dozen looks, and no number of them blocks.
  auto freeName = [&]() -> std::uint64_t {
    if (!taken(0)) return 0;
    std::uint64_t low = 0;  // taken
    std::uint64_t high = 1;
    while (!lookError && high < (std::uint64_t{1} << 62) && taken(high)) {
      low = high;
      high *= 2;
    }
    while (!lookError && high - low > 1) {
      const std::uint64_t middle = low + (high - low) / 2;
      (taken(middle) ? low : high) = middle;
    }
    return high;
  };
  const files::Keep how = keep == Keep::Move ? files::Keep::Move : files::Keep::Copy;
  for (int attempt = 0; attempt < 16; ++attempt) {  // another writer may take the name first
    const fs::path target = name(freeName());
    if (lookError) {
      note = "A copy could not be kept (" + lookError.message() + "); the file is left as it is and not overwritten.";
      return false;
    }
    std::string reason;
    switch (files::KeepAside(_target, target, how, reason)) {
      case files::Kept::Done:
        note = (keep == Keep::Move ? "The file was moved to " : "A copy was kept as ") + Quoted(target) + ".";
        return true;
      case files::Kept::FileGone:
        note = "The file has gone since.";  // someone else took it away: nothing left to keep
        return true;
      case files::Kept::TargetExists: continue;
      case files::Kept::Failed:
        note = "A copy could not be kept (" + reason + "); the file is left as it is and not overwritten.";
        return false;
    }
  }
  note = "A copy could not be kept (every name tried was taken at once); the file is left as it is and not overwritten.";
  return false;
}

bool StoredSettings::FlushIfChanged() {
  if (_changed && _failing && _changes == _changesAtFailure && _now() - _failedAt < RetryPause) return false;
  return Save();
}

bool StoredSettings::Save() {
  if (!_changed) return true;
  if (_file.empty()) {
    _changed = false;
    return true;
  }
  if (IsReadOnly()) return false;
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
  if (_keepPending == Keep::Nothing) {
    const fs::path folder = _target.has_parent_path() ? _target.parent_path() : fs::path(".");
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      reason = "cannot create the folder " + Quoted(folder) + ": " + error.message();
    } else {
      written = files::ReplaceFile(_target, Text(), reason);
    }
  }
  if (!written) {
    if (!_failureReported) {
      Warn("Settings file " + Quoted(_file) + ": progress cannot be saved (" + reason + "); will retry.");
      _failureReported = true;
    }
    _failing = true;
    _failedAt = _now();
    _changesAtFailure = _changes;
    return false;
  }
  _changed = false;
  _failing = false;
  _failureReported = false;
  return true;
}

// Written entry by entry, in one pass over each map: the time grows with the size of the file.
std::string StoredSettings::Text() const {
  std::string text = R"({"ints":)";
  AppendObject(text, _ints, [&text](std::int32_t value) { text += std::to_string(value); });
  text += R"(,"floats":)";
  AppendObject(text, _floats, [&text](float value) {
    nlohmann::ordered_json number;
    json::WriteValue(number, value);  // shortest form that reads back bit for bit
    text += number.dump();
  });
  text += R"(,"strings":)";
  AppendObject(text, _strings, [&text](const std::string& value) { AppendString(text, value); });
  text += '}';
  return text;
}

}  // namespace engine
