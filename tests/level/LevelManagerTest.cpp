/*
 * Starts a hub whose level files carry their own names as level times, so the time of the level
 * just built tells which file was read. The saved level number is stored before the hub is built,
 * and Start then builds that level. The tests check the mapping inside the catalogue, the seeded
 * pick past its end, and the return of the old board at each restart.
 */
#include "level/LevelManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/random/Random.h"
#include "support/HubScene.h"

namespace tethline {
namespace {

using testing::HubOptions;
using testing::HubScene;

// Each catalogue file gets a level time equal to its file name, so a built level tells which file it came from.
HubOptions NamedLevels(int savedIndex = 0) {
  HubOptions options;
  options.levelTime = [](int index) { return std::stof(std::string(Levels::CatalogueNames[static_cast<std::size_t>(index)])); };
  // The index is captured by value, since the hub calls this after NamedLevels has returned.
  options.beforeBuild = [savedIndex](engine::StoredSettings& stored) {
    GameData data = GameData::FirstLaunch();
    data.currentLevelNumber = savedIndex;
    stored.SetString("GAME_DATA_KEY", engine::json::ToText(data));
  };
  return options;
}

float FileOf(HubScene& s) { return s.levelManager->CurrentLevel().levelTime; }

TEST(LevelManagerTest, LevelNumbersMapToTheCatalogueFiles) {
  // The file is not simply the index plus one: 5 gives file 6, but 6 gives 11 and 7 gives 7.
  const struct {
    int index;
    float file;
  } cases[] = {{0, 1}, {5, 6}, {6, 11}, {7, 7}, {11, 12}, {12, 21}, {13, 13}, {21, 22}, {25, 27}, {29, 31}};
  for (const auto& c : cases) {
    engine::LogCapture quiet;
    HubScene s(NamedLevels(c.index));
    s.Start();
    EXPECT_EQ(FileOf(s), c.file) << "index " << c.index;
  }
}

TEST(LevelManagerTest, NumbersPastTheCatalogueReplayASeededStoredLevel) {
  engine::LogCapture quiet;
  std::set<float> files;
  std::set<int> picks;
  for (int index : {30, 31, 57, 30}) {
    HubScene s(NamedLevels(index));
    engine::Random::InitState(99);
    // Peeks at the next number and puts the state back, so Start meets the sequence untouched. A
    // pick that left the generator reseeded would change the number drawn afterwards.
    const std::uint32_t expectedNext = [] {
      engine::Random::State st = engine::Random::GetState();
      const std::uint32_t v = engine::Random::NextUInt();
      engine::Random::SetState(st);
      return v;
    }();
    s.Start();
    EXPECT_EQ(engine::Random::NextUInt(), expectedNext) << "the game's random sequence went on as before";
    files.insert(FileOf(s));
    s.hub->StartLevel();
    s.hub->EndLevel(false);
    const float first = FileOf(s);
    s.hub->RestartLevel(false);
    EXPECT_EQ(FileOf(s), first) << "a replay of " << index << " builds the same board";
    // The stored level the generator seeded with the number picks.
    engine::Random::InitState(index);
    const int pick = engine::Random::Range(0, 30);
    EXPECT_EQ(first, std::stof(std::string(Levels::CatalogueNames[static_cast<std::size_t>(pick)]))) << index;
    picks.insert(pick);
  }
  // Sets are compared because 30 comes twice and two numbers may share a pick; both sets then
  // shrink alike.
  EXPECT_EQ(files.size(), picks.size()) << "each number its own pick, the same number the same level";
  EXPECT_GT(files.size(), 1u);
}

TEST(LevelManagerTest, EverySetUpReturnsTheOldBoardFirst) {
  engine::LogCapture quiet;
  HubScene s;
  s.Start();
  EXPECT_EQ(s.pool->QueuedCount(PoolTags::Level), 1u);
  for (int i = 0; i < 5; ++i) s.hub->RestartLevel(false);
  EXPECT_EQ(s.pool->QueuedCount(PoolTags::Level), 1u);  // one board at a time, never growing
  EXPECT_EQ(s.levelManager->Generator().RegisteredCount(), 1u);
}

}  // namespace
}  // namespace tethline
