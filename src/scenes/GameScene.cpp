#include "scenes/GameScene.h"

#include "scenes/GameEffects.h"
#include "scenes/GameInterface.h"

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

// Rope look and feel.
constexpr float RopeRadius = 0.065f;
constexpr float RopeSpacing = 0.065f;  // about the rope's radius, at any length
constexpr float RopeMaxLength = 16.0f;
constexpr float PinPickRadius = 0.34f;  // generous for a finger: about 8 mm on a phone
constexpr float HoleRadius = 0.55f;

// A palette that reads on a phone and for colour-blind players: the five colours differ in
// lightness as well as hue (blue darkest, yellow lightest).
struct Swatch {
  ColorType type;
  Color rope, dark, pin;
};
const Swatch Palette[] = {
    {ColorType::Blue, {0.16f, 0.38f, 0.92f, 1}, {0.08f, 0.19f, 0.46f, 1}, {0.30f, 0.52f, 1.00f, 1}},
    {ColorType::Green, {0.10f, 0.66f, 0.36f, 1}, {0.05f, 0.33f, 0.18f, 1}, {0.24f, 0.80f, 0.48f, 1}},
    {ColorType::Pink, {0.96f, 0.42f, 0.72f, 1}, {0.48f, 0.21f, 0.36f, 1}, {1.00f, 0.58f, 0.82f, 1}},
    {ColorType::Yellow, {1.00f, 0.84f, 0.12f, 1}, {0.55f, 0.45f, 0.06f, 1}, {1.00f, 0.92f, 0.40f, 1}},
    {ColorType::Red, {0.86f, 0.12f, 0.12f, 1}, {0.43f, 0.06f, 0.06f, 1}, {1.00f, 0.30f, 0.30f, 1}},
};

std::shared_ptr<GameSettings> MakeSettings() {
  auto settings = std::make_shared<GameSettings>();
  settings->levels = std::make_shared<Levels>();
  for (const Swatch& s : Palette) {
    const char* name = s.type == ColorType::Blue     ? "Blue"
                       : s.type == ColorType::Green  ? "Green"
                       : s.type == ColorType::Pink   ? "Pink"
                       : s.type == ColorType::Yellow ? "Yellow"
                                                     : "Red";
    settings->ropeColorsData.push_back({s.type, Material::Create(std::string(name) + " Rope", s.rope)});
    settings->ropeDarkColorsData.push_back({s.type, Material::Create(std::string(name) + " Rope Dark", s.dark)});
    settings->pinColorsData.push_back({s.type, Material::Create(std::string(name) + " Pin", s.pin)});
  }
  settings->defaultLevelEarnMoneyCount = 30;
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
  std::shared_ptr<GameSettings> settings = MakeSettings();
  std::shared_ptr<Material> holeMaterial = Material::Create("Hole", {0.20f, 0.21f, 0.26f, 1});
  std::shared_ptr<Material> sourceMaterial = Material::Create("Source Hole", {0.30f, 0.31f, 0.37f, 1});
  std::shared_ptr<Material> highlightMaterial = Material::Create("Hole Highlight", {1.0f, 1.0f, 1.0f, 0.85f});
  std::shared_ptr<Material> ballMaterial = Material::Create("Rope Ball", {0.25f, 0.26f, 0.30f, 1});
  std::shared_ptr<Material> poleMaterial = Material::Create("Pole", {0.86f, 0.86f, 0.90f, 1});
  std::shared_ptr<Material> poleRingMaterial = Material::Create("Pole Ring", {0.55f, 0.56f, 0.62f, 1});
  std::shared_ptr<Material> obstacleMaterial = Material::Create("Obstacle", {0.98f, 0.45f, 0.10f, 1});
  std::shared_ptr<Material> obstacleTopMaterial = Material::Create("Obstacle Top", {0.20f, 0.20f, 0.22f, 1});
  std::vector<engine::Template> templates;  // the pool table points into this; never resized after set-up
  engine::Ref<engine::Transform> countTextCanvas;
};

