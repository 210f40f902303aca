#include "app/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(int windowWidth, int windowHeight, int gameWidth, int gameHeight) {
  Letterbox box;
  box.gameWidth = gameWidth;
  box.gameHeight = gameHeight;
  if (windowWidth < 1 || windowHeight < 1 || gameWidth < 1 || gameHeight < 1) return box;
  const double scale =
      std::min(static_cast<double>(windowWidth) / gameWidth, static_cast<double>(windowHeight) / gameHeight);
  // The side that fits exactly takes the whole window, so rounding never leaves a one-unit bar.
  box.width = std::clamp(static_cast<int>(std::lround(gameWidth * scale)), 1, windowWidth);
  box.height = std::clamp(static_cast<int>(std::lround(gameHeight * scale)), 1, windowHeight);
  box.x = (windowWidth - box.width) / 2;
  box.y = (windowHeight - box.height) / 2;
  box.scale = static_cast<float>(scale);
  return box;
}

bool Letterbox::Contains(Vector2 point) const {
  if (Empty()) return false;
  return point.x >= static_cast<float>(x) && point.x <= static_cast<float>(x + width) &&
         point.y >= static_cast<float>(y) && point.y <= static_cast<float>(y + height);
}

std::optional<Vector2> Letterbox::ToGame(Vector2 point) const {
  if (!Contains(point)) return std::nullopt;
  return ToGameClamped(point);
}

Vector2 Letterbox::ToGameClamped(Vector2 point) const {
  if (Empty()) return Vector2::zero;
  // The rounded picture size, not `scale`, so the picture's edges land exactly on 0 and the
  // game's width and height.
  const float u = std::clamp((point.x - static_cast<float>(x)) / static_cast<float>(width), 0.0f, 1.0f);
  const float v = std::clamp((point.y - static_cast<float>(y)) / static_cast<float>(height), 0.0f, 1.0f);
  return {u * static_cast<float>(gameWidth), (1.0f - v) * static_cast<float>(gameHeight)};
}

}  // namespace engine
