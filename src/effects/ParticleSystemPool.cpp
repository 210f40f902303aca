/*
 * Makes its copies up front in the constructor and afterwards just moves and replays them, so
 * playing an effect instantiates nothing. Successive calls to Play share one index: with a pool of
 * 3 the fourth call takes copy 0 again, even if that copy is still running.
 */
#include "effects/ParticleSystemPool.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/GameObject.h"

namespace tethline {

// A negative size counts as 0, which gives a pool that can be built but that Play refuses.
ParticleSystemPool::ParticleSystemPool(int poolSize, const engine::Template& particleSystemPrefab,
                                       engine::Transform* parent)
    : _poolSize(std::max(0, poolSize)) {
  _particleSystems.reserve(static_cast<std::size_t>(_poolSize));
  for (int i = 0; i < _poolSize; ++i) {
    engine::GameObject& copy = engine::Instantiate(particleSystemPrefab, parent, false);
    engine::ParticleSystem* system = copy.GetComponentInChildren<engine::ParticleSystem>(true);
    if (system == nullptr) throw std::invalid_argument("The template '" + particleSystemPrefab.name + "' has no particle system.");
    system->Stop(true);
    _particleSystems.emplace_back(system);
  }
}

engine::ParticleSystem& ParticleSystemPool::Play(engine::Vector3 position) {
  // Tested first because the step of the index below takes a remainder by the pool size.
  if (_poolSize == 0) throw std::out_of_range("The particle system pool is empty.");
  engine::ParticleSystem& system = *_particleSystems[static_cast<std::size_t>(_index)];
  system.GetTransform().SetPosition(position);
  system.Play();
  _index = (_index + 1) % _poolSize;
  return system;
}

engine::ParticleSystem* ParticleSystemPool::At(int index) const {
  if (index < 0 || index >= _poolSize) return nullptr;
  return _particleSystems[static_cast<std::size_t>(index)].Get();
}

}  // namespace tethline
