#include "tutorial/TutorialUI.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "utils/CanvasHelper.h"

namespace tethline {
namespace {

// Widest advance per character of the interface's bold face, as a fraction of the font size
// (measured over the hint texts: at most 0.52).
constexpr float BoldAdvancePerSize = 0.53f;

std::size_t Characters(const std::string& text) {
  // UTF-8: every byte that does not continue a character starts one.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TutorialUI::TutorialUI(engine::Ref<engine::RectTransform> tutorialHand, engine::Ref<engine::Text> tutorialText,
                       engine::Ref<engine::GameObject> tutorialTextObject)
    : _tutorialHand(std::move(tutorialHand)),
      _tutorialText(std::move(tutorialText)),
      _tutorialTextObject(std::move(tutorialTextObject)) {
  if (_tutorialText) _largestFontSize = _tutorialText->fontSize;
}

// The overlay may be made hidden, so its Awake can come after the first hint: ScreenPoint takes
// the camera then.
void TutorialUI::Awake() {
  if (!_mainCamera) _mainCamera = engine::Camera::Main();
}

void TutorialUI::Show(float) {
  GetTransform().SetAsLastSibling();  // above the other panels under the same canvas
  CanvasHelper::Show(Group());
}

void TutorialUI::Hide() { CanvasHelper::Hide(Group()); }

engine::Vector3 TutorialUI::ScreenPoint(const engine::GameObject& object) {
  if (!_mainCamera) _mainCamera = engine::Camera::Main();
  const engine::Camera* camera = _mainCamera.Get();
  return camera != nullptr ? camera->WorldToScreenPoint(object.GetTransform().Position()) : engine::Vector3{};
}

void TutorialUI::SetTapAndHoldTutorial(engine::GameObject* obj1, engine::GameObject* obj2) {
  if (obj1 == nullptr || obj2 == nullptr || !_tutorialHand) return;
  engine::Tweens::Kill(*_tutorialHand);
  const engine::Vector3 a = ScreenPoint(*obj1);
  const engine::Vector3 b = ScreenPoint(*obj2);
  engine::Transform& hand = _tutorialHand->GetTransform();
  hand.SetPosition(a);
  hand.GetGameObject().SetActive(true);
  Show(0);
  engine::Tweens::Move(hand, b, GlideSeconds).SetLoops(-1, engine::LoopType::Restart);
}

void TutorialUI::SetMultiPointTapAndHoldTutorial(std::span<engine::GameObject* const> objs) {
  if (!_tutorialHand) return;
  std::vector<engine::Vector3> points;
  points.reserve(objs.size());
  for (engine::GameObject* object : objs) {
    if (object != nullptr) points.push_back(ScreenPoint(*object));
  }
  if (points.empty()) return;
  engine::Transform& hand = _tutorialHand->GetTransform();
  // Lands the hand on the first point at the tweens' next update, before the path reads where
  // it starts from.
  engine::Tweens::Move(hand, points.front(), 0.0f);
  hand.GetGameObject().SetActive(true);
  Show(0);
  engine::Tweens::Path(hand, points, PathSeconds, engine::PathType::Linear, PathResolution)
      .SetLoops(-1, engine::LoopType::Restart);
}

void TutorialUI::SetTextTutorial(const std::string& text) {
  if (_tutorialText) {
    _tutorialText->text = text;
    FitText();
  }
  if (_tutorialTextObject) _tutorialTextObject->SetActive(true);
  Show(0);
}

void TutorialUI::CloseTutorial() {
  if (_tutorialHand) engine::Tweens::Kill(*_tutorialHand);
  if (_tutorialTextObject) _tutorialTextObject->SetActive(false);
  if (_tutorialHand) _tutorialHand->GetGameObject().SetActive(false);
  Hide();
}

void TutorialUI::FitText() {
  engine::Text& label = *_tutorialText;
  const auto* rect = label.GetGameObject().GetComponent<engine::RectTransform>();
  const std::size_t characters = Characters(label.text);
  if (rect == nullptr || characters == 0) {
    label.fontSize = _largestFontSize;
    label.wrap = false;
    return;
  }
  const float oneLine = rect->LocalRect().width / (BoldAdvancePerSize * static_cast<float>(characters));
  label.wrap = oneLine < _largestFontSize;
  // Two lines never break evenly: a tenth is kept in hand for the longer one.
  label.fontSize = label.wrap ? std::min(_largestFontSize, 0.9f * 2.0f * oneLine) : _largestFontSize;
}

}  // namespace tethline
