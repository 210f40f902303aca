/*
 * Fills one badge with its number and look, skipping a label or image not wired.
 */
#include "ui/LevelCursor.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace tethline {

void LevelCursor::Init(int level, int currLevel) {
  if (levelText) levelText->text = std::to_string(level);
  if (imageBG) imageBG->sprite = sprites[level == currLevel ? 0 : 1];
}

}  // namespace tethline
