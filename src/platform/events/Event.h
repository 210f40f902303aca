#pragma once
// Ordered-listener events: listeners run in the order they were added, synchronously, before
// Raise returns. A raise calls exactly the listeners registered when it began; adding or removing
// during a raise counts from the next raise. Removal is by identity: the same member function on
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
    ListenerId id;
    id.serial = ++_nextSerial;
    Append(id, std::move(callback));
    return id;
  }

  // obj->method(args...) on every raise; removable with RemoveListener(obj, method).
  template <class T>
  ListenerId AddListener(T* obj, void (T::*method)(Args...)) {
    ListenerId id = IdOf(obj, method);
    if constexpr (requires { typename T::EngineObjectTag; }) {
      const ObjectId alive = obj->GetInstanceId();
      Append(id, [obj, method, alive](Args... args) {
        if (Object::IsAlive(alive)) (obj->*method)(args...);
      });
    } else {
      Append(id, [obj, method](Args... args) { (obj->*method)(args...); });
    }
    return id;
  }

  // Removes the last-added listener with this identity; true when one was there.
  bool RemoveListener(const ListenerId& id) {
    if (!_listeners) return false;
    for (auto i = _listeners->size(); i-- > 0;) {
      if ((*_listeners)[i].id == id) {
        auto copy = std::make_shared<List>(*_listeners);
        copy->erase(copy->begin() + static_cast<std::ptrdiff_t>(i));
        _listeners = std::move(copy);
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
    for (const auto& listener : *snapshot) listener.callback(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    Callback callback;
  };
  using List = std::vector<Entry>;

  template <class T>
  static ListenerId IdOf(T* obj, void (T::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(ListenerId::method), "unexpected pointer-to-member size");
    ListenerId id;
    id.target = obj;
    std::memcpy(id.method, &method, sizeof(method));
    return id;
  }

  void Append(const ListenerId& id, Callback callback) {
    auto copy = _listeners ? std::make_shared<List>(*_listeners) : std::make_shared<List>();
    copy->push_back({id, std::move(callback)});
    _listeners = std::move(copy);
  }

  std::shared_ptr<const List> _listeners;
  std::uint64_t _nextSerial = 0;
};

}  // namespace engine
