/*
 * Checks how the default data folder is chosen from the environment: an absolute XDG_DATA_HOME
 * comes first, then .local/share under an absolute HOME, then a relative folder with one warning.
 * Each case feeds its own variables through a lookup function, so the results do not depend on the
 * machine running the test.
 */
#include "platform/settings/DataFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/Log.h"

namespace engine {
namespace {

TEST(DataFolderTest, FollowsTheEnvironment) {
  const struct {
    const char* label;
    std::map<std::string, std::string> environment;
    const char* folder;
    bool warns;
  } cases[] = {
      {"xdg", {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ann"}}, "/data/tethline", false},
      {"xdg with a trailing slash", {{"XDG_DATA_HOME", "/data/"}}, "/data/tethline", false},
      {"home only", {{"HOME", "/home/ann"}}, "/home/ann/.local/share/tethline", false},
      {"empty xdg", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}},
       "/home/ann/.local/share/tethline", false},
      {"relative xdg", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}},
       "/home/ann/.local/share/tethline", false},
      {"nothing", {}, "./tethline-data", true},
      {"empty home", {{"HOME", ""}}, "./tethline-data", true},
      {"relative home, relative xdg", {{"HOME", "ann"}, {"XDG_DATA_HOME", "x"}},
       "./tethline-data", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Gives nullptr for a variable that is not set, as getenv does, which keeps unset and empty
    // apart. The pointer stays valid because the map outlives the call.
    const auto lookup = [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    LogCapture capture;
    EXPECT_EQ(DataFolder::Default(lookup), std::filesystem::path(c.folder));
    EXPECT_EQ(capture.Count(LogLevel::Warning), c.warns ? 1 : 0);
  }
}

}  // namespace
}  // namespace engine