GameObject& Child(GameObject& parent, const char* name, Vector3 localPosition = {0, 0, 0}) {
  GameObject& child = engine::CreateObject(name, &parent.GetTransform());
  child.GetTransform().SetLocalPosition(localPosition);
  return child;
}

Renderer& Draw(GameObject& object, MeshKind mesh, std::shared_ptr<Material> material, Vector3 scale = {1, 1, 1}) {
  object.GetTransform().SetLocalScale(scale);
  return object.AddComponent<Renderer>(mesh, std::move(material));
}

// A pin: the pickable object (collider, rigid body) and its look on an object of its own.
struct PinParts {
  GameObject* pin;
  engine::Rigidbody* body;
  engine::Collider* collider;
  Renderer* renderer;
};

PinParts MakePin(GameObject& parent, const char* name) {
  GameObject& pin = Child(parent, name);
  pin.SetLayer(engine::Layers::NameToLayer(Constants::TethlineLayer));
  auto& collider = pin.AddComponent<engine::SphereCollider>();
  collider.radius = PinPickRadius;
  auto& body = pin.AddComponent<engine::Rigidbody>();
  body.isKinematic = true;
  GameObject& look = Child(pin, "PinRenderer", {0, 0.12f, 0});
  auto& renderer = Draw(look, MeshKind::Capsule, nullptr, {0.26f, 0.2f, 0.26f});
  return {&pin, &body, &collider, &renderer};
}

// The rope of the physics between two attachments, drawn as a tube.
void MakeRope(GameObject& parent, TethlinePoint& owner, engine::Transform& start, engine::Transform& end) {
  GameObject& ropeObject = Child(parent, "Rope");
  auto& actor = ropeObject.AddComponent<engine::RopeActor>();
  actor.startAttachment = &start;
  actor.endAttachment = &end;
  actor.radius = RopeRadius;
  actor.spacing = RopeSpacing;
  actor.maxLength = RopeMaxLength;
  actor.ChangeLength(2.04f);
  owner.rope = &actor;
  owner.cursor = &ropeObject.AddComponent<engine::RopeCursor>();
  owner.ropeMesh = &ropeObject.AddComponent<Renderer>(MeshKind::RopeTube, nullptr);
}

void BuildRope(GameObject& root, GameSceneAssets& assets) {
  auto& rope = root.AddComponent<TethlinePoint>();
  GameObject& baseAttach = Child(root, "BaseAttach");
  GameObject& ball = Child(root, "Ball", {0, 0.2f, 0});
  Draw(ball, MeshKind::Sphere, assets.ballMaterial, {0.16f, 0.16f, 0.16f});
  PinParts pin = MakePin(root, "Pin");
  pin.pin->GetTransform().SetLocalPosition({0, 0.04f, 1.03f});
  rope.SetPin(pin.pin);
  rope.pinRB = pin.body;
  rope.pinCollider = pin.collider;
  rope.pinRenderer = pin.renderer;
  rope.ballTransform = &ball.GetTransform();
  rope.baseAttachTransform = &baseAttach.GetTransform();
  MakeRope(root, rope, ball.GetTransform(), pin.pin->GetTransform());
}

void BuildFreeRope(GameObject& root, GameSceneAssets& assets) {
  auto& rope = root.AddComponent<FreeTethline>();
  GameObject& baseAttach = Child(root, "BaseAttach", {0, 0, -1});
  GameObject& ball = Child(root, "Ball", {0, 0.2f, -1});
  ball.SetActive(true);
  PinParts pin = MakePin(root, "Pin");
  pin.pin->GetTransform().SetLocalPosition({0, 0.04f, 1.5f});
  PinParts base = MakePin(root, "BasePin");
  base.pin->GetTransform().SetLocalPosition({0, 0.04f, -1.0f});
  rope.SetPin(pin.pin);
  rope.pinRB = pin.body;
  rope.pinCollider = pin.collider;
  rope.pinRenderer = pin.renderer;
  rope.basePin = base.pin;
  rope.basePinRB = base.body;
  rope.basePinCollider = base.collider;
  rope.basePinRenderer = base.renderer;
  rope.ballTransform = &ball.GetTransform();
  rope.baseAttachTransform = &baseAttach.GetTransform();
  GameObject& normalMarker = Child(root, "NormalPinPlaceHolder", {0, 0, 1.5f});
  GameObject& baseMarker = Child(root, "BasePinPlaceHolder", {0, 0, -1.0f});
  Draw(normalMarker, MeshKind::Disc, assets.ballMaterial, {0.3f, 1, 0.3f});
  Draw(baseMarker, MeshKind::Disc, assets.ballMaterial, {0.3f, 1, 0.3f});
  rope.normalPinPlaceHolder = &normalMarker;
  rope.basePinPlaceHolder = &baseMarker;
  // A free rope runs from its base pin to its pin.
  MakeRope(root, rope, base.pin->GetTransform(), pin.pin->GetTransform());
}

