/*
 * Opens SDL's audio output and feeds it from the engine's mixer. Open starts the subsystem, the
 * device and then playback; Close shuts them down and does nothing when already closed, so the
 * destructor can call it too.
 */
#include "app/AudioDevice.h"

#include <span>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace engine {

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(int sampleRate, int bufferFrames) {
  if (IsOpen()) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No audio device (") + SDL_GetError() + "); the game goes on without sound.");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ from the wish; SDL converts the rest, so Callback can count on stereo
  // floats.
  _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (_device == 0) {
    Log::Warning(std::string("No audio device (") + SDL_GetError() + "); the game goes on without sound.");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // Set before playback starts, because Callback reads it on the audio thread.
  _sampleRate = have.freq;
  AudioSystem::AttachOutput();
  SDL_PauseAudioDevice(_device, 0);
  return true;
}

void AudioDevice::Close() {
  if (!IsOpen()) return;
  SDL_CloseAudioDevice(_device);  // returns once the callback has finished
  _device = 0;
  _sampleRate = 0;
  AudioSystem::DetachOutput();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  const auto* device = static_cast<const AudioDevice*>(self);
  // 512 stereo frames arrive as 4096 bytes, which is 1024 floats.
  const std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
  AudioSystem::Mix(out, device->_sampleRate);
}

}  // namespace engine
