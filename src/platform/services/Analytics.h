#pragma once
// Level reports to an analytics service: level started, completed and failed, each with the
// 1-based level number. One sink receives them; the desktop sink appends one JSON line per report
// to a file, tests install a recording sink. With no sink installed reports go nowhere.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnalyticsEvent { LevelStarted, LevelCompleted, LevelFailed };

const char* AnalyticsEventName(AnalyticsEvent event);  // "level_started", "level_completed", "level_failed"

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void Report(AnalyticsEvent event, int level) = 0;
};

// {"event":"level_completed","level":5,"time":"2026-12-27T15:07:55Z"} appended per report. A file
// that cannot be written is reported once (warning) and the reports are dropped.
class JsonLinesAnalytics final : public AnalyticsSink {
 public:
  explicit JsonLinesAnalytics(std::filesystem::path file);
  void Report(AnalyticsEvent event, int level) override;
  const std::filesystem::path& File() const { return _file; }

 private:
  std::filesystem::path _file;
  bool _failureReported = false;
};

class RecordingAnalytics final : public AnalyticsSink {
 public:
  struct Entry {
    AnalyticsEvent event;
    int level;
    bool operator==(const Entry&) const = default;
  };
  void Report(AnalyticsEvent event, int level) override { entries.push_back({event, level}); }
  std::vector<Entry> entries;
};

class Analytics {
 public:
  static void LevelStarted(int level);
  static void LevelCompleted(int level);
  static void LevelFailed(int level);
  // The sink that receives reports from now on (nullptr: none). Returns the previous one.
  static std::shared_ptr<AnalyticsSink> SetSink(std::shared_ptr<AnalyticsSink> sink);
};

}  // namespace engine
