/*
 * Sends each log line to the newest living capture, or to stderr when there is none. Captures form
 * a chain: each remembers the one it replaced and puts it back when destroyed, so they must end in
 * the reverse order of their creation.
 */
#include "platform/core/Log.h"

#include <cstdio>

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
  // The explicit length is needed because a string_view may have no terminating zero.
  std::fprintf(stderr, "%s: %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  if (g_capture == nullptr) {
    ToStderr(level, text);
    return;
  }
  // The text is copied, since the caller's view may end before the entry is read.
  g_capture->_entries.push_back({level, std::string(text)});
  if (g_capture->_echo) ToStderr(level, text);
}

LogCapture::LogCapture(bool echo) : _previous(g_capture), _echo(echo) { g_capture = this; }

LogCapture::~LogCapture() { g_capture = _previous; }

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (const auto& e : _entries) n += e.level == level ? 1 : 0;
  return n;
}

// An empty fragment matches the first line of that level.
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
