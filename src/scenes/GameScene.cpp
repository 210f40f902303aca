/*
 * Fills the game scene in code, from the asset holder and camera to the screen canvases, the
 * panels and the managers. Colours run from Palette through MakeSettings into the settings object
 * the hub shares; the templates go to the object pool, whose entries point straight into the
 * vector GameSceneAssets keeps. The order inside BuildGameScene matters: the assets and the count
 * canvas exist before pool entries refer to them, and the panels are built before the managers
 * that take them as constructor arguments. RegisterGameScene only hands the builder to the engine.
 */
#include "scenes/GameScene.h"

#include "scenes/GameEffects.h"
#include "scenes/GameInterface.h"
#include "scenes/SceneTemplates.h"

#include <memory>
#include <vector>

#include "flow/AnalyticsManager.h"
#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "flow/InputManager.h"
#include "flow/MainStateMachine.h"
#include "flow/TimeManager.h"
#include "flow/UIStateMachine.h"
#include "game/FreeTethline.h"
#include "game/GameController.h"
#include "game/HoleCanvas.h"
#include "game/HoleRopeCountText.h"
#include "game/Pole.h"
#include "game/RopeManager.h"
#include "game/SourceHole.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/Levels.h"
#include "level/ObjectPool.h"
#include "platform/core/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/rope/RopeCursor.h"
#include "platform/rope/RopeSolver.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "save/DataManager.h"
#include "save/EconomyManager.h"
#include "tutorial/TutorialManager.h"
#include "ui/EndUI.h"
#include "ui/InGameUI.h"
#include "ui/SettingsUI.h"
#include "ui/StartUI.h"
#include "utils/FPSFix.h"

namespace tethline {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::MeshKind;
using engine::Renderer;
using engine::Vector3;

// A palette that reads on a phone and for colour-blind players: the four hole colours differ in
// lightness as well as hue (blue darkest, yellow lightest), so every pair stays apart under
// protanopia, deuteranopia and tritanopia, and all four are light enough for the dark count digits
// (SceneTemplates' HoleCountInk) to read on them.
struct Swatch {
  ColorType type;
  // One material is made from each shade: rope goes to ropeColorsData, dark to ropeDarkColorsData
  // and pin to pinColorsData.
  Color rope, dark, pin;
};
// The dark shade is about half the rope colour and the pin shade is lighter than the rope: pink
// 0.96, 0.42, 0.72 becomes 0.48, 0.21, 0.36 for dark and 1.00, 0.58, 0.82 for the pin.
const Swatch Palette[] = {
    {ColorType::Blue, {0.27f, 0.52f, 1.00f, 1}, {0.12f, 0.24f, 0.50f, 1}, {0.45f, 0.66f, 1.00f, 1}},
    {ColorType::Green, {0.13f, 0.71f, 0.40f, 1}, {0.06f, 0.35f, 0.20f, 1}, {0.30f, 0.84f, 0.52f, 1}},
    {ColorType::Pink, {0.96f, 0.42f, 0.72f, 1}, {0.48f, 0.21f, 0.36f, 1}, {1.00f, 0.58f, 0.82f, 1}},
    {ColorType::Yellow, {1.00f, 0.84f, 0.12f, 1}, {0.55f, 0.45f, 0.06f, 1}, {1.00f, 0.92f, 0.40f, 1}},
    {ColorType::Red, {0.86f, 0.12f, 0.12f, 1}, {0.43f, 0.06f, 0.06f, 1}, {1.00f, 0.30f, 0.30f, 1}},
};

std::shared_ptr<GameSettings> MakeSettings() {
  auto settings = std::make_shared<GameSettings>();
  settings->levels = std::make_shared<Levels>();
  for (const Swatch& s : Palette) {
    // Used only as the prefix of the three material names. The last arm catches whatever the
    // others don't, so a further colour needs an arm of its own or its materials are called Red.
    const char* name = s.type == ColorType::Blue     ? "Blue"
                       : s.type == ColorType::Green  ? "Green"
                       : s.type == ColorType::Pink   ? "Pink"
                       : s.type == ColorType::Yellow ? "Yellow"
                                                     : "Red";
    // The three tables grow together, so one index means the same colour in each, e.g. index 2 is
    // Pink.
    settings->ropeColorsData.push_back({s.type, Material::Create(std::string(name) + " Rope", s.rope)});
    settings->ropeDarkColorsData.push_back({s.type, Material::Create(std::string(name) + " Rope Dark", s.dark)});
    settings->pinColorsData.push_back({s.type, Material::Create(std::string(name) + " Pin", s.pin)});
  }
  settings->defaultLevelEarnMoneyCount = 30;
  // The same numbers as the Pole and Pole Ring materials in SceneTemplates.cpp; change both
  // together, or a pole fresh from its template differs from the default held here.
  settings->defaultPoleColor = {0.86f, 0.86f, 0.90f, 1};
  settings->defaultPoleTorusColor = {0.55f, 0.56f, 0.62f, 1};
  settings->collidedPoleColor = {0.42f, 0.88f, 0.52f, 1};
  settings->collidedPoleTorusColor = {0.16f, 0.62f, 0.30f, 1};
  settings->pinSnapEase = engine::Ease::OutSine;
  settings->pinSnapTime = 0.2f;
  return settings;
}

// What the scene owns besides its objects: the data assets and the templates, alive as long as
// the scene.
class GameSceneAssets final : public engine::Component {
 public:
  // Filled by member initialisers, so the settings and the templates are ready as soon as
  // AddComponent returns.
  std::shared_ptr<GameSettings> settings = MakeSettings();
  std::vector<engine::Template> templates = MakeSceneTemplates();  // the pool points into this; never resized
  engine::Ref<engine::Transform> countTextCanvas;
};

// Copies per kind made at start-up: enough for the largest shipped level without growth.
int PoolSize(PoolTags tag) {
  // A kind without a case gets no copies at start-up. A new kind needs a line here as well as a
  // template and a wider loop in BuildGameScene.
  switch (tag) {
    case PoolTags::TethlinePoint: return 16;
    case PoolTags::TargetHole: return 10;
    case PoolTags::Pole: return 6;
    case PoolTags::Obstacle: return 6;
    case PoolTags::SourceHole: return 6;
    case PoolTags::HoleCircleImage: return 40;
    case PoolTags::FreeTethline: return 4;
    case PoolTags::Level: return 2;
    case PoolTags::HoleCountText: return 10;
    default: return 0;
  }
}

}  // namespace

