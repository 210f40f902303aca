/*
 * Checks the command line parser without starting the program: tables of arguments go through
 * CommandLine::Parse, and the result is compared with the expected options or with a part of the
 * expected error. Good cases are compared on the full set of options, so an argument that changes
 * a second option by accident is noticed. The last two tests cover the argc and argv form and the
 * usage text.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Args = std::vector<std::string_view>;
using Size = CommandLine::Size;

// The arguments are views, which is fine here because the tables fill them from string literals
// that live as long as the program.
struct Good {
  Args args;
  CommandLine expected;
};

// Starts from the default options and applies one change, so a case names only what differs from
// the defaults. An option that should have stayed untouched is thereby checked too.
CommandLine With(auto&& change) {
  CommandLine options;
  change(options);
  return options;
}

// Compares field by field, so a failure names the option that is wrong. A new option must be added
// here, or the good cases will not notice it.
void ExpectSame(const CommandLine& actual, const CommandLine& expected, const std::string& what) {
  EXPECT_EQ(actual.dataDir, expected.dataDir) << what;
  EXPECT_EQ(actual.editor, expected.editor) << what;
  EXPECT_EQ(actual.headless, expected.headless) << what;
  EXPECT_EQ(actual.script, expected.script) << what;
  EXPECT_EQ(actual.seconds, expected.seconds) << what;
  EXPECT_EQ(actual.screenshot, expected.screenshot) << what;
  EXPECT_EQ(actual.size, expected.size) << what;
  EXPECT_EQ(actual.help, expected.help) << what;
}

// Puts the arguments back on one line for failure messages, with a space after each.
std::string Joined(const Args& args) {
  std::string text;
  for (std::string_view arg : args) text += std::string(arg) + " ";
  return text;
}

TEST(CommandLineTest, ReadsEveryOption) {
  // Beyond the plain forms, the table fixes some finer rules: a value may follow as the next
  // argument or after an equals sign, the size accepts a small or a capital X, its sides may be as
  // small as 1 and as large as 8192, and paths may contain spaces.
  const std::vector<Good> cases = {
      {{}, CommandLine{}},
      {{"--headless"}, With([](auto& o) { o.headless = true; })},
      {{"--data-dir", "/tmp/tethline data"}, With([](auto& o) { o.dataDir = "/tmp/tethline data"; })},
      {{"--data-dir=rel/dir"}, With([](auto& o) { o.dataDir = "rel/dir"; })},
      {{"--script", "win.json"}, With([](auto& o) { o.script = "win.json"; })},
      {{"--seconds", "2.5"}, With([](auto& o) { o.seconds = 2.5f; })},
      {{"--seconds=0"}, With([](auto& o) { o.seconds = 0.0f; })},
      {{"--screenshot", "shots/end.png"}, With([](auto& o) { o.screenshot = "shots/end.png"; })},
      {{"--size", "720x1280"}, With([](auto& o) { o.size = Size{720, 1280}; })},
      {{"--size", "1X8192"}, With([](auto& o) { o.size = Size{1, 8192}; })},
      {{"--editor", "assets/Levels/5.json"}, With([](auto& o) { o.editor = "assets/Levels/5.json"; })},
      {{"--editor=my level.json"}, With([](auto& o) { o.editor = "my level.json"; })},
      {{"--editor", "a.json", "--headless", "--screenshot", "a.png"}, With([](auto& o) {
         o.editor = "a.json";
         o.headless = true;
         o.screenshot = "a.png";
       })},
      {{"--help"}, With([](auto& o) { o.help = true; })},
      {{"-h"}, With([](auto& o) { o.help = true; })},
      {{"--seconds", "1", "--seconds", "3"}, With([](auto& o) { o.seconds = 3.0f; })},  // the last one counts
      {{"--headless", "--data-dir", "d", "--script", "s.json", "--seconds", "4", "--screenshot", "a.png", "--size",
        "540x960"},
       With([](auto& o) {
         o.headless = true;
         o.dataDir = "d";
         o.script = "s.json";
         o.seconds = 4.0f;
         o.screenshot = "a.png";
         o.size = Size{540, 960};
       })},
  };
  // Ok() is checked first with the error attached, so a refused case shows why and not just a list
  // of differing fields.
  for (const Good& c : cases) {
    const CommandLineResult result = CommandLine::Parse(c.args);
    EXPECT_TRUE(result.Ok()) << Joined(c.args) << ": " << result.error;
    ExpectSame(result.options, c.expected, Joined(c.args));
  }
}

TEST(CommandLineTest, RefusesBadArgumentsWithAReason) {
  // Each case holds a part of the message, enough to show that the right rule refused it. For
  // example, 0x100 is not taken as a hexadecimal number, and 8193x100 is one above the largest
  // side. The last case shows that good options in front do not save a bad one behind them.
  const std::vector<std::pair<Args, std::string>> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"headless"}, "unknown option 'headless'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--help=1"}, "--help takes no value"},
      {{"--data-dir"}, "--data-dir needs a path"},
      {{"--data-dir="}, "not an empty one"},
      {{"--editor"}, "--editor needs a level file"},
      {{"--editor="}, "--editor needs a level file, not an empty path"},
      {{"--headless", "--editor"}, "--editor needs a level file"},
      {{"--script"}, "--script needs a path"},
      {{"--screenshot"}, "--screenshot needs a path"},
      {{"--seconds"}, "--seconds needs a number"},
      {{"--seconds", "soon"}, "'soon' is not a number of seconds"},
      {{"--seconds", "-1"}, "'-1' is not a number of seconds"},
      {{"--seconds", "inf"}, "'inf' is not a number"},
      {{"--seconds", "nan"}, "'nan' is not a number"},
      {{"--seconds", "2s"}, "'2s' is not a number"},
      {{"--size"}, "--size needs WIDTHxHEIGHT"},
      {{"--size", "1080"}, "'1080' is not WIDTHxHEIGHT"},
      {{"--size", "0x100"}, "'0x100' is not WIDTHxHEIGHT"},
      {{"--size", "100x"}, "'100x' is not WIDTHxHEIGHT"},
      {{"--size", "-5x100"}, "'-5x100' is not WIDTHxHEIGHT"},
      {{"--size", "10x10x10"}, "'10x10x10' is not WIDTHxHEIGHT"},
      {{"--size", "8193x100"}, "sides from 1 to 8192"},
      {{"--headless", "--seconds", "1", "--nope"}, "unknown option '--nope'"},
  };
  for (const auto& [args, fragment] : cases) {
    const CommandLineResult result = CommandLine::Parse(args);
    EXPECT_FALSE(result.Ok()) << Joined(args);
    EXPECT_NE(result.error.find(fragment), std::string::npos) << Joined(args) << ": got \"" << result.error << "\"";
  }
}

TEST(CommandLineTest, ArgvSkipsTheProgramName) {
  // The program name has no dashes, so it would be refused as an unknown option, as 'headless' is
  // above, if it were parsed with the rest.
  const char* argv[] = {"tethline", "--headless", "--seconds", "1.5"};
  const CommandLineResult result = CommandLine::Parse(4, argv);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_TRUE(result.options.headless);
  // An unset optional does not equal 1.5, so this also shows that the option was read.
  EXPECT_EQ(result.options.seconds, 1.5f);
}

TEST(CommandLineTest, UsageNamesEveryOption) {
  const std::string usage = CommandLine::Usage();
  // This list is kept by hand: an option added to the parser is only looked for in the usage text
  // once it is named here.
  for (const char* option :
       {"--editor", "--data-dir", "--headless", "--script", "--seconds", "--screenshot", "--size", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace engine
