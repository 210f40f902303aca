#pragma once
// Test support: what the player sees of the game scene's panels, read from the layout by path
// (see scenes/GameInterface.h for the names).

#include <string>

#include "platform/ui/CanvasGroup.h"
#include "support/UiFinger.h"

namespace tethline::testing {

inline constexpr const char* StartPanel = "Canvas/StartUI";
inline constexpr const char* InGamePanel = "Canvas/InGameUI";
inline constexpr const char* EndPanel = "Canvas/EndUI";
inline constexpr const char* WinPanel = "Canvas/EndUI/LevelCompletedUI";
inline constexpr const char* LosePanel = "Canvas/EndUI/LevelFailedUI";
inline constexpr const char* SettingsPanel = "Canvas/SettingsUI";

// The panel's own group.
inline engine::CanvasGroup& PanelGroup(const std::string& panel) { return Ui<engine::CanvasGroup>(panel); }

// Up in the hierarchy at all (shown, fading in or fading out).
inline bool IsUp(const std::string& panel) { return UiObject(panel).ActiveInHierarchy(); }

// Fully shown: up, opaque and taking touches, with every enclosing group counted.
inline bool IsFullyShown(const std::string& panel) {
  const engine::GameObject& object = UiObject(panel);
  const engine::CanvasGroup::State state = engine::CanvasGroup::At(object);
  return object.ActiveInHierarchy() && state.alpha == 1.0f && state.interactable && state.blocksRaycasts;
}

}  // namespace tethline::testing
