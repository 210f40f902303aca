/*
 * Owns the objects of a scene and drives their components from creation through Awake, Start and
 * the update hooks to destruction. New components enter _components, where their slot number
 * serves as both update order and proof of life. Hooks may create, activate or destroy things
 * while a loop is running, so removal only nulls slots and parks the memory. EndOfFrame alone
 * closes the gaps and, while the scene lives, frees what was parked. Flags such as _startsDue and
 * _callListsDirty spare the phases a full scan when nothing has changed.
 */
#include "platform/scene/Scene.h"

#include <exception>
#include <stdexcept>

#include "platform/core/Log.h"

namespace engine {
namespace {
Scene* g_active = nullptr;

Scene& ActiveOrThrow() {
  if (g_active == nullptr) throw std::logic_error("No scene is loaded.");
  return *g_active;
}
}  // namespace

// The scene that was active is remembered, so that the destructor can make it active again.
Scene::Scene(std::string name) : _name(std::move(name)), _previous(g_active) { g_active = this; }

Scene::~Scene() {
  // Roots in creation order; each takes its children along.
  for (std::size_t i = 0; i < _objects.size(); ++i) {
    GameObject* o = _objects[i].get();
    if (o != nullptr && !o->_destroyed && o->_transform->Parent() == nullptr) DestroyImmediate(*o);
  }
  // Catches what the first pass left, such as an object that had a parent when its slot was
  // visited. Destruction nulls slots without shifting them, so the index stays valid even if an
  // OnDestroy adds objects.
  for (std::size_t i = 0; i < _objects.size(); ++i) {
    if (_objects[i] != nullptr && !_objects[i]->_destroyed) DestroyImmediate(*_objects[i]);
  }
  _deadComponents.clear();
  _deadObjects.clear();
  if (g_active == this) g_active = _previous;
}

Scene* Scene::Active() { return g_active; }

template <class Hook>
void Scene::RunHook(Component& component, Hook hook, const char* what) {
  try {
    (component.*hook)();
  } catch (const std::exception& e) {
    Log::Error(std::string("Exception in ") + what + " of \"" + component.Name() + "\": " + e.what());
  } catch (...) {
    Log::Error(std::string("Exception in ") + what + " of \"" + component.Name() + "\".");
  }
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject& object = *owned;
  _objects.push_back(std::move(owned));
  ++_liveObjects;
  auto transform = std::make_unique<Transform>();
  // AddComponent refuses a Transform, so its type id is set by hand here; with an id below 0,
  // GameObject::Cast would do a dynamic_cast at each lookup.
  transform->_typeId = detail::ComponentTypeId<Transform>();
  object._transform = transform.get();
  object.Attach(std::move(transform));
  if (parent != nullptr) object._transform->SetParent(parent, false);
  return object;
}

GameObject& Scene::Instantiate(const Template& source, Transform* parent, bool worldPositionStays) {
  // While _building is above 0, Register queues components instead of awakening them.
  ++_building;
  GameObject& root = CreateObject(source.name);
  if (source.build) {
    try {
      source.build(root);
    } catch (const std::exception& e) {
      // A failed build is only logged: the caller still gets the root with whatever was added
      // before the exception.
      Log::Error("Template \"" + source.name + "\" failed to build: " + e.what());
    }
  }
  root.SetName(source.name + "(Clone)");
  // Parenting comes after the build, so the builder's pose can be read either way, and before
  // EndBuilding, so Awake already sees the parent. With the root built at x = 1 and an unrotated,
  // unscaled parent at x = 5, the root ends at world x = 1 if worldPositionStays, otherwise at 6.
  if (parent != nullptr) root._transform->SetParent(parent, worldPositionStays);
  EndBuilding();
  return root;
}

void Scene::Build(const std::function<void(Scene&)>& build) {
  ++_building;
  try {
    build(*this);
  } catch (const std::exception& e) {
    Log::Error("Scene \"" + _name + "\" failed to build: " + e.what());
  }
  EndBuilding();
}

void Scene::EndBuilding() {
  // Only the outermost build goes on. An Instantiate inside a builder takes the depth from 1 to 2
  // and back to 1, leaving its components queued.
  if (--_building > 0) return;
  // Awake for everything made meanwhile, now that it is wired; an Awake may make more.
  for (std::size_t i = 0; i < _pendingAwake.size(); ++i) {
    Component* c = _pendingAwake[i].Get();
    if (c != nullptr && !c->_awakened && c->GetGameObject().ActiveInHierarchy()) Awaken(*c);
  }
  _pendingAwake.clear();
}

void Scene::Register(Component& component) {
  // Until the component is destroyed, _components[_sceneIndex] points back to it; the loops below
  // rely on this to recognise destroyed ones.
  component._sceneIndex = static_cast<int>(_components.size());
  _components.push_back(&component);
  _callListsDirty = true;
  if (_building > 0) {
    _pendingAwake.emplace_back(&component);
  } else if (component.GetGameObject().ActiveInHierarchy()) {
    Awaken(component);
  }
}

void Scene::Awaken(Component& component) {
  // Set before the hook, so that nothing the hook triggers can awaken the component again.
  // _enabled is not consulted: a disabled component gets its Awake too.
  component._awakened = true;
  _startsDue = true;
  RunHook(component, &Component::Awake, "Awake");
}

void Scene::AwakenTree(GameObject& object) {
  if (!object.ActiveInHierarchy() || object._destroyed) return;
  // Index loops: an Awake may add components or children.
  for (std::size_t i = 0; i < object._components.size(); ++i) {
    Component& c = *object._components[i];
    if (!c._awakened && !c._destroyRequested) Awaken(c);
  }
  for (std::size_t i = 0; i < object._transform->_children.size(); ++i) {
    AwakenTree(object._transform->_children[i]->GetGameObject());
  }
}

void Scene::OnActivated(GameObject& object) {
  _startsDue = true;
  _callListsDirty = true;
  // Tells a RunEach under way that its call list may now lack components that are due.
  ++_activations;
  if (_building == 0) AwakenTree(object);
}

void Scene::OnDeactivated() {
  _callListsDirty = true;
  Scheduler* scheduler = Scheduler::Current();
  if (scheduler == nullptr || scheduler->RoutineCount() == 0) return;
  // Sweeps the routines of all owners, which is why no object is passed in. The destroy functions
  // call this after MarkDestroyed, so that the lookup no longer yields the component. Disabling a
  // component does not end its routines, as only the hierarchy is tested.
  scheduler->StopRoutinesWhere([](ObjectId owner) {
    auto* component = static_cast<Component*>(Object::Find(owner));
    return component == nullptr || !component->GetGameObject().ActiveInHierarchy();
  });
}

void Scene::RunStarts() {
  // Starts can make new components that are due at once; take them in the same phase.
  for (int pass = 0; _startsDue && pass < 16; ++pass) {
    _startsDue = false;
    _startScratch.clear();
    for (Component* c : _components) {
      if (c != nullptr && c->_awakened && !c->_started && c->_enabled && !c->_destroyRequested &&
          c->GetGameObject().ActiveInHierarchy()) {
        // Collected first because a Start may add to _components, which would invalidate the
        // iteration above.
        _startScratch.push_back(c);
      }
    }
    for (std::size_t i = 0; i < _startScratch.size(); ++i) {
      Component* c = _startScratch[i];
      // A Start before it may have destroyed this one.
      if (_components[static_cast<std::size_t>(c->_sceneIndex)] != c || c->_started) continue;
      // Set before the hook, so a Start that throws counts as done and is not repeated.
      c->_started = true;
      RunHook(*c, &Component::Start, "Start");
    }
  }
}

void Scene::RefreshCallLists() {
  _callListsDirty = false;
  _fixedUpdates.clear();
  _updates.clear();
  for (Component* c : _components) {
    if (c == nullptr || !c->GetGameObject().ActiveInHierarchy()) continue;
    // Disabled and not yet started components are listed too; RunEach checks those states at each
    // call, so changing them needs no rebuild.
    if (!c->_noFixedUpdate) _fixedUpdates.push_back(c);
    if (!c->_noUpdate) _updates.push_back(c);
  }
}

// Every component of the list that is started, enabled and active in the hierarchy, in update
// order; components added meanwhile wait for the next time. An object made active by one of
// the calls has its components called in their turn as well: the rest of the round walks every
// component, as the list does not hold them.
template <class Hook>
void Scene::RunEach(std::vector<Component*>& calls, Hook hook, bool Component::*none, const char* what) {
  if (_callListsDirty) RefreshCallLists();
  // Components added during the round get slots from n upwards and are left out.
  const std::size_t n = _components.size();
  const int activations = _activations;
  auto due = [none](const Component* c) {
    return c->_started && c->_enabled && !(c->*none) && c->GetGameObject().ActiveInHierarchy();
  };
  // The list stays as it is while its calls run (a change marks it for the next time).
  for (std::size_t k = 0; k < calls.size(); ++k) {
    Component* c = calls[k];
    const auto index = static_cast<std::size_t>(c->_sceneIndex);
    if (_components[index] != c || !due(c)) continue;  // destroyed, or not due
    RunHook(*c, hook, what);
    if (_activations == activations) continue;
    // Continues by slot, so nobody is called twice. If the component in slot 2 activates an object
    // whose started component sits in slot 3, the walk goes 3, 4, 5 and so on; a component in slot
    // 1 waits for the next round.
    for (std::size_t i = index + 1; i < n; ++i) {
      Component* later = _components[i];
      if (later != nullptr && due(later)) RunHook(*later, hook, what);
    }
    return;
  }
}

void Scene::RunFixedUpdates() { RunEach(_fixedUpdates, &Component::FixedUpdate, &Component::_noFixedUpdate, "FixedUpdate"); }

void Scene::RunUpdates() { RunEach(_updates, &Component::Update, &Component::_noUpdate, "Update"); }

void Scene::EndOfFrame() {
  // Destroying can request more destruction (OnDestroy); go on until nothing is left.
  while (!_destroyComponents.empty() || !_destroyObjects.empty()) {
    std::vector<Ref<Component>> components;
    // Swapped out because an OnDestroy may append new requests, which the outer loop then picks
    // up.
    components.swap(_destroyComponents);
    for (auto& c : components) {
      if (Component* live = c.Get()) DestroyImmediate(*live);
    }
    std::vector<Ref<GameObject>> objects;
    objects.swap(_destroyObjects);
    for (auto& o : objects) {
      if (GameObject* live = o.Get()) DestroyImmediate(*live);
    }
  }
  _deadComponents.clear();
  _deadObjects.clear();
  if (!_needsCompaction) return;
  _needsCompaction = false;
  // The call lists hold raw pointers, some perhaps to components just freed, so they must be
  // rebuilt before their next use.
  _callListsDirty = true;
  std::size_t kept = 0;
  // Slides the survivors down in order: A, null, C becomes A, C, and C's index goes from 2 to 1.
  // Doing this while hooks run would break the slot checks.
  for (Component* c : _components) {
    if (c == nullptr) continue;
    c->_sceneIndex = static_cast<int>(kept);
    _components[kept++] = c;
  }
  _components.resize(kept);
  kept = 0;
  for (auto& o : _objects) {
    if (o != nullptr) _objects[kept++] = std::move(o);
  }
  _objects.resize(kept);
}

void Scene::Destroy(GameObject& object) {
  if (object._destroyRequested) return;
  object._destroyRequested = true;
  _destroyObjects.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its object instead.");
    return;
  }
  if (component._destroyRequested) return;
  // Also bars a first Start; an already started component keeps updating until EndOfFrame.
  component._destroyRequested = true;
  _destroyComponents.emplace_back(&component);
}

