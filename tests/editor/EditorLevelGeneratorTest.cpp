/*
 * Checks the level preview, in which a generator component copies one template per level record
 * under a child holder called "Generated Map" and links each record to its copy. The fixture puts
 * the generator on a displaced and turned object, so a pose applied relative to the parent would
 * show as a wrong world pose. Tests pass a level to GenerateLevel, then compare the holder's
 * children, the records' instantiatedObject references and the captured log. CreateNewObject works
 * on the level that the last GenerateLevel call left in currentLevel, so a preview has to come
 * first.
 */
#include "editor/EditorLevelGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/AvailableLevelObjects.h"
#include "editor/EditorLevelObjectInfo.h"
#include "platform/core/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "scenes/SceneTemplates.h"

namespace tethline {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using Record = EditorLevel::LevelObjectData;

// The kind flags stay at their default of false; it is the preview that sets them.
LevelObjectInfo Sources(std::vector<ColorType> colors) {
  LevelObjectInfo info;
  info.sourceColors = std::move(colors);
  return info;
}

// A capacity other than 1 can be told apart from the default, which is 1.
LevelObjectInfo Targets(std::vector<ColorType> colors, int capacity) {
  LevelObjectInfo info;
  info.targetColors = std::move(colors);
  info.canReceiveRopeCount = capacity;
  return info;
}

LevelObjectInfo FreeRopeOf(ColorType color) {
  LevelObjectInfo info;
  info.freeRopeColor = color;
  return info;
}

// One record of every kind, each at a pose and scale of its own.
std::shared_ptr<EditorLevel> FixtureLevel() {
  // The order matters, since tests address records by index: 0 source hole, 1 target hole, 2 pole,
  // 3 obstacle, 4 free rope. The pole and the obstacle are given no object data.
  auto level = std::make_shared<EditorLevel>();
  level->levelTime = 40;
  auto& r = level->levelObjects;
  r.emplace_back(Vector3{-1.5f, 0, 3.4f}, Quaternion::Euler(0, 0, 0), Vector3{1, 1, 1}, "SourceHole",
                 Sources({ColorType::Blue, ColorType::Pink}));
  r.emplace_back(Vector3{1.5f, 0, -2.8f}, Quaternion::Euler(0, 45, 0), Vector3{1.2f, 1, 1.2f}, "TargetHole",
                 Targets({ColorType::Green}, 2));
  r.emplace_back(Vector3{0, 0, 0.5f}, Quaternion::Euler(0, 0, 0), Vector3{1, 2, 1}, "Pole", std::nullopt);
  r.emplace_back(Vector3{2, 0, 1}, Quaternion::Euler(0, 90, 0), Vector3{2, 1, 0.5f}, "Obstacle", std::nullopt);
  r.emplace_back(Vector3{-2, 0, -1}, Quaternion::Euler(0, 30, 0), Vector3{1, 1, 1}, "FreeTethline",
                 FreeRopeOf(ColorType::Red));
  return level;
}

// The generator on an object away from the world origin and turned, with the game's templates of
// the five level kinds.
class EditorLevelGeneratorTest : public ::testing::Test {
 protected:
  EditorLevelGeneratorTest() {
    GameObject& object = engine.ActiveScene().CreateObject("EditorLevelGenerator");
    // With this offset and a 60 degree turn, a copy placed by its local pose would land away from
    // its record's position, so the pose checks can tell world from local.
    object.GetTransform().SetPosition({3, 1, -2});
    object.GetTransform().SetRotation(Quaternion::Euler(0, 60, 0));
    generator = &object.AddComponent<EditorLevelGenerator>();
    // The generator reads its templates through this shared object, so a test can replace the
    // whole set by assigning another one.
    auto available = std::make_shared<AvailableLevelObjects>();
    available->availableObjects = LevelObjectTemplates();
    generator->availableLevelObjects = available;
  }