// A world-space canvas lying flat on the board: the disc of colour slices.
HoleCanvas& MakeHoleCanvas(GameObject& hole) {
  GameObject& canvasObject = Child(hole, "HoleCanvas", {0, 0.012f, 0});
  canvasObject.AddComponent<engine::Canvas>(engine::CanvasRenderMode::WorldSpace);
  auto& rect = canvasObject.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({2 * HoleRadius, 2 * HoleRadius});
  return canvasObject.AddComponent<HoleCanvas>();
}

void BuildTargetHole(GameObject& root, GameSceneAssets& assets) {
  auto& hole = root.AddComponent<TargetHole>();
  root.SetLayer(engine::Layers::NameToLayer(Constants::TargetHoleLayer));
  root.AddComponent<engine::SphereCollider>().radius = HoleRadius;
  Draw(Child(root, "Rim", {0, 0.005f, 0}), MeshKind::Disc, assets.holeMaterial, {1.35f, 1, 1.35f});
  hole.holeCanvas = &MakeHoleCanvas(root);
  GameObject& effect = Child(root, "TargetedEffect", {0, 0.02f, 0});
  Draw(effect, MeshKind::Torus, assets.highlightMaterial, {1.45f, 0.5f, 1.45f});
  effect.SetActive(false);
  hole.targetedEffect = &effect;
}

void BuildSourceHole(GameObject& root, GameSceneAssets& assets) {
  auto& hole = root.AddComponent<SourceHole>();
  GameObject& cylinder = Child(root, "Cylinder", {0, 0.05f, 0});
  Draw(cylinder, MeshKind::Cylinder, assets.sourceMaterial, {0.9f, 0.1f, 0.9f});
  hole.cylinder = &cylinder;
  hole.holeCanvas = &MakeHoleCanvas(root);
}

void BuildPole(GameObject& root, GameSceneAssets& assets) {
  auto& pole = root.AddComponent<Pole>();
  root.AddComponent<engine::CapsuleCollider>(0.2f, 1.6f, 1, Vector3{0, 0.8f, 0});
  root.AddComponent<engine::RopeCollider>();
  pole.renderer = &Draw(Child(root, "Body", {0, 0.55f, 0}), MeshKind::Cylinder, assets.poleMaterial, {0.4f, 0.55f, 0.4f});
  pole.torusRenderer = &Draw(Child(root, "Ring", {0, 1.1f, 0}), MeshKind::Torus, assets.poleRingMaterial, {0.55f, 0.3f, 0.55f});
}

void BuildObstacle(GameObject& root, GameSceneAssets& assets) {
  root.AddComponent<Obstacle>();
  auto& box = root.AddComponent<engine::BoxCollider>();
  box.center = {0, 0.3f, 0};
  box.size = {1, 0.6f, 1};
  root.AddComponent<engine::RopeCollider>();
  Draw(Child(root, "Block", {0, 0.3f, 0}), MeshKind::Box, assets.obstacleMaterial, {1, 0.6f, 1});
  Draw(Child(root, "Top", {0, 0.605f, 0}), MeshKind::Box, assets.obstacleTopMaterial, {0.8f, 0.01f, 0.8f});
}

