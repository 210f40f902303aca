#pragma once
// Inactive copies of every kind of level object, made once at start-up and lent out first in,
// first out, so building and clearing levels only moves, activates and deactivates objects. A kind
// that runs out grows by one copy; nothing is ever destroyed.

#include <cstddef>
#include <map>
#include <vector>

#include "level/PoolTags.h"
#include "platform/core/Object.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"

namespace engine {
struct Template;
class GameObject;
class Transform;
}  // namespace engine

namespace tethline {

class ObjectPool final : public engine::Component {
 public:
  struct Pool {
    PoolTags tag = PoolTags::None;
    const engine::Template* prefab = nullptr;
    int size = 0;
    engine::Ref<engine::Transform> poolParent;  // made at start-up under POOL_PARENT when left empty
  };

  engine::Ref<engine::GameObject> POOL_PARENT;
  std::vector<Pool> pools;

  void Initialize();  // builds every pool
  // One object of the kind, placed and active; its parent is left as it is. Null for a kind
  // without a pool.
  engine::GameObject* SpawnFromPool(PoolTags poolTag, const engine::Vector3& position, const engine::Quaternion& rotation);
  // Takes an object back: deactivated, under POOL_PARENT (a count text keeps its parent), reset.
  void DestroyToPool(PoolTags poolTag, engine::GameObject& poolObj);

  std::size_t QueuedCount(PoolTags poolTag) const;  // objects waiting in the pool of a kind

 private:
  // First in, first out, without giving memory back: lending and returning do not allocate
  // once the queue has had its largest size.
  struct Queue {
    std::vector<engine::Ref<engine::GameObject>> items;
    std::size_t head = 0;
    std::size_t Count() const { return items.size() - head; }
    void Push(engine::Ref<engine::GameObject> object);
    engine::Ref<engine::GameObject> Pop();
  };

  void PreparePools();
  void SpawnNewObject(PoolTags poolTag, int count);

  std::map<PoolTags, Queue> _poolDictionary;
};

}  // namespace tethline
