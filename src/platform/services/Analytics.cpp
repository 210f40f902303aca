/*
 * Passes level reports from the static Analytics calls to the installed sink, and writes them as
 * JSON lines when that sink is a JsonLinesAnalytics. The three calls go through Send, which finds
 * the sink through CurrentSink; SetSink exchanges that same shared pointer, so a change counts
 * from the next report.
 */
#include "platform/services/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/files/Files.h"

namespace engine {
namespace {

std::shared_ptr<AnalyticsSink>& CurrentSink() {
  // Built on first use, so a sink can be installed even while other files' statics are being set
  // up.
  static std::shared_ptr<AnalyticsSink> sink;
  return sink;
}

void Send(AnalyticsEvent event, int level) {
  if (const auto& sink = CurrentSink()) sink->Report(event, level);
}

std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

const char* AnalyticsEventName(AnalyticsEvent event) {
  switch (event) {
    case AnalyticsEvent::LevelStarted: return "level_started";
    case AnalyticsEvent::LevelCompleted: return "level_completed";
    case AnalyticsEvent::LevelFailed: return "level_failed";
  }
  return "unknown";
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : _file(std::move(file)) {}

void JsonLinesAnalytics::Report(AnalyticsEvent event, int level) {
  std::error_code error;
  // The folder error is not looked at: the result of the append below decides whether the report
  // was written.
  if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), error);
  const std::string line = std::string("{\"event\":\"") + AnalyticsEventName(event) + "\",\"level\":" +
                           std::to_string(level) + ",\"time\":\"" + UtcNow() + "\"}\n";
  std::string reason;
  if (!files::AppendToFile(_file, line, reason)) {
    // One warning per run of failures: fail, fail, success, fail warns at the first and the fourth
    // report.
    if (!_failureReported) Log::Warning("Analytics file '" + _file.string() + "' cannot be written (" + reason + "); reports are dropped.");
    _failureReported = true;
    return;
  }
  _failureReported = false;
}

void Analytics::LevelStarted(int level) { Send(AnalyticsEvent::LevelStarted, level); }
void Analytics::LevelCompleted(int level) { Send(AnalyticsEvent::LevelCompleted, level); }
void Analytics::LevelFailed(int level) { Send(AnalyticsEvent::LevelFailed, level); }

std::shared_ptr<AnalyticsSink> Analytics::SetSink(std::shared_ptr<AnalyticsSink> sink) {
  // After the swap the parameter holds the previous sink.
  std::swap(CurrentSink(), sink);
  return sink;
}

}  // namespace engine
