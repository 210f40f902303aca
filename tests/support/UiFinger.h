#pragma once
// Test support: the game scene's interface elements by their place in the layout, and a finger
// that taps them where they are on the screen (a pointer press for one frame, the release the
// next), so presses go through the event system as a player's do.

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace tethline::testing {

// The object at a path of names in the active scene (Scene::FindByPath):
// "Canvas/StartUI/StartButton". Throws std::runtime_error naming the path when something on it
// is missing.
inline engine::GameObject& UiObject(std::string_view path) {
  engine::Scene* scene = engine::Scene::Active();
  engine::GameObject* object = scene != nullptr ? scene->FindByPath(path) : nullptr;
  if (object == nullptr) throw std::runtime_error("No interface object at " + std::string(path));
  return *object;
}

// The component T on the object at `path`; throws when there is none.
template <class T>
T& Ui(std::string_view path) {
  T* component = UiObject(path).GetComponent<T>();
  if (component == nullptr) throw std::runtime_error("No such component at " + std::string(path));
  return *component;
}

// The centre of an element's rect on the screen, in pixels (y up).
inline engine::Vector2 ScreenCentre(const engine::GameObject& element) {
  return element.GetComponent<engine::RectTransform>()->ScreenRect().Center();
}

inline void TapAt(engine::Engine& engine, engine::Vector2 point, float frameSeconds = 1.0f / 30.0f) {
  engine::Input::PressPointer(point);
  engine.RunFrame(frameSeconds);
  engine::Input::ReleasePointer(point);
  engine.RunFrame(frameSeconds);
}

inline void Tap(engine::Engine& engine, std::string_view path) { TapAt(engine, ScreenCentre(UiObject(path))); }

// A key held for one frame, then let go.
inline void PressKeyOnce(engine::Engine& engine, engine::KeyCode key) {
  engine::Input::PressKey(key);
  engine.RunFrame();
  engine::Input::ReleaseKey(key);
}

}  // namespace tethline::testing
