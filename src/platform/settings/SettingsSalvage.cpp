/*
 * Walks damaged JSON text once from front to back and collects the entries that are still
 * readable. SettingsSalvage::Read hands its result to Scanner::Run, which takes the sections and
 * leaves their entries to ReadSection. The reading methods share one cursor, _at, and answer in
 * two ways: false means the text is broken at this place and ends the whole walk, while a filled
 * `problem` means the cursor has passed a bad item and the walk goes on. What was stored before a
 * false stays in the result.
 */
#include "platform/settings/SettingsSalvage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/core/Utf8.h"
#include "platform/json/Json.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, std::uint32_t c) {
  // ReadEscape passes no surrogates and nothing above 0x10ffff, so four bytes are enough. U+00E9
  // takes the second branch: 0xc0 | 3 and 0x80 | 0x29 give C3 A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : _text(text) {}

  // Each return leaves `out` with what was gathered so far. Text after the root's closing brace is
  // not looked at.
  void Run(SettingsSalvage& out) {
    SkipSpace();
    if (!Take('{')) return;
    out.rootIsObject = true;
    SkipSpace();
    if (Take('}')) return;
    const json::Path root;
    for (;;) {
      std::string section;
      std::string problem;
      if (!ReadString(section, problem)) return;
      SkipSpace();
      if (!Take(':')) return;
      SkipSpace();
      const json::Path sectionPath = root.Member(section);
      if (!problem.empty()) {
        // A section whose name cannot be read: stepped over whole, its entries with it.
        Json ignored;
        std::string valueProblem;
        if (!ReadValue(ignored, valueProblem)) return;
        out.problems.push_back("a section name " + problem);
      } else if (Peek() == '{') {
        ++_at;
        // The section goes into the document before its entries are read, so those ahead of a
        // break are kept: {"ints":{"a":1,"b":2 yields a, while b is dropped because its number
        // ends the text. A repeated section name replaces the earlier section.
        Json& entries = out.document[section] = Json::object();
        if (!ReadSection(entries, sectionPath, out.problems)) return;
      } else {
        Json value;
        std::string valueProblem;
        if (!ReadValue(value, valueProblem)) return;
        if (valueProblem.empty()) {
          out.document[section] = std::move(value);
        } else {
          out.problems.push_back(sectionPath.ToString() + ": " + valueProblem);
        }
      }
      SkipSpace();
      if (Take('}')) return;
      if (!Take(',')) return;
      SkipSpace();
    }
  }

 private:
  // The entries of one section, after its '{'; false where the damage ends the reading.
  bool ReadSection(Json& entries, const json::Path& sectionPath, std::vector<std::string>& problems) {
    SkipSpace();
    if (Take('}')) return true;
    for (;;) {
      std::string key;
      std::string problem;
      if (!ReadString(key, problem)) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      Json value;
      std::string valueProblem;
      // The value is read even after a bad key, as the cursor must get past it to reach the next
      // entry. Such an entry counts as one problem, the key's, whatever the value held.
      const bool read = ReadValue(value, valueProblem);
      if (!read) return false;
      if (!problem.empty()) {
        problems.push_back(sectionPath.ToString() + ": a key " + problem);
      } else if (!valueProblem.empty()) {
        problems.push_back(sectionPath.Member(key).ToString() + ": " + valueProblem);
      } else {
        entries[key] = std::move(value);
      }
      SkipSpace();
      if (Take('}')) return true;
      if (!Take(',')) return false;
      SkipSpace();
    }
  }

  // One value; false when the text is broken there. A value that is present but no JSON sets
  // `problem` and the reading goes on after it.
  bool ReadValue(Json& out, std::string& problem) {
    const char c = Peek();
    if (c == '"') {
      std::string text;
      if (!ReadString(text, problem)) return false;
      out = std::move(text);
      return true;
    }
    if (c == '{' || c == '[') {
      if (!SkipNested()) return false;
      out = c == '{' ? Json::object() : Json::array();
      return true;
    }
    if (c == '-' || (c >= '0' && c <= '9')) return ReadNumber(out, problem);
    // A bare word: true, false, null, or something no JSON reader takes (NaN, Infinity).
    const std::size_t start = _at;
    while (_at < _text.size() && (std::isalnum(static_cast<unsigned char>(_text[_at])) || _text[_at] == '_' ||
                                  _text[_at] == '+' || _text[_at] == '-' || _text[_at] == '.')) {
      ++_at;
    }
    const std::string_view word = _text.substr(start, _at - start);
    if (word.empty() || _at == _text.size()) return false;  // nothing there, or perhaps cut short
    if (word == "true" || word == "false") {
      out = word == "true";
    } else if (word == "null") {
      out = nullptr;
    } else {
      problem = "'" + std::string(word.substr(0, 20)) + "' is no JSON value";
    }
    return true;
  }

  // Follows the JSON number grammar by hand, as strtod alone would also take forms such as 0x10 or
  // inf. When a problem is noted the cursor still ends after the number.
  bool ReadNumber(Json& out, std::string& problem) {
    const std::size_t start = _at;
    auto digits = [&] {
      const std::size_t from = _at;
      while (_at < _text.size() && _text[_at] >= '0' && _text[_at] <= '9') ++_at;
      return _at > from;
    };
    bool integral = true;
    Take('-');
    const std::size_t firstDigit = _at;
    if (!digits()) return Word(start, problem);  // "-Infinity" and the like
    // Measured before the fraction is read, so 0.5 has a single digit here and passes, while 007
    // has three beginning with 0 and is refused.
    const bool leadingZero = _text[firstDigit] == '0' && _at - firstDigit > 1;
    if (Take('.')) {
      integral = false;
      if (!digits()) return false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      integral = false;
      ++_at;
      if (Peek() == '+' || Peek() == '-') ++_at;
      if (!digits()) return false;
    }
    if (_at == _text.size()) return false;  // a number that ends the text may have been cut short
    const std::string number(_text.substr(start, _at - start));
    if (leadingZero) {
      problem = "number " + number.substr(0, 20) + " has a leading zero";
      return true;
    }
    if (integral) {
      // strtoll and strtoull set errno on overflow but never clear it, so an older value would
      // look like one. Whole numbers that do not fit 64 bits fall through to strtod:
      // 18446744073709551616, one above the unsigned limit, is kept as a double.
      errno = 0;
      char* end = nullptr;
      if (number[0] == '-') {
        const long long value = std::strtoll(number.c_str(), &end, 10);
        if (errno == 0) {
          out = static_cast<std::int64_t>(value);
          return true;
        }
      } else {
        const unsigned long long value = std::strtoull(number.c_str(), &end, 10);
        if (errno == 0) {
          out = static_cast<std::uint64_t>(value);
          return true;
        }
      }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // 1e999 becomes infinity and is refused; 1e-999 becomes a finite value at or near zero and is
    // kept.
    if (!std::isfinite(value)) {
      problem = "number " + number.substr(0, 20) + " is beyond the range of a double";
      return true;
    }
    out = value;
    return true;
  }

  // A word that starts like a number ("-Infinity"); never JSON.
  bool Word(std::size_t start, std::string& problem) {
    while (_at < _text.size() && std::isalnum(static_cast<unsigned char>(_text[_at]))) ++_at;
    // A word touching the end may be cut short, and a lone minus has no word at all; both end the
    // reading.
    if (_at == _text.size() || _at == start + 1) return false;
    problem = "'" + std::string(_text.substr(start, std::min<std::size_t>(_at - start, 20))) + "' is no JSON value";
    return true;
  }

  // A string at the current place; false when there is none or it never ends. Its text goes to
  // `out`; `problem` says why it is no JSON string (bytes that are no UTF-8, a raw control
  // character, a bad escape) while the reading goes on after its closing quote.
  bool ReadString(std::string& out, std::string& problem) {
    if (!Take('"')) return false;
    // After a problem `out` lacks the bad parts, so its text counts only while `problem` is empty.
    out.clear();
    while (_at < _text.size()) {
      const char c = _text[_at];
      if (c == '"') {
        ++_at;
        return true;
      }
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\\') {
        if (!ReadEscape(out, problem)) return false;
        continue;
      }
      if (byte < 0x20) {
        Note(problem, "holds a raw control character");
        ++_at;
        continue;
      }
      const std::size_t length = Utf8SequenceLength(_text.substr(_at));
      if (length == 0) {
        Note(problem, "holds bytes that are no UTF-8");
        // Only one byte is stepped over, so a valid character or the closing quote right after a
        // stray byte is still seen.
        ++_at;
        continue;
      }
      out.append(_text.substr(_at, length));
      _at += length;
    }
    return false;
  }

  // False means that the text ended at the escape; a bad escape is only noted, so the string can
  // still be read to its closing quote.
  bool ReadEscape(std::string& out, std::string& problem) {
    ++_at;  // the backslash
    if (_at >= _text.size()) return false;
    const char e = _text[_at++];
    switch (e) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: Note(problem, "holds a bad escape"); return true;
    }
    const std::optional<std::uint32_t> first = Hex4();
    if (!first) return _at < _text.size() ? (Note(problem, "holds a bad escape"), true) : false;
    std::uint32_t code = *first;
    if (code >= 0xd800 && code <= 0xdbff) {
      if (_text.substr(_at, 2) != "\\u") {
        Note(problem, "holds half a surrogate pair");
        return true;
      }
      _at += 2;
      const std::optional<std::uint32_t> second = Hex4();
      if (!second || *second < 0xdc00 || *second > 0xdfff) {
        Note(problem, "holds half a surrogate pair");
        return _at < _text.size();
      }
      code = 0x10000 + ((code - 0xd800) << 10) + (*second - 0xdc00);
    } else if (code >= 0xdc00 && code <= 0xdfff) {
      Note(problem, "holds half a surrogate pair");
      return true;
    }
    AppendUtf8(out, code);
    return true;
  }

  std::optional<std::uint32_t> Hex4() {
    if (_at + 4 > _text.size()) {
      _at = _text.size();
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = _text[_at + static_cast<std::size_t>(i)];
      int digit = -1;
      if (h >= '0' && h <= '9') digit = h - '0';
      if (h >= 'a' && h <= 'f') digit = h - 'a' + 10;
      if (h >= 'A' && h <= 'F') digit = h - 'A' + 10;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    _at += 4;
    return value;
  }

  // Steps over an object or array whole, minding strings; false when it never closes.
  bool SkipNested() {
    // Counts instead of recursing, so deep nesting uses no extra stack. The caller stands on the
    // opening bracket, which makes the depth 1 in the first round. Strings are read whole, so that
    // a bracket inside one, as in {"a":"}"}, does not count.
    int depth = 0;
    while (_at < _text.size()) {
      const char c = _text[_at];
      if (c == '"') {
        std::string ignored;
        std::string problem;
        if (!ReadString(ignored, problem)) return false;
        continue;
      }
      ++_at;
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (--depth == 0) return true;
      }
    }
    return false;
  }

  static void Note(std::string& problem, const char* what) {
    if (problem.empty()) problem = what;
  }
  char Peek() const { return _at < _text.size() ? _text[_at] : '\0'; }
  bool Take(char c) {
    if (Peek() != c || _at >= _text.size()) return false;
    ++_at;
    return true;
  }
  void SkipSpace() {
    while (_at < _text.size() && (_text[_at] == ' ' || _text[_at] == '\t' || _text[_at] == '\n' || _text[_at] == '\r')) {
      ++_at;
    }
  }

  // Not owned: the text must outlive the Scanner, which Read keeps for one statement only.
  std::string_view _text;
  std::size_t _at = 0;
};

}  // namespace

// Text whose first character after white space is not '{' gives an empty document with
// rootIsObject false, which StoredSettings treats as nothing kept.
SettingsSalvage SettingsSalvage::Read(std::string_view text) {
  SettingsSalvage salvage;
  Scanner(text).Run(salvage);
  return salvage;
}

}  // namespace engine
