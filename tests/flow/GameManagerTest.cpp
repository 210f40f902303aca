/*
 * Plays a hub scene through start-up, wins, losses, restarts, the F key, test levels and broken
 * level files, and checks how the managers around the hub respond. HubOptions prepare the stored
 * settings before the scene is built; Start then sets the first level up, and StartLevel, EndLevel
 * and RestartLevel carry the game round from there. Managers hear of this through the hub's
 * actions, whose listener order is itself tested. Level numbers come in two counts: saved indexes
 * begin at 0, while reports and the start panel show the index plus 1.
 */
#include "flow/GameManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "support/HubScene.h"

namespace tethline {
namespace {

using engine::AnalyticsEvent;
using engine::LogCapture;
using engine::LogLevel;
using testing::HubOptions;
using testing::HubScene;
using Entry = engine::RecordingAnalytics::Entry;

std::vector<const void*> Targets(std::initializer_list<const void*> list) { return list; }

// Presses F for one frame, as a player would.
void PressF(HubScene& s) {
  // The release comes after the frame, so the frame sees the key down and a later call counts as a
  // new press.
  engine::Input::PressKey(engine::KeyCode::F);
  s.engine.RunFrame();
  engine::Input::ReleaseKey(engine::KeyCode::F);
}

// The index counts from 0. The rest of the record is that of a first launch, so money and switches
// start at their first-launch values.
HubOptions SavedLevel(int index) {
  HubOptions options;
  // Captures the index by value, since the function is called after SavedLevel has returned.
  options.beforeBuild = [index](engine::StoredSettings& stored) {
    GameData data = GameData::FirstLaunch();
    data.currentLevelNumber = index;
    stored.SetString("GAME_DATA_KEY", engine::json::ToText(data));
  };
  return options;
}

TEST(GameManagerTest, StartUpInitialisesTheManagersInOrderAndSetsTheFirstLevelUp) {
  HubScene s(SavedLevel(6));
  s.Start();
  // The order of the listeners is the order of the start-up steps; the level's controller,
  // which registers at every build, comes last.
  const GameController* controller = engine::FindObjectOfType<GameController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(s.hub->CompletedAction.ListenerTargets(),
            Targets({s.dataManager.Get(), s.economy.Get(), s.fx.Get()}));
  EXPECT_EQ(s.hub->EndAction.ListenerTargets(),
            Targets({s.mainMachine.Get(), s.uiMachine.Get(), s.ropeManager.Get(), s.tutorial.Get(), controller}));
  EXPECT_EQ(s.hub->StartAction.ListenerTargets(),
            Targets({s.mainMachine.Get(), s.uiMachine.Get(), s.ropeManager.Get(), s.tutorial.Get(), controller}));

  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Start);
  EXPECT_EQ(s.uiMachine->GetCurrentState(), UIState::Start);
  EXPECT_TRUE(s.startUI->IsShown());
  EXPECT_EQ(s.startUI->LevelNumber(), 7);  // the saved index 6, as the player counts it
  EXPECT_FALSE(s.inGameUI->IsShown() || s.endUI->IsShown() || s.settingsUI->IsShown());
  EXPECT_EQ(s.levelManager->CurrentLevelNo(), 6);
  // Exactly one report: the set-up itself announces the level, before StartLevel is called.
  EXPECT_EQ(s.analytics->entries, (std::vector<Entry>{{AnalyticsEvent::LevelStarted, 7}}));
  EXPECT_EQ(s.pool->QueuedCount(PoolTags::Level), 1u);  // one root of two is out: the board
  EXPECT_EQ(engine::Time::TargetFrameRate(), 30);
}

TEST(GameManagerTest, AWinIsBookedBeforeTheLevelEnds) {
  HubScene s(SavedLevel(4));
  s.Start();
  std::vector<int> seen;
  // Joins the list after the managers' own listeners and notes both the index passed in and the
  // level manager's number, so a number that advanced too early would show as 4, 5.
  s.hub->CompletedAction.AddListener([&](int index) {
    seen.push_back(index);
    seen.push_back(s.levelManager->CurrentLevelNo());
    EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Game);  // still playing while booked
  });
  s.hub->StartLevel();
  LogCapture capture;
  s.hub->EndLevel(true);

