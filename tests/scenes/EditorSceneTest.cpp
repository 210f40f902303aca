/*
 * Opens a level file in the editor scene on a running engine and follows it into the game.
 * EditorWorld writes the file, runs the editor's program and one frame, so a test begins with the
 * preview in place. Pressing play passes the level on through the stored settings, and the game's
 * hub then builds it at each set-up, which the tests compare with the level's own records. The
 * remaining tests cover files that are refused, the shipped levels, and the match between the
 * preview's templates and those of the game's object pool.
 */
#include "scenes/EditorScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "editor/EditorLevelGenerator.h"
#include "flow/GameManager.h"
#include "level/EditorLevel.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/Levels.h"
#include "level/ObjectPool.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/GameScene.h"
#include "scenes/SceneTemplates.h"
#include "support/GameWorld.h"
#include "support/UiFinger.h"
#include "tutorial/TutorialManager.h"

namespace tethline {
namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using testing::Board;
using testing::FixtureAssets;

// A level of every kind, as a level-editing tool would have saved it.
const std::string FixtureText = Board(
    {testing::Source(-1.5f, 3.4f, "1,3"), testing::Target(-1.5f, -2.8f, "1", 2), testing::Target(1.5f, -2.8f, "3"),
     testing::PoleAt(0.5f, 0.4f), testing::ObstacleAt(2.0f, 1.5f, 1.5f, 0.5f), testing::FreeRope(-2.0f, 0.0f, 4, 30)},
    35);

// The program of `tethline --editor FILE` on a running engine: FILE is the fixture level in a
// temporary folder, and the game's catalogue is 30 empty boards.
class EditorWorld {
 public:
  // Members are built in declaration order, so assets exists when file is formed from its root.
  // The recording services are installed before the body runs the program, and the sinks they
  // replace are kept for the destructor.
  explicit EditorWorld(const std::string& text = FixtureText)
      : file(assets.Root() / "editing.json"),
        _previousAnalytics(engine::Analytics::SetSink(std::make_shared<engine::RecordingAnalytics>())),
        _previousHaptics(engine::Haptics::SetBackend(std::make_shared<engine::RecordingHaptics>())) {
    assets.WriteCatalogue();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before EditorProgram reads it.
    std::ofstream(file) << text;
    std::string error;
    const std::function<void(engine::Engine&)> program = EditorProgram(file, error);
    // An empty function means the file was refused, with the reason in error. GoogleTest's ASSERT
    // macros cannot be used in a constructor, so an exception ends the test instead.
    if (!program) throw std::runtime_error("the fixture level cannot be opened: " + error);
    program(engine);
    // The stored 1 is back to 0 by the time a test can look, so the state is noted at each frame
    // end for a later search. The hook holds this, so the world must stay where it was built.
    engine.AddHook(engine::Engine::Phase::EndOfFrame, [this] {
      seenAtFrameEnds.emplace_back(engine.ActiveSceneIndex(), engine.Settings().GetInt("TestMode"));
    });
    engine.RunFrame();
  }
  ~EditorWorld() {
    // The services are set for the whole process; without this, later tests would go on reporting
    // to this world's recorders.
    engine::Analytics::SetSink(_previousAnalytics);
    engine::Haptics::SetBackend(_previousHaptics);
  }

  // Looks the generator up in the active scene on each call and uses the result unchecked, so it
  // may be called only while the editor scene is active. The play test takes its level from here
  // before it presses anything.
  EditorLevelGenerator& Generator() const {
    return *engine::Scene::Active()->Find("EditorLevelGenerator")->GetComponent<EditorLevelGenerator>();
  }

  FixtureAssets assets;
  std::filesystem::path file;
  engine::Engine engine;
  std::vector<std::pair<int, int>> seenAtFrameEnds;  // (scene index, stored TestMode) at every frame end

