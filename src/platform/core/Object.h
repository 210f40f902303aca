#pragma once
// Base of every engine object (scene objects and their components) and the checked handle the
// game holds them by. An object's id outlives it: once the object is destroyed, its id and every
// Ref to it test as missing, and using such a Ref throws MissingReferenceError instead of reading
// freed memory.

#include <cstdint>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Scene;

struct ObjectId {
  std::uint32_t index = 0;  // 0 is never a live object
  std::uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

class MissingReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Object {
 public:
  using EngineObjectTag = void;  // lets templates recognise engine objects without completing types

  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId GetInstanceId() const { return _id; }

  static Object* Find(ObjectId id);  // the live object with this id, or nullptr
  static bool IsAlive(ObjectId id) { return Find(id) != nullptr; }
  static std::size_t LiveCount();    // objects alive now, for leak checks in tests

 protected:
  // From this call on the object tests as missing; its memory may still be in use until the
  // owner frees it. Idempotent; the destructor calls it too.
  void MarkDestroyed();

 private:
  friend class Scene;  // destroys objects
  ObjectId _id;
};

// Checked handle to an engine object of type T (T derives from Object).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : _id(object ? Base(object)->GetInstanceId() : ObjectId{}) {}
  Ref(T& object) : _id(Base(&object)->GetInstanceId()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return static_cast<T*>(Object::Find(_id)); }
  explicit operator bool() const { return Object::IsAlive(_id); }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  ObjectId Id() const { return _id; }

  // Identity of the referenced object (two handles to one object are equal, alive or not).
  bool operator==(const Ref& other) const { return _id == other._id; }
  // A handle "is null" when it names no live object.
  bool operator==(std::nullptr_t) const { return !Object::IsAlive(_id); }

 private:
  static const Object* Base(const T* object) { return object; }
  T* Checked() const {
    T* object = Get();
    if (object == nullptr) {
      throw MissingReferenceError(_id.index == 0 ? "Reference is not set to an object."
                                                 : "The object has been destroyed but is still being accessed.");
    }
    return object;
  }
  ObjectId _id;
};

}  // namespace engine