  GameObject& Object() const { return generator->GetGameObject(); }
  // Every child of the generator's object named "Generated Map".
  std::vector<GameObject*> Maps() const {
    // Looks at direct children only, so a map of the same name elsewhere in the scene is not
    // counted.
    std::vector<GameObject*> maps;
    for (int i = 0; i < Object().GetTransform().ChildCount(); ++i) {
      GameObject& child = Object().GetTransform().GetChild(i)->GetGameObject();
      if (child.Name() == "Generated Map") maps.push_back(&child);
    }
    return maps;
  }
  GameObject& TheMap() const {
    const std::vector<GameObject*> maps = Maps();
    // Throws instead of returning a reference to nothing, so a test that meets no map or several
    // ends with the count in its message.
    if (maps.size() != 1) throw std::runtime_error(std::to_string(maps.size()) + " maps");
    return *maps.front();
  }

  // Members are built in this order and destroyed in reverse, so the capture is there before the
  // engine and outlives everything in its scene.
  LogCapture log;
  engine::Engine engine;
  EditorLevelGenerator* generator = nullptr;
};

TEST_F(EditorLevelGeneratorTest, APreviewMakesOneCopyPerRecordAtItsPose) {
  const std::shared_ptr<EditorLevel> level = FixtureLevel();
  generator->GenerateLevel(level);

  EXPECT_EQ(generator->currentLevel, level);
  GameObject& map = TheMap();
  // The holder is a child of the displaced generator, so a world position of zero means the
  // parent's offset has been cancelled out.
  EXPECT_LT(Vector3::Distance(map.GetTransform().Position(), Vector3::zero), 1e-5f) << "the holder stands at the origin";
  EXPECT_EQ(map.GetTransform().Rotation(), Quaternion::identity);
  // Asserted rather than expected, because the loop below asks for the children 0 to 4.
  ASSERT_EQ(map.GetTransform().ChildCount(), 5);
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i) {
    // Child i must belong to record i: copies are made in record order.
    const Record& record = level->levelObjects[static_cast<std::size_t>(i)];
    GameObject& copy = map.GetTransform().GetChild(i)->GetGameObject();
    names.push_back(record.prefabName + "(Clone)");
    EXPECT_EQ(copy.Name(), names.back());
    EXPECT_LT(Vector3::Distance(copy.GetTransform().Position(), record.position), 1e-4f) << names.back();
    EXPECT_EQ(copy.GetTransform().Rotation(), record.rotation) << names.back();
    EXPECT_EQ(copy.GetTransform().LocalScale(), record.scale) << names.back() << ": every kind takes its scale";
    EXPECT_EQ(record.instantiatedObject.Get(), &copy) << names.back();
    EXPECT_NE(copy.GetComponent<EditorLevelObjectInfo>(), nullptr) << names.back();
  }
  // The whole list is compared, so an additional info message or a different order fails as well.
  EXPECT_EQ(log.Texts(LogLevel::Info), names) << "each copy's name is logged as it is made";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(EditorLevelGeneratorTest, InitMarksTheRecordsOwnDataAndGivesDatalessRecordsACopyOfTheirOwn) {
  const std::shared_ptr<EditorLevel> level = FixtureLevel();
  // A flag the record already carries is never cleared, even on a copy without that kind.
  LevelObjectInfo marked;
  // Record 2 is the pole, which starts without data. Giving it some leaves the obstacle at index 3
  // as the one record that has none.
  marked.isTargetHole = true;
  level->levelObjects[2].objectInfo = marked;
  generator->GenerateLevel(level);

  struct Expected {
    bool source, target, freeRope;
  };
  // One row per record, in level order. Row 2 is a target hole just because of the flag set above.
  const Expected expected[] = {{true, false, false}, {false, true, false}, {false, true, false}, {false, false, false},
                               {false, false, true}};
  for (std::size_t i = 0; i < 5; ++i) {
    Record& record = level->levelObjects[i];
    // Info() has to give data even for the obstacle, whose record has none; its component then
    // holds data of its own.
    LevelObjectInfo* info = record.instantiatedObject->GetComponent<EditorLevelObjectInfo>()->Info();
    ASSERT_NE(info, nullptr) << record.prefabName;
    EXPECT_EQ(info->isSourceHole, expected[i].source) << record.prefabName;
    EXPECT_EQ(info->isTargetHole, expected[i].target) << record.prefabName;
    EXPECT_EQ(info->freeRope, expected[i].freeRope) << record.prefabName;
    if (record.objectInfo) {
      // Addresses are compared, not values: when both are the same object, a change made through
      // the component is in the record too and gets saved with it.
      EXPECT_EQ(info, &*record.objectInfo) << record.prefabName << ": the record's own data, not a copy";
    }
  }
  EXPECT_FALSE(level->levelObjects[3].objectInfo.has_value()) << "the obstacle's record stays without data";
  // The data made for a record without any has default values, hence a capacity of 1 here against
  // the 2 kept by the target hole.
  EXPECT_EQ(level->levelObjects[3].instantiatedObject->GetComponent<EditorLevelObjectInfo>()->Info()->canReceiveRopeCount, 1);
  EXPECT_EQ(level->levelObjects[1].objectInfo->canReceiveRopeCount, 2) << "the data itself is kept";
  EXPECT_NE(level->ToJson().find("\"isSourceHole\":true"), std::string::npos) << "the flags go into the level file";
}

TEST_F(EditorLevelGeneratorTest, CopiesKeepTheirOwnRecordsDataWhileRecordsComeAndGo) {
  const std::shared_ptr<EditorLevel> level = FixtureLevel();
  generator->GenerateLevel(level);
  // A Ref follows the object itself, so it stays usable when records move or shift, unlike a
  // pointer or reference into levelObjects.
  const Ref<GameObject> target = level->levelObjects[1].instantiatedObject;
  const Ref<GameObject> freeRope = level->levelObjects[4].instantiatedObject;

  // The list grows from 5 to 17 records, so an address of a record's data remembered from the
  // preview would point at released storage.
  for (int i = 0; i < 12; ++i) {  // enough to move the record list in memory
    ASSERT_NE(generator->CreateNewObject(Record(Vector3{0, 0, 4.0f + static_cast<float>(i)}, Quaternion::identity,
                                                Vector3{1, 1, 1}, "SourceHole", Sources({ColorType::Yellow}))),
              nullptr);
  }
  // Removing index 0 shifts the rest down by one: the target hole goes from 1 to 0 and the free
  // rope from 4 to 3. A component that remembered its record's index would now read its
  // neighbour's data.
  level->TryToRemoveObject(level->levelObjects[0].instantiatedObject.Get());  // the source hole's record goes

  // Confirms the shift before the lines below rely on the new indexes.
  ASSERT_EQ(level->levelObjects[0].instantiatedObject, target);
  EXPECT_EQ(target->GetComponent<EditorLevelObjectInfo>()->Info(), &*level->levelObjects[0].objectInfo);
  EXPECT_EQ(freeRope->GetComponent<EditorLevelObjectInfo>()->Info(), &*level->levelObjects[3].objectInfo);
  EXPECT_EQ(freeRope->GetComponent<EditorLevelObjectInfo>()->Info()->freeRopeColor, ColorType::Red);
}

TEST_F(EditorLevelGeneratorTest, PreviewingAgainLeavesExactlyOneMapHoldingTheNewCopies) {
  engine::Scene& scene = engine.ActiveScene();
  // Two leftover holders exist before the first preview, so a replacement that stops at the first
  // match would leave one behind.
  for (int i = 0; i < 2; ++i) scene.CreateObject("Generated Map", &Object().GetTransform());
  GameObject& other = scene.CreateObject("Keep", &Object().GetTransform());
  GameObject& elsewhere = scene.CreateObject("Generated Map");  // not under the generator
  const std::shared_ptr<EditorLevel> level = FixtureLevel();

  generator->GenerateLevel(level);
  // The references are copied out now because the second preview overwrites instantiatedObject in
  // these same records.
  std::vector<Ref<GameObject>> firstCopies;
  for (const Record& record : level->levelObjects) firstCopies.push_back(record.instantiatedObject);
  // TheMap() throws unless there is exactly one map, so this line also checks that both leftover
  // holders are gone.
  const Ref<GameObject> firstMap = &TheMap();
  generator->GenerateLevel(level);

  EXPECT_EQ(Maps().size(), 1u);
  // The old holder is destroyed, not emptied and used again.
  EXPECT_FALSE(firstMap);
  for (const Ref<GameObject>& copy : firstCopies) EXPECT_FALSE(copy) << "earlier copies are gone";
  GameObject& map = TheMap();
  ASSERT_EQ(map.GetTransform().ChildCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(level->levelObjects[static_cast<std::size_t>(i)].instantiatedObject.Get(),
              &map.GetTransform().GetChild(i)->GetGameObject());
  }
  EXPECT_TRUE(Ref<GameObject>(&other)) << "other children stay";
  EXPECT_TRUE(Ref<GameObject>(&elsewhere)) << "only the generator's own maps are replaced";
}

TEST_F(EditorLevelGeneratorTest, TemplatesAreFoundByTheirExactNameAndTheRestIsStillPreviewed) {
  // Letter case, a trailing space and an empty name must each prevent a match; there is no
  // trimming and no nearest name.
  const struct {
    const char* prefabName;
    bool found;
  } cases[] = {{"Pole", true}, {"pole", false}, {"POLE", false}, {"Pole ", false}, {"", false}};
  for (const auto& c : cases) {
    log.Clear();
    auto level = std::make_shared<EditorLevel>();
    level->levelObjects.emplace_back(Vector3{1, 0, 1}, Quaternion::identity, Vector3{1, 1, 1}, c.prefabName, std::nullopt);
    // A known kind placed after the doubtful one shows whether the preview carries on past a
    // failed lookup.
    level->levelObjects.emplace_back(Vector3{0, 0, 2}, Quaternion::identity, Vector3{1, 1, 1}, "Obstacle", std::nullopt);
    log.Clear();  // the record constructor's own complaint about the tag is not what is tested
    generator->GenerateLevel(level);

    EXPECT_EQ(static_cast<bool>(level->levelObjects[0].instantiatedObject), c.found) << c.prefabName;
    EXPECT_TRUE(level->levelObjects[1].instantiatedObject) << c.prefabName;
    // A record without a template leaves no placeholder, so the holder has one child instead of
    // two.
    EXPECT_EQ(TheMap().GetTransform().ChildCount(), c.found ? 2 : 1) << c.prefabName;
    const std::vector<std::string> errors = log.Texts(LogLevel::Error);
    if (c.found) {
      EXPECT_TRUE(errors.empty()) << c.prefabName;
    } else {
      // Comparing the whole list demands exactly one error. For the empty name the expected text
      // has two spaces between "Prefab" and "is".
      EXPECT_EQ(errors, std::vector<std::string>{"Prefab " + std::string(c.prefabName) +
                                                 " is not available. Check the level generator inspector"});
    }
  }
}

TEST_F(EditorLevelGeneratorTest, ATemplateNameListedTwiceStopsThePreviewBeforeTheOldOneGoes) {
  const std::shared_ptr<EditorLevel> first = FixtureLevel();
  generator->GenerateLevel(first);
  const Ref<GameObject> map = &TheMap();
  // A copy is changed and then assigned, so the set used for the first preview keeps its own list.
  // Its first template is TargetHole, the name looked for in the error below.
  auto doubled = std::make_shared<AvailableLevelObjects>(*generator->availableLevelObjects);
  doubled->availableObjects.push_back(doubled->availableObjects.front());
  generator->availableLevelObjects = doubled;

  // A separate level, whose records start without copies, so any reference set by the stopped
  // preview would show.
  const std::shared_ptr<EditorLevel> second = FixtureLevel();
  log.Clear();
  generator->GenerateLevel(second);

  // The level is taken over although its preview stops, so currentLevel and the map in the scene
  // now belong to different levels.
  EXPECT_EQ(generator->currentLevel, second);
  EXPECT_TRUE(map);
  EXPECT_EQ(Maps().size(), 1u);
  EXPECT_EQ(map->GetTransform().ChildCount(), 5) << "the earlier preview is untouched";
  for (const Record& record : second->levelObjects) EXPECT_FALSE(record.instantiatedObject) << record.prefabName;
  EXPECT_EQ(log.Count(LogLevel::Info), 0) << "no copy is made";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "TargetHole")) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

