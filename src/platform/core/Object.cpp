#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace {

// Slots are reused with a new generation, so a stale id never finds a newer object. The table is
// never shrunk: ids stay checkable for the whole run, after the objects are long gone.
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct Registry {
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 stays empty
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

Object::Object() {
  Registry& r = TheRegistry();
  std::uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.emplace_back();
  }
  r.slots[index].object = this;
  _id = {index, r.slots[index].generation};
  ++r.live;
}

Object::~Object() { MarkDestroyed(); }

void Object::MarkDestroyed() {
  if (_id.index == 0) return;
  Registry& r = TheRegistry();
  Slot& slot = r.slots[_id.index];
  if (slot.object == this && slot.generation == _id.generation) {
    slot.object = nullptr;
    ++slot.generation;
    r.free.push_back(_id.index);
    --r.live;
  }
  // Keep _id: a destroyed object still knows who it was, but Find no longer returns it.
}

Object* Object::Find(ObjectId id) {
  const Registry& r = TheRegistry();
  if (id.index == 0 || id.index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return TheRegistry().live; }

}  // namespace engine
