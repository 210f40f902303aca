/*
 * Makes each message one printable line, then stores it in the newest living capture or, with
 * none, prints it to stderr. Captures form a chain through one global pointer: each remembers the
 * one it replaced and puts it back when it ends. Entries are stored after escaping, so searches
 * must look for the escaped form of a control character.
 */
#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Utf8.h"

namespace engine {
namespace {

LogCapture* g_capture = nullptr;

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "log";
}

void ToStderr(LogLevel level, std::string_view text) {
  // A string_view need not end in a zero byte, so its length is passed as the precision.
  std::fprintf(stderr, "%s: %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view raw) {
  const std::string text = Printable(raw);
  if (g_capture == nullptr) {
    ToStderr(level, text);
    return;
  }
  g_capture->_entries.push_back({level, text});
  if (g_capture->_echo) ToStderr(level, text);
}

std::string Log::Printable(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(byte));
    line += code;
  };
  for (std::size_t i = 0; i < text.size();) {
    // Unsigned, so that bytes from 0x80 up compare as large values even where char is signed.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || byte == '\r' || byte == '\t') {
      line += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t";
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7f) {
      escape(byte);
      ++i;
      continue;
    }
    if (byte < 0x80) {
      line += static_cast<char>(byte);
      ++i;
      continue;
    }
    // A well-formed UTF-8 sequence stands as it is, but for the C1 controls (U+0080 to U+009F),
    // which terminals obey like ESC.
    const std::size_t length = Utf8SequenceLength(text.substr(i));
    // At length 0 only this one byte is escaped, and the scan resumes at the next. A C1 control is
    // the byte c2 followed by 80 to 9f: U+0085 becomes "\xc2\x85", its second byte escaped on the
    // next pass as a stray continuation byte.
    if (length == 0 || (byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0)) {
      escape(byte);
      ++i;
      continue;
    }
    line.append(text.substr(i, length));
    i += length;
  }
  return line;
}

LogCapture::LogCapture(bool echo) : _previous(g_capture), _echo(echo) { g_capture = this; }

// Nested captures must end in the reverse order of their making, as scoped locals do, or the
// pointer would return to the wrong one.
LogCapture::~LogCapture() { g_capture = _previous; }

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& e : _entries) n += e.level == level ? 1 : 0;
  return n;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const auto& e : _entries) {
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& e : _entries) {
    if (e.level == level) out.push_back(e.text);
  }
  return out;
}

}  // namespace engine
