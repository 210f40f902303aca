#pragma once
// An axis-aligned rectangle in a 2D space (an element's local space, or screen pixels with y up):
// the corner with the smallest x and y, and a size (never negative in rects the canvas makes).
//
//   x, y, width, height; Min, Max, Center, Size
//   Contains(point)       edges included
//   == (exact)

#include "platform/math/Vector2.h"

namespace engine {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Vector2 Min() const { return {x, y}; }
  constexpr Vector2 Max() const { return {x + width, y + height}; }
  constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine
