#pragma once
// The live components of one type in creation order, so the front end and the camera can walk
// them without allocating. The type adds itself when made and removes itself when destroyed; it
// declares `int _listSlot = -1` and befriends this list.
//
//   Add(item), Remove(item)   Remove is idempotent and leaves a hole
//   FindFirst(fn)             fn(T&) in order until it returns true; that item, or nullptr
//   ForEach(fn)               fn(T&) in order
// Holes are closed before a walk that is not nested in another, so a walk may make or destroy
// components of the type as it goes: those made during it are visited too, destroyed ones not.

#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class CreationOrderList {
 public:
  void Add(T& item) {
    Compact();
    item._listSlot = static_cast<int>(_items.size());
    _items.push_back(&item);
  }

  void Remove(T& item) {
    if (item._listSlot < 0) return;
    _items[static_cast<std::size_t>(item._listSlot)] = nullptr;
    item._listSlot = -1;
    _holes = true;
  }

  template <class F>
  T* FindFirst(F&& fn) {
    Compact();
    WalkScope walk(_walks);
    for (std::size_t i = 0; i < _items.size(); ++i) {  // size re-read: fn may add items
      T* item = _items[i];
      if (item != nullptr && fn(*item)) return item;
    }
    return nullptr;
  }

  template <class F>
  void ForEach(F&& fn) {
    FindFirst([&fn](T& item) {
      fn(item);
      return false;
    });
  }

 private:
  // Counts nested walks, also when fn throws.
  struct WalkScope {
    explicit WalkScope(int& walks) : _walks(walks) { ++_walks; }
    ~WalkScope() { --_walks; }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    int& _walks;
  };

  void Compact() {
    if (_walks > 0 || !_holes) return;
    std::size_t kept = 0;
    for (T* item : _items) {
      if (item == nullptr) continue;
      item->_listSlot = static_cast<int>(kept);
      _items[kept++] = item;
    }
    _items.resize(kept);
    _holes = false;
  }

  std::vector<T*> _items;  // not owned; null where a component was removed
  int _walks = 0;
  bool _holes = false;
};

}  // namespace engine
