// The 30 level files the game ships: each reads, and each builds its board from the pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/FreeTethline.h"
#include "game/Pole.h"
#include "game/SourceHole.h"
#include "game/TargetHole.h"
#include "level/Levels.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "support/GameWorld.h"

namespace tethline {
namespace {

// A file that can't be loaded becomes an empty text instead of being skipped, so position i in the
// list still belongs to catalogue name i.
std::vector<std::string> ShippedTexts() {
  std::vector<std::string> texts;
  for (std::string_view name : Levels::CatalogueNames) {
    texts.push_back(engine::Resources::LoadText("Levels/" + std::string(name)).value_or(""));
  }
  return texts;
}

// Counts the objects on the board. The search leaves out inactive objects, so copies waiting in
// the pool don't add to the number.
template <class T>
int Active() {
  std::vector<T*> found;
  engine::Scene::Active()->FindObjectsOfType(found);
  return static_cast<int>(found.size());
}

TEST(ShippedLevelsTest, AllThirtyReadInCatalogueOrder) {
  engine::LogCapture capture;
  Levels catalogue;
  const auto levels = catalogue.GetLevels();
  ASSERT_TRUE(levels.has_value()) << (capture.Entries().empty() ? "" : capture.Entries().back().text);
  EXPECT_EQ(levels->size(), 30u);
  EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0);
}

TEST(ShippedLevelsTest, EachBuildsItsWholeBoard) {
  const std::vector<std::string> texts = ShippedTexts();
  for (int index = 0; index < 30; ++index) {
    // A new capture for each level starts the error count at zero, so a failure names the level
    // that caused it.
    engine::LogCapture capture;
    testing::GameWorldOptions options;
    options.levels = texts;
    options.savedLevel = index;
    options.tutorialsClosed = false;
    testing::GameWorld world(options);
    std::string error;
    // The file is read a second time here, apart from the world's own reading, to get the expected
    // counts from its records.
    const auto level = EditorLevel::FromJson(texts[static_cast<std::size_t>(index)], &error);
    ASSERT_TRUE(level) << Levels::CatalogueNames[static_cast<std::size_t>(index)] << ": " << error;
    int sources = 0, targets = 0, poles = 0, free = 0, ropes = 0;
    for (const auto& record : level->levelObjects) {
      switch (record.poolTag) {
        case PoolTags::SourceHole:
          ++sources;
          // A source hole holds one rope for each of its colours, so a hole with three colours
          // adds 3. The record must carry objectInfo with sourceColors, as both are read without a
          // test.
          ropes += static_cast<int>(record.objectInfo->sourceColors->size());
          break;
        case PoolTags::TargetHole: ++targets; break;
        case PoolTags::Pole: ++poles; break;
        case PoolTags::FreeTethline: ++free; break;
        default: break;
      }
    }
    EXPECT_EQ(Active<SourceHole>(), sources) << "index " << index;
    EXPECT_EQ(Active<TargetHole>(), targets) << "index " << index;
    EXPECT_EQ(Active<Pole>(), poles) << "index " << index;
    EXPECT_EQ(Active<FreeTethline>(), free) << "index " << index;
    // Each rope and each free one has a single point: source holes with 3 and 1 colours plus 2
    // free ones give 4 + 2 = 6.
    EXPECT_EQ(Active<TethlinePoint>(), ropes + free) << "index " << index;
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 0) << "index " << index;
    // The finished board also has to run through a second of play.
    world.Play();
    world.Seconds(1.0f);
  }
}

}  // namespace
}  // namespace tethline