void RegisterGameScene(engine::Engine& engine) { engine.RegisterScene(GameSceneBuildIndex, "Game", BuildGameScene); }

void BuildGameScene(engine::Scene& scene) {
  GameObject& assetsObject = scene.CreateObject("SceneAssets");
  auto& assets = assetsObject.AddComponent<GameSceneAssets>();

  GameObject& cameraObject = scene.CreateObject("Main Camera");
  // From a height of 15.5 and a pitch of 80 degrees the view axis meets the board 15.5 / tan 80 =
  // 2.7 further along z, at about -2.9 + 2.7 = -0.2, so the view is centred close to the middle of
  // the board. Changing one of height, z or pitch shifts that point.
  cameraObject.GetTransform().SetPosition(GameSceneLayout::CameraPosition);
  cameraObject.GetTransform().SetRotation(engine::Quaternion::Euler(GameSceneLayout::CameraPitch, 0, 0));
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = GameSceneLayout::CameraFieldOfView;
  camera.backgroundColor = {0.60f, 0.68f, 0.76f, 1};  // a cool slate round the warm board

  scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  // The interface is laid out in the pixels of the portrait phone screen the game is made for and
  // scaled to the screen it runs on.
  const engine::Vector2 layoutScreen{engine::Screen::DefaultWidth, engine::Screen::DefaultHeight};
  GameObject& overlay = scene.CreateObject("Canvas");
  overlay.AddComponent<engine::Canvas>(engine::CanvasRenderMode::ScreenSpace).SetReferenceResolution(layoutScreen);
  GameObject& countCanvas = scene.CreateObject("HoleCountCanvas");
  auto& counts = countCanvas.AddComponent<engine::Canvas>(engine::CanvasRenderMode::ScreenSpace);
  // Sorts the count digits under the overlay canvas, which keeps its default order, so an open
  // panel covers them.
  counts.SetSortingOrder(-1);
  counts.SetReferenceResolution(layoutScreen);
  assets.countTextCanvas = &countCanvas.GetTransform();

  GameObject& hubObject = scene.CreateObject("GameManager");
  auto& hub = hubObject.AddComponent<GameManager>();
  const InterfacePanels panels = BuildGameInterface(overlay.GetTransform());

  auto manager = [&scene](const char* name) -> GameObject& { return scene.CreateObject(name); };
  hub.mainStateMachine = &manager("MainStateMachine").AddComponent<MainStateMachine>();
  hub.uIStateMachine = &manager("UIStateMachine").AddComponent<UIStateMachine>(panels.startUI, panels.inGameUI, panels.endUI,
                                                                                   panels.settingsUI);
  hub.levelManager = &manager("LevelManager").AddComponent<LevelManager>();
  hub.dataManager = &manager("DataManager").AddComponent<DataManager>();
  hub.economyManager = &manager("EconomyManager").AddComponent<EconomyManager>();
  BuildGameEffects(scene, hub);
  hub.settings = assets.settings;
  auto& pool = manager("ObjectPool").AddComponent<ObjectPool>();
  for (int tag = 1; tag <= 9; ++tag) {
    const auto kind = static_cast<PoolTags>(tag);
    // The tag value minus one is the template's index: TethlinePoint, 1, takes templates[0] and
    // HoleCountText, 9, takes templates[8]. This holds only while MakeSceneTemplates keeps the
    // enum's order. The entry stores the template's address, so the vector must stay where it is.
    ObjectPool::Pool entry{kind, &assets.templates[static_cast<std::size_t>(tag - 1)], PoolSize(kind), nullptr};
    // Count texts are interface elements and need a canvas above them; the other kinds keep a null
    // pool parent.
    if (kind == PoolTags::HoleCountText) entry.poolParent = assets.countTextCanvas;
    pool.pools.push_back(entry);
  }
  hub.objectPool = &pool;
  hub.ropeManager = &manager("RopeManager").AddComponent<RopeManager>();
  hub.inputManager = &manager("InputManager").AddComponent<InputManager>();
  hub.analyticsManager = &manager("AnalyticsManager").AddComponent<AnalyticsManager>();
  hub.timeManager = &manager("TimeManager").AddComponent<TimeManager>(panels.inGameUI);
  hub.tutorialManager = &manager("TutorialManager").AddComponent<TutorialManager>(panels.tutorialUI);
  // Not recorded on the hub, unlike the managers above; the scene object alone holds it.
  manager("FPSFix").AddComponent<FPSFix>();
}

}  // namespace tethline
