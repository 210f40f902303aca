#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  ASSERT_EQ(outer.Texts(LogLevel::Info), std::vector<std::string>{"outer"});
}

// Whatever a line quotes (a level file's text, a key, a path) reaches the terminal printable and
// on one line: control characters, DEL, C1 controls and bytes that are no UTF-8 as escapes.
TEST(LogTest, WhatReachesTheTerminalIsPrintable) {
  const struct {
    std::string raw;
    std::string shown;
  } cases[] = {
      {"plain text, caf\u00e9 \u2014 \U0001F600", "plain text, caf\u00e9 \u2014 \U0001F600"},
      {"two\nlines\r\tand a tab", "two\\nlines\\r\\tand a tab"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"bell\x07 del\x7f nul" + std::string(1, '\0'), "bell\\x07 del\\x7f nul\\x00"},
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},           // C1 CSI, which some terminals obey
      {"bad \xff\xfe utf-8", "bad \\xff\\xfe utf-8"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\xaf, surrogate \xed\xa0\x80", "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Log::Printable(c.raw), c.shown);
    LogCapture capture;
    Log::Error(c.raw);
    EXPECT_EQ(capture.Texts(LogLevel::Error), std::vector<std::string>{c.shown});
  }
  ::testing::internal::CaptureStderr();
  Log::Warning("level \x1b]0;title\x07 \xff");
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(terminal, "warning: level \\x1b]0;title\\x07 \\xff\n");
}

}  // namespace
}  // namespace engine
