#pragma once
// Base of every screen panel: the interface state machine calls Show(0) when it enters the
// panel's state and Hide() when it leaves it. A panel shows and hides through its canvas group
// (CanvasHelper), at once or by fades on unscaled time.
//
//   canvasGroup             the group Show and Hide act on; when none is wired, the panel uses
//                           (and if needed adds) one on its own object
//   Show(buttonDelay)       shows the panel; only the win panel reads the delay
//   Hide()                  hides it
//   ShowAfterSeconds(delay) waits `delay` seconds of game time, then Show(0); the task ends when
//                           Show has returned and carries an exception from either
//   IsShown()               the object of its group is active (shown, fading in or fading out)

#include "platform/core/Object.h"
#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace engine {
class CanvasGroup;
}

namespace tethline {

class UIPanel : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;

  virtual void Show(float buttonDelay) = 0;
  virtual void Hide() = 0;
  virtual engine::Task<> ShowAfterSeconds(float delay);

  bool IsShown() const;

 protected:
  engine::CanvasGroup& Group();  // canvasGroup, or the own object's group
};

}  // namespace tethline
