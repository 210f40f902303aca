/*
 * Drives haptics and analytics through their static calls with a test back end or a real file sink
 * plugged in, then checks what reached it. The back end and the sink are shared by the whole
 * process, so a test that plugs one in keeps the previous one and puts it back as its last step.
 * The last test builds its sink directly and has nothing to restore.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

TEST(ServicesTest, HapticsReachTheBackEndOnlyWhileOn) {
  auto recorder = std::make_shared<RecordingHaptics>();
  auto previous = Haptics::SetBackend(recorder);
  Haptics::Reset();
  Haptics::Play(HapticPattern::Selection);
  Haptics::SetOn(false);
  Haptics::Play(HapticPattern::Success);
  Haptics::SetOn(true);
  Haptics::Play(HapticPattern::Failure);
  // Success was played while haptics were off and is dropped, not queued, so turning them on again
  // does not replay it.
  EXPECT_EQ(recorder->played, (std::vector<HapticPattern>{HapticPattern::Selection, HapticPattern::Failure}));
  Haptics::SetBackend(previous);
}

TEST(ServicesTest, AnalyticsFileGetsOneJsonLinePerReport) {
  const TempFolder folder;
  const auto dir = folder / "data";  // made by the first report
  auto sink = std::make_shared<JsonLinesAnalytics>(dir / "analytics.jsonl");
  auto previous = Analytics::SetSink(sink);
  Analytics::LevelStarted(1);
  Analytics::LevelCompleted(1);
  Analytics::LevelFailed(2);
  Analytics::SetSink(previous);

  std::ifstream in(dir / "analytics.jsonl");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  // regex_match must cover the whole line, so this also fixes the order of the fields and rules
  // out anything before or after the object.
  const std::regex form(R"re(\{"event":"(level_started|level_completed|level_failed)","level":\d+,"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\})re");
  for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, form)) << line;
  EXPECT_NE(lines[1].find("\"event\":\"level_completed\",\"level\":1"), std::string::npos);
  EXPECT_NE(lines[2].find("\"event\":\"level_failed\",\"level\":2"), std::string::npos);
}

TEST(ServicesTest, AnUnwritableAnalyticsFileWarnsOnceAndDropsReports) {
  LogCapture capture;
  // A path under a regular file cannot be created, for root too.
  const TempFolder folder;
  const auto blocker = folder / "blocker";
  std::ofstream(blocker) << "x";
  JsonLinesAnalytics sink(blocker / "analytics.jsonl");
  sink.Report(AnalyticsEvent::LevelStarted, 1);
  // This report fails as the first one did, yet the count below stays at 1.
  sink.Report(AnalyticsEvent::LevelStarted, 2);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace engine
