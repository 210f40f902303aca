#pragma once
// Reads what can be read of a damaged settings document ({"section": {"key": value, ...}, ...})
// into a document of the same shape, for StoredSettings to take entry by entry.
//
// A value that is no JSON (NaN, Infinity, a number beyond a double, a string or key with bytes
// that are no UTF-8 or with raw control characters) costs only its own entry, listed in
// `problems`; the entries after it are read. Damage the reading cannot step over (the text cut
// short, a broken structure) ends it there, and a number that ends the text is dropped, as it may
// have been cut short. Values that are objects or arrays are kept as empty ones, so they are
// reported like any other bad entry.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct SettingsSalvage {
  nlohmann::json document = nlohmann::json::object();
  bool rootIsObject = false;
  std::vector<std::string> problems;  // "ints.x: NaN is no JSON value", one per entry lost

  static SettingsSalvage Read(std::string_view text);
};

}  // namespace engine
