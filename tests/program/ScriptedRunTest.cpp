// Scripts played by the real program into the game, headless: a fixture level won through taps
// and drags, and a tap on a button the game does not show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "platform/core/Log.h"
#include "program/TethlineGame.h"
#include "support/FileBytes.h"
#include "support/GameWorld.h"
#include "support/HubScene.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

// The real program, headless, with a fixture level of one rope: the script taps start, drags the
// pin into the hole and quits; the level is won and saved.
TEST(ScriptPlayerTest, AScriptWinsAFixtureLevelThroughTapsAndDrags) {
  TempFolder folder;
  tethline::testing::FixtureAssets assets;
  assets.WriteCatalogue();
  assets.WriteLevel("1", tethline::testing::Board(
                             {tethline::testing::Source(0, 3.2f, "1"), tethline::testing::Target(0, -2.6f, "1")}));
  const std::filesystem::path script = folder.Path() / "win.json";
  std::ofstream(script) << R"({"steps":[
      {"at":0.5,"tap":"start"},
      {"at":1.0,"down":{"world":[0.0,2.17],"y":0.04}},
      {"at":1.1,"move":{"world":[0.0,-2.6],"y":0.6},"over":0.8},
      {"at":2.4,"up":{}},
      {"at":4.0,"quit":{}}]})";
  const std::string data = (folder.Path() / "data").string();
  const std::string file = script.string();
  const char* argv[] = {"tethline", "--headless", "--script", file.c_str(), "--data-dir", data.c_str()};
  const App::Game game = TethlineGame();
  LogCapture quiet;
  ASSERT_EQ(App::Main(6, argv, game), 0);

  const std::string prefs = ReadBytes(folder.Path() / "data" / "prefs.json");
  EXPECT_NE(prefs.find("\\\"currentLevelNumber\\\":1"), std::string::npos) << prefs;
  EXPECT_NE(prefs.find("\\\"currentMoney\\\":30"), std::string::npos) << prefs;
  const std::string analytics = ReadBytes(folder.Path() / "data" / "analytics.jsonl");
  EXPECT_NE(analytics.find("{\"event\":\"level_started\",\"level\":1,"), std::string::npos) << analytics;
  EXPECT_NE(analytics.find("{\"event\":\"level_completed\",\"level\":1,"), std::string::npos) << analytics;
}

TEST(ScriptPlayerTest, TappingAHiddenButtonFailsTheRun) {
  TempFolder folder;
  tethline::testing::FixtureAssets assets;
  assets.WriteCatalogue();
  const std::filesystem::path script = folder.Path() / "bad.json";
  std::ofstream(script) << R"({"steps":[{"at":0.5,"tap":"continue"},{"at":2,"quit":{}}]})";
  const std::string data = (folder.Path() / "data").string();
  const std::string file = script.string();
  const char* argv[] = {"tethline", "--headless", "--script", file.c_str(), "--data-dir", data.c_str()};
  const App::Game game = TethlineGame();
  LogCapture capture;
  EXPECT_EQ(App::Main(6, argv, game), 1);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "the \"continue\" button is not shown"));
}

}  // namespace
}  // namespace engine
