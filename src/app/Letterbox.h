#pragma once
// Where the fixed game screen sits inside a window of any size: scaled to fit with its aspect
// kept, centred, with bars on the two sides that are left over. Window points are in the window's
// own units, x to the right and y down from the top edge (as SDL reports them); game points are
// the game's pixels, y up from the bottom (Screen.h).
//
//   Fit(window, game)     the picture for those sizes; a window or game side below 1 gives an
//                         empty picture, and every point then falls on a bar
//   x, y, width, height   the picture in window units, from the window's top-left corner
//   scale                 window units per game pixel
//   Contains(point)       the window point is on the picture, not on a bar (edges included)
//   ToGame(point)         the game point under a window point; nullopt on a bar
//   ToGameClamped(point)  the same, with points on a bar moved to the nearest picture edge
//   GlY()                 the picture's bottom edge counted from the window's bottom (for GL)
//
// Pointer rule: a press that starts on a bar is ignored; moves and releases are clamped to the
// picture's edge, so a drag that runs off the picture keeps the finger at the edge and its release
// always reaches the game.

#include <optional>

#include "platform/math/Vector2.h"

namespace engine {

struct Letterbox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  float scale = 0.0f;
  int gameWidth = 0;
  int gameHeight = 0;

  static Letterbox Fit(int windowWidth, int windowHeight, int gameWidth, int gameHeight);

  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(Vector2 windowPoint) const;
  std::optional<Vector2> ToGame(Vector2 windowPoint) const;
  Vector2 ToGameClamped(Vector2 windowPoint) const;
  int GlY(int windowHeight) const { return windowHeight - (y + height); }
};

}  // namespace engine
