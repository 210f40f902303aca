#pragma once
// Ordered-listener events: listeners run in the order they were added, synchronously, before
// Raise returns. A raise calls exactly the listeners registered when it began; adding or removing
// during a raise counts from the next raise (the raise holds the list it began with, and a change
// meanwhile makes a new one). Removal is by identity: the same member function on
// the same object, or the id returned for a plain callable. Like a multicast delegate, adding the
// same listener twice calls it twice, and a removal takes out its last-added occurrence.
// A member-function listener on an engine object that has been destroyed is skipped, never called
// on freed memory.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

// Identifies one listener for removal. Plain callables get a fresh id; member functions are
// identified by object and method, so the listener can be removed without keeping the id.
struct ListenerId {
  const void* target = nullptr;
  unsigned char method[2 * sizeof(void*)] = {};  // pointer-to-member bytes, zero for callables
  std::uint64_t serial = 0;                       // nonzero for callables

  bool operator==(const ListenerId& other) const {
    return target == other.target && serial == other.serial &&
           std::memcmp(method, other.method, sizeof(method)) == 0;
  }
};

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  // A plain callable; keep the id to remove it.
  ListenerId AddListener(Callback callback) {
    Entry entry;
    entry.id.serial = ++_nextSerial;
    entry.callback = std::move(callback);
    entry.call = &CallCallback;
    const ListenerId id = entry.id;
    Append(std::move(entry));
    return id;
  }

  // obj->method(args...) on every raise; removable with RemoveListener(obj, method).
  template <class T>
  ListenerId AddListener(T* obj, void (T::*method)(Args...)) {
    Entry entry;
    entry.id = IdOf(obj, method);
    if constexpr (requires { typename T::EngineObjectTag; }) {
      entry.alive = obj->GetInstanceId();
      entry.checked = true;
    }
    entry.call = &CallMember<T>;
    const ListenerId id = entry.id;
    Append(std::move(entry));
    return id;
  }

  // Removes the last-added listener with this identity; true when one was there.
  bool RemoveListener(const ListenerId& id) {
    if (!_listeners) return false;
    for (auto i = _listeners->size(); i-- > 0;) {
      if ((*_listeners)[i].id == id) {
        List& list = Writable();
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;
  }
  template <class T>
  bool RemoveListener(T* obj, void (T::*method)(Args...)) {
    return RemoveListener(IdOf(obj, method));
  }

  void RemoveAllListeners() { _listeners.reset(); }

  int ListenerCount() const { return _listeners ? static_cast<int>(_listeners->size()) : 0; }

  // The objects of the member-function listeners, in call order (null for plain callables): lets
  // a test read the order in which parts registered.
  std::vector<const void*> ListenerTargets() const {
    std::vector<const void*> targets;
    if (_listeners) {
      for (const auto& entry : *_listeners) targets.push_back(entry.id.target);
    }
    return targets;
  }

  // Calls the listeners registered now, in order. The list is immutable once shared, so holding
  // it for the raise is the snapshot: changes during the raise build a new list.
  void Raise(Args... args) const {
    std::shared_ptr<const List> snapshot = _listeners;
    if (!snapshot) return;
    for (const auto& listener : *snapshot) listener.call(listener, args...);
  }

 private:
  // A member-function listener keeps its object and method in its id and is called through
  // `call` with no callable of its own, so adding one allocates nothing.
  struct Entry {
    ListenerId id;
    ObjectId alive;        // the engine object it is called on,
    bool checked = false;  // when it is one
    Callback callback;     // plain callables
    void (*call)(const Entry&, Args...) = nullptr;
  };
  using List = std::vector<Entry>;

  template <class T>
  static void CallMember(const Entry& entry, Args... args) {
    if (entry.checked && !Object::IsAlive(entry.alive)) return;
    void (T::*method)(Args...);
    std::memcpy(&method, entry.id.method, sizeof(method));
    (static_cast<T*>(const_cast<void*>(entry.id.target))->*method)(args...);
  }
  static void CallCallback(const Entry& entry, Args... args) { entry.callback(args...); }

  template <class T>
  static ListenerId IdOf(T* obj, void (T::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(ListenerId::method), "unexpected pointer-to-member size");
    ListenerId id;
    id.target = obj;
    std::memcpy(id.method, &method, sizeof(method));
    return id;
  }

  void Append(Entry entry) { Writable().push_back(std::move(entry)); }

  // The list to change: this one while no raise holds it (its room is kept, so a change makes
  // no allocation once the list has grown), else a copy, and the raise keeps the one it began
  // with.
  List& Writable() {
    if (!_listeners) {
      _listeners = std::make_shared<List>();
    } else if (_listeners.use_count() > 1) {
      _listeners = std::make_shared<List>(*_listeners);
    }
    return *_listeners;
  }

  std::shared_ptr<List> _listeners;
  std::uint64_t _nextSerial = 0;
};

}  // namespace engine
