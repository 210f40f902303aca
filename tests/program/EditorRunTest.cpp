// The program's level editor met through the front end: a level file that cannot be read opens
// nothing, and a level tried in the editor is handed to the game in the editor's own data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "level/EditorLevel.h"
#include "platform/core/Log.h"
#include "platform/settings/StoredSettings.h"
#include "program/TethlineGame.h"
#include "scenes/EditorScene.h"
#include "support/AppRun.h"
#include "support/FileBytes.h"

namespace engine {
namespace {

// A small level with a source hole, a pole and a target hole, as the editing tool saves one.
constexpr const char* EditorFixtureLevel =
    R"({"levelTime":20,"levelObjects":[)"
    R"({"position":{"x":0,"y":0,"z":3},"rotation":{"x":0,"y":0,"z":0,"w":1},"prefabName":"SourceHole",)"
    R"("objectInfo":{"sourceColors":[2]}},)"
    R"({"position":{"x":1,"y":0,"z":0},"rotation":{"x":0,"y":0,"z":0,"w":1},"prefabName":"Pole"},)"
    R"({"position":{"x":0,"y":0,"z":-3},"rotation":{"x":0,"y":0,"z":0,"w":1},"prefabName":"TargetHole",)"
    R"("objectInfo":{"targetColors":[2]}}]})";

// Each case gets a new App, but the folder, the log and the frame count are shared by all six, so
// a file or a frame left by one case also fails the ones after it.
TEST_F(AppTest, ALevelFileThatCannotBeReadOpensNothing) {
  // The only object has a prefabName and no position, which is why the expected reason names index
  // 0 and that key.
  std::ofstream(folder.Path() / "broken.json") << R"({"levelObjects":[{"prefabName":"Pole"}]})";
  // broken.json is listed twice: with a loader its contents are reported and the exit code is 1,
  // without one the missing editor is reported instead and the code is 2.
  const struct {
    std::string file;
    bool loader;
    int exit;
    std::string reason;
  } cases[] = {
      {(folder.Path() / "absent.json").string(), true, 1, "there is no such file"},
      {(folder.Path() / "broken.json").string(), true, 1, "levelObjects[0]: missing \"position\""},
      {(folder.Path() / "broken.json").string(), false, 2, "this program has no level editor"},
      // What would block or never end, and what is far too large for a level, is refused at once.
      {(folder.Path() / "fifo").string(), true, 1, "cannot be read: it is not a regular file"},
      {"/dev/zero", true, 1, "cannot be read: it is not a regular file"},
      {(folder.Path() / "huge.json").string(), true, 1, "cannot be read: it is larger than 4 MiB"},
  };
  // The table above holds only paths, so the fifo and the huge file must be made before the loop.
  // Opening a fifo for reading blocks until a writer comes, and none does here.
  ASSERT_EQ(::mkfifo((folder.Path() / "fifo").c_str(), 0600), 0);
  // One byte over the limit is the smallest size that must be refused. Spaces alone are not valid
  // JSON either, so the reason text shows that the size was what counted.
  WriteBytes(folder.Path() / "huge.json", std::string(tethline::EditorLevel::MaxFileBytes + 1, ' '));
  for (const auto& c : cases) {
    // Without this the second case would find two errors, its own and the first one's.
    log.Clear();
    CommandLine options = Headless();
    options.editor = c.file;
    // A picture is asked for so that its absence below means something.
    options.screenshot = folder.Path() / "shot.png";
    App app(options);
    if (c.loader) app.SetEditorLoader(tethline::EditorProgram);
    EXPECT_EQ(app.Run(BoxScene()), c.exit) << c.file;
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    // This must be an ASSERT, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Entries().size());
    EXPECT_NE(errors[0].find("--editor " + c.file + ": "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_EQ(frames, 0) << c.file;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "data")) << c.file << ": no data folder is made";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "shot.png")) << c.file;
  }
}

TEST_F(AppTest, TheEditorHandsItsLevelToTheGameAndLeavesThePlayersDataAlone) {
  Environment environment;
  // No data folder is passed in the arguments, so this has to be set before App::Main for the run
  // to write under the temporary folder.
  environment.Set("XDG_DATA_HOME", folder.Path().c_str());
  const std::filesystem::path level = folder.Path() / "my level.json";
  std::ofstream(level) << EditorFixtureLevel;
  const std::filesystem::path script = folder.Path() / "play.json";
  // Enter starts the trial at 0.2 and the quit at 0.6 ends the run, which leaves the game 0.4
  // seconds to take the level.
  std::ofstream(script) << R"({"steps":[{"at":0.2,"key":"Enter"},{"at":0.6,"quit":{}}]})";

  const App::Game game = TethlineGame();
  // These strings must outlive argv, which keeps only their c_str pointers.
  const std::string levelArg = level.string();
  const std::string scriptArg = script.string();
  const char* argv[] = {"tethline", "--editor", levelArg.c_str(), "--headless", "--script", scriptArg.c_str()};
  EXPECT_EQ(App::Main(6, argv, game), 0) << ::testing::PrintToString(log.Texts(LogLevel::Error));

  const std::filesystem::path editorData = folder.Path() / "tethline" / "editor";
  StoredSettings stored(editorData / "prefs.json");
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(stored.GetInt("TestMode", -1), 0) << "the game scene took the level";
  EXPECT_EQ(stored.GetInt("TutorialClose"), 1);
  const std::string handedOver = stored.GetString("TestLevelData");
  // The fixture says 20 and the stored text 20.0, so the level was written out anew, not copied
  // from the file.
  EXPECT_NE(handedOver.find("\"levelTime\":20.0"), std::string::npos) << handedOver;
  EXPECT_NE(handedOver.find("\"prefabName\":\"Pole\""), std::string::npos) << handedOver;
  EXPECT_NE(ReadBytes(editorData / "analytics.jsonl").find("\"event\":\"level_started\",\"level\":1"), std::string::npos)
      << "the game set the level up";
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "tethline" / "prefs.json")) << "the player's settings are untouched";
  EXPECT_TRUE(log.Contains(LogLevel::Info, "TargetHole(Clone)")) << "the editor previewed the level first";
}

}  // namespace
}  // namespace engine
