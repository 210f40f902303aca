/*
 * Feeds scripts of timed input steps to ScriptPlayer and checks what comes out, without playing
 * any of them. Parse takes the JSON text and Load takes a path; both look at the same button
 * table, give back something that tests false on a refusal, and leave the reason in the error
 * string passed in. A good script is checked through its list of steps, a bad one through the
 * wording of its reason. The limits on points, glides and file size come from ScriptPlayer's own
 * constants.
 */
#include "app/ScriptPlayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

// The buttons these scripts may tap, as a game hands them over.
const App::ButtonTable Buttons = {{"start", "Canvas/StartUI/StartButton"}, {"settings", "Canvas/StartUI/SettingsButton"}};

TEST(ScriptPlayerTest, ReadsEveryKindOfStep) {
  std::string error;
  // Down appears twice because a point can be given in two forms, "world" at index 1 and "screen"
  // at index 4.
  const auto player = ScriptPlayer::Parse(R"({"steps":[
      {"at":0.5,"tap":"start"},
      {"at":1.0,"down":{"world":[0.0,2.0]}},
      {"at":1.0,"move":{"world":[1.5,-2.0],"y":0.6},"over":0.8},
      {"at":2.0,"up":{}},
      {"at":2.1,"down":{"screen":[540,960]}},
      {"at":2.5,"key":"F"},
      {"at":3.0,"screenshot":"after.png"},
      {"at":4.0,"quit":{}}]})",
                                          Buttons, error);
  // Stops the test here on a refusal, since everything below dereferences player.
  ASSERT_TRUE(player) << error;
  using Kind = ScriptPlayer::Step::Kind;
  const std::vector<Kind> kinds = {Kind::Tap, Kind::Down, Kind::Move, Kind::Up,
                                   Kind::Down, Kind::Key, Kind::Screenshot, Kind::Quit};
  // The loop below indexes Steps() by the length of kinds, so a shorter list must end the test
  // first.
  ASSERT_EQ(player->Steps().size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(player->Steps()[i].kind, kinds[i]) << i;
  EXPECT_FLOAT_EQ(player->Steps()[2].over, 0.8f);
  // The separate "y" of a world point becomes its height; the pair itself fills x and z.
  EXPECT_FLOAT_EQ(player->Steps()[2].point->position.y, 0.6f);
  EXPECT_FALSE(player->Steps()[4].point->world);
  EXPECT_EQ(player->Steps()[5].key, KeyCode::F);
  EXPECT_EQ(player->Steps()[0].path, "Canvas/StartUI/StartButton") << "a tap's button from the table";
}

TEST(ScriptPlayerTest, RefusesBrokenScriptsWithTheStepAndTheReason) {
  const struct {
    const char* text;
    // A fragment that may stand anywhere in the error. Steps are counted from 1 in these messages,
    // so the unknown button in the second step is reported as "step 2".
    const char* reason;
  } cases[] = {
      {"{", "the script cannot be read: invalid JSON"},
      {R"({"steps":[{"at":1e400,"quit":{}}]})", "the script cannot be read: a number beyond the range of a double"},
      {"[]", "an array \"steps\""},
      {R"({"steps":[{"tap":"start"}]})", "step 1: \"at\" must be"},
      {R"({"steps":[{"at":-1,"tap":"start"}]})", "step 1: \"at\" must be"},
      {R"({"steps":[{"at":1,"tap":"start","quit":{}}]})", "exactly one of"},
      {R"({"steps":[{"at":1}]})", "exactly one of"},
      {R"({"steps":[{"at":1,"quit":{}},{"at":2,"tap":"nowhere"}]})", "step 2: \"tap\" must name a button: start, settings"},
      {R"({"steps":[{"at":1,"down":{"world":[1]}}]})", "\"world\" must be two numbers"},
      {R"({"steps":[{"at":1,"down":{}}]})", "\"world\" or \"screen\""},
      {R"({"steps":[{"at":1,"move":{"screen":[1,2]},"over":"slow"}]})", "\"over\" must be"},
      {R"({"steps":[{"at":1,"key":"F12"}]})", "\"key\" must be"},
      {R"({"steps":[{"at":1,"screenshot":""}]})", "\"screenshot\" must be"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ScriptPlayer::Parse(c.text, Buttons, error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

// A point from a script far off the board or the screen is taken at the edge of what can be
// reached, and a glide of any length at most a day: nothing beyond a float's range reaches the
// game.
TEST(ScriptPlayerTest, FarPointsAreTakenAtTheEdgeOfReach) {
  std::string error;
  // 3e38 still fits a float, whose largest value is about 3.4e38, while 1e300 fits only a double.
  // Both have to come back as the limit.
  const auto player = ScriptPlayer::Parse(R"({"steps":[
      {"at":1,"down":{"world":[3e38,-3e38],"y":1e300}},
      {"at":1,"move":{"screen":[1e300,-5]},"over":1e300},
      {"at":1,"up":{"world":[2.5,-1]}}]})",
                                          Buttons, error);
  ASSERT_TRUE(player) << error;
  const auto& steps = player->Steps();
  EXPECT_EQ(steps[0].point->position.x, ScriptPlayer::MaxWorldReach);
  // The second number of a world pair lands in z, and the limit keeps its sign.
  EXPECT_EQ(steps[0].point->position.z, -ScriptPlayer::MaxWorldReach);
  EXPECT_EQ(steps[0].point->position.y, ScriptPlayer::MaxWorldReach);
  EXPECT_EQ(steps[1].point->position.x, ScriptPlayer::MaxScreenReach);
  // A negative screen coordinate is not pulled up to zero; -5 is within reach and stays.
  EXPECT_EQ(steps[1].point->position.y, -5.0f);
  EXPECT_EQ(steps[1].over, ScriptPlayer::MaxGlideSeconds);
  EXPECT_EQ(steps[2].point->position.x, 2.5f) << "points within reach are as written";
}

// What is not a regular file would block (a FIFO) or never end (a device); a file past the cap
// is no script. Each is refused at once with the reason.
TEST(ScriptPlayerTest, OnlyARegularFileOfAScriptsSizeIsRead) {
  TempFolder folder;
  // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a Load that
  // did so would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // One byte over the cap. The content is only spaces, which is no JSON either, so the expected
  // reason shows that the size is what gets reported.
  WriteBytes(folder / "huge.json", std::string(ScriptPlayer::MaxScriptBytes + 1, ' '));
  const struct {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {{folder / "fifo", "not a regular file"},
               {"/dev/zero", "not a regular file"},
               {folder.Path(), "a folder"},
               {folder / "huge.json", "larger than 4 MiB"},
               {folder / "missing.json", "No such file"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ScriptPlayer::Load(c.file, Buttons, error)) << c.file;
    // rfind with position 0 can match only at the very start, which makes this a check of the
    // prefix.
    EXPECT_EQ(error.rfind("cannot read the script " + c.file.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
