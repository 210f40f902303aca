#pragma once
// A text label drawn inside its element's rect (the renderer lays out the glyphs).
//
//   text        the string shown, UTF-8
//   fontSize    glyph height in the canvas's units (pixels on a screen-space canvas)
//   alignment   where the text sits in the rect
//   wrap        lines break at spaces so that each fits the rect's width; without it, a line
//               wider than the rect is drawn at the largest size that fits
//   color, raycastTarget: see Graphic

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text final : public Graphic {
 public:
  std::string text;
  float fontSize = 36.0f;
  TextAlignment alignment = TextAlignment::Center;
  bool wrap = false;
};

}  // namespace engine
