/*
 * Initialize subscribes to level completion and, when effects are shown, prepares one particle
 * system under the main camera. The event and the two named play methods all end in
 * PlayLevelCompleted, which counts the win and replays that same system. GameManager::Instance has
 * to exist before Initialize runs.
 */
#include "effects/FXManager.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "effects/ParticleLibrary.h"
#include "flow/Constants.h"
#include "flow/GameManager.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace tethline {

FXManager::FXManager() : _showsEffects(false) {}

FXManager::FXManager(std::shared_ptr<const ParticleLibrary> particleLibrary)
    : _particleLibrary(std::move(particleLibrary)), _showsEffects(true) {}

FXManager::~FXManager() = default;

void FXManager::Initialize() {
  GameManager::Instance->CompletedAction.AddListener(this, &FXManager::OnLevelCompleted);
  // The listener is already added, so a manager without effects still counts wins.
  if (!_showsEffects) return;

  // Checked before instantiating, so a missing template throws before anything is added to the
  // scene.
  if (!_particleLibrary || !_particleLibrary->levelCompletedPS.build) {
    throw std::runtime_error("FXManager: the particle library has no level-complete effect.");
  }
  engine::GameObject& copy = engine::Instantiate(_particleLibrary->levelCompletedPS);
  _levelCompletedPS = copy.GetComponentInChildren<engine::ParticleSystem>(true);
  if (!_levelCompletedPS) {
    throw std::runtime_error("FXManager: '" + _particleLibrary->levelCompletedPS.name + "' has no particle system.");
  }

  engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) throw std::runtime_error("FXManager: there is no main camera.");
  engine::Transform& t = copy.GetTransform();
  t.SetParent(&camera->GetTransform(), true);
  // Set after parenting, because local values are measured from the parent: these place the effect
  // 5 units below the camera's centre and 5.7 along its local z axis.
  t.SetLocalPosition({0.0f, -5.0f, 5.7f});
  t.SetLocalEulerAngles({270.0f, 0.0f, 0.0f});

  _psPoolParent = &engine::CreateObject(std::string(Constants::ParticleParentGameObjectName));
}

void FXManager::OnLevelCompleted(int) { PlayLevelCompleted(); }

void FXManager::PlayLevelCompleteFX() { PlayLevelCompleted(); }

void FXManager::PlayCelebrationParticleSystem() { PlayLevelCompleted(); }

void FXManager::PlayLevelCompleted() {
  ++_played;
  // The count goes up even when there is no system to play, as in a scene without effects or once
  // the copy has been destroyed.
  if (_levelCompletedPS) _levelCompletedPS->Play();
}

engine::ParticleSystem* FXManager::LevelCompletedPS() const { return _levelCompletedPS.Get(); }

engine::GameObject* FXManager::PoolParent() const { return _psPoolParent.Get(); }

}  // namespace tethline
