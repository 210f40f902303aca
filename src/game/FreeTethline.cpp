/*
 * Carries out the operations of a rope with two pins by choosing, call by call, which pin is meant
 * and leaving the other pin to TethlinePoint. Calls made during a drag compare _activePin with
 * basePin; calls that name a hole compare it with _baseTargetHole. Selected() sets _activePin, so
 * it has to come before the moves, layer changes and Targeted() calls of a drag. The overloads
 * that take only a layer and fullDetargeted act on both pins when that flag is set. The base pin
 * also has a home pose, recorded at set-up, to which it flies when let go outside a hole.
 */
#include "game/FreeTethline.h"

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "game/TargetHole.h"
#include "level/LevelObjectInfo.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "tutorial/TutorialManager.h"

namespace tethline {
namespace {
constexpr float BaseFlyHomeTime = 0.2f;
}  // namespace

engine::GameObject* FreeTethline::GetBasePin() const { return basePin.Get(); }
TargetHole* FreeTethline::GetBaseTargetHole() const { return _baseTargetHole.Get(); }

// The first test matters when both references are empty: without it they would compare equal and
// the base pin would pass for active.
bool FreeTethline::BaseIsActive() const { return _activePin && _activePin == basePin; }

// Without info the rope takes ColorType::None. A free rope comes out of no source hole, hence the
// null last argument.
void FreeTethline::LevelGenerateInitialization(const LevelObjectInfo* info) {
  const ColorType c = info ? info->freeRopeColor : ColorType::None;
  const GameSettings& settings = *GameManager::Instance->settings;
  Initialize(settings.GetMaterial(c), settings.GetDarkMaterial(c), settings.GetPinMaterial(c), c, nullptr);
}

void FreeTethline::Initialize() {
  TethlinePoint::Initialize();
  _basePinAsMade.Remember(*basePin, *basePinRenderer, *basePinCollider);
}

void FreeTethline::StartAsMade() {
  TethlinePoint::StartAsMade();
  _basePinAsMade.Restore(*basePin, *basePinRenderer, *basePinCollider);
}

// The base pin's transform runs tweens of its own, so it needs its own kill beside the one for the
// normal pin.
void FreeTethline::StopTweens() {
  TethlinePoint::StopTweens();
  engine::Tweens::Kill(basePin->GetTransform());
}

void FreeTethline::Initialize(std::shared_ptr<engine::Material> ropeMaterial,
                              std::shared_ptr<engine::Material> ropeDarkMaterial,
                              std::shared_ptr<engine::Material> pinMaterial, ColorType color, SourceHole* sourceHole) {
  if (normalPinPlaceHolder) normalPinPlaceHolder->SetActive(false);
  if (basePinPlaceHolder) basePinPlaceHolder->SetActive(false);
  // pinMaterial is passed as a copy here because the base pin's renderer takes it further down;
  // moving it in this call would leave that renderer an empty pointer.
  TethlinePoint::Initialize(ropeMaterial, std::move(ropeDarkMaterial), pinMaterial, color, sourceHole);
  basePinRB->isKinematic = true;
  engine::Transform& base = basePin->GetTransform();
  // Home is one forward length behind the rope's own transform. Position and rotation are recorded
  // now, before any drag can move the pin, because FixBasePinPosition() returns to them.
  base.SetPosition(GetTransform().Position() - GetTransform().Forward());
  _defaultBasePinPosition = base.Position();
  _defaultBasePinRotation = base.Rotation();
  basePinRenderer->SetMaterial(std::move(pinMaterial));
  CalculateRopeLength();
  if (!TutorialManager::TutorialsClosed()) {
    GameManager& hub = *GameManager::Instance;
    if (TutorialManager::PlayerLevel() == Constants::FreeRopeTutorialLevel) {
      hub.tutorialManager->FreeRopePin = pin;
      hub.tutorialManager->FreeRopeBasePin = basePin;
      // ChangeLayer(..., false) acts on the active pin, so the base pin is made active for this
      // one call. Clearing it afterwards keeps later calls from taking the base pin for a picked
      // one.
      _activePin = basePin;
      ChangeLayer(Constants::DefaultLayer, false);  // the base pin is active: only it is locked
      _activePin = nullptr;
    }
  }
  SetIsFreeRope(true);
  SetSourceDistance(2);
  // The crossing watcher ignores points closer than this to the rope's start, which is the base
  // pin: a point 1.9 away is dropped, one exactly 2 away is not.
  SetPinDistance(2);
}

void FreeTethline::SetPinPositionAndRotation(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (BaseIsActive()) {
    basePinRB->SetPositionAndRotation(position, rotation);
  } else {
    TethlinePoint::SetPinPositionAndRotation(position, rotation);
  }
}

void FreeTethline::Targeted(const engine::Vector3& position, TargetHole* targetHole) {
  if (!BaseIsActive()) {
    // Connecting the normal pin puts the base pin back on the rope layer, which undoes the lock
    // that the tutorial set-up may have placed on it.
    basePin->SetLayer(LayerOf(Constants::TethlineLayer));
    TethlinePoint::Targeted(position, targetHole);
    return;
  }
  // The state changes at once, while the pin is still on its way: IsFullyConnected() can be true
  // before the snap tween ends.
  _isBaseTargeted = true;
  const GameSettings& settings = *GameManager::Instance->settings;
  engine::Transform& base = basePin->GetTransform();
  const engine::Ref<FreeTethline> self = this;
  // The rope length is worked out again on each tween update, since the distance between the pins
  // changes as the base pin travels. The test of `self` covers a tween that outlives the rope.
  engine::Tweens::Move(base, position, settings.pinSnapTime).SetEase(settings.pinSnapEase).OnUpdate([self] {
    if (self) self->CalculateRopeLength();
  });
  engine::Tweens::Rotate(base, engine::Quaternion::identity, settings.pinSnapTime);
  basePinCollider->isTrigger = true;
  _baseTargetHole = targetHole;
  basePinRB->isKinematic = true;
}

// A partial call frees only the active pin, a full one both: the base pin here, then the normal
// pin through TethlinePoint at the end.
void FreeTethline::SetDeTargeted(bool fullDetargeted) {
  if (!fullDetargeted && !BaseIsActive()) {
    TethlinePoint::SetDeTargeted(false);
    return;
  }
  if (fullDetargeted) FixBasePinPosition();
  basePinCollider->isTrigger = false;
  // The hole is told before the reference to it is cleared; afterwards there would be nothing left
  // to call, and the overloads that match on the hole would no longer find the base pin.
  if (_baseTargetHole) _baseTargetHole->UpdateTargetHole(this);
  _isBaseTargeted = false;
  _baseTargetHole = nullptr;
  basePin->SetLayer(LayerOf(Constants::TethlineLayer));
  ChangePinRendLayer(Constants::DefaultLayer, fullDetargeted);
  if (fullDetargeted) TethlinePoint::SetDeTargeted(true);
}

void FreeTethline::FixBasePinPosition() {
  engine::Transform& base = basePin->GetTransform();
  engine::Tweens::Rotate(base, _defaultBasePinRotation, BaseFlyHomeTime);
  engine::Tweens::Move(base, _defaultBasePinPosition, BaseFlyHomeTime);
}

// _activePin has to be set first: BaseIsActive() reads it here, and so does SetDeTargeted(false)
// below, which would otherwise free the normal pin.
void FreeTethline::Selected(engine::GameObject* activePin) {
  _activePin = activePin;
  if (!BaseIsActive()) {
    TethlinePoint::Selected(activePin);
    return;
  }
  basePinRB->isKinematic = false;
  if (_isBaseTargeted) SetDeTargeted(false);
  PinUpEffect();
}

void FreeTethline::DeSelected() {
  TethlinePoint::DeSelected();
  // The question is whether the base pin sits in a hole, not which pin was let go. Releasing the
  // normal pin while the base pin is free therefore also makes the base pin kinematic and sends it
  // home.
  if (_isBaseTargeted) {
    StartFixingRopeLength(3.0f);
  } else {
    basePinRB->isKinematic = true;
    FixBasePinPosition();
  }
}

void FreeTethline::Reset() {
  _isBaseTargeted = false;
  if (_baseTargetHole) _baseTargetHole->UpdateTargetHole(this);
  _baseTargetHole = nullptr;
  // The full flag makes this reach both pins whichever one was active, and also lifts a tutorial
  // lock.
  ChangeLayer(Constants::TethlineLayer, true);
  TethlinePoint::Reset();
}

void FreeTethline::ChangeLayer(std::string_view layerName, bool fullDetargeted) {
  const int layer = LayerOf(layerName);
  if (fullDetargeted || BaseIsActive()) {
    basePin->SetLayer(layer);
    if (fullDetargeted) TethlinePoint::ChangeLayer(layerName, true);
    return;
  }
  TethlinePoint::ChangeLayer(layerName, false);
}

void FreeTethline::ChangeLayer(std::string_view layerName, TargetHole* targetHole, bool fullDetargeted) {
  // The null test keeps a call without a hole on the normal pin; a null hole would otherwise match
  // an unconnected base pin. The renderer sits on its own object, so its layer is set separately.
  if (targetHole != nullptr && targetHole == _baseTargetHole.Get()) {
    const int layer = LayerOf(layerName);
    basePin->SetLayer(layer);
    basePinRenderer->GetGameObject().SetLayer(layer);
    return;
  }
  // The normal pin: the pin object and the pin renderer's object.
  TethlinePoint::ChangeLayer(layerName, fullDetargeted);
}

void FreeTethline::ChangePinRendLayer(std::string_view layerName, bool fullDetargeted) {
  if (fullDetargeted || BaseIsActive()) {
    basePinRenderer->GetGameObject().SetLayer(LayerOf(layerName));
    if (fullDetargeted) TethlinePoint::ChangePinRendLayer(layerName, true);
    return;
  }
  TethlinePoint::ChangePinRendLayer(layerName, false);
}

void FreeTethline::ChangePinRendLayer(std::string_view layerName, TargetHole* targetHole) {
  if (targetHole != nullptr && targetHole == _baseTargetHole.Get()) {
    basePinRenderer->GetGameObject().SetLayer(LayerOf(layerName));
    return;
  }
  TethlinePoint::ChangePinRendLayer(layerName, targetHole);
}

void FreeTethline::ChangeTargetedPinPosition(float yPos, TargetHole* hole) {
  if (hole != nullptr && hole == _baseTargetHole.Get()) {
    engine::Tweens::MoveY(basePin->GetTransform(), yPos, BaseFlyHomeTime);
    return;
  }
  TethlinePoint::ChangeTargetedPinPosition(yPos, hole);
}

// The board lies in the XZ plane, so the second component of the result holds z.
engine::Vector2 FreeTethline::GetRopeStartPosition() const {
  const engine::Vector3 p = basePin->GetTransform().Position();
  return {p.x, p.z};
}

engine::Vector2 FreeTethline::GetRopeEndPosition() const { return TethlinePoint::GetRopeEndPosition(); }

}  // namespace tethline
