/*
 * Opens one of two result panels according to the stored result, and skips a panel that is not
 * assigned.
 */
#include "ui/EndUI.h"

#include "platform/scene/GameObject.h"
#include "ui/LevelCompletedUI.h"
#include "ui/LevelFailedUI.h"

namespace tethline {

void EndUI::Show(float) {
  if (_isWin) {
    if (levelCompletedUI) levelCompletedUI->Show(0);
  } else if (levelFailedUI) {
    levelFailedUI->Show(0);
  }
  GetGameObject().SetActive(true);
}

void EndUI::Hide() {
  // Both are closed because the result may have changed since Show.
  if (levelCompletedUI) levelCompletedUI->Hide();
  if (levelFailedUI) levelFailedUI->Hide();
  GetGameObject().SetActive(false);
}

}  // namespace tethline
