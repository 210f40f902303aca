#pragma once
// Test support: the real game scene with its sound, confetti and haptics objects, on a running
// engine with the shipped assets (levels and sound clips). The scene is BuildGameScene's; when
// that does not make the effects itself, BuildGameEffects is run in its place, as the scene is
// meant to call it.

#include <functional>

#include "effects/AudioManager.h"
#include "effects/FXManager.h"
#include "flow/GameManager.h"
#include "platform/input/Input.h"
#include "platform/loop/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "scenes/GameEffects.h"
#include "scenes/GameScene.h"

namespace tethline::testing {

inline void BuildGameSceneWithEffects(engine::Scene& scene) {
  BuildGameScene(scene);
  if (scene.FindObjectOfType<AudioManager>() != nullptr) return;
  GameManager* hub = scene.FindObjectOfType<GameManager>();
  if (engine::GameObject* standIn = scene.Find("FXManager")) scene.DestroyImmediate(*standIn);
  BuildGameEffects(scene, *hub);
}

class EffectsWorld {
 public:
  // `stored` fills the stored settings before the scene is built.
  explicit EffectsWorld(const std::function<void(engine::StoredSettings&)>& stored = {}) {
    if (stored) stored(engine.Settings());
    engine.RegisterScene(GameSceneBuildIndex, "Game", BuildGameSceneWithEffects);
    engine.LoadScene(GameSceneBuildIndex);
    engine.RunFrame();  // Start: the hub initialises its managers and sets the first level up
    hub = GameManager::Instance;
  }

  // Books a win with the hub's debug key, as a player's F press does.
  void Win() {
    engine::Input::PressKey(engine::KeyCode::F);
    engine.RunFrame();
    engine::Input::ReleaseKey(engine::KeyCode::F);
  }
  FXManager& Fx() { return *hub->fxManager; }
  AudioManager& Audio() { return *engine::FindObjectOfType<AudioManager>(); }

  engine::Engine engine;
  engine::Ref<GameManager> hub;
};

}  // namespace tethline::testing
