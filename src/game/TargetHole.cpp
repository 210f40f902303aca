/*
 * Decides which ropes a hole may take and keeps its stack of pins in order. The list
 * _targetedRopes, oldest first, is the state the rest follows from: free capacity, pin heights and
 * the number on the label are worked out from it again when a rope comes or goes. CanTargeted only
 * answers and ReceiveRope does not ask it, so the caller has to. A rope leaves through
 * UpdateTargetHole, which TethlinePoint calls when its pin is picked up again or the rope is
 * reset.
 */
#include "game/TargetHole.h"

#include <algorithm>

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "game/HoleCanvas.h"
#include "game/HoleRopeCountText.h"
#include "game/RopeManager.h"
#include "game/TethlinePoint.h"
#include "level/LevelManager.h"
#include "level/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "tutorial/TutorialManager.h"

namespace tethline {

void TargetHole::LevelGenerateInitialization(const LevelObjectInfo* info) {
  GameManager& hub = *GameManager::Instance;
  TutorialManager& tutorial = *hub.tutorialManager;
  static const std::vector<ColorType> none;
  const std::vector<ColorType>& colors = info && info->targetColors ? *info->targetColors : none;
  switch (TutorialManager::PlayerLevel()) {
    case Constants::PinSnapTutorialLevel: tutorial.PinSnapTutorialTargetHole = &GetGameObject(); break;
    case Constants::PinSnap2Pin1TargetTutorialLevel: tutorial.PinSnap2Rope1TargetTargetHole = &GetGameObject(); break;
    case Constants::StickTutorialLevel: tutorial.StickTargetHole = &GetGameObject(); break;
    case Constants::DifferentColorTutorialLevel:
      // A hole of that level without colours counts as "not Blue".
      if (!colors.empty() && colors.front() == ColorType::Blue) {
        tutorial.DifferentColorFirstTarget = &GetGameObject();
      } else {
        tutorial.DifferentColorSecondTarget = &GetGameObject();
      }
      break;
    case Constants::FreeRopeTutorialLevel:
      // The first hole built takes the first slot and the next one the second, so build order
      // decides which hole CanTargeted opens first.
      if (!tutorial.FreeRopeFirstTarget) {
        tutorial.FreeRopeFirstTarget = &GetGameObject();
      } else {
        tutorial.FreeRopeSecondTarget = &GetGameObject();
      }
      break;
    default: break;
  }
  _holeColors = colors;
  _targetedRopes.clear();
  holeCanvas->SetCircleColors(colors);
  // Without a record the capacity is one, but the colour list is then empty too and CanTargeted
  // refuses every rope.
  _canReceiveRopeCount = _defaultReceiveRopeCount = info ? info->canReceiveRopeCount : 1;

  engine::Camera* camera = engine::Camera::Main();
  const engine::Vector3 screen =
      camera ? camera->WorldToScreenPoint(holeCanvas->GetTransform().Position()) : engine::Vector3{0, 0, 0};
  if (engine::GameObject* label = hub.objectPool->SpawnFromPool(PoolTags::HoleCountText, screen, engine::Quaternion::identity)) {
    _holeRopeCountText = label->GetComponent<HoleRopeCountText>();
    // Reset does not give the label back itself; it is listed with the generator's objects under
    // its own pool tag instead.
    hub.levelManager->Generator().AddObject(*label, PoolTags::HoleCountText);
  }
  SetGetRopeText();
  targetedEffect->SetActive(false);
}

// Colour, free room and not being held here already are checked on every level; the tutorial cases
// after them can only narrow the answer.
bool TargetHole::CanTargeted(ColorType color, TethlinePoint* rope) const {
  if (std::find(_holeColors.begin(), _holeColors.end(), color) == _holeColors.end()) return false;
  if (_canReceiveRopeCount <= 0) return false;
  const engine::Ref<TethlinePoint> ref = rope;
  if (std::find(_targetedRopes.begin(), _targetedRopes.end(), ref) != _targetedRopes.end()) return false;
  if (TutorialManager::TutorialsClosed()) return true;
  GameManager& hub = *GameManager::Instance;
  switch (TutorialManager::PlayerLevel()) {
    case Constants::FreeRopeTutorialLevel:
      // Until a first rope is received only the first registered hole accepts; ReceiveRope then
      // sets FreeRopeTutorialEnd, which opens the other.
      return hub.tutorialManager->FreeRopeTutorialEnd || hub.tutorialManager->FreeRopeFirstTarget.Get() == &GetGameObject();
    case Constants::StickTutorialLevel: return hub.ropeManager->ControlPoles();
    default: return true;
  }
}

void TargetHole::ReceiveRope(TethlinePoint* rope) {
  const engine::Vector3 here = GetTransform().Position();
  rope->Targeted({here.x, TopYPosition, here.z}, this);
  _targetedRopes.emplace_back(rope);
  const int n = static_cast<int>(_targetedRopes.size());
  _canReceiveRopeCount = _defaultReceiveRopeCount - n;
  // Stops short of the newest rope, which stays pickable at the top. With three ropes the older
  // two go to -0.3 and 0.1, under the new pin at 0.5.
  for (int i = 0; i < n - 1; ++i) {
    TethlinePoint* earlier = _targetedRopes[static_cast<std::size_t>(i)].Get();
    if (earlier == nullptr) continue;
    earlier->ChangeLayer(Constants::DefaultLayer, this, false);
    // The ChangeLayer overload that takes a hole moves only the pin object, so the pin's renderer
    // gets its layer separately.
    earlier->ChangePinRendLayer(Constants::SpecialUILayer, this);
    earlier->ChangeTargetedPinPosition(StackHeight(i, n), this);
  }
  SetGetRopeText();
  targetedEffect->SetActive(false);

  GameManager& hub = *GameManager::Instance;
  TutorialManager& tutorial = *hub.tutorialManager;
  switch (TutorialManager::PlayerLevel()) {
    case Constants::PinSnap2Pin1TargetTutorialLevel: tutorial.Rope2Target1TutorialFirstEnd = true; break;
    case Constants::StickTutorialLevel: tutorial.StickTutorialFirstEnd = true; break;
    case Constants::DifferentColorTutorialLevel: tutorial.DifferentColorTutorialFirstEnd = true; break;
    case Constants::FreeRopeTutorialLevel: tutorial.FreeRopeTutorialEnd = true; break;
    default: break;
  }
  // An obstacle hint on show is closed by the first connection made with no obstacle collision
  // left.
  if (tutorial.Type() == TutorialManager::TutorialType::Obstacle && !hub.ropeManager->IsThereObstacleCollision()) {
    tutorial.SetTutorial(TutorialManager::TutorialType::None);
  }
}

// Takes a rope out and closes the gap it leaves. A rope that is not in the list removes nothing,
// and the recount then gives the same capacity as before.
void TargetHole::UpdateTargetHole(TethlinePoint* tethline) {
  const engine::Ref<TethlinePoint> ref = tethline;
  auto it = std::find(_targetedRopes.begin(), _targetedRopes.end(), ref);
  if (it != _targetedRopes.end()) _targetedRopes.erase(it);
  const int n = static_cast<int>(_targetedRopes.size());
  _canReceiveRopeCount = _defaultReceiveRopeCount - n;
  if (n > 0) {
    // The newest rope left becomes the pickable one, which undoes the layers ReceiveRope gave it
    // when it was covered.
    if (TethlinePoint* top = _targetedRopes.back().Get()) {
      top->ChangeLayer(Constants::TethlineLayer, this, false);
      top->ChangePinRendLayer(Constants::DefaultLayer, this);
    }
  }
  // Going from three ropes to two by lifting the top one, the others rise from -0.3 and 0.1 to 0.1
  // and 0.5.
  for (int i = 0; i < n; ++i) {
    if (TethlinePoint* rope = _targetedRopes[static_cast<std::size_t>(i)].Get()) {
      rope->ChangeTargetedPinPosition(StackHeight(i, n), this);
    }
  }
  SetGetRopeText();
}

HoleRopeCountText* TargetHole::CountText() const { return _holeRopeCountText.Get(); }

void TargetHole::OpenTargetedEffect(bool state, ColorType) { targetedEffect->SetActive(state); }

void TargetHole::SetGetRopeText() {
  if (_holeRopeCountText) _holeRopeCountText->SetCount(_canReceiveRopeCount);
}

// The rope list is left alone until the next LevelGenerateInitialization clears it, so a rope
// reset after its hole can still take itself out through UpdateTargetHole.
void TargetHole::Reset() {
  _holeColors.clear();
  if (holeCanvas) holeCanvas->Reset();
}

}  // namespace tethline
