/*
 * Keeps colliders in a slot table that never shrinks, so an index stays put while others come and
 * go. Remove empties a slot and lists it as free; Add takes a free slot before growing the table.
 */
#include "platform/physics/ColliderRegistry.h"

#include <algorithm>
#include <functional>

#include "platform/physics/Collider.h"

namespace engine {
namespace {

struct Table {
  std::vector<Ref<Collider>> slots;
  std::vector<int> free;  // kept sorted high to low, so the lowest free index is reused first
};

// Built on first use, so it is ready even for a collider made during static construction.
Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

int ColliderRegistry::Add(Collider& collider) {
  Table& table = TheTable();
  if (!table.free.empty()) {
    const int index = table.free.back();
    table.free.pop_back();
    table.slots[static_cast<std::size_t>(index)] = Ref<Collider>(&collider);
    return index;
  }
  table.slots.emplace_back(&collider);
  return static_cast<int>(table.slots.size()) - 1;
}

void ColliderRegistry::Remove(int index) {
  Table& table = TheTable();
  if (index < 0 || index >= static_cast<int>(table.slots.size())) return;
  table.slots[static_cast<std::size_t>(index)] = nullptr;
  // Inserting in place keeps the descending order that Add relies on: 5 goes into {7, 4, 2} as {7,
  // 5, 4, 2}.
  table.free.insert(std::upper_bound(table.free.begin(), table.free.end(), index, std::greater<int>()), index);
}

Collider* ColliderRegistry::Find(int index) {
  const Table& table = TheTable();
  if (index < 0 || index >= static_cast<int>(table.slots.size())) return nullptr;
  return table.slots[static_cast<std::size_t>(index)].Get();
}

int ColliderRegistry::Count() { return static_cast<int>(TheTable().slots.size()); }

}  // namespace engine
