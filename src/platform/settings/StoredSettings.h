#pragma once
// The engine's stored key/value settings: ints, floats and strings by key, kept in one JSON file
// ({"ints":{...},"floats":{...},"strings":{...}}) that a save with changes replaces atomically.
// A key holds one value of one kind; setting it as another kind replaces it.
//
// Callers use:
//   StoredSettings() / StoredSettings(file)   in memory only / loaded from file now
//   StoredSettings(file, Access::ReadOnly)    loaded, never written (another game holds the folder)
//   GetInt, GetFloat, GetString               the stored value, or the default when the key is
//                                             missing or holds another kind
//   SetInt, SetFloat, SetString, DeleteKey, DeleteAll, HasKey
//   Save()                                    write now if anything changed; false on failure
//   FlushIfChanged()                          the same, but after a failure only once a pause has
//                                             passed or a value has changed since (per frame)
//   HasUnsavedChanges(), WritesFailing(), IsReadOnly(), File()
//   SetClockForTests(now)                     the clock that times the pause
//
// Loading never fails: a missing, unreadable or damaged file gives a store of what could be read,
// and says so in one log line (information for a file not there yet, a first launch; a warning
// otherwise). A damaged file is first kept aside as <file>.bad (.bad.1, ...
// when that is taken): every entry that reads is kept, also those after the damage; a file with
// some bad entries keeps the rest. A damaged file whose copy could not be kept is never
// overwritten: saving fails until the copy has been made, and a copy that fails leaves nothing.
// A key in two sections is read as the string when one of them is a string (a whole record is
// kept as one), else as the int. A settings file that is a symbolic link stays one:
// the file it points to is replaced, in its folder. Nothing is written until something changes;
// the destructor does not write, so the owner flushes (the game loop does at the end of every
// frame). Main thread only.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class StoredSettings {
 public:
  enum class Access { ReadWrite, ReadOnly };
  using Clock = std::chrono::steady_clock;

  StoredSettings();  // in memory only; never touches a file
  explicit StoredSettings(std::filesystem::path file, Access access = Access::ReadWrite);

  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;
  StoredSettings(StoredSettings&&) noexcept = default;
  StoredSettings& operator=(StoredSettings&&) noexcept = default;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

  void SetInt(std::string_view key, int value);
  // NaN and infinities have no JSON form: they are refused with a warning and the key is left as
  // it was.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes when there are unsaved changes. True when the values are on disk (or there was nothing
  // to do; always for an in-memory store). On failure the old file stays, the changes stay for the
  // next attempt and one warning is logged per run of failures. A read-only store writes nothing
  // and says nothing: false while it holds changes.
  bool Save();
  // Save, paced for a caller that asks every frame: after a failure, the next attempt waits for
  // RetryPause or for a value to change, so a full disk is not tried 30 times a second.
  bool FlushIfChanged();
  bool HasUnsavedChanges() const { return _changed; }
  bool WritesFailing() const { return _failing || IsReadOnly(); }  // the last attempt failed
  bool IsReadOnly() const { return _access == Access::ReadOnly; }
  const std::filesystem::path& File() const { return _file; }  // empty for an in-memory store

  // Largest file read; anything bigger is damage (the game's settings take a few hundred bytes).
  static constexpr std::size_t MaxFileBytes = 16u << 20;
  static constexpr Clock::duration RetryPause = std::chrono::seconds(5);

  void SetClockForTests(std::function<Clock::time_point()> now) { _now = std::move(now); }

 private:
  template <class V>
  using Map = std::map<std::string, V, std::less<>>;

  enum class Keep { Nothing, Move, Copy };  // what is owed to a damaged file before a write

  // Loading, step by step: the file's bytes (false, and said why, when there are none to read),
  // the entries of a document that reads as a whole, or what can be salvaged of a damaged one;
  // a damaged file is kept aside and every step says in one line what it kept.
  void Load();
  bool ReadFileBytes(const std::string& name, std::string& bytes);
  void LoadSalvage(const std::string& name, const std::string& bytes, const std::string& problem);
  // Every entry of the sections that reads, the rest listed in `problems`; the number of entries.
  std::size_t ReadSections(const nlohmann::json& document, std::vector<std::string>& problems);
  template <class V>
  void ReadSection(const nlohmann::json& document, std::string_view sectionName, Map<V>& map,
                   std::vector<std::string>& problems);
  void SkipBadEntries(const std::string& name, const std::vector<std::string>& problems);
  // Keeps the damaged file aside (unless the store is read-only); what happened, for the warning.
  std::string KeepAside(Keep keep);
  void RemoveStaleTemporaries() const;
  // Renames or copies the damaged file aside; false when that failed. `note` says what happened,
  // for the warning.
  bool KeepBadCopy(Keep keep, std::string& note);
  std::string Text() const;
  template <class V>
  void Put(Map<V>& target, std::string_view key, V value);
  bool EraseKey(std::string_view key);  // from every kind; true when it was there
  void Changed() {
    _changed = true;
    ++_changes;
  }

  std::filesystem::path _file;
  std::filesystem::path _target;  // where the file's bytes are: the file, or where its links end
  Access _access = Access::ReadWrite;
  Map<std::int32_t> _ints;
  Map<float> _floats;
  Map<std::string> _strings;
  bool _changed = false;          // since the last successful write
  std::uint64_t _changes = 0;     // values changed, ever
  bool _failing = false;          // the last attempt failed
  bool _failureReported = false;  // a failed write was warned about; cleared by a success
  std::uint64_t _changesAtFailure = 0;
  Clock::time_point _failedAt{};
  Keep _keepPending = Keep::Nothing;  // the damaged file is still to be kept aside
  std::function<Clock::time_point()> _now = [] { return Clock::now(); };
};

}  // namespace engine
