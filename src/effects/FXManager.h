#pragma once
// The game scene's effects: at start-up it puts one copy of the level-complete particle system
// (the confetti) under the main camera, so that it always shows at the same place in the view,
// and plays it on every won level. It also makes the empty root object "Particles", the parent
// meant for particle pools.
//
//   FXManager(library)     the library is set where the scene is built
//   FXManager()            a scene without effects (the hub alone): wins are counted, nothing shows
//   Initialize()           start-up step 7 of the hub: the listener of CompletedAction first, then
//                          the copy on the camera at local position (0, -5, 5.7) and Euler angles
//                          (270, 0, 0), so it emits along the camera's up axis, then "Particles".
//                          With a library, a missing template, a template without a particle
//                          system or no main camera throws std::runtime_error after the steps
//                          before it
//   CelebrationsPlayed()   won levels celebrated since start-up
//   LevelCompletedPS(), PoolParent()   the copy and "Particles" (nullptr before Initialize)

#include <memory>

#include "platform/core/Object.h"
#include "platform/scene/Component.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine

namespace tethline {

struct ParticleLibrary;

class FXManager final : public engine::Component {
 public:
  FXManager();
  explicit FXManager(std::shared_ptr<const ParticleLibrary> particleLibrary);
  ~FXManager() override;

  void Initialize();
  int CelebrationsPlayed() const { return _played; }
  engine::ParticleSystem* LevelCompletedPS() const;
  engine::GameObject* PoolParent() const;

 private:
  void OnLevelCompleted(int level);
  void PlayLevelCompleteFX();
  void PlayCelebrationParticleSystem();
  void PlayLevelCompleted();

  std::shared_ptr<const ParticleLibrary> _particleLibrary;
  engine::Ref<engine::ParticleSystem> _levelCompletedPS;
  engine::Ref<engine::GameObject> _psPoolParent;
  bool _showsEffects;
  int _played = 0;
};

}  // namespace tethline
