/*
 * Composes a frame from the 3D scene, the canvases and the overlays, then hands the picture to a
 * window or a screenshot. Rendering and showing are separate steps: the Render variants fill the
 * frame target, while Present and Capture take what the last successful render left there. World
 * canvases go in before screen canvases, and overlays come last.
 */
#include "app/GameView.h"

#include <algorithm>

#include "app/FontAtlas.h"
#include "app/FrameTarget.h"
#include "app/GlContext.h"
#include "app/GlFunctions.h"
#include "app/Letterbox.h"
#include "app/Painter2D.h"
#include "app/SceneRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

namespace engine {

// The parts are made one after another, and the first to fail ends the work with its own message
// in error and a null result.
std::unique_ptr<GameView> GameView::Create(const GlContext& context, std::string& error) {
  std::unique_ptr<GameView> view(new GameView());
  view->_target = FrameTarget::Create(Screen::Width(), Screen::Height(), context.IsGles(), error);
  if (!view->_target) return nullptr;
  view->_scene = SceneRenderer::Create(context.IsGles(), error);
  if (!view->_scene) return nullptr;
  std::unique_ptr<FontAtlas> font = FontAtlas::LoadDefault(error);
  if (!font) return nullptr;
  view->_painter = Painter2D::Create(std::move(font), context.IsGles(), error);
  if (!view->_painter) return nullptr;
  return view;
}

GameView::~GameView() = default;

// Returns the id just stored and then moves the counter on, so a removed overlay's id is not
// handed out to the next one. Overlays are drawn in the order they were added.
int GameView::AddOverlay(Overlay overlay) {
  _overlays.push_back({_nextOverlay, std::move(overlay)});
  return _nextOverlay++;
}

// An id that is not in the list removes nothing.
void GameView::RemoveOverlay(int id) {
  std::erase_if(_overlays, [id](const OverlayEntry& entry) { return entry.id == id; });
}

bool GameView::Render() { return Render(Screen::Width(), Screen::Height()); }

bool GameView::RenderFor(const GlContext& window) {
  int width = 0;
  int height = 0;
  window.DrawableSize(width, height);
  const Letterbox box = Letterbox::Fit(width, height, Screen::Width(), Screen::Height());
  if (box.Empty()) return true;  // minimised: nothing to show
  // Draws at the size the window will show, so that Present can copy the picture without scaling
  // it.
  return Render(box.width, box.height);
}

bool GameView::Render(int width, int height) {
  std::string error;
  if (!_target->Resize(width, height, error)) {
    // A size that cannot be made would fail again on each frame, so the error is logged once; the
    // next successful resize arms it again.
    if (!_sizeErrorShown) Log::Error("drawing the game screen: " + error);
    _sizeErrorShown = true;
    return false;
  }
  _sizeErrorShown = false;
  _target->Begin();
  const Camera* camera = Camera::Main();
  _scene->Render(camera, _target->Width(), _target->Height());
  _target->SmoothScene();
  // Queued after SmoothScene, so the canvases go onto the finished picture and their text is not
  // blurred by the smoothing pass.
  _canvases.Queue(*_painter, CanvasRenderMode::WorldSpace);
  if (camera != nullptr) {
    // Depth-tested against the scene, so a disc on the board hides under what stands on it.
    _painter->Flush(PaintSpace::World, camera->ProjectionMatrix() * camera->ViewMatrix(), true);
    // Follows the flush, so the shadows are drawn over the world canvases.
    _scene->DrawHoleShadows();
  } else {
    _painter->Discard(PaintSpace::World);  // nothing to see them through
  }
  _canvases.Queue(*_painter, CanvasRenderMode::ScreenSpace);
  for (const OverlayEntry& overlay : _overlays) overlay.draw(*_painter);
  _painter->Flush(Screen::Width(), Screen::Height());  // game pixels over the whole picture
  _target->Resolve();
  return true;
}

void GameView::Present(GlContext& window) {
  int width = 0;
  int height = 0;
  window.DrawableSize(width, height);
  // The box is worked out afresh from the window's current size. If the window changed since the
  // picture was drawn, the sizes differ and PresentTo scales the old picture to fit.
  _target->PresentTo(width, height, Letterbox::Fit(width, height, Screen::Width(), Screen::Height()));
  window.Present();
}

// The picture has the size of the last render, which after RenderFor is the window's box and not
// the game screen's own size.
void GameView::Capture(Picture& picture) const { _target->Read(picture); }

}  // namespace engine
