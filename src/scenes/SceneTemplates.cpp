/*
 * Builds the game's poolable objects from code: each Build function takes an empty root, adds the
 * gameplay component, hangs child objects with looks and colliders under it, and stores pointers
 * to those parts in the component. The Make overloads wrap a Build function into a named template,
 * and MakeSceneTemplates lists the templates in tag order, which other code relies on for
 * indexing. One set of materials is shared by the templates of a single call and stays alive
 * through them. Child, Draw, MakePin, MakeRope and MakeHoleCanvas are the building blocks, and a
 * part has to exist before the rope or component that refers to it is wired.
 */
#include "scenes/SceneTemplates.h"

#include <memory>
#include <utility>

#include "flow/Constants.h"
#include "game/FreeTethline.h"
#include "game/GameController.h"
#include "game/HoleCanvas.h"
#include "game/HoleRopeCountText.h"
#include "game/Obstacle.h"
#include "game/Pole.h"
#include "game/SourceHole.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "level/Level.h"
#include "level/PoolTags.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCollider.h"
#include "platform/rope/RopeCursor.h"
#include "platform/rope/RopeSolver.h"
#include "platform/scene/Layers.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace tethline {
namespace {

using engine::GameObject;
using engine::Material;
using engine::MeshKind;
using engine::Renderer;
using engine::Vector3;

// Rope look and feel.
constexpr float RopeRadius = 0.065f;
constexpr float RopeSpacing = 0.065f;  // about the rope's radius, at any length
// Longer than the board's diagonal, sqrt(6.8 * 6.8 + 11.2 * 11.2) = 13.1, which leaves some length
// for bends round poles. At the spacing above, a full rope divides into about 16 / 0.065 = 246
// steps.
constexpr float RopeMaxLength = 16.0f;
constexpr float PinPickRadius = 0.34f;  // generous for a finger: about 8 mm on a phone
// Shared by the target hole's collider, the hole canvas and the slice image, so the area that
// reacts and the coloured disc, both 1.1 across, change together.
constexpr float HoleRadius = 0.55f;
// The count digits on a hole: near black, so they read on every colour of its slices.
constexpr engine::Color HoleCountInk{0.106f, 0.118f, 0.149f, 1.0f};

// The materials the templates draw with; the rope and pin colours come from the settings when a
// level is built.
struct TemplateMaterials {
  std::shared_ptr<Material> hole = Material::Create("Hole", {0.20f, 0.21f, 0.26f, 1});
  std::shared_ptr<Material> source = Material::Create("Source Hole", {0.30f, 0.31f, 0.37f, 1});
  // The one translucent material here, with an alpha of 0.85; it draws the ring of a targeted
  // hole.
  std::shared_ptr<Material> highlight = Material::Create("Hole Highlight", {1.0f, 1.0f, 1.0f, 0.85f});
  std::shared_ptr<Material> ball = Material::Create("Rope Ball", {0.25f, 0.26f, 0.30f, 1});
  std::shared_ptr<Material> pole = Material::Create("Pole", {0.86f, 0.86f, 0.90f, 1});
  std::shared_ptr<Material> poleRing = Material::Create("Pole Ring", {0.55f, 0.56f, 0.62f, 1});
  std::shared_ptr<Material> obstacle = Material::Create("Obstacle", {0.98f, 0.45f, 0.10f, 1});
  std::shared_ptr<Material> obstacleTop = Material::Create("Obstacle Top", {0.20f, 0.20f, 0.22f, 1});
};
using Materials = std::shared_ptr<const TemplateMaterials>;

// Creates the object in the parent's own scene. The position is relative to the parent, so the
// part follows when the root is placed on the board.
GameObject& Child(GameObject& parent, const char* name, Vector3 localPosition = {0, 0, 0}) {
  GameObject& child = parent.GetScene().CreateObject(name, &parent.GetTransform());
  child.GetTransform().SetLocalPosition(localPosition);
  return child;
}

// Overwrites the object's local scale, which its children would inherit. That is why looks sit on
// childless objects of their own, and colliders on the unscaled parent.
Renderer& Draw(GameObject& object, MeshKind mesh, std::shared_ptr<Material> material, Vector3 scale = {1, 1, 1}) {
  object.GetTransform().SetLocalScale(scale);
  return object.AddComponent<Renderer>(mesh, std::move(material));
}

// A pin: the pickable object (collider, rigid body) and its look on an object of its own.
struct PinParts {
  // Plain pointers to parts the scene owns; the struct only carries them from MakePin to the rope
  // component's fields.
  GameObject* pin;
  engine::Rigidbody* body;
  engine::Collider* collider;
  Renderer* renderer;
};

// Makes one grabbable end of a rope; a plain rope has one and a free rope two. The caller places
// the pin, since it is created at the parent's origin.
PinParts MakePin(GameObject& parent, const char* name) {
  GameObject& pin = Child(parent, name);
  pin.SetLayer(engine::Layers::NameToLayer(Constants::TethlineLayer));
  auto& collider = pin.AddComponent<engine::SphereCollider>();
  collider.radius = PinPickRadius;
  auto& body = pin.AddComponent<engine::Rigidbody>();
  // Kinematic, so gravity and collisions don't move the pin; only code that sets its position
  // does.
  body.isKinematic = true;
  GameObject& look = Child(pin, "PinRenderer", {0, 0.12f, 0});
  // No material yet: the pin's colour depends on the level, so it is set when the level is built.
  auto& renderer = Draw(look, MeshKind::Capsule, nullptr, {0.26f, 0.2f, 0.26f});
  return {&pin, &body, &collider, &renderer};
}

// The rope of the physics between two attachments, drawn as a tube.
void MakeRope(GameObject& parent, TethlinePoint& owner, engine::Transform& start, engine::Transform& end) {
  // Both attachments must exist before this call. The owner may also be a FreeTethline, which is a
  // TethlinePoint, and it receives the actor, the cursor and the mesh renderer.
  GameObject& ropeObject = Child(parent, "Rope");
  auto& actor = ropeObject.AddComponent<engine::RopeActor>();
  actor.startAttachment = &start;
  actor.endAttachment = &end;
  actor.radius = RopeRadius;
  actor.spacing = RopeSpacing;
  actor.maxLength = RopeMaxLength;
  // Set after radius, spacing and maximum length, so the length applies to a configured actor. In
  // a plain rope the ball and the pin are sqrt(0.16 * 0.16 + 1.03 * 1.03) = 1.04 apart, so it
  // starts with about 1.0 of slack.
  actor.ChangeLength(2.04f);
  owner.rope = &actor;
  owner.cursor = &ropeObject.AddComponent<engine::RopeCursor>();
  owner.ropeMesh = &ropeObject.AddComponent<Renderer>(MeshKind::RopeTube, nullptr);
}

// A rope with one fixed end and one pin. The physical rope starts at the ball, 0.2 above the
// board, and not at BaseAttach, which stays at the root's origin.
void BuildRope(GameObject& root, const TemplateMaterials& materials) {
  auto& rope = root.AddComponent<TethlinePoint>();
  GameObject& baseAttach = Child(root, "BaseAttach");
  GameObject& ball = Child(root, "Ball", {0, 0.2f, 0});
  Draw(ball, MeshKind::Sphere, materials.ball, {0.16f, 0.16f, 0.16f});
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

// A rope with a pin at both ends, lying across the root: the base end at z -1 and the normal end
// at z 1.5, 2.5 apart. The two pins are built alike, and the base one goes into its own set of
// fields.
void BuildFreeRope(GameObject& root, const TemplateMaterials& materials) {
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
  // The markers share x and z with the pins' starting places. They are children of the root and
  // not of the pins, so they stay put when a pin is dragged away.
  GameObject& normalMarker = Child(root, "NormalPinPlaceHolder", {0, 0, 1.5f});
  GameObject& baseMarker = Child(root, "BasePinPlaceHolder", {0, 0, -1.0f});
  Draw(normalMarker, MeshKind::Disc, materials.ball, {0.3f, 1, 0.3f});
  Draw(baseMarker, MeshKind::Disc, materials.ball, {0.3f, 1, 0.3f});
  rope.normalPinPlaceHolder = &normalMarker;
  rope.basePinPlaceHolder = &baseMarker;
  // A free rope runs from its base pin to its pin.
  MakeRope(root, rope, base.pin->GetTransform(), pin.pin->GetTransform());
}

// A world-space canvas lying flat on the board: the disc of colour slices.
HoleCanvas& MakeHoleCanvas(GameObject& hole) {
  // In a target hole the layers are stepped in height, rim at 0.005, canvas at 0.012 and highlight
  // ring at 0.02, so that they don't lie in one plane and flicker.
  GameObject& canvasObject = Child(hole, "HoleCanvas", {0, 0.012f, 0});
  canvasObject.AddComponent<engine::Canvas>(engine::CanvasRenderMode::WorldSpace);
  auto& rect = canvasObject.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({2 * HoleRadius, 2 * HoleRadius});
  return canvasObject.AddComponent<HoleCanvas>();
}

void BuildTargetHole(GameObject& root, const TemplateMaterials& materials) {
  auto& hole = root.AddComponent<TargetHole>();
  // The layer lets a physics query pick out target holes alone; the sphere below is what it hits.
  root.SetLayer(engine::Layers::NameToLayer(Constants::TargetHoleLayer));
  root.AddComponent<engine::SphereCollider>().radius = HoleRadius;
  Draw(Child(root, "Rim", {0, 0.005f, 0}), MeshKind::Disc, materials.hole, {1.35f, 1, 1.35f});
  hole.holeCanvas = &MakeHoleCanvas(root);
  GameObject& effect = Child(root, "TargetedEffect", {0, 0.02f, 0});
  Draw(effect, MeshKind::Torus, materials.highlight, {1.45f, 0.5f, 1.45f});
  // Off in the template, so a copy starts without its highlight; the hole reaches the ring through
  // targetedEffect.
  effect.SetActive(false);
  hole.targetedEffect = &effect;
}

// Unlike a target hole, this one is given no collider and no layer here, only its look and a slice
// canvas.
void BuildSourceHole(GameObject& root, const TemplateMaterials& materials) {
  auto& hole = root.AddComponent<SourceHole>();
  GameObject& cylinder = Child(root, "Cylinder", {0, 0.05f, 0});
  Draw(cylinder, MeshKind::Cylinder, materials.source, {0.9f, 0.1f, 0.9f});
  hole.cylinder = &cylinder;
  hole.holeCanvas = &MakeHoleCanvas(root);
}

void BuildPole(GameObject& root, const TemplateMaterials& materials) {
  auto& pole = root.AddComponent<Pole>();
  // The capsule is 1.6 high and centred at 0.8, so it stands on the board from 0 to 1.6. The
  // body's scale of 0.4 is twice the radius of 0.2, which keeps what is seen in step with what the
  // rope meets.
  root.AddComponent<engine::CapsuleCollider>(0.2f, 1.6f, 1, Vector3{0, 0.8f, 0});
  root.AddComponent<engine::RopeCollider>();
  pole.renderer = &Draw(Child(root, "Body", {0, 0.55f, 0}), MeshKind::Cylinder, materials.pole, {0.4f, 0.55f, 0.4f});
  pole.torusRenderer =
      &Draw(Child(root, "Ring", {0, 1.1f, 0}), MeshKind::Torus, materials.poleRing, {0.55f, 0.3f, 0.55f});
}

void BuildObstacle(GameObject& root, const TemplateMaterials& materials) {
  root.AddComponent<Obstacle>();
  auto& box = root.AddComponent<engine::BoxCollider>();
  // A height of 0.6 centred at 0.3 spans 0 to 0.6, the same box the Block draws. The Top plate,
  // 0.01 thick and centred at 0.605, lies on it from 0.600 to 0.610.
  box.center = {0, 0.3f, 0};
  box.size = {1, 0.6f, 1};
  root.AddComponent<engine::RopeCollider>();
  Draw(Child(root, "Block", {0, 0.3f, 0}), MeshKind::Box, materials.obstacle, {1, 0.6f, 1});
  Draw(Child(root, "Top", {0, 0.605f, 0}), MeshKind::Box, materials.obstacleTop, {0.8f, 0.01f, 0.8f});
}

void BuildSlice(GameObject& root) {
  auto& rect = root.AddComponent<engine::RectTransform>();
  rect.SetSizeDelta({2 * HoleRadius, 2 * HoleRadius});
  auto& image = root.AddComponent<engine::Image>();
  // The image spans the whole disc, and its radial fill, clockwise from the top, decides which
  // part shows. Colour and fill amount are left to the user of the copy.
  image.sprite = "Circle";
  image.fillMethod = engine::ImageFillMethod::Radial360;
  image.fillOrigin = engine::RadialOrigin::Top;
  image.fillClockwise = true;
  // Slices don't catch pointer events, so a press on a hole isn't taken by the interface.
  image.raycastTarget = false;
}

void BuildLevelRoot(GameObject& root) {
  auto& level = root.AddComponent<Level>();
  GameObject& solverObject = Child(root, "Solver");
  auto& controller = solverObject.AddComponent<GameController>();
  // The controller keeps the RopeSolver component itself, while the level keeps only the transform
  // of the same object.
  controller.solver = &solverObject.AddComponent<engine::RopeSolver>();
  level.solver = &solverObject.GetTransform();
  level.controller = &controller;
}

void BuildCountText(GameObject& root) {
  auto& rect = root.AddComponent<engine::RectTransform>();
  // Both anchors at the lower left corner, so the position counts in canvas units from there and
  // the size stays 90 by 60 whatever the parent's size.
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetSizeDelta({90, 60});
  auto& text = root.AddComponent<engine::Text>();
  text.fontSize = 44;
  text.color = HoleCountInk;
  text.raycastTarget = false;
  auto& count = root.AddComponent<HoleRopeCountText>();
  count.countText = &text;
}

// The lambda captures the shared pointer by value, which keeps the materials alive after
// MakeSceneTemplates returns; a captured reference would dangle by the time a copy is built.
engine::Template Make(PoolTags tag, const Materials& materials, void (*build)(GameObject&, const TemplateMaterials&)) {
  return {std::string(PoolTagName(tag)), [materials, build](GameObject& root) { build(root, *materials); }};
}

// For builders that use none of the shared materials.
engine::Template Make(PoolTags tag, void (*build)(GameObject&)) { return {std::string(PoolTagName(tag)), build}; }

}  // namespace

std::vector<engine::Template> MakeSceneTemplates() {
  const Materials materials = std::make_shared<const TemplateMaterials>();
  std::vector<engine::Template> templates;
  templates.reserve(9);
  // The order of these lines is the index: a template's position must equal its tag value minus
  // one. Swapping two would give the pool the wrong object for both tags without an error.
  templates.push_back(Make(PoolTags::TethlinePoint, materials, BuildRope));
  templates.push_back(Make(PoolTags::TargetHole, materials, BuildTargetHole));
  templates.push_back(Make(PoolTags::Pole, materials, BuildPole));
  templates.push_back(Make(PoolTags::Obstacle, materials, BuildObstacle));
  templates.push_back(Make(PoolTags::SourceHole, materials, BuildSourceHole));
  templates.push_back(Make(PoolTags::HoleCircleImage, BuildSlice));
  templates.push_back(Make(PoolTags::FreeTethline, materials, BuildFreeRope));
  templates.push_back(Make(PoolTags::Level, BuildLevelRoot));
  templates.push_back(Make(PoolTags::HoleCountText, BuildCountText));
  return templates;
}

std::vector<engine::Template> LevelObjectTemplates() {
  std::vector<engine::Template> all = MakeSceneTemplates();
  std::vector<engine::Template> levelObjects;
  for (PoolTags tag : {PoolTags::TargetHole, PoolTags::Pole, PoolTags::Obstacle, PoolTags::SourceHole, PoolTags::FreeTethline}) {
    // Each tag appears once in the list, so no template is moved from twice; the emptied vector is
    // dropped on return. The moved templates still share their materials.
    levelObjects.push_back(std::move(all[static_cast<std::size_t>(tag) - 1]));
  }
  return levelObjects;
}

}  // namespace tethline
