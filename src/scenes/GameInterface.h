#pragma once
// The game scene's screen interface: every panel on the overlay canvas, laid out for a portrait
// 1080 x 1920 screen in canvas pixels. Elements are anchored to the screen edge or corner they
// belong to (panels stretch over the whole screen), so the layout holds at any size.
//
// Under the canvas, in drawing order (later above earlier):
//   StartUI      LevelStrip (Badge0..Badge3), LevelTitle, Progress, StartButton, SettingsButton
//   InGameUI     LevelLabel, TimerSection (TimerText), RestartButton
//   EndUI        LevelCompletedUI (Window, TapToContinueButton),
//                LevelFailedUI (Window, ReplayButton, BackButton)
//   SettingsUI   Window (Title, SoundRow/SoundButton, HapticRow/HapticButton, CloseButton)
//   MoneyUI      the balance, top right, above every panel so a win's reward is seen landing
//   TutorialUI   HintCard (HintText), Hand: the tutorial overlay, moved above everything at every
//                show; nothing on it takes presses
// Buttons carry a Button bound to their panel's operation and a UIButtonTap.
//
//   BuildGameInterface(canvas)   builds and wires everything; the panels start hidden

#include <span>
#include <string_view>

#include "platform/core/Object.h"

namespace engine {
class Transform;
}

namespace tethline {

class StartUI;
class InGameUI;
class EndUI;
class SettingsUI;
class MoneyUI;
class TutorialUI;

struct InterfacePanels {
  engine::Ref<StartUI> startUI;
  engine::Ref<InGameUI> inGameUI;
  engine::Ref<EndUI> endUI;
  engine::Ref<SettingsUI> settingsUI;
  engine::Ref<MoneyUI> moneyUI;
  engine::Ref<TutorialUI> tutorialUI;
};

// The buttons a script or a tool can press by name ("start", "settings", "restart", "continue",
// "replay", "home", "sound", "haptic", "close"), each with its path of object names from the
// overlay canvas, e.g. "Canvas/StartUI/StartButton".
struct NamedButton {
  std::string_view name;
  std::string_view path;
};
std::span<const NamedButton> NamedButtons();
// The path of the button of that name; empty for a name that is no button.
std::string_view ButtonPath(std::string_view name);

// Builds every panel under the overlay canvas (a screen-space Canvas) and wires their parts; every
// panel starts hidden (the tutorial overlay with its hand and card off).
InterfacePanels BuildGameInterface(engine::Transform& overlayCanvas);

}  // namespace tethline
