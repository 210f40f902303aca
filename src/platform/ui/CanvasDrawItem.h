#pragma once
// One element of a canvas as a renderer draws it (Canvas::CollectDrawItems), in drawing order.
// The pointers name live components and stay valid until the scene changes: read the items
// right after collecting them.

#include <array>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector3.h"
#include "platform/ui/Rect.h"

namespace engine {

class Graphic;
class Image;
class Text;

struct CanvasDrawItem {
  const Graphic* graphic = nullptr;
  const Image* image = nullptr;  // set for images (sprite, fill method, origin, direction)
  const Text* text = nullptr;    // set for text labels (text, font size, alignment)
  // bottom-left, top-left, top-right, bottom-right: screen pixels (z kept) on a screen-space
  // canvas, world positions on a world-space one.
  std::array<Vector3, 4> corners;
  Matrix4x4 localToCanvas;  // element space (the rect's units) to pixels, or to the world
  Rect rect;                // in the element's space
  Color color;              // colour times the canvas groups' alpha
  float fillAmount = 1.0f;  // clamped; 1 for anything not filled
};

}  // namespace engine
