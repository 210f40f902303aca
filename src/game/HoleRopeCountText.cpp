/*
 * Writes a target hole's remaining count and its colour into the pooled label; countText has to be
 * set before the first call.
 */
#include "game/HoleRopeCountText.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/GameSettings.h"
#include "platform/render/Material.h"
#include "platform/ui/Text.h"

namespace tethline {

void HoleRopeCountText::SetCount(int count) { countText->text = std::to_string(count); }

void HoleRopeCountText::SetColor(ColorType color) {
  countText->color = GameManager::Instance->settings->GetMaterial(color)->color;
}

void HoleRopeCountText::FixColor() { countText->color = engine::Color{1, 1, 1, 1}; }

}  // namespace tethline
