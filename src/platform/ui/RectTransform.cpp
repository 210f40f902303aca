/*
 * Works out an element's rect from its parent's rect, its anchors, pivot and size, and keeps the
 * layout below it in step. Reads go up: LocalRect asks ParentRect, which asks the parent's
 * LocalRect, until a canvas or an object without a rect ends the climb. Changes go down: a setter
 * runs through ChangeLayout, and ChildrenFollow and ParentRectChanged call each other for each
 * level whose rect changed.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace engine {

Rect RectTransform::RectIn(const Rect& parent) const {
  // A parent 200 wide with anchors 0 and 1 and a sizeDelta of -20 gives a width of 180; with pivot
  // 0.5 the rect then starts at x = -90.
  const Vector2 size = Vector2::Scale(parent.Size(), _anchorMax - _anchorMin) + _sizeDelta;
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
  // Unclamped, so anchors or a pivot outside 0..1 place the point outside the span instead of
  // sticking to its edge.
  const Vector2 anchor{Mathf::LerpUnclamped(_anchorMin.x, _anchorMax.x, _pivot.x),
                       Mathf::LerpUnclamped(_anchorMin.y, _anchorMax.y, _pivot.y)};
  return parent.Min() + Vector2::Scale(parent.Size(), anchor);
}

Rect RectTransform::RectOf(const Transform& transform) {
  const GameObject& object = transform.GetGameObject();
  if (const auto* rect = object.GetComponent<RectTransform>()) return rect->LocalRect();
  if (const auto* canvas = object.GetComponent<Canvas>()) return canvas->LocalRect();
  return {};
}

Rect RectTransform::ParentRect() const {
  const Transform* parent = GetTransform().Parent();
  if (parent == nullptr) return {};
  const ElementParts::Found& above = _parent.Of(parent->GetGameObject());
  // The rect goes first when the parent has both: its LocalRect already defers to a screen-space
  // canvas on the same object.
  if (above.rect != nullptr) return above.rect->LocalRect();
  if (above.canvas != nullptr) return above.canvas->LocalRect();
  return {};
}

Rect RectTransform::LocalRect() const {
  const Canvas* canvas = _self.Of(GetGameObject()).canvas;
  if (canvas != nullptr && canvas->RenderMode() == CanvasRenderMode::ScreenSpace) return canvas->LocalRect();
  return RectIn(ParentRect());
}

Vector2 RectTransform::AnchoredPosition() const {
  const Vector3& p = GetTransform().LocalPosition();
  return Vector2{p.x, p.y} - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  const Vector2 at = AnchorReference(ParentRect()) + position;
  Transform& t = GetTransform();
  const Vector3& p = t.LocalPosition();
  if (p.x != at.x || p.y != at.y) t.SetLocalPosition({at.x, at.y, p.z});
}

template <class F>
void RectTransform::ChangeLayout(F change) {
  // The anchored position must be taken before change() runs, since it is measured from the old
  // anchors and pivot. In a parent spanning x -100..100, moving both anchors from 0.5 to 1 moves
  // the reference from 0 to 100, so an element at local x 10 goes to 110 and stays 10 from its
  // anchor.
  const Rect parent = ParentRect();
  const Vector2 anchored =
      Vector2{GetTransform().LocalPosition().x, GetTransform().LocalPosition().y} - AnchorReference(parent);
  const Rect before = LocalRect();
  change();
  SetAnchoredPosition(anchored);
  const Rect after = LocalRect();
  if (!(before == after)) ChildrenFollow(GetTransform(), before, after);
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
  ChangeLayout([&] { _anchorMin = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
  ChangeLayout([&] { _anchorMax = anchor; });
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  ChangeLayout([&] {
    _anchorMin = min;
    _anchorMax = max;
  });
}

void RectTransform::SetPivot(Vector2 pivot) {
  ChangeLayout([&] { _pivot = pivot; });
}

void RectTransform::SetSizeDelta(Vector2 size) {
  ChangeLayout([&] { _sizeDelta = size; });
}

void RectTransform::ParentRectChanged(const Rect& before, const Rect& after) {
  // Only the reference's movement is added, which leaves the anchored position as it was. The old
  // rect has to be passed in, because the parent already reports its new one.
  const Vector2 shift = AnchorReference(after) - AnchorReference(before);
  Transform& t = GetTransform();
  const Vector3& p = t.LocalPosition();
  t.SetLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
  const Rect mineBefore = RectIn(before);
  const Rect mineAfter = RectIn(after);
  // With equal anchors the size is sizeDelta whatever the parent's size, so the rect is unchanged
  // and the walk ends here.
  if (!(mineBefore == mineAfter)) ChildrenFollow(t, mineBefore, mineAfter);
}

void RectTransform::ChildrenFollow(const Transform& transform, const Rect& before, const Rect& after) {
  for (int i = 0; i < transform.ChildCount(); ++i) {
    const Transform* child = transform.GetChild(i);
    // A child without a RectTransform is passed over with all below it, since its children are not
    // laid out in this rect.
    if (auto* rect = child->GetGameObject().GetComponent<RectTransform>()) rect->ParentRectChanged(before, after);
  }
}

std::array<Vector3, 4> RectTransform::WorldCorners() const {
  const Rect r = LocalRect();
  const Transform& t = GetTransform();
  return {t.TransformPoint({r.x, r.y, 0.0f}), t.TransformPoint({r.x, r.y + r.height, 0.0f}),
          t.TransformPoint({r.x + r.width, r.y + r.height, 0.0f}), t.TransformPoint({r.x + r.width, r.y, 0.0f})};
}

Rect RectTransform::ScreenRect() const {
  const auto corners = WorldCorners();
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vector3& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

bool RectTransform::QuadContains(const std::array<Vector3, 4>& c, Vector2 p) {
  // p = c0 + a * (c3 - c0) + b * (c1 - c0) with a and b in 0..1.
  const float ux = c[3].x - c[0].x, uy = c[3].y - c[0].y;  // along the bottom edge
  const float vx = c[1].x - c[0].x, vy = c[1].y - c[0].y;  // up the left edge
  // Cross products solve for a and b, ignoring z. With c0 (0,0), c3 (4,0), c1 (0,2) and p (1,1),
  // det is 8, a is 0.25 and b is 0.5, so p is inside.
  const float det = ux * vy - uy * vx;
  if (std::fabs(det) < 1e-12f) return false;  // no area, or seen edge-on
  const float dx = p.x - c[0].x, dy = p.y - c[0].y;
  const float a = (dx * vy - dy * vx) / det;
  const float b = (ux * dy - uy * dx) / det;
  return a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f;
}

bool RectTransform::ContainsScreenPoint(Vector2 point) const { return QuadContains(WorldCorners(), point); }

void RectTransform::Awake() { ElementParts::InterfaceChanged(); }
void RectTransform::OnDestroy() { ElementParts::InterfaceChanged(); }

Canvas* RectTransform::GetCanvas() const { return GetGameObject().GetComponentInParent<Canvas>(true); }

}  // namespace engine
