/*
 * Checks how asset paths are turned into files and text, and what is logged when that fails. Every
 * test runs against a small tree written to a temporary folder, which serves as the root while the
 * test lasts. A log capture around the calls tells the outcomes apart: silence for success, a
 * warning for a file that cannot be read, an error for a malformed path.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A temporary assets folder as the root; the previous root comes back afterwards.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _previousRoot = Resources::Root();
    // Also creates Levels, which must exist before the writes below because an ofstream makes no
    // folders.
    fs::create_directories(root / "Levels" / "5.json");  // a folder where a file is expected
    fs::create_directories(root / "Notes");
    Write("Levels/1.json", R"({"a":1})");
    Write("Levels/2.txt", "two");
    Write("Levels/3", "three");
    // The three files named 4 hold different texts, so the text that comes back tells which one
    // was opened.
    Write("Levels/4.json", "four json");
    Write("Levels/4.txt", "four txt");
    Write("Levels/4", "four bare");
    Write("Notes/readme.md", "");
    Resources::SetRoot(root);
  }
  // The root is static and outlives the test, so it must not be left pointing at the temporary
  // folder.
  void TearDown() override { Resources::SetRoot(_previousRoot); }
  // The stream is a temporary, closed at the end of the statement, so the text is in the file on
  // return.
  void Write(const char* relative, const char* text) { std::ofstream(root / relative) << text; }

  TempFolder _folder;
  // Refers into _folder, which therefore has to be declared first.
  const fs::path& root = _folder.Path();

 private:
  fs::path _previousRoot;
};

TEST_F(ResourcesTest, LoadTextTriesJsonThenTxtThenThePathAsGiven) {
  const struct {
    const char* path;
    std::optional<std::string> text;
  } cases[] = {
      {"Levels/1", R"({"a":1})"},         {"Levels/2", "two"},
      {"Levels/3", "three"},              {"Levels/4", "four json"},
      {"Levels/4.txt", "four txt"},       {"Notes/readme.md", ""},
      {"Levels/1.json", R"({"a":1})"},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    EXPECT_EQ(Resources::LoadText(c.path), c.text) << c.path;
    EXPECT_TRUE(capture.Entries().empty()) << c.path;
  }
}

TEST_F(ResourcesTest, MissingOrUnreadableFilesWarnOnceNamingTheFile) {
  // Levels/5 finds the folder 5.json and the warning names that candidate; when no candidate
  // exists, it names the path as given.
  const struct {
    const char* path;
    const char* named;
  } cases[] = {{"Levels/9", "Levels/9"}, {"Missing/1", "Missing/1"}, {"Levels/5", "Levels/5.json"}};
  for (const auto& c : cases) {
    LogCapture capture;
    EXPECT_EQ(Resources::LoadText(c.path), std::nullopt) << c.path;
    ASSERT_EQ(capture.Count(LogLevel::Warning), 1) << c.path;
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << c.path;
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, (root / c.named).string())) << c.path;
  }
}

TEST_F(ResourcesTest, PathsThatLeaveThePlainRelativeFormAreRefused) {
  // Several of these would lead to the existing Levels/1.json if resolved, so the form alone must
  // refuse them. The last needs its length, 8 + 1 + 4 = 13, to carry the null character and what
  // follows it.
  const std::string cases[] = {
      "",
      (root / "Levels/1").string(),
      "../" + root.filename().string() + "/Levels/1",
      "Levels/../Levels/1",
      "./Levels/1",
      "Levels/./1",
      "Levels\\1",
      "Levels//1",
      "Levels/1/",
      std::string("Levels/1\0.txt", 13),
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(path);
    LogCapture capture;
    EXPECT_EQ(Resources::LoadText(path), std::nullopt);
    EXPECT_EQ(Resources::AssetPath(path), fs::path());
    // One error from LoadText and one from AssetPath.
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0);
    if (!path.empty()) {
      EXPECT_TRUE(capture.Contains(LogLevel::Error, path.substr(0, path.find('\0'))));
    }
  }
}

TEST_F(ResourcesTest, AssetPathJoinsTheRootWithoutOpening) {
  LogCapture capture;
  // SetUp writes neither file, so a check for existence would show up in the log.
  EXPECT_EQ(Resources::AssetPath("Fonts/Rope.ttf"), root / "Fonts" / "Rope.ttf");
  EXPECT_EQ(Resources::AssetPath("click.wav"), root / "click.wav");
  EXPECT_TRUE(capture.Entries().empty());
}

}  // namespace
}  // namespace engine
