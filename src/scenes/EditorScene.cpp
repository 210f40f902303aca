/*
 * Turns one level file into a running editor session. EditorProgram reads and checks the file
 * first and hands back a setup function only when that succeeds. The setup registers the editor
 * scene and the game scene, then loads the editor, whose builder makes the camera, the generator
 * and the canvas before it gives the level to the generator. One shared level record travels this
 * whole way, from the reader through the scene's registration to the generator. The button and the
 * key both end in the generator's Play.
 */
#include "scenes/EditorScene.h"

#include <optional>
#include <utility>

#include "editor/AvailableLevelObjects.h"
#include "editor/EditorLevelGenerator.h"
#include "level/EditorLevel.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/GameScene.h"
#include "scenes/SceneTemplates.h"
#include "ui/Sprites.h"

namespace tethline {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The two constants are declared apart; renumbering only one of them stops the build here.
static_assert(EditorLevelGenerator::GameSceneIndex == GameSceneBuildIndex, "the hand-over opens the game scene");

// The game's interface colours, so the editor reads as part of it.
constexpr Color Ink = Color::FromRgba8(0x2B2F3AFF);
constexpr Color Paper = Color::FromRgba8(0xFFFFFFFF);
constexpr Color Primary = Color::FromRgba8(0x34B36AFF);
constexpr Color BoardBackground{0.93f, 0.91f, 0.86f, 1};  // the game camera's

// About as many characters of 40 px text as fit across a 1080 px screen with margins.
constexpr std::size_t LabelCharacters = 44;

// Presses play from the keyboard, as the button does.
class EditorPlayKey final : public engine::Component {
 public:
  engine::Ref<EditorLevelGenerator> generator;

 protected:
  void Update() override {
    // The handle is filled in only after the component has been added, so it is tested before use.
    if (engine::Input::GetKeyDown(engine::KeyCode::Return) && generator) generator->Play();
  }
};

// Both the file check and the scene's generator get their list here, so a name the check accepts
// is one the generator also has.
std::shared_ptr<const AvailableLevelObjects> MakeAvailableLevelObjects() {
  auto available = std::make_shared<AvailableLevelObjects>();
  available->availableObjects = LevelObjectTemplates();
  return available;
}

// Replaces each line break with one space, so the length stays the same; "\r\n" becomes two
// spaces. Error texts pass through it because they may quote the parser or a name from the file.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// The file's name as shown; a long path keeps its end, where the file name is.
std::string LabelText(const std::string& fileLabel) {
  const std::string prefix = "Level file: ";
  // The prefix has 12 characters, which leaves 44 - 12 = 32 for the name. The subtractions are
  // unsigned, so the prefix must stay at least 3 characters shorter than LabelCharacters.
  const std::size_t room = LabelCharacters - prefix.size();
  if (fileLabel.size() <= room) return prefix + fileLabel;
  // A 40-character path keeps its last 29 characters, from index 11, and the three dots bring it
  // back to 32. The start index cannot wrap, since the text is longer than room here.
  return prefix + "..." + fileLabel.substr(fileLabel.size() - (room - 3));
}

// With equal anchors, size is the element's own size. With anchors spread apart it is added to the
// stretched extent, so a width of 0 fills the span between them.
GameObject& Element(GameObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 position,
                    Vector2 size) {
  GameObject& object = parent.GetScene().CreateObject(name, &parent.GetTransform());
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.SetAnchors(anchorMin, anchorMax);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(position);
  return object;
}

engine::Text& Label(GameObject& object, std::string text, float fontSize, Color color) {
  auto& label = object.AddComponent<engine::Text>();
  label.text = std::move(text);
  label.fontSize = fontSize;
  label.color = color;
  // Text lies over the play button, so it must not take the press meant for the button's face.
  label.raycastTarget = false;
  return label;
}

void BuildCanvas(engine::Scene& scene, EditorLevelGenerator& generator, const std::string& fileLabel) {
  scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>(engine::CanvasRenderMode::ScreenSpace)
      .SetReferenceResolution({engine::Screen::DefaultWidth, engine::Screen::DefaultHeight});
  constexpr Vector2 Top{0.5f, 1.0f};
  constexpr Vector2 Bottom{0.5f, 0.0f};

  // Stretched between the two top corners. The centre lies 70 below the edge and the height is
  // 140, so the bar starts exactly at the top of the screen.
  GameObject& bar = Element(canvas, "TopBar", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, -70.0f}, {0.0f, 140.0f});
  auto& barImage = bar.AddComponent<engine::Image>();
  barImage.color = Ink;
  barImage.raycastTarget = false;
  // A child of the canvas and not of the bar, which keeps its path "Canvas/FileLabel" for whoever
  // looks it up.
  Label(Element(canvas, "FileLabel", Top, Top, {0.0f, -70.0f}, {1000.0f, 100.0f}), LabelText(fileLabel), 40.0f, Paper);

