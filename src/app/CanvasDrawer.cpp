#include "app/CanvasDrawer.h"

#include "app/Painter2D.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {

// Where the anchor of an alignment sits in a rect: 0 left or bottom, 1 right or top.
Vector2 AnchorIn(const Rect& rect, TextAlignment alignment) {
  // Both tables are indexed by the alignment's number, in rows of three from upper to lower: index
  // 5 gives 1 and 0.5, the right edge at mid height.
  static constexpr float Horizontal[] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
  static constexpr float Vertical[] = {1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f};
  const auto at = static_cast<std::size_t>(alignment);
  return {rect.x + rect.width * Horizontal[at], rect.y + rect.height * Vertical[at]};
}

float StartDegrees(RadialOrigin origin) {
  switch (origin) {
    case RadialOrigin::Bottom:
      return -90.0f;
    case RadialOrigin::Right:
      return 0.0f;
    case RadialOrigin::Top:
      return 90.0f;
    case RadialOrigin::Left:
      return 180.0f;
  }
  return -90.0f;
}

}  // namespace

void CanvasDrawer::Queue(Painter2D& painter, CanvasRenderMode mode) {
  Canvas::CanvasesInDrawOrder(_canvases);
  for (Canvas* canvas : _canvases) {
    if (canvas->RenderMode() != mode) continue;
    canvas->CollectDrawItems(_items);
    for (const CanvasDrawItem& item : _items) QueueItem(painter, item, mode);
  }
  _items.clear();  // its pointers name components that may go before the next frame
}

void CanvasDrawer::QueueItem(Painter2D& painter, const CanvasDrawItem& item, CanvasRenderMode mode) {
  if (!(item.color.a > 0.0f)) return;
  const PaintSpace space = mode == CanvasRenderMode::WorldSpace ? PaintSpace::World : PaintSpace::Screen;
  if (item.text != nullptr) {
    if (item.text->text.empty()) return;
    TextStyle style;
    style.size = item.text->fontSize;
    style.color = item.color;
    style.weight = FontWeight::Bold;  // the interface's labels read best bold at phone sizes
    style.align = static_cast<TextAlign>(static_cast<int>(item.text->alignment));
    const Vector2 anchor = AnchorIn(item.rect, item.text->alignment);
    if (item.text->wrap) {
      const std::string lines = painter.WrapText(item.text->text, style.size, style.weight, item.rect.width);
      painter.DrawText(space, lines, item.localToCanvas, anchor, style);
    } else {
      // A line wider than its rect (a long count, a level in the thousands) is drawn smaller so it
      // stays inside, instead of running over what lies beside it.
      const float width = painter.MeasureText(item.text->text, style.size, style.weight).x;
      if (width > item.rect.width && item.rect.width > 0.0f) style.size *= item.rect.width / width;
      painter.DrawText(space, item.text->text, item.localToCanvas, anchor, style);
    }
    return;
  }
  if (item.image == nullptr) return;
  std::optional<Shape> shape = Painter2D::ShapeOfSprite(item.image->sprite);
  if (!shape) {
    if (_unknownSprites.insert(item.image->sprite).second) {
      Log::Warning("sprite '" + item.image->sprite + "' has no shape to draw; drawn as a rectangle");
    }
    shape = Shape::Rect;
  }
  RadialFill fill;
  if (item.image->fillMethod == ImageFillMethod::Radial360) {
    fill.amount = item.fillAmount;
    fill.startDegrees = StartDegrees(item.image->fillOrigin);
    fill.clockwise = item.image->fillClockwise;
  }
  painter.DrawShape(space, item.corners, item.rect.Size(), *shape, item.color, fill);
}

}  // namespace engine
