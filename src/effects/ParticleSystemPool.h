#pragma once
// A few copies of one particle system, played in turn at given places. The copies are scene
// objects under the parent given at construction, made stopped; the pool never destroys them.
//
//   ParticleSystemPool(poolSize, prefab, parent)   the template's pose taken relative to parent
//   Play(position)   the next copy in rotation (0, 1, ..., poolSize - 1, 0, ...) moved to the world
//                    position and told to play; returned. std::out_of_range for a pool of size 0
//   PoolSize(), At(index)

#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Vector3.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Scene.h"

namespace tethline {

class ParticleSystemPool {
 public:
  ParticleSystemPool(int poolSize, const engine::Template& particleSystemPrefab, engine::Transform* parent);

  engine::ParticleSystem& Play(engine::Vector3 position);
  int PoolSize() const { return _poolSize; }
  engine::ParticleSystem* At(int index) const;

 private:
  int _poolSize;
  std::vector<engine::Ref<engine::ParticleSystem>> _particleSystems;
  int _index = 0;
};

}  // namespace tethline
