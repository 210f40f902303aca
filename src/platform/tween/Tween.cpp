/*
 * Passes each call on a tween handle to the record that the manager keeps for it. The handle holds
 * only a slot and a serial, looked up afresh on every call, so no pointer to a record outlives a
 * call. Setters return the handle by value for chaining and change nothing when the lookup fails.
 */
#include "platform/tween/Tween.h"

#include <utility>

#include "platform/core/Object.h"
#include "platform/tween/TweenManager.h"

namespace engine {

// Uses Current rather than Get, so a call on a handle never creates a manager.
template <class F>
void Tween::WithRecord(F&& f) const {
  TweenManager* manager = TweenManager::Current();
  if (manager == nullptr) return;
  if (auto* record = manager->Find(_slot, _serial)) f(*manager, *record);
}

Tween Tween::SetEase(Ease ease) const {
  WithRecord([&](TweenManager&, auto& r) { r.ease = ease; });
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  // The comparison also turns NaN into no delay.
  WithRecord([&](TweenManager&, auto& r) { r.delay = seconds > 0.0f ? seconds : 0.0; });
  return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
  WithRecord([&](TweenManager&, auto& r) {
    r.loops = count < 0 ? -1 : (count < 1 ? 1 : count);  // 0 plays once, like 1
    r.loopType = type;
  });
  return *this;
}

Tween Tween::SetUpdate(bool unscaledTime) const {
  WithRecord([&](TweenManager&, auto& r) { r.unscaled = unscaledTime; });
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> callback) const {
  // There is one callback per tween; a second call replaces the first.
  WithRecord([&](TweenManager&, auto& r) { r.onUpdate = std::move(callback); });
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  WithRecord([&](TweenManager&, auto& r) { r.onComplete = std::move(callback); });
  return *this;
}

Tween Tween::SetTarget(const Object& target) const {
  WithRecord([&](TweenManager&, auto& r) {
    // The id tells this object from a later one at the same address, and the tween also ends once
    // this object is destroyed.
    r.targetKey = &target;
    r.targetId = target.GetInstanceId();
  });
  return *this;
}

Tween Tween::SetTarget(const void* key) const {
  WithRecord([&](TweenManager&, auto& r) {
    r.targetKey = key;
    // A plain key has no lifetime, so any earlier target's id is cleared and no longer ends the
    // tween.
    r.targetId = {};
  });
  return *this;
}

void Tween::Kill() const {
  WithRecord([](TweenManager& manager, auto& r) { manager.End(r); });
}

bool Tween::IsActive() const {
  const TweenManager* manager = TweenManager::Current();
  return manager != nullptr && manager->Find(_slot, _serial) != nullptr;
}

float Tween::Duration() const {
  const TweenManager* manager = TweenManager::Current();
  const auto* record = manager != nullptr ? manager->Find(_slot, _serial) : nullptr;
  return record != nullptr ? static_cast<float>(record->duration) : 0.0f;
}

}  // namespace engine