void Scene::DestroyImmediate(Component& component) {
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its object instead.");
    return;
  }
  if (!Object::IsAlive(component.GetInstanceId())) return;
  GameObject& object = component.GetGameObject();
  component._destroyRequested = true;
  if (component._awakened) RunHook(component, &Component::OnDestroy, "OnDestroy");
  // Nulled, not erased, so that other components keep their slots and running loops skip this one.
  _components[static_cast<std::size_t>(component._sceneIndex)] = nullptr;
  _needsCompaction = true;
  component.MarkDestroyed();
  OnDeactivated();  // its routines end with it
  for (auto it = object._components.begin(); it != object._components.end(); ++it) {
    if (it->get() == &component) {
      // Keeps the memory until EndOfFrame, since the component may be the one whose hook is
      // running.
      _deadComponents.push_back(std::move(*it));
      object._components.erase(it);
      break;
    }
  }
}

void Scene::DestroyImmediate(GameObject& object) {
  if (object._destroyed) return;
  object._transform->Detach();
  DestroyTree(object);
  OnDeactivated();  // routines of the destroyed components end with them
  // Take out the objects whose handles were marked, parent and children alike.
  for (auto& o : _objects) {
    // The flag finds the whole subtree in one scan. If an OnDestroy destroyed another object, that
    // inner call may already have moved these out; their slots are then null and are not counted
    // twice.
    if (o != nullptr && o->_destroyed) {
      _deadObjects.push_back(std::move(o));
      --_liveObjects;
      _needsCompaction = true;
    }
  }
}

