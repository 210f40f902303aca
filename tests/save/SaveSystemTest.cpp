/*
 * Checks how values pass through the two save systems into the engine's settings and back.
 * JsonSaveSystem writes a whole GameData as JSON text under one key, while PlayerPrefsSystem takes
 * an int, float or string and refuses a record. Neither is handed the settings, so each test
 * builds an Engine first and can then read or plant the stored text through engine.Settings().
 * Failed reads must also overwrite the caller's variable, which is why the targets start with
 * other values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "save/GameData.h"
#include "save/JsonSaveSystem.h"
#include "save/PlayerPrefsSystem.h"

namespace tethline {
namespace {

using engine::LogCapture;
using engine::LogLevel;

constexpr const char* FirstLaunchText =
    "{\"currentLevelNumber\":0,\"currentMoney\":0,\"isSoundOn\":false,\"isHapticOn\":true,"
    "\"obstacleTutorialEnd\":false,\"ropeRopeCuttingTutorialEnd\":false,\"ropeLineCuttingTutorialEnd\":false}";

TEST(SaveSystemTest, TheRecordIsStoredAsOneLineInFieldOrder) {
  engine::Engine engine;
  JsonSaveSystem save;
  ASSERT_TRUE(save.Save("GAME_DATA_KEY", GameData::FirstLaunch()));
  EXPECT_EQ(engine.Settings().GetString("GAME_DATA_KEY"), FirstLaunchText);

  GameData played{12, -30, true, false, true, false, true};
  ASSERT_TRUE(save.Save("GAME_DATA_KEY", played));  // the second save replaces the first
  EXPECT_EQ(engine.Settings().GetString("GAME_DATA_KEY"),
            "{\"currentLevelNumber\":12,\"currentMoney\":-30,\"isSoundOn\":true,\"isHapticOn\":false,"
            "\"obstacleTutorialEnd\":true,\"ropeRopeCuttingTutorialEnd\":false,\"ropeLineCuttingTutorialEnd\":true}");
  GameData back;
  EXPECT_TRUE(save.TryGet("GAME_DATA_KEY", back));
  EXPECT_EQ(back, played);
}

TEST(SaveSystemTest, TextThatIsNoRecordFailsWithAnAllZeroRecordAndOneWarning) {
  engine::Engine engine;
  JsonSaveSystem save;
  // In turn: nothing at all, text that is not JSON, JSON that is not an object, and a member of
  // the wrong type, once for a number and once for a flag. A 1 is not accepted as true.
  for (const char* text : {"", "not json", "[1,2]", "{\"currentLevelNumber\":\"seven\"}", "{\"isSoundOn\":1}"}) {
    engine.Settings().SetString("GAME_DATA_KEY", text);
    LogCapture capture;
    GameData data = GameData::FirstLaunch();
    EXPECT_FALSE(save.TryGet("GAME_DATA_KEY", data)) << text;
    EXPECT_EQ(data, GameData{}) << text;  // haptics false as well
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << text;
  }
}

TEST(SaveSystemTest, ARecordMissingMembersKeepsTheirDefaults) {
  engine::Engine engine;
  JsonSaveSystem save;
  // One known member and one unknown: the unknown is ignored and does not make the read fail.
  engine.Settings().SetString("K", "{\"currentMoney\":5,\"unknown\":1}");
  GameData data;
  EXPECT_TRUE(save.TryGet("K", data));
  EXPECT_EQ(data.currentMoney, 5);
  EXPECT_EQ(data.currentLevelNumber, 0);
}

TEST(SaveSystemTest, PlayerPrefsStoresSingleValuesOnly) {
  engine::Engine engine;
  PlayerPrefsSystem prefs;
  // The refused save must leave no key behind.
  EXPECT_FALSE(prefs.Save("record", GameData::FirstLaunch()));
  EXPECT_FALSE(prefs.HasKey("record"));
  EXPECT_TRUE(prefs.Save("i", 7));
  EXPECT_TRUE(prefs.Save("s", std::string("text")));
  EXPECT_TRUE(prefs.Save("f", 2.5f));
  int i = 0;
  std::string s;
  float f = 0;
  EXPECT_TRUE(prefs.TryGet("i", i));
  EXPECT_TRUE(prefs.TryGet("s", s));
  EXPECT_TRUE(prefs.TryGet("f", f));
  EXPECT_EQ(i, 7);
  EXPECT_EQ(s, "text");
  EXPECT_EQ(f, 2.5f);
  int missing = 9;
  EXPECT_TRUE(prefs.TryGet("nothing", missing));  // a missing key reads as the default
  EXPECT_EQ(missing, 0);
  // Every field starts non-zero or true, so a field the failed read left alone would show in the
  // comparison.
  GameData record{3, 3, true, true, true, true, true};
  EXPECT_FALSE(prefs.TryGet("i", record));
  EXPECT_EQ(record, GameData{});
}

}  // namespace
}  // namespace tethline