  GameObject& play = Element(canvas, "PlayButton", Bottom, Bottom, {0.0f, 230.0f}, {620.0f, 180.0f});
  auto& face = play.AddComponent<engine::Image>();
  face.sprite = Sprites::RoundedRect;
  face.color = Primary;
  face.raycastTarget = true;
  auto& button = play.AddComponent<engine::Button>();
  button.onClick.AddListener(&generator, &EditorLevelGenerator::Play);
  Label(Element(play, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {620.0f, 180.0f}), "PLAY", 80.0f, Paper);
  Label(Element(canvas, "Hint", Bottom, Bottom, {0.0f, 90.0f}, {1000.0f, 70.0f}), "or press Enter", 40.0f, Ink);
}

}  // namespace

// Works in three stages, each returning nullptr with its own reason: read the bytes, parse them,
// check every template name. The error text is left untouched on success.
std::shared_ptr<EditorLevel> ReadEditorLevelFile(const std::filesystem::path& file, std::string& error) {
  std::string text;
  std::string why;
  switch (engine::files::ReadRegularFile(file, EditorLevel::MaxFileBytes, text, why)) {
    case engine::files::Read::Ok: break;
    case engine::files::Read::Missing: error = "there is no such file"; return nullptr;
    case engine::files::Read::Failed:
      // Compares with the file reader's exact wording; if that wording changes, a folder is
      // reported through the general "cannot be read" text.
      error = why == "it is a folder" ? "is a folder, not a level file" : "cannot be read: " + why;
      return nullptr;
  }

  std::string reason;
  std::optional<EditorLevel> level;
  {
    // The reader's complaint about a template name that names no kind is not the whole story for
    // the editor: the check below reports such a record with its place.
    engine::LogCapture readerLines;
    level = EditorLevel::FromJson(text, &reason);
  }
  if (!level) {
    error = OneLine("is not a level file: " + reason);
    return nullptr;
  }
  const std::shared_ptr<const AvailableLevelObjects> available = MakeAvailableLevelObjects();
  std::string names;
  for (const engine::Template& t : available->availableObjects) names += (names.empty() ? "" : ", ") + t.name;
  // Stops at the first unknown name. The index in the message counts from 0, so the third record
  // is reported as levelObjects[2]. A level without objects passes.
  for (std::size_t i = 0; i < level->levelObjects.size(); ++i) {
    const std::string& name = level->levelObjects[i].prefabName;
    bool found = false;
    for (const engine::Template& t : available->availableObjects) found = found || t.name == name;
    if (!found) {
      error = OneLine("levelObjects[" + std::to_string(i) + "]: no template is named \"" + name +
                      "\" (the editor has " + names + "; letter case counts)");
      return nullptr;
    }
  }
  return std::make_shared<EditorLevel>(std::move(*level));
}

void RegisterEditorScene(engine::Engine& engine, std::shared_ptr<EditorLevel> level, std::string fileLabel) {
  engine.RegisterScene(EditorSceneBuildIndex, "Editor",
                       [level = std::move(level), fileLabel = std::move(fileLabel)](engine::Scene& scene) {
                         // The registered function keeps its own reference and passes on a copy of
                         // the pointer, so every build of the scene starts from the same record,
                         // not from the file again.
                         BuildEditorScene(scene, level, fileLabel);
                       });
}

void BuildEditorScene(engine::Scene& scene, std::shared_ptr<EditorLevel> level, const std::string& fileLabel) {
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  // Position, pitch and field of view come from the game scene's layout, so a change there moves
  // this view too.
  cameraObject.GetTransform().SetPosition(GameSceneLayout::CameraPosition);
  cameraObject.GetTransform().SetRotation(engine::Quaternion::Euler(GameSceneLayout::CameraPitch, 0, 0));
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = GameSceneLayout::CameraFieldOfView;
  camera.backgroundColor = BoardBackground;

  GameObject& generatorObject = scene.CreateObject("EditorLevelGenerator");
  auto& generator = generatorObject.AddComponent<EditorLevelGenerator>();
  generator.groundLayer = engine::Layers::GetMask({"Default"});  // the board the tool paints on
  // Mask and templates have to be in place before GenerateLevel runs at the end of this function.
  generator.availableLevelObjects = MakeAvailableLevelObjects();
  generatorObject.AddComponent<EditorPlayKey>().generator = &generator;
  BuildCanvas(scene, generator, fileLabel);

  // What the scene shows when it opens: the level, previewed as the editing tool would.
  generator.GenerateLevel(std::move(level));
}

std::function<void(engine::Engine&)> EditorProgram(const std::filesystem::path& file, std::string& error) {
  std::shared_ptr<EditorLevel> level = ReadEditorLevelFile(file, error);
  // The result is then an empty function, which callers must test for before calling it.
  if (!level) return nullptr;
  return [level, label = file.string()](engine::Engine& engine) {
    RegisterEditorScene(engine, level, label);
    // Play leads to this scene, so it is registered along with the editor, before anything is
    // loaded.
    RegisterGameScene(engine);
    engine.LoadScene(EditorSceneBuildIndex);
  };
}

}  // namespace tethline
