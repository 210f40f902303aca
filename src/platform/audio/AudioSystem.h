#pragma once
// The process's sound output: every playing source, scaled by its volume and its mixer groups,
// summed into one stereo stream. The front end's audio thread pulls that stream (Mix); without an
// output (headless, or no sound card) the loop moves playback on by each frame's real time and the
// sound goes nowhere, so sources still end when their clips do.
//
// Hand-over between threads: sources and mixers change on the main thread, the mix runs on the
// audio thread; both take the one audio lock, the mix for one buffer (microseconds), the main
// thread for a single change. Nothing is freed on the audio thread.
//
//   AttachOutput(), DetachOutput(), HasOutput()   an output pulls from now on / no longer
//   Mix(stereo, sampleRate)   audio thread: fills left/right pairs, clamped to -1..1, and moves
//                             playback on by what it made
//   Advance(seconds)          playback moves on without sound
//   PlayingCount()            sources playing now
// For the module's own classes:
//   Lock()                    the audio lock
//   Register(voice), Unregister(voice)   under the lock
//   EnsureLoopClock()         the running engine advances playback at the end of every frame
//                             while no output is attached (installed once per engine)

#include <memory>
#include <mutex>
#include <span>

namespace engine {

class AudioClip;
class AudioMixerGroup;

// What a source plays, as the audio thread sees it; guarded by the audio lock.
struct AudioVoice {
  std::shared_ptr<const AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> group;  // none: straight to the output
  float volume = 1.0f;                     // 0..1
  bool loop = false;
  bool playing = false;
  double position = 0.0;  // in frames of the clip
};

class AudioSystem {
 public:
  static void AttachOutput();
  static void DetachOutput();
  static bool HasOutput();
  static void Mix(std::span<float> stereo, int sampleRate);
  static void Advance(double seconds);
  static int PlayingCount();

  static std::unique_lock<std::mutex> Lock();
  static void Register(AudioVoice& voice);
  static void Unregister(AudioVoice& voice);
  static void EnsureLoopClock();
};

}  // namespace engine
