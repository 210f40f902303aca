/*
 * Fills one queue per configured kind with inactive copies, lends them out and takes them back.
 * PreparePools must run first: spawning and returning look the kind up in the dictionary it fills,
 * and do nothing when it is not there. A lent object is not counted until DestroyToPool pushes it
 * back, last in line.
 */
#include "level/ObjectPool.h"

#include <string>

#include "level/IPoolObject.h"
#include "platform/scene/Scene.h"

namespace tethline {

void ObjectPool::Queue::Push(engine::Ref<engine::GameObject> object) {
  // Everything queued has been lent: the used slots go, the capacity stays.
  if (head > 0 && head == items.size()) {
    items.clear();
    head = 0;
  } else if (head > 0 && items.size() == items.capacity()) {
    // Used slots make way before the vector has to grow. With 8 slots full and head at 3, the 5
    // waiting objects move to the front and the new one becomes the sixth.
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
    head = 0;
  }
  items.push_back(object);
}

// Needs Count() above 0, since nothing here checks the range. The used slot stays in the vector
// until a later Push reclaims it.
engine::Ref<engine::GameObject> ObjectPool::Queue::Pop() { return items[head++]; }

void ObjectPool::Initialize() { PreparePools(); }

void ObjectPool::PreparePools() {
  engine::GameObject& root = engine::CreateObject("POOL_PARENT");
  POOL_PARENT = &root;
  _poolDictionary.clear();
  for (Pool& pool : pools) {
    if (!pool.poolParent) {
      engine::GameObject& parent = engine::CreateObject(std::string(PoolTagName(pool.tag)));
      parent.GetTransform().SetParent(&root.GetTransform(), true);
      pool.poolParent = &parent.GetTransform();
    }
    Queue queue;
    queue.items.reserve(static_cast<std::size_t>(std::max(pool.size, 0)) + 8);
    for (int i = 0; i < pool.size; ++i) {
      engine::GameObject& copy = engine::Instantiate(*pool.prefab, pool.poolParent.Get(), true);
      copy.SetActive(false);
      queue.Push(&copy);
      copy.SetName(copy.Name() + " clone " + std::to_string(i));
      if (auto* pooled = copy.GetComponent<IPoolObject>()) pooled->Initialize();
    }
    _poolDictionary.emplace(pool.tag, std::move(queue));
  }
}

engine::GameObject* ObjectPool::SpawnFromPool(PoolTags poolTag, const engine::Vector3& position,
                                              const engine::Quaternion& rotation) {
  auto it = _poolDictionary.find(poolTag);
  if (it == _poolDictionary.end()) return nullptr;
  // Growing by one copy first gives the Pop below an entry to take.
  if (it->second.Count() == 0) SpawnNewObject(poolTag, 1);
  engine::GameObject* object = it->second.Pop().Get();
  if (object == nullptr) return nullptr;  // destroyed while pooled: nothing to lend
  // Placed before activation, so the object does not turn active at its previous spot.
  object->GetTransform().SetPosition(position);
  object->GetTransform().SetRotation(rotation);
  object->SetActive(true);
  return object;
}

void ObjectPool::SpawnNewObject(PoolTags poolTag, int count) {
  for (Pool& pool : pools) {
    if (pool.tag != poolTag) continue;
    Queue& queue = _poolDictionary[poolTag];
    for (int i = 0; i < count; ++i) {
      engine::GameObject& copy = engine::Instantiate(*pool.prefab, pool.poolParent.Get(), true);
      copy.SetActive(false);
      queue.Push(&copy);
      if (auto* pooled = copy.GetComponent<IPoolObject>()) pooled->Initialize();
    }
    return;
  }
}

void ObjectPool::DestroyToPool(PoolTags poolTag, engine::GameObject& poolObj) {
  auto it = _poolDictionary.find(poolTag);
  if (it == _poolDictionary.end()) return;
  poolObj.SetActive(false);
  if (poolTag != PoolTags::HoleCountText) poolObj.GetTransform().SetParent(&POOL_PARENT->GetTransform(), true);
  if (auto* pooled = poolObj.GetComponent<IPoolObject>()) pooled->Reset();
  // Queued last, once inactive and reset, so the next spawn can take it as it is.
  it->second.Push(&poolObj);
}

std::size_t ObjectPool::QueuedCount(PoolTags poolTag) const {
  auto it = _poolDictionary.find(poolTag);
  return it == _poolDictionary.end() ? 0 : it->second.Count();
}

}  // namespace tethline
