/*
 * These tests write an EditorLevel to JSON text, read text back through FromJson, and compare the
 * records, defaults, pool tags and refusal messages that result. Record and Pose build most of the
 * input from fragments, and Read takes the texts that must be accepted, while the refusal table
 * calls FromJson itself to look at the error. The last two tests leave JSON aside and run
 * TryToRemoveObject against objects in a scene. They create an Engine first, since the scene comes
 * from it, and read the captured warnings to see which records were tried.
 */
#include "level/EditorLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"

namespace tethline {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// A refused text fails the expectation with the reader's own reason, and the caller goes on with a
// default level instead of reading an empty optional.
EditorLevel Read(const std::string& text) {
  std::string error;
  auto level = EditorLevel::FromJson(text, &error);
  EXPECT_TRUE(level.has_value()) << error;
  return level.value_or(EditorLevel{});
}

// Takes the members of one record without their braces: "poolTag":9 becomes
// {"levelObjects":[{"poolTag":9}]}. The level time is left out, which the reader accepts.
std::string Record(const std::string& inner) { return "{\"levelObjects\":[{" + inner + "}]}"; }

// Has no comma at either end, so it goes last and each fragment put before it ends with one. The
// rotation is already of unit length, so reading does not alter it.
const std::string Pose = "\"position\":{\"x\":1,\"y\":0,\"z\":-2},\"rotation\":{\"x\":0,\"y\":0,\"z\":0,\"w\":1}";

TEST(EditorLevelTest, WritesCompactTextInFieldOrder) {
  LogCapture quiet;
  EditorLevel level;
  level.levelTime = 45.5f;
  LevelObjectInfo info;
  // Colours are written as numbers, so Blue and Pink appear as [1,3] in the expected text, while
  // the unset targetColors appears as null.
  info.sourceColors = std::vector<ColorType>{ColorType::Blue, ColorType::Pink};
  level.levelObjects.emplace_back(engine::Vector3{1.5f, 0, -2}, engine::Quaternion{0, 1, 0, 0}, engine::Vector3{1, 1, 1},
                                  "SourceHole", info);
  // The empty name and the absent info are both written as null, and the tag falls to 0. Three
  // different scale values would show up any swap of x, y and z.
  level.levelObjects.emplace_back(engine::Vector3{0, 0, 0}, engine::Quaternion{}, engine::Vector3{2, 1, 0.5f}, "", std::nullopt);
  // Comparing the whole string fixes the member order, the absence of spaces and the form of whole
  // floats, so -2 must come out as -2.0.
  EXPECT_EQ(level.ToJson(),
            "{\"levelTime\":45.5,\"levelObjects\":["
            "{\"position\":{\"x\":1.5,\"y\":0.0,\"z\":-2.0},\"rotation\":{\"x\":0.0,\"y\":1.0,\"z\":0.0,\"w\":0.0},"
            "\"scale\":{\"x\":1.0,\"y\":1.0,\"z\":1.0},\"prefabName\":\"SourceHole\",\"poolTag\":5,"
            "\"objectInfo\":{\"isSourceHole\":false,\"sourceColors\":[1,3],\"isTargetHole\":false,\"targetColors\":null,"
            "\"canReceiveRopeCount\":1,\"freeRope\":false,\"freeRopeColor\":0}},"
            "{\"position\":{\"x\":0.0,\"y\":0.0,\"z\":0.0},\"rotation\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0},"
            "\"scale\":{\"x\":2.0,\"y\":1.0,\"z\":0.5},\"prefabName\":null,\"poolTag\":0,\"objectInfo\":null}]}");
}

TEST(EditorLevelTest, ARoundTripKeepsEverythingButThePreview) {
  LogCapture quiet;
  EditorLevel level;
  level.levelTime = 30;
  LevelObjectInfo target;
  target.targetColors = std::vector<ColorType>{ColorType::Green, ColorType::Yellow};
  target.canReceiveRopeCount = 3;
  // The components of a 30 degree turn are not short decimals, so the text has to carry enough
  // digits to give back the same floats.
  level.levelObjects.emplace_back(engine::Vector3{-1, 0, 3.25f}, engine::Quaternion::Euler(0, 30, 0), engine::Vector3{1, 1, 1},
                                  "TargetHole", target);
  level.levelObjects.emplace_back(engine::Vector3{2, 0, 0}, engine::Quaternion{}, engine::Vector3{3, 1, 0.5f}, "Obstacle",
                                  std::nullopt);
  const EditorLevel back = Read(level.ToJson());
  EXPECT_EQ(back.levelTime, 30);
  // Stops the test here if a record was lost, because the loop below indexes both lists up to 2.
  ASSERT_EQ(back.levelObjects.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.levelObjects[i].position, level.levelObjects[i].position);
    // An exact comparison also catches a last digit lost in the text or a shift from bringing the
    // rotation to unit length again.
    EXPECT_TRUE(engine::Quaternion::ExactlyEqual(back.levelObjects[i].rotation, level.levelObjects[i].rotation));
    EXPECT_EQ(back.levelObjects[i].scale, level.levelObjects[i].scale);
    EXPECT_EQ(back.levelObjects[i].prefabName, level.levelObjects[i].prefabName);
    EXPECT_EQ(back.levelObjects[i].poolTag, level.levelObjects[i].poolTag);
    EXPECT_EQ(back.levelObjects[i].objectInfo, level.levelObjects[i].objectInfo);
  }
}

