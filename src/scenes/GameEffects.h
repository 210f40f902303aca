#pragma once
// The game scene's sound, particles and haptics objects, with their data assets: the mixer, the
// sound effects (clips from assets/Sounds), the particle library with the win confetti.
//
//   BuildGameEffects(scene, hub)   the objects "AudioManager", "FXManager" (set as hub.fxManager)
//                                  and "HapticManager"; call it while the scene is built
//   MakeGameMixer()                "Master" (exposed as "MasterVol") with "FX" under it
//   MakeSoundEffectLibrary()       one effect per key; a clip file that is missing leaves its
//                                  effect silent, with one warning for all of them
//   MakeParticleLibrary()          the confetti template (LevelCompleteConfetti)
//   SoundClipFile(key)             the clip's path under the assets folder ("Sounds/SelectPin.wav")

#include <memory>
#include <string>

#include "effects/SoundEffectKey.h"
#include "platform/scene/Scene.h"

namespace engine {
class AudioMixer;
}

namespace tethline {

class GameManager;
struct ParticleLibrary;
struct SoundEffectLibrary;

void BuildGameEffects(engine::Scene& scene, GameManager& hub);

std::shared_ptr<engine::AudioMixer> MakeGameMixer();
std::shared_ptr<const SoundEffectLibrary> MakeSoundEffectLibrary();
std::shared_ptr<const ParticleLibrary> MakeParticleLibrary();
engine::Template LevelCompleteConfetti();
std::string SoundClipFile(SoundEffectKey key);

}  // namespace tethline