void Scene::DestroyTree(GameObject& object) {
  // Set first, so that a DestroyImmediate on this object from one of its own OnDestroy hooks
  // returns at once.
  object._destroyed = true;
  object._destroyRequested = true;
  for (std::size_t i = 0; i < object._components.size(); ++i) {
    Component& c = *object._components[i];
    c._destroyRequested = true;
    if (c._awakened) RunHook(c, &Component::OnDestroy, "OnDestroy");
  }
  // Copy: an OnDestroy above may have moved children around.
  std::vector<Transform*> children = object._transform->_children;
  for (Transform* child : children) {
    child->_parent = nullptr;
    DestroyTree(child->GetGameObject());
  }
  object._transform->_children.clear();
  for (auto& c : object._components) {
    if (c->_sceneIndex >= 0 && _components[static_cast<std::size_t>(c->_sceneIndex)] == c.get()) {
      _components[static_cast<std::size_t>(c->_sceneIndex)] = nullptr;
    }
    // Marked only after the OnDestroy hooks of this object and its children have run, so those
    // hooks can still reach these components.
    c->MarkDestroyed();
  }
  _needsCompaction = true;
  object.MarkDestroyed();
}

GameObject* Scene::Find(std::string_view name) const {
  for (const auto& o : _objects) {
    if (o && o->ActiveInHierarchy() && o->Name() == name) return o.get();
  }
  return nullptr;
}