void BuildSlice(GameObject& root) {
  auto& rect = root.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({2 * HoleRadius, 2 * HoleRadius});
  auto& image = root.AddComponent<engine::Image>();
  image.sprite = "Circle";
  image.fillMethod = engine::ImageFillMethod::Radial360;
  image.fillOrigin = engine::RadialOrigin::Top;
  image.fillClockwise = true;
  image.raycastTarget = false;
}

void BuildLevelRoot(GameObject& root) {
  auto& level = root.AddComponent<Level>();
  GameObject& solverObject = Child(root, "Solver");
  auto& controller = solverObject.AddComponent<GameController>();
  controller.solver = &solverObject.AddComponent<engine::RopeSolver>();
  level.solver = &solverObject.GetTransform();
  level.controller = &controller;
}

void BuildCountText(GameObject& root) {
  auto& rect = root.AddComponent<engine::RectTransform>();
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetSizeDelta({90, 60});
  auto& text = root.AddComponent<engine::Text>();
  text.fontSize = 44;
  text.raycastTarget = false;
  auto& count = root.AddComponent<HoleRopeCountText>();
  count.countText = &text;
}

void MakeTemplates(GameSceneAssets& assets) {
  GameSceneAssets* a = &assets;
  assets.templates.reserve(9);
  assets.templates.push_back({"TethlinePoint", [a](GameObject& root) { BuildRope(root, *a); }});
  assets.templates.push_back({"TargetHole", [a](GameObject& root) { BuildTargetHole(root, *a); }});
  assets.templates.push_back({"Pole", [a](GameObject& root) { BuildPole(root, *a); }});
  assets.templates.push_back({"Obstacle", [a](GameObject& root) { BuildObstacle(root, *a); }});
  assets.templates.push_back({"SourceHole", [a](GameObject& root) { BuildSourceHole(root, *a); }});
  assets.templates.push_back({"HoleCircleImage", [](GameObject& root) { BuildSlice(root); }});
  assets.templates.push_back({"FreeTethline", [a](GameObject& root) { BuildFreeRope(root, *a); }});
  assets.templates.push_back({"Level", [](GameObject& root) { BuildLevelRoot(root); }});
  assets.templates.push_back({"HoleCountText", [](GameObject& root) { BuildCountText(root); }});
}

// Copies per kind made at start-up: enough for the largest shipped level without growth.
int PoolSize(PoolTags tag) {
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
  MakeTemplates(assets);

  GameObject& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.GetTransform().SetPosition(GameSceneLayout::CameraPosition);
  cameraObject.GetTransform().SetRotation(engine::Quaternion::Euler(GameSceneLayout::CameraPitch, 0, 0));
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = GameSceneLayout::CameraFieldOfView;
  camera.backgroundColor = {0.60f, 0.68f, 0.76f, 1};  // a cool slate round the warm board

  scene.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  GameObject& overlay = scene.CreateObject("Canvas");
  overlay.AddComponent<engine::Canvas>(engine::CanvasRenderMode::ScreenSpace);
  GameObject& countCanvas = scene.CreateObject("HoleCountCanvas");
  countCanvas.AddComponent<engine::Canvas>(engine::CanvasRenderMode::ScreenSpace).SetSortingOrder(-1);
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
    ObjectPool::Pool entry{kind, &assets.templates[static_cast<std::size_t>(tag - 1)], PoolSize(kind), nullptr};
    if (kind == PoolTags::HoleCountText) entry.poolParent = assets.countTextCanvas;
    pool.pools.push_back(entry);
  }
  hub.objectPool = &pool;
  hub.ropeManager = &manager("RopeManager").AddComponent<RopeManager>();
  hub.inputManager = &manager("InputManager").AddComponent<InputManager>();
  hub.analyticsManager = &manager("AnalyticsManager").AddComponent<AnalyticsManager>();
  hub.timeManager = &manager("TimeManager").AddComponent<TimeManager>(panels.inGameUI);
  hub.tutorialManager = &manager("TutorialManager").AddComponent<TutorialManager>();
  manager("FPSFix").AddComponent<FPSFix>();
}

}  // namespace tethline
