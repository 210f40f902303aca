#pragma once
// The tutorial overlay: a hand that glides over the board between the objects the player should
// use, and a line of hint text. It knows nothing of levels; the tutorial manager tells it what to
// point at and what to say. Hand points are the main camera's screen points of the objects, taken
// when a hint is set (the overlay's canvas places elements in screen pixels).
//
//   TutorialUI(hand, text, textObject)   the hand image's rect, the hint label and the object
//                                        carrying the label (switched on and off)
//   Show(buttonDelay)        to the top of its siblings, then shown at once (the delay is unread)
//   Hide()                   hidden at once
//   SetTapAndHoldTutorial(from, to)      the hand glides from one object to the other every
//                            GlideSeconds, over and over; earlier hand tweens are killed first
//   SetMultiPointTapAndHoldTutorial(objects)   the hand follows straight segments through the
//                            objects in order every PathSeconds, over and over; earlier hand
//                            tweens are not killed
//   SetTextTutorial(text)    shows the hint text; the hand is left as it is
//   CloseTutorial()          hand stopped and hidden, text hidden, overlay hidden
// Hints leave the hand and the text as they were for anything they do not show. An empty object
// is left out of a hint: a glide missing either end, or a path with no object, changes nothing.
// A hint too long for one line of the label's font is wrapped onto two, and its font shrinks only
// when two lines would not hold it.

#include <span>
#include <string>

#include "platform/core/Object.h"
#include "platform/math/Vector3.h"
#include "ui/UIPanel.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace tethline {

class TutorialUI final : public UIPanel {
 public:
  static constexpr float GlideSeconds = 2.0f;
  static constexpr float PathSeconds = 3.0f;
  static constexpr int PathResolution = 10;

  TutorialUI(engine::Ref<engine::RectTransform> tutorialHand, engine::Ref<engine::Text> tutorialText,
             engine::Ref<engine::GameObject> tutorialTextObject);

  void Show(float buttonDelay) override;
  void Hide() override;

  void SetTapAndHoldTutorial(engine::GameObject* obj1, engine::GameObject* obj2);
  void SetMultiPointTapAndHoldTutorial(std::span<engine::GameObject* const> objs);
  void SetTextTutorial(const std::string& text);
  void CloseTutorial();

 protected:
  void Awake() override;

 private:
  engine::Vector3 ScreenPoint(const engine::GameObject& object);
  void FitText();

  engine::Ref<engine::RectTransform> _tutorialHand;
  engine::Ref<engine::Text> _tutorialText;
  engine::Ref<engine::GameObject> _tutorialTextObject;
  engine::Ref<engine::Camera> _mainCamera;
  float _largestFontSize = 0.0f;  // the label's size as laid out; long texts go below it
};

}  // namespace tethline
