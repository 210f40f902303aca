#pragma once
// Turns the interface canvases into Painter2D shapes and text each frame: images as their sprite's
// shape (Painter2D::ShapeOfSprite; no sprite is a plain rectangle) tinted by their colour with the
// canvas groups' alpha, radially filled where they say so; labels in bold, placed in their rect by
// their alignment. Screen-space canvases go to the painter's screen queue in pixels, world-space
// ones to its world queue at their world corners.
//
//   Queue(painter, mode)   every active root canvas of that render mode, in drawing order
// A sprite name the painter has no shape for is drawn as a rectangle, with one warning per name.

#include <set>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasDrawItem.h"

namespace engine {

class Painter2D;

class CanvasDrawer {
 public:
  void Queue(Painter2D& painter, CanvasRenderMode mode);

 private:
  void QueueItem(Painter2D& painter, const CanvasDrawItem& item, CanvasRenderMode mode);

  std::vector<Canvas*> _canvases;  // reused each frame
  std::vector<CanvasDrawItem> _items;
  std::set<std::string, std::less<>> _unknownSprites;
};

}  // namespace engine