TEST_F(EditorLevelGeneratorTest, WithoutALevelThereIsNothingToPreviewOrHandOver) {
  generator->GenerateLevel(FixtureLevel());
  const Ref<GameObject> map = &TheMap();
  // A null level clears currentLevel but does not touch the map that is already there.
  generator->GenerateLevel(nullptr);
  EXPECT_EQ(generator->currentLevel, nullptr);
  EXPECT_TRUE(map) << "the last preview stays";
  EXPECT_EQ(map->GetTransform().ChildCount(), 5);

  // Play is called at the end of a frame, from inside the running loop, and the checks after
  // RunFrame see whatever it has stored.
  engine.AddHook(engine::Engine::Phase::EndOfFrame, [this] { generator->Play(); });
  engine.RunFrame();
  // These are the keys a hand-over writes. HasKey also notices a stored 0 or empty text, which
  // reading the value might not.
  for (const char* key : {"TestMode", "TestLevelData", "TutorialClose"}) {
    EXPECT_FALSE(engine.Settings().HasKey(key)) << key;
  }
  EXPECT_TRUE(map) << "the scene stays";
  // "Pole" has a template, so the null comes from the absent level and not from a failed lookup.
  EXPECT_EQ(generator->CreateNewObject(Record(Vector3{}, Quaternion::identity, Vector3{1, 1, 1}, "Pole", std::nullopt)),
            nullptr);
}