GameObject* Scene::FindByPath(std::string_view path) const {
  // For "Canvas/StartUI/StartButton", slash is 6 and Find gets "Canvas"; the loop then takes
  // "StartUI" and, with slash at npos, "StartButton", and stops.
  std::size_t slash = path.find('/');
  GameObject* object = Find(path.substr(0, slash));
  while (object != nullptr && slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
    slash = path.find('/');
    Transform* child = object->GetTransform().Find(path.substr(0, slash));
    object = child != nullptr ? &child->GetGameObject() : nullptr;
  }
  return object;
}

GameObject& Instantiate(const Template& source, Transform* parent, bool worldPositionStays) {
  // A parent decides the scene; without one the active scene is used, and having none throws
  // std::logic_error.
  Scene& scene = parent ? parent->GetGameObject().GetScene() : ActiveOrThrow();
  return scene.Instantiate(source, parent, worldPositionStays);
}

GameObject& CreateObject(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->GetGameObject().GetScene() : ActiveOrThrow();
  return scene.CreateObject(std::move(name), parent);
}

// These four act on the scene that owns the object, even when another scene is active.
void Destroy(GameObject& object) { object.GetScene().Destroy(object); }
void Destroy(Component& component) { component.GetGameObject().GetScene().Destroy(component); }
void DestroyImmediate(GameObject& object) { object.GetScene().DestroyImmediate(object); }
void DestroyImmediate(Component& component) { component.GetGameObject().GetScene().DestroyImmediate(component); }

}  // namespace engine
