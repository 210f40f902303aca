/*
 * Spawns a hole's ropes at level build, places and colours them, and hands their pins to the
 * tutorial on its levels. The copied level record drives this: sourceColors gives the number,
 * order and colours of the ropes. The list filled here is what Reset later returns to the pool, so
 * the hole answers for its ropes from one build to the next Reset.
 */
#include "game/SourceHole.h"

#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "game/HoleCanvas.h"
#include "game/TethlinePoint.h"
#include "level/ObjectPool.h"
#include "platform/scene/GameObject.h"
#include "tutorial/TutorialManager.h"

namespace tethline {

// An odd count has a middle rope at 0, an even one straddles it: n = 3 gives 30, 0, -30 and n = 4
// gives 45, 15, -15, -45.
int SourceHole::FanAngle(int i, int n) { return n % 2 == 1 ? ((n - 1) / 2) * 30 - 30 * i : (n / 2) * 30 - 15 - 30 * i; }

void SourceHole::LevelGenerateInitialization(const LevelObjectInfo* info) {
  if (info != nullptr) {
    _info = *info;  // into what the last board left, so no allocation
  } else {
    _info = LevelObjectInfo{};
  }
  _tethlines.clear();
  SpawnRopes();
  SetRopeCountText();
}

void SourceHole::SpawnRopes() {
  GameManager& hub = *GameManager::Instance;
  static const std::vector<ColorType> none;
  const std::vector<ColorType>& colors = _info.sourceColors ? *_info.sourceColors : none;
  const int n = static_cast<int>(colors.size());
  const int level = TutorialManager::PlayerLevel();
  for (int i = 0; i < n; ++i) {
    engine::GameObject* object =
        hub.objectPool->SpawnFromPool(PoolTags::TethlinePoint, GetTransform().Position(), engine::Quaternion::identity);
    if (object == nullptr) continue;
    // Parent and rotation come before rope.Initialize, which records the pin's world pose as its
    // home and looks for the GameController among the parents.
    object->GetTransform().SetParent(&GetTransform(), true);
    object->GetTransform().SetRotation(engine::Quaternion::Euler(0, static_cast<float>(FanAngle(i, n) + 180), 0));
    _tethlines.emplace_back(object->GetComponent<TethlinePoint>());
    TethlinePoint& rope = *_tethlines.back();
    const ColorType c = colors[static_cast<std::size_t>(i)];
    rope.Initialize(hub.settings->GetMaterial(c), hub.settings->GetDarkMaterial(c), hub.settings->GetPinMaterial(c), c,
                    this);
    if (TutorialManager::TutorialsClosed()) continue;
    TutorialManager& tutorial = *hub.tutorialManager;
    if (level == Constants::PinSnap2Pin1TargetTutorialLevel) {
      if (!tutorial.PinSnap2Rope1TargetFirstPin) {
        tutorial.PinSnap2Rope1TargetFirstPin = rope.GetActivePin();
      } else {
        tutorial.PinSnap2Rope1TargetSecondPin = rope.GetActivePin();
        // Has to follow Initialize, which puts the pin's remembered layer back and would undo this
        // change.
        rope.ChangeLayer(Constants::DefaultLayer, false);
      }
    } else if (level == Constants::StickTutorialLevel) {
      if (i == 1) {
        tutorial.StickSecondPin = _tethlines[1]->GetActivePin();
        _tethlines[1]->ChangeLayer(Constants::DefaultLayer, false);
      } else if (i == 0) {
        tutorial.StickFirstPin = _tethlines[0]->GetActivePin();
      }
    }
  }
}

void SourceHole::SetRopeCountText() {
  // Walks the ropes and shows nothing: the source hole has no count of its own on screen.
  for (const auto& rope : _tethlines) (void)rope;
}

void SourceHole::SetSourceHoleColor() {
  if (_info.sourceColors) holeCanvas->SetCircleColors(*_info.sourceColors);
}

void SourceHole::Reset() {
  if (holeCanvas) holeCanvas->Reset();
  ObjectPool& pool = *GameManager::Instance->objectPool;
  for (const auto& rope : _tethlines) {
    if (rope) pool.DestroyToPool(PoolTags::TethlinePoint, rope->GetGameObject());
  }
  _tethlines.clear();
}

}  // namespace tethline
