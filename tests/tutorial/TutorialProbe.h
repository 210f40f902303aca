#pragma once
// Test support for the tutorials: what the player sees of the overlay (read from the layout by
// path, see scenes/GameInterface.h), the shipped level files, and the pieces of the board.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/Constants.h"
#include "game/Pole.h"
#include "game/TargetHole.h"
#include "game/TethlinePoint.h"
#include "level/Levels.h"
#include "platform/render/Camera.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "support/PanelProbe.h"
#include "tutorial/TutorialUI.h"

namespace tethline::testing {

inline constexpr const char* OverlayPanel = "Canvas/TutorialUI";
inline constexpr const char* HandPath = "Canvas/TutorialUI/Hand";
inline constexpr const char* HintCardPath = "Canvas/TutorialUI/HintCard";
inline constexpr const char* HintTextPath = "Canvas/TutorialUI/HintCard/HintText";

inline TutorialUI& Overlay() { return Ui<TutorialUI>(OverlayPanel); }
// The hand is seen: the overlay is fully shown and the hand is on.
inline bool HandShown() { return IsFullyShown(OverlayPanel) && UiObject(HandPath).ActiveInHierarchy(); }
// Where the hand's fingertip is on the screen, in pixels.
inline engine::Vector2 HandPoint() {
  const engine::Vector3 p = UiObject(HandPath).GetTransform().Position();
  return {p.x, p.y};
}
inline bool HintShown() { return IsFullyShown(OverlayPanel) && UiObject(HintCardPath).ActiveInHierarchy(); }
inline std::string HintText() { return Ui<engine::Text>(HintTextPath).text; }

// The screen point of an object, as the overlay points at it.
inline engine::Vector2 ScreenOf(const engine::GameObject& object) {
  const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(object.GetTransform().Position());
  return {s.x, s.y};
}

// The distance from p to the segment ab.
inline float DistanceToSegment(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b) {
  const engine::Vector2 ab = b - a;
  const float t = std::clamp(engine::Vector2::Dot(p - a, ab) / engine::Vector2::Dot(ab, ab), 0.0f, 1.0f);
  return engine::Vector2::Distance(p, a + ab * t);
}

// The 30 level files the game ships, in catalogue order.
inline std::vector<std::string> ShippedLevels() {
  std::vector<std::string> texts;
  for (std::string_view name : Levels::CatalogueNames) {
    texts.push_back(engine::Resources::LoadText("Levels/" + std::string(name)).value_or(""));
  }
  return texts;
}

template <class T>
std::vector<T*> All() {
  std::vector<T*> found;
  engine::Scene::Active()->FindObjectsOfType(found);
  return found;
}

inline bool Pickable(const engine::GameObject& pin) {
  return pin.Layer() == engine::Layers::NameToLayer(Constants::TethlineLayer);
}

}  // namespace tethline::testing
