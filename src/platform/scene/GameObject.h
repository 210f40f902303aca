#pragma once
// A scene object: a name, a layer, an active switch, a Transform and any number of components.
// Objects are made by a Scene (CreateObject, Instantiate) and live until destroyed; hold them
// as Ref<GameObject> (a destroyed object then tests as missing).

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace engine {

class Scene;

namespace detail {
// Component lookups by type run on every level build and every touch, so the answer of a
// dynamic_cast from a component's most derived class to T is remembered: within a complete object
// of one class, the place of each base is fixed. Ids are dense, handed out at first use. The scene
// graph is used from one thread.
int NextComponentTypeId();
template <class T>
int ComponentTypeId() {
  static const int id = NextComponentTypeId();
  return id;
}
template <class T>
struct ComponentCasts {
  static constexpr std::ptrdiff_t Unknown = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t Fails = PTRDIFF_MAX;
  static inline std::vector<std::ptrdiff_t> offsets;  // by type id: T's place from the Component
};
}  // namespace detail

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
    static_cast<Component&>(ref)._typeId = detail::ComponentTypeId<T>();
    Attach(std::move(component));
    return ref;
  }

  // The first component of type T (any class or interface) on this object, or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components) {
      if (auto* t = Cast<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components) {
      if (auto* t = Cast<T>(c.get())) out.push_back(t);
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

  // dynamic_cast<T*>(component), answered from the remembered offset after the first time.
  template <class T>
  static T* Cast(Component* component) {
    using Plain = std::remove_cv_t<T>;
    const int id = component->_typeId;
    if (id < 0) return dynamic_cast<T*>(component);
    auto& offsets = detail::ComponentCasts<Plain>::offsets;
    if (static_cast<std::size_t>(id) >= offsets.size()) {
      offsets.resize(static_cast<std::size_t>(id) + 1, detail::ComponentCasts<Plain>::Unknown);
    }
    std::ptrdiff_t& offset = offsets[static_cast<std::size_t>(id)];
    if (offset == detail::ComponentCasts<Plain>::Unknown) {
      T* found = dynamic_cast<T*>(component);
      offset = found == nullptr ? detail::ComponentCasts<Plain>::Fails
                                : reinterpret_cast<const char*>(found) - reinterpret_cast<const char*>(component);
      return found;
    }
    if (offset == detail::ComponentCasts<Plain>::Fails) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset);
  }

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
