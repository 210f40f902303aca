#pragma once
// The root of an interface tree. Every element is an object below it with a RectTransform;
// Graphic components (Image, Text) on those objects are what is drawn and what catches presses.
//
// Render modes:
//   ScreenSpace  the canvas is the screen: its rect is (0, 0) .. (Screen::Width, Screen::Height)
//                in pixels, y up. At every Refresh (each frame in its Update, and before every
//                routing and drawing pass) the canvas puts its object back at the world origin,
//                unrotated and at its scale factor, so an element's world position is its screen
//                point in pixels: a label put at a camera's world-to-screen point shows over that
//                world point. Keep such a canvas at the scene root. When the screen's size changes,
//                the layout follows at the next Refresh; until then everything keeps the old size.
//                With a reference resolution the interface keeps its proportions on any screen:
//                the canvas's units are the reference's pixels, scaled by the smaller of the
//                screen's width and height ratios to it (the rect is the screen in those units).
//   WorldSpace   placed in the 3D world by its object's Transform (a disc of slices lying on the
//                board); drawn with world transforms and not hit by presses.
// Canvases draw in increasing sorting order (equal orders: the one made first draws first);
// inside one, depth first in sibling order, so later siblings draw above earlier ones. Objects that
// are inactive, and everything below an object without a RectTransform, are left out. A Canvas
// below another canvas adds nothing of its own: its elements belong to the outer canvas.
// Nothing here draws: a front end reads CollectDrawItems each frame; headless (tests, tools)
// nobody reads them and nothing else changes.
//
//   Canvas(mode)                     AddComponent<Canvas>(CanvasRenderMode::WorldSpace) for a world one
//   RenderMode(), SetRenderMode(mode)
//   SortingOrder(), SetSortingOrder(order)
//   SetReferenceResolution(size)     a screen-space layout made for `size` pixels ({0, 0}: none)
//   ScaleFactor()                    screen pixels per canvas unit (1 without a reference)
//   LocalRect()                      the rect its children are laid out in
//   Refresh()                        follows the screen's size and pins a screen-space canvas
//   CollectDrawItems(out)            its elements in drawing order (out is cleared first)
//   Raycast(point)                   the top-most element of this canvas catching a press there
//   CanvasesInDrawOrder(out), RefreshAll()   every active, enabled root canvas

#include <vector>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/ui/CanvasDrawItem.h"
#include "platform/ui/ChildParts.h"
#include "platform/ui/Rect.h"

namespace engine {

class GameObject;

enum class CanvasRenderMode { ScreenSpace, WorldSpace };

class Canvas final : public Component {
 public:
  explicit Canvas(CanvasRenderMode mode = CanvasRenderMode::ScreenSpace);
  ~Canvas() override;

  CanvasRenderMode RenderMode() const { return _mode; }
  void SetRenderMode(CanvasRenderMode mode);
  int SortingOrder() const { return _sortingOrder; }
  void SetSortingOrder(int order) { _sortingOrder = order; }

  void SetReferenceResolution(Vector2 size);
  float ScaleFactor() const { return _scale; }
  Rect LocalRect() const;
  void Refresh();
  void CollectDrawItems(std::vector<CanvasDrawItem>& out);
  GameObject* Raycast(Vector2 screenPoint);

  static void CanvasesInDrawOrder(std::vector<Canvas*>& out);
  static void RefreshAll();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  template <class Visit>
  void Walk(Visit&& visit);
  bool IsRoot() const;

  CanvasRenderMode _mode = CanvasRenderMode::ScreenSpace;
  int _sortingOrder = 0;
  Vector2 _size;              // screen size the layout was made for, in canvas units
  Vector2 _reference{0.0f, 0.0f};
  float _scale = 1.0f;
  std::uint64_t _serial = 0;  // creation order, for equal sorting orders
  bool _registered = false;
  ChildParts _children;
};

}  // namespace engine