 private:
  std::shared_ptr<engine::AnalyticsSink> _previousAnalytics;
  std::shared_ptr<engine::HapticBackend> _previousHaptics;
};

// The board the game has built: each object under the level's solver, by name and position.
std::vector<std::pair<std::string, Vector3>> BuiltBoard() {
  std::vector<std::pair<std::string, Vector3>> board;
  const Level* level = engine::FindObjectOfType<Level>();
  // With no level in the scene the board comes back empty, and ExpectBoardOf then fails on the
  // count.
  if (level == nullptr) return board;
  const engine::Transform& solver = *level->solver;
  for (int i = 0; i < solver.ChildCount(); ++i) {
    const engine::Transform& child = *solver.GetChild(i);
    board.emplace_back(child.GetGameObject().Name(), child.Position());
  }
  return board;
}

// Compares by index, so the objects must stand under the solver in the order of the level's
// records. The assertion on the count keeps the loop inside both lists; it leaves only this
// function, and the calling test goes on.
void ExpectBoardOf(const EditorLevel& level, const std::string& when) {
  const auto board = BuiltBoard();
  ASSERT_EQ(board.size(), level.levelObjects.size()) << when;
  for (std::size_t i = 0; i < board.size(); ++i) {
    // Pooled copies are "<template>(Clone)", with " clone <n>" after the first.
    EXPECT_TRUE(board[i].first.starts_with(level.levelObjects[i].prefabName + "(Clone)"))
        << when << ", record " << i << ": " << board[i].first;
    EXPECT_LT(Vector3::Distance(board[i].second, level.levelObjects[i].position), 1e-4f) << when << ", record " << i;
  }
}

TEST(EditorSceneTest, OpensOnThePreviewWithTheFileNamedAndAPlayButton) {
  LogCapture log;
  EditorWorld world;
  engine::Engine& engine = world.engine;

  EXPECT_EQ(engine.ActiveSceneIndex(), EditorSceneBuildIndex);
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetTransform().Position(), GameSceneLayout::CameraPosition) << "the board is seen as in the game";
  EXPECT_EQ(camera->fieldOfView, GameSceneLayout::CameraFieldOfView);
  EXPECT_NE(testing::Ui<engine::Text>("Canvas/FileLabel").text.find("editing.json"), std::string::npos);
  EXPECT_TRUE(testing::Ui<engine::Button>("Canvas/PlayButton").IsInteractable());

  EditorLevelGenerator& generator = world.Generator();
  ASSERT_NE(generator.currentLevel, nullptr);
  // One for each object given to Board in the fixture: a source, two targets, a pole, an obstacle
  // and a free rope.
  ASSERT_EQ(generator.currentLevel->levelObjects.size(), 6u);
  for (const auto& record : generator.currentLevel->levelObjects) {
    EXPECT_TRUE(record.instantiatedObject) << record.prefabName;
  }
  // Idle frames give the preview time to store something by mistake. HasKey is asked because a
  // value of 0 could not be told from a missing key.
  engine.RunFrames(5);
  EXPECT_FALSE(engine.Settings().HasKey("TestMode")) << "previewing hands nothing over";
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << ::testing::PrintToString(log.Texts(LogLevel::Error));
}

TEST(EditorSceneTest, PlayHandsTheLevelOverAndTheGameBuildsItAtEverySetUpWithoutTutorials) {
  const struct {
    const char* how;
    void (*press)(engine::Engine&);
  } ways[] = {
      {"the play button", [](engine::Engine& e) { testing::Tap(e, "Canvas/PlayButton"); }},
      {"the Enter key", [](engine::Engine& e) { testing::PressKeyOnce(e, engine::KeyCode::Return); }},
  };
  // Each way gets a world of its own, so what the first one stored cannot make the second pass.
  for (const auto& way : ways) {
    LogCapture log;
    EditorWorld world;
    engine::Engine& engine = world.engine;
    // The shared pointer keeps the level alive once the editor scene has been replaced; the board
    // checks below still read it.
    const std::shared_ptr<EditorLevel> level = world.Generator().currentLevel;
    // Taken before the press, so that the stored text is compared with what the editor held and
    // not with itself.
    const std::string handedOver = level->ToJson();  // with the preview's marks on its object data

    way.press(engine);
    EXPECT_EQ(engine.ActiveSceneIndex(), GameSceneBuildIndex) << way.how;
    // Looks for a frame that ended with the editor scene still active and the mode already 1. The
    // scene index alone would not show that the store came first.
    EXPECT_NE(std::find(world.seenAtFrameEnds.begin(), world.seenAtFrameEnds.end(), std::pair{EditorSceneBuildIndex, 1}),
              world.seenAtFrameEnds.end())
        << way.how << ": \"TestMode\" 1 is stored before the game scene opens";
    const engine::StoredSettings& stored = engine.Settings();
    // The default of -1 sets a missing key apart from a stored 0: the game must write the mode
    // back, so that the level is taken once.
    EXPECT_EQ(stored.GetInt("TestMode", -1), 0) << way.how << ": the game took the level";
    EXPECT_EQ(stored.GetString("TestLevelData"), handedOver) << way.how;
    // Makes sure the comparison above covered the preview's marks and not just a level without
    // them.
    EXPECT_NE(handedOver.find("\"isSourceHole\":true"), std::string::npos);
    EXPECT_EQ(stored.GetInt("TutorialClose"), 1) << way.how;

    engine.RunFrame();  // the hub starts and sets the first level up
    ASSERT_TRUE(GameManager::Instance) << way.how;
    GameManager& hub = *GameManager::Instance;
    EXPECT_TRUE(hub.levelManager->enableTestLevel) << way.how;
    // 35 is the time given to Board for the fixture, so the level's settings came across along
    // with its objects.
    EXPECT_EQ(hub.levelManager->CurrentLevel().levelTime, 35.0f) << way.how;
    ExpectBoardOf(*level, std::string(way.how) + ", first set-up");

    hub.StartLevel();  // saved level 0 would show the pin-snap hand
    engine.RunFrames(2);
    EXPECT_EQ(hub.tutorialManager->Type(), TutorialManager::TutorialType::None) << way.how;
    hub.RestartLevel(true);
    engine.RunFrame();
    ExpectBoardOf(*level, std::string(way.how) + ", after a restart");
    hub.EndLevel(true);
    // The record is now at level 1, whose catalogue board is empty. Finding the fixture's board
    // again shows that the handed-over level stands in for whatever number is reached.
    hub.RestartLevel(false);
    engine.RunFrame();
    ExpectBoardOf(*level, std::string(way.how) + ", after a win");
    EXPECT_EQ(hub.levelManager->CurrentLevelNo(), 1) << way.how << ": the number still advances";
    EXPECT_EQ(hub.tutorialManager->Type(), TutorialManager::TutorialType::None) << way.how;
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << way.how << ::testing::PrintToString(log.Texts(LogLevel::Error));
  }
}

