/*
 * Checks that a LogCapture records what Log writes while it is alive, and that the innermost of
 * several captures takes the lines.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LogTest, CaptureReceivesLinesInOrderWithTheirLevels) {
  LogCapture capture;
  Log::Info("Data is loaded successfully.");
  Log::Warning("Data cannot be saved.");
  Log::Error("Data cannot be loaded.");
  ASSERT_EQ(capture.Entries().size(), 3u);
  EXPECT_EQ(capture.Entries()[0].level, LogLevel::Info);
  EXPECT_EQ(capture.Entries()[2].text, "Data cannot be loaded.");
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot be loaded"));
  EXPECT_FALSE(capture.Contains(LogLevel::Info, "cannot be loaded"));
}

TEST(LogTest, NestedCaptureTakesLinesUntilItEnds) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("inner");
    EXPECT_EQ(inner.Count(LogLevel::Info), 1);
  }
  Log::Info("outer");
  // The line logged inside the block went to the inner capture alone; the outer one resumes when
  // that capture is destroyed.
  ASSERT_EQ(outer.Texts(LogLevel::Info), std::vector<std::string>{"outer"});
}

}  // namespace
}  // namespace engine
