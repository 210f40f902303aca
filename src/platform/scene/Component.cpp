/*
 * Connects a component to its object, to the scene's loop and to the scheduler. Calls that reach
 * the object or the scene go through _gameObject, so the component must be attached first.
 * Enabling and the base update hooks only raise _startsDue or _callListsDirty; the scene reads
 * those flags in a later phase.
 */
#include "platform/scene/Component.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

const std::string& Component::Name() const { return _gameObject->Name(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  if (enabled) _gameObject->GetScene()._startsDue = true;
}

bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject->ActiveInHierarchy(); }

// The base body runs when a class has no override, and this one call sets the flag that keeps the
// component out of later rounds. An override that calls it would stop its own updates.
void Component::Update() {
  _noUpdate = true;
  _gameObject->GetScene()._callListsDirty = true;
}

void Component::FixedUpdate() {
  _noFixedUpdate = true;
  _gameObject->GetScene()._callListsDirty = true;
}

RoutineHandle Component::StartRoutine(Task<> routine) {
  Scheduler* scheduler = Scheduler::Current();
  if (scheduler == nullptr) {
    Log::Error("A routine was started with no engine loop running.");
    return {};
  }
  // The id ties the routine to this component: Scene::OnDeactivated looks owners up by it.
  return scheduler->StartRoutine(std::move(routine), GetInstanceId());
}

bool Component::StopRoutine(RoutineHandle routine) {
  Scheduler* scheduler = Scheduler::Current();
  return scheduler != nullptr && scheduler->StopRoutine(routine);
}

void Component::RegisterInvokable(std::string method, std::function<void()> call) {
  for (auto& entry : _invokables) {
    if (entry.first == method) {
      entry.second = std::move(call);
      return;
    }
  }
  _invokables.emplace_back(std::move(method), std::move(call));
}

namespace {
// Bound to the component through its first parameter: dropped if the component goes first.
Task<> CallAfter(Component&, float delay, std::function<void()> call) {
  co_await WaitSeconds(delay);
  call();
}
}  // namespace

void Component::Invoke(std::string_view method, float delay) {
  for (const auto& entry : _invokables) {
    if (entry.first == method) {
      // The stored function is copied, so registering the name again leaves a waiting call
      // unchanged.
      CallAfter(*this, delay, entry.second);
      return;
    }
  }
  Log::Warning("Trying to Invoke method: " + Name() + "." + std::string(method) + " couldn't be called.");
}

}  // namespace engine
