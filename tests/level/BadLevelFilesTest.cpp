// Level files with every kind of damage the reader checks, met where the game meets them: in the
// catalogue at start-up (the installation is damaged: one error line naming the file and the
// reason, the program asks to end with a failure, no board is half built) and as the test level
// handed over by the editor (one error line, the game goes on with its own levels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/SourceHole.h"
#include "level/LevelManager.h"
#include "platform/core/Log.h"
#include "support/GameWorld.h"
#include "support/HubScene.h"

namespace tethline {
namespace {

using engine::LogCapture;
using engine::LogLevel;
using testing::Board;
using testing::Source;
using testing::Target;

// A fragment of a record's members, with no braces and no comma at either end, so whoever joins it
// to other members must supply the comma. The rotation, w = 1 with the rest 0, is the quaternion
// for no turn. The rows that test a missing or mistyped position or rotation leave this out and
// spell out their own.
const std::string Pose = "\"position\":{\"x\":1,\"y\":0,\"z\":-2},\"rotation\":{\"x\":0,\"y\":0,\"z\":0,\"w\":1}";
const std::string Scale = "\"scale\":{\"x\":1,\"y\":1,\"z\":1}";

// A board whose first two pieces are good and whose third is the record given, so the reason
// names its place.
std::string Third(const std::string& inner) {
  // The inner text is bare members; the braces are added here. Source and Target take places 0 and
  // 1, so every reason about the given record starts with levelObjects[2]. Two good records ahead
  // of it also prove that the reader gets past them and reports the right index, not merely the
  // first one.
  return "{\"levelTime\":0,\"levelObjects\":[" + Source(0, 3, "1") + "," + Target(0, -2.5f, "1") + ",{" + inner + "}]}";
}

// One damaged file and what the reader must say about it. Both tests run through the same rows, so
// a new row has to hold for a catalogue file and for a test level alike.
struct Damage {
  const char* label;
  // Held as a std::string because some rows contain zero bytes. Such a row needs an explicit
  // length or an appended character, since building it from a plain literal would stop at the
  // first zero.
  std::string text;
  std::string reason;    // found in the error line
  // Set both for a record with no prefabName and for one whose name is unknown. It stays false for
  // rows that give only three values.
  bool namesNoTag = false;  // the record's template name names no kind: that has its own line
};

// Rows run from text that is no JSON at all, through wrong types at the root, to single fields of
// a record. Neighbouring rows can fail at different stages: 1e400 exceeds a double (about 1.8e308)
// and is refused as a number, whereas 1e39 fits a double but not a float (about 3.4e38), so its
// reason names the field levelTime.
std::vector<Damage> Damages() {
  // Used twice: left open it must be refused as invalid JSON, and closed again it is valid JSON of
  // the wrong type for levelTime. A reader that made one nested call per bracket would need
  // 100,000 of them on the stack.
  const std::string deep(100'000, '[');
  return {
      {"empty", "", "invalid JSON"},
      {"cut short", "{\"levelTime\":0,\"levelObjects\":[" + Source(0, 3, "1") + ",{\"posi", "invalid JSON"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\xff\xfe", 18), "invalid JSON"},
      {"nested without end", "{\"levelObjects\":" + deep, "invalid JSON"},
      {"nested deep", "{\"levelTime\":" + deep + std::string(100'000, ']') + ",\"levelObjects\":[]}",
       "levelTime: expected a number, found an array"},
      {"a number too big for any float", "{\"levelTime\":1e400,\"levelObjects\":[]}", "a number beyond the range of a double"},
      {"a NUL byte and junk after a whole level", Board({}) + std::string(1, '\0') + "junk", "a NUL byte at offset"},
      {"root no object", "[]", "(root): expected an object, found an array"},
      {"no board", "{\"levelTime\":3}", "(root): missing \"levelObjects\""},
      {"null board", "{\"levelObjects\":null}", "(root): missing \"levelObjects\""},
      {"board no array", "{\"levelObjects\":{}}", "levelObjects: expected an array, found an object"},
      {"time no number", "{\"levelTime\":\"long\",\"levelObjects\":[]}", "levelTime: expected a number, found a string"},
      {"time beyond a float", "{\"levelTime\":1e39,\"levelObjects\":[]}", "levelTime: number 1e+39 is out of range for a float"},
      {"record no object", "{\"levelObjects\":[7]}", "levelObjects[0]: expected an object, found a number"},
      {"kind of no board piece", Third("\"prefabName\":\"Pole\",\"poolTag\":9," + Pose), "levelObjects[2]: kind 9 cannot stand"},
      {"kind rope", Third("\"poolTag\":1," + Pose), "levelObjects[2]: kind 1 cannot stand", true},
      {"kind none", Third("\"prefabName\":\"Pole\",\"poolTag\":0," + Pose), "levelObjects[2]: kind 0 cannot stand"},
      {"kind negative", Third("\"prefabName\":\"Pole\",\"poolTag\":-3," + Pose), "levelObjects[2]: kind -3 cannot stand"},
      {"kind level root", Third("\"prefabName\":\"Pole\",\"poolTag\":8," + Pose), "levelObjects[2]: kind 8 cannot stand"},
      {"kind no integer", Third("\"prefabName\":\"Pole\",\"poolTag\":2.5," + Pose), "levelObjects[2].poolTag: expected an integer"},
      {"kind beyond an int", Third("\"prefabName\":\"Pole\",\"poolTag\":1e12," + Pose), "levelObjects[2].poolTag: number"},
      {"template naming no kind", Third("\"prefabName\":\"Plank\"," + Pose), "levelObjects[2]: kind 0 cannot stand", true},
      {"no position", Third("\"prefabName\":\"Pole\",\"rotation\":{\"w\":1}"), "levelObjects[2]: missing \"position\""},
      {"no rotation", Third("\"prefabName\":\"Pole\",\"position\":{\"x\":0}"), "levelObjects[2]: missing \"rotation\""},
      {"position no number", Third("\"prefabName\":\"Pole\",\"position\":{\"x\":0,\"z\":\"near\"},\"rotation\":{}"),
       "levelObjects[2].position.z: expected a number, found a string"},
      {"rotation no object", Third("\"prefabName\":\"Pole\",\"position\":{},\"rotation\":[0,0,0,1]"),
       "levelObjects[2].rotation: expected an object, found an array"},
      {"obstacle without scale", Third("\"prefabName\":\"Obstacle\"," + Pose), "levelObjects[2]: missing \"scale\""},
      {"obstacle scale no object", Third("\"prefabName\":\"Obstacle\",\"scale\":2," + Pose),
       "levelObjects[2].scale: expected an object, found a number"},
      {"source without info", Third("\"prefabName\":\"SourceHole\"," + Pose), "levelObjects[2]: missing \"objectInfo\""},
      {"source without colours", Third("\"prefabName\":\"SourceHole\",\"objectInfo\":{}," + Pose),
       "levelObjects[2].objectInfo: missing \"sourceColors\""},
      {"source colours null", Third("\"prefabName\":\"SourceHole\",\"objectInfo\":{\"sourceColors\":null}," + Pose),
       "levelObjects[2].objectInfo: missing \"sourceColors\""},
      {"source colours no array", Third("\"prefabName\":\"SourceHole\",\"objectInfo\":{\"sourceColors\":1}," + Pose),
       "levelObjects[2].objectInfo.sourceColors: expected an array, found a number"},
      {"source colour no integer",
       Third("\"prefabName\":\"SourceHole\",\"objectInfo\":{\"sourceColors\":[1,\"red\"]}," + Pose),
       "levelObjects[2].objectInfo.sourceColors[1]: expected an integer, found a string"},
      {"info no object", Third("\"prefabName\":\"SourceHole\",\"objectInfo\":[1]," + Pose),
       "levelObjects[2].objectInfo: expected an object, found an array"},
      {"target without info", Third("\"prefabName\":\"TargetHole\"," + Pose), "levelObjects[2]: missing \"objectInfo\""},
      {"target without colours", Third("\"prefabName\":\"TargetHole\",\"objectInfo\":{\"canReceiveRopeCount\":2}," + Pose),
       "levelObjects[2].objectInfo: missing \"targetColors\""},
      {"target capacity no integer",
       Third("\"prefabName\":\"TargetHole\",\"objectInfo\":{\"targetColors\":[1],\"canReceiveRopeCount\":true}," + Pose),
       "levelObjects[2].objectInfo.canReceiveRopeCount: expected an integer, found a bool"},
      {"free rope without info", Third("\"prefabName\":\"FreeTethline\"," + Pose), "levelObjects[2]: missing \"objectInfo\""},
      {"free rope colour no integer", Third("\"prefabName\":\"FreeTethline\",\"objectInfo\":{\"freeRopeColor\":\"blue\"}," + Pose),
       "levelObjects[2].objectInfo.freeRopeColor: expected an integer, found a string"},
      {"editor flag no bool", Third("\"prefabName\":\"Pole\",\"objectInfo\":{\"freeRope\":1}," + Pose + "," + Scale),
       "levelObjects[2].objectInfo.freeRope: expected a bool, found a number"},
  };
}

// The error lines other than the one a template name naming no kind gives while it is read.
std::vector<std::string> Errors(const LogCapture& capture, const Damage& damage) {
  std::vector<std::string> errors;
  int noTag = 0;
  for (const std::string& text : capture.Texts(LogLevel::Error)) {
    // The match is on the whole text, so a change of wording in the game's message would move it
    // among the counted errors and fail the rows that set namesNoTag.
    if (text == "There is no tag for this prefab.") {
      ++noTag;
    } else {
      errors.push_back(text);
    }
  }
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns one. The exact count also catches the line being logged twice for one record.
  EXPECT_EQ(noTag, damage.namesNoTag ? 1 : 0);
  return errors;
}

TEST(BadLevelFilesTest, ADamagedCatalogueFileIsNamedInOneLineAndTheProgramEndsWithAFailure) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.label);
    testing::GameWorldOptions options;
    // The damaged text comes fifth, which is why the error must name Levels/5. The first level is
    // sound, so the error has to come from reading the catalogue at start-up, not from reaching
    // the bad level in play.
    options.levels = {Board({Source(0, 3, "1"), Target(0, -2.5f, "1")}), Board({}), Board({}), Board({}), damage.text};
    // Declared before the world so that lines logged while the world is being built are captured.
    LogCapture capture;
    testing::GameWorld world(options);
    const std::vector<std::string> errors = Errors(capture, damage);
    // An ASSERT, since the lines below index errors[0]. A failure here ends the whole test,
    // leaving the remaining rows unrun.
    ASSERT_EQ(errors.size(), 1u);
    // Position 0 means the line begins with this text; the reason may stand anywhere after it.
    EXPECT_EQ(errors[0].find("Level file \"Levels/5\" cannot be read: "), 0u) << errors[0];
    EXPECT_NE(errors[0].find(damage.reason), std::string::npos) << errors[0];
    // Some damaged texts hold line breaks themselves, and these must not reach the log line.
    EXPECT_EQ(errors[0].find_first_of("\n\r"), std::string::npos);
    EXPECT_TRUE(world.engine.QuitRequested());
    EXPECT_EQ(world.engine.ExitCode(), 1);
    // Nothing was built, and the frames until the program ends run as usual.
    std::vector<SourceHole*> holes;
    // The sound first level has a source hole, so an empty result shows that it was not built
    // either.
    world.engine.ActiveScene().FindObjectsOfType(holes);
    EXPECT_TRUE(holes.empty());
    world.Frames(3);
  }
}

TEST(BadLevelFilesTest, ADamagedTestLevelIsNamedInOneLineAndTheGameGoesOnWithItsOwnLevels) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.label);
    testing::HubOptions options;
    // The settings have to be stored before the scene is built, as this hook's place in the
    // options provides. Capturing by reference is fine because damage outlives the scene within
    // each turn of the loop.
    options.beforeBuild = [&](engine::StoredSettings& stored) {
      stored.SetInt("TestMode", 1);
      stored.SetString("TestLevelData", damage.text);
    };
    LogCapture capture;
    testing::HubScene s(options);
    s.Start();
    const std::vector<std::string> errors = Errors(capture, damage);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find("The test level cannot be read: "), 0u) << errors[0];
    EXPECT_NE(errors[0].find(damage.reason), std::string::npos) << errors[0];
    // The opposite of the catalogue case: a bad test level must not end the program.
    EXPECT_FALSE(s.engine.QuitRequested());
    EXPECT_FALSE(s.levelManager->enableTestLevel);
    EXPECT_EQ(s.engine.Settings().GetInt("TestMode"), 0);  // handed over once, not again at the next start
    // Starting and winning a level, then finding the level number at 1, shows that play carries on
    // after the refused test level.
    s.hub->StartLevel();
    s.hub->EndLevel(true);
    s.Frames(2);
    EXPECT_EQ(s.levelManager->CurrentLevelNo(), 1);
  }
}

}  // namespace
}  // namespace tethline
