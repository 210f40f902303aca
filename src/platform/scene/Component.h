#pragma once
// A piece of behaviour or data on a scene object. The loop calls the lifecycle hooks below; a
// component overrides the ones it needs. Components are made with GameObject::AddComponent and
// belong to their object.
//
// Lifecycle, in order:
//   Awake()        once, when the object is first active in the hierarchy (at creation if it is)
//   Start()        once, before the first physics step or frame update after Awake, while enabled
//   FixedUpdate()  every physics step, while enabled and active in the hierarchy
//   Update()       every frame, likewise
//   OnDestroy()    once, when destroyed, if Awake ran
// An exception from a hook is logged and ends that call only.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/tasks/Scheduler.h"

namespace engine {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
 public:
  ~Component() override;

  GameObject& GetGameObject() const { return *_gameObject; }
  Transform& GetTransform() const;
  const std::string& Name() const;  // the object's name

  bool IsEnabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Timed routines: stoppable procedures that end when the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Task<> routine);
  bool StopRoutine(RoutineHandle routine);  // false when it had ended already

  // Calls the operation registered under `method` after `delay` seconds of game time, on the frame
  // loop, unless the component is destroyed first. An unknown name logs a warning.
  void Invoke(std::string_view method, float delay);

 protected:
  Component() = default;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update();       // these two, when not overridden, tell the scene to stop calling
  virtual void FixedUpdate();  // them
  virtual void OnDestroy() {}

  // Makes an operation callable by name through Invoke.
  void RegisterInvokable(std::string method, std::function<void()> call);

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* _gameObject = nullptr;
  std::vector<std::pair<std::string, std::function<void()>>> _invokables;
  int _typeId = -1;      // dense id of the most derived class, for GameObject's lookups
  int _sceneIndex = -1;  // place in the scene's update list
  bool _enabled = true;
  bool _awakened = false;
  bool _started = false;
  bool _destroyRequested = false;
  bool _noUpdate = false;       // Update or FixedUpdate is not overridden: found at its first call
  bool _noFixedUpdate = false;
};

}  // namespace engine
