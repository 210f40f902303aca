#pragma once
// The settings panel, opened from the start screen: the sound and haptics switches, whose icons
// show what the player hears and feels, and the close button back to the start screen.
//
//   imgSound, imgHaptic     the switches' icons
//   sprSound, sprHaptic     [0] the look for off, [1] for on
//   Show(buttonDelay)       icons from the sound switch and the record's haptics flag, then
//                           shown at once (the delay is not read)
//   Hide()                  at once
//   OnPressedSoundButton()  flips the sound (the record's flag, the stored mute and the mixer
//                           together) and its icon
//   OnPressedHapticButton() flips haptics (the record and the haptics service) and its icon
//   OnPressedCloseButton()  back to the start screen

#include <array>
#include <string>

#include "platform/core/Object.h"
#include "ui/UIPanel.h"

namespace engine {
class Image;
}

namespace tethline {

class SettingsUI final : public UIPanel {
 public:
  engine::Ref<engine::Image> imgSound;
  engine::Ref<engine::Image> imgHaptic;
  std::array<std::string, 2> sprSound;
  std::array<std::string, 2> sprHaptic;

  void Show(float buttonDelay) override;
  void Hide() override;
  void OnPressedCloseButton();
  void OnPressedHapticButton();
  void OnPressedSoundButton();

 private:
  void ShowHaptic(bool isOn);
  void ShowSound(bool isOn);
};

}  // namespace tethline