TEST(EditorSceneTest, AFileThatCannotBeOpenedIsRefusedWithOneLineOfReason) {
  // The "Levels" row writes nothing and relies on this fixture's root already holding a folder of
  // that name.
  FixtureAssets folder;
  const std::filesystem::path root = folder.Root();
  // A valid position and rotation for the records below, so that each is refused for the fault its
  // row is about and not for a missing pose.
  const std::string pose = "\"position\":{\"x\":0,\"y\":0,\"z\":0},\"rotation\":{\"x\":0,\"y\":0,\"z\":0,\"w\":1}";
  const struct {
    const char* name;
    std::string text;
    bool write;  // false: the file is not written
    // A part of the error text, searched for within it. Where a record is at fault it carries the
    // index: in suffix.json the first record is good and the second, "Pole Tall", is named as
    // levelObjects[1], so a name that merely begins like a template is not accepted.
    std::string reason;
  } cases[] = {
      {"missing.json", "", false, "there is no such file"},
      {"Levels", "", false, "is a folder, not a level file"},
      {"empty.json", "", true, "is not a level file: invalid JSON"},
      {"notes.json", "just some notes\nover two lines", true, "is not a level file: invalid JSON"},
      {"noboard.json", "{\"levelTime\":3}", true, "is not a level file: (root): missing \"levelObjects\""},
      {"kind.json", "{\"levelObjects\":[{\"poolTag\":1," + pose + "}]}", true, "levelObjects[0]: kind 1 cannot stand"},
      {"damaged.json", "{\"levelObjects\":[{\"prefabName\":\"SourceHole\"," + pose + "}]}", true,
       "levelObjects[0]: missing \"objectInfo\""},
      {"suffix.json",
       "{\"levelObjects\":[{\"prefabName\":\"Pole\"," + pose + "},{\"prefabName\":\"Pole Tall\",\"poolTag\":3," + pose +
           "}]}",
       true, "levelObjects[1]: no template is named \"Pole Tall\""},
      {"case.json", "{\"levelObjects\":[{\"prefabName\":\"pole\"," + pose + "}]}", true,
       "levelObjects[0]: no template is named \"pole\""},
  };
  for (const auto& c : cases) {
    if (c.write) std::ofstream(root / c.name) << c.text;
    LogCapture log;
    std::string error;
    EXPECT_EQ(ReadEditorLevelFile(root / c.name, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << " gave: " << error;
    // The text of notes.json has a line break in it, which must not find its way into the reason.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << " gave: " << error;
    EXPECT_TRUE(log.Entries().empty()) << c.name << ": the reason says it all, once";
    // The program is refused along with the file, so a caller can test the returned function
    // before running it.
    EXPECT_FALSE(EditorProgram(root / c.name, error)) << c.name << ": nothing to run";
  }
}

TEST(EditorSceneTest, EveryShippedLevelOpensInTheEditor) {
  for (std::string_view name : Levels::CatalogueNames) {
    // Reads the real assets named by the catalogue, not a fixture, so a shipped level that the
    // editor's stricter reading refuses fails here with its file and reason.
    const std::filesystem::path file = engine::Resources::AssetPath("Levels/" + std::string(name) + ".json");
    std::string error;
    const std::shared_ptr<EditorLevel> level = ReadEditorLevelFile(file, error);
    ASSERT_NE(level, nullptr) << file << ": " << error;
    EXPECT_FALSE(level->levelObjects.empty()) << file;
  }
}

// A tree of objects as text: names, layers, poses, components and what renderers draw.
void Describe(const GameObject& object, const std::string& indent, std::string& out) {
  const engine::Transform& t = object.GetTransform();
  char pose[200];
  // Three decimals hide rounding noise but also differences below about 0.0005. The size passed
  // along makes snprintf cut an overlong pose short instead of writing past the buffer.
  std::snprintf(pose, sizeof pose, " at (%.3f %.3f %.3f) turned (%.3f %.3f %.3f %.3f) scaled (%.3f %.3f %.3f)",
                t.LocalPosition().x, t.LocalPosition().y, t.LocalPosition().z, t.LocalRotation().x, t.LocalRotation().y,
                t.LocalRotation().z, t.LocalRotation().w, t.LocalScale().x, t.LocalScale().y, t.LocalScale().z);
  out += indent + object.Name() + " layer " + std::to_string(object.Layer()) + (object.ActiveSelf() ? "" : " inactive") +
         pose + "\n";
  std::vector<engine::Component*> components;
  object.GetComponents(components);
  for (const engine::Component* component : components) {
    // Gives the component's actual type, not the base class. The spelling depends on the compiler,
    // which is enough here because both texts come from the same program.
    out += indent + "  " + typeid(*component).name();
    if (const auto* renderer = dynamic_cast<const engine::Renderer*>(component)) {
      const engine::Color c = renderer->GetColor();
      char look[120];
      std::snprintf(look, sizeof look, " mesh %d colour (%.3f %.3f %.3f %.3f)", static_cast<int>(renderer->mesh), c.r, c.g,
                    c.b, c.a);
      out += look;
    }
    out += "\n";
  }
  // The deeper indent makes nesting part of the text, so a child moved to another parent does not
  // compare equal.
  for (int i = 0; i < t.ChildCount(); ++i) Describe(t.GetChild(i)->GetGameObject(), indent + "    ", out);
}

TEST(EditorSceneTest, PreviewCopiesAreTheObjectsTheGameBuilds) {
  testing::GameWorld world;
  engine::Scene& scene = world.engine.ActiveScene();
  const ObjectPool* pool = scene.FindObjectOfType<ObjectPool>();
  ASSERT_NE(pool, nullptr);
  const std::vector<engine::Template> shared = MakeSceneTemplates();
  ASSERT_EQ(shared.size(), 9u);
  ASSERT_EQ(pool->pools.size(), 9u);
  for (const ObjectPool::Pool& entry : pool->pools) {
    // Tags start at 1 and the list at 0, so tag 1 is shared[0] and tag 9 is shared[8]. A tag of 0
    // would wrap round to a huge index; the name check below catches a wrong order only for tags
    // within range.
    const engine::Template& ours = shared[static_cast<std::size_t>(entry.tag) - 1];
    ASSERT_NE(entry.prefab, nullptr);
    ASSERT_EQ(ours.name, entry.prefab->name) << "the templates stand in pool-kind order";
    std::string fromGame, fromShared;
    // Both copies are made in the same scene and in the same way, which leaves the templates as
    // the only source of a difference.
    Describe(scene.Instantiate(*entry.prefab), "", fromGame);
    Describe(scene.Instantiate(ours), "", fromShared);
    EXPECT_EQ(fromShared, fromGame) << ours.name;
  }
  std::vector<std::string> previewed;
  for (const engine::Template& t : LevelObjectTemplates()) previewed.push_back(t.name);
  // The preview uses five of the nine templates; the comparison fixes their order as well as their
  // names.
  EXPECT_EQ(previewed, (std::vector<std::string>{"TargetHole", "Pole", "Obstacle", "SourceHole", "FreeTethline"}));
}

}  // namespace
}  // namespace tethline
