// soundgen: writes the game's sound clips as 16-bit mono WAV files into the folder given.
//   soundgen assets/Sounds
// Every clip is made here from tones and noise; nothing is sampled. Peaks stay at or below
// -3 dBFS so several effects can overlap without clipping.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"

namespace {

using soundgen::NoisePart;
using soundgen::Synth;
using soundgen::TonePart;
using soundgen::Wave;

constexpr int Rate = 44100;
constexpr double Peak = 0.7;  // about -3 dBFS

// Picking a pin up: a small wooden tick with a short pitch drop.
Synth SelectPin() {
  Synth s(0.10, Rate);
  s.Tone({.start = 0, .length = 0.10, .fromHz = 1180, .toHz = 820, .amplitude = 0.6, .attack = 0.002, .decay = 0.022});
  s.Tone({.start = 0, .length = 0.06, .fromHz = 2360, .toHz = 1640, .amplitude = 0.15, .attack = 0.001, .decay = 0.010});
  s.Noise({.start = 0, .length = 0.015, .fromHz = 6000, .toHz = 3000, .amplitude = 0.25, .attack = 0.0005, .decay = 0.004});
  s.Finish(Peak * 0.8);
  return s;
}

// A held pin over a hole that takes it: a soft rising blip.
Synth TargetedPin() {
  Synth s(0.16, Rate);
  s.Tone({.start = 0, .length = 0.16, .fromHz = 620, .toHz = 930, .amplitude = 0.5, .attack = 0.012, .decay = 0.06});
  s.Tone({.start = 0, .length = 0.16, .fromHz = 1240, .toHz = 1860, .amplitude = 0.12, .attack = 0.012, .decay = 0.04});
  s.Finish(Peak * 0.7);
  return s;
}

// A pin snapping into its hole: a round low pop under a bright click.
Synth FixPinPosition() {
  Synth s(0.24, Rate);
  s.Tone({.start = 0, .length = 0.24, .fromHz = 210, .toHz = 95, .amplitude = 0.8, .attack = 0.003, .decay = 0.055});
  s.Tone({.start = 0.004, .length = 0.05, .fromHz = 1760, .toHz = 1700, .amplitude = 0.25, .attack = 0.001, .decay = 0.012, .bell = 0.4});
  s.Noise({.start = 0, .length = 0.02, .fromHz = 3500, .toHz = 1500, .amplitude = 0.3, .attack = 0.0005, .decay = 0.006});
  s.Finish(Peak);
  return s;
}

// The win: a paper pop, then a bright major arpeggio of bells with a few sparkles.
Synth ExplosionConfetti() {
  Synth s(1.25, Rate);
  s.Noise({.start = 0, .length = 0.12, .fromHz = 5000, .toHz = 900, .amplitude = 0.6, .attack = 0.001, .decay = 0.03});
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i) {
    s.Tone({.start = 0.06 + 0.075 * i, .length = 0.9, .fromHz = notes[i], .toHz = notes[i], .amplitude = 0.32,
            .attack = 0.004, .decay = 0.28, .bell = 0.25});
  }
  const double sparkles[] = {0.42, 0.55, 0.63, 0.78, 0.9};
  for (int i = 0; i < 5; ++i) {
    const double hz = 3000 + 450 * ((i * 3) % 5);
    s.Tone({.start = sparkles[i], .length = 0.12, .fromHz = hz, .toHz = hz, .amplitude = 0.08, .attack = 0.002, .decay = 0.03});
  }
  s.Finish(Peak);
  return s;
}

// A lost level: two soft falling notes with a little wobble, more sigh than buzzer.
Synth LevelFailed() {
  Synth s(0.95, Rate);
  s.Tone({.start = 0, .length = 0.4, .fromHz = 392, .toHz = 370, .amplitude = 0.5, .attack = 0.02, .decay = 0.25,
          .wave = Wave::Triangle, .vibratoHz = 5.5, .vibratoDepth = 0.012});
  s.Tone({.start = 0.32, .length = 0.62, .fromHz = 311, .toHz = 262, .amplitude = 0.55, .attack = 0.02, .decay = 0.35,
          .wave = Wave::Triangle, .vibratoHz = 5.0, .vibratoDepth = 0.015});
  s.Finish(Peak * 0.8);
  return s;
}

// A rope touching an obstacle: a dull, short knock.
Synth ObstacleTouch() {
  Synth s(0.16, Rate);
  s.Tone({.start = 0, .length = 0.16, .fromHz = 150, .toHz = 120, .amplitude = 0.7, .attack = 0.003, .decay = 0.04,
          .wave = Wave::SoftSquare});
  s.Noise({.start = 0, .length = 0.05, .fromHz = 900, .toHz = 400, .amplitude = 0.4, .attack = 0.001, .decay = 0.015});
  s.Finish(Peak * 0.6);
  return s;
}

// Ropes cut through: an airy swish sweeping down.
Synth RopeRopeCutting() {
  Synth s(0.36, Rate);
  s.Noise({.start = 0, .length = 0.36, .fromHz = 5200, .toHz = 900, .resonance = 0.7, .amplitude = 0.9, .attack = 0.06,
           .decay = 0.11});
  s.Finish(Peak * 0.75);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::vector<std::pair<const char*, std::function<Synth()>>> clips = {
      {"SelectPin", SelectPin},         {"TargetedPin", TargetedPin}, {"FixPinPosition", FixPinPosition},
      {"ExplosionConfetti", ExplosionConfetti}, {"LevelFailed", LevelFailed}, {"ObstacleTouch", ObstacleTouch},
      {"RopeRopeCutting", RopeRopeCutting},
  };
  for (const auto& [name, make] : clips) {
    const Synth synth = make();
    std::string error;
    const auto clip = engine::AudioClip::Create(name, 1, synth.SampleRate(), synth.Samples(), error);
    const std::filesystem::path file = folder / (std::string(name) + ".wav");
    if (!clip || !engine::WavFile::Write(*clip, file, error)) {
      std::fprintf(stderr, "soundgen: %s: %s\n", file.c_str(), error.c_str());
      return 1;
    }
    std::printf("%s  %.2f s\n", file.c_str(), clip->Length());
  }
  return 0;
}
