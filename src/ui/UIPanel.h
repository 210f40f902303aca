#pragma once
// Base of every screen panel: the interface state machine shows a panel when it enters the
// panel's state and hides it when it leaves. The canvas (fades, layout, buttons) comes with the
// interface panels; until then a panel keeps whether it is shown.

#include "platform/scene/Component.h"
#include "platform/tasks/Task.h"

namespace tethline {

class UIPanel : public engine::Component {
 public:
  virtual void Show(float buttonDelay) = 0;
  virtual void Hide() = 0;
  // Waits `delay` seconds of game time, then Show(0); the task ends when Show has returned.
  engine::Task<> ShowAfterSeconds(float delay);

  bool IsShown() const { return _shown; }

 protected:
  bool _shown = false;
};

}  // namespace tethline
