/*
 * Turns UTF-8 text into positioned glyph quads, and also measures and wraps it. The work is split
 * into lines, then codepoints, with widths summed in the font atlas's baked units and scaled to
 * pixels by size / BakeSize. Layout calls Measure for the box first and then walks the same lines
 * again, so its pen must advance by the same kerning and advances as LineWidth or the glyphs would
 * leave the box.
 */
#include "app/TextLayout.h"

#include <algorithm>

namespace engine {
namespace {

constexpr char32_t Replacement = 0xFFFD;

float LineWidth(const FontAtlas& atlas, FontWeight weight, std::string_view line) {
  float width = 0.0f;
  // 0 means there is no earlier character to kern against, as at the start of a line.
  char32_t previous = 0;
  for (std::size_t at = 0; at < line.size();) {
    const char32_t c = TextLayout::NextCodepoint(line, at);
    if (previous != 0) width += atlas.Kerning(weight, previous, c);
    width += atlas.Find(weight, c).advance;
    previous = c;
  }
  return width;
}

// Each line's text without its '\n', in order.
template <class F>
void ForEachLine(std::string_view text, F&& visit) {
  // Visits at least once: empty text is one empty line, and "a\n" gives "a" and then an empty
  // line.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

// 0 for the left (or bottom) of the box, 0.5 for its middle, 1 for its right (or top).
float HorizontalPart(TextAlign align) {
  switch (align) {
    case TextAlign::TopLeft:
    case TextAlign::Left:
    case TextAlign::BottomLeft:
      return 0.0f;
    case TextAlign::Top:
    case TextAlign::Center:
    case TextAlign::Bottom:
      return 0.5f;
    // The three right-hand alignments land here, as would a value newly added to TextAlign.
    default:
      return 1.0f;
  }
}

float VerticalPart(TextAlign align) {
  switch (align) {
    case TextAlign::BottomLeft:
    case TextAlign::Bottom:
    case TextAlign::BottomRight:
      return 0.0f;
    case TextAlign::Left:
    case TextAlign::Center:
    case TextAlign::Right:
      return 0.5f;
    default:
      return 1.0f;
  }
}

}  // namespace

// `at` must be below text.size(). It moves by at least one byte, so callers' loops end. A byte
// that fails as a continuation is not consumed and is decoded afresh by the next call. Example: C3
// A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t TextLayout::NextCodepoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
  } else {
    return Replacement;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return Replacement;
    value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  // Indexed by the number of extra bytes, this rejects overlong forms: C0 80 decodes to 0, below
  // the 0x80 that two bytes must reach. Surrogates and values past 0x10FFFF are refused as well.
  static constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
  if (value < Smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return Replacement;
  return value;
}

std::string TextLayout::Wrap(const FontAtlas& atlas, FontWeight weight, std::string_view text, float size,
                             float width) {
  const float limit = width * FontAtlas::BakeSize / size;  // in the atlas's units, as LineWidth
  std::string out;
  out.reserve(text.size());
  bool firstLine = true;
  ForEachLine(text, [&](std::string_view line) {
    if (!firstLine) out += '\n';
    firstLine = false;
    std::size_t start = 0;  // of the line being filled, in `line`
    // npos until the first word has ended, so that word is kept however wide it is.
    std::size_t lastBreak = std::string_view::npos;
    // Runs one past the last character so that the final word is tested too. With room for "aa bb"
    // only, "aa bb cc" fits at 5, is too wide at 8, breaks at the space at 5 and goes on from 6
    // with "cc".
    for (std::size_t at = 0; at <= line.size(); ++at) {
      if (at < line.size() && line[at] != ' ') continue;
      // A word ends at `at`: keep it on this line if the line still fits, else break before it.
      if (lastBreak != std::string_view::npos && LineWidth(atlas, weight, line.substr(start, at - start)) > limit) {
        out.append(line.substr(start, lastBreak - start));
        out += '\n';
        start = lastBreak + 1;
      }
      lastBreak = at;
    }
    out.append(line.substr(start));
  });
  return out;
}

Vector2 TextLayout::Measure(const FontAtlas& atlas, FontWeight weight, std::string_view text, float size) {
  const float scale = size / FontAtlas::BakeSize;
  float width = 0.0f;
  int lines = 0;
  ForEachLine(text, [&](std::string_view line) {
    width = std::max(width, LineWidth(atlas, weight, line));
    ++lines;
  });
  const float lineHeight = atlas.Ascent(weight) - atlas.Descent(weight) + atlas.LineGap(weight);
  // The line gap counts between lines only: three lines take three times ascent minus descent plus
  // two gaps. Empty text still has the height of one line.
  const float height = atlas.Ascent(weight) - atlas.Descent(weight) + static_cast<float>(lines - 1) * lineHeight;
  return {width * scale, height * scale};
}

TextBox TextLayout::Layout(const FontAtlas& atlas, FontWeight weight, std::string_view text, float size, Vector2 anchor,
                           TextAlign align, std::vector<GlyphQuad>& out) {
  const float scale = size / FontAtlas::BakeSize;
  const Vector2 box = Measure(atlas, weight, text, size);
  const float left = anchor.x - box.x * HorizontalPart(align);
  const float bottom = anchor.y - box.y * VerticalPart(align);
  const float lineHeight = (atlas.Ascent(weight) - atlas.Descent(weight) + atlas.LineGap(weight)) * scale;
  // The first baseline hangs one ascent below the top of the box; y is up, so later lines subtract
  // from it.
  float baseline = bottom + box.y - atlas.Ascent(weight) * scale;

  ForEachLine(text, [&](std::string_view line) {
    // The same fraction that places the box shares out a line's spare width: a 60 pixel line in a
    // 100 pixel box starts 20 in when centred and 40 in when right-aligned.
    float pen = left + (box.x - LineWidth(atlas, weight, line) * scale) * HorizontalPart(align);
    char32_t previous = 0;
    for (std::size_t at = 0; at < line.size();) {
      const char32_t c = NextCodepoint(line, at);
      if (previous != 0) pen += atlas.Kerning(weight, previous, c) * scale;
      const Glyph& glyph = atlas.Find(weight, c);
      // A glyph without width, such as a space, adds no quad but still moves the pen.
      if (glyph.width > 0.0f) {
        const Vector2 topLeft{pen + glyph.left * scale, baseline + glyph.top * scale};
        out.push_back({{topLeft.x, topLeft.y - glyph.height * scale},
                       {topLeft.x + glyph.width * scale, topLeft.y},
                       glyph.u0,
                       glyph.v0,
                       glyph.u1,
                       glyph.v1});
      }
      pen += glyph.advance * scale;
      previous = c;
    }
    baseline -= lineHeight;
  });
  return {{left, bottom}, {left + box.x, bottom + box.y}};
}

}  // namespace engine
