/*
 * Copies the asset's settings onto the source before starting it, so playback begins with them.
 */
#include "effects/SoundEffect.h"

#include "platform/audio/AudioSource.h"

namespace tethline {

void SoundEffect::Play(engine::AudioSource& source) const {
  source.SetClip(clip);
  source.SetVolume(volume);
  source.SetLoop(loop);
  source.Play();
}

}  // namespace tethline
