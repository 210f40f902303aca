#pragma once
// The engine's log: information, warnings and errors, written to stderr. Tests install a
// LogCapture to read what was logged instead. A line is always one printable line: whatever it
// quotes (a key, a level file's text, a path), control characters and bytes that are no UTF-8
// are written as escapes ("\n", "\x1b"), so nothing reaches the terminal raw.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);     // "info: <text>"
  static void Warning(std::string_view text);  // "warning: <text>"
  static void Error(std::string_view text);    // "error: <text>"
  static void Write(LogLevel level, std::string_view text);
  // The text as it is logged: \n, \r, \t and \xNN for control characters, DEL, C1 controls
  // and bytes that are no UTF-8; the rest as it stands.
  static std::string Printable(std::string_view text);
};

// While a capture lives, log lines go to it (and to stderr only when echo is on). Captures nest:
// the newest one receives.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return _entries; }
  int Count(LogLevel level) const;                                  // lines of that level
  bool Contains(LogLevel level, std::string_view fragment) const;  // a line of that level holds it
  std::vector<std::string> Texts(LogLevel level) const;            // the texts of that level, in order
  void Clear() { _entries.clear(); }

 private:
  friend class Log;
  std::vector<LogEntry> _entries;
  LogCapture* _previous;
  bool _echo;
};

}  // namespace engine
