#pragma once
// The size of the game's screen in pixels. The game always sees one portrait screen of this size
// (the front end scales it into the window), so camera projections, the canvas and the pointer all
// use the same pixels: x to the right, y up from the bottom edge.

namespace engine {

class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);  // sizes below 1 are ignored
  static constexpr int DefaultWidth = 1080;
  static constexpr int DefaultHeight = 1920;
};

}  // namespace engine
