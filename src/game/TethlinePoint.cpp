/*
 * Runs one pooled rope and its pin through a level: made ready at build, lifted by Selected, then
 * either held by a hole through Targeted or flown home by DeSelected. _isTargeted and _targetHole
 * record which hole has the pin, and SetDeTargeted or Reset tells that hole when the rope leaves.
 * Tweens move the pin while the rope's rest length is adjusted to follow it. Beside this,
 * CheckMaterial turns collision states into the red look and a timer that makes the player drop a
 * rope that stays red. The Initialize without arguments has to run first, since each later lending
 * restores what it remembered.
 */
#include "game/TethlinePoint.h"

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "game/GameController.h"
#include "game/RopeManager.h"
#include "game/SourceHole.h"
#include "game/TargetHole.h"
#include "platform/loop/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/rope/RopeActor.h"
#include "platform/rope/RopeCursor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tweens.h"
#include "save/DataManager.h"
#include "tutorial/TutorialManager.h"

namespace tethline {
namespace {

constexpr float PinHeightAtHome = 0.04f;
constexpr float PinDistanceFromHole = 1.03f;
constexpr float DefaultRopeLength = 2.04f;
constexpr float LiftedPinHeight = 0.6f;
constexpr float LiftedPinScale = 1.2f;
constexpr float FlyHomeTime = 0.2f;
constexpr float RedRopeSeconds = 3.0f;
constexpr float SlackDrawIn = 0.006f;  // share of its measured length a loose rope draws in per pass
constexpr std::uint32_t CollidesWithNothing = 0;
constexpr std::uint32_t CollidesWithEverything = 0xFFFF;

}  // namespace

int TethlinePoint::LayerOf(std::string_view layerName) { return engine::Layers::NameToLayer(layerName); }

// Sets the rope up for one lending. The caller must already have parented and turned it, because
// the pin's home is stored as a world pose.
void TethlinePoint::Initialize(std::shared_ptr<engine::Material> ropeMaterial,
                               std::shared_ptr<engine::Material> ropeDarkMaterial,
                               std::shared_ptr<engine::Material> pinMaterial, ColorType color, SourceHole* sourceHole) {
  // Comes first: it restores the pin's pose and layer, so the tutorial's layer change and the home
  // position set further down would be lost if it ran later.
  StartAsMade();
  GameManager& hub = *GameManager::Instance;
  if (!TutorialManager::TutorialsClosed()) {
    const int level = TutorialManager::PlayerLevel();
    if (level == Constants::DifferentColorTutorialLevel && color == ColorType::Blue) {
      hub.tutorialManager->DifferentColorFirstPin = pin;
    } else if (level == Constants::DifferentColorTutorialLevel) {
      hub.tutorialManager->DifferentColorSecondPin = pin;
      ChangeLayer(Constants::DefaultLayer, false);
    } else if (level == Constants::PinSnapTutorialLevel) {
      hub.tutorialManager->PinSnapPin = pin;
    }
  }
  _sourceHole = sourceHole;
  pinRB->isKinematic = true;
  ballTransform->SetPosition(baseAttachTransform->Position() + engine::Vector3(0, 0.2f, 0));
  _ropeColorType = color;
  SetUpRopeColor(std::move(ropeMaterial), std::move(ropeDarkMaterial));
  engine::Transform& pinTransform = pin->GetTransform();
  if (PinStartsAhead()) {
    pinTransform.SetPosition(GetTransform().Position() + GetTransform().Forward() * 1.5f);
  } else {
    pinTransform.SetLocalPosition({0, PinHeightAtHome, PinDistanceFromHole});
  }
  _defaultRopeLength = DefaultRopeLength;
  // FixPinPosition flies the pin back to this pose, so it is read only after the pin has been put
  // in its starting place.
  _defaultPinPosition = pinTransform.Position();
  _defaultPinRotation = pinTransform.Rotation();
  pinRenderer->SetMaterial(std::move(pinMaterial));
  StartFixingRopeLength(1.0f);
  // A rope with no GameController among its parents is simply not registered.
  if (auto* controller = GetGameObject().GetComponentInParent<GameController>()) controller->ControlObject(GetGameObject());
  _pinSnapEase = hub.settings->pinSnapEase;
  _pinSnapTime = hub.settings->pinSnapTime;
  _sourceDistance = 0.6f;
  _pinDistance = 1.0f;
}

// Remembers the state that StartAsMade restores, so it must run while the pin, length and
// collision mask are still untouched by play.
void TethlinePoint::Initialize() {
  _pinAsMade.Remember(*pin, *pinRenderer, *pinCollider);
  _ropeLengthAsMade = rope->RestLength();
  _ropeMaskAsMade = rope->collisionFilterMask;
}

// The pose is kept in local values, so it holds wherever the next hole places and turns the rope.
void TethlinePoint::PinAsMade::Remember(const engine::GameObject& pinObject, const engine::Renderer& renderer,
                                        const engine::Collider& collider) {
  const engine::Transform& t = pinObject.GetTransform();
  localPosition = t.LocalPosition();
  localRotation = t.LocalRotation();
  localScale = t.LocalScale();
  layer = pinObject.Layer();
  rendererLayer = renderer.GetGameObject().Layer();
  trigger = collider.isTrigger;
}

void TethlinePoint::PinAsMade::Restore(engine::GameObject& pinObject, engine::Renderer& renderer,
                                       engine::Collider& collider) const {
  engine::Transform& t = pinObject.GetTransform();
  t.SetLocalPosition(localPosition);
  t.SetLocalRotation(localRotation);
  t.SetLocalScale(localScale);
  pinObject.SetLayer(layer);
  renderer.GetGameObject().SetLayer(rendererLayer);
  collider.isTrigger = trigger;
}

void TethlinePoint::StartAsMade() {
  // Before the restore, as a tween still running would go on to overwrite the restored pose, scale
  // and length.
  StopTweens();
  _pinAsMade.Restore(*pin, *pinRenderer, *pinCollider);
  // FixPinPosition clears this mask and sets it back only when the flight completes, so a lending
  // that ended in mid-flight may have left it at zero.
  rope->collisionFilterMask = _ropeMaskAsMade;
  // Out of its solver since it came back (Reset), the rope joins the board's solver laid out
  // afresh at this length, as a new copy does: a length kept from its last lending would lie
  // beside its hole as a loop, which the length loop below would measure and keep.
  cursor->ChangeLength(_ropeLengthAsMade);
  _activePin = nullptr;
  _collided = false;
  _obstacleCollided = false;
  _collisionCheck = false;
  _touchRopeParticleCount = 0;
}

void TethlinePoint::StopTweens() {
  engine::Tweens::Kill(pin->GetTransform());
  engine::Tweens::Kill(*rope);  // the rest-length tween of a pin flying home
}

void TethlinePoint::StartFixingRopeLength(float time) { StartRoutine(FixTheRopeLength(time)); }

void TethlinePoint::SetUpRopeColor(std::shared_ptr<engine::Material> ropeMaterial,
                                   std::shared_ptr<engine::Material> darkRopeMaterial) {
  ropeMesh->SetMaterial(ropeMaterial);
  _defaultMaterial = std::move(ropeMaterial);
  _defaultDarkMaterial = std::move(darkRopeMaterial);
}

void TethlinePoint::CalculateRopeLength() {
  // Out of the hand a rope draws in what it does not need: each pass gives it a rest length a
  // little short of what it measures, so a rope left in the curved trail of a quick drag tightens
  // between its ends and round the poles it wraps, instead of paying out into slack.
  const GameManager* hub = GameManager::Instance.Get();
  // While there is no hub or no rope manager the rope counts as not held and is drawn in.
  const bool held = hub != nullptr && hub->ropeManager && hub->ropeManager->GetCurrentRope() == this;
  const float length = rope->CalculateLength() * (held ? 1.0f : 1.0f - SlackDrawIn);
  // Stops the drawing in for short ropes. A loose rope measuring 2.5 is set to 2.485, but one
  // measuring 1.91 would get about 1.899 and keeps the length it has.
  if (length > 1.9f) cursor->ChangeLength(length);
}

// Repeats the length correction once per physics step until the time has run out. The test comes
// after the pass, so even a time of 0 gives one correction.
engine::Task<> TethlinePoint::FixTheRopeLength(float time) {
  float timer = 0;
  for (;;) {
    CalculateRopeLength();
    timer += engine::Time::DeltaTime();
    co_await engine::NextPhysicsStep();
    if (!(timer < time)) break;
  }
}

// Sends the pin home with three tweens of equal length: turn, move and rest length. The rope
// collides with nothing on the way, so poles and obstacles cannot catch it, and the mask is opened
// again on arrival.
void TethlinePoint::FixPinPosition() {
  rope->collisionFilterMask = CollidesWithNothing;
  engine::Transform& pinTransform = pin->GetTransform();
  engine::Tweens::Rotate(pinTransform, _defaultPinRotation, FlyHomeTime);
  // The callbacks hold Refs to the actor and the cursor and test them, since either may be gone by
  // the time a tween calls back.
  const engine::Ref<engine::RopeActor> actor = rope;
  engine::Tweens::Move(pinTransform, _defaultPinPosition, FlyHomeTime).OnComplete([actor] {
    if (actor) actor->collisionFilterMask = CollidesWithEverything;
  });
  const engine::Ref<engine::RopeCursor> ropeCursor = cursor;
  // A rope measuring 3.5 is wound in from 3.5 to 2.04 during the flight. The tween is tied to the
  // rope by SetTarget, which is how StopTweens finds it.
  engine::Tweens::Float(rope->CalculateLength(), _defaultRopeLength, FlyHomeTime, [ropeCursor](float length) {
    if (ropeCursor) ropeCursor->ChangeLength(length);
  }).SetTarget(*rope);
}

void TethlinePoint::PinUpEffect() {
  engine::Transform& active = _activePin->GetTransform();
  engine::Tweens::MoveY(active, LiftedPinHeight, _pinSnapTime);
  engine::Tweens::Scale(active, LiftedPinScale, _pinSnapTime);
}

// Needs the active pin that Selected sets; StartAsMade clears it, so Selected has to come before
// Targeted or DeSelected in each lending.
void TethlinePoint::FixPinScale() {
  engine::Tweens::Scale(_activePin->GetTransform(), 1.0f, _pinSnapTime).SetEase(_pinSnapEase);
}

// Picks the pin up. The active pin is set before PinUpEffect, which lifts it, and a pin taken out
// of a hole is released without the flight home because the player now holds it.
void TethlinePoint::Selected(engine::GameObject* activePin) {
  pinRB->isKinematic = false;
  _activePin = activePin;
  if (_isTargeted) SetDeTargeted(false);
  PinUpEffect();
}

// Ends a hold in one of two ways. If Targeted has already run, the pin stays in its hole and only
// the rope's length is corrected for three more seconds; otherwise the pin is frozen, scaled back
// and flown home.
void TethlinePoint::DeSelected() {
  if (_coroutineStarted) StopRoutine(_coroutine);
  if (_isTargeted) {
    StartFixingRopeLength(3.0f);
    return;
  }
  pinRB->isKinematic = true;
  FixPinScale();
  FixPinPosition();
}

// Snaps the pin into a hole. The rope's length is measured again at each tween update, so it
// follows the pin instead of keeping the length it had in the hand.
void TethlinePoint::Targeted(const engine::Vector3& position, TargetHole* targetHole) {
  _isTargeted = true;
  engine::Transform& pinTransform = pin->GetTransform();
  const engine::Ref<TethlinePoint> self = this;
  engine::Tweens::Move(pinTransform, position, _pinSnapTime).SetEase(_pinSnapEase).OnUpdate([self] {
    if (self) self->CalculateRopeLength();
  });
  engine::Tweens::Rotate(pinTransform, engine::Quaternion::identity, _pinSnapTime);
  // As a trigger the resting pin no longer pushes other bodies; SetDeTargeted makes it solid
  // again.
  pinCollider->isTrigger = true;
  _targetHole = targetHole;
  pinRB->isKinematic = true;
  if (_sourceHole) _sourceHole->SetRopeCountText();
  FixPinScale();
}

// Takes the pin out of its hole, with the flight home only when fullDetargeted is set. The hole is
// told before _targetHole is cleared, or the rope would stay in its stack and use up capacity.
void TethlinePoint::SetDeTargeted(bool fullDetargeted) {
  if (fullDetargeted) FixPinPosition();
  pinCollider->isTrigger = false;
  if (_targetHole) _targetHole->UpdateTargetHole(this);
  _isTargeted = false;
  _targetHole = nullptr;
  if (_sourceHole) _sourceHole->SetRopeCountText();
  ChangeLayer(Constants::TethlineLayer, fullDetargeted);
  ChangePinRendLayer(Constants::DefaultLayer, fullDetargeted);
}

void TethlinePoint::CheckMaterial(bool collision, bool obstacleCollision) {
  const bool red = collision || obstacleCollision;
  // Only a change between red and normal goes on, so repeated calls with the same result neither
  // restart the timer nor pulse again.
  if (red == _collisionCheck) return;
  // Read before the stored flag is overwritten below, so the pulse marks a new obstacle contact
  // only.
  if (obstacleCollision && !_obstacleCollided) engine::Haptics::Play(engine::HapticPattern::Heavy);
  _collided = collision;
  _obstacleCollided = obstacleCollision;
  _collisionCheck = red;
  ropeMesh->SetMaterial(red ? GameManager::Instance->settings->GetMaterial(ColorType::Red) : _defaultMaterial);
  // Each change ends the earlier timer: a rope back to normal is no longer counted, and one that
  // turns red again gets the full three seconds.
  if (_coroutineStarted) StopRoutine(_coroutine);
  if (red) {
    _coroutine = StartRoutine(RedRopeControl());
    _coroutineStarted = true;
  }
  if (obstacleCollision && !GameManager::Instance->dataManager->GameData().obstacleTutorialEnd) {
    GameManager::Instance->tutorialManager->SetTutorial(TutorialManager::TutorialType::Obstacle);
  }
}

engine::Task<> TethlinePoint::RedRopeControl() {
  co_await engine::WaitSeconds(RedRopeSeconds);
  RopeManager& ropeManager = *GameManager::Instance->ropeManager;
  // After the wait the rope is dropped only if it is still red and still the one in the player's
  // hand.
  if (_collisionCheck && ropeManager.GetCurrentRope() == this) ropeManager.DeselectRope();
}

// The flag stays set after a timer has ended, so the scheduler is asked as well.
bool TethlinePoint::IsRedRoutineRunning() const {
  engine::Scheduler* scheduler = engine::Scheduler::Current();
  return _coroutineStarted && scheduler != nullptr && scheduler->IsRoutineRunning(_coroutine);
}

// Darkens whichever look the rope has now, red or its own colour; FixRopeColor takes the warning
// off again.
void TethlinePoint::RopeCutWarning() {
  ropeMesh->SetMaterial(_collisionCheck ? GameManager::Instance->settings->GetDarkMaterial(ColorType::Red)
                                        : _defaultDarkMaterial);
}

// Clearing _collisionCheck lets CheckMaterial past its early return, so a rope with a stored
// collision is painted red again and its timer starts anew. The stored obstacle flag keeps this
// from pulsing a second time.
void TethlinePoint::FixRopeColor() {
  ropeMesh->SetMaterial(_defaultMaterial);
  _collisionCheck = false;
  CheckMaterial(_collided, _obstacleCollided);
}

// Moves the pin and its renderer together and ignores the flag. The overload taking a hole moves
// the pin alone, so a stacked pin can be drawn on one layer and picked on another.
void TethlinePoint::ChangeLayer(std::string_view layerName, bool) {
  const int layer = LayerOf(layerName);
  pin->SetLayer(layer);
  pinRenderer->GetGameObject().SetLayer(layer);
}

void TethlinePoint::ChangeLayer(std::string_view layerName, TargetHole*, bool) { pin->SetLayer(LayerOf(layerName)); }

void TethlinePoint::ChangePinRendLayer(std::string_view layerName, bool) {
  pinRenderer->GetGameObject().SetLayer(LayerOf(layerName));
}

void TethlinePoint::ChangePinRendLayer(std::string_view layerName, TargetHole*) {
  pinRenderer->GetGameObject().SetLayer(LayerOf(layerName));
}

void TethlinePoint::ChangeTargetedPinPosition(float yPos, TargetHole*) {
  engine::Tweens::MoveY(pin->GetTransform(), yPos, _pinSnapTime);
}

// Ends the lending. The hole is told while _targetHole still points to it, and tweens are stopped
// so that none moves the pin or changes the rope length in the pool.
void TethlinePoint::Reset() {
  _isTargeted = false;
  if (_targetHole) _targetHole->UpdateTargetHole(this);
  _targetHole = nullptr;
  _ropeColorType = ColorType::None;
  ChangeLayer(Constants::TethlineLayer, true);
  StopTweens();
  rope->LeaveSolver();  // its particles go with this lending
}

void TethlinePoint::PrepareToGame() { FixPinPosition(); }

engine::GameObject* TethlinePoint::Pin() const { return pin.Get(); }
void TethlinePoint::SetPin(engine::GameObject* pinObject) { pin = pinObject; }

engine::RopeActor* TethlinePoint::GetRope() const { return rope.Get(); }

// Until Selected has set an active pin, as just after Initialize, this gives the rope's own pin.
engine::GameObject* TethlinePoint::GetActivePin() const { return _activePin ? _activePin.Get() : pin.Get(); }

TargetHole* TethlinePoint::GetTargetHole() const { return _targetHole.Get(); }

// The board lies in the x-z plane, so world z becomes the y of the 2D point: (1, 0.5, 3) gives (1,
// 3).
engine::Vector2 TethlinePoint::GetRopeStartPosition() const {
  const engine::Vector3 p = GetTransform().Position();
  return {p.x, p.z};
}

engine::Vector2 TethlinePoint::GetRopeEndPosition() const {
  const engine::Vector3 p = pin->GetTransform().Position();
  return {p.x, p.z};
}

// Goes through the rigidbody rather than the transform, so the physics body itself takes the new
// pose.
void TethlinePoint::SetPinPositionAndRotation(const engine::Vector3& position, const engine::Quaternion& rotation) {
  pinRB->SetPositionAndRotation(position, rotation);
}

}  // namespace tethline
