#pragma once
// Places the glyphs of a string in game pixels (y up), for the 2D painter and the canvas labels.
// `size` is the text's pixel height from the font's ascent to its descent, as a label's font size.
// A string's box spans its widest line and, in height, the first line's ascent down to the last
// line's descent; '\n' starts a new line, each line aligned on its own.
//
//   Layout(atlas, weight, text, size, anchor, align, out)   appends one quad per visible glyph so
//                    that the `align` point of the box (TopLeft ... BottomRight) sits at `anchor`;
//                    returns the box
//   Measure(atlas, weight, text, size)   the box's width and height
//   Wrap(atlas, weight, text, size, width)   the text with line breaks put in place of spaces so
//                    that every line fits `width` pixels; a word wider than that stands alone
//   NextCodepoint(text, at)   decodes UTF-8 from byte `at` and moves past it; U+FFFD for a bad byte

#include <string>
#include <string_view>
#include <vector>

#include "app/FontAtlas.h"
#include "platform/math/Vector2.h"

namespace engine {

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

struct GlyphQuad {
  Vector2 min;           // bottom-left corner, game pixels
  Vector2 max;           // top-right
  float u0, v0, u1, v1;  // atlas coordinates of the top-left (u0, v0) and bottom-right corners
};

struct TextBox {
  Vector2 min;
  Vector2 max;
};

class TextLayout {
 public:
  static TextBox Layout(const FontAtlas& atlas, FontWeight weight, std::string_view text, float size, Vector2 anchor,
                        TextAlign align, std::vector<GlyphQuad>& out);
  static Vector2 Measure(const FontAtlas& atlas, FontWeight weight, std::string_view text, float size);
  static std::string Wrap(const FontAtlas& atlas, FontWeight weight, std::string_view text, float size, float width);
  static char32_t NextCodepoint(std::string_view text, std::size_t& at);
};

}  // namespace engine
