#pragma once
// The sound card: SDL's audio output, whose callback pulls the engine's mix (AudioSystem::Mix) on
// SDL's audio thread as float stereo. While it is open the engine's headless clock stands aside.
// Without a device (no sound card, or SDL_AUDIODRIVER=dummy finds none) the game goes on silently
// after one warning.
//
//   Open(sampleRate, bufferFrames)   false, with the one warning, when there is no device; the rate
//                                    is a wish, SampleRate() is what the device took
//   Close()                          also on destruction; waits for a running callback to end
//   IsOpen(), SampleRate()

#include <SDL.h>

namespace engine {

class AudioDevice {
 public:
  static constexpr int DefaultSampleRate = 48000;
  static constexpr int DefaultBufferFrames = 512;  // about 11 ms at 48 kHz

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool Open(int sampleRate = DefaultSampleRate, int bufferFrames = DefaultBufferFrames);
  void Close();
  bool IsOpen() const { return _device != 0; }
  int SampleRate() const { return _sampleRate; }

 private:
  static void Callback(void* self, Uint8* stream, int bytes);

  SDL_AudioDeviceID _device = 0;
  int _sampleRate = 0;
};

}  // namespace engine
