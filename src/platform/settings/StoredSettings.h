#pragma once
// The engine's stored key/value settings: ints, floats and strings by key, kept in one JSON file
// ({"ints":{...},"floats":{...},"strings":{...}}) that a flush with changes replaces atomically.
// A key holds one value of one kind; setting it as another kind replaces it.
//
// Callers use:
//   StoredSettings() / StoredSettings(file)   in memory only / loaded from file now
//   GetInt, GetFloat, GetString               the stored value, or the default when the key is
//                                             missing or holds another kind
//   SetInt, SetFloat, SetString, DeleteKey, DeleteAll, HasKey
//   Save(), FlushIfChanged()                  write now if anything changed; false on failure
//   HasUnsavedChanges(), File()
//   SetWriteFaultForTests(fault)              a full or read-only data folder, for tests
//
// Loading never fails: a missing, unreadable or damaged file gives a store of what could be read
// (a damaged file is first renamed to <file>.bad, .bad.1, ...: the entries before the damage are
// kept), a file with some bad entries keeps the rest (and a .bad copy), each with one warning on
// one line. A damaged file whose copy could not be kept is never overwritten: the flushes fail
// until the copy has been made. Nothing is written until something changes; the destructor does
// not write, so the owner flushes (the game loop does at the end of every frame). Main thread only.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class StoredSettings {
 public:
  StoredSettings();  // in memory only; never touches a file
  explicit StoredSettings(std::filesystem::path file);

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
  // next attempt and one warning is logged per run of failures.
  bool Save();
  bool FlushIfChanged() { return Save(); }
  bool HasUnsavedChanges() const { return _changed; }
  const std::filesystem::path& File() const { return _file; }  // empty for an in-memory store

  // Largest file read; anything bigger is damage (the game's settings take a few hundred bytes).
  static constexpr std::size_t MaxFileBytes = 16u << 20;

  // Test hook standing for a failing data folder: while set, every write fails as the fault says.
  // Full: the temporary file takes `freeBytes` bytes, then "No space left on device"; ReadOnly:
  // the temporary file cannot be made ("Read-only file system").
  struct WriteFault {
    enum class Kind { Full, ReadOnly };
    Kind kind = Kind::Full;
    std::size_t freeBytes = 0;
  };
  void SetWriteFaultForTests(std::optional<WriteFault> fault) { _writeFault = fault; }

 private:
  template <class V>
  using Map = std::map<std::string, V, std::less<>>;

  enum class Keep { Nothing, Move, Copy };  // what is owed to a damaged file before a write

  void Load();
  // Renames or copies the damaged file aside; false when that failed. `note` says what happened,
  // for the warning.
  bool KeepBadCopy(Keep keep, std::string& note) const;
  bool WriteFile(std::string& reason) const;
  template <class V>
  void Put(Map<V>& target, std::string_view key, V value);
  bool EraseKey(std::string_view key);  // from every kind; true when it was there

  std::filesystem::path _file;
  Map<std::int32_t> _ints;
  Map<float> _floats;
  Map<std::string> _strings;
  bool _changed = false;          // since the last successful write
  bool _failureReported = false;  // a failed write was warned about; cleared by a success
  Keep _keepPending = Keep::Nothing;  // the damaged file is still to be kept aside
  std::optional<WriteFault> _writeFault;
};

}  // namespace engine
