#pragma once
// The objects of one loaded scene, and the lifecycle calls the loop makes on them.
//
// Templates stand where an editor would have prefabs: a named builder that fills a fresh object
// tree. Instantiate builds one, names its root "<name>(Clone)" and only then runs the Awake of
// its components, so a builder can wire references between the parts first.
//
// Free functions (Instantiate, Destroy, FindObjectOfType, ...) act on the active scene: the scene
// made last that still exists.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace engine {

struct Template {
  std::string name;
  // Fills the root (already named `name`, active, at the origin, without a parent): sets its
  // pose, adds components and children.
  std::function<void(GameObject& root)> build;
};

class Scene {
 public:
  explicit Scene(std::string name = "Scene");
  ~Scene();  // destroys every object that is left (their OnDestroy runs)
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  static Scene* Active();
  const std::string& Name() const { return _name; }

  // A new empty object, active, at the origin of its parent (or of the world).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A new object tree from a template. With worldPositionStays the pose the builder gave the
  // root becomes its world pose under `parent`; otherwise it becomes its local pose.
  GameObject& Instantiate(const Template& source, Transform* parent = nullptr, bool worldPositionStays = true);

  // Runs a scene builder with Awake held back until it returns, as Instantiate does for a tree.
  void Build(const std::function<void(Scene&)>& build);

  // Destroy takes effect at the end of the frame; until then the object is still there.
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  // Now: OnDestroy runs and handles test missing; children go with their parent. The memory is
  // released at the end of the frame, so a caller still inside the object does not run on
  // freed memory.
  void DestroyImmediate(GameObject& object);
  void DestroyImmediate(Component& component);

  // First object active in the hierarchy, in creation order, with a component of type T.
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& o : _objects) {
      if (o && o->ActiveInHierarchy()) {
        if (T* t = o->GetComponent<T>()) return t;
      }
    }
    return nullptr;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out) const {
    for (const auto& o : _objects) {
      if (o && o->ActiveInHierarchy()) o->GetComponents(out);
    }
  }
  GameObject* Find(std::string_view name) const;  // first active object with that name
  // The object at a path of names, "Canvas/StartUI/StartButton": the first name as Find finds
  // it, each further name a direct child (active or not) of the object before. A path without
  // '/' is Find(path). Null when a name on the way is missing.
  GameObject* FindByPath(std::string_view path) const;

  int ObjectCount() const { return _liveObjects; }

  // Loop phases (Engine calls them; tests may too).
  void RunStarts();        // Start of every component that is due
  void RunFixedUpdates();  // one physics step
  void RunUpdates();       // one frame
  void EndOfFrame();       // deferred destruction, list upkeep

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void Register(Component& component);
  void EndBuilding();
  void Awaken(Component& component);
  void AwakenTree(GameObject& object);
  void OnActivated(GameObject& object);
  void OnDeactivated();
  void DestroyTree(GameObject& object);
  template <class Hook>
  void RunHook(Component& component, Hook hook, const char* what);
  template <class Hook>
  void RunEach(std::vector<Component*>& calls, Hook hook, bool Component::*none, const char* what);
  void RefreshCallLists();

  std::string _name;
  std::vector<std::unique_ptr<GameObject>> _objects;  // creation order; emptied slots are null until compacted
  std::vector<std::unique_ptr<GameObject>> _deadObjects;  // destroyed, released at the end of the frame
  std::vector<std::unique_ptr<Component>> _deadComponents;
  std::vector<Component*> _components;                // update order; destroyed ones become null
  std::vector<Ref<Component>> _pendingAwake;          // made while a tree was being built
  std::vector<Ref<GameObject>> _destroyObjects;
  std::vector<Ref<Component>> _destroyComponents;
  std::vector<Component*> _startScratch;
  // The components a physics step and a frame call, in update order: those of active objects
  // that have the call. Rebuilt when a component comes or goes, an object's activity changes or
  // a component turns out not to have the call; until then each is checked as it is called.
  std::vector<Component*> _fixedUpdates;
  std::vector<Component*> _updates;
  bool _callListsDirty = true;
  int _activations = 0;  // counts objects becoming active, so a loop under way sees one
  int _building = 0;  // depth of Instantiate calls in progress
  int _liveObjects = 0;
  bool _startsDue = false;
  bool _needsCompaction = false;
  Scene* _previous = nullptr;
};

// The active scene's operations, for game code.
GameObject& Instantiate(const Template& source, Transform* parent = nullptr, bool worldPositionStays = true);
GameObject& CreateObject(std::string name, Transform* parent = nullptr);
void Destroy(GameObject& object);
void Destroy(Component& component);
void DestroyImmediate(GameObject& object);
void DestroyImmediate(Component& component);
template <class T>
T* FindObjectOfType() {
  Scene* scene = Scene::Active();
  return scene ? scene->FindObjectOfType<T>() : nullptr;
}

}  // namespace engine
