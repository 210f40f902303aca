#pragma once
// A scene object: a name, a layer, an active switch, a Transform and any number of components.
// Objects are made by a Scene (CreateObject, Instantiate) and live until destroyed; hold them
// as Ref<GameObject> (a destroyed object then tests as missing).

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  ~GameObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  // Activating runs the Awake of components that have not had it; deactivating stops the
  // routines of this object and of its children.
  void SetActive(bool active);

  Transform& GetTransform() const { return *_transform; }
  Scene& GetScene() const { return *_scene; }

  // Adds a component made from the arguments. Its Awake runs now if the object is active
  // (later, at first activation, otherwise; after the whole tree is built inside Instantiate).
  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(!std::is_same_v<T, Transform>, "every object already has its Transform");
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  // The first component of type T (any class or interface) on this object, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  // This object first, then its ancestors. Inactive objects are passed over unless asked for.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = _transform; t != nullptr; t = t->Parent()) {
      const GameObject& o = t->GetGameObject();
      if (!includeInactive && !o.ActiveInHierarchy()) continue;
      if (T* found = o.GetComponent<T>()) return found;
    }
    return nullptr;
  }
  // This object first, then its children depth first in sibling order. Inactive objects (and
  // so everything below them) are passed over unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (int i = 0; i < _transform->ChildCount(); ++i) {
      if (T* found = _transform->GetChild(i)->GetGameObject().GetComponentInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    GetComponents(out);
    for (int i = 0; i < _transform->ChildCount(); ++i) {
      _transform->GetChild(i)->GetGameObject().GetComponentsInChildren(out, includeInactive);
    }
  }

  int ComponentCount() const { return static_cast<int>(_components.size()); }

 private:
  friend class Scene;
  friend class Transform;

  GameObject(Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);

  std::string _name;
  Scene* _scene;
  Transform* _transform = nullptr;
  std::vector<std::unique_ptr<Component>> _components;  // the Transform first
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _destroyRequested = false;
  bool _destroyed = false;
};

}  // namespace engine