TEST(EditorLevelTest, TheTagComesFromTheTextOrFromTheTemplateName) {
  // A poolTag in the text wins over the name: "SourceHole" with tag 2 becomes a TargetHole, and
  // its targetColors are then the colours it needs. The error is expected whenever the name gives
  // no tag, even where the text supplies one, as with "Pole Tall" and tag 3.
  const struct {
    std::string inner;
    PoolTags tag;
    bool logsNoTag;
  } cases[] = {
      {"\"prefabName\":\"pole\"," + Pose, PoolTags::Pole, false},  // letter case ignored
      {"\"prefabName\":\"Pole Tall\",\"poolTag\":3," + Pose, PoolTags::Pole, true},
      {"\"prefabName\":\"SourceHole\",\"poolTag\":2,\"objectInfo\":{\"targetColors\":[1]}," + Pose,
       PoolTags::TargetHole, false},
      {"\"poolTag\":4,\"scale\":{\"x\":1,\"y\":1,\"z\":1}," + Pose, PoolTags::Obstacle, true},  // no name
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps an error logged by one from counting for the next.
    LogCapture capture;
    const EditorLevel level = Read(Record(c.inner));
    ASSERT_EQ(level.levelObjects.size(), 1u) << c.inner;
    EXPECT_EQ(level.levelObjects[0].poolTag, c.tag) << c.inner;
    // Comparing with the flag checks both ways: the error must be absent where the name is known.
    EXPECT_EQ(capture.Contains(LogLevel::Error, "There is no tag for this prefab."), c.logsNoTag) << c.inner;
  }
}

TEST(EditorLevelTest, MissingMembersTakeTheirDefaults) {
  LogCapture quiet;
  EXPECT_EQ(Read("{\"levelObjects\":[]}").levelTime, 0);  // no countdown
  // The colours must be given, since a target hole without them is refused; only the rope count is
  // left to its default of 1.
  const EditorLevel level = Read(Record("\"prefabName\":\"TargetHole\",\"objectInfo\":{\"targetColors\":[2]}," + Pose));
  EXPECT_EQ(level.levelObjects[0].objectInfo->canReceiveRopeCount, 1);
  // An empty objectInfo is enough for this kind, though leaving it out altogether is refused in
  // the table below.
  const EditorLevel free = Read(Record("\"prefabName\":\"FreeTethline\",\"objectInfo\":{}," + Pose));
  EXPECT_EQ(free.levelObjects[0].objectInfo->freeRopeColor, ColorType::None);
}