  EXPECT_EQ(seen, (std::vector<int>{4, 4}));  // the won index, before the number advances
  EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 5);
  // One win pays 30; the F key test below books two and finds 60.
  EXPECT_EQ(s.dataManager->GameData().currentMoney, 30);
  EXPECT_EQ(s.levelManager->CurrentLevelNo(), 5);
  EXPECT_EQ(s.analytics->entries.back(), (Entry{AnalyticsEvent::LevelCompleted, 5}));
  EXPECT_EQ(s.haptics->played.back(), engine::HapticPattern::Success);
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "Level completed."));
  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Finish);
  EXPECT_EQ(s.uiMachine->GetCurrentState(), UIState::LevelEnd);
  EXPECT_TRUE(s.endUI->IsWin());

  s.hub->RestartLevel(false);  // tap to continue
  // Index 5 is now current and reported as 6; the report comes from RestartLevel, not from a
  // StartLevel.
  EXPECT_EQ(s.analytics->entries.back(), (Entry{AnalyticsEvent::LevelStarted, 6}));
  EXPECT_EQ(s.startUI->LevelNumber(), 6);
  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Start);
}

TEST(GameManagerTest, ALossKeepsTheLevel) {
  HubScene s(SavedLevel(4));
  s.Start();
  s.hub->StartLevel();
  LogCapture capture;
  s.hub->EndLevel(false);
  EXPECT_EQ(s.analytics->entries.back(), (Entry{AnalyticsEvent::LevelFailed, 5}));
  EXPECT_EQ(s.haptics->played.back(), engine::HapticPattern::Failure);
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "Level failed."));
  // Index 4 stays in both the level manager and the saved record, so the restart below reports
  // level 5 a second time.
  EXPECT_EQ(s.levelManager->CurrentLevelNo(), 4);
  EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 4);
  EXPECT_FALSE(s.endUI->IsWin());
  s.hub->RestartLevel(false);
  EXPECT_EQ(s.analytics->entries.back(), (Entry{AnalyticsEvent::LevelStarted, 5}));
}

TEST(GameManagerTest, ReportsFollowTheLevelsFromAFirstLaunch) {
  HubScene s;
  s.Start();
  s.hub->StartLevel();
  s.hub->EndLevel(true);
  s.hub->RestartLevel(false);
  s.hub->StartLevel();
  s.hub->EndLevel(false);
  s.hub->RestartLevel(false);
  // StartLevel adds no entry of its own. Start reports 1, the win 1, the restart 2, the loss 2,
  // and the last restart 2 again because a loss does not advance.
  EXPECT_EQ(s.analytics->entries, (std::vector<Entry>{{AnalyticsEvent::LevelStarted, 1},
                                                      {AnalyticsEvent::LevelCompleted, 1},
                                                      {AnalyticsEvent::LevelStarted, 2},
                                                      {AnalyticsEvent::LevelFailed, 2},
                                                      {AnalyticsEvent::LevelStarted, 2}}));
}

TEST(GameManagerTest, TheRestartButtonGoesThroughStartBackToPlayWithoutALevelEnd) {
  HubScene s(SavedLevel(2));
  s.Start();
  s.hub->StartLevel();
  int ends = 0, starts = 0;
  std::vector<UIState> uiStates;
  // Added once play has begun, so the counts leave out the StartLevel above and hold only what the
  // restart causes.
  s.hub->EndAction.AddListener([&](bool) { ++ends; });
  s.hub->StartAction.AddListener([&] {
    ++starts;
    uiStates.push_back(s.uiMachine->GetCurrentState());
  });
  // With true the call passes through the start state and straight on to play; with false, as in
  // the tests above, it stops at the start screen.
  s.hub->RestartLevel(true);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Game);
  EXPECT_EQ(s.uiMachine->GetCurrentState(), UIState::InGame);
  EXPECT_FALSE(s.startUI->IsShown());  // shown and hidden within the call
  EXPECT_TRUE(s.inGameUI->IsShown());
  EXPECT_EQ(s.analytics->entries.back(), (Entry{AnalyticsEvent::LevelStarted, 3}));
}

TEST(GameManagerTest, TheKeyFWinsWhereverTheGameStands) {
  HubScene s;
  s.Start();
  PressF(s);  // on the start screen: the level behind it is won
  EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 1);
  EXPECT_EQ(s.uiMachine->GetCurrentState(), UIState::LevelEnd);
  s.engine.RunFrame();  // held: no second press
  EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 1);
  PressF(s);  // again on the level-end panel: one more win, the machines stay
  EXPECT_EQ(s.dataManager->GameData().currentLevelNumber, 2);
  EXPECT_EQ(s.dataManager->GameData().currentMoney, 60);
  EXPECT_EQ(s.levelManager->CurrentLevelNo(), 2);
  EXPECT_EQ(s.mainMachine->GetCurrentState(), MainState::Finish);
  EXPECT_EQ(s.fx->CelebrationsPlayed(), 2);
}

