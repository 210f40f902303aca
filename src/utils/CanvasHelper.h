#pragma once
// Shows and hides an interface panel through its canvas group and the object that carries it.
// Every screen panel and the tutorial overlay is shown and hidden only through these, so they all
// switch activation, alpha, interactable and raycast blocking in the same order. The faded forms
// run one alpha fade (target: the group) on unscaled time with the tweens' default ease; nothing
// here stops a fade already running on the group (Tweens::Kill(group) does).
//
//   Show(group)                   at once: object active, alpha 1, interactable, blocking
//   Hide(group)                   at once: object inactive, alpha 0, not interactable, not blocking
//   SetHidden(group, isHidden)    the three group values only; the activation is left alone
//   Show(group, duration, delay)  object active at once; alpha fades from where it is to 1 after
//                                 `delay`; interactable and blocking only when the fade ends
//   Hide(group, duration, delay)  alpha fades to 0 after `delay`, the group taking touches until
//                                 then; at the end not interactable, not blocking, object inactive
// Times are in seconds.

namespace engine {
class CanvasGroup;
}

namespace tethline {

class CanvasHelper {
 public:
  static void Show(engine::CanvasGroup& canvasGroup);
  static void Hide(engine::CanvasGroup& canvasGroup);
  static void SetHidden(engine::CanvasGroup& canvasGroup, bool isHidden);
  static void Hide(engine::CanvasGroup& canvasGroup, float duration, float delay);
  static void Show(engine::CanvasGroup& canvasGroup, float duration, float delay);
};

}  // namespace tethline
