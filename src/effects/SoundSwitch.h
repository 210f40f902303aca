#pragma once
// The settings panel's sound switch and the audio, kept as one. The stored "SoundOff" is the truth:
// the mixer follows it, the switch shows it, and the save record's isSoundOn is kept equal to it.
// A press writes the record and "SoundOff" to storage in one write, so no restart can find them
// apart; a record that differs anyway (a first launch, a file edited by hand) follows "SoundOff"
// when the audio manager applies it, about a frame after start.
//
//   IsOn()          what the switch shows and what is heard: "SoundOff" absent or 0
//   Set(on)         the record's isSoundOn (when the scene has a data manager), "SoundOff"
//                   (stored at once) and the mixer of the scene's audio manager (at once)
//   Toggle()        Set(!IsOn()); returns the new state
//   MatchRecord()   the record's isSoundOn := IsOn() when they differ (one save); nothing
//                   without a hub and data manager

namespace tethline {

class SoundSwitch {
 public:
  static bool IsOn();
  static void Set(bool on);
  static bool Toggle();
  static void MatchRecord();
};

}  // namespace tethline