TEST(GameManagerTest, AHandedOverTestLevelIsPlayedAtEverySetUp) {
  HubOptions options;
  options.beforeBuild = [](engine::StoredSettings& stored) {
    stored.SetInt("TestMode", 1);
    stored.SetString("TestLevelData", R"({"levelTime":42.0,"levelObjects":[]})");
  };
  HubScene s(options);
  EXPECT_EQ(s.engine.Settings().GetInt("TestMode"), 0);  // consumed at creation
  s.Start();
  EXPECT_TRUE(s.levelManager->enableTestLevel);
  EXPECT_EQ(s.levelManager->CurrentLevel().levelTime, 42.0f);
  s.hub->StartLevel();
  s.hub->EndLevel(true);
  s.hub->RestartLevel(false);
  EXPECT_EQ(s.levelManager->CurrentLevel().levelTime, 42.0f);  // the same test level again
  EXPECT_EQ(s.levelManager->CurrentLevelNo(), 1);               // while the number advances
}

TEST(GameManagerTest, AnUnreadableTestLevelLeavesTheCatalogueInPlay) {
  HubOptions options;
  // The first catalogue level gets 90 and the test level's text says 1, so the current level's
  // time tells which of them was set up.
  options.levelTime = [](int index) { return index == 0 ? 90.0f : 0.0f; };
  options.beforeBuild = [](engine::StoredSettings& stored) {
    stored.SetInt("TestMode", 1);
    stored.SetString("TestLevelData", R"({"levelTime":1,"levelObjects":[{"poolTag":3}]})");
  };
  // Made before the scene, because the test level is taken over while the scene is being created.
  LogCapture capture;
  HubScene s(options);
  s.Start();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "levelObjects[0]: missing \"position\""));
  EXPECT_FALSE(s.levelManager->enableTestLevel);
  EXPECT_EQ(s.levelManager->CurrentLevel().levelTime, 90.0f);
  // The flag is used up even when the text cannot be read, so the next launch does not try it
  // again.
  EXPECT_EQ(s.engine.Settings().GetInt("TestMode"), 0);
}

TEST(GameManagerTest, ASecondHubDestroysItselfAndTheFirstStays) {
  HubScene s;
  s.Start();
  auto& other = s.engine.ActiveScene().CreateObject("second hub");
  // The returned reference is not kept, as the component removes itself while it is being added;
  // the object around it remains and can still be asked.
  other.AddComponent<GameManager>();
  EXPECT_EQ(other.GetComponent<GameManager>(), nullptr);
  EXPECT_EQ(GameManager::Instance.Get(), s.hub.Get());
}

TEST(GameManagerTest, ADamagedCatalogueEndsTheProgramWithAnError) {
  LogCapture capture;
  HubOptions options;
  options.beforeBuild = [](engine::StoredSettings&) {};
  HubScene s(options);
  // Damages the file after the scene is built but before Start, which is when the catalogue is
  // read.
  s.assets.WriteLevel("12", "{\"levelObjects\":[{\"poolTag\":42,\"position\":{},\"rotation\":{}}]}");
  s.Start();
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Level file \"Levels/12\" cannot be read: levelObjects[0]: kind 42"));
  // The failure arrives as a quit request with code 1 and not as an exception out of Start, which
  // is why frames can still be run below.
  EXPECT_TRUE(s.engine.QuitRequested());
  EXPECT_EQ(s.engine.ExitCode(), 1);
  s.Frames(3);  // nothing breaks while the program ends
}

// A catalogue file that is not there, or cannot be read, is one error line with the reason: no
// warning above it that the error line then leaves out.
TEST(GameManagerTest, AMissingCatalogueFileIsOneErrorLineWithItsReason) {
  const struct {
    const char* label;
    bool folder;  // a folder stands where the file should be
    const char* reason;
  } cases[] = {{"missing", false, "not found: no file"}, {"a folder", true, "cannot be read: it is a folder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture capture;
    HubOptions options;
    HubScene s(options);
    const std::filesystem::path file = s.assets.Root() / "Levels" / "12.json";
    // The file has to go first in the folder case too, as a directory cannot be created where a
    // file of that name stands.
    std::filesystem::remove(file);
    if (c.folder) std::filesystem::create_directories(file);
    s.Start();
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0) << ::testing::PrintToString(capture.Texts(LogLevel::Warning));
    ASSERT_EQ(capture.Count(LogLevel::Error), 1);
    const std::string error = capture.Texts(LogLevel::Error)[0];
    // With position 0, rfind matches only at the very start, so this tests for a prefix.
    EXPECT_EQ(error.rfind("Level file \"Levels/12\" cannot be loaded: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(s.engine.QuitRequested());
  }
}

}  // namespace
}  // namespace tethline
