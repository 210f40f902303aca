/*
 * Keeps each object's cached active state in step with its own switch and those of its ancestors,
 * and tells the scene when that state flips.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Scene.h"

namespace engine {

int detail::NextComponentTypeId() {
  static int next = 0;
  return next++;
}

GameObject::GameObject(Scene& scene, std::string name) : _name(std::move(name)), _scene(&scene) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  const Transform* parent = _transform->Parent();
  const bool wasActive = _activeInHierarchy;
  // The whole subtree is refreshed before the scene is told, because its Awake pass and routine
  // sweep read these flags.
  RefreshActiveInHierarchy(parent == nullptr || parent->GetGameObject().ActiveInHierarchy());
  if (!wasActive && _activeInHierarchy) _scene->OnActivated(*this);
  if (wasActive && !_activeInHierarchy) _scene->OnDeactivated();
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  _activeInHierarchy = parentActive && _activeSelf;
  for (Transform* child : _transform->_children) {
    child->GetGameObject().RefreshActiveInHierarchy(_activeInHierarchy);
  }
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  component->_gameObject = this;
  Component& ref = *component;
  _components.push_back(std::move(component));
  // Comes last: Register may run Awake at once, which needs the owner pointer.
  _scene->Register(ref);
}

}  // namespace engine
