#pragma once
// The game screen as pictures: each Render draws, into an offscreen target, the active scene
// through the main camera, the world-space canvases on it, then whatever was queued on the
// painter's screen, the screen-space canvases and the overlays, in that order. The game screen
// (Screen::Width() x Screen::Height()) is laid out and touched in game pixels whatever the size of
// the picture: a window's picture is drawn at the size the window shows it, so no pixel is shaded
// that the player does not see. A window shows the picture letterboxed (Present); screenshots
// read it (Capture).
//
//   Create(context, error)   on a current context; loads the font. nullptr and the reason on failure
//   Scene()                  the 3D renderer (board, light, rope tubes)
//   Painter()                shapes and text, on the screen in game pixels or in the world, for
//                            this frame
//   AddOverlay(fn), RemoveOverlay(id)   fn(painter) every Render, after the canvases, in the order
//                            added; for labels that follow the game's state
//   Render()                 a picture of the game screen's own size; false (and an error line)
//                            when that size cannot be drawn
//   Render(width, height)    a picture of that many pixels (the game screen scaled to it)
//   RenderFor(window)        a picture of the size the window shows the game at (Letterbox of
//                            its drawable size); nothing while the window has no pixels
//   Present(window)          the last picture into the window, fitted with bars
//   Capture(picture)         the last picture

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CanvasDrawer.h"
#include "app/Picture.h"

namespace engine {

class FrameTarget;
class GlContext;
class Painter2D;
class SceneRenderer;

class GameView {
 public:
  using Overlay = std::function<void(Painter2D& painter)>;

  static std::unique_ptr<GameView> Create(const GlContext& context, std::string& error);
  ~GameView();
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  SceneRenderer& Scene() { return *_scene; }
  Painter2D& Painter() { return *_painter; }
  int AddOverlay(Overlay overlay);
  void RemoveOverlay(int id);

  bool Render();
  bool Render(int width, int height);
  bool RenderFor(const GlContext& window);
  void Present(GlContext& window);
  void Capture(Picture& picture) const;

 private:
  struct OverlayEntry {
    int id;
    Overlay draw;
  };

  GameView() = default;

  std::unique_ptr<FrameTarget> _target;
  std::unique_ptr<SceneRenderer> _scene;
  std::unique_ptr<Painter2D> _painter;
  CanvasDrawer _canvases;
  std::vector<OverlayEntry> _overlays;
  int _nextOverlay = 1;
  bool _sizeErrorShown = false;
};

}  // namespace engine