TEST(EditorLevelTest, TextThatCannotMakeABoardIsRefusedWithItsPlace) {
  LogCapture quiet;
  const struct {
    std::string text;
    // Only a part of the message has to match, so a short entry such as the one ending in
    // sourceColors[1] fixes the place and leaves the wording open. Places count from zero and
    // follow the path down to the member.
    std::string reason;
  } cases[] = {
      {"not json", "invalid JSON"},
      {"[]", "(root): expected an object, found an array"},
      {"{\"levelTime\":3}", "(root): missing \"levelObjects\""},
      {"{\"levelObjects\":{}}", "levelObjects: expected an array, found an object"},
      {Record("\"poolTag\":9," + Pose), "levelObjects[0]: kind 9 cannot stand on a board"},
      {Record("\"prefabName\":\"Pole\""), "levelObjects[0]: missing \"position\""},
      {Record("\"prefabName\":\"Pole\",\"position\":{\"x\":0,\"y\":0,\"z\":0}"), "levelObjects[0]: missing \"rotation\""},
      {Record("\"prefabName\":\"Obstacle\"," + Pose), "levelObjects[0]: missing \"scale\""},
      {Record("\"prefabName\":\"SourceHole\"," + Pose), "levelObjects[0]: missing \"objectInfo\""},
      {Record("\"prefabName\":\"SourceHole\",\"objectInfo\":{}," + Pose),
       "levelObjects[0].objectInfo: missing \"sourceColors\""},
      {Record("\"prefabName\":\"TargetHole\",\"objectInfo\":{\"targetColors\":null}," + Pose),
       "levelObjects[0].objectInfo: missing \"targetColors\""},
      {Record("\"prefabName\":\"FreeTethline\"," + Pose), "levelObjects[0]: missing \"objectInfo\""},
      {Record("\"prefabName\":\"Pole\",\"position\":{\"x\":\"left\"},\"rotation\":{}"),
       "levelObjects[0].position.x: expected a number, found a string"},
      {Record("\"prefabName\":\"SourceHole\",\"objectInfo\":{\"sourceColors\":[1,\"red\"]}," + Pose),
       "levelObjects[0].objectInfo.sourceColors[1]"},
      // Bounds far past any designer's level, each with its place.
      {Record("\"prefabName\":\"Pole\",\"position\":{\"x\":1e10,\"y\":0,\"z\":0},\"rotation\":{\"w\":1}"),
       "levelObjects[0].position.x: 1e+10 is beyond the board's reach (-50 to 50)"},
      {Record("\"prefabName\":\"Pole\",\"position\":{\"x\":0,\"y\":0,\"z\":-50.5},\"rotation\":{\"w\":1}"),
       "levelObjects[0].position.z: -50.5 is beyond the board's reach"},
      {Record("\"prefabName\":\"Pole\",\"position\":{},\"rotation\":{\"x\":0,\"y\":0,\"z\":0,\"w\":0}"),
       "levelObjects[0].rotation: has no length, so it is no rotation"},
      {Record("\"prefabName\":\"Pole\",\"position\":{},\"rotation\":{\"y\":1e-9}"), "levelObjects[0].rotation: has no length"},
      {Record("\"prefabName\":\"Obstacle\",\"scale\":{\"x\":1,\"y\":1e6,\"z\":1}," + Pose),
       "levelObjects[0].scale.y: 1e+06 is beyond any obstacle's size (-50 to 50)"},
      {Record("\"prefabName\":\"SourceHole\",\"objectInfo\":{\"sourceColors\":[1,1,1,1,1,1,1,1,1,1,1,1,1]}," + Pose),
       "levelObjects[0].objectInfo.sourceColors: 13 ropes are more than a hole holds (12)"},
      {Record("\"prefabName\":\"TargetHole\",\"objectInfo\":{\"targetColors\":[1],\"canReceiveRopeCount\":-2147483648}," +
              Pose),
       "levelObjects[0].objectInfo.canReceiveRopeCount: -2147483648 is out of range (0 to 12)"},
      {"{\"levelTime\":-1,\"levelObjects\":[]}", "levelTime: -1 s is out of range (0 to 86400)"},
      {"{\"levelTime\":1e30,\"levelObjects\":[]}", "levelTime: 1e+30 s is out of range"},
      {"{\"levelObjects\":[" + [] {
         std::string poles;
         // Counting from 0 through 500 makes 501 poles, one more than the limit. The first gets no
         // comma before its brace.
         for (int i = 0; i <= 500; ++i) poles += (i ? ",{" : "{") + std::string("\"prefabName\":\"Pole\",") + Pose + "}";
         return poles;
       }() + "]}",
       "levelObjects: 501 objects are more than a level holds (500)"},
      {"{\"levelObjects\":[" + [] {
         std::string holes;
         // Six holes of eleven colours make 66 ropes, over the level's 64, while each hole stays
         // under its own limit of 12, so the total alone causes the refusal.
         for (int i = 0; i < 6; ++i) holes += (i ? ",{" : "{") + std::string(R"("prefabName":"SourceHole","objectInfo":{"sourceColors":[1,2,3,4,5,1,2,3,4,5,1]},)") + Pose + "}";
         return holes;
       }() + "]}",
       "levelObjects: 66 ropes are more than a level holds (64)"},
  };
  for (const auto& c : cases) {
    // Declared anew for each case, so a message left from an earlier one cannot match.
    std::string error;
    EXPECT_FALSE(EditorLevel::FromJson(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

// The editing tool writes unit rotations; any other is brought to unit length once, and the
// level then reads back to itself.
TEST(EditorLevelTest, RotationsAreBroughtToUnitLength) {
  LogCapture quiet;
  // The first row has length 1.414e10, so 1e10 becomes 0.7071. The square of 3e38 overflows a
  // float, so that row fails if the length is worked out in floats without scaling first. A w of
  // -2 becomes -1 and keeps its sign, although 1 would be the same rotation. Members left out
  // count as 0.
  const struct {
    const char* rotation;
    engine::Quaternion unit;
  } cases[] = {
      {R"({"x":1e10,"y":0,"z":0,"w":1e10})", {0.70710677f, 0, 0, 0.70710677f}},
      {R"({"x":0,"y":3e38,"z":0,"w":0})", {0, 1, 0, 0}},
      {R"({"w":-2})", {0, 0, 0, -1}},
      {R"({"x":0,"y":0.70710677,"z":0,"w":0.70710677})", {0, 0.70710677f, 0, 0.70710677f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    const EditorLevel level =
        Read(Record("\"prefabName\":\"Pole\",\"position\":{\"x\":1},\"rotation\":" + std::string(c.rotation)));
    const engine::Quaternion q = level.levelObjects[0].rotation;
    EXPECT_FLOAT_EQ(q.x, c.unit.x);
    EXPECT_FLOAT_EQ(q.y, c.unit.y);
    EXPECT_FLOAT_EQ(q.z, c.unit.z);
    EXPECT_FLOAT_EQ(q.w, c.unit.w);
    // Reading the written text again must change no digit, so a unit rotation has to come through
    // a second reading untouched.
    EXPECT_EQ(Read(level.ToJson()).ToJson(), level.ToJson());
  }
}

TEST(EditorLevelTest, TryToRemoveObjectTakesTheFirstRecordWithinReach) {
  engine::Engine engine;
  LogCapture capture;
  EditorLevel level;
  engine::Scene& scene = engine.ActiveScene();
  for (float x : {0.0f, 0.06f, 5.0f}) {
    level.levelObjects.emplace_back(engine::Vector3{x, 0, 0}, engine::Quaternion{}, engine::Vector3{1, 1, 1}, "Pole",
                                    std::nullopt);
    engine::GameObject& copy = scene.CreateObject("copy");
    copy.GetTransform().SetPosition({x, 0, 0});
    // The link is set by hand here; removal measures the distance to this object.
    level.levelObjects.back().instantiatedObject = &copy;
  }
  engine::GameObject& far = scene.CreateObject("far");
  far.GetTransform().SetPosition({0, 0, 0.11f});
  // The given object stands 0.11 from the first copy and about 0.125 from the second, both beyond
  // 0.1, so the list and the object stay.
  level.TryToRemoveObject(&far);
  EXPECT_EQ(level.levelObjects.size(), 3u);
  engine::Ref<engine::GameObject> farRef = &far;
  EXPECT_TRUE(farRef);

  engine::GameObject& near = scene.CreateObject("near");
  near.GetTransform().SetPosition({0.05f, 0, 0});  // within 0.1 of the first two copies
  // Taken before the call because the object is destroyed in it; the Ref then tests false, where
  // the plain reference would dangle.
  engine::Ref<engine::GameObject> nearRef = &near;
  // The second copy is nearer, 0.01 away against 0.05, yet the first record goes: list order
  // decides, not distance.
  level.TryToRemoveObject(&near);
  ASSERT_EQ(level.levelObjects.size(), 2u);
  EXPECT_FLOAT_EQ(level.levelObjects[0].position.x, 0.06f);  // only the first in list order went
  EXPECT_FALSE(nearRef);                                     // destroyed at once
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "True"));
}

TEST(EditorLevelTest, TryToRemoveObjectTestsRecordsInOrderUpToTheFirstOneWithinReach) {
  // Records: one never previewed, one whose copy is gone, then two copies 0.05 apart.
  const engine::Vector3 third{1, 0, 0};
  const engine::Vector3 fourth{1.05f, 0, 0};
  const struct {
    const char* what;
    engine::Vector3 at;  // where the given object stands
    int removed;         // index of the removed record; -1: none
    // One warning for each record tried that has a living copy: "False" when it is out of reach,
    // "True" for the hit, which ends the search. In the last row the third copy is sqrt(0.05² +
    // 0.09²) = 0.103 away and the fourth 0.09, hence "False", "True".
    std::vector<std::string> warnings;
  } cases[] = {
      {"0.05 from the third copy, 0 from the fourth", {1.05f, 0, 0}, 2, {"True"}},
      {"0.05 below the third copy", {1, -0.05f, 0}, 2, {"True"}},
      {"on the third copy", third, 2, {"True"}},
      {"0.11 above the third copy", {1, 0.11f, 0}, -1, {"False", "False"}},
      {"0.11 behind the fourth copy", {1.05f, 0, -0.11f}, -1, {"False", "False"}},
      {"0.09 from the fourth copy, 0.103 from the third", {1.05f, 0, 0.09f}, 3, {"False", "True"}},
  };
  for (const auto& c : cases) {
    engine::Engine engine;
    engine::Scene& scene = engine.ActiveScene();
    LogCapture capture;
    EditorLevel level;
    for (int i = 0; i < 4; ++i) {
      level.levelObjects.emplace_back(engine::Vector3{0, 0, 0}, engine::Quaternion{}, engine::Vector3{1, 1, 1}, "Pole",
                                      std::nullopt);
    }
    engine::GameObject& gone = scene.CreateObject("gone");
    level.levelObjects[1].instantiatedObject = &gone;
    // Destroyed after it was linked, so record 1 holds a link to a dead object, while record 0
    // never had one. Both must be passed over.
    scene.DestroyImmediate(gone);
    for (std::size_t i : {2u, 3u}) {
      engine::GameObject& copy = scene.CreateObject("copy");
      copy.GetTransform().SetPosition(i == 2 ? third : fourth);
      level.levelObjects[i].instantiatedObject = &copy;
    }
    // Kept apart from the list, because a removal shifts the records behind it.
    const std::vector<engine::Ref<engine::GameObject>> copies{level.levelObjects[2].instantiatedObject,
                                                              level.levelObjects[3].instantiatedObject};
    // At exactly the third position the copy itself is handed in, so the object given and the one
    // linked are the same.
    engine::GameObject& given = c.at == third ? *copies[0] : scene.CreateObject("given");
    given.GetTransform().SetPosition(c.at);
    const engine::Ref<engine::GameObject> givenRef = &given;
    // Drops anything logged during the set-up, so that the warnings compared below come from the
    // call alone.
    capture.Clear();

    level.TryToRemoveObject(&given);

    EXPECT_EQ(capture.Texts(LogLevel::Warning), c.warnings) << c.what << ": records without a copy log nothing";
    EXPECT_EQ(level.levelObjects.size(), c.removed < 0 ? 4u : 3u) << c.what;
    EXPECT_EQ(static_cast<bool>(givenRef), c.removed < 0) << c.what << ": destroyed exactly when a record goes";
    if (c.removed >= 0) {
      // The other copy's record is still there, in its place.
      const engine::Ref<engine::GameObject> kept = copies[c.removed == 2 ? 1 : 0];
      // Index 2 holds the survivor either way: the fourth record moves down when the third goes,
      // and the third stays put when the fourth goes.
      EXPECT_EQ(level.levelObjects[2].instantiatedObject, kept) << c.what;
      EXPECT_TRUE(kept) << c.what << ": only the given object is destroyed";
    }
  }
  {
    engine::Engine engine;
    LogCapture capture;
    EditorLevel level;
    level.levelObjects.emplace_back(engine::Vector3{0, 0, 0}, engine::Quaternion{}, engine::Vector3{1, 1, 1}, "Pole",
                                    std::nullopt);
    level.levelObjects[0].instantiatedObject = &engine.ActiveScene().CreateObject("copy");
    // The record has a living copy, so the empty warning list shows that a null object ends the
    // call before any record is tried.
    level.TryToRemoveObject(nullptr);
    EXPECT_EQ(level.levelObjects.size(), 1u) << "no object: nothing to remove";
    EXPECT_TRUE(capture.Entries().empty());
  }
}

}  // namespace
}  // namespace tethline