TEST_F(EditorLevelGeneratorTest, NewAndVisualObjectsAreCopiedAsRecordsAre) {
  const std::shared_ptr<EditorLevel> level = FixtureLevel();
  generator->GenerateLevel(level);

  GameObject* added = generator->CreateNewObject(
      Record(Vector3{1, 0, 4}, Quaternion::Euler(0, 20, 0), Vector3{1, 3, 1}, "Pole", std::nullopt));
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(level->levelObjects.size(), 6u);
  EXPECT_EQ(level->levelObjects.back().instantiatedObject.Get(), added);
  // The new copy joins the existing holder, so the next preview removes it together with the
  // others.
  EXPECT_EQ(added->GetTransform().Parent(), &TheMap().GetTransform());
  EXPECT_LT(Vector3::Distance(added->GetTransform().Position(), Vector3{1, 0, 4}), 1e-4f);
  EXPECT_EQ(added->GetTransform().Rotation(), Quaternion::Euler(0, 20, 0));
  EXPECT_EQ(added->GetTransform().LocalScale(), (Vector3{1, 3, 1}));
  EXPECT_EQ(added->GetComponent<EditorLevelObjectInfo>(), nullptr) << "only a preview marks its copies";

  // This record belongs to the test and not to the level; CreateVisualObject writes the new copy's
  // reference into it.
  Record visual(Vector3{-1, 0, -4}, Quaternion::identity, Vector3{1, 1, 1}, "TargetHole", Targets({ColorType::Blue}, 1));
  GameObject* shown = generator->CreateVisualObject(visual);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(visual.instantiatedObject.Get(), shown);
  EXPECT_EQ(level->levelObjects.size(), 6u) << "the level is not changed";
  EXPECT_EQ(shown->Name(), "TargetHole(Clone)");

  log.Clear();
  // A null result does not mean that the level is unchanged: the record count still goes from 6 to
  // 7.
  EXPECT_EQ(generator->CreateNewObject(Record(Vector3{}, Quaternion::identity, Vector3{1, 1, 1}, "Tree", std::nullopt)),
            nullptr);
  EXPECT_EQ(level->levelObjects.size(), 7u) << "the record is added even though it gets no copy";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefab Tree is not available"));
}

}  // namespace
}  // namespace tethline
