#include "scenes/GameEffects.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "effects/AudioManager.h"
#include "effects/FXManager.h"
#include "effects/HapticManager.h"
#include "effects/ParticleLibrary.h"
#include "effects/SoundEffect.h"
#include "effects/SoundEffectLibrary.h"
#include "flow/GameManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"

namespace tethline {
namespace {

struct EffectEntry {
  SoundEffectKey key;
  const char* name;
  float volume;
};

// Pins and holes are the loudest things a player does; contacts and cuts sit under them.
constexpr EffectEntry Effects[] = {
    {SoundEffectKey::SelectPin, "SelectPin", 0.8f},
    {SoundEffectKey::TargetedPin, "TargetedPin", 0.6f},
    {SoundEffectKey::FixPinPosition, "FixPinPosition", 0.9f},
    {SoundEffectKey::ExplosionConfetti, "ExplosionConfetti", 0.9f},
    {SoundEffectKey::LevelFailed, "LevelFailed", 0.8f},
    {SoundEffectKey::ObstacleTouch, "ObstacleTouch", 0.55f},
    {SoundEffectKey::RopeRopeCutting, "RopeRopeCutting", 0.7f},
};

// The rope colours and two light ones, so the confetti reads on the pale board and the panels.
const engine::Color ConfettiColors[] = {
    {0.27f, 0.52f, 1.00f, 1}, {0.13f, 0.71f, 0.40f, 1}, {0.96f, 0.42f, 0.72f, 1}, {1.00f, 0.84f, 0.12f, 1},
    {0.86f, 0.12f, 0.12f, 1}, {0.35f, 0.82f, 0.95f, 1}, {1.00f, 0.60f, 0.20f, 1},
};

// The copy hangs 5 units below the camera's centre, 5.7 ahead, emitting along the camera's up
// axis (its own +Z), from below the bottom edge of the view (the view is about 2.8 units high
// each way at that depth). Gravity along its -Z brings the pieces down the screen again.
void BuildConfetti(engine::GameObject& root) {
  auto& ps = root.AddComponent<engine::ParticleSystem>();
  ps.duration = 0.4f;
  ps.looping = false;
  ps.playOnAwake = false;
  ps.rateOverTime = 0.0f;
  ps.bursts = {{0.0f, 90}, {0.15f, 60}};
  ps.maxParticles = 200;
  ps.coneAngle = 11.0f;
  ps.shapeRadius = 1.0f;
  ps.shapeScale = {1.0f, 0.3f};  // flat across the view: little flies at the camera
  ps.startLifetime = {2.8f, 3.6f};
  ps.startSpeed = {9.0f, 12.5f};
  ps.startSize = {0.07f, 0.13f};
  ps.startRotation = {0.0f, 360.0f};
  ps.spin = {-400.0f, 400.0f};
  ps.startColors.assign(std::begin(ConfettiColors), std::end(ConfettiColors));
  ps.gravity = {0.0f, 0.0f, -7.0f};
  ps.drag = 0.35f;
  ps.endSize = 0.8f;
  ps.fadeOut = 0.25f;
  ps.simulationSpace = engine::ParticleSimulationSpace::Local;
}

}  // namespace

std::string SoundClipFile(SoundEffectKey key) {
  for (const EffectEntry& e : Effects) {
    if (e.key == key) return std::string("Sounds/") + e.name + ".wav";
  }
  return {};
}

std::shared_ptr<engine::AudioMixer> MakeGameMixer() {
  auto mixer = engine::AudioMixer::Create("Tethline");
  auto master = mixer->Master();
  mixer->AddGroup("FX", *master, -1.0f);
  mixer->ExposeVolume(AudioManager::MasterVolumeParameter, *master);
  return mixer;
}

std::shared_ptr<const SoundEffectLibrary> MakeSoundEffectLibrary() {
  auto library = std::make_shared<SoundEffectLibrary>();
  std::string missing;
  for (const EffectEntry& e : Effects) {
    auto effect = std::make_shared<SoundEffect>();
    effect->soundEffectKey = e.key;
    effect->volume = e.volume;
    const std::filesystem::path file = engine::Resources::AssetPath(SoundClipFile(e.key));
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
      effect->clip = engine::WavFile::Read(file);  // a damaged file warns for itself
    } else {
      missing += (missing.empty() ? "" : ", ") + file.filename().string();
    }
    library->soundEffects.push_back(std::move(effect));
  }
  if (!missing.empty()) {
    engine::Log::Warning("Sound clips not found under '" + (engine::Resources::Root() / "Sounds").string() + "': " +
                         missing + "; those effects stay silent.");
  }
  return library;
}

engine::Template LevelCompleteConfetti() { return {"LevelCompleteConfetti", BuildConfetti}; }

std::shared_ptr<const ParticleLibrary> MakeParticleLibrary() {
  auto library = std::make_shared<ParticleLibrary>();
  library->levelCompletedPS = LevelCompleteConfetti();
  return library;
}

void BuildGameEffects(engine::Scene& scene, GameManager& hub) {
  scene.CreateObject("AudioManager").AddComponent<AudioManager>(MakeGameMixer(), MakeSoundEffectLibrary());
  hub.fxManager = &scene.CreateObject("FXManager").AddComponent<FXManager>(MakeParticleLibrary());
  scene.CreateObject("HapticManager").AddComponent<HapticManager>();
}

}  // namespace tethline
