#pragma once
// The rectangle of an interface element, kept beside its object's Transform. The Transform's
// local position stays the one truth of where the element is; the anchored position is read and
// written through it, relative to the point the anchors pick in the parent's rect:
//
//   anchor reference = parent rect min + parent size * lerp(anchorMin, anchorMax, pivot)
//   anchoredPosition = localPosition.xy - anchor reference
//   size             = parent size * (anchorMax - anchorMin) + sizeDelta
//   local rect       = the size placed with the pivot at the local origin
//
// The parent's rect is its RectTransform's, or its Canvas's (a screen-space canvas is the screen,
// (0, 0) at the bottom-left, in pixels), or empty at its origin. Changing a parent's rect (its
// size, anchors or pivot, or the screen's size for a canvas) keeps the anchored positions and
// anchors of everything below, so the layout follows: a button anchored to a corner stays in it.
// Changing an element's own anchors, pivot or size keeps its anchored position. Scale and rotation
// of the Transforms apply to what is drawn and hit.
//
//   AnchorMin/Max, SetAnchors     0..1 fractions of the parent rect (default both 0.5, 0.5)
//   Pivot                         0..1 fraction of the own rect (default 0.5, 0.5)
//   SizeDelta                     size beyond the anchors' span (default 100 x 100)
//   AnchoredPosition              see above
//   LocalRect()                   in the element's local space
//   WorldCorners()                bottom-left, top-left, top-right, bottom-right, in the world
//                                 (in pixels on a screen-space canvas)
//   ScreenRect()                  bounding box of the corners; pixels on a screen-space canvas
//   ContainsScreenPoint(p)        the scaled, rotated rect covers p, looking along +z
//   GetCanvas()                   the nearest canvas at or above the element

#include <array>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/ui/ChildParts.h"
#include "platform/ui/ElementParts.h"
#include "platform/ui/Rect.h"

namespace engine {

class Canvas;

class RectTransform final : public Component {
 public:
  Vector2 AnchorMin() const { return _anchorMin; }
  Vector2 AnchorMax() const { return _anchorMax; }
  void SetAnchorMin(Vector2 anchor);
  void SetAnchorMax(Vector2 anchor);
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 Pivot() const { return _pivot; }
  void SetPivot(Vector2 pivot);
  Vector2 SizeDelta() const { return _sizeDelta; }
  void SetSizeDelta(Vector2 size);

  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 position);

  Rect LocalRect() const;
  std::array<Vector3, 4> WorldCorners() const;
  Rect ScreenRect() const;
  bool ContainsScreenPoint(Vector2 point) const;
  Canvas* GetCanvas() const;

  // Layout helpers for the canvas. The rect this element takes inside a parent rect, and the
  // anchor reference point there.
  Rect RectIn(const Rect& parentRect) const;
  Vector2 AnchorReference(const Rect& parentRect) const;
  // The parent's rect changed from before to after: keep the anchored position (and so on down).
  void ParentRectChanged(const Rect& before, const Rect& after);
  // The rect every child of transform is laid out in changed.
  static void ChildrenFollow(const Transform& transform, const Rect& before, const Rect& after);
  // The rect the children of transform are laid out in: its RectTransform's or Canvas's, or empty.
  static Rect RectOf(const Transform& transform);

  // True when p lies in the parallelogram of corners (as WorldCorners orders them), looking along +z.
  static bool QuadContains(const std::array<Vector3, 4>& corners, Vector2 p);

  // The parts of the children, kept for the canvas's walks.
  ChildParts& Children() { return _children; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  template <class F>
  void ChangeLayout(F change);
  Rect ParentRect() const;

  Vector2 _anchorMin{0.5f, 0.5f};
  Vector2 _anchorMax{0.5f, 0.5f};
  Vector2 _pivot{0.5f, 0.5f};
  Vector2 _sizeDelta{100.0f, 100.0f};
  mutable ElementParts _self;    // this object's canvas, for LocalRect
  mutable ElementParts _parent;  // the parent's rect or canvas
  ChildParts _children;
};

}  // namespace engine
