#pragma once
// One sound effect, a data asset: the key it is found under, its clip, loop flag and volume. It
// puts itself on a sound source and starts it.
//
//   soundEffectKey, clip, loop, volume   set where the asset is made
//   Play(source)                         clip, then volume, then loop flag onto the source; starts it

#include <memory>

#include "effects/SoundEffectKey.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace tethline {

struct SoundEffect {
  SoundEffectKey soundEffectKey = SoundEffectKey::None;
  std::shared_ptr<const engine::AudioClip> clip;  // none: the source plays nothing
  bool loop = false;
  float volume = 1.0f;  // the source's volume while the effect plays, 0..1

  void Play(engine::AudioSource& source) const;
};

}  // namespace tethline
