#pragma once
// Flat drawing: rectangles, the interface's sprite shapes (with radial fills) and text, either on
// the game screen in game pixels (y up from the bottom) or on quads placed in the 3D world (the
// world-space canvases lying on the board). Calls queue shapes in order, one queue per space;
// Flush draws a queue in one pass and empties it, so callers submit what they want shown every
// frame. Shapes are signed-distance fields evaluated per pixel, so edges stay smooth at any size.
//
//   Create(font, gles, error)      with the font atlas to draw text with (owned from then on)
//   FillRect(min, max, colour), FillRoundedRect(min, max, radius, colour), FillQuad(corners, colour)
//                                  on the screen, game pixels
//   DrawText(text, anchor, style)  on the screen; returns the text's box (rules in TextLayout.h)
//   DrawShape(space, corners, size, shape, colour, fill)   a shape fitted to a quad: corners
//                                  bottom-left, top-left, top-right, bottom-right (pixels, or world
//                                  positions), `size` the quad's own width and height in its units
//   DrawText(space, text, toSpace, anchor, style)   text laid out in a local plane (units of
//                                  `style.size`), mapped by toSpace into the space
//   MeasureText(text, size, weight)
//   WrapText(text, size, weight, width)   the text broken into lines that fit `width` (TextLayout::Wrap)
//   Flush(space, projection, depthTested)   draws that queue into the bound framebuffer
//   Flush(width, height)           the screen queue over a screen of that many pixels
//   Discard(space), Empty(space)
//   ShapeOfSprite(name)            the shape for an Image's sprite name; nullopt for a name it lacks

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FontAtlas.h"
#include "app/TextLayout.h"
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

namespace engine {

class ShaderProgram;

enum class PaintSpace { Screen, World };

// The interface's pictures, drawn as shapes tinted by their colour.
enum class Shape : int {
  Rect,          // the whole quad
  Circle,        // filled disc (an ellipse in a quad that is not square)
  Ring,          // circle outline, stroke an eighth of the diameter
  RoundedRect,   // corners rounded by a quarter of the shorter side
  Pill,          // fully round ends
  Badge,         // disc with a darker rim
  BadgeCurrent,  // disc with a bright rim and a glow
  Gear,
  RestartArrow,
  Home,
  Clock,
  SpeakerOn,
  SpeakerOff,
  PhoneVibrate,
  PhoneStill,
  Check,
  Cross,
  Coin,
  Hand,          // index finger up, its tip at (0.41, 0.94) of the quad; outlined, soft shadow
  CornerRadius,  // a rectangle with corners of a given radius (FillRoundedRect)
};

// A part of a full turn swept around the quad's centre, as a radially filled image shows it.
struct RadialFill {
  float amount = 1.0f;          // 0..1; 1 draws everything
  float startDegrees = -90.0f;  // where the sweep starts: 0 right, 90 up, -90 down, 180 left
  bool clockwise = true;        // as seen with y up
};

struct TextStyle {
  float size = 36.0f;  // from ascent to descent, in the space's units (pixels on the screen)
  Color color = Color::white;
  TextAlign align = TextAlign::Center;
  FontWeight weight = FontWeight::Regular;
  float outline = 0.0f;  // round the glyphs, same units; up to about a sixth of `size`
  Color outlineColor = Color::black;
};

class Painter2D {
 public:
  static std::unique_ptr<Painter2D> Create(std::unique_ptr<FontAtlas> font, bool gles, std::string& error);
  ~Painter2D();
  Painter2D(const Painter2D&) = delete;
  Painter2D& operator=(const Painter2D&) = delete;

  void FillRect(Vector2 min, Vector2 max, Color color);
  void FillRoundedRect(Vector2 min, Vector2 max, float radius, Color color);
  void FillQuad(const std::array<Vector2, 4>& corners, Color color);
  TextBox DrawText(std::string_view text, Vector2 anchor, const TextStyle& style);

  void DrawShape(PaintSpace space, const std::array<Vector3, 4>& corners, Vector2 size, Shape shape, Color color,
                 const RadialFill& fill = {}, float cornerRadius = 0.0f);
  TextBox DrawText(PaintSpace space, std::string_view text, const Matrix4x4& toSpace, Vector2 anchor,
                   const TextStyle& style);
  Vector2 MeasureText(std::string_view text, float size, FontWeight weight = FontWeight::Regular) const;
  std::string WrapText(std::string_view text, float size, FontWeight weight, float width) const;

  void Flush(PaintSpace space, const Matrix4x4& projection, bool depthTested);
  void Flush(int width, int height);
  void Discard(PaintSpace space) { Queue(space).clear(); }
  bool Empty(PaintSpace space) const { return Queue(space).empty(); }

  static std::optional<Shape> ShapeOfSprite(std::string_view name);
  const FontAtlas& Font() const { return *_font; }

 private:
  struct Vertex {
    Vector3 position;  // game pixels, or the world
    Vector2 uv;        // atlas coordinates, or the point in the shape's own plane (centre 0, 0)
    Color color;
    Color outline;
    std::array<float, 4> params;  // kind (0 flat, 1 text, 2 shape), then text: outline in field
                                  // units; shape: half width, half height, shape
    std::array<float, 4> fill;    // radial fill: amount, start (radians), turn (+1 or -1); corner radius
  };
  struct Params {
    float kind = 0.0f;
    std::array<float, 3> p{};
    std::array<float, 4> fill{1.0f, 0.0f, 1.0f, 0.0f};
  };

  Painter2D() = default;
  std::vector<Vertex>& Queue(PaintSpace space) { return _queues[space == PaintSpace::World ? 1 : 0]; }
  const std::vector<Vertex>& Queue(PaintSpace space) const { return _queues[space == PaintSpace::World ? 1 : 0]; }
  void AddQuad(PaintSpace space, const std::array<Vector3, 4>& corners, const std::array<Vector2, 4>& uvs, Color color,
               Color outline, const Params& params);
  void AddGlyphs(PaintSpace space, const Matrix4x4* toSpace, const TextStyle& style);

  std::unique_ptr<FontAtlas> _font;
  std::array<std::unique_ptr<ShaderProgram>, 3> _programs;  // by kind: flat, text, shapes
  std::vector<Vertex> _queues[2];
  std::vector<GlyphQuad> _glyphs;  // reused by DrawText
  unsigned _texture = 0;
  // One vertex buffer per queue, so the screen's never overwrites the world's while the GL may
  // still be drawing from it in the same frame.
  std::array<unsigned, 2> _vertexArray{};
  std::array<unsigned, 2> _vertexBuffer{};
  std::array<std::size_t, 2> _bufferBytes{};
};

}  // namespace engine
